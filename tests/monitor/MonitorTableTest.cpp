// The port monitor's table habits under Wine against the recording fake
// library: sorting by a column title (numbers as numbers, both ways, kept
// across scans), Ctrl+C's text, several rows restarted after one question,
// port names (the F2 dialog, the settings file's own section, the column,
// the question and the CSV) and the column widths kept across a reopen.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "IniSettings.h"
#include "MonitorDriver.h"
#include "MonitorFixture.h"
#include "PortNames.h"
#include "PortStatus.h"

namespace {

using namespace monitortest;

// "入口カメラ" in code page 932, as the settings file holds it under Wine
// here and on a Japanese Windows.
const char kEntranceCamera932[] = "\x93\xFC\x8C\xFB\x83J\x83\x81\x83\x89";

HWND List(HWND monitor)
{
    return GetDlgItem(monitor, IDC_MONITOR_PORTS);
}

// The ports as the table shows them, top to bottom.
std::vector<int> PortsInOrder(HWND monitor)
{
    std::vector<int> ports;
    const int rows = static_cast<int>(SendMessageW(List(monitor), LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < rows; ++row)
        ports.push_back(std::stoi(Cell(monitor, row, driver::kPortColumn)));
    return ports;
}

int RowOf(HWND monitor, int port)
{
    std::vector<int> ports = PortsInOrder(monitor);
    for (size_t row = 0; row < ports.size(); ++row)
        if (ports[row] == port)
            return static_cast<int>(row);
    return -1;
}

// A click on the column's title, as the mouse gives it to the header control.
void ClickColumnTitle(HWND monitor, int column)
{
    HWND header = reinterpret_cast<HWND>(SendMessageW(List(monitor), LVM_GETHEADER, 0, 0));
    RECT rect{};
    SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&rect));
    LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(header, WM_LBUTTONUP, 0, at);
}

int SortArrow(HWND monitor, int column)
{
    HWND header = reinterpret_cast<HWND>(SendMessageW(List(monitor), LVM_GETHEADER, 0, 0));
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    return item.fmt & (HDF_SORTUP | HDF_SORTDOWN);
}

void SelectPorts(HWND monitor, const std::vector<int>& ports)
{
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(List(monitor), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    for (int port : ports) {
        state.state = LVIS_SELECTED;
        SendMessageW(List(monitor), LVM_SETITEMSTATE, static_cast<WPARAM>(RowOf(monitor, port)),
                     reinterpret_cast<LPARAM>(&state));
    }
}

// A key pressed in the table, with Ctrl held or not.
void PressKey(HWND monitor, WPARAM key, bool control)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageW(List(monitor), WM_KEYDOWN, key, 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return L"(the clipboard could not be opened)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

size_t CountRestartsOf(const FakeSdk& fake, int port)
{
    const std::string id = "\"id\":" + std::to_string(port) + ",";
    size_t count = 0;
    for (size_t i = 0; i < fake.CallCount(); ++i)
        count += strncmp(fake.Call(i).request, "PUT ", 4) == 0 && strstr(fake.Call(i).body, id.c_str()) != nullptr;
    return count;
}

// The save dialog of CSV保存..., answered with `path`.
std::wstring g_csvPath;

BOOL CALLBACK AnswerSaveDialog(HWND hwnd, LPARAM)
{
    wchar_t className[16] = {};
    GetClassNameW(hwnd, className, 16);
    wchar_t title[64] = {};
    GetWindowTextW(hwnd, title, 64);
    if (wcscmp(className, L"#32770") != 0 || !IsWindowVisible(hwnd) || wcsncmp(title, L"ポートモニター", 7) == 0)
        return TRUE;
    // The file name box of the system's save dialog (cmb13, or edt1 in the old style).
    if (!SetDlgItemTextW(hwnd, 0x47C, g_csvPath.c_str()))
        SetDlgItemTextW(hwnd, 0x480, g_csvPath.c_str());
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return FALSE;
}

void CALLBACK LookForSaveDialog(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), &AnswerSaveDialog, 0);
}

