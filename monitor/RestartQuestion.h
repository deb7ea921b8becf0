// The question before a port restart, shared by the main dialog and the port
// monitor: the same text, title and buttons through the message-box seam.
#pragma once

#include <windows.h>

#include <vector>

#include "PortTable.h"

namespace monitor {

// True unless the operator cancelled.
bool AskRestartQuestion(HWND owner, const wchar_t* address, int port);
// One question for one or several ports, each with its name when it has one.
bool AskRestartQuestion(HWND owner, const wchar_t* address, const std::vector<porttable::PortLabel>& ports);

}  // namespace monitor
