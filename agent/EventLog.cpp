/*
 * Writes the agent's entries to the Windows event log and registers the source they appear under.
 * The entry functions turn a port and a detail, or a plain line, into an EventEntry without
 * touching the log; CEventLog::Report then hands that entry to ReportEventW. InstallEventSource
 * and RemoveEventSource manage the registry key through which the event viewer finds the message
 * file, both building its path with EventSourceKey.
 */
#include "EventLog.h"

#include <cwchar>

#include "ZentrovaAgentEvents.h"

namespace agent {

namespace {

constexpr wchar_t kApplicationLogKey[] = L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\";

// "5 (entrance camera)", or "5" for a port without a name.
std::wstring PortText(const EventPort& port)
{
    std::wstring text = std::to_wstring(port.port);
    if (!port.portName.empty())
        text += L" (" + port.portName + L")";
    return text;
}

EventEntry Entry(WORD type, DWORD id, const EventPort& port, std::wstring detail)
{
    EventEntry entry;
    entry.type = type;
    entry.id = id;
    // Swapping two inserts still compiles but puts the wrong values into the texts, which refer to
    // them by position.
    entry.inserts = {port.switchName, port.address, PortText(port), std::move(detail)};
    return entry;
}

}  // namespace

EventEntry RestartDoneEntry(const EventPort& port, double seconds)
{
    wchar_t text[32];
    // swprintf takes the size in characters, not bytes; 12.34 seconds become "12.3".
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%.1f", seconds);
    return Entry(EVENTLOG_INFORMATION_TYPE, MSG_RESTART_DONE, port, text);
}

EventEntry RestartFailedEntry(const EventPort& port, const std::wstring& reason)
{
    return Entry(EVENTLOG_WARNING_TYPE, MSG_RESTART_FAILED, port, reason);
}

EventEntry GaveUpEntry(const EventPort& port, int restarts)
{
    return Entry(EVENTLOG_ERROR_TYPE, MSG_GAVE_UP, port, std::to_wstring(restarts));
}

EventEntry MessageEntry(const std::wstring& line)
{
    EventEntry entry;
    entry.type = EVENTLOG_INFORMATION_TYPE;
    entry.id = MSG_AGENT_MESSAGE;
    entry.inserts = {line};
    return entry;
}

CEventLog::CEventLog(const wchar_t* sourceName) : m_source(RegisterEventSourceW(nullptr, sourceName)) {}

bool CEventLog::Report(const EventEntry& entry) const
{
    if (!m_source)
        return false;
    // The pointers borrow from entry.inserts, which has to stay alive and unchanged until
    // ReportEventW returns.
    std::vector<LPCWSTR> inserts;
    inserts.reserve(entry.inserts.size());
    for (const std::wstring& insert : entry.inserts)
        inserts.push_back(insert.c_str());
    return ReportEventW(m_source.get(), entry.type, 0, entry.id, nullptr, static_cast<WORD>(inserts.size()), 0,
                        inserts.data(), nullptr) != FALSE;
}

std::wstring EventSourceKey(const wchar_t* sourceName)
{
    return std::wstring(kApplicationLogKey) + sourceName;
}

LONG InstallEventSource(const wchar_t* sourceName, const wchar_t* messageFile)
{
    HKEY raw = nullptr;
    // An existing key is opened rather than refused, so installing again overwrites both values.
    LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, EventSourceKey(sourceName).c_str(), 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &raw, nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    const base::ScopedRegistryKey key(raw);

    // The registry counts bytes and wants the terminator included: a path of 20 characters gives
    // 42 bytes.
    const DWORD fileBytes = static_cast<DWORD>((std::wcslen(messageFile) + 1) * sizeof(wchar_t));
    result = RegSetValueExW(key.get(), L"EventMessageFile", 0, REG_EXPAND_SZ,
                            reinterpret_cast<const BYTE*>(messageFile), fileBytes);
    if (result != ERROR_SUCCESS)
        return result;
    const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
    return RegSetValueExW(key.get(), L"TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types),
                          sizeof(types));
}

LONG RemoveEventSource(const wchar_t* sourceName)
{
    // RegDeleteKeyW takes the key's values along but fails on a key that has subkeys.
    const LONG result = RegDeleteKeyW(HKEY_LOCAL_MACHINE, EventSourceKey(sourceName).c_str());
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

}  // namespace agent
