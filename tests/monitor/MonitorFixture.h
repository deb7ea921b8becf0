// The port monitor's test fixtures under Wine: the recording fake library's
// answers, a monitor opened directly over it, and reading its table and
// status bar. Shared by the monitor's window test files.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Controls.h"
#include "DialogHarness.h"
#include "FakeMonitorConnection.h"
#include "FakeSdk.h"
#include "SwitchClient.h"
#include "SwitchLibrary.h"
#include "Journal.h"
#include "MessageBoxRecorder.h"
#include "PortMonitor.h"
#include "resource.h"

namespace monitortest {

using uitest::ExeSibling;
using uitest::ReadFileBytes;

// The id stays 1 whichever port the answer is set for, and the texts go in unescaped, so they must
// be valid inside XML. With the default power, four ports add up to 18.0 W in the status bar.
inline std::string Answer(const char* link, const char* failure, const char* power = "4.5")
{
    return std::string("<PortState><id>1</id><enabled>true</enabled><linkState>") + link +
           "</linkState><speed>1000M</speed><sendBytesSpeed>1200</sendBytesSpeed><recvBytesSpeed>800"
           "</recvBytesSpeed><sendSpeedUseRatio>0.1</sendSpeedUseRatio><recvSpeedUseRatio>0.1</recvSpeedUseRatio>"
           "<poePower>" +
           power + "</poePower><portFailure>" + failure + "</portFailure></PortState>";
}

// `last` is null while `count` is 0; with several matches it holds the one enumerated last.
struct FoundWindows {
    int count = 0;
    HWND last = nullptr;
};

inline BOOL CALLBACK CountMonitor(HWND hwnd, LPARAM found)
{
    wchar_t title[128] = {};
    GetWindowTextW(hwnd, title, 128);
    // Only the title's first 7 characters are compared, so text after them does not matter; a
    // hidden window is not counted.
    if (wcsncmp(title, L"ポートモニター", 7) == 0 && IsWindowVisible(hwnd)) {
        reinterpret_cast<FoundWindows*>(found)->count++;
        reinterpret_cast<FoundWindows*>(found)->last = hwnd;
    }
    // FALSE would end the enumeration at the first window, and a second monitor would go
    // unnoticed.
    return TRUE;
}

// Sees only the calling thread's top-level windows, so call it on the thread that opened the
// monitor.
inline FoundWindows MonitorWindows()
{
    FoundWindows found;
    EnumThreadWindows(GetCurrentThreadId(), &CountMonitor, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The monitor's port-name dialog (F2), shown.
inline bool IsShownNameDialog(HWND hwnd)
{
    wchar_t title[64] = {};
    GetWindowTextW(hwnd, title, 64);
    return wcscmp(title, L"名前の変更") == 0 && IsWindowVisible(hwnd);
}

// Both indexes count from 0: while the table is in port order, port 3 is row 2.
inline std::wstring Cell(HWND monitor, int row, int column)
{
    dlg::CListViewCtrl list;
    list.Attach(GetDlgItem(monitor, IDC_MONITOR_PORTS));
    return list.GetItemText(row, column);
}

inline std::wstring StatusPart(HWND monitor, int part)
{
    dlg::CStatusBarCtrl status;
    status.Attach(GetDlgItem(monitor, IDC_MONITOR_STATUS));
    return status.GetPartText(part);
}

// The notices below the chart, one a line, the newest first; none while the
// list is hidden.
inline std::vector<std::wstring> Notices(HWND monitor)
{
    HWND notices = GetDlgItem(monitor, IDC_MONITOR_NOTICES);
    std::vector<std::wstring> lines;
    // This is also false while a parent is hidden, so a hidden monitor gives no lines either.
    if (!IsWindowVisible(notices))
        return lines;
    dlg::CListViewCtrl list;
    list.Attach(notices);
    for (int row = 0; row < list.GetItemCount(); ++row)
        lines.push_back(list.GetItemText(row, 0));
    return lines;
}

// Every notice joined, for finding a text in any of them.
inline std::wstring NoticeText(HWND monitor)
{
    std::wstring text;
    for (const std::wstring& line : Notices(monitor))
        text += line + L"\n";
    return text;
}

// The values are the part indexes StatusPart takes, from 0 for the scan to 4 for the restarts, so
// their order must follow the status bar's.
enum Part { kPartScan, kPartDuration, kPartPower, kPartError, kPartRestart };

// What a row's cell drawing gets from the monitor at one custom-draw stage;
// `untouched` where the monitor leaves the list's colour.
inline std::pair<COLORREF, COLORREF> RowDrawColours(HWND monitor, int row, DWORD stage, COLORREF untouched)
{
    HWND list = GetDlgItem(monitor, IDC_MONITOR_PORTS);
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdr.hwndFrom = list;
    draw.nmcd.hdr.idFrom = IDC_MONITOR_PORTS;
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = stage;
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
    draw.iSubItem = 1;
    // Both colours start as `untouched`, so one the handler does not set comes back unchanged: a
    // live row with its link up returns `untouched` for the text and green for the background.
    draw.clrText = untouched;
    draw.clrTextBk = untouched;
    SendMessageW(monitor, WM_NOTIFY, IDC_MONITOR_PORTS, reinterpret_cast<LPARAM>(&draw));
    return {draw.clrText, draw.clrTextBk};
}

class MonitorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES};
        InitCommonControlsEx(&controls);
    }

