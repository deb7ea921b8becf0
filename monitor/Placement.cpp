/*
 * Integer arithmetic that rescales saved figures between DPIs and brings a window rectangle into a
 * screen area.
 */
#include "Placement.h"

#include <algorithm>
#include <cstdint>

namespace monitor {

int ScaleFigure(int value, int fromDpi, int toDpi)
{
    if (fromDpi <= 0)
        return value;
    const int64_t product = static_cast<int64_t>(value) * toDpi;
    const int64_t half = fromDpi / 2;
    // Division truncates towards zero, so a negative product is rounded as its positive twin: 3
    // from 96 to 144 DPI gives (432 + 48) / 96 = 5, and -3 gives -5.
    const int64_t scaled = product >= 0 ? (product + half) / fromDpi : -((-product + half) / fromDpi);
    return static_cast<int>(std::clamp<int64_t>(scaled, INT32_MIN, INT32_MAX));
}

int FileDpi(std::optional<int> named, int openDpi)
{
    if (named && *named >= 48 && *named <= 960)
        return *named;
    return openDpi;
}

PixelRect FitIntoArea(PixelRect window, const PixelRect& area)
{
    const int width = std::min(std::max(0, window.Width()), std::max(0, area.Width()));
    const int height = std::min(std::max(0, window.Height()), std::max(0, area.Height()));
    // Needs area.right not below area.left; the width limit then keeps clamp's bounds in order.
    // Left 1800, width 400 in 0..1920 becomes 1520.
    const int left = std::clamp(window.left, area.left, area.right - width);
    const int top = std::clamp(window.top, area.top, area.bottom - height);
    return PixelRect{left, top, left + width, top + height};
}

}  // namespace monitor
