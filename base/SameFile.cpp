/*
 * Compares file identity rather than path text, so a failed open or query counts as a different
 * file.
 */
#include "SameFile.h"

#include "ScopedHandle.h"

namespace base {

bool IsFileAt(HANDLE file, const std::wstring& path)
{
    // Asks for attributes only and shares everything, to get along with other open handles; it
    // stays open while the indexes are compared.
    const ScopedFileHandle other(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION mine{};
    BY_HANDLE_FILE_INFORMATION theirs{};
    return other && GetFileInformationByHandle(file, &mine) && GetFileInformationByHandle(other.get(), &theirs) &&
           mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber && mine.nFileIndexHigh == theirs.nFileIndexHigh &&
           mine.nFileIndexLow == theirs.nFileIndexLow;
}

}  // namespace base
