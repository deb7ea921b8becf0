// The main dialog and the port monitor at the DPI of the Wine prefix they run
// in. tests/ui/dpi-layout.sh runs this program once in a prefix of its own for
// each of 96, 120, 144 and 192 DPI and names that DPI in
// ZENTROVA_EXPECTED_DPI (96 when unset). At every DPI each control lies inside
// its window's client area, no text is cut, and the pixel figures the program
// sets are its 96-DPI ones scaled: the monitor's by MulDiv(value, dpi, 96),
// the main dialog's as its dialog units grow from the 7 x 13 pixels they are
// at 96 DPI here. At 96 DPI exactly the figures of MainDialogTest and
// MonitorWindowTest. A picture of each window is saved beside this program
// (dpi_layout_test-<dpi>-<what>.bmp).
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DialogHarness.h"
#include "Dpi.h"
#include "FakeMonitorConnection.h"
#include "FakeSdk.h"
#include "SwitchLibrary.h"
#include "MessageBoxRecorder.h"
#include "MonitorDriver.h"
#include "PortMonitor.h"
#include "WindowPicture.h"
#include "ZentrovaDlg.h"
#include "resource.h"

namespace {

using uitest::ChildRect;
using uitest::ExeSibling;

int ExpectedDpi()
{
    const char* text = std::getenv("ZENTROVA_EXPECTED_DPI");
    return text && *text ? std::atoi(text) : 96;
}

// A 96-DPI pixel figure at the expected DPI.
int Px(int value)
{
    return MulDiv(value, ExpectedDpi(), 96);
}

// The main dialog's figures grow with its dialog units, which are 7 x 13
// pixels at 96 DPI under Wine (measured; MainDialogTest's geometry holds there).
struct DialogScale {
    int baseX = 7;
    int baseY = 13;
    int X(int value) const { return MulDiv(value, baseX, 7); }
    int Y(int value) const { return MulDiv(value, baseY, 13); }
};

DialogScale ScaleOf(HWND dialog)
{
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    return {units.right, units.bottom};
}

std::wstring PicturePath(const wchar_t* what)
{
    return ExeSibling((L"-" + std::to_wstring(ExpectedDpi()) + L"-" + what + L".bmp").c_str());
}

std::string Describe(HWND child)
{
    wchar_t className[64] = {};
    GetClassNameW(child, className, 64);
    std::wstring text = uitest::WindowText(child);
    std::string out = "control " + std::to_string(GetDlgCtrlID(child)) + " (";
    for (wchar_t c : std::wstring(className) + L" \"" + text + L"\"")
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out + ")";
}

std::string RectText(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// The visible controls whose parent is `window` (not the IP address
// control's own fields, nor the list's header).
std::vector<HWND> VisibleChildren(HWND window)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (IsWindowVisible(child))
            children.push_back(child);
    return children;
}

void ExpectInsideClientArea(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    std::vector<HWND> children = VisibleChildren(window);
    EXPECT_GE(children.size(), 5u);
    for (HWND child : children) {
        RECT r = ChildRect(child);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
            << Describe(child) << " at " << RectText(r) << " outside the client area " << RectText(client);
    }
}

SIZE TextExtent(HWND control, const std::wstring& text, int* lineHeight)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    *lineHeight = metrics.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return extent;
}