void SaveCsv(HWND monitor, const std::wstring& path)
{
    g_csvPath = path;
    UINT_PTR timer = SetTimer(nullptr, 0, 200, &LookForSaveDialog);
    SendMessageW(monitor, WM_COMMAND, MAKEWPARAM(IDC_MONITOR_SAVE, BN_CLICKED), 0);
    KillTimer(nullptr, timer);
}

class MonitorTableTest : public MonitorWindowTest {
protected:
    void WriteIni(const std::string& bytes) { std::ofstream(iniPath.c_str(), std::ios::binary) << bytes; }
    // Until a full scan after this call has been shown.
    bool WaitForNextScan(HWND window)
    {
        const std::wstring before = StatusPart(window, kPartScan);
        return WaitFor([&] { return StatusPart(window, kPartScan) != before; });
    }
};

TEST_F(MonitorTableTest, AColumnTitleSortsNumbersAsNumbersBothWaysAndAcrossScans)
{
    WriteIni("[Monitor]\r\nInterval=1\r\n");
    const char* const powers[] = {"10", "9", "n/a", "100"};
    for (int port = 1; port <= 4; ++port)
        fake.SetPortAnswer(port, Answer("up", "normal", powers[port - 1]));
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 3, driver::kUpdatedColumn).empty(); }));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), PortsInOrder(window)) << "by port until a title is clicked";
    EXPECT_EQ(0, SortArrow(window, driver::kPowerColumn));

    ClickColumnTitle(window, driver::kPowerColumn);
    EXPECT_EQ((std::vector<int>{2, 1, 4, 3}), PortsInOrder(window)) << "9, 10, 100, then the text";
    EXPECT_EQ(HDF_SORTUP, SortArrow(window, driver::kPowerColumn));
    ClickColumnTitle(window, driver::kPowerColumn);
    EXPECT_EQ((std::vector<int>{4, 1, 2, 3}), PortsInOrder(window)) << "100, 10, 9, the text still last";
    EXPECT_EQ(HDF_SORTDOWN, SortArrow(window, driver::kPowerColumn));

    // The next scans find each port's row wherever it is, and keep the order.
    fake.SetPortAnswer(2, Answer("down", "normal", "1000"));
    ASSERT_TRUE(WaitFor([&] {
        return PortsInOrder(window) == std::vector<int>{2, 4, 1, 3};
    })) << "port 2 went to the top";
    uitest::Pump(1200);
    EXPECT_EQ((std::vector<int>{2, 4, 1, 3}), PortsInOrder(window));
    EXPECT_EQ(L"1000.0", Cell(window, 0, driver::kPowerColumn));
    EXPECT_EQ(L"down", Cell(window, 0, driver::kLinkColumn));
    EXPECT_EQ(L"up", Cell(window, 1, driver::kLinkColumn));
    EXPECT_EQ(L"n/a", Cell(window, 3, driver::kPowerColumn));

    // Another column: ascending again, and only its title has the arrow.
    ClickColumnTitle(window, driver::kPortColumn);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), PortsInOrder(window));
    EXPECT_EQ(HDF_SORTUP, SortArrow(window, driver::kPortColumn));
    EXPECT_EQ(0, SortArrow(window, driver::kPowerColumn));
}

// Byte totals past 10^15 arrive whole from the device client: grouped while
// they are counts of at most 20 digits, as they came beyond that, and one too
// long for its field, cut and marked, is text: never grouped, sorted last.
TEST_F(MonitorTableTest, LongByteTotalsShowWholeAndACutOneIsText)
{
    const struct {
        std::string sent;
        std::wstring shown;
    } totals[] = {
        {"18446744073709551615", L"18,446,744,073,709,551,615"},
        {"123456789012345678901", L"123456789012345678901"},
        {std::string(40, '9'), std::wstring(30, L'9') + status::kCutMark},
        {"5", L"5"},
    };
    WriteIni("[Monitor]\r\nInterval=1\r\n");
    for (int port = 1; port <= 4; ++port)
        fake.SetPortAnswer(port, Answer("up", "normal") + "<sendBytes>" + totals[port - 1].sent + "</sendBytes>");
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 3, driver::kUpdatedColumn).empty(); }));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(totals[row].shown, Cell(window, row, driver::kSendTotalColumn)) << "port " << row + 1;

    // The column lies beyond the window's width: scrolled into view, as a user would.
    SendMessageW(List(window), LVM_SCROLL, 2000, 0);
    ClickColumnTitle(window, driver::kSendTotalColumn);
    EXPECT_EQ((std::vector<int>{4, 1, 2, 3}), PortsInOrder(window)) << "5, 2^64 - 1, 21 digits, then the cut text";
    ClickColumnTitle(window, driver::kSendTotalColumn);
    EXPECT_EQ((std::vector<int>{2, 1, 4, 3}), PortsInOrder(window)) << "the cut text still last";
}

