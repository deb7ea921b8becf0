// The port monitor under Wine against the recording fake library: its rows
// and colours, the cells it rewrites, its settings, the restart, failures in
// the status bar, a hostile switch's PoE values, closing while a query is
// held or from inside its own restart question or name dialog, the spool file
// and the reports after closing, a worker that outlives
// the exit's bound; and its entry in the main dialog's window menu.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <set>
#include <utility>
#include <vector>

#include "DialogHarness.h"
#include "MonitorFixture.h"
#include "MonitorWindow.h"
#include "FakeSdk.h"
#include "SwitchClient.h"
#include "SwitchLibrary.h"
#include "MonitorDriver.h"
#include "Journal.h"
#include "MessageBoxRecorder.h"
#include "MonitorFixture.h"
#include "PortMonitor.h"
#include "WindowPicture.h"
#include "ZentrovaDlg.h"
#include "resource.h"

namespace {

using namespace monitortest;

// Counts the list's cell writes by row and column.
std::map<std::pair<int, int>, int> g_writes;
// The list's own procedure, kept while CountingListProc stands in front of it, so that messages
// can be passed on and the procedure put back.
WNDPROC g_listProc = nullptr;

// Put in front of the port list's procedure. It only counts and then passes the message on
// unchanged, so the list behaves as it does without it.
LRESULT CALLBACK CountingListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == LVM_SETITEMW || message == LVM_SETITEMTEXTW) {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        // The two messages carry the row in different places: LVM_SETITEMW in the item itself,
        // LVM_SETITEMTEXTW in wParam, with iItem unused. The column is in iSubItem for both.
        int row = message == LVM_SETITEMW ? item->iItem : static_cast<int>(wParam);
        g_writes[{row, item->iSubItem}]++;
    }
    return CallWindowProcW(g_listProc, hwnd, message, wParam, lParam);
}

// One port's answer and what its row must show for it: two texts, the two drawing colours and
// whether a time appears.
struct RowCase {
    const char* name;
    int port;
    std::string answer;  // empty: the common answer
    const wchar_t* link;
    const wchar_t* failure;
    COLORREF text;  // what the row's drawing gets; kUntouched: left as the list gave it
    COLORREF background;
    bool fresh = true;  // 最終更新 shows the scan's time
};

// Handed to the drawing code as the colour to start from. It differs from the colours the table
// expects, so getting it back proves that the row's rule left that colour alone.
constexpr COLORREF kUntouched = RGB(1, 2, 3);

// Opens an eight-port monitor on five chosen answers, ports 6 to 8 keeping the common one, and
// checks texts, colours and the status bar after the first scan.
TEST_F(MonitorWindowTest, RowsAndColoursForATableOfAnswers)
{
    // A link that is down greys the text only, a fault colours the background only, and a link
    // word other than up or down changes neither. The empty answer changes both.
    const RowCase cases[] = {
        {"Up", 1, Answer("up", "normal"), L"up", L"normal", kUntouched, RGB(0xD8, 0xF5, 0xD0)},
        {"Down", 2, Answer("down", "normal"), L"down", L"normal", RGB(0x80, 0x80, 0x80), kUntouched},
        {"Fault", 3, Answer("up", "fault"), L"up", L"fault", kUntouched, RGB(0xFF, 0xD0, 0xD0)},
        {"Unknown", 4, Answer("testing", "normal"), L"testing", L"normal", kUntouched, kUntouched},
        // An answer without values never makes a row look fresh: stale, no time.
        {"EmptyAnswer", 5, "<PortState></PortState>", L"", L"", RGB(0x80, 0x80, 0x80), RGB(0xFF, 0xF6, 0xC8), false},
    };
    // Set before the window opens, so that the very first scan already gets these answers.
    for (const RowCase& c : cases)
        fake.SetPortAnswer(c.port, c.answer);
    HWND window = Open(8);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(L"ポートモニター - 127.0.0.1", uitest::WindowText(window));
    EXPECT_EQ(owner, GetWindow(window, GW_OWNER));
    // Row 7 is port 8, the last one, which has the common answer. Waiting on port 5 would time
    // out, since its empty answer never brings a time.
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 7, driver::kUpdatedColumn).empty(); })) << "the first scan arrives";

    HWND list = GetDlgItem(window, IDC_MONITOR_PORTS);
    EXPECT_EQ(8, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    DWORD ex = static_cast<DWORD>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    // Masked first, so that further extended styles on the list do not fail the check.
    EXPECT_EQ(static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES),
              ex & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(std::to_wstring(row + 1), Cell(window, row, driver::kPortColumn));

    for (const RowCase& c : cases) {
        // Ports count from 1 and rows from 0, so port 3 is checked in row 2.
        int row = c.port - 1;
        EXPECT_EQ(c.link, Cell(window, row, driver::kLinkColumn)) << c.name;
        EXPECT_EQ(c.failure, Cell(window, row, driver::kFailureColumn)) << c.name;
        // The time itself depends on the clock, so only its length is checked: eight characters,
        // or none for the row without values.
        EXPECT_EQ(c.fresh ? 8u : 0u, Cell(window, row, driver::kUpdatedColumn).size()) << c.name << ": HH:MM:SS";
        // Custom drawing asks for a row's colours once for the item and again for its cells. Both
        // stages must give the same pair, or a row would be painted in two ways.
        for (DWORD stage : {DWORD(CDDS_ITEMPREPAINT), DWORD(CDDS_ITEMPREPAINT | CDDS_SUBITEM)}) {
            auto colours = RowDrawColours(window, row, stage, kUntouched);
            EXPECT_EQ(c.text, colours.first) << c.name << " stage " << stage;
            EXPECT_EQ(c.background, colours.second) << c.name << " stage " << stage;
        }
    }
    EXPECT_EQ(L"4.5", Cell(window, 0, driver::kPowerColumn));
    // 1200 and 800 bytes per second.
    EXPECT_EQ(L"9.6 kbps", Cell(window, 0, driver::kSendColumn));
    // 800 bytes are 6400 bits per second, shown as 6.4 with a thousand bits to the kilobit.
    EXPECT_EQ(L"6.4 kbps", Cell(window, 0, driver::kRecvColumn));
    EXPECT_EQ(L"1000M", Cell(window, 0, driver::kSpeedColumn));
    // Four ports answered 4.5 W and three the common 4.5 W; the empty answer none.
    EXPECT_EQ(L"PoE合計 31.5 W", StatusPart(window, kPartPower));
    // A result of 0 means that the part begins with this label; the time after it changes with
    // each run.
    EXPECT_EQ(0u, StatusPart(window, kPartScan).find(L"最終取得 "));
    EXPECT_TRUE(boxes.boxes.empty());
}