    void SetUp() override
    {
        ASSERT_TRUE(fake.Loaded());
        // Deleted before the test as well as after it, since an aborted run can leave files
        // behind. A test with settings of its own writes the file after this and before opening
        // the monitor.
        DeleteFileW(iniPath.c_str());
        DeleteFileW(journalPath.c_str());
        fake.SetAnswer(Answer("up", "normal"));
    }
    void TearDown() override
    {
        DeleteFileW(iniPath.c_str());
        DeleteFileW(journalPath.c_str());
    }

    // The journal beside this test program, one parsed object a line.
    std::vector<nlohmann::json> JournalEvents() const
    {
        std::vector<nlohmann::json> events;
        std::istringstream lines(ReadFileBytes(journalPath));
        for (std::string line; std::getline(lines, line);) {
            events.push_back(nlohmann::json::parse(line, nullptr, false));
            EXPECT_FALSE(events.back().is_discarded()) << line;
            // The empty default makes a missing key fail the comparison.
            EXPECT_EQ("monitor", events.back().value("source", "")) << line;
            EXPECT_EQ("127.0.0.1", events.back().value("address", "")) << line;
        }
        return events;
    }

    // Counts from the start of the test; for a later span, note CallCount() first and look at the
    // calls from there.
    size_t CountOf(FakeCallKind kind) const
    {
        size_t count = 0;
        for (size_t i = 0; i < fake.CallCount(); ++i)
            count += fake.Call(i).kind == kind;
        return count;
    }

    const std::wstring iniPath = ExeSibling(L".ini");
    const std::wstring journalPath = journal::JournalBesideExecutable();
    FakeSdk fake;
    MessageBoxRecorder boxes;
};

// A monitor opened directly over the fake, owned by a plain window.
class MonitorWindowTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        device::SwitchError error;
        ASSERT_TRUE(library.Start(error));
        owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // The order matters: closing writes the settings file, so the base class deletes it only
        // afterwards, and the workers get up to 10 seconds to finish before the owner and the
        // fixture go.
        monitor.Close();
        EXPECT_TRUE(monitor.WaitForWorkers(10000));
        DestroyWindow(owner);
        MonitorTest::TearDown();
    }

    HWND Open(int ports = 8)
    {
        // EXPECT, because ASSERT cannot be used in a function that returns a value. No scan is
        // awaited here; tests wait for the last row's time cell to fill.
        EXPECT_TRUE(monitor.Open(owner, library.Api(), uitest::FakeMonitorConnection(ports)));
        return monitor.Window();
    }
    bool WaitFor(const std::function<bool()>& done, DWORD ms = 5000)
    {
        // Pumping lets the monitor handle its messages on this same thread while the test waits.
        // The condition is evaluated again for the result, so it must be repeatable and free of
        // side effects.
        uitest::Pump(ms, done);
        return done();
    }

    // Declared before the monitor so that it is destroyed after it, as the monitor is opened on
    // this library's Api().
    device::CSwitchLibrary library;
    monitor::CPortMonitor monitor;
    HWND owner = nullptr;
};

}  // namespace monitortest
