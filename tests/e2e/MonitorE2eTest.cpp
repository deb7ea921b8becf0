// End-to-end tests of the port monitor: the real Zentrova.exe and
// HCNetSDK.dll, the monitor opened from the main window's window menu on
// the 24-port model and driven from this process through the driver of
// driver/, against switch simulators on 127.0.0.71-73 (started by the CTest
// fixture, tests/e2e/simulators.sh, which also unplugs 127.0.0.73 on request).
#include "E2eFixture.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

#include "MonitorDriver.h"

using namespace e2e;
using driver::MonitorWindow;

namespace {

const wchar_t* const kRowsAddress = L"127.0.0.71";     // --fault port-fault
const wchar_t* const kRestartAddress = L"127.0.0.72";  // --restart-seconds 3
const wchar_t* const kUnplugAddress = L"127.0.0.73";   // stopped and started by the test
constexpr int kRestartSeconds = 3;
constexpr int kModel24 = 3;
constexpr int kPorts = 24;
constexpr DWORD kScanMs = 20000;  // a 2 s interval, a first Wine start and a new login

// The answer elements of the stable columns, by column.
struct StableColumn {
    int column;
    const char* element;
};
const StableColumn kStableColumns[] = {
    {driver::kPortColumn, "id"},
    {driver::kLinkColumn, "linkState"},
    {driver::kSpeedColumn, "speed"},
    {driver::kFailureColumn, "portFailure"},
};
// Columns that move with the simulated traffic: the switch's rates swing by
// 30% around their mean and its PoE power by 3%, so they are compared with
// the answer kept at the fixture's start within these factors.
struct MovingColumn {
    int column;
    const char* element;
    double factor;
};
const MovingColumn kMovingColumns[] = {
    {driver::kPowerColumn, "poePower", 1.07},
    {driver::kSendColumn, "sendBytesSpeed", 1.9},
    {driver::kRecvColumn, "recvBytesSpeed", 1.9},
    {driver::kSendRatioColumn, "sendSpeedUseRatio", 1.9},
    {driver::kRecvRatioColumn, "recvSpeedUseRatio", 1.9},
};

bool ParseNumber(const std::wstring& text, double& value)
{
    if (text.empty() || text.find_first_not_of(L"0123456789.") != std::wstring::npos)
        return false;
    value = std::wcstod(text.c_str(), nullptr);
    return true;
}

// A cell's figure in the switch's own unit: the rate columns show bits per
// second with a unit ("9.6 kbps"), the switch sends bytes per second.
bool ParseShown(int column, const std::wstring& text, double& value)
{
    if (column != driver::kSendColumn && column != driver::kRecvColumn)
        return ParseNumber(text, value);
    static const struct {
        const wchar_t* unit;
        double bits;
    } kUnits[] = {{L" bps", 1}, {L" kbps", 1e3}, {L" Mbps", 1e6}, {L" Gbps", 1e9}};
    for (const auto& u : kUnits) {
        const size_t n = std::wcslen(u.unit);
        if (text.size() > n && text.compare(text.size() - n, n, u.unit) == 0 &&
            ParseNumber(text.substr(0, text.size() - n), value)) {
            value = value * u.bits / 8;
            return true;
        }
    }
    return false;
}

// A value moving around `reference`: within the factor either way; one
// decimal's rounding of small values is allowed for.
bool Near(double value, double reference, double factor)
{
    const double slack = 0.11;
    return value <= reference * factor + slack && value >= reference / factor - slack;
}

bool IsClockText(const std::wstring& text)
{
    unsigned h = 0, m = 0, s = 0;
    wchar_t rest = 0;
    return text.size() == 8 && std::swscanf(text.c_str(), L"%2u:%2u:%2u%lc", &h, &m, &s, &rest) == 3 && h < 24 &&
           m < 60 && s < 60;
}

std::wstring Single(const std::string& answer, const char* element)
{
    std::vector<std::wstring> values = ElementValues(answer, element);
    EXPECT_EQ(values.size(), 1u) << element;
    return values.empty() ? std::wstring() : values.front();
}

class MonitorE2eTest : public E2eTest {
protected:
    void TearDown() override
    {
        m_monitor.reset();
        E2eTest::TearDown();
    }

