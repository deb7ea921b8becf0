// The monitor's chart: send and receive rate (bytes/s, left axis) and PoE
// power (W, right axis) of one port over the last ten minutes (or the
// samples held, while fewer), drawn from the
// history. A window class of its own, painted through a memory bitmap so
// that it never flickers.
#pragma once

#include <windows.h>

#include <string>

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
    // What to draw, titled with the port and its name (empty without one);
    // the history stays the caller's. Repaints.
    void Show(const CSampleHistory* history, int port, const std::wstring& name, int intervalSeconds);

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