// A set of power values as the switch might send them, with the cell texts and the status bar
// total that must come of them.
struct PowerCase {
    const char* name;
    std::vector<const char*> powers;    // ports 1, 2, ...; the rest answer 4.5
    std::vector<const wchar_t*> shown;  // their cells: one decimal, or as they came when not plain and not negative
    const wchar_t* total;
};

TEST_F(MonitorWindowTest, HostilePowerValuesAreShownInTheirRowButNotAddedToTheTotal)
{
    // In the first case the five odd values are left out and ports 6 to 8 give 3 x 4.5 = 13.5. In
    // the second the two huge numbers count, the -5 does not, and five times 4.5 vanishes in the
    // rounding to four digits. In the third nothing counts, and the total still reads 0.0.
    const PowerCase cases[] = {
        {"NegativeAndNotNumbers",
         {"-5", "nan", "-0.5", "1e15", "inf"},
         {L"-5", L"nan", L"-0.5", L"1e15", L"inf"},
         L"PoE合計 13.5 W"},
        {"Huge",
         {"18446744073709551615", "1000000000000000", "-5"},
         {L"1.845e+19", L"1e+15", L"-5"},  // whole; from a billion on with an exponent
         L"PoE合計 1.845e+19 W"},
        {"NothingGood",
         {"-5", "-5", "-5", "-5", "-5", "-5", "-5", "-5"},
         {L"-5", L"-5", L"-5", L"-5", L"-5", L"-5", L"-5", L"-5"},
         L"PoE合計 0.0 W"},
    };
    // Each case opens and closes a monitor of its own against the same fake library.
    for (const PowerCase& c : cases) {
        // All eight ports are set again in each round, so that no value of the case before stays
        // behind.
        for (size_t i = 0; i < 8; ++i)
            fake.SetPortAnswer(static_cast<int>(i) + 1,
                               Answer("up", "normal", i < c.powers.size() ? c.powers[i] : "4.5"));
        HWND window = Open(8);
        // The total is empty until a scan has been shown, so its first text also tells that the
        // cells are filled.
        ASSERT_TRUE(WaitFor([&] { return !StatusPart(window, kPartPower).empty(); })) << c.name;
        EXPECT_EQ(c.total, StatusPart(window, kPartPower)) << c.name;
        for (size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(c.shown[i], Cell(window, static_cast<int>(i), driver::kPowerColumn))
                << c.name << " port " << i + 1;
        // The chart draws them (its scale and lines are checked in MonitorCoreTest).
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // The old worker must have ended before the next round changes the answers; otherwise it
        // could still be asking while they are replaced.
        monitor.Close();
        EXPECT_TRUE(monitor.WaitForWorkers(10000)) << c.name;
    }
}

// Counts the writes to the list while one port's link changes and a further scan brings nothing
// new.
TEST_F(MonitorWindowTest, OnlyChangedCellsAreRewritten)
{
    // Scans every second instead of the default two, which shortens the waiting below.
    std::ofstream(iniPath.c_str(), std::ios::binary) << "[Monitor]\r\nInterval=1\r\n";
    HWND window = Open(4);
    HWND list = GetDlgItem(window, IDC_MONITOR_PORTS);
    // The first scan fills the cells and must be over before counting starts, or its writes would
    // be counted as well.
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 3, driver::kUpdatedColumn).empty(); }));
    g_writes.clear();
    // The list belongs to this thread, which handles no messages between the swap and the
    // assignment, so the counting procedure does not run with a null g_listProc.
    g_listProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingListProc)));
    fake.SetPortAnswer(2, Answer("down", "normal"));
    ASSERT_TRUE(WaitFor([&] { return Cell(window, 1, driver::kLinkColumn) == L"down"; }));
    // Another whole scan with nothing new.
    size_t queries = CountOf(FakeCallKind::StdXmlConfig);
    // Four ports mean four queries for a scan, so four more queries make up a whole scan's worth
    // after the change was shown.
    ASSERT_TRUE(WaitFor([&] { return CountOf(FakeCallKind::StdXmlConfig) >= queries + 4; }));
    // The queries are counted when the library is called, before their result reaches the window.
    // This gives the last report time to be shown while writes are still counted.
    uitest::Pump(200);
    // The list gets its own procedure back before the window goes and before the counts are read.
    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));

    // The time column is left out, as it may change with every scan. The map gives 0 for a cell
    // that was never written.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < driver::kUpdatedColumn; ++column) {
            // Port 2 is row 1. Its link cell must be written exactly once: a second write would
            // mean that the later scan rewrote an unchanged value.
            int expected = row == 1 && column == driver::kLinkColumn ? 1 : 0;
            EXPECT_EQ(expected, (g_writes[{row, column}])) << "row " << row << " column " << column;
        }
}