    // The main window with the switch's address and login, the 24-port
    // model, then the monitor from the window menu.
    void OpenMonitor(const wchar_t* address)
    {
        WriteSettings(address, L"admin");
        ASSERT_NO_FATAL_FAILURE(StartTool());
        ASSERT_NO_FATAL_FAILURE(Type(address, L"admin", SimulatorPassword()));
        ASSERT_TRUE(m_tool->ChooseModel(kModel24));
        HWND monitor = driver::OpenMonitor(*m_tool, kStartMs);
        ASSERT_NE(monitor, nullptr) << "no monitor window; a box of the main window: "
                                    << Describe(m_tool->Settle(1000));
        m_monitor = std::make_unique<MonitorWindow>(monitor);
        std::wstring title;
        ASSERT_TRUE(driver::ReadWindowText(monitor, title));
        EXPECT_EQ(title, std::wstring(driver::kMonitorCaption) + address);
    }

    std::wstring Status(driver::MonitorPart part)
    {
        std::wstring text;
        EXPECT_TRUE(m_monitor->ReadStatus(part, text)) << "status bar part " << part;
        return text;
    }

    // The monitor never shows a box: none of the tool's process besides its
    // two windows.
    void ExpectNoBox(const char* when)
    {
        HWND box = m_monitor->FindAnyBox(m_tool->Handle());
        if (!box)
            return;
        Box shown;
        driver::ReadBox(box, shown);
        ADD_FAILURE() << when << ": a box appeared: " << Describe(shown.title, shown.text, shown.buttons);
    }

    // Waits until the status bar's part satisfies `done`, looking for boxes
    // meanwhile; the text last read in `text`.
    template <typename Done>
    bool WaitForStatus(driver::MonitorPart part, DWORD timeoutMs, std::wstring& text, Done done)
    {
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        for (;;) {
            if (m_monitor->ReadStatus(part, text) && done(text))
                return true;
            if (m_monitor->FindAnyBox(m_tool->Handle()) || GetTickCount64() >= deadline)
                return false;
            Sleep(50);
        }
    }

    // Waits until the newest notice (the restart result of the only port
    // restarted) is `done`.
    template <typename Done> bool WaitForNotice(DWORD timeoutMs, std::wstring& text, Done done)
    {
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        for (;;) {
            std::vector<std::wstring> lines;
            text = m_monitor->ReadNotices(lines) && !lines.empty() ? lines.front() : std::wstring();
            if (!text.empty() && done(text))
                return true;
            if (m_monitor->FindAnyBox(m_tool->Handle()) || GetTickCount64() >= deadline)
                return false;
            Sleep(50);
        }
    }

    std::vector<std::vector<std::wstring>> PortRows()
    {
        std::vector<std::vector<std::wstring>> rows;
        EXPECT_TRUE(m_monitor->ReadRows(rows));
        EXPECT_EQ(rows.size(), static_cast<size_t>(kPorts));
        for (const auto& row : rows)
            EXPECT_EQ(row.size(), static_cast<size_t>(driver::kMonitorColumns));
        return rows;
    }

    // The fixture's watcher stops or starts the unplugged switch.
    void Unplug(const char* request, const char* state)
    {
        const fs::path folder = SimulatorFolder();
        {
            std::ofstream out(folder / "unplug.request.new", std::ios::binary | std::ios::trunc);
            out << request << "\n";
        }
        ASSERT_TRUE(MoveFileExW((folder / "unplug.request.new").c_str(), (folder / "unplug.request").c_str(),
                                MOVEFILE_REPLACE_EXISTING));
        const ULONGLONG deadline = GetTickCount64() + 15000;
        while (fs::exists(folder / "unplug.request") ||
               ReadBytes(folder / "unplug.state") != std::string(state) + "\n") {
            ASSERT_LT(GetTickCount64(), deadline) << "the fixture did not " << request << " the switch";
            Sleep(50);
        }
    }

