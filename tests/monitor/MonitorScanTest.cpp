// The port monitor's scans under Wine against the recording fake library: a
// port that fails is shown stale while the scan goes on; a switch that does
// not answer (since when, no total, every row stale, one flash per outage);
// two restarts followed at once, with polling back to the interval and no
// sample stored twice; and the table's readable figures.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "MonitorDriver.h"
#include "MonitorFixture.h"
#include "MonitorHistory.h"
#include "MonitorWindow.h"
#include "WindowsTime.h"

namespace {

using namespace monitortest;

constexpr COLORREF kUntouched = RGB(1, 2, 3);
// What the table's rows are drawn with (RowLooks.cpp).
const std::pair<COLORREF, COLORREF> kLive = {kUntouched, RGB(0xD8, 0xF5, 0xD0)};  // link up
const std::pair<COLORREF, COLORREF> kStale = {RGB(0x80, 0x80, 0x80), RGB(0xFF, 0xF6, 0xC8)};

std::pair<COLORREF, COLORREF> RowLook(HWND window, int row)
{
    return RowDrawColours(window, row, CDDS_ITEMPREPAINT | CDDS_SUBITEM, kUntouched);
}

constexpr int kPowerColumn = driver::kPowerColumn;
constexpr int kTimeColumn = driver::kUpdatedColumn;

// The port of a status query, 0 for another call.
int PortOf(const FakeCall& call)
{
    const char* prefix = "GET /ISAPI/Transfers/Switches/workState/portState/";
    size_t length = strlen(prefix);
    if (call.kind != FakeCallKind::StdXmlConfig || strncmp(call.request, prefix, length) != 0)
        return 0;
    return atoi(call.request + length);
}

// Counts the monitor's flashes instead of flashing.
int g_flashes = 0;
FLASHWINFO g_lastFlash{};

BOOL WINAPI CountFlash(PFLASHWINFO info)
{
    ++g_flashes;
    g_lastFlash = *info;
    return TRUE;
}

class MonitorScanTest : public MonitorWindowTest {
protected:
    void SetUp() override
    {
        MonitorWindowTest::SetUp();
        g_flashes = 0;
        monitor::g_monitorFlashWindow = &CountFlash;
    }
    void TearDown() override
    {
        monitor::g_monitorFlashWindow = &FlashWindowEx;
        if (other)
            DestroyWindow(other);
        MonitorWindowTest::TearDown();
    }

    void ScanEverySecond() { std::ofstream(iniPath.c_str(), std::ios::binary) << "[Monitor]\r\nInterval=1\r\n"; }

    // The status queries from call `from` on, as port numbers in order.
    std::vector<int> PortsAskedSince(size_t from) const
    {
        std::vector<int> ports;
        for (size_t i = from; i < fake.CallCount(); ++i)
            if (int port = PortOf(fake.Call(i)))
                ports.push_back(port);
        return ports;
    }

    // Another window in front, so that the monitor is not the active one.
    void PutAnotherWindowInFront()
    {
        other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 200, 100, nullptr,
                                nullptr, nullptr, nullptr);
        SetForegroundWindow(other);
        uitest::Pump(100);
    }

    HWND other = nullptr;
};

// --- One port failing ------------------------------------------------------------

struct PortFailureCase {
    const char* name;
    int port;
    uint32_t code;
};

class MonitorPortFailureTest : public MonitorScanTest, public ::testing::WithParamInterface<PortFailureCase> {};