// Changes the interval and the window's placement, looks for both in the settings file, and opens
// the monitor again to see them used.
TEST_F(MonitorWindowTest, IntervalAndPlacementAreKeptInTheirOwnSection)
{
    HWND window = Open(4);
    HWND combo = GetDlgItem(window, IDC_MONITOR_INTERVAL);
    // The entries stand in the order checked below, so index 1 is 2 seconds.
    EXPECT_EQ(1, SendMessageW(combo, CB_GETCURSEL, 0, 0)) << "2 s by default";
    wchar_t item[16] = {};
    for (int i = 0; i < 4; ++i) {
        const wchar_t* items[] = {L"1 秒", L"2 秒", L"5 秒", L"10 秒"};
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
        EXPECT_STREQ(items[i], item);
    }
    SendMessageW(combo, CB_SETCURSEL, 3, 0);
    // CB_SETCURSEL does not notify the parent, so the notification a user's choice would cause is
    // sent by hand.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_INTERVAL, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    // Read while the monitor is still open: the interval must not wait for the close to be
    // written.
    EXPECT_NE(std::string::npos, ReadFileBytes(iniPath).find("Interval=10")) << "kept at once";

    // These values differ from one another, so a mix-up of two keys in the file would show.
    SetWindowPos(window, nullptr, 50, 60, 700, 500, SWP_NOZORDER);
    monitor.Close();
    std::string file = ReadFileBytes(iniPath);
    EXPECT_NE(std::string::npos, file.find("[Monitor]"));
    EXPECT_NE(std::string::npos, file.find("Left=50"));
    EXPECT_NE(std::string::npos, file.find("Top=60"));
    EXPECT_NE(std::string::npos, file.find("Width=700"));
    EXPECT_NE(std::string::npos, file.find("Height=500"));
    // The monitor must not write to the section of the connection values.
    EXPECT_EQ(std::string::npos, file.find("PoE_HUB"));

    // A new window must take its settings from the file: index 3 is the 10 seconds chosen above,
    // and the size is the one set before the close.
    window = Open(4);
    EXPECT_EQ(3, SendMessageW(GetDlgItem(window, IDC_MONITOR_INTERVAL), CB_GETCURSEL, 0, 0));
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(700, r.right - r.left);
    EXPECT_EQ(500, r.bottom - r.top);
}

// Sends the question Windows asks during resizing and reads the smallest size that the window
// allows.
TEST_F(MonitorWindowTest, TooSmallIsRefused)
{
    HWND window = Open(4);
    MINMAXINFO info{};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(640, info.ptMinTrackSize.x);
    EXPECT_EQ(420, info.ptMinTrackSize.y);
}

// Follows one restart from the question to the journal. The fake's answer for port 3 is switched
// to down and then to up, and each step must show in the notice and the status bar.
TEST_F(MonitorWindowTest, RestartAsksTheQuestionSendsTheRequestAndWatchesTheLink)
{
    // Taken in this order: Cancel for the shortcut, OK for the menu command.
    boxes.answers = {IDCANCEL, IDOK};
    // A long interval keeps scheduled scans out of the way: the check after Cancel looks at the
    // last query alone, and a scan coming later would hide a request sent by mistake.
    std::ofstream(iniPath.c_str(), std::ios::binary) << "[Monitor]\r\nInterval=10\r\n";
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 3, driver::kUpdatedColumn).empty(); }));
    HWND list = GetDlgItem(window, IDC_MONITOR_PORTS);
    dlg::CListViewCtrl view;
    view.Attach(list);
    // Row 2, which is port 3. Both the shortcut and the menu command act on the selected row.
    view.SelectItem(2);

    // The keyboard shortcut, answered Cancel: nothing is sent.
    BYTE keys[256];
    GetKeyboardState(keys);
    // WM_KEYDOWN does not say whether Ctrl is held, so the key is marked as down in this thread's
    // key state; 0x80 is the bit for that.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(list, WM_KEYDOWN, 'R', 0);
    // Ctrl is released again, or later input in this thread would still look like a shortcut.
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    ASSERT_EQ(1u, boxes.boxes.size()) << "Ctrl+R asks";
    // Requests go out from the worker, so it gets time to send one before the check that none was
    // sent.
    uitest::Pump(300);
    EXPECT_EQ(nullptr, strstr(fake.LastCallOf(FakeCallKind::StdXmlConfig)->request, "PUT"));

    // The context menu's command, answered OK.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_MONITOR_REBOOT, 0), 0);
    ASSERT_EQ(2u, boxes.boxes.size());
    // Both ways in must ask the same question with the same owner, whichever answer follows.
    for (const RecordedBox& box : boxes.boxes) {
        EXPECT_EQ(L"127.0.0.1 の 3 番ポートをリブートしますか？", box.text);
        EXPECT_EQ(L"確 認", box.title);
        EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL), box.type) << "OK default, no icon";
        EXPECT_EQ(window, box.owner);
    }
    ASSERT_TRUE(WaitFor([&] {
        const FakeCall* call = fake.LastCallOf(FakeCallKind::StdXmlConfig);
        // 51 is the length of the text compared, up to and including the port number; whatever
        // follows in the request is ignored.
        return call && strncmp(call->request, "GET /ISAPI/Transfers/Switches/workState/portState/3", 51) == 0 &&
               NoticeText(window).find(L"切断を待って") != std::wstring::npos;
    })) << "the restart is followed by a watch of port 3";
    const FakeCall* put = nullptr;
    // Goes through all recorded calls, since queries sent after the restart have already replaced
    // it as the last one. If there were several, the last would be kept.
    for (size_t i = 0; i < fake.CallCount(); ++i)
        if (strncmp(fake.Call(i).request, "PUT ", 4) == 0)
            put = &fake.Call(i);
    ASSERT_NE(nullptr, put);
    EXPECT_STREQ("PUT /ISAPI/Transfers/Switches/portCfg/portControl?format=json", put->request);
    // The comma belongs to the search, so that an id such as 30 does not pass for 3.
    EXPECT_NE(nullptr, strstr(put->body, "\"id\":3,"));
    EXPECT_EQ(1u, CountOf(FakeCallKind::Login)) << "the scans' login serves the restart";

    // The watch must see the link go down before it waits for the return. A port that simply stays
    // up is not taken as restarted.
    fake.SetPortAnswer(3, Answer("down", "normal"));
    ASSERT_TRUE(WaitFor([&] { return NoticeText(window).find(L"復帰を待って") != std::wstring::npos; }))
        << uitest::WindowText(window);
    // The part in brackets counts the restarts still waiting for their link; it is gone below once
    // the port is back.
    EXPECT_EQ(L"リブート結果 1 件（復帰待ち 1 件）", StatusPart(window, kPartRestart));
    fake.SetPortAnswer(3, Answer("up", "normal"));
    ASSERT_TRUE(WaitFor([&] { return NoticeText(window).find(L"秒後に復帰しました") != std::wstring::npos; }));
    // The steps rewrite one notice instead of adding a new one each time.
    ASSERT_EQ(1u, Notices(window).size());
    EXPECT_EQ(0u, Notices(window)[0].find(L"3 番ポート: "));
    EXPECT_EQ(L"リブート結果 1 件", StatusPart(window, kPartRestart));

    // The journal: asked for once (Cancel asked for nothing), the link down
    // and up, then done with the seconds from the restart.
    std::vector<nlohmann::json> events = JournalEvents();
    const char* const expected[] = {"restart_requested", "link_down", "link_up", "restart_done"};
    ASSERT_EQ(4u, events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(expected[i], events[i].value("event", "")) << i;
        EXPECT_EQ(3, events[i].value("port", 0)) << i;
    }
    // Only the end of a restart has a duration to tell; the request has none.
    EXPECT_FALSE(events[0].contains("seconds"));
    ASSERT_TRUE(events[3].contains("seconds")) << events[3].dump();
    EXPECT_GE(events[3]["seconds"].get<double>(), 0.0);
    EXPECT_LE(events[3]["seconds"].get<double>(), 10.0);
}

