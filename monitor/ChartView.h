// The monitor's chart: send and receive rate (bytes/s, left axis) and PoE
// power (W, right axis) of one port over the last ten minutes, drawn from the
// history. A window class of its own, painted through a memory bitmap so
// that it never flickers.
#pragma once

#include <windows.h>

#include "MonitorHistory.h"

namespace monitor {

class CChartView {
public:
    static constexpr const wchar_t* kClassName = L"ZentrovaMonitorChart";
    // Registers the window class once per process; templates name it.
    static bool RegisterClass();

    void Attach(HWND hwnd);
    HWND Handle() const { return m_hWnd; }
    void SetFont(HFONT font) { m_font = font; }
    // What to draw; the history stays the caller's. Repaints.
    void Show(const CSampleHistory* history, int port, int intervalSeconds);

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc, const RECT& client) const;

    HWND m_hWnd = nullptr;
    HFONT m_font = nullptr;
    const CSampleHistory* m_history = nullptr;
    int m_port = 1;
    int m_intervalSeconds = 2;
};

}  // namespace monitor
