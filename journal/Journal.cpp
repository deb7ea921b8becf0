#include "Journal.h"

#include <cmath>

#include <windows.h>

#include <nlohmann/json.hpp>

#include "ExeFolder.h"
#include "SameFile.h"
#include "ScopedHandle.h"
#include "Utf8.h"

namespace journal {

namespace {

const char* SourceName(Source source)
{
    switch (source) {
    case Source::kAgent:
        return "agent";
    case Source::kMonitor:
        return "monitor";
    case Source::kCli:
        return "cli";
    }
    return "agent";
}

// Far beyond any journal's size: locking this byte never blocks an append.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

base::ScopedFileHandle OpenForAppend(const std::wstring& path)
{
    // FILE_WRITE_DATA for SetEndOfFile, which cuts a failed append back, so
    // writes go where the file pointer is: appends happen under the lock
    // below, at the end found under it.
    constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE;
    return base::ScopedFileHandle(CreateFileW(path.c_str(), kAccess,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Moves the full journal that `file` has open to "<path>.1".
//
// Two processes can both find the file full. Were each simply to move
// whatever file `path` names, the second could move the first one's fresh
// file (holding its new line) over ".1", and the whole old journal would be
// gone. So a rotation happens under an exclusive lock on one byte of the full
// file itself (far past its end, so appends are never blocked), and only
// while `path` still names that file: the first process moves it; the second
// waits for the lock, then sees that `path` names another file and moves
// nothing. Both then append to whatever `path` names now. A lock on the file
// needs no name that every account and session could open (a named mutex
// would), and Windows drops it if its holder dies.
//
// A line is never lost either way: a process that wrote into the full file
// just before it moved finds its line in ".1". When the move fails (a reader
// holds the file without delete sharing), the caller appends to the full
// file and the next append tries again.
void RotateIfStillCurrent(HANDLE file, const std::wstring& path)
{
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at))
        return;
    if (base::IsFileAt(file, path))
        MoveFileExW(path.c_str(), (path + L".1").c_str(), MOVEFILE_REPLACE_EXISTING);
    UnlockFileEx(file, 0, 1, 0, &at);
}

bool IsFull(HANDLE file)
{
    LARGE_INTEGER size{};
    return GetFileSizeEx(file, &size) && static_cast<uint64_t>(size.QuadPart) >= CJournal::kRotateBytes;
}

// Appends `line` under the lock on the byte past the end (so no other process
// appends meanwhile), or cuts the file back to the size it had: a full disk
// leaves no part of a line for the next one to be appended to, and every line
// of the file stays whole JSON.
bool AppendWholeLine(HANDLE file, const std::string& line)
{
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at))
        return false;
    LARGE_INTEGER end{};
    const bool atEnd = SetFilePointerEx(file, LARGE_INTEGER{}, &end, FILE_END);
    DWORD written = 0;
    const bool ok = atEnd && WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
                    written == line.size() && FlushFileBuffers(file);
    if (atEnd && !ok) {
        // Cutting frees what the part took, so it succeeds on a full disk.
        SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
        FlushFileBuffers(file);
    }
    UnlockFileEx(file, 0, 1, 0, &at);
    return ok;
}

bool NotThere(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// One file's lines; kMissing when it does not exist.
ReadResult ReadFileLines(const std::wstring& path, const std::function<void(const std::string&)>& each, uint32_t& error)
{
    // Shared every way: the writers go on appending and rotating meanwhile.
    base::ScopedFileHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = GetLastError();
        return NotThere(error) ? ReadResult::kMissing : ReadResult::kFailed;
    }
    std::string pending;
    bool tooLong = false;
    char chunk[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), chunk, sizeof(chunk), &got, nullptr)) {
            error = GetLastError();
            return ReadResult::kFailed;
        }
        if (got == 0)
            break;
        for (DWORD i = 0; i < got; ++i) {
            if (chunk[i] == '\n') {
                if (!tooLong)
                    each(pending);
                pending.clear();
                tooLong = false;
            } else if (pending.size() < CJournal::kLongestLine) {
                pending.push_back(chunk[i]);
            } else {
                tooLong = true;
            }
        }
    }
    if (!pending.empty() && !tooLong)
        each(pending);  // a last line without its "\n"
    return ReadResult::kRead;
}

}  // namespace

std::string EventLine(const Event& event)
{
    // ordered_json keeps the members in the order they are set.
    nlohmann::ordered_json line;
    line["time"] = Iso8601Text(event.time);
    line["source"] = SourceName(event.source);
    if (!event.switchName.empty())
        line["switch"] = utf8::Repaired(event.switchName);
    if (!event.address.empty())
        line["address"] = utf8::Repaired(event.address);
    if (event.port != 0)
        line["port"] = event.port;
    line["event"] = KindName(event.kind);
    // Durations to a tenth of a second: finer figures are the clocks' noise.
    if (event.seconds)
        line["seconds"] = std::round(*event.seconds * 10) / 10;
    if (event.code)
        line["code"] = *event.code;
    if (!event.message.empty())
        line["message"] = utf8::Repaired(event.message);
    // Invalid UTF-8 became U+FFFD above (base/Utf8Text), so the texts are
    // valid by now; `replace` only keeps dump() from ever throwing.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool CJournal::Append(const Event& event)
{
    const std::string line = EventLine(event);
    base::ScopedFileHandle file = OpenForAppend(m_path);
    if (!file)
        return false;
    if (IsFull(file.get())) {
        RotateIfStillCurrent(file.get(), m_path);
        // `path` now names a fresh file, or another process's fresh one; if
        // the move failed it is the full file again, which takes the line.
        file = OpenForAppend(m_path);
        if (!file)
            return false;
    }
    return AppendWholeLine(file.get(), line) && file.close();
}

ReadResult CJournal::ReadLines(const std::function<void(const std::string&)>& line, uint32_t& error) const
{
    error = 0;
    const ReadResult older = ReadFileLines(m_path + L".1", line, error);
    if (older == ReadResult::kFailed)
        return older;
    const ReadResult current = ReadFileLines(m_path, line, error);
    if (current == ReadResult::kMissing && older == ReadResult::kRead)
        return ReadResult::kRead;  // just moved to ".1", no line since
    return current;
}

std::wstring JournalBesideExecutable()
{
    const std::wstring folder = base::ExeFolder();
    return folder.empty() ? std::wstring() : folder + L"Zentrova.journal.jsonl";
}

}  // namespace journal