TEST_P(MonitorPortFailureTest, TheFailingRowIsStaleAndTheScanGoesOn)
{
    const PortFailureCase& c = GetParam();
    const int failingRow = c.port - 1;
    ScanEverySecond();
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 3, kTimeColumn).empty(); }));
    const std::wstring lastGood = Cell(window, failingRow, kTimeColumn);

    fake.SetError(c.code, L"失敗しました");
    fake.Script().portErrors[c.port - 1] = c.code;
    const size_t from = fake.CallCount();
    for (int port = 1; port <= 4; ++port)
        fake.SetPortAnswer(port, Answer("up", "normal", "7.5"));
    const std::wstring error = L"失敗しました(" + std::to_wstring(c.code) + L")";
    ASSERT_TRUE(WaitFor([&] {
        for (int row = 0; row < 4; ++row)
            if (row != failingRow && Cell(window, row, kPowerColumn) != L"7.5")
                return false;
        return StatusPart(window, kPartError) == error;
    })) << "every other row refreshed by the same scans";

    EXPECT_EQ(L"4.5", Cell(window, failingRow, kPowerColumn)) << "the failing row keeps its values";
    EXPECT_EQ(lastGood, Cell(window, failingRow, kTimeColumn)) << "and the time of its last good answer";
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(row == failingRow ? kStale : kLive, RowLook(window, row)) << "row " << row;
    EXPECT_EQ(0u, StatusPart(window, kPartScan).find(L"最終取得 ")) << "the switch answers";
    EXPECT_EQ(L"PoE合計 27.0 W", StatusPart(window, kPartPower)) << "three new values and the failing row's last";
    // Whole scans: each asks 1, 2, 3, 4 whatever port fails. After a port
    // that was not reached (2, 3) the port before it is asked again, to tell
    // the port's trouble from a switch gone; it answers, so the scan goes on.
    const bool asksAgain = (c.code == 2 || c.code == 3) && c.port > 1;
    std::vector<int> asked = PortsAskedSince(from);
    ASSERT_GE(asked.size(), 4u);
    for (size_t i = 0; i + 1 < asked.size(); ++i) {
        if (asksAgain && asked[i] == c.port)
            EXPECT_EQ(c.port - 1, asked[i + 1]) << "query " << i;
        else if (asksAgain && i > 0 && asked[i - 1] == c.port)
            EXPECT_EQ(c.port % 4 + 1, asked[i + 1]) << "query " << i << ": the scan goes on after the port";
        else
            EXPECT_EQ(asked[i] % 4 + 1, asked[i + 1]) << "query " << i;
    }
    EXPECT_EQ(1u, CountOf(FakeCallKind::Login)) << "one port's failure keeps the login";
    EXPECT_TRUE(boxes.boxes.empty());

    fake.Script().portErrors[c.port - 1] = 0;
    ASSERT_TRUE(WaitFor([&] { return Cell(window, failingRow, kPowerColumn) == L"7.5"; }));
    EXPECT_EQ(kLive, RowLook(window, failingRow)) << "a good answer makes it live again";
    ASSERT_TRUE(WaitFor([&] { return StatusPart(window, kPartError).empty(); }));
    EXPECT_EQ(0, g_flashes) << "the switch never stopped answering";
}

INSTANTIATE_TEST_SUITE_P(Codes, MonitorPortFailureTest,
                         ::testing::Values(PortFailureCase{"Connect", 3, 2}, PortFailureCase{"Timeout", 3, 3},
                                           PortFailureCase{"Malformed", 3, 8},
                                           PortFailureCase{"TimeoutAtTheLast", 4, 3},
                                           PortFailureCase{"MalformedAtTheFirst", 1, 8}),
                         [](const ::testing::TestParamInfo<PortFailureCase>& info) { return info.param.name; });

// An answer that holds none of the values (an empty body, or none of the
// elements) is never shown as a fresh row: the row keeps its last good
// answer and its time, and looks stale, as for a port that failed.
TEST_F(MonitorScanTest, AnAnswerWithoutValuesKeepsTheLastGoodAnswer)
{
    ScanEverySecond();
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 3, kTimeColumn).empty(); }));
    const std::wstring lastGood = Cell(window, 1, kTimeColumn);
    ASSERT_EQ(L"4.5", Cell(window, 1, kPowerColumn));

    for (int port = 1; port <= 4; ++port)
        fake.SetPortAnswer(port, port == 2 ? "<PortState></PortState>" : Answer("up", "normal", "7.5"));
    ASSERT_TRUE(WaitFor([&] {
        return Cell(window, 0, kPowerColumn) == L"7.5" && Cell(window, 3, kPowerColumn) == L"7.5" &&
               Cell(window, 0, kTimeColumn) != lastGood;
    })) << "the other rows refreshed by a later scan";
    EXPECT_EQ(L"4.5", Cell(window, 1, kPowerColumn));
    EXPECT_EQ(L"up", Cell(window, 1, driver::kLinkColumn));
    EXPECT_EQ(lastGood, Cell(window, 1, kTimeColumn));
    EXPECT_EQ(kStale, RowLook(window, 1));
    EXPECT_EQ(kLive, RowLook(window, 0));

    fake.SetPortAnswer(2, Answer("up", "normal", "7.5"));
    ASSERT_TRUE(WaitFor([&] { return Cell(window, 1, kPowerColumn) == L"7.5"; }));
    EXPECT_EQ(kLive, RowLook(window, 1));
    EXPECT_TRUE(boxes.boxes.empty());
}

