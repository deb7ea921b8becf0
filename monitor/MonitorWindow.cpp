#include "MonitorWindow.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>
#include <variant>

#include "CountText.h"
#include "Dpi.h"
#include "Clipboard.h"
#include "Figures.h"
#include "MessageBox.h"
#include "PortNameDialog.h"
#include "PortNameText.h"
#include "PortNames.h"
#include "Placement.h"
#include "RestartQuestion.h"
#include "SaveFileDialog.h"
#include "ScopedHandle.h"
#include "Utf8.h"
#include "WindowsTime.h"

namespace monitor {

namespace {

// How a cell shows its value: as it came, or as a readable figure (a value
// that is not a plain number is always shown as it came).
enum class Figure { kText, kBitRate, kCount, kPower };

struct Column {
    const wchar_t* header;
    int format;
    int width;
    int field;  // index into status::kPortStatusFields, or kPortField / kNameField / kTimeField
    Figure figure;
};

constexpr int kPortField = -1;
constexpr int kNameField = -2;
constexpr int kTimeField = -3;
constexpr Column kColumns[] = {
    {L"ポート", LVCFMT_RIGHT, 50, kPortField, Figure::kText},
    {L"名前", LVCFMT_LEFT, 100, kNameField, Figure::kText},
    {L"リンク", LVCFMT_LEFT, 55, 2, Figure::kText},           // linkState
    {L"速度", LVCFMT_LEFT, 60, 3, Figure::kText},             // speed
    {L"PoE電力(W)", LVCFMT_RIGHT, 80, 19, Figure::kPower},    // poePower
    {L"送信", LVCFMT_RIGHT, 90, 8, Figure::kBitRate},         // sendBytesSpeed
    {L"受信", LVCFMT_RIGHT, 90, 12, Figure::kBitRate},        // recvBytesSpeed
    {L"送信使用率(%)", LVCFMT_RIGHT, 95, 15, Figure::kText},  // sendSpeedUseRatio
    {L"受信使用率(%)", LVCFMT_RIGHT, 95, 16, Figure::kText},  // recvSpeedUseRatio
    {L"障害", LVCFMT_LEFT, 60, 20, Figure::kText},            // portFailure
    {L"最終更新", LVCFMT_LEFT, 70, kTimeField, Figure::kText},
    {L"送信累計(B)", LVCFMT_RIGHT, 120, 7, Figure::kCount},   // sendBytes
    {L"受信累計(B)", LVCFMT_RIGHT, 120, 11, Figure::kCount},  // recvBytes
};
constexpr int kColumnCount = static_cast<int>(sizeof(kColumns) / sizeof(kColumns[0]));
constexpr int kPortColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kTimeColumn = 10;
static_assert(kColumns[kPortColumn].field == kPortField && kColumns[kNameColumn].field == kNameField &&
                  kColumns[kTimeColumn].field == kTimeField,
              "the columns the code names are where it names them");

// "Column1Width" for the first column from the left.
std::wstring ColumnWidthKey(int column)
{
    return L"Column" + std::to_wstring(column + 1) + L"Width";
}

// The cell's text of a value from the switch.
std::wstring CellText(Figure figure, const wchar_t* value)
{
    std::wstring figureText;
    switch (figure) {
    case Figure::kText:
        break;
    case Figure::kBitRate:
        figureText = figures::BitRateText(value);
        break;
    case Figure::kPower:
        figureText = figures::PowerText(value);
        break;
    case Figure::kCount:
        return GroupedCountText(value);
    }
    return figureText.empty() ? std::wstring(value) : figureText;
}

const int kIntervals[] = {1, 2, 5, 10};
const wchar_t* const kIntervalItems[] = {L"1 秒", L"2 秒", L"5 秒", L"10 秒"};

// Status bar parts: last scan, its duration, total PoE power, failure, restart.
enum StatusPart { kPartScan, kPartDuration, kPartPower, kPartError, kPartRestart, kPartCount };

constexpr int kMinWidth = 640;
constexpr int kMinHeight = 420;
constexpr int kDefaultWidth = 900;
constexpr int kDefaultHeight = 620;
constexpr int kGap = 6;
// The notices show this many lines at most, then scroll.
constexpr size_t kNoticeRows = 4;
// Room beside a cell's text in a list view (both sides, 96-DPI pixels).
constexpr int kNoticeTextMargin = 16;
// "12:29:02–12:29:40 応答なし (38 秒)": what was wrong from when to when.
std::wstring SpanText(int64_t from, int64_t to, const wchar_t* what)
{
    wchar_t seconds[32];
    swprintf(seconds, 32, L" (%lld 秒)", static_cast<long long>(to > from ? to - from : 0));
    return ClockText(from) + L"\u2013" + ClockText(to) + L" " + what + seconds;
}

// The time of a report's first good answer, if it has one.
std::optional<int64_t> FirstAnswerOf(const ScanReport& report)
{
    for (const device::PortReading& reading : report.ports)
        if (reading.answered)
            return reading.time.localSeconds;
    return std::nullopt;
}

// A notice's row keeps its kind and port as its own value.
constexpr LPARAM kNoticeKindStep = 256;
LPARAM NoticeKey(const Notice& notice)
{
    return static_cast<LPARAM>(notice.kind) * kNoticeKindStep + notice.port;
}
// A few flashes when the switch stops answering, then the taskbar button
// stays lit until the monitor comes to the front: no flashing on and on
// through a long outage.
constexpr UINT kOutageFlashes = 3;

}  // namespace

BOOL(WINAPI* g_monitorFlashWindow)(PFLASHWINFO) = &FlashWindowEx;

const dlg::MessageEntry CMonitorWindow::kMessageEntries[] = {
    dlg::OnMessage<&CMonitorWindow::OnSize>(WM_SIZE),
    dlg::OnMessage<&CMonitorWindow::OnGetMinMaxInfo>(WM_GETMINMAXINFO),
    dlg::OnMessage<&CMonitorWindow::OnReports>(WM_MONITOR_REPORTS),
    dlg::OnMessage<&CMonitorWindow::OnContextMenu>(WM_CONTEXTMENU),
    dlg::OnMessage<&CMonitorWindow::OnDestroy>(WM_DESTROY),
    dlg::OnCommand<&CMonitorWindow::OnIntervalChange>(CBN_SELCHANGE, IDC_MONITOR_INTERVAL),
    dlg::OnCommand<&CMonitorWindow::OnSaveCsv>(BN_CLICKED, IDC_MONITOR_SAVE),
    dlg::OnCommand<&CMonitorWindow::OnProblemsFirst>(BN_CLICKED, IDC_MONITOR_PROBLEMS_FIRST),
    dlg::OnCommand<&CMonitorWindow::OnReboot>(0, IDM_MONITOR_REBOOT),
    dlg::OnCommand<&CMonitorWindow::OnRename>(0, IDM_MONITOR_RENAME),
    dlg::OnCommand<&CMonitorWindow::OnCopy>(0, IDM_MONITOR_COPY),
    dlg::OnCommand<&CMonitorWindow::OnCloseNotices>(0, IDM_MONITOR_CLOSE_NOTICE),
    dlg::OnNotify<&CMonitorWindow::OnListCustomDraw>(NM_CUSTOMDRAW, IDC_MONITOR_PORTS),
    dlg::OnNotify<&CMonitorWindow::OnListItemChanged>(LVN_ITEMCHANGED, IDC_MONITOR_PORTS),
    dlg::OnNotify<&CMonitorWindow::OnListKeyDown>(LVN_KEYDOWN, IDC_MONITOR_PORTS),
    dlg::OnNotify<&CMonitorWindow::OnListColumnClick>(LVN_COLUMNCLICK, IDC_MONITOR_PORTS),
    dlg::OnNotify<&CMonitorWindow::OnNoticesKeyDown>(LVN_KEYDOWN, IDC_MONITOR_NOTICES),
};

const dlg::MessageTable CMonitorWindow::kMessageTable = dlg::MakeTable(CMonitorWindow::kMessageEntries);

CMonitorWindow::CMonitorWindow(const sdk::SdkApi& api, const MonitorConnection& connection)
    : dlg::CDialog(IDD, nullptr), m_api(api), m_connection(connection), m_journal(journal::JournalBesideExecutable())
{
}

CMonitorWindow::Data::Data(int ports)
    : history(ports), rowColours(static_cast<size_t>(ports)),
      power(static_cast<size_t>(ports), std::numeric_limits<double>::quiet_NaN()), names(static_cast<size_t>(ports)),
      lastStatus(static_cast<size_t>(ports)), lastSeconds(static_cast<size_t>(ports)),
      ports(static_cast<size_t>(ports)), links(static_cast<size_t>(ports), Link::kUnknown)
{
}

CMonitorWindow::~CMonitorWindow()
{
    DestroyWindow();
}

const dlg::MessageTable& CMonitorWindow::GetMessageTable() const
{
    return kMessageTable;
}

bool CMonitorWindow::Open(HWND owner)
{
    CChartView::RegisterClass();
    if (!Create(owner))
        return false;
    ShowWindow(Handle(), SW_SHOWNORMAL);
    return true;
}

// A box or dialog owned by the monitor leaves the main dialog enabled, so its
// 終 了 may close the monitor while the loop runs: CPortMonitor keeps this
// object alive meanwhile, and the handler must not go on with a closed window
// (its data are gone, its worker stopped).
template <typename Call> auto CMonitorWindow::RunModal(Call call) -> std::optional<decltype(call())>
{
    struct Depth {
        int& depth;
        explicit Depth(int& counter) : depth(++counter) {}
        ~Depth() { --depth; }
    } inLoop(m_modalDepth);
    auto result = call();
    if (!m_data || !IsWindow(Handle()))
        return std::nullopt;
    return result;
}

void CMonitorWindow::BindControls()
{
    Bind(IDC_MONITOR_PORTS, m_list);
    Bind(IDC_MONITOR_NOTICES, m_notices);
    Bind(IDC_MONITOR_STATUS, m_status);
    Bind(IDC_MONITOR_INTERVAL, m_intervalCombo);
    m_chart.Attach(Item(IDC_MONITOR_CHART));
}

BOOL CMonitorWindow::OnInitDialog()
{
    m_data = std::make_unique<Data>(m_connection.ports);
    m_data->names = settings::CPortNames(m_settings, m_connection.address).LoadAll(m_connection.ports);
    m_data->names.resize(static_cast<size_t>(m_connection.ports));
    std::wstring title = L"ポートモニター - " + m_connection.address;
    SetWindowTextW(Handle(), title.c_str());
    m_chart.SetFont(Font());
    InitTable();
    InitInterval();

    RECT list;
    GetWindowRect(m_list.Handle(), &list);
    MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&list), 2);
    m_listTop = list.top;
    RestorePlacement();
    Layout();

    m_chart.Show(&m_data->history, m_chartPort, NameOf(m_chartPort), m_interval);
    m_worker = std::make_shared<CMonitorWorker>(m_api, Handle(), m_connection, m_interval);
    if (!m_worker->Start())
        m_status.SetPartText(kPartError, L"監視スレッドを開始できませんでした。");
    return TRUE;
}

