// The journal: each event's exact line (parsed back as JSON too), appending,
// the move to ".1" at the size limit, and a folder that does not exist.
#include <gtest/gtest.h>

#include <windows.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "Journal.h"
#include "ScopedHandle.h"

namespace {

using journal::CJournal;
using journal::Event;
using journal::Kind;
using journal::Source;

// 2026-03-04T05:06:07 on a clock at +09:00.
constexpr LocalTime kTime{1772600767, 540};

// Builds the smallest event the tests use, with a time, a source and a kind. The fixed kTime makes
// each expected line begin with the same time text. What is not set here keeps its default, and
// OnlyTimeSourceAndEvent shows that such members are left out of the line altogether. The other
// builders start from this one and add just the members their cases are about.
Event MakeEvent(Source source, Kind kind)
{
    Event event;
    event.time = kTime;
    event.source = source;
    event.kind = kind;
    return event;
}

// One row of the exact-line test. `line` holds the expected bytes with the closing line break, and
// `name` becomes part of the test's name.
struct LineCase {
    const char* name;
    Event event;
    const char* line;
};

// Sets every member that can appear in a line, so its case also fixes their order. The seconds are
// 3.25 on purpose: a double holds that value exactly, so it is a true tie between 3.2 and 3.3, and
// the expected line wants 3.3.
Event Full()
{
    Event event = MakeEvent(Source::kAgent, Kind::kRestartFailed);
    event.switchName = "1階 ハブ";
    event.address = "127.0.0.232";
    event.port = 24;
    event.seconds = 3.25;
    event.code = 7;
    event.message = "拒否されました";
    return event;
}

Event WithMessage(const char* message)
{
    Event event = MakeEvent(Source::kCli, Kind::kRestartFailed);
    event.message = message;
    return event;
}

// Sets a port as well, so the expected line shows `port` before `event` and `seconds` after it.
Event WithSeconds(double seconds)
{
    Event event = MakeEvent(Source::kMonitor, Kind::kRestartDone);
    event.port = 3;
    event.seconds = seconds;
    return event;
}

// Leaves seconds and message unset, so `code` is the last member of the line.
Event WithCode(int32_t code)
{
    Event event = MakeEvent(Source::kCli, Kind::kRestartFailed);
    event.code = code;
    return event;
}

// Expected lines are compared byte for byte, so member order and spacing matter as much as the
// values. Some literals are split in two because a hex escape takes every hex digit that follows:
// "\xff" and "b" written together would be read as one escape, not as a byte and a letter.
const LineCase kLineCases[] = {
    {"EveryMember", Full(),
     "{\"time\":\"2026-03-04T05:06:07+09:00\",\"source\":\"agent\",\"switch\":\"1階 ハブ\","
     "\"address\":\"127.0.0.232\",\"port\":24,\"event\":\"restart_failed\",\"seconds\":3.3,\"code\":7,"
     "\"message\":\"拒否されました\"}\n"},
    {"OnlyTimeSourceAndEvent", MakeEvent(Source::kMonitor, Kind::kSwitchBack),
     "{\"time\":\"2026-03-04T05:06:07+09:00\",\"source\":\"monitor\",\"event\":\"switch_back\"}\n"},
    {"WholeSecondsAndZeroCode",
     [] {
         Event event = WithSeconds(12);
         // The code is optional, so zero is a real value and must be written. The port has no such
         // state: there, zero means none and the member is left out.
         event.code = 0;
         return event;
     }(),
     "{\"time\":\"2026-03-04T05:06:07+09:00\",\"source\":\"monitor\",\"port\":3,\"event\":\"restart_done\","
     "\"seconds\":12.0,\"code\":0}\n"},
    {"SecondsToATenth", WithSeconds(0.0529553000001215),
     "{\"time\":\"2026-03-04T05:06:07+09:00\",\"source\":\"monitor\",\"port\":3,\"event\":\"restart_done\","
     "\"seconds\":0.1}\n"},
    {"NegativeCode", WithCode(-1),
     "{\"time\":\"2026-03-04T05:06:07+09:00\",\"source\":\"cli\",\"event\":\"restart_failed\",\"code\":-1}\n"},
    {"QuotesBackslashAndControlCharacters", WithMessage("say \"hi\"\\ \x01\t\n"),
     "{\"time\":\"2026-03-04T05:06:07+09:00\",\"source\":\"cli\",\"event\":\"restart_failed\","
     "\"message\":\"say \\\"hi\\\"\\\\ \\u0001\\t\\n\"}\n"},
    {"InvalidUtf8BecomesReplacementCharacter",
     WithMessage("a\xff"
                 "b"),
     "{\"time\":\"2026-03-04T05:06:07+09:00\",\"source\":\"cli\",\"event\":\"restart_failed\","
     "\"message\":\"a\xEF\xBF\xBD"
     "b\"}\n"},
    {"InvalidUtf8InTheSwitchName",
     [] {
         Event event = MakeEvent(Source::kAgent, Kind::kLinkUp);
         // A lone 0xC3 opens a two-byte UTF-8 sequence that the string ends before finishing. The
         // expected line has U+FFFD, bytes EF BF BD, in its place.
         event.switchName = "\xc3";
         return event;
     }(),
     "{\"time\":\"2026-03-04T05:06:07+09:00\",\"source\":\"agent\",\"switch\":\"\xEF\xBF\xBD\","
     "\"event\":\"link_up\"}\n"},
};

class EventLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(EventLineTest, IsTheExactLineAndValidJson)
{
    const LineCase& c = GetParam();
    const std::string line = journal::EventLine(c.event);
    EXPECT_EQ(c.line, line);

