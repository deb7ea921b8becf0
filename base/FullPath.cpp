/*
 * Makes a path absolute in two calls, one for the size and one for the text.
 */
#include "FullPath.h"

#include <windows.h>

namespace base {

std::wstring FullPathName(const std::wstring& path)
{
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::wstring();
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    // The first call counts the terminating zero, the second does not: 5, then 4 for "C:\a".
    if (length == 0 || length >= size)
        return std::wstring();
    full.resize(length);
    return full;
}

std::wstring FullPathOrAsGiven(const std::wstring& path)
{
    std::wstring full = FullPathName(path);
    return full.empty() ? path : full;
}

}  // namespace base
