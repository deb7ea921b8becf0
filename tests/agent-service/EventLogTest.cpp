// The agent's event-log entries: each kind's type, identifier and inserts
// formatted through the message table linked into this test (as into the
// agent) in English and Japanese, and the source's registration in the
// registry. Under Wine ReportEventW writes nothing anywhere a test can read
// (docs/wine.md), so the texts are checked through the table itself.
#include "EventLog.h"

#include "WatchdogEvents.h"
#include "ZentrovaAgentEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using agent::EventEntry;
using agent::EventPort;

// The entry's text as the event viewer would show it in that language.
std::wstring Formatted(const EventEntry& entry, LANGID language)
{
    // FORMAT_MESSAGE_ARGUMENT_ARRAY wants one pointer-sized value per insert, the first being %1.
    // The pointers borrow the strings in `entry`, which outlives the call. FormatMessageW is not
    // told how many there are, so an entry must carry at least as many inserts as its message
    // names.
    std::vector<DWORD_PTR> arguments;
    for (const std::wstring& insert : entry.inserts)
        arguments.push_back(reinterpret_cast<DWORD_PTR>(insert.c_str()));
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER Windows allocates the text and stores its address here,
    // which is why the address of this pointer is passed as if it were the buffer.
    wchar_t* text = nullptr;
    // The module is the running test program, where the message table is linked in. A nonzero
    // language makes the search exact: when that language has no text the call fails and does not
    // fall back to another, so a missing translation shows up as a failed comparison.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                       GetModuleHandleW(nullptr), entry.id, language, reinterpret_cast<wchar_t*>(&text), 0,
                       reinterpret_cast<va_list*>(arguments.data()));
    // The failure comes back as text, so the comparison in the test prints the identifier and the
    // error code. Nothing was allocated in this case, so there is nothing to free.
    if (length == 0)
        return L"<no message " + std::to_wstring(entry.id) + L": error " + std::to_wstring(GetLastError()) + L">";
    // The buffer comes from LocalAlloc and is ours to free. The owner does that on return, after
    // `result` has taken its own copy.
    const base::ScopedLocalMemory owner(text);
    std::wstring result(text, length);
    // Texts in a message table normally end in a line break, which the expected strings leave out.
    // "x\r\n" loses the \n in the first round and the \r in the second.
    while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r'))
        result.pop_back();
    return result;
}

// The severity the message table gives an identifier (its top two bits).
WORD TypeOfSeverity(DWORD id)
{
    // DWORD is unsigned, so the shift brings in zeros and leaves 0 to 3: 0x80000002 >> 30 is 2, a
    // warning.
    switch (id >> 30) {
    case 1:
        return EVENTLOG_INFORMATION_TYPE;
    case 2:
        return EVENTLOG_WARNING_TYPE;
    case 3:
        return EVENTLOG_ERROR_TYPE;
    default:
        // Only severity 0 gets here. No case below expects EVENTLOG_SUCCESS, so a message declared
        // without a severity fails its test.
        return EVENTLOG_SUCCESS;
    }
}

// With a port name the texts read "port 5 (entrance camera)".
const EventPort kNamed{L"entrance", L"127.0.0.232", 5, L"entrance camera"};
// With an empty port name the brackets must go as well: "port 12". The Japanese switch name also
// shows that inserts pass through unchanged in the English text.
const EventPort kUnnamed{L"ホール", L"127.0.0.91", 12, L""};

// One entry as its factory function builds it, next to what it must hold. `type` is checked twice:
// against the entry and against the severity in the identifier.
struct EntryCase {
    const char* name;
    EventEntry entry;
    WORD type;
    DWORD id;
    const wchar_t* english;
    const wchar_t* japanese;
};

// Holds no state of its own; it only ties the parameter type to the suite name used by TEST_P and
// the instantiation below.
class EventEntries : public testing::TestWithParam<EntryCase> {};

TEST_P(EventEntries, CarryTheirTypeAndReadInBothLanguages)
{
    const EntryCase& c = GetParam();
    EXPECT_EQ(c.type, c.entry.type);
    EXPECT_EQ(c.id, c.entry.id);
    // ReportEventW takes the type and the identifier as separate arguments, so nothing in Windows
    // keeps them in step. A message moved to another severity without its entry being changed
    // fails here.
    EXPECT_EQ(c.type, TypeOfSeverity(c.entry.id)) << "the table's severity and the entry's type agree";
    // The expected text is wrapped in a std::wstring so that characters are compared, not
    // pointers.
    EXPECT_EQ(std::wstring(c.english), Formatted(c.entry, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)));
    EXPECT_EQ(std::wstring(c.japanese), Formatted(c.entry, MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN)));
}