TEST_F(MonitorTableTest, CtrlCCopiesTheSelectedRowsAsTabSeparatedText)
{
    WriteIni(std::string("[PortNames 127.0.0.1]\r\nPort3=") + kEntranceCamera932 + "\r\n");
    fake.SetPortAnswer(3, Answer("up", "bad\tport"));
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 3, driver::kUpdatedColumn).empty(); }));
    SelectPorts(window, {1, 3});
    PressKey(window, 'C', true);

    std::wstring expected = L"ポート\t名前\tリンク\t速度\tPoE電力(W)\t送信\t受信\t送信使用率(%)\t受信使用率(%)\t"
                            L"障害\t最終更新\t送信累計(B)\t受信累計(B)\r\n";
    for (int row : {0, 2}) {
        for (int column = 0; column < driver::kMonitorColumns; ++column) {
            std::wstring cell = Cell(window, row, column);
            expected += (column == driver::kFailureColumn && row == 2 ? L"bad port" : cell);
            expected += column + 1 < driver::kMonitorColumns ? L"\t" : L"\r\n";
        }
    }
    EXPECT_EQ(L"bad\tport", Cell(window, 2, driver::kFailureColumn)) << "the table shows what came";
    EXPECT_EQ(L"入口カメラ", Cell(window, 2, driver::kNameColumn));
    EXPECT_EQ(expected, ClipboardText());
    EXPECT_EQ(0u, ClipboardText().find(L"ポート\t名前\t"));
    EXPECT_NE(std::wstring::npos, ClipboardText().find(L"\r\n3\t入口カメラ\tup\t")) << ClipboardText().size();
}

TEST_F(MonitorTableTest, SeveralRowsAreRestartedAfterOneQuestionThatListsThem)
{
    WriteIni(std::string("[Monitor]\r\nInterval=10\r\n[PortNames 127.0.0.1]\r\nPort2=") + kEntranceCamera932 + "\r\n");
    boxes.answers = {IDCANCEL, IDCANCEL, IDOK};
    HWND window = Open(8);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 7, driver::kUpdatedColumn).empty(); }));

    // One named port: the main window's question with the name.
    SelectPorts(window, {2});
    PressKey(window, 'R', true);
    // Two ports, chosen from the bottom up in a sorted table: listed by port.
    ClickColumnTitle(window, driver::kPortColumn);
    ClickColumnTitle(window, driver::kPortColumn);
    SelectPorts(window, {5, 2});
    PressKey(window, 'R', true);
    uitest::Pump(300);
    EXPECT_EQ(0u, CountRestartsOf(fake, 2) + CountRestartsOf(fake, 5)) << "Cancel sends nothing";

    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_MONITOR_REBOOT, 0), 0);
    ASSERT_EQ(3u, boxes.boxes.size());
    EXPECT_EQ(L"127.0.0.1 の 2 番ポート（入口カメラ）をリブートしますか？", boxes.boxes[0].text);
    const wchar_t* const several = L"127.0.0.1 の次のポートをリブートしますか？\n2 番ポート（入口カメラ）\n5 番ポート";
    EXPECT_EQ(several, boxes.boxes[1].text);
    EXPECT_EQ(several, boxes.boxes[2].text);
    for (const RecordedBox& box : boxes.boxes) {
        EXPECT_EQ(L"確 認", box.title);
        EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL), box.type);
    }
    ASSERT_TRUE(WaitFor([&] { return CountRestartsOf(fake, 2) >= 1 && CountRestartsOf(fake, 5) >= 1; }, 8000));
    uitest::Pump(500);
    EXPECT_EQ(1u, CountRestartsOf(fake, 2));
    EXPECT_EQ(1u, CountRestartsOf(fake, 5));
    for (int port : {1, 3, 4, 6, 7, 8})
        EXPECT_EQ(0u, CountRestartsOf(fake, port)) << "port " << port;
}

