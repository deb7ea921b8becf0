/*
 * Builds the dotted version text of the running executable by finding its path, loading its
 * version block and reading the fixed part, with an empty string as soon as one step fails.
 */
#include "Version.h"

#include <windows.h>

#include <vector>

namespace cli {

std::string ProgramVersion()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A path that does not fit is cut and reported with the full buffer size, so that length
    // counts as failure.
    if (length == 0 || length >= MAX_PATH)
        return std::string();
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0)
        return std::string();
    std::vector<BYTE> block(size);
    // Will point into `block`, not to a copy.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (!GetFileVersionInfoW(path, 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
        fixedSize < sizeof(VS_FIXEDFILEINFO))
        return std::string();
    return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionLS));
}

}  // namespace cli
