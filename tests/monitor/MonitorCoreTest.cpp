// The port monitor's plain logic: the bounded history (one sample per port
// and second), numbers and gaps, the CSV bytes, the row colour table and the
// stale look, the restart watches of several ports, the PoE total, the
// table's figures and the chart's scale and lines, also for a hostile
// switch's values.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ChartScale.h"
#include "ChartTime.h"
#include "Figures.h"
#include "MonitorHistory.h"
#include "Notices.h"
#include "PlainNumberCases.h"
#include "RestartWatch.h"
#include "RowLooks.h"
#include "Utf8.h"

namespace {

// Feeds hand-made port answers and clock moments to the monitor's classes and functions and
// compares the results with values written out here. Answers are PORT_STATUS structs of text
// fields; they go into a CSampleHistory ring, from which the CSV, the chart's scale and its points
// are then read. Restart watches and the notice board keep state, so their tests take one object
// through a fixed order of calls, and later checks depend on earlier ones. Moments are passed in
// as numbers, so no test has to wait. This constant is already local time, with no offset left to
// add.
constexpr int64_t k20260304T050607 = 1772600767;

// Leaves every other field an empty text, so the look of a row can depend on these two alone.
status::PORT_STATUS Status(const wchar_t* link, const wchar_t* failure)
{
    status::PORT_STATUS status{};
    wcscpy(status.linkState, link);
    wcscpy(status.portFailure, failure);
    return status;
}

// --- History -----------------------------------------------------------------

TEST(MonitorHistoryTest, HoldsTenMinutesOfOneSecondScansAndDropsTheOldest)
{
    // The argument is the number of ports, and each gets 600 samples: ten minutes at one a second.
    monitor::CSampleHistory history(2);
    ASSERT_EQ(2u * 600u, history.Capacity());
    status::PORT_STATUS status{};
    for (int i = 0; i < 1300; ++i) {
        // The counter goes into a field as text, so a sample can be told by its number after the
        // ring has moved on.
        swprintf(status.sendBytes, 32, L"%d", i);
        // Two samples share a second, one for port 1 and one for port 2. No port repeats a second,
        // so none of the 1300 is turned away as a duplicate.
        history.Add(LocalTime{1000 + i / 2, 0}, 1 + i % 2, status);
    }
    EXPECT_EQ(1200u, history.Size()) << "the ring never grows";
    EXPECT_EQ(1200u, history.Capacity());
    // Index 0 is the oldest sample held: 1300 added less 1200 kept leaves number 100 there. Values
    // are indexed in the order of the CSV's columns from `id` on, so 7 is sendBytes.
    EXPECT_STREQ(L"100", history.At(0).values[7]) << "the 100 oldest made room";
    EXPECT_STREQ(L"1299", history.At(1199).values[7]);
    EXPECT_EQ(1 + 1299 % 2, history.At(1199).port);
}

// A sample keeps both the text as it came and the number read from it. NaN marks a gap, so a
// missing value is not mistaken for a real zero.
TEST(MonitorHistoryTest, NonNumbersBecomeGapsAndNumbersAreKept)
{
    monitor::CSampleHistory history(1);
    status::PORT_STATUS status{};
    wcscpy(status.sendBytesSpeed, L"1250");
    wcscpy(status.recvBytesSpeed, L"");
    wcscpy(status.poePower, L"n/a");
    history.Add(LocalTime{}, 1, status);
    // The switch gives bytes per second: 1250 times 8 is 10000.
    EXPECT_EQ(10000, history.At(0).sendRate) << "bits per second, as the table shows rates";
    EXPECT_TRUE(std::isnan(history.At(0).recvRate));
    EXPECT_TRUE(std::isnan(history.At(0).poePower));
    EXPECT_EQ(L"1250", std::wstring(history.At(0).values[8])) << "the switch's text for the CSV";
}

// A restart's watch poll and a full scan may read a port in the same second:
// the history (and so the CSV) keeps the first of them only.
TEST(MonitorHistoryTest, OneSamplePerPortAndSecond)
{
    monitor::CSampleHistory history(3);
    status::PORT_STATUS first{};
    wcscpy(first.linkState, L"down");
    status::PORT_STATUS second{};
    wcscpy(second.linkState, L"up");
    // Steps run on one history, so each answer depends on the steps before it. The last step
    // stores second 1000 for port 2 although the ring already holds one. A new sample is therefore
    // not checked against everything held, and a clock set back does not silence a port until it
    // catches up.
    const struct {
        int64_t second;
        int port;
        const status::PORT_STATUS* status;
        bool stored;
    } steps[] = {
        {1000, 2, &first, true},   {1000, 3, &first, true},   // two ports, one second
        {1000, 2, &second, false},                            // port 2 again in that second
        {1001, 2, &second, true},  {1001, 2, &first, false},  // the next second: once
        {1000, 2, &first, true},                              // a clock set back is a new moment
    };
    size_t expected = 0;
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        EXPECT_EQ(steps[i].stored, history.Add(LocalTime{steps[i].second, 540}, steps[i].port, *steps[i].status))
            << "step " << i;
        // A bool adds 1 or 0, so the size must grow on exactly the stored steps.
        expected += steps[i].stored;
        EXPECT_EQ(expected, history.Size()) << "step " << i;
    }
    // Stored order is port 2, port 3, then port 2 in the next second, so index 0 and index 2 are
    // both port 2.
    EXPECT_STREQ(L"down", history.At(0).values[2]) << "the first answer of the second is kept";
    EXPECT_STREQ(L"up", history.At(2).values[2]);
    EXPECT_EQ(1001, history.At(2).time.localSeconds);
}

// The one plain-number rule (tests/formats/PlainNumberCases.h) as the
// monitor uses it: the number for sorting and the chart, the figures of a
// rate or power (not negative) and the grouping of a count (no sign or point).
class PlainNumberTest : public ::testing::TestWithParam<plain_number_cases::Case> {};