// --- The switch not answering ----------------------------------------------------

TEST_F(MonitorScanTest, ASwitchThatStopsAnsweringIsSaidWithSinceWhenAndEveryRowStale)
{
    ScanEverySecond();
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 3, kTimeColumn).empty(); }));
    PutAnotherWindowInFront();
    ASSERT_NE(window, GetForegroundWindow());

    for (int outage = 1; outage <= 2; ++outage) {
        SCOPED_TRACE("outage " + std::to_string(outage));
        // The last good scan this test saw; the switch's last good answer is
        // that one or a later one before the failures start.
        const std::wstring lastShown = StatusPart(window, kPartScan);
        const int64_t before = LocalTimeNow().localSeconds;
        int64_t lastSeen = before;
        while (lastSeen > before - 10 && L"最終取得 " + monitor::ClockText(lastSeen) != lastShown)
            --lastSeen;
        ASSERT_EQ(L"最終取得 " + monitor::ClockText(lastSeen), lastShown);
        fake.SetError(3, L"応答がありません");
        fake.Script().xmlResult = 0;
        size_t from = fake.CallCount();
        ASSERT_TRUE(WaitFor([&] { return StatusPart(window, kPartScan).find(L"から応答なし") != std::wstring::npos; }));
        const std::wstring since = StatusPart(window, kPartScan);
        int64_t sinceSecond = 0;
        for (int64_t second = lastSeen; second <= before; ++second)
            if (monitor::ClockText(second) + L" から応答なし" == since)
                sinceSecond = second;
        EXPECT_NE(0, sinceSecond) << "the time of the last good answer: " << since;
        EXPECT_EQ(std::wstring::npos, NoticeText(window).find(L"応答なし (")) << "the last outage's span goes";
        EXPECT_EQ(L"PoE合計 —", StatusPart(window, kPartPower));
        EXPECT_EQ(L"応答がありません(3)", StatusPart(window, kPartError));
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(kStale, RowLook(window, row)) << "row " << row;
            EXPECT_EQ(L"4.5", Cell(window, row, kPowerColumn)) << "row " << row << " keeps its values";
        }

        // Two more failed scans: the text keeps its first time, and each scan
        // asked the first port only instead of waiting out every port.
        ASSERT_TRUE(WaitFor([&] { return PortsAskedSince(from).size() >= 3; }));
        uitest::Pump(100);
        EXPECT_EQ(since, StatusPart(window, kPartScan));
        for (int port : PortsAskedSince(from))
            EXPECT_EQ(1, port);
        EXPECT_EQ(outage, g_flashes) << "one flash per outage";
        EXPECT_EQ(window, g_lastFlash.hwnd);
        EXPECT_EQ(static_cast<DWORD>(FLASHW_ALL), g_lastFlash.dwFlags);

        const int64_t backFrom = LocalTimeNow().localSeconds;
        fake.Script().xmlResult = 1;
        ASSERT_TRUE(WaitFor([&] { return StatusPart(window, kPartScan).find(L"最終取得 ") == 0; }));
        const int64_t backBy = LocalTimeNow().localSeconds;
        EXPECT_EQ(L"PoE合計 18.0 W", StatusPart(window, kPartPower));
        // The outage's span stays among the notices: from the last good
        // answer to the first answer again, and its seconds.
        std::set<std::wstring> spans;
        for (int64_t end = backFrom; end <= backBy; ++end)
            spans.insert(monitor::ClockText(sinceSecond) + L"\u2013" + monitor::ClockText(end) + L" 応答なし (" +
                         std::to_wstring(end - sinceSecond) + L" 秒)");
        ASSERT_EQ(1u, Notices(window).size()) << NoticeText(window);
        EXPECT_EQ(1u, spans.count(Notices(window)[0])) << "not the span: " << NoticeText(window);
        ASSERT_TRUE(WaitFor([&] { return CountOf(FakeCallKind::StdXmlConfig) >= from + 12; }));
        EXPECT_EQ(1u, Notices(window).size()) << "still shown scans later";
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(kLive, RowLook(window, row)) << "row " << row << " refreshed";
        EXPECT_EQ(outage, g_flashes) << "no flash when it answers again";
    }

    // Closed by the operator: it goes.
    HWND notices = GetDlgItem(window, IDC_MONITOR_NOTICES);
    dlg::CListViewCtrl noticeView;
    noticeView.Attach(notices);
    noticeView.SelectItem(0);
    SendMessageW(notices, WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_TRUE(Notices(window).empty());
}

