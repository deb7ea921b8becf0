#include "MonitorDriver.h"

#include <cwchar>

namespace driver {

const wchar_t kMonitorCaption[] = L"ポートモニター - ";

namespace {

constexpr DWORD kPollMs = 50;

}  // namespace

HWND OpenMonitor(ToolWindow& tool, DWORD timeoutMs)
{
    // Posted, as a choice in the window menu arrives.
    PostMessageW(tool.Handle(), WM_SYSCOMMAND, IDM_MONITOR, 0);
    WindowMatch match;
    match.pid = tool.ProcessId();
    match.title = kMonitorCaption;
    match.className = kDialogClass;
    match.owner = tool.Handle();
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (HWND monitor = FindTopWindow(match)) {
            tool.NotABox(monitor);
            return monitor;
        }
        // The monitor itself is a dialog owned by the main window too, hidden
        // and untitled while it is made: a box is a shown one with another title.
        HWND box = tool.FindOwnBox();
        std::wstring title;
        if (box && IsWindowVisible(box) && ReadWindowText(box, title) &&
            title.compare(0, std::wcslen(kMonitorCaption), kMonitorCaption) != 0)
            return nullptr;
        if (GetTickCount64() >= deadline)
            return nullptr;
        Sleep(kPollMs);
    }
}

MonitorWindow::MonitorWindow(HWND monitor) : Window(monitor)
{
    // The main dialog is a dialog of the same process: not one of our boxes.
    OwnBoxesOnly();
}

bool MonitorWindow::WaitForScan(const std::wstring& previous, DWORD timeoutMs, std::wstring& scan)
{
    const std::wstring before = previous;  // `scan` may be the same string
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (ReadStatus(kScanPart, scan) && scan != before)
            return true;
        if (GetTickCount64() >= deadline || !IsWindow(Handle()))
            return false;
        Sleep(kPollMs);
    }
}

bool MonitorWindow::ReadNotices(std::vector<std::wstring>& lines)
{
    lines.clear();
    std::vector<std::vector<std::wstring>> rows;
    if (!ReadListRows(IDC_MONITOR_NOTICES, rows))
        return false;
    for (const auto& row : rows)
        lines.push_back(row.empty() ? std::wstring() : row[0]);
    return true;
}

bool MonitorWindow::WaitForNextScan(DWORD timeoutMs)
{
    std::wstring before, after;
    return ReadStatus(kScanPart, before) && WaitForScan(before, timeoutMs, after);
}

bool MonitorWindow::ChooseInterval(int seconds)
{
    for (int item = 0; item < static_cast<int>(sizeof kIntervalSeconds / sizeof kIntervalSeconds[0]); ++item)
        if (kIntervalSeconds[item] == seconds)
            return ChooseComboItem(IDC_MONITOR_INTERVAL, item);
    return false;
}

Outcome MonitorWindow::AskRestart(int port, DWORD timeoutMs)
{
    std::vector<std::vector<std::wstring>> rows;
    if (!ReadRows(rows))
        return Outcome{};
    int found = -1;
    for (size_t row = 0; row < rows.size() && found < 0; ++row)
        if (rows[row].size() > kPortColumn && rows[row][kPortColumn] == std::to_wstring(port))
            found = static_cast<int>(row);
    if (found < 0 || !SelectListRow(IDC_MONITOR_PORTS, found))
        return Outcome{};
    // The context menu's item arrives as this command.
    PostMessageW(Handle(), WM_COMMAND, MAKEWPARAM(IDM_MONITOR_REBOOT, 0), 0);
    return Settle(IDC_MONITOR_PORTS, timeoutMs);
}

bool MonitorWindow::Resize(int width, int height)
{
    return SetWindowPos(Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

bool MonitorWindow::Close(DWORD timeoutMs)
{
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
    return WaitForWindowGone(Handle(), timeoutMs);
}

HWND MonitorWindow::FindAnyBox(HWND main) const
{
    return FindBox(ProcessId(), std::vector<HWND>{main, Handle()});
}

}  // namespace driver