// The name dialog, found among the thread's windows while it runs modally:
// the name is typed and OK pressed the first time; a dialog still there
// after that (the name was refused) is cancelled.
std::wstring g_typedName;
int g_dialogSeen = 0;

BOOL CALLBACK AnswerNameDialog(HWND hwnd, LPARAM)
{
    if (!IsShownNameDialog(hwnd))
        return TRUE;
    if (g_dialogSeen++ == 0) {
        SetDlgItemTextW(hwnd, IDC_PORT_NAME_EDIT, g_typedName.c_str());
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else {
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    return FALSE;
}

void CALLBACK LookForNameDialog(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), &AnswerNameDialog, 0);
}

// F2 on the selected row with `typed` entered and OK pressed.
void Rename(HWND monitor, int port, const std::wstring& typed)
{
    g_typedName = typed;
    g_dialogSeen = 0;
    SelectPorts(monitor, {port});
    UINT_PTR timer = SetTimer(nullptr, 0, 50, &LookForNameDialog);
    PressKey(monitor, VK_F2, false);
    KillTimer(nullptr, timer);
}

TEST_F(MonitorTableTest, APortNameIsKeptInItsSwitchsSectionAndShownInTheColumnTheQuestionAndTheCsv)
{
    WriteIni("[Monitor]\r\nInterval=1\r\n");
    boxes.answers = {IDCANCEL};
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 3, driver::kUpdatedColumn).empty(); }));
    Rename(window, 3, L"入口カメラ");
    ASSERT_EQ(1, g_dialogSeen);
    ASSERT_TRUE(WaitForNextScan(window));
    EXPECT_EQ(L"入口カメラ", Cell(window, RowOf(window, 3), driver::kNameColumn));
    std::string file = ReadFileBytes(iniPath);
    EXPECT_NE(std::string::npos,
              file.find(std::string("[PortNames 127.0.0.1]\r\nPort3=") + kEntranceCamera932 + "\r\n"))
        << file;
    EXPECT_EQ(std::string::npos, file.find("PoE_HUB"));
    settings::CIniSettings ini;
    EXPECT_EQ(L"入口カメラ", settings::CPortNames(ini, L"127.0.0.1").LoadAll(4)[2]);
    EXPECT_EQ(L"", settings::CPortNames(ini, L"127.0.0.2").LoadAll(4)[2]) << "another switch's ports";

    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDM_MONITOR_REBOOT, 0), 0);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(L"127.0.0.1 の 3 番ポート（入口カメラ）をリブートしますか？", boxes.boxes[0].text);

    // A name with a tab is refused with a box, and the old name stays.
    boxes.answers = {IDOK};
    Rename(window, 3, L"a\tb");
    EXPECT_EQ(2, g_dialogSeen) << "still open after the refusal";
    ASSERT_EQ(2u, boxes.boxes.size());
    EXPECT_EQ(L"エラー", boxes.boxes[1].title);
    EXPECT_EQ(L"入口カメラ", Cell(window, RowOf(window, 3), driver::kNameColumn));

    // An empty name removes the key; the others stay.
    Rename(window, 1, L"=1+1");
    Rename(window, 3, L"");
    ASSERT_TRUE(WaitForNextScan(window));
    file = ReadFileBytes(iniPath);
    EXPECT_EQ(std::string::npos, file.find("Port3=")) << file;
    EXPECT_NE(std::string::npos, file.find("Port1==1+1")) << file;
    EXPECT_EQ(L"", Cell(window, RowOf(window, 3), driver::kNameColumn));

    // The CSV: a name column after the port, neutralised like a value.
    const std::wstring csvPath = ExeSibling(L"-names.csv");
    DeleteFileW(csvPath.c_str());
    SaveCsv(window, csvPath);
    std::string csv = ReadFileBytes(csvPath);
    DeleteFileW(csvPath.c_str());
    ASSERT_EQ(0u, csv.find("\xEF\xBB\xBFtime,port,name,id,")) << csv.substr(0, 80);
    EXPECT_NE(std::string::npos, csv.find(",1,'=1+1,")) << "port 1 named after the first scan";
    EXPECT_NE(std::string::npos, csv.find(",3,\xE5\x85\xA5\xE5\x8F\xA3\xE3\x82\xAB\xE3\x83\xA1\xE3\x83\xA9,"))
        << "port 3's samples while it was named 入口カメラ";
}