    std::unique_ptr<MonitorWindow> m_monitor;
};

// Within its first scan every row shows the switch's own answer for its
// port: the stable values exactly, the moving ones near the answer kept at
// the fixture's start; a port without cable shows zeros; port 3 its fault.
TEST_F(MonitorE2eTest, EveryRowShowsTheSwitchAnswerForItsPort)
{
    ASSERT_NO_FATAL_FAILURE(OpenMonitor(kRowsAddress));
    std::wstring scan;
    ASSERT_TRUE(m_monitor->WaitForScan(L"", kScanMs, scan)) << "no scan reported";
    std::vector<std::vector<std::wstring>> rows = PortRows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kPorts));

    double totalPower = 0;
    int down = 0;
    for (int port = 1; port <= kPorts; ++port) {
        SCOPED_TRACE("port " + std::to_string(port));
        const std::vector<std::wstring>& row = rows[static_cast<size_t>(port - 1)];
        const std::string answer = Reference("monitor", port);
        ASSERT_FALSE(answer.empty()) << "no answer kept";
        for (const StableColumn& c : kStableColumns)
            EXPECT_EQ(row[static_cast<size_t>(c.column)], Single(answer, c.element)) << c.element;
        EXPECT_EQ(row[driver::kPortColumn], std::to_wstring(port));
        EXPECT_EQ(row[driver::kFailureColumn], port == 3 ? L"fault" : L"normal");
        EXPECT_TRUE(IsClockText(row[driver::kUpdatedColumn])) << Narrow(row[driver::kUpdatedColumn]);

        const bool up = row[driver::kLinkColumn] == L"up";
        down += up ? 0 : 1;
        for (const MovingColumn& c : kMovingColumns) {
            const std::wstring& shown = row[static_cast<size_t>(c.column)];
            const std::wstring expected = Single(answer, c.element);
            double value = 0, reference = 0;
            ASSERT_TRUE(ParseShown(c.column, shown, value)) << c.element << ": " << Narrow(shown);
            ASSERT_TRUE(ParseNumber(expected, reference)) << c.element << ": " << Narrow(expected);
            if (!up) {
                // Without a link the switch reports zeros, which do not move.
                EXPECT_EQ(value, reference) << c.element << ": " << Narrow(shown);
                continue;
            }
            EXPECT_TRUE(Near(value, reference, c.factor))
                << c.element << ": shown " << Narrow(shown) << ", the switch said " << Narrow(expected);
            if (c.column == driver::kPowerColumn)
                totalPower += value;
        }
    }
    // Every fifth port has no cable.
    EXPECT_GE(down, 4);
    for (int port : {5, 10, 15, 20})
        EXPECT_EQ(rows[static_cast<size_t>(port - 1)][driver::kLinkColumn], L"down") << "port " << port;

    EXPECT_EQ(scan.rfind(L"最終取得 ", 0), 0u) << Narrow(scan);
    EXPECT_TRUE(IsClockText(scan.substr(scan.find(L' ') + 1))) << Narrow(scan);
    unsigned long ms = 0;
    wchar_t rest = 0;
    EXPECT_EQ(std::swscanf(Status(driver::kDurationPart).c_str(), L"所要 %lu ms%lc", &ms, &rest), 1);
    // The total is of the values the rows show (the same scan).
    double shownTotal = -1;
    EXPECT_EQ(std::swscanf(Status(driver::kPowerPart).c_str(), L"PoE合計 %lf W%lc", &shownTotal, &rest), 1);
    EXPECT_NEAR(shownTotal, totalPower, 0.06 * kPorts);
    EXPECT_EQ(Status(driver::kFailurePart), L"");
    ExpectNoBox("after the first scan");

    // The exit question closes the monitor with the tool.
    HWND monitor = m_monitor->Handle();
    ASSERT_NO_FATAL_FAILURE(EndTool());
    EXPECT_FALSE(IsWindow(monitor));
}

