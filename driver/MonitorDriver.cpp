#include "MonitorDriver.h"

#include <cwchar>

namespace driver {

const wchar_t kMonitorCaption[] = L"ポートモニター - ";

namespace {

constexpr DWORD kPollMs = 50;

struct OtherDialog {
    DWORD pid;
    HWND except[2];
    HWND found;
};

BOOL CALLBACK FindOtherDialog(HWND hwnd, LPARAM param)
{
    auto* search = reinterpret_cast<OtherDialog*>(param);
    if (hwnd == search->except[0] || hwnd == search->except[1]) return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t className[16] = {};
    if (pid != search->pid || GetClassNameW(hwnd, className, 16) <= 0 || std::wcscmp(className, kDialogClass) != 0)
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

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
        if (HWND monitor = FindTopWindow(match)) return monitor;
        if (tool.FindOwnBox() || GetTickCount64() >= deadline) return nullptr;
        Sleep(kPollMs);
    }
}

MonitorWindow::MonitorWindow(HWND monitor) : Window(monitor)
{
    // The main dialog is a dialog of the same process: not one of our boxes.
    OwnBoxesOnly();
}

bool MonitorWindow::WaitForScan(const std::wstring& before, DWORD timeoutMs, std::wstring& scan)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (ReadStatus(kScanPart, scan) && scan != before) return true;
        if (GetTickCount64() >= deadline || !IsWindow(Handle())) return false;
        Sleep(kPollMs);
    }
}

bool MonitorWindow::WaitForNextScan(DWORD timeoutMs)
{
    std::wstring before, after;
    return ReadStatus(kScanPart, before) && WaitForScan(before, timeoutMs, after);
}

bool MonitorWindow::ChooseInterval(int seconds)
{
    for (int item = 0; item < static_cast<int>(sizeof kIntervalSeconds / sizeof kIntervalSeconds[0]); ++item)
        if (kIntervalSeconds[item] == seconds) return ChooseComboItem(IDC_MONITOR_INTERVAL, item);
    return false;
}

Outcome MonitorWindow::AskRestart(int port, DWORD timeoutMs)
{
    if (!SelectListRow(IDC_MONITOR_PORTS, port - 1)) return Outcome{};
    // The context menu's item arrives as this command.
    PostMessageW(Handle(), WM_COMMAND, MAKEWPARAM(IDM_MONITOR_REBOOT, 0), 0);
    return Settle(IDC_MONITOR_PORTS, timeoutMs);
}

bool MonitorWindow::Close(DWORD timeoutMs)
{
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
    return WaitForWindowGone(Handle(), timeoutMs);
}

HWND MonitorWindow::FindAnyBox(HWND main) const
{
    OtherDialog search{ProcessId(), {main, Handle()}, nullptr};
    EnumWindows(FindOtherDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace driver