TEST_P(PlainNumberTest, NumberFiguresAndCounts)
{
    const plain_number_cases::Case& c = GetParam();
    const std::wstring text = utf8::ToWide(c.text);
    const double number = monitor::ParseNumber(text.c_str());
    // Texts that are not numbers must give NaN, which has to be tested with isnan since it equals
    // nothing, not even itself.
    if (c.number) {
        EXPECT_DOUBLE_EQ(c.value, number);
    } else {
        EXPECT_TRUE(std::isnan(number)) << number;
    }
    // The sign is judged from the text and not from the value, so a negative zero would count as
    // negative too.
    const bool notNegative = c.number && c.text[0] != '-';
    // An empty answer from PowerText or BitRateText means there is no figure to show in place of
    // the raw text.
    EXPECT_EQ(notNegative, !figures::PowerText(text).empty());
    EXPECT_EQ(notNegative, !figures::BitRateText(text).empty());
    EXPECT_EQ(notNegative && text.find(L'.') == std::wstring::npos, figures::IsPlainCount(text));
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainNumberTest, ::testing::ValuesIn(plain_number_cases::kCases),
                         [](const ::testing::TestParamInfo<plain_number_cases::Case>& info) {
                             return info.param.name;
                         });

TEST(ParseNumberTest, WordsAndNull)
{
    EXPECT_DOUBLE_EQ(-3.5, monitor::ParseNumber(L"-3.5"));
    EXPECT_TRUE(std::isnan(monitor::ParseNumber(L"n/a")));
    // Null is tested here because the shared cases are converted from a text first and cannot
    // carry it.
    EXPECT_TRUE(std::isnan(monitor::ParseNumber(nullptr)));
}

// --- Times --------------------------------------------------------------------

TEST(MonitorTextTest, ClockTextOfALocalTime)
{
    // The value is local already, so the day's remainder is the time: 1772600767 mod 86400 is
    // 18367, which is 5 hours, 6 minutes and 7 seconds.
    EXPECT_EQ(L"05:06:07", monitor::ClockText(k20260304T050607));
}

TEST(MonitorCsvTest, ExactBytesOfASmallHistory)
{
    monitor::CSampleHistory history(2);
    status::PORT_STATUS first{};
    // Gives each field a different text, v1, v2 and so on, so that two swapped columns would show.
    // The width from the field table bounds each write.
    for (size_t i = 0; i < status::kPortStatusFieldCount; ++i)
        swprintf(status::FieldOf(first, i), status::kPortStatusFields[i].width, L"v%zu", i + 1);
    // These three replace their numbered texts with the hard cases: a comma, which forces quotes,
    // quotes, which are doubled inside quotes, and text outside ASCII.
    wcscpy(first.speed, L"1,000M");
    wcscpy(first.portMode, L"say \"hi\"");
    wcscpy(first.portFailure, L"正常");
    history.Add(LocalTime{k20260304T050607, 540}, 3, first);
    status::PORT_STATUS empty{};
    // An answer with nothing in it still gives a full row, so each line has the same number of
    // columns.
    history.Add(LocalTime{k20260304T050607 + 2, 540}, 4, empty);

    // The bytes start with the UTF-8 byte order mark, and lines end in CR LF. Names are looked up
    // by port number less one: port 3 takes the third entry, and port 4 lies past the end of the
    // list, which gives an empty name and not an error.
    std::string expected =
        "\xEF\xBB\xBF"
        "time,port,name,id,enabled,linkState,speed,flowCtrlEnabled,portMode,portRunType,sendBytes,sendBytesSpeed,"
        "sendPackets,sendPacketsSpeed,recvBytes,recvBytesSpeed,recvPackets,recvPacketsSpeed,sendSpeedUseRatio,"
        "recvSpeedUseRatio,sendSpeedCrest,recvSpeedCrest,poePower,portFailure\r\n"
        "2026-03-04T05:06:07+09:00,3,\xE5\x85\xA5\xE5\x8F\xA3,v1,v2,v3,\"1,000M\",v5,\"say "
        "\"\"hi\"\"\",v7,v8,v9,v10,v11,v12,v13,v14,v15,"
        "v16,v17,v18,v19,v20,\xE6\xAD\xA3\xE5\xB8\xB8\r\n"
        "2026-03-04T05:06:09+09:00,4,,,,,,,,,,,,,,,,,,,,,,\r\n";
    // Port 3 is named 入口, port 4 has no name.
    EXPECT_EQ(expected, monitor::HistoryCsv(history, {L"", L"", L"入口"}));
}

// A leading apostrophe makes a spreadsheet take the value as text. It is added before quoting, so
// a value with a comma has it inside the quotes, as in "'=1+1,2".
TEST(MonitorCsvTest, ValuesThatRunAsFormulasAreWrittenAsText)
{
    monitor::CSampleHistory history(1);
    status::PORT_STATUS hostile{};
    wcscpy(hostile.portMode, L"@SUM(A1,A2)");
    wcscpy(hostile.portFailure, L"=1+1");
    wcscpy(hostile.portRunType, L"+cmd|' /C x'");
    // A leading minus could start a formula too, but -5 and -1.5 are plain numbers and are
    // expected unchanged, so the columns can still be added up.
    wcscpy(hostile.sendBytesSpeed, L"-5");
    wcscpy(hostile.poePower, L"-1.5");
    // The offset is in minutes, and -330 must come out as -05:30.
    history.Add(LocalTime{k20260304T050607, -330}, 2, hostile);

    // A name edited into the settings file by hand is neutralised like a value.
    std::string csv = monitor::HistoryCsv(history, {L"", L"=1+1,2"});
    // Skips the header with its byte order mark, leaving the one data row.
    std::string line = csv.substr(csv.find("\r\n") + 2);
    EXPECT_EQ(
        "2026-03-04T05:06:07-05:30,2,\"'=1+1,2\",,,,,,\"'@SUM(A1,A2)\",'+cmd|' /C x',,-5,,,,,,,,,,,-1.5,'=1+1\r\n",
        line);
}

TEST(MonitorCsvTest, EmptyHistoryIsTheHeaderAlone)
{
    std::string csv = monitor::HistoryCsv(monitor::CSampleHistory(4), {});
    ASSERT_EQ(0u, csv.find("\xEF\xBB\xBFtime,port,name,id,"));
    // The first line break is also the last two bytes, so nothing follows the header.
    EXPECT_EQ(csv.size() - 2, csv.find("\r\n")) << "one line";
}

// --- Row colours ---------------------------------------------------------------

struct LookCase {
    const char* name;
    const wchar_t* link;
    const wchar_t* failure;
    // kKeepColour in either colour stands for the list's own colour, meaning the row sets none.
    uint32_t text;
    uint32_t background;
};