// Between two scans: a link change per port, the switch lost after a good
// scan and back after a failed one; nothing for the first scan.
TEST_F(MonitorWindowTest, LinkChangesAndTheSwitchLostAndBackAreInTheJournal)
{
    std::ofstream(iniPath.c_str(), std::ios::binary) << "[Monitor]\r\nInterval=1\r\n";
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 3, driver::kUpdatedColumn).empty(); }));
    EXPECT_TRUE(JournalEvents().empty()) << "the first scan changes nothing";

    fake.SetPortAnswer(2, Answer("down", "normal"));
    // The change must be seen before the connection is broken, so that it comes first in the
    // journal.
    ASSERT_TRUE(WaitFor([&] { return Cell(window, 1, driver::kLinkColumn) == L"down"; }));
    // The error is set before the calls begin to fail, so that no failed query finds the wrong
    // code or text.
    fake.SetError(2, L"スイッチに接続できません。");
    fake.Script().xmlResult = 0;
    ASSERT_TRUE(WaitFor([&] { return !StatusPart(window, kPartError).empty(); }));
    fake.Script().xmlResult = 1;
    // The error text must go by itself with the next good scan.
    ASSERT_TRUE(WaitFor([&] { return StatusPart(window, kPartError).empty(); }));
    uitest::Pump(300);
    EXPECT_TRUE(boxes.boxes.empty());

    std::vector<nlohmann::json> events = JournalEvents();
    // Port 2 is still down when the switch comes back, so the return must not record its link a
    // second time.
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ("link_down", events[0].value("event", ""));
    EXPECT_EQ(2, events[0].value("port", 0));
    EXPECT_EQ("switch_unreachable", events[1].value("event", ""));
    // Losing the switch concerns no single port, so the event names none; it carries the error's
    // code and text instead.
    EXPECT_FALSE(events[1].contains("port"));
    EXPECT_EQ(2, events[1].value("code", 0));
    EXPECT_EQ("スイッチに接続できません。", events[1].value("message", ""));
    EXPECT_EQ("switch_back", events[2].value("event", ""));
    EXPECT_FALSE(events[2].contains("code"));
}

// An error code for a failing query and whether the monitor must give up its login because of it.
struct FailureCase {
    const char* name;
    uint32_t code;
    bool loginAgain;
};

// Adds the error code as a parameter to the monitor's fixture, so that each code runs as a test of
// its own.
class MonitorFailureTest : public MonitorWindowTest, public ::testing::WithParamInterface<FailureCase> {};

// Lets one scan succeed, makes the queries fail, and checks that only the status bar changes.
TEST_P(MonitorFailureTest, FailedQueryGoesToTheStatusBarAndRowsKeepTheirValues)
{
    const FailureCase& c = GetParam();
    std::ofstream(iniPath.c_str(), std::ios::binary) << "[Monitor]\r\nInterval=1\r\n";
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 3, driver::kUpdatedColumn).empty(); }));
    // Kept to compare with later: failed scans must not move the time forward.
    std::wstring time = Cell(window, 0, driver::kUpdatedColumn);
    fake.SetError(c.code, L"失敗しました");
    fake.Script().xmlResult = 0;
    // The status bar shows the text with the code behind it, for example 失敗しました(6).
    std::wstring expected = L"失敗しました(" + std::to_wstring(c.code) + L")";
    ASSERT_TRUE(WaitFor([&] { return StatusPart(window, kPartError) == expected; })) << StatusPart(window, kPartError);
    // Longer than the one-second interval, so that another scan is tried. The clock has moved on
    // by then, and a time wrongly renewed would differ.
    uitest::Pump(1500);
    EXPECT_TRUE(boxes.boxes.empty()) << "no box from the monitor";
    EXPECT_EQ(L"up", Cell(window, 0, driver::kLinkColumn));
    EXPECT_EQ(L"4.5", Cell(window, 0, driver::kPowerColumn));
    EXPECT_EQ(time, Cell(window, 0, driver::kUpdatedColumn)) << "the time of the last good answer";
    // At least two logins, not exactly two, because the number of attempts in this time depends on
    // how fast the scans run.
    if (c.loginAgain)
        EXPECT_GE(CountOf(FakeCallKind::Login), 2u) << "the login is gone: log in again";
    else
        EXPECT_EQ(1u, CountOf(FakeCallKind::Login)) << "the login still holds";
}

// Code 6 refuses a request while the login stays valid; after 5 and 2 the monitor must log in anew
// before it can ask again.
INSTANTIATE_TEST_SUITE_P(Codes, MonitorFailureTest,
                         ::testing::Values(FailureCase{"Refused", 6, false}, FailureCase{"NotLoggedIn", 5, true},
                                           FailureCase{"Unreachable", 2, true}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The login is the first thing a scan needs. When it fails, the reason must reach the status bar,
// the cells stay empty and no port is asked.
TEST_F(MonitorWindowTest, FailedLoginGoesToTheStatusBarWithoutABox)
{
    fake.Script().loginResult = -1;
    fake.SetError(4, L"ユーザー名またはパスワードが違います。");
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !StatusPart(window, kPartError).empty(); }));
    EXPECT_EQ(L"ユーザー名またはパスワードが違います。(4)", StatusPart(window, kPartError));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(L"", Cell(window, 0, driver::kLinkColumn));
    EXPECT_EQ(nullptr, fake.LastCallOf(FakeCallKind::StdXmlConfig)) << "no query without a login";
}