// A port's fault that came and went keeps its span among the notices; with
// 問題を先に表示 checked, rows with a problem come first (a port that does not
// answer, a fault, a link lost, in that order), the others by port; checked
// off, the ports' order again.
TEST_F(MonitorScanTest, ProblemsFirstAndAFaultThatCameAndWent)
{
    ScanEverySecond();
    fake.SetPortAnswer(7, Answer("down", "normal"));  // a port never used: no problem
    HWND window = Open(8);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 7, kTimeColumn).empty(); }));
    fake.SetPortAnswer(6, Answer("down", "normal"));  // was up: its link lost
    fake.SetPortAnswer(4, Answer("up", "overload"));
    fake.Script().portErrors[7] = 8;  // port 8 does not answer
    ASSERT_TRUE(WaitFor([&] {
        return RowLook(window, 7) == kStale && Cell(window, 3, driver::kFailureColumn) == L"overload" &&
               Cell(window, 5, driver::kLinkColumn) == L"down";
    }));
    HWND box = GetDlgItem(window, IDC_MONITOR_PROBLEMS_FIRST);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"問題を先に表示", uitest::WindowText(box));
    auto order = [&] {
        std::vector<std::wstring> ports;
        for (int row = 0; row < 8; ++row)
            ports.push_back(Cell(window, row, driver::kPortColumn));
        return ports;
    };
    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"8", L"4", L"6", L"1", L"2", L"3", L"5", L"7"}), order());
    EXPECT_NE(std::string::npos, ReadFileBytes(iniPath).find("ProblemsFirst=1")) << "kept";

    // The fault goes and port 8 answers: the order follows at the next scan.
    const int64_t clearedFrom = LocalTimeNow().localSeconds;
    fake.SetPortAnswer(4, Answer("up", "normal"));
    fake.Script().portErrors[7] = 0;
    ASSERT_TRUE(WaitFor([&] { return order()[0] == L"6"; })) << "the lost link is the only problem left";
    const int64_t clearedBy = LocalTimeNow().localSeconds;
    EXPECT_EQ((std::vector<std::wstring>{L"6", L"1", L"2", L"3", L"4", L"5", L"7", L"8"}), order());
    const std::vector<std::wstring> lines = Notices(window);
    ASSERT_EQ(1u, lines.size()) << NoticeText(window);
    wchar_t from[16] = {}, to[16] = {};
    int seconds = -1;
    ASSERT_EQ(3, swscanf(lines[0].c_str(), L"4 番ポート: %8ls\u2013%8ls 障害 (%d 秒)", from, to, &seconds)) << lines[0];
    bool endOk = false;
    for (int64_t end = clearedFrom; end <= clearedBy; ++end)
        endOk |= monitor::ClockText(end) == to;
    EXPECT_TRUE(endOk) << lines[0];
    EXPECT_GE(seconds, 1);

    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"}), order());
}

TEST_F(MonitorScanTest, ASwitchLostInTheMiddleOfAScanEndsItAtOnce)
{
    ScanEverySecond();
    HWND window = Open(8);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 7, kTimeColumn).empty(); }));
    // Right after a scan (it ends with port 8; the next comes a second later),
    // the switch answers two more queries and then nothing.
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<int> asked = PortsAskedSince(0);
        return !asked.empty() && asked.back() == 8;
    }));
    const size_t from = fake.CallCount();
    fake.SetError(3, L"応答がありません");
    fake.Script().answersBeforeGone = 2;
    fake.Script().goneError = 3;

    ASSERT_TRUE(WaitFor([&] { return StatusPart(window, kPartScan).find(L"から応答なし") != std::wstring::npos; }));
    EXPECT_EQ(L"応答がありません(3)", StatusPart(window, kPartError));
    // The scan that lost it asked 1 and 2 (answered), 3 (not) and 2 again
    // (not either), and stopped there instead of waiting out ports 4 to 8.
    ASSERT_TRUE(WaitFor([&] { return PortsAskedSince(from).size() >= 5; }));
    const std::vector<int> asked = PortsAskedSince(from);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 2}), std::vector<int>(asked.begin(), asked.begin() + 4));
    for (size_t i = 4; i < asked.size(); ++i)
        EXPECT_EQ(1, asked[i]) << "a later scan stops at its first port";
    uitest::Pump(100);
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(kStale, RowLook(window, row)) << "row " << row;
}