void CMonitorWindow::InitTable()
{
    m_list.AddExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER);
    const dlg::CPixelScale pixels(Handle());
    for (int i = 0; i < kColumnCount; ++i)
        m_list.InsertColumn(i, kColumns[i].header, kColumns[i].format, pixels.X(kColumns[i].width));
    RestoreColumnWidths();
    m_notices.AddExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    m_notices.InsertColumn(0, L"", LVCFMT_LEFT, pixels.X(100));
    for (int port = 1; port <= m_connection.ports; ++port) {
        m_list.InsertItem(port - 1, std::to_wstring(port).c_str(), port);
        m_list.SetItemText(port - 1, kNameColumn, NameOf(port).c_str());
    }
}

// Widths as the operator left them, one key per column, scaled from the
// file's DPI; a value that is not a sane width (edited by hand) leaves the
// column's default.
void CMonitorWindow::RestoreColumnWidths()
{
    const int dpi = dlg::WindowDpi(Handle());
    const int fileDpi = FileDpi(ReadDpiSetting(), dpi);
    for (int i = 0; i < kColumnCount; ++i) {
        const std::wstring key = ColumnWidthKey(i);
        m_settings.ReadString(kSection, key.c_str(), L"");
        if (std::optional<int> width = porttable::ParseColumnWidth(m_settings.Value()))
            m_list.SetColumnWidth(i, ScaleFigure(*width, fileDpi, dpi));
    }
}