// The close must not wait for the network, so the worker outlives the window for a while and has
// to stop by itself.
TEST_F(MonitorWindowTest, ClosingWhileAQueryIsHeldReturnsAtOnceAndTheWorkerEnds)
{
    // Keeps a query inside the fake library for three seconds, long enough to close the window
    // meanwhile.
    fake.Script().holdMs = 3000;
    HWND window = Open(4);
    // Only now is it certain that the worker is inside the library and not still on its way there.
    ASSERT_TRUE(WaitFor([&] { return fake.Holding() > 0; }));
    monitor.Close();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_GT(fake.Holding(), 0) << "closing did not wait for the held query";
    // A bound of 0 only asks whether the worker has ended, without waiting.
    EXPECT_FALSE(monitor.WaitForWorkers(0)) << "the worker is still in its call";
    EXPECT_TRUE(monitor.WaitForWorkers(10000)) << "and ends by itself after it";
    EXPECT_EQ(0, fake.Holding());
    // Of the four ports only the first was asked: the worker notices the close after its call and
    // leaves out the rest.
    EXPECT_EQ(1u, CountOf(FakeCallKind::StdXmlConfig)) << "no query after the close";
    uitest::Pump(100);
}

// --- Closed from inside one of its own boxes or dialogs ----------------------
//
// A box or dialog of the monitor leaves the main dialog enabled, so its
// 終 了 (CPortMonitor::Close) or a new open (Close, then Open) may run inside
// that modal loop, with the monitor's handler below it on the stack.

enum class ModalKind { kRestartQuestion, kNameDialog };

// Which modal loop the monitor is closed in, and whether a new one is opened before that loop
// returns.
struct ModalCloseCase {
    const char* name;
    ModalKind kind;
    bool reopen;  // a new monitor opened right after the close, inside the loop
};

// What runs inside the modal loop, once.
std::function<void()> g_insideModal;

// The action is taken out and the global cleared before it runs, so that a box or dialog met
// during the action does not start it again. The explicit nullptr is needed because a moved-from
// function may still hold something.
void RunInsideModalOnce()
{
    std::function<void()> action = std::move(g_insideModal);
    g_insideModal = nullptr;
    if (action)
        action();
}

// The restart question: the action, then the recorder records and answers.
dlg::MessageBoxHandler g_recordingHandler = nullptr;

// Runs in place of the message box. The monitor is closed first and the answer is given
// afterwards, so the handler receives its OK when its window has already gone.
int ActInsideTheBox(HWND owner, const wchar_t* text, const wchar_t* title, UINT type)
{
    RunInsideModalOnce();
    return g_recordingHandler(owner, text, title, type);
}

// The name dialog: a name typed and OK pressed (the dialog's end is due but
// its loop has not seen it yet), then the action. Measured under Wine:
// DialogBox then returns 0, the dialog having gone with its owner.
UINT_PTR g_nameTimer = 0;

// Called for each window of the thread: TRUE goes on to the next, FALSE ends the search once the
// name dialog has been dealt with.
BOOL CALLBACK ActInNameDialog(HWND hwnd, LPARAM)
{
    if (!IsShownNameDialog(hwnd))
        return TRUE;
    // Stopped before anything else, as a later tick would otherwise find the dialog again while
    // messages are handled in here.
    KillTimer(nullptr, g_nameTimer);
    SetDlgItemTextW(hwnd, IDC_PORT_NAME_EDIT, L"cam");
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    RunInsideModalOnce();
    return FALSE;
}

// Called by the dialog's own message loop, since a thread timer needs no window. A tick that comes
// before the dialog is shown finds nothing, and the next one tries again.
void CALLBACK LookForNameDialogToAct(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), &ActInNameDialog, 0);
}

// Counts the PUT requests among all recorded calls; the comparison adds 1 for each match and 0
// otherwise.
size_t CountRestartRequests(const FakeSdk& fake)
{
    size_t count = 0;
    for (size_t i = 0; i < fake.CallCount(); ++i)
        count += strncmp(fake.Call(i).request, "PUT ", 4) == 0;
    return count;
}

// The monitor's fixture run once for each pairing of modal loop and reopening.
class MonitorClosedInItsOwnModalLoopTest : public MonitorWindowTest,
                                           public ::testing::WithParamInterface<ModalCloseCase> {};

