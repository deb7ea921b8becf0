// The folder of the running executable: where the settings files, the device
// library and the journal live, whatever the working folder.
#pragma once

#include <windows.h>

#include <string>

namespace base {

// The folder with a trailing backslash into `folder` (at most `size` units);
// false when the path does not fit or has no backslash.
bool ExeFolder(wchar_t* folder, DWORD size);

// The same as a string; empty when it cannot be known.
std::wstring ExeFolder();

}  // namespace base
