#include "ChartView.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>

#include "Application.h"
#include "ChartScale.h"
#include "ChartTime.h"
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

// One line of the chart: the sample member it plots, its legend text and colour, and whether it is
// measured on the right-hand axis (power) or the left-hand one (rates).
struct Series {
    double MonitorSample::*value;
    const wchar_t* legend;
    COLORREF colour;
    bool rightAxis;
};

// The order here is both the drawing order, later lines covering earlier ones, and the legend's
// order from left to right.
const Series kSeries[] = {
    {&MonitorSample::sendRate, L"送信(bps)", RGB(0x1F, 0x5F, 0xC8), false},
    {&MonitorSample::recvRate, L"受信(bps)", RGB(0x2E, 0x9E, 0x3A), false},
    {&MonitorSample::poePower, L"PoE電力(W)", RGB(0xE0, 0x7A, 0x10), true},
};

// `x` is the left edge, right edge or centre of the text, depending on `align`. The alignment
// stays set in the DC, so it is set anew for each text.
void DrawText(HDC dc, int x, int y, const std::wstring& text, UINT align)
{
    SetTextAlign(dc, align);
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
}

int TextWidth(HDC dc, const std::wstring& text)
{
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    return extent.cx;
}

}  // namespace

bool CChartView::RegisterClass()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // A class that is already registered counts as success, so this may be called more than once.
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

// The window keeps a bare pointer to this object, so the object must stay at its address for as
// long as the window can receive messages.
void CChartView::Attach(HWND hwnd)
{
    m_hWnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void CChartView::Show(const CSampleHistory* history, int port, const std::wstring& name, int intervalSeconds)
{
    m_history = history;
    m_port = port;
    m_intervalSeconds = intervalSeconds;
    if (m_hWnd) {
        // The title is the window's text, so that it is read as any control's.
        SetWindowTextW(m_hWnd, ChartTitle(port, name).c_str());
        InvalidateRect(m_hWnd, nullptr, FALSE);
    }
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
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int lineHeight = metrics.tmHeight;

    // The time window: from the oldest sample held to the newest, at most ten
    // minutes (ChartTime.cpp), so a chart just opened is not empty.
    const bool any = m_history && m_history->Size() > 0;
    const TimeAxis axis =
        any ? TimeAxisOf(m_history->At(0).time.localSeconds, m_history->At(m_history->Size() - 1).time.localSeconds)
            : TimeAxis{0, kShortestChartSeconds};

    // Automatic scales from the plottable values in view (ChartScale.cpp).
    ChartTops tops = any ? TopsOf(*m_history, m_port, axis.start) : ChartTops{};
    double rateTop = tops.rate;
    double powerTop = tops.power;
    std::wstring rateLabels[kGridLines + 1];
    std::wstring powerLabels[kGridLines + 1];
    int rateLabelWidth = TextWidth(dc, L"bps");
    int powerLabelWidth = TextWidth(dc, L"W");
    for (int k = 0; k <= kGridLines; ++k) {
        rateLabels[k] = AxisLabel(rateTop * k / kGridLines);
        powerLabels[k] = AxisLabel(powerTop * k / kGridLines);
        rateLabelWidth = std::max(rateLabelWidth, TextWidth(dc, rateLabels[k]));
        powerLabelWidth = std::max(powerLabelWidth, TextWidth(dc, powerLabels[k]));
    }

    // Margins from the font: the value labels beside the plot, centred on
    // their grid lines, the legend above the top one's half line and the
    // time labels below the plot, so that no two texts meet at any DPI.
    const int legendTop = px.Y(4);
    RECT plot{std::max(px.X(kMarginLeft), rateLabelWidth + px.X(8)),
              std::max(px.Y(kMarginTop), legendTop + lineHeight + lineHeight / 2 + px.Y(4)),
              client.right - std::max(px.X(kMarginRight), powerLabelWidth + px.X(8)),
              client.bottom - std::max(px.Y(kMarginBottom), lineHeight + px.Y(6))};
    if (plot.right - plot.left < px.X(40) || plot.bottom - plot.top < px.Y(30))
        return;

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
        DrawText(dc, plot.left - px.X(4), y - lineHeight / 2, rateLabels[k], TA_RIGHT | TA_TOP);
        DrawText(dc, plot.right + px.X(4), y - lineHeight / 2, powerLabels[k], TA_LEFT | TA_TOP);
    }
    DrawText(dc, plot.left - px.X(4), legendTop, L"bps", TA_RIGHT | TA_TOP);
    DrawText(dc, plot.right + px.X(4), legendTop, L"W", TA_LEFT | TA_TOP);

    // Time axis: clock labels on whole steps that fit the span, each wholly
    // under the plot.
    if (any) {
        for (const TimeLabel& label :
             TimeLabelsOf(axis, plot.left, width, TextWidth(dc, L"00:00:00"), TextWidth(dc, L"00:00"))) {
            MoveToEx(dc, label.x, plot.top, nullptr);
            LineTo(dc, label.x, plot.bottom);
            DrawText(dc, label.x, plot.bottom + px.Y(3), label.text, TA_CENTER | TA_TOP);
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
        for (const ChartPoint& point : SeriesOf(*m_history, m_port, series.value, axis.start, top, gap)) {
            int x = TimeToX(axis, point.seconds, plot.left, width);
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

    // Legend across the top, after the title (the port and its name).
    int x = plot.left + px.X(8);
    wchar_t title[128] = {};
    GetWindowTextW(m_hWnd, title, 128);
    DrawText(dc, x, legendTop, title, TA_LEFT | TA_TOP);
    x += TextWidth(dc, title) + px.X(16);
    const int legendLineY = legendTop + lineHeight / 2;
    for (const Series& series : kSeries) {
        {
            base::ScopedPen pen(CreatePen(PS_SOLID, px.X(2), series.colour));
            base::CGdiSelection selectedPen(dc, pen.get());
            MoveToEx(dc, x, legendLineY, nullptr);
            LineTo(dc, x + px.X(18), legendLineY);
        }
        DrawText(dc, x + px.X(22), legendTop, series.legend, TA_LEFT | TA_TOP);
        x += px.X(22) + TextWidth(dc, series.legend) + px.X(14);
    }
}

}  // namespace monitor