void CMonitorWindow::SaveColumnWidths()
{
    const int dpi = dlg::WindowDpi(Handle());
    for (int i = 0; i < kColumnCount; ++i) {
        const std::wstring key = ColumnWidthKey(i);
        WriteSetting(key.c_str(), ScaleFigure(m_list.GetColumnWidth(i), dpi, kUnitDpi));
    }
}

// The DPI the file's figures are in (GeometryDpi), if it names one.
std::optional<int> CMonitorWindow::ReadDpiSetting()
{
    const int dpi = ReadSetting(kDpiKey, 0);
    return dpi > 0 ? std::optional<int>(dpi) : std::nullopt;
}

int CMonitorWindow::RowOfPort(int port) const
{
    return m_list.FindItemByParam(port);
}

int CMonitorWindow::PortOfRow(int row) const
{
    return static_cast<int>(m_list.GetItemParam(row));
}

// The selected rows' ports, lowest first.
std::vector<int> CMonitorWindow::SelectedPorts() const
{
    std::vector<int> ports;
    for (int row : m_list.GetSelectedItems()) {
        int port = PortOfRow(row);
        if (port >= 1 && port <= m_connection.ports)
            ports.push_back(port);
    }
    std::sort(ports.begin(), ports.end());
    return ports;
}

const std::wstring& CMonitorWindow::NameOf(int port) const
{
    static const std::wstring kNone;
    if (!m_data || port < 1 || static_cast<size_t>(port) > m_data->names.size())
        return kNone;
    return m_data->names[static_cast<size_t>(port - 1)];
}

void CMonitorWindow::InitInterval()
{
    for (const wchar_t* item : kIntervalItems)
        m_intervalCombo.AddString(item);
    int saved = ReadSetting(L"Interval", kDefaultInterval);
    int index = 1;
    for (int i = 0; i < 4; ++i)
        if (kIntervals[i] == saved)
            index = i;
    m_interval = kIntervals[index];
    m_intervalCombo.SetCurSel(index);
    m_problemsFirst = ReadSetting(L"ProblemsFirst", 0) == 1;
    CheckDlgButton(Handle(), IDC_MONITOR_PROBLEMS_FIRST, m_problemsFirst ? BST_CHECKED : BST_UNCHECKED);
}

int CMonitorWindow::ReadSetting(const wchar_t* key, int fallback)
{
    if (m_settings.ReadString(kSection, key, L"") <= 0)
        return fallback;
    wchar_t* end = nullptr;
    long value = wcstol(m_settings.Value(), &end, 10);
    return end && *end == L'\0' ? static_cast<int>(value) : fallback;
}

void CMonitorWindow::WriteSetting(const wchar_t* key, int value)
{
    m_settings.WriteString(kSection, key, std::to_wstring(value).c_str());
}