TEST_F(MonitorScanTest, AMonitorInFrontOrASwitchThatNeverAnsweredDoesNotFlash)
{
    ScanEverySecond();
    // Never answered since the opening: nothing stopped.
    fake.SetError(2, L"接続できません");
    fake.Script().xmlResult = 0;
    HWND window = Open(4);
    PutAnotherWindowInFront();
    ASSERT_TRUE(WaitFor([&] { return StatusPart(window, kPartScan).find(L"から応答なし") != std::wstring::npos; }));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(kStale, RowLook(window, row)) << "row " << row;
    EXPECT_EQ(0, g_flashes);

    // Answering, then lost while the monitor is in front.
    fake.Script().xmlResult = 1;
    ASSERT_TRUE(WaitFor([&] { return StatusPart(window, kPartScan).find(L"最終取得 ") == 0; }));
    SetForegroundWindow(window);
    uitest::Pump(100);
    ASSERT_EQ(window, GetForegroundWindow());
    fake.Script().xmlResult = 0;
    ASSERT_TRUE(WaitFor([&] { return StatusPart(window, kPartScan).find(L"から応答なし") != std::wstring::npos; }));
    EXPECT_EQ(0, g_flashes);
}

// --- Two restarts at once ----------------------------------------------------------

TEST_F(MonitorScanTest, TwoRestartsAreFollowedAtOnceWithoutStoringASampleTwice)
{
    boxes.answers = {IDOK, IDOK};
    std::ofstream(iniPath.c_str(), std::ios::binary) << "[Monitor]\r\nInterval=2\r\n";
    HWND window = Open(8);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 7, kTimeColumn).empty(); }));
    dlg::CListViewCtrl view;
    view.Attach(GetDlgItem(window, IDC_MONITOR_PORTS));
    for (int row : {2, 4}) {
        view.SelectItem(row);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_MONITOR_REBOOT, 0), 0);
    }
    ASSERT_EQ(2u, boxes.boxes.size());
    auto restartText = [&] { return NoticeText(window); };
    auto says = [&](const wchar_t* text) { return restartText().find(text) != std::wstring::npos; };
    ASSERT_TRUE(WaitFor([&] {
        return says(L"3 番ポートをリブートしました。") && says(L"5 番ポートをリブートしました。");
    })) << restartText();
    const size_t watchFrom = fake.CallCount();

    fake.SetPortAnswer(3, Answer("down", "normal"));
    fake.SetPortAnswer(5, Answer("down", "normal"));
    ASSERT_TRUE(WaitFor([&] { return says(L"3 番ポート: ") && says(L"5 番ポート: ") && !says(L"リブートしました"); }))
        << restartText();
    fake.SetPortAnswer(3, Answer("up", "normal"));
    ASSERT_TRUE(WaitFor([&] { return says(L"3 番ポート: ") && says(L"秒後に復帰しました"); })) << restartText();
    EXPECT_TRUE(says(L"5 番ポート: ")) << "port 5's watch goes on beside port 3's result: " << restartText();
    fake.SetPortAnswer(5, Answer("up", "normal"));
    ASSERT_TRUE(WaitFor([&] { return !says(L"待っています"); }, 8000)) << restartText();
    const std::wstring both = restartText();
    EXPECT_EQ(0u, both.find(L"5 番ポート: ")) << "the latest restart first: " << both;
    EXPECT_NE(std::wstring::npos, both.find(L"3 番ポート: ")) << "the first port's result stays: " << both;

    // While watched, ports 3 and 5 were asked every second, more often than
    // the 2-second scans ask port 1.
    std::vector<int> watched = PortsAskedSince(watchFrom);
    auto count = [](const std::vector<int>& ports, int port) {
        size_t n = 0;
        for (int p : ports)
            n += p == port;
        return n;
    };
    EXPECT_GT(count(watched, 3), count(watched, 1));
    EXPECT_GT(count(watched, 5), count(watched, 1));

    // Back: only whole scans again, in port order, nothing between them.
    const size_t backFrom = fake.CallCount();
    ASSERT_TRUE(WaitFor([&] { return count(PortsAskedSince(backFrom), 1) >= 3; }, 10000));
    std::vector<int> after = PortsAskedSince(backFrom);
    size_t first = 0;
    while (first < after.size() && after[first] != 1)
        ++first;
    for (size_t i = first; i + 1 < after.size(); ++i)
        EXPECT_EQ(after[i] % 8 + 1, after[i + 1]) << "query " << i;

    // No port was asked twice within a second, by a scan or a poll.
    std::vector<uint64_t> lastAsked(9, 0);
    for (size_t i = 0; i < fake.CallCount() && i < kFakeMaxCalls; ++i) {
        const int port = PortOf(fake.Call(i));
        if (port < 1 || port > 8)
            continue;
        if (lastAsked[static_cast<size_t>(port)]) {
            EXPECT_GE(fake.Call(i).tickMs - lastAsked[static_cast<size_t>(port)], 1000u) << "port " << port;
        }
        lastAsked[static_cast<size_t>(port)] = fake.Call(i).tickMs;
    }

    // The saved CSV: never two samples of one port from one moment.
    const std::wstring csvPath = ExeSibling(L"-restarts.csv");
    DeleteFileW(csvPath.c_str());
    uitest::WithPopup([&] { SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_SAVE, BN_CLICKED), 0); },
                      [&](HWND dialog) {
                          // The file name box of the save dialog (cmb13, or edt1 in the old style).
                          HWND name = GetDlgItem(dialog, 0x47C);
                          if (!name)
                              name = GetDlgItem(dialog, 0x480);
                          SetWindowTextW(name, csvPath.c_str());
                          PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                      },
                      window);
    std::istringstream csv(ReadFileBytes(csvPath));
    DeleteFileW(csvPath.c_str());
    std::string line;
    ASSERT_TRUE(std::getline(csv, line)) << "the CSV was saved";
    std::set<std::string> moments;
    std::vector<int> stored;
    while (std::getline(csv, line)) {
        // "time,port,..."
        size_t first = line.find(',');
        size_t second = line.find(',', first + 1);
        std::string moment = line.substr(0, second);
        EXPECT_TRUE(moments.insert(moment).second) << "twice: " << moment;
        stored.push_back(atoi(line.c_str() + first + 1));
    }
    EXPECT_GT(stored.size(), 16u);
    EXPECT_GT(count(stored, 3), count(stored, 1)) << "the watch's samples are stored too";
    EXPECT_GT(count(stored, 5), count(stored, 1));
}

