/*
 * Encodes a command's UTF-8 output and sends it to standard output or, through a temporary copy,
 * to a file. The calls go Open, then Write as often as needed, then Finish, which renames the copy
 * over the target. A non-empty m_fresh means that a copy exists which the destructor still has to
 * delete, and m_failed keeps Finish from renaming after a failed write.
 */
#include "OutputTarget.h"

#include "CodePageText.h"
#include "Console.h"
#include "FullPath.h"
#include "UserLanguage.h"
#include "Utf8.h"
#include "Values.h"

namespace cli {

namespace {

bool WriteAll(HANDLE file, const std::string& bytes)
{
    // WriteFile may take fewer bytes than asked, so the loop goes on from `done`; a write of 0
    // bytes counts as failure, or the loop might never end.
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

}  // namespace

void ReportOutputFailure()
{
    base::Err().Write(std::string("zentrova-cli: ") +
                      base::InUserLanguage("出力を書き込めません", "cannot write the output") + "\n");
}

COutputTarget::COutputTarget(const std::string& path, Encoding encoding, bool quiet, bool json)
    : m_path(utf8::ToWide(path)), m_shownPath(path), m_encoding(encoding), m_quiet(quiet), m_json(json)
{
}

COutputTarget::~COutputTarget()
{
    if (m_fresh.empty())
        return;
    // The handle was opened without sharing, so it must be closed before the delete can succeed.
    m_file.reset();
    DeleteFileW(m_fresh.c_str());
}

bool COutputTarget::Open()
{
    if (m_path.empty())
        return true;
    // Made whole, so that the new copy lies in the same folder and the last
    // step is a rename there.
    const std::wstring full = base::FullPathName(m_path);
    // A folder of that name would only refuse the last step, after the work.
    const DWORD attributes = full.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(full.c_str());
    if (full.empty() || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
        ReportFailure();
        return false;
    }
    m_path = full;
    // With process 1234, C:\out\a.csv is written as C:\out\a.csv.1234.new, so programs running at
    // once do not share a copy.
    const std::wstring fresh = full + L"." + std::to_wstring(GetCurrentProcessId()) + L".new";
    m_file.reset(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_file) {
        ReportFailure();
        return false;
    }
    // Set only once the copy exists, so that the destructor never deletes a file this object did
    // not create.
    m_fresh = fresh;
    return true;
}

bool COutputTarget::Write(const std::string& utf8)
{
    if (utf8.empty() || (m_path.empty() && m_quiet))
        return true;
    if (m_path.empty() && base::Out().IsConsole()) {
        // A console shows every character whatever the encoding.
        if (base::Out().Write(utf8))
            return true;
        ReportOutputFailure();
        return false;
    }
    std::string bytes;
    // Only the first non-empty write gets the byte order mark; later ones continue the same
    // stream.
    if (!m_written && m_encoding.byteOrderMark && m_encoding.codePage == kUtf8CodePage)
        bytes = kUtf8ByteOrderMark;
    bytes +=
        base::ToCodePage(utf8, m_encoding.codePage, m_json ? base::Unheld::kJsonEscape : base::Unheld::kQuestionMark);
    m_written = true;
    const bool done = m_path.empty() ? base::Out().WriteBytes(bytes) : m_file && WriteAll(m_file.get(), bytes);
    if (done)
        return true;
    m_failed = true;
    if (m_path.empty())
        ReportOutputFailure();
    else
        ReportFailure();
    return false;
}

bool COutputTarget::Finish()
{
    // When nothing was written this returns true without renaming, so an existing file is not
    // replaced by an empty one.
    if (m_fresh.empty() || !m_written || m_failed)
        return !m_failed;
    // The order matters: data is flushed, then the unshared handle closed, since an open one would
    // block the rename.
    const bool done = FlushFileBuffers(m_file.get()) && m_file.close() &&
                      MoveFileExW(m_fresh.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (done) {
        m_fresh.clear();
        return true;
    }
    ReportFailure();
    return false;
}

void COutputTarget::ReportFailure() const
{
    base::Err().Write(std::string("zentrova-cli: ") +
                      base::InUserLanguage("出力ファイルを書き込めません: ", "cannot write the output file: ") +
                      EscapeForText(m_shownPath) + "\n");
}

}  // namespace cli