// The figures of the file at this DPI, then wholly on the work area of the
// screen the window is mostly on (the nearest one when it is on none, such
// as a screen removed since), moved and shrunk where it would not fit.
void CMonitorWindow::RestorePlacement()
{
    RECT owner{};
    HWND ownerWindow = GetWindow(Handle(), GW_OWNER);
    if (ownerWindow)
        GetWindowRect(ownerWindow, &owner);
    const int dpi = dlg::WindowDpi(Handle());
    const int fileDpi = FileDpi(ReadDpiSetting(), dpi);
    const dlg::CPixelScale pixels(Handle());
    auto figure = [&](const wchar_t* key, int fallback) {
        const int unset = std::numeric_limits<int>::min();
        const int value = ReadSetting(key, unset);
        return value == unset ? fallback : ScaleFigure(value, fileDpi, dpi);
    };
    RECT r;
    r.left = figure(L"Left", owner.left + pixels.X(40));
    r.top = figure(L"Top", owner.top + pixels.Y(40));
    r.right = r.left + std::max(pixels.X(kMinWidth), figure(L"Width", pixels.X(kDefaultWidth)));
    r.bottom = r.top + std::max(pixels.Y(kMinHeight), figure(L"Height", pixels.Y(kDefaultHeight)));
    MONITORINFO screen{};
    screen.cbSize = sizeof(screen);
    if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &screen)) {
        const RECT& work = screen.rcWork;
        const PixelRect fitted = FitIntoArea(PixelRect{r.left, r.top, r.right, r.bottom},
                                             PixelRect{work.left, work.top, work.right, work.bottom});
        r = RECT{fitted.left, fitted.top, fitted.right, fitted.bottom};
    }
    SetWindowPos(Handle(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// In 96-DPI units, said so in the file, so that another DPI scales them.
void CMonitorWindow::SavePlacement()
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (!GetWindowPlacement(Handle(), &placement))
        return;
    const int dpi = dlg::WindowDpi(Handle());
    const RECT& r = placement.rcNormalPosition;
    WriteSetting(kDpiKey, kUnitDpi);
    WriteSetting(L"Left", ScaleFigure(r.left, dpi, kUnitDpi));
    WriteSetting(L"Top", ScaleFigure(r.top, dpi, kUnitDpi));
    WriteSetting(L"Width", ScaleFigure(r.right - r.left, dpi, kUnitDpi));
    WriteSetting(L"Height", ScaleFigure(r.bottom - r.top, dpi, kUnitDpi));
}

void CMonitorWindow::Layout()
{
    RECT client;
    GetClientRect(Handle(), &client);
    m_status.FollowParent();
    const dlg::CPixelScale pixels(Handle());
    const int edges[kPartCount] = {150, 250, 380, 640, -1};
    int width = client.right;
    int scaled[kPartCount];
    for (int i = 0; i < kPartCount; ++i) {
        int edge = edges[i] < 0 ? -1 : pixels.X(edges[i]);
        scaled[i] = edge < 0 || edge < width - pixels.X(120) ? edge : width - pixels.X(120);
    }
    m_status.SetParts(scaled, kPartCount);

    const int gapX = pixels.X(kGap);
    const int gapY = pixels.Y(kGap);
    int bottom = client.bottom - m_status.Height() - gapY;
    if (m_data && !m_data->notices.Lines().empty()) {
        const int height = NoticesHeight(width - 2 * gapX);
        MoveWindow(m_notices.Handle(), gapX, bottom - height, width - 2 * gapX, height, TRUE);
        bottom -= height + gapY;
    }
    int available = bottom - m_listTop - gapY;
    int listHeight = available * 11 / 20;
    int chartTop = m_listTop + listHeight + gapY;
    MoveWindow(m_list.Handle(), gapX, m_listTop, width - 2 * gapX, listHeight, TRUE);
    MoveWindow(m_chart.Handle(), gapX, chartTop, width - 2 * gapX, std::max(0, bottom - chartTop), TRUE);
}

LRESULT CMonitorWindow::OnSize(WPARAM type, LPARAM)
{
    if (type != SIZE_MINIMIZED)
        Layout();
    return 0;
}

LRESULT CMonitorWindow::OnGetMinMaxInfo(WPARAM, LPARAM info)
{
    auto* minMax = reinterpret_cast<MINMAXINFO*>(info);
    const dlg::CPixelScale pixels(Handle());
    minMax->ptMinTrackSize.x = pixels.X(kMinWidth);
    minMax->ptMinTrackSize.y = pixels.Y(kMinHeight);
    return 0;
}

void CMonitorWindow::SetCell(int row, int column, const wchar_t* text)
{
    // Only a changed text is written: no flicker, the scroll place and the
    // selection stay.
    if (m_list.GetItemText(row, column) != text)
        m_list.SetItemText(row, column, text);
}

void CMonitorWindow::UpdateRow(int port, const status::PORT_STATUS& status, const LocalTime& time)
{
    const int row = RowOfPort(port);
    if (row < 0)
        return;
    for (int column = 0; column < kColumnCount; ++column) {
        const Column& c = kColumns[column];
        if (c.field >= 0)
            SetCell(row, column, CellText(c.figure, status::FieldOf(status, static_cast<size_t>(c.field))).c_str());
    }
    SetCell(row, kTimeColumn, ClockText(time.localSeconds).c_str());
    m_data->power[static_cast<size_t>(port - 1)] = ParseNumber(status.poePower);
    Data::PortState& state = m_data->ports[static_cast<size_t>(port - 1)];
    state.ownFailure = false;
    state.stale = false;
    state.everUp |= wcscmp(status.linkState, L"up") == 0;
    SetRowColours(port, RowColoursOf(status));
}

// The row keeps its values and the time of its last good answer; only its
// look says that they are old.
void CMonitorWindow::MarkStale(int port, bool ownFailure)
{
    Data::PortState& state = m_data->ports[static_cast<size_t>(port - 1)];
    state.stale = true;
    state.ownFailure = ownFailure;
    SetRowColours(port, kStaleLook);
}

// From the port's last answer with "normal" before the fault (or the fault's
// first answer) to its first "normal" answer after it; an empty value says
// nothing either way.
void CMonitorWindow::FollowFault(int port, const wchar_t* failure, int64_t seconds)
{
    Data::PortState& state = m_data->ports[static_cast<size_t>(port - 1)];
    if (failure[0] == L'\0')
        return;
    if (wcscmp(failure, L"normal") != 0) {
        if (!state.inFault) {
            state.inFault = true;
            state.faultSince = state.lastNormal ? *state.lastNormal : seconds;
            m_data->notices.Remove(NoticeKind::kFault, port);
        }
        return;
    }
    if (state.inFault) {
        state.inFault = false;
        m_data->notices.Put(NoticeKind::kFault, port,
                            std::to_wstring(port) + L" 番ポート: " + SpanText(state.faultSince, seconds, L"障害"));
    }
    state.lastNormal = seconds;
}

void CMonitorWindow::RememberOutage(int64_t endSeconds)
{
    m_data->notices.Put(NoticeKind::kOutage, 0, SpanText(m_data->outageSince, endSeconds, L"応答なし"));
}

void CMonitorWindow::SetRowColours(int port, const RowColours& colours)
{
    RowColours& held = m_data->rowColours[static_cast<size_t>(port - 1)];
    const int row = RowOfPort(port);
    if (colours.text != held.text || colours.background != held.background) {
        held = colours;
        if (row < 0)
            return;
        RECT rect = m_list.GetItemRect(row);
        InvalidateRect(m_list.Handle(), &rect, FALSE);
    }
}

void CMonitorWindow::ShowTotals()
{
    const std::wstring total = m_data->outage ? kPowerTotalUnknown : PowerTotalText(PowerTotal(m_data->power));
    m_status.SetPartText(kPartPower, total.c_str());
}

void CMonitorWindow::ShowWatch()
{
    for (const CRestartWatches::Line& line : m_data->watch.Lines())
        m_data->notices.Update(NoticeKind::kRestart, line.port, line.text);
    ShowNotices();
}

// Each line of the board whole: the column is as wide as the longest line
// (the list scrolls rather than cut one), and the list as tall as its lines,
// up to kNoticeRows.
void CMonitorWindow::ShowNotices()
{
    const std::vector<Notice>& lines = m_data->notices.Lines();
    std::vector<std::pair<LPARAM, std::wstring>> shown;
    for (const Notice& line : lines)
        shown.emplace_back(NoticeKey(line), line.text);
    const bool same = shown == m_shownNotices;
    m_shownNotices = std::move(shown);
    if (same) {
        ShowRestartCount();
        return;
    }
    std::vector<LPARAM> selected;
    for (int row : m_notices.GetSelectedItems())
        selected.push_back(m_notices.GetItemParam(row));
    m_notices.SetRedraw(false);
    m_notices.DeleteAllItems();
    for (size_t i = 0; i < lines.size(); ++i) {
        const LPARAM key = NoticeKey(lines[i]);
        m_notices.InsertItem(static_cast<int>(i), lines[i].text.c_str(), key);
        if (std::find(selected.begin(), selected.end(), key) != selected.end())
            m_notices.SetItemState(static_cast<int>(i), LVIS_SELECTED, LVIS_SELECTED);
    }
    m_notices.SetRedraw(true);
    ShowWindow(m_notices.Handle(), lines.empty() ? SW_HIDE : SW_SHOWNA);
    ShowRestartCount();
    Layout();
}

void CMonitorWindow::ShowRestartCount()
{
    size_t results = 0;
    size_t waiting = 0;
    for (const Notice& line : m_data->notices.Lines()) {
        if (line.kind != NoticeKind::kRestart)
            continue;
        ++results;
        waiting += m_data->watch.Watching(line.port) ? 1 : 0;
    }
    if (results == 0 && m_restartsPending > 0)
        return;
    wchar_t count[96] = {};
    if (results > 0 && waiting > 0)
        swprintf(count, 96, L"リブート結果 %zu 件（復帰待ち %zu 件）", results, waiting);
    else if (results > 0)
        swprintf(count, 96, L"リブート結果 %zu 件", results);
    m_status.SetPartText(kPartRestart, count);
}

// The height of the notices for a list `width` pixels wide, with room for a
// horizontal scroll bar when the longest line is wider than the list.
int CMonitorWindow::NoticesHeight(int width)
{
    const dlg::CPixelScale pixels(Handle());
    RECT outer{};
    RECT inner{};
    GetWindowRect(m_notices.Handle(), &outer);
    GetClientRect(m_notices.Handle(), &inner);
    const int frameX = (outer.right - outer.left) - inner.right;
    const int frameY = (outer.bottom - outer.top) - inner.bottom;
    int widest = 0;
    for (const Notice& line : m_data->notices.Lines())
        widest = std::max(widest, static_cast<int>(SendMessageW(m_notices.Handle(), LVM_GETSTRINGWIDTHW, 0,
                                                                reinterpret_cast<LPARAM>(line.text.c_str()))));
    // The list's own margins on both sides of a cell's text.
    const int columnWidth = widest + pixels.X(kNoticeTextMargin);
    const int clientWidth = std::max(0, width - frameX);
    const bool scrolls = columnWidth > clientWidth;
    m_notices.SetColumnWidth(0, std::max(columnWidth, clientWidth));
    const int rows = static_cast<int>(std::min<size_t>(m_data->notices.Lines().size(), kNoticeRows));
    RECT item = m_notices.GetItemCount() > 0 ? m_notices.GetItemRect(0) : RECT{0, 0, 0, pixels.Y(17)};
    const int rowHeight = std::max<int>(1, item.bottom - item.top);
    return rows * rowHeight + frameY + (scrolls ? GetSystemMetrics(SM_CYHSCROLL) : 0);
}

void CMonitorWindow::OnCloseNotices()
{
    if (!m_data)
        return;
    for (int row : m_notices.GetSelectedItems()) {
        const LPARAM key = m_notices.GetItemParam(row);
        m_data->notices.Remove(static_cast<NoticeKind>(key / kNoticeKindStep), static_cast<int>(key % kNoticeKindStep));
    }
    ShowNotices();
}

LRESULT CMonitorWindow::OnNoticesKeyDown(NMHDR* header)
{
    if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_DELETE)
        OnCloseNotices();
    return 0;
}

