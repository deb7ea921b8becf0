#include "ChartView.h"

#include <cmath>
#include <cwchar>
#include <string>

#include "Application.h"
#include "ChartScale.h"
#include "Dpi.h"
#include "ScopedHandle.h"

namespace monitor {

namespace {

// Pixels at 96 DPI, scaled to the window's DPI as the chart is drawn; the
// font is the monitor's, which already follows the DPI.
constexpr int kMarginLeft = 64;
constexpr int kMarginRight = 48;
constexpr int kMarginTop = 24;
constexpr int kMarginBottom = 22;
constexpr int kGridLines = 5;  // ceilings of 1, 2 or 5 divide into round steps
constexpr int kLabelStepSeconds = 120;

struct Series {
    double MonitorSample::*value;
    const wchar_t* legend;
    COLORREF colour;
    bool rightAxis;
};

const Series kSeries[] = {
    {&MonitorSample::sendRate, L"送信(bps)", RGB(0x1F, 0x5F, 0xC8), false},
    {&MonitorSample::recvRate, L"受信(bps)", RGB(0x2E, 0x9E, 0x3A), false},
    {&MonitorSample::poePower, L"PoE電力(W)", RGB(0xE0, 0x7A, 0x10), true},
};

void DrawText(HDC dc, int x, int y, const std::wstring& text, UINT align)
{
    SetTextAlign(dc, align);
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

}  // namespace

bool CChartView::RegisterClass()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (GetClassInfoExW(dlg::CApplication::ResourceInstance(), kClassName, &wc))
        return true;
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &CChartView::WindowProc;
    wc.hInstance = dlg::CApplication::ResourceInstance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    // No background brush: the whole client is painted from the bitmap.
    return RegisterClassExW(&wc) != 0;
}

void CChartView::Attach(HWND hwnd)
{
    m_hWnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void CChartView::Show(const CSampleHistory* history, int port, int intervalSeconds)
{
    m_history = history;
    m_port = port;
    m_intervalSeconds = intervalSeconds;
    if (m_hWnd)
        InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CALLBACK CChartView::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CChartView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // painted whole in WM_PAINT
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        RECT client;
        GetClientRect(hwnd, &client);
        {
            // Ends in reverse: the bitmap is deselected, deleted, then the DC.
            base::ScopedMemoryDc memory(CreateCompatibleDC(dc));
            base::ScopedBitmap bitmap(
                CreateCompatibleBitmap(dc, client.right > 0 ? client.right : 1, client.bottom > 0 ? client.bottom : 1));
            base::CGdiSelection selectedBitmap(memory.get(), bitmap.get());
            FillRect(memory.get(), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            if (self)
                self->Paint(memory.get(), client);
            BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_NCDESTROY:
        if (self)
            self->m_hWnd = nullptr;
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CChartView::Paint(HDC dc, const RECT& client) const
{
    const dlg::CPixelScale px(m_hWnd);
    base::CGdiSelection selectedFont(dc, m_font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0x30, 0x30, 0x30));
    RECT plot{px.X(kMarginLeft), px.Y(kMarginTop), client.right - px.X(kMarginRight),
              client.bottom - px.Y(kMarginBottom)};
    if (plot.right - plot.left < px.X(40) || plot.bottom - plot.top < px.Y(30))
        return;

    // The time window: ten minutes up to the newest sample of any port.
    int64_t end = 0;
    bool any = m_history && m_history->Size() > 0;
    if (any)
        end = m_history->At(m_history->Size() - 1).time.localSeconds;
    int64_t start = end - kHistorySeconds;

    // Automatic scales from the plottable values in view (ChartScale.cpp).
    ChartTops tops = any ? TopsOf(*m_history, m_port, start) : ChartTops{};
    double rateTop = tops.rate;
    double powerTop = tops.power;

    // Grid and value axes.
    // The pens outlive their selections, which end in reverse order.
    base::ScopedPen gridPen(CreatePen(PS_SOLID, px.X(1), RGB(0xE0, 0xE0, 0xE0)));
    base::ScopedPen axisPen(CreatePen(PS_SOLID, px.X(1), RGB(0x80, 0x80, 0x80)));
    base::CGdiSelection selectedGridPen(dc, gridPen.get());
    int height = plot.bottom - plot.top;
    int width = plot.right - plot.left;
    for (int k = 0; k <= kGridLines; ++k) {
        int y = plot.bottom - height * k / kGridLines;
        MoveToEx(dc, plot.left, y, nullptr);
        LineTo(dc, plot.right, y);
        DrawText(dc, plot.left - px.X(4), y - px.Y(6), AxisLabel(rateTop * k / kGridLines), TA_RIGHT | TA_TOP);
        DrawText(dc, plot.right + px.X(4), y - px.Y(6), AxisLabel(powerTop * k / kGridLines), TA_LEFT | TA_TOP);
    }
    DrawText(dc, plot.left - px.X(4), px.Y(4), L"bps", TA_RIGHT | TA_TOP);
    DrawText(dc, plot.right + px.X(4), px.Y(4), L"W", TA_LEFT | TA_TOP);

    // Time axis: clock labels on whole two-minute marks.
    if (any) {
        for (int64_t t =
                 start + (kLabelStepSeconds - ((start % kLabelStepSeconds) + kLabelStepSeconds) % kLabelStepSeconds) %
                             kLabelStepSeconds;
             t <= end; t += kLabelStepSeconds) {
            int x = plot.left + static_cast<int>((t - start) * width / kHistorySeconds);
            MoveToEx(dc, x, plot.top, nullptr);
            LineTo(dc, x, plot.bottom);
            DrawText(dc, x, plot.bottom + px.Y(3), ClockText(t).substr(0, 5), TA_CENTER | TA_TOP);
        }
    }
    base::CGdiSelection selectedAxisPen(dc, axisPen.get());
    MoveToEx(dc, plot.left, plot.top, nullptr);
    LineTo(dc, plot.left, plot.bottom);
    LineTo(dc, plot.right, plot.bottom);
    LineTo(dc, plot.right, plot.top - 1);

    // The lines: a value that is not plottable, or a missing answer, leaves
    // a gap; every point lies between the axis and the top.
    const int64_t gap = m_intervalSeconds * 5 / 2 + 1;
    for (const Series& series : kSeries) {
        if (!any)
            break;
        base::ScopedPen pen(CreatePen(PS_SOLID, px.X(2), series.colour));
        base::CGdiSelection selectedPen(dc, pen.get());
        double top = series.rightAxis ? powerTop : rateTop;
        for (const ChartPoint& point : SeriesOf(*m_history, m_port, series.value, start, top, gap)) {
            int x = plot.left + static_cast<int>((point.seconds - start) * width / kHistorySeconds);
            int y = plot.bottom - static_cast<int>(std::lround(point.fraction * height));
            if (point.joined) {
                LineTo(dc, x, y);
            } else {
                MoveToEx(dc, x, y, nullptr);
                LineTo(dc, x + 1, y);  // a lone point still shows
                MoveToEx(dc, x, y, nullptr);
            }
        }
    }

    // Legend across the top, with the port's number.
    int x = plot.left + px.X(8);
    wchar_t title[32];
    swprintf(title, 32, L"ポート %d", m_port);
    DrawText(dc, x, px.Y(4), title, TA_LEFT | TA_TOP);
    SIZE extent{};
    GetTextExtentPoint32W(dc, title, static_cast<int>(wcslen(title)), &extent);
    x += extent.cx + px.X(16);
    for (const Series& series : kSeries) {
        {
            base::ScopedPen pen(CreatePen(PS_SOLID, px.X(2), series.colour));
            base::CGdiSelection selectedPen(dc, pen.get());
            MoveToEx(dc, x, px.Y(11), nullptr);
            LineTo(dc, x + px.X(18), px.Y(11));
        }
        DrawText(dc, x + px.X(22), px.Y(4), series.legend, TA_LEFT | TA_TOP);
        GetTextExtentPoint32W(dc, series.legend, static_cast<int>(wcslen(series.legend)), &extent);
        x += px.X(22) + extent.cx + px.X(14);
    }
}

}  // namespace monitor
