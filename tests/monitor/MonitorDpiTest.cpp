// The monitor's geometry across DPIs, as one operator's file sees them:
// tests/monitor/monitor-dpi.sh runs this program three times, sharing the
// settings file beside it, each time in a Wine prefix of another DPI and on a
// screen of another size (ZENTROVA_EXPECTED_DPI and ZENTROVA_MONITOR_DPI_STEP
// name them): at 144 DPI an earlier version's file is read as it was left,
// then the window is sized and closed; at 192 DPI it opens with every figure
// scaled, is made larger than a 96-DPI screen and closed; at 96 DPI on a
// 1280 x 800 screen it opens wholly on the work area, status bar included.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "DialogHarness.h"
#include "FakeMonitorConnection.h"
#include "FakeSdk.h"
#include "MonitorDriver.h"
#include "PortMonitor.h"
#include "SwitchLibrary.h"
#include "resource.h"

namespace {

using uitest::ExeSibling;
using uitest::ReadFileBytes;

int EnvNumber(const char* name)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : 0;
}

int Dpi()
{
    const int dpi = EnvNumber("ZENTROVA_EXPECTED_DPI");
    return dpi > 0 ? dpi : 96;
}

// A 96-DPI figure at this run's DPI.
int Px(int value)
{
    return MulDiv(value, Dpi(), 96);
}

// The columns' default widths at 96 DPI (MonitorWindow.cpp).
const int kDefaultWidths[driver::kMonitorColumns] = {50, 100, 55, 60, 80, 90, 90, 95, 95, 60, 70, 120, 120};

std::string Key(const std::string& file, const std::string& key)
{
    const std::string line = "\n" + key + "=";
    const size_t at = file.find(line);
    if (at == std::string::npos)
        return "(none)";
    const size_t from = at + line.size();
    return file.substr(from, file.find_first_of("\r\n", from) - from);
}

class MonitorDpiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
    }
    void SetUp() override
    {
        ASSERT_TRUE(fake.Loaded());
        fake.SetAnswer("<PortState><id>1</id><linkState>up</linkState><speed>1000M</speed>"
                       "<poePower>4.5</poePower><portFailure>normal</portFailure></PortState>");
        device::SwitchError error;
        ASSERT_TRUE(library.Start(error));
        owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        monitor.Close();
        EXPECT_TRUE(monitor.WaitForWorkers(10000));
        DestroyWindow(owner);
    }

    HWND Open()
    {
        EXPECT_TRUE(monitor.Open(owner, library.Api(), uitest::FakeMonitorConnection(8)));
        HWND window = monitor.Window();
        uitest::Pump(200);
        return window;
    }
    static HWND List(HWND window) { return GetDlgItem(window, IDC_MONITOR_PORTS); }
    static int ColumnWidth(HWND window, int column)
    {
        return static_cast<int>(SendMessageW(List(window), LVM_GETCOLUMNWIDTH, column, 0));
    }

    // The work area of the screen the window is on, and the window wholly in
    // it, its status bar too; the figures are printed for the record.
    static void ExpectOnTheWorkArea(HWND window)
    {
        MONITORINFO screen{};
        screen.cbSize = sizeof(screen);
        ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &screen));
        const RECT& work = screen.rcWork;
        RECT w, status;
        GetWindowRect(window, &w);
        GetWindowRect(GetDlgItem(window, IDC_MONITOR_STATUS), &status);
        std::printf("%d DPI: screen %ld x %ld, work area (%ld,%ld)-(%ld,%ld), window (%ld,%ld) %ld x %ld\n", Dpi(),
                    screen.rcMonitor.right - screen.rcMonitor.left, screen.rcMonitor.bottom - screen.rcMonitor.top,
                    work.left, work.top, work.right, work.bottom, w.left, w.top, w.right - w.left, w.bottom - w.top);
        EXPECT_TRUE(w.left >= work.left && w.top >= work.top && w.right <= work.right && w.bottom <= work.bottom)
            << "the window lies outside the work area";
        EXPECT_TRUE(status.top >= work.top && status.bottom <= work.bottom) << "the status bar is off the screen";
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(window, IDC_MONITOR_STATUS)));
    }

    const std::wstring iniPath = ExeSibling(L".ini");
    FakeSdk fake;
    device::CSwitchLibrary library;
    monitor::CPortMonitor monitor;
    HWND owner = nullptr;
};