LRESULT CMonitorWindow::OnReports(WPARAM, LPARAM)
{
    if (!m_worker || !m_data)
        return 0;
    for (const MonitorReport& report : m_worker->TakeReports()) {
        if (const auto* scan = std::get_if<ScanReport>(&report))
            OnScanReport(*scan);
        else if (const auto* restart = std::get_if<RestartReport>(&report))
            OnRestartReport(*restart);
    }
    return 0;
}

void CMonitorWindow::OnScanReport(const ScanReport& report)
{
    Data& data = *m_data;
    if (report.fullScan)
        JournalSwitch(report);
    bool watchChanged = false;
    // A full scan asks every port: a row without a good answer in it is stale.
    std::vector<bool> answered(static_cast<size_t>(m_connection.ports), false);
    std::vector<bool> asked(static_cast<size_t>(m_connection.ports), false);
    for (const device::PortReading& answer : report.ports) {
        if (answer.port < 1 || answer.port > m_connection.ports)
            continue;
        asked[static_cast<size_t>(answer.port - 1)] = true;
        // An answer holding none of the values says nothing of the port:
        // shown, its row would look fresh and be empty. It counts as the
        // port's own failure, and the row keeps its last good answer.
        const bool empty = answer.answered && status::HoldsNoValue(answer.status);
        if (!answer.answered || empty) {
            MarkStale(answer.port, empty || !report.unreachable);
            continue;
        }
        answered[static_cast<size_t>(answer.port - 1)] = true;
        data.everAnswered = true;
        data.lastGoodAnswer = answer.time.localSeconds;
        FollowFault(answer.port, answer.status.portFailure, answer.time.localSeconds);
        // A second answer of a port in the same second is shown, not stored.
        if (data.history.Add(answer.time, answer.port, answer.status))
            data.spool.Append(CsvLine(data.history.At(data.history.Size() - 1), utf8::FromWide(NameOf(answer.port))));
        UpdateRow(answer.port, answer.status, answer.time);
        KeepSortValues(answer.port, answer.status, answer.time);
        JournalLink(answer.port, answer.status.linkState, answer.time);
        watchChanged |= data.watch.Observe(answer.port, answer.status.linkState,
                                           WatchMoment{answer.time.localSeconds, answer.steadyMs});
    }
    watchChanged |= data.watch.Tick(WatchMoment{report.time.localSeconds, GetTickCount64()});
    if (watchChanged)
        ShowWatch();
    else
        ShowNotices();
    for (const CRestartWatch& ended : data.watch.TakeEnded())
        JournalWatchEnd(ended, report.time);

    if (report.fullScan) {
        for (int port = 1; port <= m_connection.ports; ++port)
            if (!asked[static_cast<size_t>(port - 1)])
                MarkStale(port, false);
        ShowReach(report);
        ShowNotices();
        wchar_t duration[48];
        swprintf(duration, 48, L"所要 %lu ms", static_cast<unsigned long>(report.durationMs));
        m_status.SetPartText(kPartDuration, duration);
        ShowTotals();
        m_status.SetPartText(kPartError, report.error.c_str());
    } else if (!report.error.empty()) {
        m_status.SetPartText(kPartError, report.error.c_str());
    }
    // After the rows' states changed, so that problems first follow them.
    if (!report.ports.empty() || report.fullScan)
        SortTable();
    m_chart.Show(&data.history, m_chartPort, NameOf(m_chartPort), m_interval);
    ShowJournalFailure();
}