// Closes the monitor from inside its question or name dialog, both answered OK. The answer must
// then have no effect: no restart, no name, no journal entry, and a monitor opened afterwards
// works normally.
TEST_P(MonitorClosedInItsOwnModalLoopTest, TheHandlerReturnsWithoutTouchingAnythingAndANewMonitorWorks)
{
    const ModalCloseCase& c = GetParam();
    std::ofstream(iniPath.c_str(), std::ios::binary) << "[Monitor]\r\nInterval=1\r\n";
    HWND first = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !Cell(first, 3, driver::kUpdatedColumn).empty(); }));
    // Selects row 1, port 2, because restarting and renaming need a selected port to ask about.
    LVITEMW selected{};
    selected.state = LVIS_SELECTED;
    selected.stateMask = LVIS_SELECTED;
    SendMessageW(GetDlgItem(first, IDC_MONITOR_PORTS), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));

    HWND reopened = nullptr;
    // Without a new open, the closed window's block is taken at once should
    // it have been freed, and filled as a debug heap would: a handler going
    // on with a freed window then meets garbage, not the zeros it left.
    std::vector<unsigned char> freedBlockFiller;
    bool ranInside = false;
    // The action refers to this test's local variables, so it must be cleared before they go out
    // of scope.
    g_insideModal = [&] {
        ranInside = true;
        monitor.Close();
        if (c.reopen)
            reopened = Open(4);
        else
            freedBlockFiller.assign(sizeof(monitor::CMonitorWindow), 0xDD);
    };
    if (c.kind == ModalKind::kRestartQuestion) {
        // Setting a handler returns the one before it, here the recorder. It is kept to give the
        // answer and is put back after the command.
        g_recordingHandler = dlg::SetMessageBoxHandler(&ActInsideTheBox);
        // Returns only when the question has been answered and the command's handler has ended, so
        // the checks below see the final state.
        SendMessageW(first, WM_COMMAND, MAKEWPARAM(IDM_MONITOR_REBOOT, 0), 0);
        dlg::SetMessageBoxHandler(g_recordingHandler);
        ASSERT_EQ(1u, boxes.boxes.size()) << "the question, answered OK";
        EXPECT_EQ(L"確 認", boxes.boxes[0].title);
    } else {
        // Started before the command, because sending it does not return until the dialog has
        // ended. Without a window Windows picks the timer's id, which KillTimer needs.
        g_nameTimer = SetTimer(nullptr, 0, 50, &LookForNameDialogToAct);
        SendMessageW(first, WM_COMMAND, MAKEWPARAM(IDM_MONITOR_RENAME, 0), 0);
        // Needed when the dialog never appeared; otherwise the timer has already been stopped and
        // this changes nothing.
        KillTimer(nullptr, g_nameTimer);
        EXPECT_TRUE(boxes.boxes.empty());
    }
    // Drops an action that was never run, which would refer to this test's variables after its
    // end.
    g_insideModal = nullptr;
    freedBlockFiller.clear();
    freedBlockFiller.shrink_to_fit();
    // Without this check the test could pass although no close happened inside the loop.
    ASSERT_TRUE(ranInside) << "the monitor was closed inside its modal loop";
    EXPECT_FALSE(IsWindow(first));

    HWND second = c.reopen ? reopened : Open(4);
    ASSERT_NE(nullptr, second) << "a new open works";
    EXPECT_EQ(second, monitor.Window());
    // Counts the windows that really exist, so a first monitor left behind would be noticed.
    EXPECT_EQ(1, MonitorWindows().count);
    // Two whole scans of the new monitor: a restart asked for before them
    // would have gone out before the second.
    ASSERT_TRUE(WaitFor([&] { return !Cell(second, 3, driver::kUpdatedColumn).empty(); }));
    const size_t queries = CountOf(FakeCallKind::StdXmlConfig);
    // Eight queries are two scans of four ports. With a second between scans this takes longer
    // than the earlier steps, hence the bound of its own.
    ASSERT_TRUE(WaitFor([&] { return CountOf(FakeCallKind::StdXmlConfig) >= queries + 8; }, 8000));
    uitest::Pump(100);

    EXPECT_EQ(0u, CountRestartRequests(fake)) << "no restart after the window it was asked in went";
    EXPECT_EQ(L"", StatusPart(second, kPartRestart));
    // The dialog was asked for row 1, so this is the cell where the typed name would show.
    EXPECT_EQ(L"", Cell(second, 1, driver::kNameColumn)) << "the name went nowhere";
    EXPECT_EQ(std::string::npos, ReadFileBytes(iniPath).find("PortNames")) << "nor to the settings file";
    for (const nlohmann::json& event : JournalEvents())
        EXPECT_NE("restart_requested", event.value("event", "")) << event.dump();

    monitor.Close();
    EXPECT_FALSE(IsWindow(second));
    EXPECT_TRUE(monitor.WaitForWorkers(10000));
}

INSTANTIATE_TEST_SUITE_P(Cases, MonitorClosedInItsOwnModalLoopTest,
                         ::testing::Values(ModalCloseCase{"RestartQuestionClosed", ModalKind::kRestartQuestion, false},
                                           ModalCloseCase{"RestartQuestionClosedAndReopened",
                                                          ModalKind::kRestartQuestion, true},
                                           ModalCloseCase{"NameDialogClosed", ModalKind::kNameDialog, false},
                                           ModalCloseCase{"NameDialogClosedAndReopened", ModalKind::kNameDialog, true}),
                         [](const ::testing::TestParamInfo<ModalCloseCase>& info) { return info.param.name; });

// Gives the full paths of the spool files now in the temporary folder, or an empty set when there
// are none.
std::set<std::wstring> SpoolFiles()
{
    // Where and how CSampleSpool names its file: GetTempFileNameW, prefix "zpm".
    wchar_t folder[MAX_PATH];
    // The path comes back with a backslash at its end, so pattern and file names can be added
    // directly.
    GetTempPathW(MAX_PATH, folder);
    std::set<std::wstring> files;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((std::wstring(folder) + L"zpm*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    do
        files.insert(std::wstring(folder) + found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

TEST_F(MonitorWindowTest, TheSpoolFileIsDeletedAsSoonAsTheMonitorCloses)
{
    // Files with this prefix may already lie in the folder, so the test looks only at what is
    // added after this point.
    const std::set<std::wstring> before = SpoolFiles();
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 3, driver::kUpdatedColumn).empty(); }));
    std::vector<std::wstring> made;
    for (const std::wstring& file : SpoolFiles())
        if (!before.count(file))
            made.push_back(file);
    ASSERT_EQ(1u, made.size()) << "the open monitor's spool";
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(made[0].c_str()));

    // Escape: the window goes, while the monitor object keeps its window
    // object until the next open.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_FALSE(IsWindow(window));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(made[0].c_str())) << "gone at once";
    // The folder is as it was before, so neither this spool nor another one was left behind.
    EXPECT_EQ(before, SpoolFiles());
}

// Lets reports pile up unread and checks that closing the window frees them, not only the end of
// the worker.
TEST_F(MonitorWindowTest, ReportsNotTakenBeforeTheCloseAreFreed)
{
    // The counter is shared by the whole process; a report left from elsewhere would make the
    // final zero meaningless.
    ASSERT_EQ(0, monitor::ReportCounter::Live());
    std::ofstream(iniPath.c_str(), std::ios::binary) << "[Monitor]\r\nInterval=1\r\n";
    HWND window = Open(4);
    // No messages are handled: the scans' reports wait for the window.
    for (int i = 0; i < 200 && CountOf(FakeCallKind::StdXmlConfig) < 8; ++i)
        Sleep(25);
    ASSERT_GE(CountOf(FakeCallKind::StdXmlConfig), 8u) << "two scans";
    // The eighth query is counted before its scan is complete; the worker needs a moment to make
    // the report.
    Sleep(100);
    EXPECT_GE(monitor::ReportCounter::Live(), 1) << "two scans wait";
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_FALSE(IsWindow(window));
    EXPECT_EQ(0, monitor::ReportCounter::Live()) << "freed by the close, with the worker still there";
    uitest::Pump(100);
}

