#include "ExeFolder.h"

#include <cwchar>

namespace base {

bool ExeFolder(wchar_t* folder, DWORD size)
{
    // A path that fills the whole buffer has been cut short: it names no file.
    DWORD length = GetModuleFileNameW(nullptr, folder, size);
    if (length == 0 || length >= size)
        return false;
    wchar_t* slash = wcsrchr(folder, L'\\');
    if (!slash)
        return false;
    slash[1] = L'\0';
    return true;
}

std::wstring ExeFolder()
{
    wchar_t folder[MAX_PATH] = {};
    return ExeFolder(folder, MAX_PATH) ? std::wstring(folder) : std::wstring();
}

}  // namespace base