    // Must stop the test here, since size() - 1 below would wrap around on an empty string.
    ASSERT_FALSE(line.empty());
    // The first line break found has to be the last byte, which rules out a raw break inside a
    // message. One journal line is one record, so a break in the middle would split it in two for
    // a reader.
    EXPECT_EQ(line.size() - 1, line.find('\n')) << "one line, one break at its end";
    // With exceptions turned off, bad JSON comes back as a discarded value, so the failure can
    // print the line.
    const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << line;
    EXPECT_EQ(journal::KindName(c.event.kind), parsed.at("event").get<std::string>());
    EXPECT_EQ(c.event.port != 0, parsed.contains("port"));
    EXPECT_EQ(c.event.seconds.has_value(), parsed.contains("seconds"));
    EXPECT_EQ(c.event.code.has_value(), parsed.contains("code"));
    // Negative and zero codes must survive the round trip as numbers. The guard is needed because
    // at() throws when the member is absent.
    if (c.event.code) {
        EXPECT_EQ(*c.event.code, parsed.at("code").get<int32_t>());
    }
}

// The names from the table end up in the test names, so they must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Events, EventLineTest, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// These words are written into journal files, so changing one changes the file format. The loop
// covers the rows listed here, so a new Kind needs its own row.
TEST(KindNameTest, EveryKindHasItsName)
{
    const struct {
        Kind kind;
        const char* name;
    } cases[] = {
        {Kind::kLinkDown, "link_down"},
        {Kind::kLinkUp, "link_up"},
        {Kind::kSwitchUnreachable, "switch_unreachable"},
        {Kind::kSwitchBack, "switch_back"},
        {Kind::kWatchFailed, "watch_failed"},
        {Kind::kRestartRequested, "restart_requested"},
        {Kind::kRestartDone, "restart_done"},
        {Kind::kRestartFailed, "restart_failed"},
        {Kind::kRecovered, "recovered"},
        {Kind::kGaveUp, "gave_up"},
        {Kind::kWouldRestart, "would_restart"},
        {Kind::kScanFailed, "scan_failed"},
        {Kind::kAgentStarted, "agent_started"},
        {Kind::kAgentStopped, "agent_stopped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.name, journal::KindName(c.kind));
        // Checks the same name again inside a whole line, so KindName and EventLine cannot drift
        // apart.
        EXPECT_EQ("{\"time\":\"2026-03-04T05:06:07+09:00\",\"source\":\"agent\",\"event\":\"" + std::string(c.name) +
                      "\"}\n",
                  journal::EventLine(MakeEvent(Source::kAgent, c.kind)));
    }
}

// A folder of the test's own under the temporary folder, emptied of the
// journal's two files before and after each test.
class JournalFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with an
        // empty path.
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        // GetTempPathW ends its answer with a backslash, so the name follows directly. The process
        // id keeps two runs at the same time out of each other's folder.
        m_folder = std::wstring(temp) + L"zentrova-journal-test-" + std::to_wstring(GetCurrentProcessId());
        // The result is not checked because a folder left by an earlier run with the same id will
        // do; RemoveFiles then empties it.
        CreateDirectoryW(m_folder.c_str(), nullptr);
        m_path = m_folder + L"\\Zentrova.journal.jsonl";
        RemoveFiles();
    }
    void TearDown() override
    {
        RemoveFiles();
        // Windows removes a folder only when it is empty, so the files have to go first. A test
        // that puts anything else in the folder must take it away itself.
        RemoveDirectoryW(m_folder.c_str());
    }
    void RemoveFiles()
    {
        // A file that is not there just makes the call fail, which is fine both before and after a
        // test.
        DeleteFileW(m_path.c_str());
        DeleteFileW((m_path + L".1").c_str());
    }