// Three ports restarted after one question: each result is a line of its own
// in the notices below the chart, whole in a column the list shows without
// scrolling, and the status bar counts them; a line closed with Delete goes
// while the others stay.
TEST_F(MonitorScanTest, ThreeRestartsAtOnceLeaveThreeResultsReadableWhole)
{
    boxes.answers = {IDOK};
    ScanEverySecond();
    HWND window = Open(8);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 7, kTimeColumn).empty(); }));
    EXPECT_TRUE(Notices(window).empty()) << "no notices before a restart";
    dlg::CListViewCtrl view;
    view.Attach(GetDlgItem(window, IDC_MONITOR_PORTS));
    for (int port : {2, 5, 8})
        view.SetItemState(port - 1, LVIS_SELECTED, LVIS_SELECTED);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_MONITOR_REBOOT, 0), 0);
    ASSERT_EQ(1u, boxes.boxes.size()) << "one question for the three";
    auto count = [&](const wchar_t* text) {
        size_t n = 0;
        for (const std::wstring& line : Notices(window))
            n += line.find(text) != std::wstring::npos;
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return count(L"リブートしました。") == 3; })) << NoticeText(window);
    EXPECT_EQ(L"リブート結果 3 件（復帰待ち 3 件）", StatusPart(window, kPartRestart));
    for (int port : {2, 5, 8})
        fake.SetPortAnswer(port, Answer("down", "normal"));
    ASSERT_TRUE(WaitFor([&] { return count(L"復帰を待っています。") == 3; })) << NoticeText(window);
    for (int port : {2, 5, 8})
        fake.SetPortAnswer(port, Answer("up", "normal"));
    ASSERT_TRUE(WaitFor([&] { return count(L"秒後に復帰しました。") == 3; }, 8000)) << NoticeText(window);
    EXPECT_EQ(L"リブート結果 3 件", StatusPart(window, kPartRestart));

    // Each line whole, the latest restart first, and every line in view.
    const std::vector<std::wstring> lines = Notices(window);
    ASSERT_EQ(3u, lines.size());
    HWND notices = GetDlgItem(window, IDC_MONITOR_NOTICES);
    RECT client;
    GetClientRect(notices, &client);
    const int expectedPorts[] = {8, 5, 2};
    for (int row = 0; row < 3; ++row) {
        const std::wstring& line = lines[static_cast<size_t>(row)];
        int port = 0, seconds = -1;
        wchar_t downAt[16] = {};
        ASSERT_EQ(3, swscanf(line.c_str(), L"%d 番ポート: %8ls にリンク切断、%d 秒後に復帰しました。", &port, downAt,
                             &seconds));
        EXPECT_EQ(expectedPorts[row], port) << "row " << row;
        RECT label{};
        label.left = LVIR_LABEL;
        ASSERT_TRUE(SendMessageW(notices, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&label)));
        const int textWidth =
            static_cast<int>(SendMessageW(notices, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(line.c_str())));
        EXPECT_LT(textWidth, label.right - label.left) << "row " << row << " cut";
        EXPECT_LE(label.right, client.right) << "row " << row << " needs scrolling";
        EXPECT_GE(label.top, 0);
        EXPECT_LE(label.bottom, client.bottom) << "row " << row << " out of view";
    }
    // Between the chart and the status bar, inside the window.
    RECT monitorClient;
    GetClientRect(window, &monitorClient);
    const RECT list = uitest::ChildRect(notices);
    const RECT chart = uitest::ChildRect(GetDlgItem(window, IDC_MONITOR_CHART));
    const RECT status = uitest::ChildRect(GetDlgItem(window, IDC_MONITOR_STATUS));
    EXPECT_GE(list.top, chart.bottom);
    EXPECT_LE(list.bottom, status.top);
    EXPECT_TRUE(list.left >= 0 && list.right <= monitorClient.right);

    // Port 5's line closed: the two others stay, and so does the count.
    dlg::CListViewCtrl noticeView;
    noticeView.Attach(notices);
    noticeView.SelectItem(1);
    SendMessageW(notices, WM_KEYDOWN, VK_DELETE, 0);
    const std::vector<std::wstring> left = Notices(window);
    ASSERT_EQ(2u, left.size());
    EXPECT_EQ(0u, left[0].find(L"8 番ポート: "));
    EXPECT_EQ(0u, left[1].find(L"2 番ポート: "));
    EXPECT_EQ(L"リブート結果 2 件", StatusPart(window, kPartRestart));
}

// --- Figures -----------------------------------------------------------------------

TEST_F(MonitorScanTest, RatesInBitsPerSecondAndCountsGroupedAsTheUserWritesNumbers)
{
    fake.SetPortAnswer(
        1, "<PortState><linkState>up</linkState><sendBytes>1234567</sendBytes><sendBytesSpeed>1562500"
           "</sendBytesSpeed><recvBytes>-12</recvBytes><recvBytesSpeed>n/a</recvBytesSpeed><poePower>12.48</poePower>"
           "<portFailure>normal</portFailure></PortState>");
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 0, kTimeColumn).empty(); }));
    EXPECT_EQ(L"12.5", Cell(window, 0, kPowerColumn));
    EXPECT_EQ(L"12.5 Mbps", Cell(window, 0, driver::kSendColumn));
    EXPECT_EQ(L"n/a", Cell(window, 0, driver::kRecvColumn)) << "as it came";
    // The user's grouping: in the Japanese locale the tests run in, by threes with commas.
    EXPECT_EQ(L"1,234,567", Cell(window, 0, driver::kSendTotalColumn));
    EXPECT_EQ(L"-12", Cell(window, 0, driver::kRecvTotalColumn)) << "not a count: as it came";
}

}  // namespace
