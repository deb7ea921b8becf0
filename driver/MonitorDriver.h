// The port monitor of Zentrova.exe, driven from another process: opened
// through the main window's window menu, its port table, status bar,
// interval and restart command, on top of the general window driver.
#pragma once

#include "ToolWindow.h"

#include <string>
#include <vector>

namespace driver {

// The monitor's title is this, then the switch's address.
extern const wchar_t kMonitorCaption[];
constexpr int kMonitorColumns = 13;
// Columns of the port table.
enum MonitorColumn {
    kPortColumn,
    kNameColumn,
    kLinkColumn,
    kSpeedColumn,
    kPowerColumn,
    kSendColumn,
    kRecvColumn,
    kSendRatioColumn,
    kRecvRatioColumn,
    kFailureColumn,
    kUpdatedColumn,
    kSendTotalColumn,
    kRecvTotalColumn
};
// Parts of the status bar: last scan, its duration, total PoE power, the
// failure of the last scan, the count of restart results.
enum MonitorPart { kScanPart, kDurationPart, kPowerPart, kFailurePart, kRestartPart };
// Items of the interval list: 1, 2, 5, 10 s.
constexpr int kIntervalSeconds[] = {1, 2, 5, 10};

// Chooses ポートモニター(&P)... in the main window's window menu (with the address,
// login and model the main window shows) and waits for the monitor; nullptr
// after `timeoutMs` or when the main window answered with a box instead.
HWND OpenMonitor(ToolWindow& tool, DWORD timeoutMs);

class MonitorWindow : public Window {
public:
    explicit MonitorWindow(HWND monitor);

    bool ReadStatus(MonitorPart part, std::wstring& text) { return ReadStatusPart(IDC_MONITOR_STATUS, part, text); }
    // Waits until the scan part shows another text than `before`: a full
    // scan has been reported since. The new text in `scan`.
    bool WaitForScan(const std::wstring& before, DWORD timeoutMs, std::wstring& scan);
    // Waits for the next full scan after this call.
    bool WaitForNextScan(DWORD timeoutMs);
    bool ReadRows(std::vector<std::vector<std::wstring>>& rows) { return ReadListRows(IDC_MONITOR_PORTS, rows); }
    // The notices below the chart (restart results, outages, faults that
    // came and went), one a line, the newest first; none while it is hidden.
    bool ReadNotices(std::vector<std::wstring>& lines);
    // One of kIntervalSeconds, as the operator picks it from the list.
    bool ChooseInterval(int seconds);
    // Selects the port's row (wherever a sort put it) and chooses
    // リブート... as its context menu would; the outcome is normally the
    // restart question.
    Outcome AskRestart(int port, DWORD timeoutMs);
    // Sizes the window as the operator would by dragging its frame.
    bool Resize(int width, int height);
    // Closes the monitor as its close box does; true once it has gone.
    bool Close(DWORD timeoutMs);
    // Any dialog box of the tool's process other than its main window
    // `main` and this monitor, hidden ones included; nullptr if none.
    HWND FindAnyBox(HWND main) const;
};

}  // namespace driver
