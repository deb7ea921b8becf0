// Pixel figures that follow the display. The program declares itself aware
// of the system DPI (resources/Zentrova.manifest), so Windows does not
// stretch its windows: every size it sets in pixels is written for 96 DPI and
// scaled here as it is set. At 96 DPI every figure stays exactly as written.
#pragma once

#include <windows.h>

namespace dlg {

// The DPI `window` is drawn at (the system DPI for this program); 96 when it
// cannot be told.
int WindowDpi(HWND window);

// Scales 96-DPI pixel figures, across (X) and down (Y).
class CPixelScale {
public:
    // 96 DPI: every figure as written.
    CPixelScale() = default;
    // The DPI `window` is drawn at: MulDiv(value, dpi, 96) both ways.
    explicit CPixelScale(HWND window);
    // For figures placed among a dialog template's controls: they grow as the
    // dialog's units do from 96 DPI to the window's DPI, so that they keep
    // their place among the template's controls. Usually that is the DPI's
    // ratio; a font whose size in pixels rounds up grows faster (see
    // docs/wine.md), and the template's controls with it.
    static CPixelScale ForDialog(HWND dialog);

    int X(int value) const { return MulDiv(value, m_xNumerator, m_xDenominator); }
    int Y(int value) const { return MulDiv(value, m_yNumerator, m_yDenominator); }
    // Moves `window` to a rectangle given in 96-DPI pixels of its parent's client area.
    void MoveWindow(HWND window, int x, int y, int width, int height) const;

private:
    CPixelScale(int xNumerator, int xDenominator, int yNumerator, int yDenominator);

    int m_xNumerator = 96;
    int m_xDenominator = 96;
    int m_yNumerator = 96;
    int m_yDenominator = 96;
};

}  // namespace dlg
