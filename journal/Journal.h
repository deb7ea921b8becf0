// The site's journal: one JSON object a line, appended and flushed per event,
// never rewritten, shared by the agent, the port monitor and the command-line
// program (each appends to the journal beside its executable, so one file
// holds a site's history whichever tool acted). At 10 MB the file moves to
// "<name>.1" (replacing an older one) and a new file starts.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "LocalTime.h"

namespace journal {

// Who recorded the event: the "source" member.
enum class Source { kAgent, kMonitor, kCli };

// The "event" member's values.
enum class Kind {
    kLinkDown,
    kLinkUp,
    kSwitchUnreachable,
    kSwitchBack,
    kWatchFailed,
    kRestartRequested,
    kRestartDone,
    kRestartFailed,
    kRecovered,
    kGaveUp,
    kWouldRestart,
    kScanFailed,
    kAgentStarted,
    kAgentStopped,
};

struct Event {
    LocalTime time;  // "time": ISO 8601 with the offset
    Source source = Source::kAgent;
    std::string switchName;  // "switch" (UTF-8); empty: the member is left out
    std::string address;     // "address"; empty: left out
    int port = 0;            // "port"; 0: left out
    Kind kind = Kind::kLinkDown;
    std::optional<double> seconds;  // "seconds": how long it took, when known
    std::optional<int32_t> code;    // "code": the device library's code, when there was one
    std::string message;            // "message" (UTF-8); empty: left out
};

// The event's name as written ("link_down", ...).
const char* KindName(Kind kind);

// One line: the JSON object and "\n". Text that is not valid UTF-8 is
// written with U+FFFD in its place, so a line is always valid JSON.
std::string EventLine(const Event& event);

// What reading a journal found.
enum class ReadResult { kRead, kMissing, kFailed };

// A journal file. Each Append opens the file, writes the whole line in one
// write at its end under a lock that other appenders wait for, and closes it,
// so several processes can append to one file and nothing is held open. An
// append that fails (a full disk) is cut back to the file's size before it:
// every line of the file is a whole line, whatever failed and when.
class CJournal {
public:
    static constexpr uint64_t kRotateBytes = 10ull * 1024 * 1024;

    explicit CJournal(std::wstring path) : m_path(std::move(path)) {}

    // False when the line could not be written (the caller reports it its own
    // way: a status line, a journal of its own cannot be).
    bool Append(const Event& event);
    const std::wstring& Path() const { return m_path; }

    // Hands each line of "<path>.1" and then of the file to `line`, oldest
    // first, without its line end; a line over kLongestLine is passed over.
    // kMissing when neither file exists (a journal not yet begun); kFailed,
    // with Windows' error code, when one exists but cannot be read through.
    static constexpr size_t kLongestLine = 1024 * 1024;
    ReadResult ReadLines(const std::function<void(const std::string&)>& line, uint32_t& error) const;

private:
    std::wstring m_path;
};

// "Zentrova.journal.jsonl" in the folder of the running executable.
std::wstring JournalBesideExecutable();

}  // namespace journal