    // Returns the whole file, or an empty string when it cannot be opened or read. A missing file
    // and an empty one look the same here, so tests that need absence ask GetFileAttributesW
    // instead.
    static std::string Read(const std::wstring& path)
    {
        // Sharing is for reading alone, so the open fails while anyone holds the file open for
        // writing. The tests read while their CJournal is still alive, so it must not keep a
        // writing handle between appends.
        base::ScopedFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
        std::string content;
        if (!file)
            return content;
        LARGE_INTEGER size{};
        GetFileSizeEx(file.get(), &size);
        content.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (!content.empty() && !ReadFile(file.get(), &content[0], static_cast<DWORD>(content.size()), &read, nullptr))
            read = 0;
        // Cuts the buffer to the bytes that really arrived; a failed read leaves nothing.
        content.resize(read);
        return content;
    }

    // `head`, then zeros up to `size` bytes.
    static void Write(const std::wstring& path, const std::string& head, uint64_t size)
    {
        base::ScopedFileHandle file(
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        // An ASSERT leaves only this helper, not the test that called it. It is also why the
        // helper returns void.
        ASSERT_TRUE(file);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.get(), head.data(), static_cast<DWORD>(head.size()), &written, nullptr));
        LARGE_INTEGER end{};
        end.QuadPart = static_cast<LONGLONG>(size);
        // Moving the end of the file sets its size without writing the filler. A size equal to the
        // head's length leaves the head as it is, and a smaller one would cut it.
        ASSERT_TRUE(SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.get()));
    }

    std::wstring m_folder;
    std::wstring m_path;
};

TEST_F(JournalFileTest, AppendsOneLineAfterAnother)
{
    CJournal log(m_path);
    EXPECT_EQ(m_path, log.Path());
    Event first = MakeEvent(Source::kCli, Kind::kRestartRequested);
    first.port = 5;
    Event second = WithSeconds(4.5);
    ASSERT_TRUE(log.Append(first));
    // Read after each append, so a line that reached the file late or overwrote the first would
    // show at once.
    EXPECT_EQ(journal::EventLine(first), Read(m_path));
    ASSERT_TRUE(log.Append(second));
    EXPECT_EQ(journal::EventLine(first) + journal::EventLine(second), Read(m_path));
    // Another journal on the same file appends after both.
    ASSERT_TRUE(CJournal(m_path).Append(first));
    EXPECT_EQ(journal::EventLine(first) + journal::EventLine(second) + journal::EventLine(first), Read(m_path));
    // A few short lines are far from the limit, so no ".1" may appear.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((m_path + L".1").c_str()));
}

TEST_F(JournalFileTest, MovesToDotOneAtTheLimitReplacingAnOlderOne)
{
    const std::wstring moved = m_path + L".1";
    // Stands for the file of an earlier move. It must still be there after the first append and be
    // gone after the second.
    Write(moved, "stale\n", 6);
    const std::string head = "{\"old\":1}\n";
    Write(m_path, head, CJournal::kRotateBytes - 1);

    CJournal log(m_path);
    const Event first = MakeEvent(Source::kMonitor, Kind::kLinkDown);
    const Event second = MakeEvent(Source::kMonitor, Kind::kLinkUp);
    // One byte short of the limit: the line still goes into the old file.
    ASSERT_TRUE(log.Append(first));
    EXPECT_EQ("stale\n", Read(moved));
    // Now at the limit: the old file becomes ".1" and the line starts a new one.
    ASSERT_TRUE(log.Append(second));
    EXPECT_EQ(journal::EventLine(second), Read(m_path));
    const std::string old = Read(moved);
    const std::string firstLine = journal::EventLine(first);
    // The line that crossed the limit was kept whole, so the moved file is larger than
    // kRotateBytes - 1 by exactly that line. This must stop the test on failure, because the
    // subtraction in the last check could otherwise wrap around.
    ASSERT_EQ(CJournal::kRotateBytes - 1 + firstLine.size(), old.size());
    EXPECT_EQ(head, old.substr(0, head.size()));
    EXPECT_EQ(firstLine, old.substr(old.size() - firstLine.size()));
}