// The texts of buttons, radio buttons and labels fit their controls: a
// label's text would wrap, a button's be cut. A radio button's text follows
// its check mark (13 pixels and a gap at 96 DPI; 16 allowed).
void ExpectTextsFit(HWND window)
{
    for (HWND child : VisibleChildren(window)) {
        wchar_t className[32] = {};
        GetClassNameW(child, className, 32);
        LONG style = GetWindowLongW(child, GWL_STYLE);
        std::wstring text = uitest::WindowText(child);
        bool button = lstrcmpiW(className, L"Button") == 0;
        bool label = lstrcmpiW(className, L"Static") == 0 && (style & SS_TYPEMASK) == SS_LEFT;
        if (text.empty() || !(button || label))
            continue;
        bool radio = button && (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
        int lineHeight = 0;
        SIZE extent = TextExtent(child, text, &lineHeight);
        RECT r = ChildRect(child);
        int room = r.right - r.left - (radio ? Px(16) : 0);
        EXPECT_LE(extent.cx, room) << Describe(child) << ": the text is " << extent.cx << " pixels wide";
        EXPECT_LE(lineHeight, r.bottom - r.top) << Describe(child) << ": the text is " << lineHeight << " pixels high";
    }
}

class DpiLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES};
        InitCommonControlsEx(&controls);
    }
    void SetUp() override
    {
        ASSERT_TRUE(fake.Loaded());
        DeleteFileW(iniPath.c_str());
    }
    void TearDown() override { DeleteFileW(iniPath.c_str()); }

    const std::wstring iniPath = ExeSibling(L".ini");
    FakeSdk fake;
    MessageBoxRecorder boxes;
};

