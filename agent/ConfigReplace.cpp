/*
 * Lets a command change the configuration file without losing another run's change. CConfigLock is
 * taken before the file is read and kept until ReplaceWholeFile has swapped in the new content.
 */
#include "ConfigReplace.h"

#include "CommandText.h"
#include "SameFile.h"
#include "UserLanguage.h"

namespace agent {

namespace {

// Far past any configuration's end.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

// Writes all of `bytes` to a new file; false with the error when any write,
// the flush or the close fails.
bool WriteNewFile(const std::wstring& path, const std::string& bytes, DWORD& error)
{
    base::ScopedFileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = GetLastError();
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr)) {
            error = GetLastError();
            return false;
        }
        // A successful write of zero bytes would otherwise loop forever.
        if (written == 0) {
            error = ERROR_WRITE_FAULT;
            return false;
        }
        done += written;
    }
    // Closed here rather than by the destructor so that a failed close is reported.
    if (!FlushFileBuffers(file.get()) || !file.close()) {
        error = GetLastError();
        return false;
    }
    return true;
}

}  // namespace

CConfigLock::~CConfigLock()
{
    // An open handle here means the lock is held: Take leaves none behind when it fails.
    if (m_file)
        UnlockFileEx(m_file.get(), 0, 1, 0, &m_at);
}

bool CConfigLock::Take(const std::wstring& path, const std::string& shown, std::string& problem)
{
    for (;;) {
        // Sharing delete access lets the file be replaced while this handle is open.
        m_file.reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!m_file) {
            const DWORD error = GetLastError();
            problem = (base::UserReadsJapanese() ? shown + " を開けません: " : "cannot open " + shown + ": ") +
                      ErrorText(error);
            return false;
        }
        m_at = OVERLAPPED{};
        m_at.OffsetHigh = kLockOffsetHigh;
        // The first try does not wait, so the message appears only when there is something to wait
        // for.
        if (!LockFileEx(m_file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &m_at)) {
            Say(base::UserReadsJapanese() ? "別の set-password が " + shown + " を使い終わるのを待っています"
                                          : "waiting for another set-password to finish with " + shown);
            if (!LockFileEx(m_file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &m_at)) {
                const DWORD error = GetLastError();
                problem =
                    (base::UserReadsJapanese() ? shown + " をロックできません: " : "cannot lock " + shown + ": ") +
                    ErrorText(error);
                m_file.reset();
                return false;
            }
        }
        // If the path now names another file, the lock is on the replaced one and guards nothing,
        // so start over.
        if (base::IsFileAt(m_file.get(), path))
            return true;
        UnlockFileEx(m_file.get(), 0, 1, 0, &m_at);
    }
}

bool ReplaceWholeFile(const std::wstring& path, const std::string& bytes, DWORD& error)
{
    const std::wstring fresh = path + L".new";
    error = 0;
    if (WriteNewFile(fresh, bytes, error) &&
        ReplaceFileW(path.c_str(), fresh.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr))
        return true;
    // Still 0 when the write succeeded but the replacement failed. The code is fetched before
    // DeleteFileW can overwrite it.
    if (error == 0)
        error = GetLastError();
    DeleteFileW(fresh.c_str());
    return false;
}

}  // namespace agent