// リブート... on a row asks first (Cancel sends nothing); after OK the
// restart's notice says when the link went down and, once it is up again,
// after how many seconds, and the status bar counts one result; the switch
// keeps a restarted port down for 3 s.
TEST_F(MonitorE2eTest, RestartShowsTheLinkGoingDownAndTheSecondsUntilItIsBack)
{
    constexpr int kPort = 2;  // linked, powering a device
    ASSERT_NO_FATAL_FAILURE(OpenMonitor(kRestartAddress));
    ASSERT_TRUE(m_monitor->WaitForNextScan(kScanMs));
    const fs::path log = SimulatorFolder() / "mrestart.log";
    const size_t putsBefore = Count(ReadBytes(log), " PUT ");

    const std::wstring question = std::wstring(kRestartAddress) + L" の 2 番ポートをリブートしますか？";
    const std::string expected = Describe(kQuestionTitle, question, {IDOK, IDCANCEL});
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer == IDOK ? "OK" : "Cancel");
        Outcome outcome = m_monitor->AskRestart(kPort, kRequestMs);
        ASSERT_EQ(outcome.kind, Outcome::kBox) << Describe(outcome);
        EXPECT_EQ(Describe(outcome.box.title, outcome.box.text, outcome.box.buttons), expected);
        ASSERT_TRUE(driver::PressBoxButton(outcome.box, answer));
        outcome = m_monitor->Settle(IDC_MONITOR_PORTS, kRequestMs);
        ASSERT_EQ(outcome.kind, Outcome::kDone) << Describe(outcome);
        if (answer == IDCANCEL) {
            EXPECT_EQ(Status(driver::kRestartPart), L"");
            EXPECT_EQ(Count(ReadBytes(log), " PUT "), putsBefore) << "Cancel sent a restart";
        }
    }

    // Each text the restart's notice shows, with when this test first saw it.
    std::vector<std::pair<std::wstring, ULONGLONG>> shown;
    std::wstring text;
    const bool back = WaitForNotice(20000, text, [&](const std::wstring& now) {
        if (shown.empty() || shown.back().first != now)
            shown.emplace_back(now, GetTickCount64());
        return now.find(L"秒後に復帰しました。") != std::wstring::npos;
    });
    std::string seen;
    for (const auto& entry : shown)
        seen += "  " + Narrow(entry.first) + "\n";
    ASSERT_TRUE(back) << "the link was not reported back; the texts shown:\n" << seen;
    ExpectNoBox("after the restart");
    EXPECT_EQ(Status(driver::kRestartPart), L"リブート結果 1 件");

    wchar_t downAt[16] = {}, waitingAt[16] = {};
    int seconds = -1;
    ASSERT_EQ(std::swscanf(text.c_str(), L"2 番ポート: %8ls にリンク切断、%d 秒後に復帰しました。", downAt, &seconds),
              2)
        << Narrow(text);
    EXPECT_TRUE(IsClockText(downAt)) << Narrow(text);
    // The link was seen down, and stayed so for about the switch's 3 s;
    // samples are a second apart and the times whole seconds.
    ULONGLONG waitingSince = 0;
    for (const auto& entry : shown)
        if (std::swscanf(entry.first.c_str(), L"2 番ポート: %8ls にリンク切断。復帰を待っています。", waitingAt) == 1 &&
            !waitingSince)
            waitingSince = entry.second;
    ASSERT_NE(waitingSince, 0u) << "the link was never reported down; the texts shown:\n" << seen;
    EXPECT_STREQ(waitingAt, downAt);
    EXPECT_GE(seconds, kRestartSeconds - 1) << seen;
    EXPECT_LE(seconds, kRestartSeconds + 2) << seen;
    const double observed = static_cast<double>(shown.back().second - waitingSince) / 1000.0;
    EXPECT_NEAR(seconds, observed, 1.5) << "the seconds shown differ from the time between the two texts";
    EXPECT_EQ(PortRows()[kPort - 1][driver::kLinkColumn], L"up");
    EXPECT_EQ(Count(ReadBytes(log), " PUT "), putsBefore + 1);
    ASSERT_NO_FATAL_FAILURE(EndTool());
}

