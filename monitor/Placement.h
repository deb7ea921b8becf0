// Where the monitor opens: its figures are kept in the settings file in
// 96-DPI units and scaled to the DPI it opens at, and the window is moved
// and shrunk, as Windows programs do, so that it lies wholly on the work area
// of one screen. No Windows headers, so that it is tested natively.
#pragma once

#include <optional>

namespace monitor {

constexpr int kUnitDpi = 96;

// A rectangle in pixels, right and bottom exclusive.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// `value` in pixels at `fromDpi`, in pixels at `toDpi`, to the nearest pixel
// (halves away from zero, as MulDiv rounds).
int ScaleFigure(int value, int fromDpi, int toDpi);

// The DPI a file's figures were written at: files that name none were written
// by an earlier version in pixels of the screen it ran on, which is most
// likely the DPI the monitor opens at now (a DPI changes seldom), so they are
// read as that DPI's pixels: the window opens exactly as it was left.
// `named` is the file's GeometryDpi value, if any; a value that is not a
// DPI (below 48 or above 960) counts as none.
int FileDpi(std::optional<int> named, int openDpi);

// `window` moved, and shrunk where it is larger, so that it lies wholly in
// `area` (a screen's work area).
PixelRect FitIntoArea(PixelRect window, const PixelRect& area);

}  // namespace monitor