// Append reports the failure through its result and does not create the folder on the way.
TEST_F(JournalFileTest, AFolderThatDoesNotExistFails)
{
    const std::wstring path = m_folder + L"\\missing\\Zentrova.journal.jsonl";
    EXPECT_FALSE(CJournal(path).Append(MakeEvent(Source::kCli, Kind::kRestartDone)));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
}

// What the agent reads back at its start: ".1" first, then the file.
struct ReadCase {
    const char* name;
    const char* older;    // "<path>.1", or none
    const char* current;  // the file, or none
    bool folderInstead;   // a folder where the file should be
    journal::ReadResult result;
    // Lines in the order they are handed over, without their breaks. They count on a failure too:
    // AFolderCannotBeRead still expects the "a" from ".1".
    std::vector<std::string> lines;
};

// kMissing is expected only when both files are absent; a ".1" alone is a normal read, as happens
// just after a move. In "c\n\nd" the empty line is kept and the last piece counts without its
// break, while the break that ends "a\nb\n" adds no empty line.
const ReadCase kReadCases[] = {
    {"NeitherFileYet", nullptr, nullptr, false, journal::ReadResult::kMissing, {}},
    {"OnlyTheFile", nullptr, "a\nb\n", false, journal::ReadResult::kRead, {"a", "b"}},
    {"JustMovedToDotOne", "a\n", nullptr, false, journal::ReadResult::kRead, {"a"}},
    {"DotOneFirstAndALastLineWithoutItsEnd",
     "a\nb\n",
     "c\n\nd",
     false,
     journal::ReadResult::kRead,
     {"a", "b", "c", "", "d"}},
    {"AFolderCannotBeRead", "a\n", nullptr, true, journal::ReadResult::kFailed, {"a"}},
};

// The fixture is already a testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class JournalReadTest : public JournalFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(JournalReadTest, LinesInOrder)
{
    const ReadCase& c = GetParam();
    if (c.older)
        Write(m_path + L".1", c.older, std::string(c.older).size());
    if (c.current)
        Write(m_path, c.current, std::string(c.current).size());
    if (c.folderInstead) {
        // A folder under the journal's own name makes the path exist and yet not be readable as a
        // file, which tells kFailed from kMissing.
        ASSERT_TRUE(CreateDirectoryW(m_path.c_str(), nullptr));
    }
    std::vector<std::string> lines;
    uint32_t error = 0;
    const journal::ReadResult result =
        CJournal(m_path).ReadLines([&](const std::string& line) { lines.push_back(line); }, error);
    // Taken away before the checks, because RemoveFiles deletes files and not folders, and
    // TearDown could not remove the parent with this one inside.
    if (c.folderInstead)
        RemoveDirectoryW(m_path.c_str());
    EXPECT_EQ(c.result, result);
    EXPECT_EQ(c.lines, lines);
    if (result == journal::ReadResult::kFailed) {
        EXPECT_NE(0u, error);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, JournalReadTest, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST_F(JournalFileTest, ALineOverTheLimitIsPassedOver)
{
    // The size is the head's own length, so nothing is added or cut: 2 bytes for "a\n",
    // kLongestLine + 1 for the long line and 3 for "\nb\n" make kLongestLine + 6. One character
    // over the limit drops that line alone, and reading goes on with "b".
    Write(m_path, "a\n" + std::string(CJournal::kLongestLine + 1, 'x') + "\nb\n", CJournal::kLongestLine + 6);
    std::vector<std::string> lines;
    uint32_t error = 0;
    EXPECT_EQ(journal::ReadResult::kRead,
              CJournal(m_path).ReadLines([&](const std::string& line) { lines.push_back(line); }, error));
    // The extra parentheses keep the macro from splitting the braces at the comma.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), lines);
}

TEST(JournalBesideExecutableTest, IsInTheExecutablesFolder)
{
    wchar_t module[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, module, MAX_PATH), 0u);
    std::wstring expected = module;
    // Cuts after the last backslash and keeps it, so the file name can be added directly.
    expected.erase(expected.find_last_of(L'\\') + 1);
    EXPECT_EQ(expected + L"Zentrova.journal.jsonl", journal::JournalBesideExecutable());
}

}  // namespace