TEST_F(DpiLayoutTest, TheProgramRunsAtThePrefixDpi)
{
    // Otherwise every other check here would test 96 DPI again.
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(ExpectedDpi(), GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    zentrova::CZentrovaDlg dialog;
    uitest::RunDialog(dialog, [&](HWND hwnd) {
        EXPECT_EQ(ExpectedDpi(), dlg::WindowDpi(hwnd));
        DialogScale scale = ScaleOf(hwnd);
        std::printf("%d DPI: dialog units %d x %d pixels\n", ExpectedDpi(), scale.baseX, scale.baseY);
        if (ExpectedDpi() == 96) {
            EXPECT_EQ(7, scale.baseX);
            EXPECT_EQ(13, scale.baseY);
        }
        // At least as the DPI grows: the window grows too.
        EXPECT_GE(scale.baseX * 96, 7 * ExpectedDpi() - 96);
        EXPECT_GE(scale.baseY * 96, 13 * ExpectedDpi() - 96);
    });
}

struct ModelCase {
    const char* name;
    int item;
    int ports;
    RECT group;  // x, y, width, height at 96 DPI
    SIZE window;
};

// Place of port n at 96 DPI, as MainDialogTest has it.
POINT PortPlace(int ports, int port)
{
    if (ports == 4)
        return {40 + (port - 1) * 70, 70};
    const int blockX[] = {40, 340, 640};
    return {blockX[(port - 1) / 8] + ((port - 1) % 8) / 2 * 70, port % 2 ? 95 : 65};
}

class MainDialogDpiTest : public DpiLayoutTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(MainDialogDpiTest, EveryControlInsideNothingCutPlacesScaled)
{
    const ModelCase& c = GetParam();
    zentrova::CZentrovaDlg dialog;
    uitest::RunDialog(dialog, [&](HWND hwnd) {
        uitest::ChooseModel(hwnd, c.item == 3 ? 0 : 3);  // each layout is made from scratch
        uitest::ChooseModel(hwnd, c.item);
        const DialogScale scale = ScaleOf(hwnd);
        RECT w;
        GetWindowRect(hwnd, &w);
        EXPECT_EQ(scale.X(c.window.cx), w.right - w.left);
        EXPECT_EQ(scale.Y(c.window.cy), w.bottom - w.top);
        EXPECT_GE(w.right - w.left, Px(c.window.cx)) << "at least as the DPI";
        RECT client;
        GetClientRect(hwnd, &client);
        std::printf("%d DPI, %d ports: window %ld x %ld, client %ld x %ld\n", ExpectedDpi(), c.ports, w.right - w.left,
                    w.bottom - w.top, client.right, client.bottom);

        HWND list = GetDlgItem(hwnd, IDC_STATUS_LIST);
        const int columns[] = {30, 120, 165};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(scale.X(columns[i]), SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0)) << "column " << i;

        std::vector<HWND> placed;
        for (int port = 1; port <= c.ports; ++port) {
            HWND button = GetDlgItem(hwnd, IDC_PORT1 + port - 1);
            ASSERT_TRUE(IsWindowVisible(button)) << "Port" << port;
            placed.push_back(button);
            RECT r = ChildRect(button);
            POINT at = PortPlace(c.ports, port);
            EXPECT_EQ(scale.X(at.x), r.left) << "Port" << port;
            EXPECT_EQ(scale.Y(at.y), r.top) << "Port" << port;
            EXPECT_EQ(scale.X(63), r.right - r.left) << "Port" << port;
            EXPECT_EQ(scale.Y(15), r.bottom - r.top) << "Port" << port;
        }
        HWND group = GetDlgItem(hwnd, IDC_PORT_GROUP);
        placed.push_back(group);
        RECT g = ChildRect(group);
        EXPECT_EQ(scale.X(c.group.left), g.left);
        EXPECT_EQ(scale.Y(c.group.top), g.top);
        EXPECT_EQ(scale.X(c.group.right), g.right - g.left) << "group width";
        EXPECT_EQ(scale.Y(c.group.bottom), g.bottom - g.top) << "group height";

        ExpectInsideClientArea(hwnd);
        ExpectTextsFit(hwnd);

        // The placed controls keep their place among the template's, which
        // grow with the font: at 96 DPI the port group overlaps none of them.
        for (HWND other : VisibleChildren(hwnd)) {
            if (std::find(placed.begin(), placed.end(), other) != placed.end())
                continue;
            RECT o = ChildRect(other);
            for (HWND own : placed) {
                RECT r = ChildRect(own), both;
                EXPECT_FALSE(IntersectRect(&both, &r, &o)) << Describe(own) << " at " << RectText(r) << " overlaps "
                                                           << Describe(other) << " at " << RectText(o);
            }
        }

        if (c.ports == 4 || c.ports == 24) {
            RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            uitest::Pump(200);
            std::wstring what = L"main-" + std::to_wstring(c.ports);
            EXPECT_TRUE(SaveWindowBitmap(hwnd, PicturePath(what.c_str())));
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Models, MainDialogDpiTest,
                         ::testing::Values(ModelCase{"FourPorts", 0, 4, {20, 40, 300, 65}, {610, 470}},
                                           ModelCase{"EightPorts", 1, 8, {20, 40, 300, 90}, {610, 470}},
                                           ModelCase{"SixteenPorts", 2, 16, {20, 40, 600, 90}, {670, 470}},
                                           ModelCase{"TwentyFourPorts", 3, 24, {20, 40, 900, 90}, {970, 470}}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return info.param.name; });

TEST_F(DpiLayoutTest, MonitorEveryControlInsideFiguresScaled)
{
    fake.SetAnswer("<PortState><id>1</id><linkState>up</linkState><speed>1000M</speed><poePower>4.5</poePower>"
                   "<portFailure>normal</portFailure></PortState>");
    device::CSwitchLibrary library;
    device::SwitchError error;
    ASSERT_TRUE(library.Start(error));
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    monitor::CPortMonitor monitor;
    ASSERT_TRUE(monitor.Open(owner, library.Api(), uitest::FakeMonitorConnection(24)));
    HWND window = monitor.Window();
    HWND list = GetDlgItem(window, IDC_MONITOR_PORTS);
    dlg::CListViewCtrl view;
    view.Attach(list);
    uitest::Pump(8000, [&] { return !view.GetItemText(23, driver::kUpdatedColumn).empty(); });
    EXPECT_FALSE(view.GetItemText(23, driver::kUpdatedColumn).empty()) << "the first scan arrives";

    RECT w;
    GetWindowRect(window, &w);
    std::printf("%d DPI, monitor: window %ld x %ld\n", ExpectedDpi(), w.right - w.left, w.bottom - w.top);
    EXPECT_EQ(Px(900), w.right - w.left);
    EXPECT_EQ(Px(620), w.bottom - w.top);
    MINMAXINFO info{};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(Px(640), info.ptMinTrackSize.x);
    EXPECT_EQ(Px(420), info.ptMinTrackSize.y);
    const int widths[driver::kMonitorColumns] = {50, 100, 55, 60, 80, 90, 90, 95, 95, 60, 70, 120, 120};
    for (int i = 0; i < driver::kMonitorColumns; ++i)
        EXPECT_EQ(Px(widths[i]), SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0)) << "column " << i;
    int parts[5] = {};
    ASSERT_EQ(5, SendDlgItemMessageW(window, IDC_MONITOR_STATUS, SB_GETPARTS, 5, reinterpret_cast<LPARAM>(parts)));
    const int edges[] = {150, 250, 380, 640};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Px(edges[i]), parts[i]) << "status bar part " << i;
    RECT list96 = ChildRect(list);
    EXPECT_EQ(Px(6), list96.left) << "the gap to the edge";

    ExpectInsideClientArea(window);
    ExpectTextsFit(window);
    // Also at the smallest size the window may take.
    SetWindowPos(window, nullptr, 0, 0, Px(640), Px(420), SWP_NOMOVE | SWP_NOZORDER);
    uitest::Pump(100);
    ExpectInsideClientArea(window);
    SetWindowPos(window, nullptr, 0, 0, Px(900), Px(620), SWP_NOMOVE | SWP_NOZORDER);

    RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    uitest::Pump(300);
    EXPECT_TRUE(SaveWindowBitmap(window, PicturePath(L"monitor")));

    // Sorting by any column keeps its title whole beside the arrow: the
    // column is at least the title, the arrow's room (a line of the header's
    // text high, as wide) and the header's margins (three edges each side
    // of the text and of the arrow) wide.
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    HDC headerDc = GetDC(header);
    ASSERT_NE(nullptr, headerDc);
    HGDIOBJ oldFont = SelectObject(headerDc, reinterpret_cast<HGDIOBJ>(SendMessageW(header, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(headerDc, &metrics);
    const int edge = GetSystemMetrics(SM_CXEDGE);
    for (int i = 0; i < driver::kMonitorColumns; ++i) {
        NMLISTVIEW click{};
        click.hdr.hwndFrom = list;
        click.hdr.idFrom = IDC_MONITOR_PORTS;
        click.hdr.code = LVN_COLUMNCLICK;
        click.iItem = -1;
        click.iSubItem = i;
        SendMessageW(window, WM_NOTIFY, IDC_MONITOR_PORTS, reinterpret_cast<LPARAM>(&click));
        wchar_t title[64] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_FORMAT;
        item.pszText = title;
        item.cchTextMax = 64;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        EXPECT_NE(0, item.fmt & HDF_SORTUP) << "column " << i << " sorted ascending";
        SIZE extent{};
        GetTextExtentPoint32W(headerDc, title, lstrlenW(title), &extent);
        const int width = static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, i, 0));
        std::printf("%d DPI, column %d sorted: title %ld, width %d\n", ExpectedDpi(), i, extent.cx, width);
        EXPECT_GE(width, extent.cx + metrics.tmHeight + 9 * edge) << "column " << i << ": its title is cut";
        EXPECT_GE(width, Px(widths[i])) << "column " << i << " never narrower than it was";
    }
    SelectObject(headerDc, oldFont);
    ReleaseDC(header, headerDc);
    RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    uitest::Pump(300);
    EXPECT_TRUE(SaveWindowBitmap(window, PicturePath(L"monitor-sorted")));

    monitor.Close();
    EXPECT_TRUE(monitor.WaitForWorkers(10000));
    DestroyWindow(owner);
    EXPECT_TRUE(library.Stop(error));
}

}  // namespace
