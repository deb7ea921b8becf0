// The agent's configuration holds the switches' passwords: `install` and the
// package's setup action restrict it to Administrators and SYSTEM.
#pragma once

#include <windows.h>

#include <string>

namespace agent {

// Full access for Administrators and SYSTEM, no other entry and none
// inherited from the folder (a protected DACL). Returns a Windows error code,
// ERROR_SUCCESS when done.
DWORD RestrictToAdministrators(const std::wstring& path);

}  // namespace agent
