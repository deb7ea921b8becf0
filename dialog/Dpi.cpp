#include "Dpi.h"

#include "ScopedHandle.h"

namespace dlg {

namespace {

// A dialog's base units for a font, as the dialog manager works them out: the
// average width of the 52 letters, rounded, and the font's height.
SIZE BaseUnits(HDC dc, HFONT font)
{
    base::CGdiSelection selected(dc, font);
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    TEXTMETRICW metrics{};
    if (!GetTextExtentPoint32W(dc, kLetters, 52, &extent) || !GetTextMetricsW(dc, &metrics))
        return {0, 0};
    return {(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

}  // namespace

int WindowDpi(HWND window)
{
    // GetDpiForWindow exists from Windows 10 1607 on; the program also runs
    // on older systems, where the window's DC tells the same for a program
    // aware of the system DPI. Wine 8.0 has both and they agree.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow && window) {
        UINT dpi = getDpiForWindow(window);
        if (dpi > 0)
            return static_cast<int>(dpi);
    }
    base::CWindowDc dc(window);
    int dpi = dc ? GetDeviceCaps(dc.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : 96;
}

CPixelScale::CPixelScale(int xNumerator, int xDenominator, int yNumerator, int yDenominator)
    : m_xNumerator(xNumerator), m_xDenominator(xDenominator), m_yNumerator(yNumerator), m_yDenominator(yDenominator)
{
}

CPixelScale::CPixelScale(HWND window)
{
    int dpi = WindowDpi(window);
    m_xNumerator = m_yNumerator = dpi;
}

CPixelScale CPixelScale::ForDialog(HWND dialog)
{
    int dpi = WindowDpi(dialog);
    CPixelScale byDpi(dpi, 96, dpi, 96);
    if (dpi == 96)
        return byDpi;
    // The dialog's font at this DPI, and the same font as 96 DPI would make it.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    if (!font || !GetObjectW(font, sizeof(logFont), &logFont))
        return byDpi;
    logFont.lfHeight = MulDiv(logFont.lfHeight, 96, dpi);
    logFont.lfWidth = MulDiv(logFont.lfWidth, 96, dpi);
    base::ScopedFont font96(CreateFontIndirectW(&logFont));
    base::CWindowDc dc(dialog);
    if (!font96 || !dc)
        return byDpi;
    SIZE now = BaseUnits(dc.get(), font);
    SIZE at96 = BaseUnits(dc.get(), font96.get());
    if (now.cx <= 0 || now.cy <= 0 || at96.cx <= 0 || at96.cy <= 0)
        return byDpi;
    return CPixelScale(static_cast<int>(now.cx), static_cast<int>(at96.cx), static_cast<int>(now.cy),
                       static_cast<int>(at96.cy));
}

void CPixelScale::MoveWindow(HWND window, int x, int y, int width, int height) const
{
    ::MoveWindow(window, X(x), Y(y), X(width), Y(height), TRUE);
}

}  // namespace dlg