// The colours are written out again here and not taken from the monitor's table, so a change in
// that table fails the cases.
constexpr uint32_t kGreen = monitor::RgbColour(0xD8, 0xF5, 0xD0);
constexpr uint32_t kGrey = monitor::RgbColour(0x80, 0x80, 0x80);
constexpr uint32_t kRed = monitor::RgbColour(0xFF, 0xD0, 0xD0);

class RowLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(RowLookTest, ColoursFromTheTable)
{
    const LookCase& c = GetParam();
    monitor::RowColours colours = monitor::RowColoursOf(Status(c.link, c.failure));
    EXPECT_EQ(c.text, colours.text);
    EXPECT_EQ(c.background, colours.background);
}

// A stale row must not look like any live one: not green or red (which speak
// of the link now), not the list's own colours, not a down link's grey alone.
TEST(RowLookTest, TheStaleLookIsLikeNoLiveRow)
{
    // Covers the known link and failure values in combination, and also an unknown link and an
    // empty answer, which keep the list's own background.
    const status::PORT_STATUS rows[] = {Status(L"up", L"normal"),      Status(L"down", L"normal"),
                                        Status(L"up", L"fault"),       Status(L"down", L"fault"),
                                        Status(L"testing", L"normal"), Status(L"", L"")};
    for (const status::PORT_STATUS& row : rows) {
        monitor::RowColours live = monitor::RowColoursOf(row);
        EXPECT_NE(live.background, monitor::kStaleLook.background) << row.linkState << " " << row.portFailure;
    }
    // The stale look has to set both colours; leaving either to the list would make it partly an
    // ordinary row.
    EXPECT_NE(monitor::kKeepColour, monitor::kStaleLook.text);
    EXPECT_NE(monitor::kKeepColour, monitor::kStaleLook.background);
    // Walks the table itself as well, so an entry that none of the rows above reaches is still
    // compared.
    for (size_t i = 0; i < monitor::kRowLookCount; ++i)
        EXPECT_NE(monitor::kStaleLook.background, monitor::kRowLooks[i].colours.background) << "entry " << i;
}

// The link decides the text colour, grey when down. The background is red for a fault whether the
// link is up or down, and green for an up link without one; an empty failure text is not a fault.
// Comparison is by exact case, so "UP" is an unknown value and colours nothing.
INSTANTIATE_TEST_SUITE_P(
    Values, RowLookTest,
    ::testing::Values(LookCase{"UpNormal", L"up", L"normal", monitor::kKeepColour, kGreen},
                      LookCase{"DownNormal", L"down", L"normal", kGrey, monitor::kKeepColour},
                      LookCase{"UpFault", L"up", L"fault", monitor::kKeepColour, kRed},
                      LookCase{"DownFault", L"down", L"fault", kGrey, kRed},
                      LookCase{"UnknownLink", L"testing", L"normal", monitor::kKeepColour, monitor::kKeepColour},
                      LookCase{"CapitalUpIsUnknown", L"UP", L"normal", monitor::kKeepColour, monitor::kKeepColour},
                      LookCase{"EmptyAnswer", L"", L"", monitor::kKeepColour, monitor::kKeepColour},
                      LookCase{"UpWithoutFailureValue", L"up", L"", monitor::kKeepColour, kGreen}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return info.param.name; });

// --- Restart watch -------------------------------------------------------------

// A moment whole seconds in, with the steady clock on the same second.
monitor::WatchMoment At(int64_t seconds, uint64_t extraMs = 0)
{
    // The first member is the clock time shown in texts, the second the steady milliseconds used
    // for durations. extraMs moves the second alone, so At(119, 999) is 119,999 ms.
    return monitor::WatchMoment{seconds, static_cast<uint64_t>(seconds) * 1000 + extraMs};
}

TEST(RestartWatchTest, DownThenUpGivesTheSecondsBetween)
{
    monitor::CRestartWatch watch;
    EXPECT_EQ(L"", watch.Text());
    watch.Start(5, At(1000));
    EXPECT_TRUE(watch.Watching());
    EXPECT_EQ(L"5 番ポートをリブートしました。リンクの切断を待っています。", watch.Text());
    // Right after a restart the switch may still report the link as up. Taking that for the return
    // would end the watch before the port had gone down.
    EXPECT_FALSE(watch.Observe(5, L"up", At(1001))) << "still up before it went down";
    EXPECT_FALSE(watch.Observe(6, L"down", At(1001))) << "another port";
    // The answer is true when the watch's state changed, so a repeated "down" below gives false.
    EXPECT_TRUE(watch.Observe(5, L"down", At(1002)));
    // The time comes from the local seconds of the first "down": 1002 is 16 minutes and 42
    // seconds.
    EXPECT_EQ(L"5 番ポート: 00:16:42 にリンク切断。復帰を待っています。", watch.Text());
    EXPECT_FALSE(watch.Observe(5, L"down", At(1003)));
    EXPECT_TRUE(watch.Observe(5, L"up", At(1006)));
    EXPECT_FALSE(watch.Watching());
    EXPECT_EQ(L"5 番ポート: 00:16:42 にリンク切断、4 秒後に復帰しました。", watch.Text());
    // Counted from the restart at 1000, while the text above counts from the loss of the link at
    // 1002: 6 seconds against 4.
    EXPECT_EQ(watch.SecondsUntilBack(), 6);
    // The moment is far past the two minutes, yet a watch that has its result must not turn into a
    // timeout.
    EXPECT_FALSE(watch.Tick(At(2000))) << "a finished watch stays";
}