// Seconds are shown with one decimal. 42.25 is exact in binary and so lies halfway between two
// results; the texts expect 42.2, not 42.3, and a whole 7 still reads 7.0. The last argument names
// each test after its case, and GoogleTest wants those names unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EventEntries,
    testing::Values(
        EntryCase{"RestartDone", agent::RestartDoneEntry(kNamed, 42.25), EVENTLOG_INFORMATION_TYPE, MSG_RESTART_DONE,
                  L"Switch entrance (127.0.0.232), port 5 (entrance camera): the watchdog restarted the port and "
                  L"the device answered again after 42.2 seconds.",
                  L"スイッチ entrance (127.0.0.232) のポート 5 (entrance camera): "
                  L"ウォッチドッグがポートをリブートし、42.2 秒後に機器が応答しました。"},
        EntryCase{"RestartDoneUnnamedPort", agent::RestartDoneEntry(kUnnamed, 7), EVENTLOG_INFORMATION_TYPE,
                  MSG_RESTART_DONE,
                  L"Switch ホール (127.0.0.91), port 12: the watchdog restarted the port and the device answered "
                  L"again after 7.0 seconds.",
                  L"スイッチ ホール (127.0.0.91) のポート 12: ウォッチドッグがポートをリブートし、7.0 "
                  L"秒後に機器が応答しました。"},
        EntryCase{"RestartFailed", agent::RestartFailedEntry(kNamed, L"スイッチに接続できません。(2)"),
                  EVENTLOG_WARNING_TYPE, MSG_RESTART_FAILED,
                  L"Switch entrance (127.0.0.232), port 5 (entrance camera): the watchdog's restart failed: "
                  L"スイッチに接続できません。(2)",
                  L"スイッチ entrance (127.0.0.232) のポート 5 (entrance camera): "
                  L"ウォッチドッグのリブートに失敗しました: スイッチに接続できません。(2)"},
        // An insert is put in as it is: a "%1" inside a reason stays text.
        EntryCase{"RestartFailedPercentInReason", agent::RestartFailedEntry(kUnnamed, L"100% %1"),
                  EVENTLOG_WARNING_TYPE, MSG_RESTART_FAILED,
                  L"Switch ホール (127.0.0.91), port 12: the watchdog's restart failed: 100% %1",
                  L"スイッチ ホール (127.0.0.91) のポート 12: ウォッチドッグのリブートに失敗しました: 100% %1"},
        EntryCase{"GaveUp", agent::GaveUpEntry(kNamed, 3), EVENTLOG_ERROR_TYPE, MSG_GAVE_UP,
                  L"Switch entrance (127.0.0.232), port 5 (entrance camera): the watchdog gave up after 3 "
                  L"restarts in 24 hours. It restarts the port no more until the day has passed or the agent is "
                  L"restarted.",
                  L"スイッチ entrance (127.0.0.232) のポート 5 (entrance camera): 24 時間に 3 "
                  L"回リブートしたため、ウォッチドッグは停止しました。1 "
                  L"日が過ぎるかエージェントを再起動するまで、このポートはリブートされません。"},
        EntryCase{"AgentMessage", agent::MessageEntry(L"設定に問題があります / the configuration has problems"),
                  EVENTLOG_INFORMATION_TYPE, MSG_AGENT_MESSAGE,
                  L"zentrova-agent: 設定に問題があります / the configuration has problems",
                  L"zentrova-agent: 設定に問題があります / the configuration has problems"}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

// The low 16 bits hold the message's code, and the upper bits the severity and facility. Comparing
// whole identifiers would prove too little: 0x40000001 and 0x80000001 differ, yet both have code
// 1.
TEST(EventEntries, IdentifiersDiffer)
{
    // The loops below repeat the length 4, so a message added here needs both bounds raised.
    const DWORD ids[] = {MSG_RESTART_DONE, MSG_RESTART_FAILED, MSG_GAVE_UP, MSG_AGENT_MESSAGE};
    for (size_t i = 0; i < 4; ++i) {
        // Starting at i + 1 compares each pair once, six in all, and no identifier with itself.
        for (size_t j = i + 1; j < 4; ++j)
            EXPECT_NE(ids[i] & 0xFFFF, ids[j] & 0xFFFF) << i << " and " << j;
    }
}

// ---- Which journal events reach the event log ------------------------------

agent::AgentConfig SiteConfig()
{
    // Two switches that both have a port 5. The events name "entrance", so a lookup that went by
    // the port number alone could pick the wrong port.
    agent::AgentConfig config;
    agent::SwitchConfig switchConfig;
    switchConfig.name = "entrance";
    switchConfig.address = "127.0.0.232";
    agent::PortConfig camera;
    camera.port = 5;
    camera.name = "entrance camera";
    // Differs from the other switch's 9, so the number in the gave-up entry tells whose port was
    // read.
    camera.maxPerDay = 4;
    switchConfig.ports.push_back(camera);
    config.switches.push_back(switchConfig);
    // A full copy, address included: only the switch name, the port name and the daily limit set
    // the two apart.
    agent::SwitchConfig other = switchConfig;
    other.name = "hall";  // the same port number on another switch: not this one's name
    other.ports[0].name = "hall ap";
    other.ports[0].maxPerDay = 9;
    config.switches.push_back(other);
    return config;
}

journal::Event EventOf(journal::Kind kind, int port)
{
    // Seconds, message and code keep their defaults; a test sets the ones its kind of event needs.
    journal::Event event;
    event.kind = kind;
    event.switchName = "entrance";
    event.address = "127.0.0.232";
    event.port = port;
    return event;
}

TEST(WatchdogEvents, RecoveredFailedAndGaveUpBecomeEntries)
{
    const agent::AgentConfig config = SiteConfig();

    journal::Event recovered = EventOf(journal::Kind::kRecovered, 5);
    // One decimal is kept, so 31.04 becomes the insert "31.0".
    recovered.seconds = 31.04;
    std::optional<EventEntry> entry = agent::WatchdogEventEntry(config, recovered);
    // Stops the test before the optional is dereferenced; reading an empty one is undefined.
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(MSG_RESTART_DONE, entry->id);
    // The whole list is compared once to fix the order: switch name, address, port with its name,
    // then the value that belongs to the kind. The checks below rely on it when they read index 2
    // or 3.
    EXPECT_EQ((std::vector<std::wstring>{L"entrance", L"127.0.0.232", L"5 (entrance camera)", L"31.0"}),
              entry->inserts);

    journal::Event failed = EventOf(journal::Kind::kRestartFailed, 5);
    failed.message = "スイッチに接続できません。";
    failed.code = 2;
    entry = agent::WatchdogEventEntry(config, failed);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(MSG_RESTART_FAILED, entry->id);
    // Message and code are joined into one insert, the code in brackets straight after the text.
    // at() throws if the entry has too few inserts, which GoogleTest reports as a failure.
    EXPECT_EQ(L"スイッチに接続できません。(2)", entry->inserts.at(3));

    entry = agent::WatchdogEventEntry(config, EventOf(journal::Kind::kGaveUp, 5));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(MSG_GAVE_UP, entry->id);
    // The event sets no limit, so the 4 has to come from the configuration; 9 would mean the port
    // of "hall" was taken.
    EXPECT_EQ(L"4", entry->inserts.at(3)) << "the port's own MaxPerDay";

    // A port the configuration does not name: its number alone.
    entry = agent::WatchdogEventEntry(config, EventOf(journal::Kind::kRecovered, 7));
    // Neither switch has a port 7. The entry is still made, and only the bracketed name is left
    // out.
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(L"7", entry->inserts.at(2));
}

TEST(WatchdogEvents, TheOtherEventsStayInTheJournal)
{
    const agent::AgentConfig config = SiteConfig();
    // kRestartDone belongs here despite its name: MSG_RESTART_DONE is written for kRecovered, as
    // the test above shows.
    const journal::Kind others[] = {journal::Kind::kLinkDown,          journal::Kind::kLinkUp,
                                    journal::Kind::kSwitchUnreachable, journal::Kind::kSwitchBack,
                                    journal::Kind::kWatchFailed,       journal::Kind::kRestartRequested,
                                    journal::Kind::kRestartDone,       journal::Kind::kWouldRestart};
    for (journal::Kind kind : others) {
        // The same line checks each kind, so the trace adds the kind's number to a failure.
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_FALSE(agent::WatchdogEventEntry(config, EventOf(kind, 5)).has_value());
    }
}

// ---- The source's registration ---------------------------------------------

// A source of the test's own, so that the service's test (which registers
// ZentrovaAgent in the same Wine prefix) may run at the same time.
constexpr wchar_t kTestSource[] = L"ZentrovaAgentEventLogTest";

bool KeyExists(const std::wstring& path)
{
    // Any failure to open counts as absent, a refused access included, so a false from here does
    // not say why.
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS)
        return false;
    RegCloseKey(raw);
    return true;
}