// Holds the monitor's WM_NCDESTROY until the held query has returned, so that
// the worker's report is made between the window's WM_DESTROY and its end.
WNDPROC g_monitorProc = nullptr;
// A window procedure cannot capture the test's fixture, so it reaches the fake library through
// this pointer.
FakeSdk* g_fake = nullptr;

LRESULT CALLBACK HoldingMonitorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY) {
        // Bounded at 5 seconds, so that a query that never returns fails the test instead of
        // hanging it.
        for (int i = 0; i < 200 && g_fake->Holding() > 0; ++i)
            Sleep(25);
        Sleep(300);  // the worker makes and posts its report
    }
    // The monitor sees its WM_NCDESTROY only now, after the late report has had time to arrive,
    // and must still free it.
    return CallWindowProcW(g_monitorProc, hwnd, message, wParam, lParam);
}

// Covers the gap that the test above leaves: a report that does not yet exist when the destruction
// begins.
TEST_F(MonitorWindowTest, AReportMadeWhileTheWindowIsBeingDestroyedIsFreed)
{
    ASSERT_EQ(0, monitor::ReportCounter::Live());
    fake.Script().holdMs = 1000;
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return fake.Holding() > 0; }));
    // Set before the procedure is replaced, since HoldingMonitorProc uses the pointer without
    // checking it.
    g_fake = &fake;
    g_monitorProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HoldingMonitorProc)));
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_FALSE(IsWindow(window));
    // Shows that the wait took place: the query was held before the close and has returned by its
    // end.
    EXPECT_EQ(0, fake.Holding()) << "the query returned inside WM_NCDESTROY";
    EXPECT_EQ(0, monitor::ReportCounter::Live()) << "its report is freed, the worker still referenced";
    uitest::Pump(200);
    EXPECT_EQ(0, monitor::ReportCounter::Live());
    EXPECT_TRUE(monitor.WaitForWorkers(10000));
}

// Checks the order at the exit when the worker is late: close, wait up to the bound, mark the
// library as left loaded, then stop.
TEST_F(MonitorWindowTest, AWorkerStillInTheLibraryAfterTheBoundLeavesTheLibraryLoaded)
{
    // Much longer than the 100 ms bound below, so the wait runs out while the worker is still in
    // its call.
    fake.Script().holdMs = 2000;
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return fake.Holding() > 0; }));
    // What the main dialog's destructor does at the exit, with a short bound.
    bool ended = monitor.CloseAndWait(100);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(ended) << "the worker is still in its call";
    // Must come before Stop. Cleaning up or unloading now would take the library away from under a
    // thread that is still running in it.
    if (!ended)
        library.LeaveLoaded();
    device::SwitchError error;
    // Stop reports success here without doing the cleanup, so the exit does not show an error for
    // it.
    EXPECT_TRUE(library.Stop(error)) << "a library left loaded is not stopped";
    EXPECT_EQ(0u, CountOf(FakeCallKind::Cleanup)) << "no cleanup under the worker";
    // The query is still held, so the checks above were made while the worker was inside the
    // library.
    EXPECT_GT(fake.Holding(), 0);
    // The worker returns into the library and ends by itself.
    ASSERT_TRUE(WaitFor([&] { return fake.Holding() == 0; }, 5000));
    uitest::Pump(300);
    // The cleanup is not made up for later either, once the worker has come out.
    EXPECT_EQ(0u, CountOf(FakeCallKind::Cleanup));
    EXPECT_EQ(1u, CountOf(FakeCallKind::StdXmlConfig)) << "no query after the close";
}

// Draws the whole window into a bitmap beside the test program, to be looked at; the test itself
// checks only that it was written and how large it is.
TEST_F(MonitorWindowTest, PictureOfAMonitorWithAChart)
{
    std::ofstream(iniPath.c_str(), std::ios::binary) << "[Monitor]\r\nInterval=1\r\n";
    // Gives the picture a port that is down with no power and one with a fault and a power that is
    // not a number.
    fake.SetPortAnswer(2, Answer("down", "normal", "0.0"));
    fake.SetPortAnswer(3, Answer("up", "fault", "n/a"));
    HWND window = Open(8);
    size_t queries = 0;
    // 24 queries are three scans of eight ports, so that the chart has more than one point to
    // draw.
    ASSERT_TRUE(WaitFor([&] { return (queries = CountOf(FakeCallKind::StdXmlConfig)) >= 24; }, 8000));
    uitest::Pump(300);
    RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    std::wstring path = ExeSibling(L"-monitor.bmp");
    ASSERT_TRUE(SaveWindowBitmap(window, path));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    // 640 x 420 x 3 = 806400 bytes, the pixels of the smallest window allowed at three bytes each.
    EXPECT_GT(data.nFileSizeLow, 640u * 420u * 3u) << "a picture of the whole window";
}

// --- The entry in the main dialog ---------------------------------------------

class MainDialogMonitorTest : public MonitorTest {};

// Looks at the end of the main dialog's window menu: the monitor's entry comes last, directly
// after the about box.
TEST_F(MainDialogMonitorTest, WindowMenuEntryFollowsAbout)
{
    zentrova::CZentrovaDlg dialog;
    uitest::RunDialog(dialog, [&](HWND hwnd) {
        HMENU menu = GetSystemMenu(hwnd, FALSE);
        int count = GetMenuItemCount(menu);
        wchar_t item[64] = {};
        GetMenuStringW(menu, count - 1, item, 64, MF_BYPOSITION);
        EXPECT_STREQ(L"ポートモニター(&P)...", item);
        // Windows uses the low four bits of WM_SYSCOMMAND's value itself, so an entry's id must
        // have them clear, as 0x0020 does.
        EXPECT_EQ(0x0020u, GetMenuItemID(menu, count - 1));
        EXPECT_EQ(static_cast<UINT>(IDM_ABOUTBOX), GetMenuItemID(menu, count - 2));
    });
}