// The status bar's first part: the last scan's time, or while the switch does
// not answer, since when. A switch that was answering and stops flashes a
// monitor that is not in front, once per outage.
void CMonitorWindow::ShowReach(const ScanReport& report)
{
    Data& data = *m_data;
    if (report.unreachable && !data.outage) {
        data.outage = true;
        // Since the last good answer: the switch may have gone any time after it.
        data.outageSince = data.lastGoodAnswer ? *data.lastGoodAnswer : report.time.localSeconds;
        data.notices.Remove(NoticeKind::kOutage, 0);
        if (data.everAnswered && GetForegroundWindow() != Handle()) {
            FLASHWINFO flash{sizeof(flash), Handle(), FLASHW_ALL, kOutageFlashes, 0};
            g_monitorFlashWindow(&flash);
        }
    } else if (!report.unreachable && data.outage) {
        data.outage = false;
        // Until the next outage or the operator closes it.
        RememberOutage(FirstAnswerOf(report).value_or(report.time.localSeconds));
    }
    const std::wstring text = data.outage ? ClockText(data.outageSince) + L" から応答なし"
                                          : L"最終取得 " + ClockText(report.time.localSeconds);
    m_status.SetPartText(kPartScan, text.c_str());
}

void CMonitorWindow::OnRestartReport(const RestartReport& report)
{
    m_restartsPending -= m_restartsPending > 0 ? 1 : 0;
    if (report.port < 1 || report.port > m_connection.ports)
        return;
    if (report.accepted) {
        m_data->watch.Start(report.port, WatchMoment{report.time.localSeconds, report.steadyMs});
        // Its line comes first, replacing the port's earlier result.
        for (const CRestartWatches::Line& line : m_data->watch.Lines())
            if (line.port == report.port)
                m_data->notices.Put(NoticeKind::kRestart, line.port, line.text);
        ShowNotices();
        return;
    }
    Record(journal::Kind::kRestartFailed, report.time, report.port, std::nullopt, &report.failure);
    wchar_t text[320];
    swprintf(text, 320, L"%d 番ポートのリブートに失敗しました: %ls", report.port, report.error.c_str());
    m_data->notices.Put(NoticeKind::kRestart, report.port, text);
    ShowNotices();
    ShowJournalFailure();
}

// switch_unreachable when a scan fails after a good one, switch_back when a
// scan succeeds after a failed one; nothing for the first scan.
void CMonitorWindow::JournalSwitch(const ScanReport& report)
{
    using Reach = Data::Reach;
    Reach& reach = m_data->reach;
    if (report.failed && reach == Reach::kReached)
        Record(journal::Kind::kSwitchUnreachable, report.time, 0, std::nullopt, &report.failure);
    else if (!report.failed && reach == Reach::kFailed)
        Record(journal::Kind::kSwitchBack, report.time, 0);
    reach = report.failed ? Reach::kFailed : Reach::kReached;
}

// link_down and link_up when a port's link differs from its last good answer
// (a full scan or the watch after a restart); not at its first answer.
void CMonitorWindow::JournalLink(int port, const wchar_t* linkState, const LocalTime& time)
{
    using Link = Data::Link;
    Link now = wcscmp(linkState, L"up") == 0     ? Link::kUp
               : wcscmp(linkState, L"down") == 0 ? Link::kDown
                                                 : Link::kUnknown;
    if (now == Link::kUnknown)
        return;
    Link& last = m_data->links[static_cast<size_t>(port - 1)];
    if (last != Link::kUnknown && last != now)
        Record(now == Link::kUp ? journal::Kind::kLinkUp : journal::Kind::kLinkDown, time, port);
    last = now;
}

// The restart's end: done, with the seconds from the restart until the link
// was up, or done without them when the link did not come back in time.
void CMonitorWindow::JournalWatchEnd(const CRestartWatch& watch, const LocalTime& time)
{
    if (watch.CameBack())
        Record(journal::Kind::kRestartDone, time, watch.Port(), static_cast<double>(watch.SecondsUntilBack()));
    else
        Record(journal::Kind::kRestartDone, time, watch.Port(), std::nullopt, nullptr, watch.Text());
}

void CMonitorWindow::Record(journal::Kind kind, const LocalTime& time, int port, std::optional<double> seconds,
                            const device::SwitchError* failure, const std::wstring& message)
{
    journal::Event event;
    event.time = time;
    event.source = journal::Source::kMonitor;
    event.address = utf8::FromWide(m_connection.address);
    event.port = port;
    event.kind = kind;
    event.seconds = seconds;
    event.message = utf8::FromWide(message);
    if (failure) {
        // The library's code when there was one; a refused value has none.
        if (failure->kind == device::SwitchError::kLibrary)
            event.code = failure->code;
        event.message = utf8::FromWide(failure->message);
    }
    if (m_journal.Append(event) || m_journalFailed)
        return;
    m_journalFailed = true;
    m_journalNotice = true;
}

void CMonitorWindow::ShowJournalFailure()
{
    if (!m_journalNotice)
        return;
    m_journalNotice = false;
    std::wstring text = L"ジャーナルに書き込めません: " + m_journal.Path();
    m_status.SetPartText(kPartError, text.c_str());
}