TEST(EventSource, InstallWritesTheMessageFileAndRemoveTakesTheKeyAway)
{
    const std::wstring key = agent::EventSourceKey(kTestSource);
    EXPECT_EQ(L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\ZentrovaAgentEventLogTest", key);
    // Clears what an interrupted run may have left. This succeeds on a missing key too, which the
    // end of this test checks.
    ASSERT_EQ(ERROR_SUCCESS, agent::RemoveEventSource(kTestSource));
    // Without a clean start, values from an earlier run could pass for the ones written below.
    ASSERT_FALSE(KeyExists(key));

    const wchar_t file[] = L"C:\\Program Files\\Zentrova\\zentrova-agent.exe";
    ASSERT_EQ(ERROR_SUCCESS, agent::InstallEventSource(kTestSource, file));

    wchar_t value[MAX_PATH] = {};
    DWORD type = 0;
    // In bytes, not characters. RegGetValueW overwrites it with the size of the data it returned,
    // so it is set anew before each call; otherwise the next call would see a buffer as small as
    // the last value.
    DWORD size = sizeof(value);
    // RegGetValueW expands a REG_EXPAND_SZ unless told not to, and refuses this type filter
    // without RRF_NOEXPAND. With the flag, the stored text and its real type come back.
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"EventMessageFile",
                                          RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, value, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_EXPAND_SZ), type);
    EXPECT_STREQ(file, value);
    DWORD types = 0;
    size = sizeof(types);
    ASSERT_EQ(ERROR_SUCCESS,
              RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"TypesSupported", RRF_RT_REG_DWORD, &type, &types, &size));
    // The three types are separate bits, 1 | 2 | 4, so the value must be exactly 7.
    EXPECT_EQ(static_cast<DWORD>(EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE), types);

    // Installing again (a second install over the first) replaces the path.
    const wchar_t moved[] = L"D:\\Zentrova\\zentrova-agent.exe";
    ASSERT_EQ(ERROR_SUCCESS, agent::InstallEventSource(kTestSource, moved));
    size = sizeof(value);
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"EventMessageFile",
                                          RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, value, &size));
    EXPECT_STREQ(moved, value);

    EXPECT_EQ(ERROR_SUCCESS, agent::RemoveEventSource(kTestSource));
    EXPECT_FALSE(KeyExists(key));
    EXPECT_EQ(ERROR_SUCCESS, agent::RemoveEventSource(kTestSource)) << "nothing to remove is no failure";
}

TEST(EventSource, ReportsThroughARegisteredSource)
{
    // This program's own path serves as the message file, since the message table is linked into
    // it.
    wchar_t self[MAX_PATH] = {};
    ASSERT_NE(0u, GetModuleFileNameW(nullptr, self, MAX_PATH));
    ASSERT_EQ(ERROR_SUCCESS, agent::InstallEventSource(kTestSource, self));
    {
        // The inner scope ends the log before its source is removed from the registry below.
        const agent::CEventLog log(kTestSource);
        ASSERT_TRUE(log.IsOpen());
        // True says only that the report was accepted; the wording is covered by the table tests
        // above.
        EXPECT_TRUE(log.RestartDone(kNamed, 12.5));
        EXPECT_TRUE(log.RestartFailed(kNamed, L"スイッチに接続できません。(2)"));
        EXPECT_TRUE(log.GaveUp(kUnnamed, 3));
        EXPECT_TRUE(log.Say(L"started"));
    }
    EXPECT_EQ(ERROR_SUCCESS, agent::RemoveEventSource(kTestSource));
}

}  // namespace