TEST_F(MonitorDpiTest, OneFileAcrossThreeDpis)
{
    const int step = EnvNumber("ZENTROVA_MONITOR_DPI_STEP");
    if (step == 1) {
        // An earlier version's file, written in pixels at this DPI: read as
        // it was left.
        ASSERT_EQ(144, Dpi());
        DeleteFileW(iniPath.c_str());
        std::ofstream(iniPath.c_str(), std::ios::binary)
            << "[Monitor]\r\nLeft=90\r\nTop=60\r\nWidth=1350\r\nHeight=930\r\nColumn5Width=120\r\n";
        HWND window = Open();
        RECT w;
        GetWindowRect(window, &w);
        EXPECT_EQ(90, w.left);
        EXPECT_EQ(60, w.top);
        EXPECT_EQ(1350, w.right - w.left);
        EXPECT_EQ(930, w.bottom - w.top);
        EXPECT_EQ(120, ColumnWidth(window, driver::kPowerColumn));
        EXPECT_EQ(Px(kDefaultWidths[0]), ColumnWidth(window, 0)) << "a column without a width keeps its default";
        ExpectOnTheWorkArea(window);

        // The operator's size, place and column, in 96-DPI units in the file.
        SetWindowPos(window, nullptr, Px(100), Px(80), Px(1000), Px(700), SWP_NOZORDER);
        SendMessageW(List(window), LVM_SETCOLUMNWIDTH, driver::kPowerColumn, Px(130));
        monitor.Close();
        const std::string file = ReadFileBytes(iniPath);
        EXPECT_EQ("96", Key(file, "GeometryDpi")) << file;
        EXPECT_EQ("100", Key(file, "Left"));
        EXPECT_EQ("80", Key(file, "Top"));
        EXPECT_EQ("1000", Key(file, "Width"));
        EXPECT_EQ("700", Key(file, "Height"));
        EXPECT_EQ("130", Key(file, "Column5Width"));
        EXPECT_EQ("50", Key(file, "Column1Width"));
        EXPECT_EQ("120", Key(file, "Column12Width"));
    } else if (step == 2) {
        ASSERT_EQ(192, Dpi());
        HWND window = Open();
        RECT w;
        GetWindowRect(window, &w);
        EXPECT_EQ(Px(100), w.left);
        EXPECT_EQ(Px(80), w.top);
        EXPECT_EQ(Px(1000), w.right - w.left);
        EXPECT_EQ(Px(700), w.bottom - w.top);
        for (int column = 0; column < driver::kMonitorColumns; ++column)
            EXPECT_EQ(Px(column == driver::kPowerColumn ? 130 : kDefaultWidths[column]), ColumnWidth(window, column))
                << "column " << column;
        ExpectOnTheWorkArea(window);

        // Larger than a 96-DPI screen of 1280 x 800 will hold.
        SetWindowPos(window, nullptr, Px(40), Px(30), Px(1200), Px(950), SWP_NOZORDER);
        monitor.Close();
        const std::string file = ReadFileBytes(iniPath);
        EXPECT_EQ("1200", Key(file, "Width")) << file;
        EXPECT_EQ("950", Key(file, "Height"));
        EXPECT_EQ("130", Key(file, "Column5Width"));
    } else if (step == 3) {
        ASSERT_EQ(96, Dpi());
        HWND window = Open();
        ExpectOnTheWorkArea(window);
        MONITORINFO screen{};
        screen.cbSize = sizeof(screen);
        ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &screen));
        RECT w;
        GetWindowRect(window, &w);
        EXPECT_EQ(std::min<LONG>(1200, screen.rcWork.right - screen.rcWork.left), w.right - w.left);
        EXPECT_EQ(std::min<LONG>(950, screen.rcWork.bottom - screen.rcWork.top), w.bottom - w.top)
            << "shrunk to the work area's height";
        for (int column = 0; column < driver::kMonitorColumns; ++column)
            EXPECT_EQ(column == driver::kPowerColumn ? 130 : kDefaultWidths[column], ColumnWidth(window, column))
                << "column " << column;
        monitor.Close();
        DeleteFileW(iniPath.c_str());
    } else {
        FAIL() << "run by tests/monitor/monitor-dpi.sh, which names the step";
    }
}

}  // namespace