std::vector<int> ColumnWidths(HWND monitor)
{
    std::vector<int> widths;
    for (int column = 0; column < driver::kMonitorColumns; ++column)
        widths.push_back(static_cast<int>(SendMessageW(List(monitor), LVM_GETCOLUMNWIDTH, column, 0)));
    return widths;
}

std::wstring ChartTitle(HWND monitor)
{
    wchar_t text[128] = {};
    GetWindowTextW(GetDlgItem(monitor, IDC_MONITOR_CHART), text, 128);
    return text;
}

// The chart is titled with the port it shows and that port's name: one read
// from the file, one typed while the port is charted, none.
TEST_F(MonitorTableTest, TheChartIsTitledWithThePortAndItsName)
{
    WriteIni(std::string("[Monitor]\r\nInterval=1\r\n[PortNames 127.0.0.1]\r\nPort2=") + kEntranceCamera932 + "\r\n");
    boxes.answers = {IDCANCEL};
    HWND window = Open(4);
    ASSERT_TRUE(WaitFor([&] { return !Cell(window, 3, driver::kUpdatedColumn).empty(); }));
    EXPECT_EQ(L"ポート 1", ChartTitle(window)) << "the first port until one is chosen";
    const struct {
        int port;
        const wchar_t* title;
    } chosen[] = {{2, L"ポート 2（入口カメラ）"}, {4, L"ポート 4"}, {1, L"ポート 1"}};
    for (const auto& c : chosen) {
        SelectPorts(window, {c.port});
        EXPECT_EQ(c.title, ChartTitle(window)) << "port " << c.port;
    }
    Rename(window, 1, L"受付");
    ASSERT_EQ(1, g_dialogSeen);
    EXPECT_EQ(L"ポート 1（受付）", ChartTitle(window)) << "a name typed for the charted port";
    Rename(window, 1, L"");
    EXPECT_EQ(L"ポート 1", ChartTitle(window)) << "its name removed";
}

TEST_F(MonitorTableTest, ColumnWidthsAreKeptAcrossAReopenAndHostileValuesAreIgnored)
{
    HWND window = Open(4);
    const std::vector<int> defaults = ColumnWidths(window);
    SendMessageW(List(window), LVM_SETCOLUMNWIDTH, driver::kNameColumn, 180);
    SendMessageW(List(window), LVM_SETCOLUMNWIDTH, driver::kUpdatedColumn, 95);
    monitor.Close();
    std::string file = ReadFileBytes(iniPath);
    EXPECT_NE(std::string::npos, file.find("Column2Width=180\r\n")) << file;
    EXPECT_NE(std::string::npos, file.find("Column11Width=95\r\n")) << file;

    window = Open(4);
    std::vector<int> expected = defaults;
    expected[driver::kNameColumn] = 180;
    expected[driver::kUpdatedColumn] = 95;
    EXPECT_EQ(expected, ColumnWidths(window)) << "as they were left";
    monitor.Close();

    DeleteFileW(iniPath.c_str());
    WriteIni("[Monitor]\r\nColumn1Width=-5\r\nColumn2Width=99999999999\r\nColumn3Width=wide\r\nColumn4Width=0\r\n"
             "Column5Width=123\r\nColumn6Width=12px\r\nColumn14Width=300\r\n");
    window = Open(4);
    expected = defaults;
    expected[driver::kPowerColumn] = 123;  // Column5
    EXPECT_EQ(expected, ColumnWidths(window)) << "only the sane width is taken";
}

}  // namespace
