// The agent's entries in the Windows event log: a restart done, a restart
// failed, the watchdog giving up on a port. The texts live in the message
// table compiled from ZentrovaAgentEvents.mc into the executable; an entry
// carries only its identifier and its inserts, so the event viewer shows
// each entry in its reader's language.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ScopedHandle.h"

namespace agent {

// The agent's source in the Application log.
constexpr wchar_t kEventSourceName[] = L"ZentrovaAgent";

// The port an entry is about.
struct EventPort {
    std::wstring switchName;
    std::wstring address;
    int port = 0;
    std::wstring portName;  // empty when none
};

// One entry as ReportEventW takes it: its type, its identifier in the
// message table and the inserts %1 to %4 (switch, address, port, detail).
struct EventEntry {
    WORD type = EVENTLOG_INFORMATION_TYPE;
    DWORD id = 0;
    std::vector<std::wstring> inserts;
};

// The device answered again `seconds` after the watchdog's restart.
EventEntry RestartDoneEntry(const EventPort& port, double seconds);
// The restart request failed; reason is the failure's text ("message(code)").
EventEntry RestartFailedEntry(const EventPort& port, const std::wstring& reason);
// The watchdog restarted the port `restarts` times in 24 hours and stops.
EventEntry GaveUpEntry(const EventPort& port, int restarts);
// One of the agent's own lines (what `run` writes to standard error).
EventEntry MessageEntry(const std::wstring& line);

// Writes entries under one source, opened once for the agent's life.
// ReportEventW is safe from several threads at once.
class CEventLog {
public:
    explicit CEventLog(const wchar_t* sourceName = kEventSourceName);

    // False when the source could not be opened; Report then writes nothing.
    bool IsOpen() const { return static_cast<bool>(m_source); }
    bool Report(const EventEntry& entry) const;

    bool RestartDone(const EventPort& port, double seconds) const { return Report(RestartDoneEntry(port, seconds)); }
    bool RestartFailed(const EventPort& port, const std::wstring& reason) const
    {
        return Report(RestartFailedEntry(port, reason));
    }
    bool GaveUp(const EventPort& port, int restarts) const { return Report(GaveUpEntry(port, restarts)); }
    bool Say(const std::wstring& line) const { return Report(MessageEntry(line)); }

private:
    base::ScopedEventSource m_source;
};

// The registry key of a source in the Application log, below HKLM.
std::wstring EventSourceKey(const wchar_t* sourceName);

// Registers the source (install): EventMessageFile (REG_EXPAND_SZ, the full
// path of the executable that holds the message table) and TypesSupported
// (errors, warnings, information). Needs administrator rights. Returns a
// Windows error code, ERROR_SUCCESS when done.
LONG InstallEventSource(const wchar_t* sourceName, const wchar_t* messageFile);

// Removes the source's key (uninstall). ERROR_SUCCESS also when there was none.
LONG RemoveEventSource(const wchar_t* sourceName);

}  // namespace agent