// With the address left empty, the menu command must end in the error box, without a window and
// without a login.
TEST_F(MainDialogMonitorTest, OpeningChecksTheInputLikeARequest)
{
    zentrova::CZentrovaDlg dialog;
    uitest::RunDialog(dialog, [&](HWND hwnd) {
        SendDlgItemMessageW(hwnd, IDC_IP_ADDRESS, IPM_CLEARADDRESS, 0, 0);
        SendMessageW(hwnd, WM_SYSCOMMAND, IDM_MONITOR, 0);
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ(L"IPアドレスを指定してください。", boxes.boxes[0].text);
        EXPECT_EQ(L"エラー", boxes.boxes[0].title);
        EXPECT_EQ(static_cast<UINT>(MB_OK | MB_ICONERROR), boxes.boxes[0].type);
        EXPECT_EQ(0, MonitorWindows().count);
    });
    EXPECT_EQ(nullptr, fake.LastCallOf(FakeCallKind::Login));
}

// Opens the monitor from the menu, asks for it a second time, and leaves the dialog with the
// monitor still open.
TEST_F(MainDialogMonitorTest, OpensOnceWithTheDialogsValuesAndClosesBeforeTheExit)
{
    // Meant for the question at the exit, the only box expected in this test.
    boxes.answers = {IDOK};
    HWND monitorWindow = nullptr;
    zentrova::CZentrovaDlg dialog;
    uitest::RunDialog(
        dialog,
        [&](HWND hwnd) {
            SendDlgItemMessageW(hwnd, IDC_IP_ADDRESS, IPM_SETADDRESS, 0, MAKEIPADDRESS(127, 0, 0, 1));
            SetDlgItemTextW(hwnd, IDC_LOGIN_ID, L"admin");
            SetDlgItemTextW(hwnd, IDC_PASSWORD, L"pw");
            // This choice decides the number of rows: the table below must have eight.
            uitest::ChooseModel(hwnd, 1);
            // Windows may set the low four bits of the command, so the dialog must mask them off
            // before comparing; the 0x3 stands for such bits.
            SendMessageW(hwnd, WM_SYSCOMMAND, IDM_MONITOR | 0x3, 0);
            FoundWindows found = MonitorWindows();
            EXPECT_EQ(1, found.count);
            monitorWindow = found.last;
            EXPECT_EQ(L"ポートモニター - 127.0.0.1", uitest::WindowText(monitorWindow));
            EXPECT_EQ(hwnd, GetWindow(monitorWindow, GW_OWNER));
            EXPECT_EQ(8, SendDlgItemMessageW(monitorWindow, IDC_MONITOR_PORTS, LVM_GETITEMCOUNT, 0, 0));
            EXPECT_TRUE(IsWindowEnabled(hwnd)) << "the main dialog works on";

            SendMessageW(hwnd, WM_SYSCOMMAND, IDM_MONITOR, 0);
            EXPECT_EQ(1, MonitorWindows().count) << "a second open brings the first forward";
            EXPECT_EQ(monitorWindow, MonitorWindows().last);

            // Waits up to 5 seconds for the first query, which comes after the login, so the
            // login's record can then be read.
            uitest::Pump(5000, [&] { return fake.LastCallOf(FakeCallKind::StdXmlConfig) != nullptr; });
            const FakeCall* login = fake.LastCallOf(FakeCallKind::Login);
            EXPECT_TRUE(login && strcmp("127.0.0.1", reinterpret_cast<const char*>(login->loginRecord)) == 0);
            // Checked before the exit asks its question, so that the single box counted afterwards
            // must be that question.
            EXPECT_TRUE(boxes.boxes.empty());
            // Ends the dialog whatever failed above.
            uitest::Click(hwnd, IDCANCEL);
        },
        true);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(L"アプリケーションを終了しますか？", boxes.boxes[0].text);
    EXPECT_FALSE(IsWindow(monitorWindow)) << "the exit closed the monitor";
    // The file may not exist at all, which is fine too; it is read only when it can be opened.
    EXPECT_FALSE(std::ifstream(iniPath.c_str()).good() && ReadFileBytes(iniPath).find("PoE_HUB") != std::string::npos)
        << "opening the monitor saves no connection values";
}

// The monitor is not modal and the loop running belongs to the main dialog, so Tab works in the
// monitor only if something handles the message before that loop passes it on.
TEST_F(MainDialogMonitorTest, TabMovesTheFocusInsideTheMonitorWhileTheMainDialogRunsModally)
{
    zentrova::CZentrovaDlg dialog;
    uitest::RunDialog(dialog, [&](HWND hwnd) {
        SendDlgItemMessageW(hwnd, IDC_IP_ADDRESS, IPM_SETADDRESS, 0, MAKEIPADDRESS(127, 0, 0, 1));
        SetDlgItemTextW(hwnd, IDC_LOGIN_ID, L"admin");
        SetDlgItemTextW(hwnd, IDC_PASSWORD, L"pw");
        SendMessageW(hwnd, WM_SYSCOMMAND, IDM_MONITOR, 0);
        HWND monitorWindow = MonitorWindows().last;
        ASSERT_NE(nullptr, monitorWindow);
        HWND list = GetDlgItem(monitorWindow, IDC_MONITOR_PORTS);
        SetFocus(list);
        ASSERT_EQ(list, GetFocus());
        // Posted, not sent: a sent message would go straight to the list and pass by the loop
        // whose filtering is tested here.
        PostMessageW(list, WM_KEYDOWN, VK_TAB, 0);
        PostMessageW(list, WM_KEYUP, VK_TAB, 0);
        // What the main dialog's modal loop does with each message: the
        // filter hooks have it first.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A result other than zero means that a hook has dealt with the message, which must
            // then not be dispatched a second time.
            if (!CallMsgFilterW(&msg, MSGF_DIALOGBOX)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        HWND focus = GetFocus();
        EXPECT_NE(list, focus) << "Tab left the port table";
        // Leaving the table is not enough, as the focus could also have gone to the main dialog or
        // been lost.
        EXPECT_TRUE(IsChild(monitorWindow, focus)) << "for another control of the monitor";
        SendMessageW(monitorWindow, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
}

}  // namespace
