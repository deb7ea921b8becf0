// Whether a path still names the file a handle has open: a file that another
// process has moved or replaced meanwhile is found out (the journal's move to
// ".1", set-password's replacement of the configuration).
#pragma once

#include <windows.h>

#include <string>

namespace base {

// True when `path` names the file that `file` has open (same volume, same
// file index).
bool IsFileAt(HANDLE file, const std::wstring& path);

}  // namespace base
