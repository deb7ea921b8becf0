// The configuration's file changed by a command (set-password) without ever
// being half-written or losing another run's change: held from reading it to
// replacing it, and replaced whole through a new file beside it.
#pragma once

#include <windows.h>

#include <string>

#include "ScopedHandle.h"

namespace agent {

// An exclusive lock on the configuration, held from reading it to replacing
// it, so that two runs never both read the same text and the second's write
// undoes the first's change. It is a lock on one byte far past the file's
// end: it blocks no reader, only another holder. The lock is on the file that
// the path names once it is held: a run that waited while another replaced
// the file starts again on the new one.
class CConfigLock {
public:
    CConfigLock() = default;
    CConfigLock(const CConfigLock&) = delete;
    CConfigLock& operator=(const CConfigLock&) = delete;
    ~CConfigLock();

    // Waits for the lock (saying so on standard error when another holds it).
    // False with the problem's text when the file cannot be opened or locked.
    bool Take(const std::wstring& path, const std::string& shown, std::string& problem);

private:
    base::ScopedFileHandle m_file;
    OVERLAPPED m_at{};
};

// Writes `bytes` to "<path>.new", flushes it and puts it in the place of
// `path` in one step (ReplaceFileW, which keeps the old file's security
// settings: install restricted them). On any failure `path` is as it was,
// "<path>.new" is removed, and `error` is the Windows error.
bool ReplaceWholeFile(const std::wstring& path, const std::string& bytes, DWORD& error);

}  // namespace agent
