// What the foreground agent says on the console about its journal's events:
// one line each, for the person watching it run. Plain C++.
#pragma once

#include <string>

#include "AgentConfig.h"
#include "Journal.h"
#include "MetricsText.h"

namespace agent {

// "09:00:01 entrance port 5 (gate camera) restart_failed: message(2)" (the
// message as the journal has it, a library failure's with its code); the
// port's name from the configuration; control characters shown as "?". In
// Japanese "09:00:01 entrance 5 番ポート（gate camera） restart_failed: ...":
// the event's name and message are the journal's own.
std::string EventConsoleLine(const journal::Event& event, const AgentConfig& config, bool japanese);

// "entrance (127.0.0.81): first scan, 7 of 8 ports answered in 0.042 s".
std::string FirstScanLine(const SwitchSnapshot& snapshot, bool japanese);

}  // namespace agent