LRESULT CMonitorWindow::OnContextMenu(WPARAM window, LPARAM point)
{
    if (reinterpret_cast<HWND>(window) == m_notices.Handle() && m_notices.GetSelectedItem() >= 0) {
        POINT at{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
        if (point == -1) {
            RECT rect = m_notices.GetItemRect(m_notices.GetSelectedItem());
            at = {rect.left + dlg::CPixelScale(Handle()).X(16), rect.bottom};
            ClientToScreen(m_notices.Handle(), &at);
        }
        base::ScopedMenu menu(CreatePopupMenu());
        AppendMenuW(menu.get(), MF_STRING, IDM_MONITOR_CLOSE_NOTICE, L"閉じる\tDelete");
        TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, Handle(), nullptr);
        return 0;
    }
    if (reinterpret_cast<HWND>(window) != m_list.Handle())
        return 0;
    int row = m_list.GetSelectedItem();
    if (row < 0)
        return 0;
    POINT at{static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
    if (point == -1) {
        // From the keyboard: below the selected row.
        RECT rect = m_list.GetItemRect(row);
        at = {rect.left + dlg::CPixelScale(Handle()).X(16), rect.bottom};
        ClientToScreen(m_list.Handle(), &at);
    }
    base::ScopedMenu menu(CreatePopupMenu());
    AppendMenuW(menu.get(), MF_STRING, IDM_MONITOR_REBOOT, L"リブート...\tCtrl+R");
    AppendMenuW(menu.get(), MF_STRING, IDM_MONITOR_RENAME, L"名前の変更...\tF2");
    AppendMenuW(menu.get(), MF_STRING, IDM_MONITOR_COPY, L"コピー\tCtrl+C");
    TrackPopupMenu(menu.get(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, Handle(), nullptr);
    return 0;
}

// Every selected port after one question that lists them; each restart goes
// to the worker's queue.
void CMonitorWindow::OnReboot()
{
    const std::vector<int> ports = SelectedPorts();
    if (ports.empty() || !m_worker)
        return;
    std::vector<porttable::PortLabel> labels;
    for (int port : ports)
        labels.push_back({port, NameOf(port)});
    // Closed meanwhile: no restart, the window the operator asked in is gone.
    const auto restart = RunModal([&] { return AskRestartQuestion(Handle(), m_connection.address.c_str(), labels); });
    if (!restart || !*restart)
        return;
    std::wstring list;
    for (int port : ports) {
        Record(journal::Kind::kRestartRequested, LocalTimeNow(), port);
        m_worker->RequestRestart(port);
        ++m_restartsPending;
        list += (list.empty() ? L"" : L", ") + std::to_wstring(port);
    }
    const std::wstring text = list + L" 番ポートのリブートを要求しています。";
    m_status.SetPartText(kPartRestart, text.c_str());
    ShowJournalFailure();
}

// The first selected port's name, in a small dialog; stored at once in the
// settings file's section of this switch.
void CMonitorWindow::OnRename()
{
    const int row = m_list.GetSelectedItem();
    const int port = row < 0 ? 0 : PortOfRow(row);
    if (port < 1 || port > m_connection.ports || !m_data)
        return;
    CPortNameDialog dialog(Handle(), port, NameOf(port));
    if (RunModal([&] { return dialog.DoModal(); }) != IDOK)
        return;
    settings::CPortNames names(m_settings, m_connection.address);
    if (!names.Set(port, dialog.Name())) {
        RunModal([&] {
            return dlg::ShowMessageBox(Handle(), L"名前を設定ファイルに保存できませんでした。", L"エラー",
                                       MB_OK | MB_ICONERROR);
        });
        return;
    }
    // What a later open reads back from the file.
    m_data->names[static_cast<size_t>(port - 1)] = settings::CleanPortName(dialog.Name());
    const int shown = RowOfPort(port);
    if (shown >= 0)
        SetCell(shown, kNameColumn, NameOf(port).c_str());
    if (port == m_chartPort)
        m_chart.Show(&m_data->history, m_chartPort, NameOf(m_chartPort), m_interval);
    SortTable();
}

// The selected rows as the table shows them, with the column titles, as
// tab-separated text.
void CMonitorWindow::OnCopy()
{
    std::vector<std::wstring> titles;
    for (const Column& column : kColumns)
        titles.push_back(column.header);
    std::vector<std::vector<std::wstring>> rows;
    for (int row : m_list.GetSelectedItems()) {
        std::vector<std::wstring> cells;
        for (int column = 0; column < kColumnCount; ++column)
            cells.push_back(m_list.GetItemText(row, column));
        rows.push_back(std::move(cells));
    }
    if (rows.empty())
        return;
    if (!dlg::CopyTextToClipboard(Handle(), porttable::CopyText(titles, rows)))
        m_status.SetPartText(kPartError, L"クリップボードにコピーできませんでした。");
}

LRESULT CMonitorWindow::OnListKeyDown(NMHDR* header)
{
    auto* key = reinterpret_cast<NMLVKEYDOWN*>(header);
    const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    if (key->wVKey == 'R' && control)
        OnReboot();
    else if (key->wVKey == 'C' && control)
        OnCopy();
    else if (key->wVKey == VK_F2)
        OnRename();
    return 0;
}

// The same column again reverses the order; another sorts ascending.
LRESULT CMonitorWindow::OnListColumnClick(NMHDR* header)
{
    const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
    if (column < 0 || column >= kColumnCount)
        return 0;
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = column;
    m_list.SetSortArrow(m_sortColumn, m_sortAscending);
    WidenForSortArrow(m_sortColumn);
    SortTable();
    return 0;
}

// The arrow takes room from the title: the column grows so that the title
// (its unit too, "PoE電力(W)") stays whole. It never shrinks here.
void CMonitorWindow::WidenForSortArrow(int column)
{
    HWND header = reinterpret_cast<HWND>(SendMessageW(m_list.Handle(), LVM_GETHEADER, 0, 0));
    HDC dc = GetDC(header);
    if (!dc)
        return;
    int needed = 0;
    {
        base::CGdiSelection selectedFont(dc, reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)));
        const std::wstring title = kColumns[column].header;
        SIZE extent{};
        GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &extent);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        needed = porttable::SortedTitleWidth(extent.cx, metrics.tmHeight, GetSystemMetrics(SM_CXEDGE));
    }
    ReleaseDC(header, dc);
    if (m_list.GetColumnWidth(column) < needed)
        m_list.SetColumnWidth(column, needed);
}

void CMonitorWindow::KeepSortValues(int port, const status::PORT_STATUS& status, const LocalTime& time)
{
    const size_t index = static_cast<size_t>(port - 1);
    m_data->lastStatus[index] = status;
    m_data->lastSeconds[index] = time.localSeconds;
}

// What the switch sent, parsed, rather than the cell's text: the cell may
// show a value in another form than it came.
porttable::SortKey CMonitorWindow::SortKeyOf(int port, int column) const
{
    porttable::SortKey key;
    const size_t index = static_cast<size_t>(port - 1);
    if (!m_data || port < 1 || index >= m_data->lastStatus.size())
        return key;
    if (column == kPortColumn) {
        key.number = port;
    } else if (column == kNameColumn) {
        key.text = NameOf(port);
    } else if (column == kTimeColumn) {
        if (m_data->lastSeconds[index])
            key.number = static_cast<double>(*m_data->lastSeconds[index]);
    } else if (column >= 0 && column < kColumnCount && kColumns[column].field >= 0) {
        key.text = status::FieldOf(m_data->lastStatus[index], static_cast<size_t>(kColumns[column].field));
        key.number = ParseNumber(key.text.c_str());
    }
    return key;
}

