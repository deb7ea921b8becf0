// A path made whole, relative to the working folder: for a file that is
// replaced by a rename beside it (a relative path is refused by some file
// systems' replacement, Wine's among them) or written into a service's
// command line.
#pragma once

#include <string>

namespace base {

// The full path of `path`; empty when the system cannot make one.
std::wstring FullPathName(const std::wstring& path);
// The full path of `path`, or `path` as given when none can be made (the
// file operation that follows then reports what is wrong with it).
std::wstring FullPathOrAsGiven(const std::wstring& path);

}  // namespace base