// Whole local seconds read at two answers can be almost a second off the
// time that passed; the steady clock decides, to the nearest second.
TEST(RestartWatchTest, SecondsComeFromTheSteadyClock)
{
    monitor::CRestartWatch watch;
    watch.Start(2, monitor::WatchMoment{999, 999'950});
    watch.Observe(2, L"down", monitor::WatchMoment{1000, 1'000'950});  // 00:16:40.95
    // From down to up is 1,003,050 less 1,000,950, or 2100 ms, shown as 2. The whole local seconds
    // would give 1003 less 1000, which is 3.
    watch.Observe(2, L"up", monitor::WatchMoment{1003, 1'003'050});    // 00:16:43.05, 2.1 s later
    EXPECT_EQ(L"2 番ポート: 00:16:40 にリンク切断、2 秒後に復帰しました。", watch.Text());
    // From the start, 3100 ms have passed, so 3, where the local seconds would say 4.
    EXPECT_EQ(watch.SecondsUntilBack(), 3);  // 3.1 s after the restart
}

TEST(RestartWatchTest, NotBackWithinTwoMinutes)
{
    monitor::CRestartWatch down;
    down.Start(2, At(0));
    down.Observe(2, L"down", At(3));
    // The limit runs from the restart and not from the loss of the link. One millisecond before
    // 120 seconds the watch still waits; counted from the "down" at 3 it would wait until 123.
    EXPECT_FALSE(down.Tick(At(119, 999)));
    EXPECT_TRUE(down.Tick(At(120)));
    EXPECT_EQ(L"2 番ポート: 00:00:03 にリンク切断、2 分以内に復帰しませんでした。", down.Text());

    monitor::CRestartWatch never;
    never.Start(3, At(0));
    // No Tick came in between, so Observe has to check the limit itself. Otherwise a late answer
    // would be judged as if the watch were still running.
    EXPECT_TRUE(never.Observe(3, L"up", At(125))) << "an answer after the limit ends the watch too";
    EXPECT_EQ(L"3 番ポート: リンク切断を確認できないまま 2 分が過ぎました。", never.Text());
}

// Copies port and text into pairs, which can be compared and printed as a whole, order included.
std::vector<std::pair<int, std::wstring>> LinesOf(const monitor::CRestartWatches& watches)
{
    std::vector<std::pair<int, std::wstring>> lines;
    for (const auto& line : watches.Lines())
        lines.emplace_back(line.port, line.text);
    return lines;
}

// Two ports restarted at once: each has its own watch and result, and the
// first's result stays when the second is restarted and when it ends.
TEST(RestartWatchesTest, SeveralPortsAreFollowedAtOnce)
{
    monitor::CRestartWatches watches;
    EXPECT_TRUE(watches.Lines().empty());
    // The starts are a second apart, so each port's figures below come from its own start: port 3
    // from 1000 and port 5 from 1001.
    watches.Start(3, At(1000));
    watches.Start(5, At(1001));
    EXPECT_TRUE(watches.Watching(3));
    EXPECT_TRUE(watches.Watching(5));
    EXPECT_FALSE(watches.Watching(4));
    EXPECT_TRUE(watches.Observe(3, L"down", At(1002)));
    EXPECT_TRUE(watches.Observe(5, L"down", At(1002)));
    // Answers of every port can be passed in; one without a watch changes nothing and starts none.
    EXPECT_FALSE(watches.Observe(4, L"down", At(1003))) << "a port nobody restarted";
    EXPECT_TRUE(watches.Observe(3, L"up", At(1005)));
    EXPECT_FALSE(watches.Watching(3));
    EXPECT_TRUE(watches.Watching(5)) << "port 3 coming back ends only its own watch";

    // Hands out the watches that ended since the last call. Their lines stay on show, as the later
    // check of both results proves.
    std::vector<monitor::CRestartWatch> ended = watches.TakeEnded();
    ASSERT_EQ(1u, ended.size());
    EXPECT_EQ(3, ended[0].Port());
    EXPECT_TRUE(ended[0].CameBack());
    // From the restart at 1000 to the return at 1005. The line for the same port says 3 seconds,
    // since it counts from the "down" at 1002.
    EXPECT_EQ(5, ended[0].SecondsUntilBack());
    EXPECT_TRUE(watches.TakeEnded().empty()) << "an end is taken once";

    EXPECT_TRUE(watches.Observe(5, L"up", At(1009)));
    EXPECT_FALSE(watches.Watching(5));
    ended = watches.TakeEnded();
    ASSERT_EQ(1u, ended.size());
    EXPECT_EQ(5, ended[0].Port());
    // 1009 less 1001 is 8, again one more than the 7 seconds in the text, which run from the
    // "down" at 1002.
    EXPECT_EQ(8, ended[0].SecondsUntilBack());
    EXPECT_EQ(
        (std::vector<std::pair<int, std::wstring>>{{5, L"5 番ポート: 00:16:42 にリンク切断、7 秒後に復帰しました。"},
                                                   {3, L"3 番ポート: 00:16:42 にリンク切断、3 秒後に復帰しました。"}}),
        LinesOf(watches))
        << "both results, the latest restart first";
    // Counts the watches still running, so finished results that are on show do not add to it.
    EXPECT_EQ(0u, watches.WatchingCount());

    // Port 3 again: its old result goes, port 5's stays.
    watches.Start(3, At(2000));
    // Restarting port 3 replaces its finished line and moves it ahead of port 5, so a port has one
    // line at a time.
    EXPECT_EQ(
        (std::vector<std::pair<int, std::wstring>>{{3, L"3 番ポートをリブートしました。リンクの切断を待っています。"},
                                                   {5, L"5 番ポート: 00:16:42 にリンク切断、7 秒後に復帰しました。"}}),
        LinesOf(watches));
    EXPECT_EQ(1u, watches.WatchingCount());
}

TEST(RestartWatchesTest, EachPortGivesUpOnItsOwnTwoMinutes)
{
    monitor::CRestartWatches watches;
    watches.Start(1, At(0));
    watches.Start(2, At(60));
    // Port 1 is one millisecond short of its limit, and port 2 has been watched for about a
    // minute.
    EXPECT_FALSE(watches.Tick(At(119, 999)));
    EXPECT_TRUE(watches.Tick(At(120)));
    EXPECT_FALSE(watches.Watching(1));
    EXPECT_TRUE(watches.Watching(2)) << "restarted a minute later";
    std::vector<monitor::CRestartWatch> ended = watches.TakeEnded();
    ASSERT_EQ(1u, ended.size());
    // A watch that gave up is handed out as ended too, so the caller has to ask CameBack to tell
    // the two endings apart.
    EXPECT_FALSE(ended[0].CameBack());
    // Port 2 started at 60, so its own 120 seconds are over at 180.
    EXPECT_TRUE(watches.Tick(At(180)));
    EXPECT_FALSE(watches.Watching(2));
    EXPECT_EQ(2, watches.TakeEnded().at(0).Port());
}

// --- Notices ---------------------------------------------------------------------

// One step on the board, and the lines it must show after it, newest first.
struct NoticeStep {
    const char* what;
    // Put adds or replaces a line, Update changes one that is there, and Remove closes it.
    enum Action { kPut, kUpdate, kRemove } action;
    monitor::NoticeKind kind;
    int port;
    const wchar_t* text;
    // For Put, which gives no answer to check, the rows say true.
    bool changed;  // what Update or Remove answers
    std::vector<std::wstring> shown;
};

TEST(NoticeBoardTest, LinesStayUntilClosedOrPutAgain)
{
    using K = monitor::NoticeKind;
    // The steps build on one another, so a row cannot be moved or dropped without changing the
    // lists after it. Kind and port together identify a line. Put brings its line to the front,
    // while Update keeps the line's place and does not add one that is missing, so news about a
    // port cannot reopen a line the user has closed.
    const NoticeStep steps[] = {
        {"first restart", NoticeStep::kPut, K::kRestart, 8, L"8a", true, {L"8a"}},
        {"second restart first", NoticeStep::kPut, K::kRestart, 11, L"11a", true, {L"11a", L"8a"}},
        {"third", NoticeStep::kPut, K::kRestart, 18, L"18a", true, {L"18a", L"11a", L"8a"}},
        {"an older one changes in place", NoticeStep::kUpdate, K::kRestart, 8, L"8b", true, {L"18a", L"11a", L"8b"}},
        {"the same text is no change", NoticeStep::kUpdate, K::kRestart, 8, L"8b", false, {L"18a", L"11a", L"8b"}},
        {"another kind of the same port is its own line",
         NoticeStep::kPut,
         K::kFault,
         8,
         L"8 fault",
         true,
         {L"8 fault", L"18a", L"11a", L"8b"}},
        {"closed", NoticeStep::kRemove, K::kRestart, 11, nullptr, true, {L"8 fault", L"18a", L"8b"}},
        {"a closed line is not brought back by its port's news",
         NoticeStep::kUpdate,
         K::kRestart,
         11,
         L"11b",
         false,
         {L"8 fault", L"18a", L"8b"}},
        {"closing it again", NoticeStep::kRemove, K::kRestart, 11, nullptr, false, {L"8 fault", L"18a", L"8b"}},
        {"the port restarted again replaces its line and comes first",
         NoticeStep::kPut,
         K::kRestart,
         8,
         L"8c",
         true,
         {L"8c", L"8 fault", L"18a"}},
        {"the switch's outage",
         NoticeStep::kPut,
         K::kOutage,
         0,
         L"outage 1",
         true,
         {L"outage 1", L"8c", L"8 fault", L"18a"}},
        {"the next outage replaces it",
         NoticeStep::kPut,
         K::kOutage,
         0,
         L"outage 2",
         true,
         {L"outage 2", L"8c", L"8 fault", L"18a"}},
    };
    monitor::CNoticeBoard board;
    EXPECT_TRUE(board.Lines().empty());
    for (const NoticeStep& step : steps) {
        // Stays true for Put, to match the rows of the table.
        bool changed = true;
        if (step.action == NoticeStep::kPut)
            board.Put(step.kind, step.port, step.text);
        else if (step.action == NoticeStep::kUpdate)
            changed = board.Update(step.kind, step.port, step.text);
        else
            changed = board.Remove(step.kind, step.port);
        EXPECT_EQ(step.changed, changed) << step.what;
        // The whole list is compared after each step, so a line that moved or vanished shows up at
        // the step that caused it.
        std::vector<std::wstring> shown;
        for (const monitor::Notice& line : board.Lines())
            shown.push_back(line.text);
        EXPECT_EQ(step.shown, shown) << step.what;
    }
    // What is left is one outage, the restarts of ports 8 and 18 and the fault of port 8.
    EXPECT_EQ(2u, board.Count(K::kRestart));
    EXPECT_EQ(1u, board.Count(K::kFault));
    EXPECT_EQ(1u, board.Count(K::kOutage));
}

// --- Figures ---------------------------------------------------------------------

struct RateCase {
    // The input is the switch's text in bytes per second; the expected text is in bits, so eight
    // times as much.
    const char* name;
    const wchar_t* bytesPerSecond;
    const wchar_t* shown;  // empty: shown as it came
};

class BitRateTextTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(BitRateTextTest, BitsPerSecondWithAUnitThatFits)
{
    EXPECT_EQ(GetParam().shown, figures::BitRateText(GetParam().bytesPerSecond));
}

// The unit is chosen after rounding, so "1000" of a smaller unit does not appear: 124.95 bytes are
// 999.6 bits, which round to 1000 and become 1.0 kbps. Likewise 124999 gives 999.992 kbps and
// becomes 1.0 Mbps, while 124993 gives 999.944 and stays at 999.9 kbps. Gbps is the last unit, so
// larger rates stay in it, and the largest one here falls back to an exponent. Signs, words, units
// and exponents in the input give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Rates, BitRateTextTest,
    ::testing::Values(RateCase{"Zero", L"0", L"0 bps"}, RateCase{"Bits", L"100", L"800 bps"},
                      RateCase{"LastBits", L"124", L"992 bps"}, RateCase{"FirstKilo", L"125", L"1.0 kbps"},
                      RateCase{"HalfByteRoundsUp", L"124.95", L"1.0 kbps"}, RateCase{"Kilo", L"1200", L"9.6 kbps"},
                      RateCase{"KiloRoundsToMega", L"124999", L"1.0 Mbps"},
                      RateCase{"LastKilo", L"124993", L"999.9 kbps"}, RateCase{"Mega", L"1562500", L"12.5 Mbps"},
                      RateCase{"Giga", L"125000000", L"1.0 Gbps"},
                      RateCase{"ManyGiga", L"125000000000", L"1000.0 Gbps"},
                      RateCase{"Hostile", L"18446744073709551615", L"1.476e+11 Gbps"}, RateCase{"Negative", L"-5", L""},
                      RateCase{"Word", L"n/a", L""}, RateCase{"Empty", L"", L""}, RateCase{"Exponent", L"1e3", L""},
                      RateCase{"Unit", L"12B", L""}),
    [](const ::testing::TestParamInfo<RateCase>& info) { return info.param.name; });

TEST(FiguresTest, PowerWithOneDecimalAndCountsThatMayBeGrouped)
{
    // Power is rounded to one decimal, so 12.48 becomes 12.5 and a whole number gains ".0". Huge
    // values switch to an exponent, which keeps the column narrow.
    const struct {
        const wchar_t* watts;
        const wchar_t* shown;
    } powers[] = {
        {L"4.5", L"4.5"},          {L"12.48", L"12.5"}, {L"0", L"0.0"}, {L"7", L"7.0"},
        {L"1000000000", L"1e+09"}, {L"-5", L""},        {L"nan", L""},  {L"", L""},
    };
    for (const auto& c : powers)
        EXPECT_EQ(c.shown, figures::PowerText(c.watts)) << c.watts;

    // Grouping works on digits alone. The largest unsigned 64-bit number passes, and the same
    // digits with one more zero do not. Full-width digits are refused although they are digits to
    // a reader.
    const struct {
        const wchar_t* text;
        bool count;
    } counts[] = {
        {L"0", true},
        {L"1234567", true},
        {L"18446744073709551615", true},
        {L"", false},
        {L"184467440737095516150", false},
        {L"-1", false},
        {L"1.5", false},
        {L"12 345", false},
        {L"１２", false},
    };
    for (const auto& c : counts)
        EXPECT_EQ(c.count, figures::IsPlainCount(c.text)) << c.text;
}

// --- Chart scale ---------------------------------------------------------------

TEST(ChartScaleTest, RoundCeilingsAndLabels)
{
    // Ceilings are 1, 2, 5 or 10 times a power of ten, the smallest that is not below the value:
    // 3000 gives 5000 and 120001 gives 200000. A value already on such a step stays, as 5000 does.
    // With nothing above zero the ceiling is 1, so a chart does not divide by zero.
    const struct {
        double value;
        double ceiling;
    } ceilings[] = {{0, 1},       {-5, 1},      {0.3, 0.5}, {1, 1},          {1.2, 2},
                    {3000, 5000}, {5000, 5000}, {7, 10},    {120001, 200000}};
    for (const auto& c : ceilings)
        EXPECT_DOUBLE_EQ(c.ceiling, monitor::NiceCeiling(c.value)) << c.value;
    // NaN compares false with everything, so it needs its own check to end at the same ceiling of
    // 1.
    EXPECT_DOUBLE_EQ(1, monitor::NiceCeiling(std::nan("")));
    EXPECT_EQ(L"0", monitor::AxisLabel(0));
    EXPECT_EQ(L"250", monitor::AxisLabel(250));
    // A suffix stands for each factor of a thousand, and a decimal is shown only when there is one
    // to show.
    EXPECT_EQ(L"1.5k", monitor::AxisLabel(1500));
    EXPECT_EQ(L"12M", monitor::AxisLabel(12e6));
    EXPECT_EQ(L"2.5", monitor::AxisLabel(2.5));
}

// Zero is a real reading and is drawn. Size alone does not rule a value out; the ceiling and the
// labels have to cope with it.
TEST(ChartScaleTest, OnlyFiniteValuesNotBelowZeroArePlotted)
{
    const struct {
        double value;
        bool plottable;
    } cases[] = {{0, true},
                 {4.5, true},
                 {1e15, true},
                 {18446744073709551615.0, true},
                 {-5, false},
                 {-0.5, false},
                 {std::nan(""), false},
                 {std::numeric_limits<double>::infinity(), false},
                 {-std::numeric_limits<double>::infinity(), false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.plottable, monitor::IsPlottable(c.value)) << c.value;
}

TEST(ChartScaleTest, CeilingsOfHugeValuesStayFinite)
{
    EXPECT_DOUBLE_EQ(1e15, monitor::NiceCeiling(1e15));
    EXPECT_DOUBLE_EQ(2e19, monitor::NiceCeiling(18446744073709551615.0));
    // Infinity has no ceiling, so it is treated like a chart with nothing to show.
    EXPECT_DOUBLE_EQ(1, monitor::NiceCeiling(std::numeric_limits<double>::infinity()));
    // The next round step above the largest double would be 2e308, which overflows to infinity.
    // The result must be finite and yet not below the value, so here it can only be the value
    // itself.
    double top = monitor::NiceCeiling(std::numeric_limits<double>::max());
    EXPECT_TRUE(std::isfinite(top));
    EXPECT_GE(top, std::numeric_limits<double>::max());
}

TEST(ChartScaleTest, EveryAxisLabelStaysShortForHugeScales)
{
    EXPECT_EQ(L"1P", monitor::AxisLabel(1e15));
    EXPECT_EQ(L"800T", monitor::AxisLabel(8e14));
    EXPECT_EQ(L"16E", monitor::AxisLabel(1.6e19));
    EXPECT_EQ(L"1.5G", monitor::AxisLabel(1.5e9));
    // Beyond the last suffix the label changes to an exponent, which keeps it short at any size.
    EXPECT_EQ(L"2e+21", monitor::AxisLabel(2e21));
    // Mixes everyday values, one just under a rounding edge and the largest numbers a text or a
    // double can hold.
    const double values[] = {
        0.3, 7, 999.96, 3000, 120001, 1e9, 1e15, 18446744073709551615.0, 1e31, std::numeric_limits<double>::max()};
    for (double value : values) {
        double top = monitor::NiceCeiling(value);
        // The chart's five grid steps.
        for (int k = 0; k <= 5; ++k) {
            std::wstring label = monitor::AxisLabel(top * k / 5);
            EXPECT_FALSE(label.empty()) << value << " step " << k;
            // The room beside the plot is limited, so no grid step may give a label longer than
            // the constant allows.
            EXPECT_LE(label.size(), monitor::kAxisLabelMaxChars)
                << value << " step " << k << ": " << std::string(label.begin(), label.end());
        }
    }
}

// The time axis of a chart just opened fits the samples held: a few seconds
// fill the plot from edge to edge, and only ten minutes make it scroll.
TEST(ChartTimeTest, TheAxisFitsTheSamplesUntilTenMinutesAreHeld)
{
    // The start stays at the oldest sample until more than 600 seconds are held, then follows the
    // newest: 2000 less 600 is 1400. Spans below kShortestChartSeconds are widened to it, which
    // also covers a single sample and a newest time before the oldest, where the span would be
    // zero or negative.
    const struct {
        const char* name;
        int64_t oldest;
        int64_t newest;
        int64_t start;
        int64_t end;
    } cases[] = {
        {"one sample", 1000, 1000, 1000, 1000 + monitor::kShortestChartSeconds},
        {"four seconds", 1000, 1004, 1000, 1000 + monitor::kShortestChartSeconds},
        {"half a minute", 1000, 1030, 1000, 1030},
        {"nine minutes", 1000, 1540, 1000, 1540},
        {"ten minutes", 1000, 1600, 1000, 1600},
        {"more than ten minutes", 1000, 2000, 1400, 2000},
        {"a clock set back", 1000, 990, 1000, 1000 + monitor::kShortestChartSeconds},
    };
    for (const auto& c : cases) {
        monitor::TimeAxis axis = monitor::TimeAxisOf(c.oldest, c.newest);
        EXPECT_EQ(c.start, axis.start) << c.name;
        EXPECT_EQ(c.end, axis.end) << c.name;
    }
    // Half a minute held: the oldest sample at the plot's left edge, the newest at its right.
    monitor::TimeAxis axis = monitor::TimeAxisOf(1000, 1030);
    EXPECT_EQ(50, monitor::TimeToX(axis, 1000, 50, 600));
    // The last two arguments are the plot's left edge and width: 15 of 30 seconds is half of 600
    // pixels, and 50 more makes 350.
    EXPECT_EQ(350, monitor::TimeToX(axis, 1015, 50, 600));
    EXPECT_EQ(650, monitor::TimeToX(axis, 1030, 50, 600));
    EXPECT_EQ(50, monitor::TimeToX(axis, 400, 50, 600)) << "before the axis: on its edge";
}

TEST(ChartTimeTest, ClockLabelsOnWholeStepsInsideThePlot)
{
    // 10:00:00 to 10:00:30 on 300 pixels, labels 50 wide: every 10 s, the
    // two at the ends left out since they would stick out of the plot.
    monitor::TimeAxis axis{36000, 36030};
    std::vector<std::wstring> texts;
    // The last two arguments are the widths of a label with seconds and of one without. Ten
    // seconds are 100 pixels here; a label at 10:00:00 would be centred on pixel 0 and reach 25
    // pixels out of the plot.
    for (const monitor::TimeLabel& label : monitor::TimeLabelsOf(axis, 0, 300, 50, 32))
        texts.push_back(label.text);
    EXPECT_EQ((std::vector<std::wstring>{L"10:00:10", L"10:00:20"}), texts);
    // Ten minutes: minutes only.
    texts.clear();
    // A minute is 60 pixels, enough for a 32 pixel label and a gap. 10:00 and 10:10 fall on the
    // edges and are left out.
    for (const monitor::TimeLabel& label : monitor::TimeLabelsOf(monitor::TimeAxis{36000, 36600}, 0, 600, 50, 32))
        texts.push_back(label.text);
    EXPECT_EQ((std::vector<std::wstring>{L"10:01", L"10:02", L"10:03", L"10:04", L"10:05", L"10:06", L"10:07", L"10:08",
                                         L"10:09"}),
              texts);
}

// At each DPI the monitor runs at (its font and plot grow with it) and for
// spans from a first sample to ten minutes, the labels lie wholly under the
// plot, so never under a value label beside it, and keep a gap between them.
TEST(ChartTimeTest, ClockLabelsNeverTouchAtAnyDpiOrSpan)
{
    const int dpis[] = {96, 120, 144, 192};
    // Includes spans just beside a whole minute and ten minutes, where the step between labels or
    // their form is likely to change.
    const int64_t spans[] = {1, 4, 10, 30, 59, 61, 125, 300, 599, 600};
    for (int dpi : dpis) {
        // The chart at the monitor's smallest size and at its default one.
        for (int width96 : {480, 760}) {
            // Sizes are given for 96 DPI and scaled in whole pixels, so 64 becomes 80 at 120 DPI.
            const int left = 64 * dpi / 96;
            const int width = width96 * dpi / 96;
            const int secondsWidth = 52 * dpi / 96;  // "00:00:00" in the monitor's font
            const int minutesWidth = 33 * dpi / 96;
            for (int64_t span : spans) {
                // Starts seven seconds before the hour, so the axis does not begin on a whole step
                // and labels cannot simply sit on its start.
                monitor::TimeAxis axis = monitor::TimeAxisOf(36000 - 7, 36000 - 7 + span);
                std::vector<monitor::TimeLabel> labels =
                    monitor::TimeLabelsOf(axis, left, width, secondsWidth, minutesWidth);
                // One label alone would not tell the reader how much time the plot spans.
                EXPECT_GE(labels.size(), 2u) << dpi << " DPI, span " << span;
                for (size_t i = 0; i < labels.size(); ++i) {
                    // Eight characters is a label with seconds; the shorter form has hours and
                    // minutes.
                    const int labelWidth = labels[i].text.size() == 8 ? secondsWidth : minutesWidth;
                    // A label's x is its centre, so half its width has to fit on either side.
                    EXPECT_GE(labels[i].x - labelWidth / 2, left) << dpi << " DPI, span " << span;
                    EXPECT_LE(labels[i].x + labelWidth / 2, left + width) << dpi << " DPI, span " << span;
                    if (i > 0) {
                        // The distance between centres must be a label and a half, which leaves a
                        // gap of at least half a label. At 96 DPI that is 78 pixels for labels 52
                        // wide.
                        EXPECT_GE(labels[i].x - labels[i - 1].x, labelWidth + labelWidth / 2)
                            << dpi << " DPI, span " << span << ", label " << i;
                    }
                }
            }
        }
    }
}

TEST(ChartScaleTest, TheTitleNamesThePortAndItsName)
{
    // The brackets belong to the name, so a port without one gets no empty pair.
    EXPECT_EQ(L"ポート 2", monitor::ChartTitle(2, L""));
    EXPECT_EQ(L"ポート 2（入口カメラ）", monitor::ChartTitle(2, L"入口カメラ"));
    EXPECT_EQ(L"ポート 24（a）", monitor::ChartTitle(24, L"a"));
}

// Texts as a switch might send them for one second: the sending rate in bytes and the PoE power.
struct HostileSample {
    const wchar_t* rate;
    const wchar_t* power;
};

TEST(ChartScaleTest, HostileValuesAreGapsAndNoPointLeavesTheAxis)
{
    // One sample a second on port 2 (port 1 answers other values, ignored).
    const HostileSample samples[] = {
        {L"1200", L"4.5"},                  // 0
        {L"-1200", L"-5"},                  // 1: gap
        {L"800", L"1000000000000000"},      // 2
        {L"nan", L"18446744073709551615"},  // 3
        {L"18446744073709551615", L"nan"},  // 4: power gap
        {L"-0.5", L"-0.5"},                 // 5: gap
        {L"100", L"3"},                     // 6
    };
    monitor::CSampleHistory history(2);
    for (int i = 0; i < static_cast<int>(sizeof(samples) / sizeof(samples[0])); ++i) {
        status::PORT_STATUS status{};
        wcscpy(status.sendBytesSpeed, samples[i].rate);
        // The receiving rate is good in every sample, so its line stays whole while the other two
        // break.
        wcscpy(status.recvBytesSpeed, L"0");
        wcscpy(status.poePower, samples[i].power);
        history.Add(LocalTime{1000 + i, 0}, 2, status);
        status::PORT_STATUS other{};
        wcscpy(other.poePower, L"1e300");
        wcscpy(other.sendBytesSpeed, L"99999999999999999999999");
        // Port 1 gets far larger texts in the same seconds. If the port were not checked, they
        // would change port 2's scale and add points to its lines.
        history.Add(LocalTime{1000 + i, 0}, 1, other);
    }

    monitor::ChartTops tops = monitor::TopsOf(history, 2, 0);
    // The scale is taken from plottable values, rounded up by NiceCeiling: about 1.84e19 becomes
    // 2e19. The rate below is eight times that, about 1.48e20, and becomes 2e20.
    EXPECT_DOUBLE_EQ(2e19, tops.power) << "the largest good power, 18446744073709551615";
    EXPECT_DOUBLE_EQ(2e20, tops.rate) << "the largest good rate, 18446744073709551615 B/s in bits";
    EXPECT_DOUBLE_EQ(1, monitor::TopsOf(history, 3, 0).power) << "a port with no samples";

    // The member pointer chooses the series. `joined` says whether a point is connected to the one
    // before it. The power at 1002 is only two seconds after 1000, within the limit of 3 passed
    // below, but the bad sample at 1001 still breaks the line; 1003 follows 1002 directly and is
    // joined. The sending rate is bad in every second sample, so none of its points join.
    const struct {
        const char* name;
        double monitor::MonitorSample::*value;
        double top;
        std::vector<int64_t> seconds;
        std::vector<bool> joined;
    } lines[] = {
        {"power", &monitor::MonitorSample::poePower, tops.power, {1000, 1002, 1003, 1006}, {false, false, true, false}},
        {"send", &monitor::MonitorSample::sendRate, tops.rate, {1000, 1002, 1004, 1006}, {false, false, false, false}},
        {"receive",
         &monitor::MonitorSample::recvRate,
         tops.rate,
         {1000, 1001, 1002, 1003, 1004, 1005, 1006},
         {false, true, true, true, true, true, true}},
    };
    for (const auto& line : lines) {
        std::vector<monitor::ChartPoint> points = monitor::SeriesOf(history, 2, line.value, 0, line.top, 3);
        // Must stop the test on a difference, since the loop uses the same index for both lists.
        ASSERT_EQ(line.seconds.size(), points.size()) << line.name;
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(line.seconds[i], points[i].seconds) << line.name << " " << i;
            EXPECT_EQ(line.joined[i], points[i].joined) << line.name << " " << i;
            EXPECT_GE(points[i].fraction, 0) << line.name << " " << i << ": never below the axis";
            EXPECT_LE(points[i].fraction, 1) << line.name << " " << i;
        }
    }
    std::vector<monitor::ChartPoint> power =
        monitor::SeriesOf(history, 2, &monitor::MonitorSample::poePower, 0, tops.power, 3);
    // Fractions are the value over the chart's top. Index 2 is the sample at 1003, as the bad one
    // at 1001 gives no point. Index 3 is 3 W over 2e19, tiny but still above zero.
    EXPECT_DOUBLE_EQ(18446744073709551615.0 / 2e19, power[2].fraction);
    EXPECT_DOUBLE_EQ(1.5e-19, power[3].fraction);
    // More than the gap between two good values breaks the line as well.
    std::vector<monitor::ChartPoint> receive =
        monitor::SeriesOf(history, 2, &monitor::MonitorSample::recvRate, 1003, tops.rate, 0);
    ASSERT_EQ(4u, receive.size());
    // Starting at 1003 leaves four samples, each a second apart. With a limit of 0 seconds even
    // that is too far, so the second point stands alone.
    EXPECT_FALSE(receive[1].joined);
}

// --- PoE total -------------------------------------------------------------------

TEST(PowerTotalTest, OnlyFiniteValuesNotBelowZeroAreAdded)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Bad values are left out and not counted as zero or taken off: -5, 4.5, -0.5 and 4.5 give 9
    // and not 8. With no good value at all the total is 0, and the text still shows it.
    const struct {
        const char* name;
        std::vector<double> powers;
        double total;
        const wchar_t* text;
    } cases[] = {
        {"Plain", {4.5, 4.5, 0, 22.5}, 31.5, L"PoE合計 31.5 W"},
        {"NegativeLeftOut", {-5, 4.5, -0.5, 4.5}, 9, L"PoE合計 9.0 W"},
        {"NotNumbersLeftOut", {nan, inf, -inf, 4.5}, 4.5, L"PoE合計 4.5 W"},
        {"NothingGood", {-5, nan}, 0, L"PoE合計 0.0 W"},
        {"Huge", {-5, 1e15, 18446744073709551615.0}, 1e15 + 18446744073709551615.0, L"PoE合計 1.845e+19 W"},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.total, monitor::PowerTotal(c.powers)) << c.name;
        // The text is made from the computed total, so this also shows that a huge sum changes to
        // an exponent and stays short.
        EXPECT_EQ(c.text, monitor::PowerTotalText(monitor::PowerTotal(c.powers))) << c.name;
    }
}

}  // namespace