int CALLBACK CMonitorWindow::CompareRows(LPARAM portA, LPARAM portB, LPARAM self)
{
    const auto* window = reinterpret_cast<const CMonitorWindow*>(self);
    const int a = static_cast<int>(portA);
    const int b = static_cast<int>(portB);
    if (window->m_problemsFirst) {
        if (const int order = porttable::CompareProblemsFirst(window->ProblemOfPort(a), window->ProblemOfPort(b)))
            return order;
        if (window->m_sortColumn < 0)
            return a < b ? -1 : a > b ? 1 : 0;
    }
    return porttable::CompareRows(window->SortKeyOf(a, window->m_sortColumn), a,
                                  window->SortKeyOf(b, window->m_sortColumn), b, window->m_sortAscending);
}

// After every scan too, so that the order follows the values; the list view
// keeps each row's selection and colours with it.
void CMonitorWindow::SortTable()
{
    if ((m_sortColumn < 0 && !m_problemsFirst) || !m_data)
        return;
    m_list.SortItems(&CMonitorWindow::CompareRows, reinterpret_cast<LPARAM>(this));
}

porttable::Problem CMonitorWindow::ProblemOfPort(int port) const
{
    const size_t index = static_cast<size_t>(port - 1);
    if (!m_data || port < 1 || index >= m_data->ports.size())
        return porttable::Problem::kNone;
    const Data::PortState& state = m_data->ports[index];
    porttable::RowState row;
    row.ownFailure = state.ownFailure;
    row.stale = state.stale;
    row.everUp = state.everUp;
    row.link = m_data->lastStatus[index].linkState;
    row.failure = m_data->lastStatus[index].portFailure;
    return porttable::ProblemOf(row);
}

// Problem rows first, then the chosen column's order (or the ports'); the
// choice is kept with the window's settings.
void CMonitorWindow::OnProblemsFirst()
{
    m_problemsFirst = IsDlgButtonChecked(Handle(), IDC_MONITOR_PROBLEMS_FIRST) == BST_CHECKED;
    WriteSetting(L"ProblemsFirst", m_problemsFirst ? 1 : 0);
    if (m_problemsFirst) {
        SortTable();
        return;
    }
    if (m_sortColumn >= 0)
        SortTable();
    else
        m_list.SortItems(&CMonitorWindow::CompareRows, reinterpret_cast<LPARAM>(this));  // back to port order
}

LRESULT CMonitorWindow::OnListItemChanged(NMHDR* header)
{
    auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    if (m_data && change->iItem >= 0 && (change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
        const int port = PortOfRow(change->iItem);
        if (port < 1 || port > m_connection.ports)
            return 0;
        m_chartPort = port;
        m_chart.Show(&m_data->history, m_chartPort, NameOf(m_chartPort), m_interval);
    }
    return 0;
}

LRESULT CMonitorWindow::OnListCustomDraw(NMHDR* header)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        // The row's colours are its port's, wherever a sort put it.
        const size_t index = static_cast<size_t>(PortOfRow(static_cast<int>(draw->nmcd.dwItemSpec))) - 1;
        if (m_data && index < m_data->rowColours.size()) {
            const RowColours& colours = m_data->rowColours[index];
            if (colours.text != kKeepColour)
                draw->clrText = colours.text;
            if (colours.background != kKeepColour)
                draw->clrTextBk = colours.background;
        }
        // Each cell again: some list views reset the colours per cell.
        return draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
    }
    }
    return CDRF_DODEFAULT;
}

void CMonitorWindow::OnIntervalChange()
{
    int index = m_intervalCombo.GetCurSel();
    if (index < 0 || index >= 4)
        return;
    m_interval = kIntervals[index];
    WriteSetting(L"Interval", m_interval);
    if (m_worker)
        m_worker->SetInterval(m_interval);
}

void CMonitorWindow::OnSaveCsv()
{
    std::string iso = Iso8601Text(LocalTimeNow());
    wchar_t path[MAX_PATH];
    swprintf(path, MAX_PATH, L"port-monitor-%.4hs%.2hs%.2hs-%.2hs%.2hs%.2hs.csv", iso.c_str(), iso.c_str() + 5,
             iso.c_str() + 8, iso.c_str() + 11, iso.c_str() + 14, iso.c_str() + 17);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = Handle();
    dialog.lpstrFilter = L"CSV ファイル (*.csv)\0*.csv\0すべてのファイル (*.*)\0*.*\0";
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt = L"csv";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    const auto choice = RunModal([&] { return dlg::ChooseSaveFile(dialog); });
    if (!choice || *choice == dlg::SaveFileChoice::kCancelled)
        return;
    if (*choice == dlg::SaveFileChoice::kUnavailable) {
        RunModal([&] {
            return dlg::ShowMessageBox(Handle(),
                                       L"保存先を選ぶダイアログを開けません（comdlg32.dll を読み込めません）。",
                                       L"エラー", MB_OK | MB_ICONERROR);
        });
        return;
    }

    // The whole run from the spool; without one (no temporary folder), what
    // the history holds: the last ten minutes at the shortest interval.
    bool wholeRun = m_data->spool.Ready();
    bool ok = m_data->spool.SaveAs(path, wholeRun ? CsvHeader() : HistoryCsv(m_data->history, m_data->names));
    uint64_t saved = wholeRun ? m_data->spool.Lines() : m_data->history.Size();
    if (!ok) {
        RunModal([&] {
            return dlg::ShowMessageBox(Handle(), L"CSVファイルを保存できませんでした。", L"エラー",
                                       MB_OK | MB_ICONERROR);
        });
        return;
    }
    wchar_t text[96];
    swprintf(text, 96, L"%llu 件を CSV に保存しました。", static_cast<unsigned long long>(saved));
    m_status.SetPartText(kPartError, text);
}

LRESULT CMonitorWindow::OnDestroy(WPARAM, LPARAM)
{
    SavePlacement();
    SaveColumnWidths();
    // Reports not yet taken are freed by Stop, and the worker frees any
    // later one; a WM_MONITOR_REPORTS still on its way carries nothing.
    if (m_worker)
        m_worker->Stop();
    // The spool file is deleted as its handle closes, and the history's
    // memory goes back, while the window object may live on until the next
    // open. The chart is told first: it must not paint from freed memory.
    m_chart.Show(nullptr, m_chartPort, L"", m_interval);
    m_data.reset();
    return 0;
}

}  // namespace monitor