// The switch unplugged: the status bar shows the library's message and code
// and since when the switch has not answered, no box appears, the rows keep
// their last values; plugged back in, the scans resume by themselves.
TEST_F(MonitorE2eTest, UnpluggedSwitchIsReportedAndScansResume)
{
    ASSERT_NO_FATAL_FAILURE(OpenMonitor(kUnplugAddress));
    ASSERT_TRUE(m_monitor->WaitForNextScan(kScanMs));
    EXPECT_EQ(Status(driver::kFailurePart), L"");
    const std::vector<std::vector<std::wstring>> before = PortRows();

    ASSERT_NO_FATAL_FAILURE(Unplug("stop", "stopped"));
    // A scan cut by the unplugging may report the cut answer first.
    std::wstring failure;
    EXPECT_TRUE(WaitForStatus(driver::kFailurePart, kScanMs, failure,
                              [](const std::wstring& now) {
                                  EXPECT_TRUE(now.empty() || now == kCannotConnect || now == kBroken) << Narrow(now);
                                  return now == kCannotConnect;
                              }))
        << "the status bar shows " << Narrow(failure);
    ExpectNoBox("with the switch unplugged");
    // Then the first part says since when the switch has not answered (it
    // keeps that text while the outage lasts), and the total has no figure.
    std::wstring since;
    EXPECT_TRUE(WaitForStatus(driver::kScanPart, kScanMs, since,
                              [](const std::wstring& now) {
                                  const std::wstring tail = L" から応答なし";
                                  return now.size() == 8 + tail.size() && IsClockText(now.substr(0, 8)) &&
                                         now.compare(8, tail.size(), tail) == 0;
                              }))
        << "the status bar shows " << Narrow(since);
    EXPECT_EQ(Status(driver::kPowerPart), L"PoE合計 —");
    // A scan under way at the unplugging may have brought a few rows more;
    // from then on no row changes.
    const std::vector<std::vector<std::wstring>> unplugged = PortRows();
    EXPECT_EQ(Status(driver::kFailurePart), kCannotConnect);
    ExpectNoBox("while the switch does not answer");
    EXPECT_EQ(PortRows(), unplugged) << "the rows changed without an answer";
    EXPECT_EQ(Status(driver::kScanPart), since) << "the time of the first failed scan stays";

    ASSERT_NO_FATAL_FAILURE(Unplug("start", "listening"));
    EXPECT_TRUE(
        WaitForStatus(driver::kFailurePart, kScanMs, failure, [](const std::wstring& now) { return now.empty(); }))
        << "still " << Narrow(failure);
    ExpectNoBox("with the switch back");
    const std::vector<std::vector<std::wstring>> after = PortRows();
    ASSERT_EQ(after.size(), before.size());
    for (size_t row = 0; row < after.size(); ++row) {
        EXPECT_EQ(after[row][driver::kLinkColumn], before[row][driver::kLinkColumn]) << "port " << row + 1;
        EXPECT_NE(after[row][driver::kUpdatedColumn], before[row][driver::kUpdatedColumn]) << "port " << row + 1;
    }
    ASSERT_NO_FATAL_FAILURE(EndTool());
}

}  // namespace
