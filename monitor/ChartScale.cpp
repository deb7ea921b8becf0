#include "ChartScale.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>

namespace monitor {

bool IsPlottable(double value)
{
    return std::isfinite(value) && value >= 0;
}

double NiceCeiling(double value)
{
    if (!(value > 0) || !std::isfinite(value))
        return 1;
    // For 3200 the power is 1000; 1000 and 2000 are too small, so 5000 is returned. For 1.7e308
    // twice the power overflows to infinity, and the largest double is returned instead.
    double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 5.0, 10.0}) {
        // A little slack: 3000 must not become 5000 through rounding.
        if (value <= step * power * (1 + 1e-12))
            return std::isfinite(step * power) ? step * power : std::numeric_limits<double>::max();
    }
    return std::numeric_limits<double>::max();
}

std::wstring AxisLabel(double value)
{
    static const wchar_t* const kUnits[] = {L"", L"k", L"M", L"G", L"T", L"P", L"E"};
    constexpr int kUnitCount = static_cast<int>(sizeof(kUnits) / sizeof(kUnits[0]));
    wchar_t text[32];
    if (!std::isfinite(value)) {
        swprintf(text, 32, L"-");
        return text;
    }
    // 1500 is divided once and prints as "1.5k"; 999960 passes through 999.96 to 0.99996 and
    // prints as "1.0M".
    double shown = value;
    int unit = 0;
    // 999.96 would print as "1000.0": such a value takes the next unit.
    while (unit + 1 < kUnitCount && std::fabs(shown) >= 999.95) {
        shown /= 1000;
        ++unit;
    }
    // Still too large after the last unit: print the undivided value, since `shown` has lost its
    // factor.
    if (std::fabs(shown) >= 999.95)
        swprintf(text, 32, L"%.0e", value);
    else if (std::fabs(shown - std::round(shown)) < 1e-9 * std::max(1.0, std::fabs(shown)))
        swprintf(text, 32, L"%.0f%ls", shown, kUnits[unit]);
    else
        swprintf(text, 32, L"%.1f%ls", shown, kUnits[unit]);
    return text;
}

ChartTops TopsOf(const CSampleHistory& history, int port, int64_t start)
{
    double maxRate = 0;
    double maxPower = 0;
    for (size_t i = 0; i < history.Size(); ++i) {
        const MonitorSample& s = history.At(i);
        if (s.port != port || s.time.localSeconds < start)
            continue;
        for (double rate : {s.sendRate, s.recvRate})
            if (IsPlottable(rate))
                maxRate = std::max(maxRate, rate);
        if (IsPlottable(s.poePower))
            maxPower = std::max(maxPower, s.poePower);
    }
    return ChartTops{NiceCeiling(maxRate), NiceCeiling(maxPower)};
}

std::vector<ChartPoint> SeriesOf(const CSampleHistory& history, int port, double MonitorSample::*value, int64_t start,
                                 double top, int64_t gapSeconds)
{
    std::vector<ChartPoint> points;
    bool drawing = false;
    int64_t previous = 0;
    for (size_t i = 0; i < history.Size(); ++i) {
        const MonitorSample& s = history.At(i);
        if (s.port != port || s.time.localSeconds < start)
            continue;
        double v = s.*value;
        if (!IsPlottable(v)) {
            // The next plottable point then starts a new piece, however close in time it is.
            drawing = false;
            continue;
        }
        ChartPoint point;
        point.seconds = s.time.localSeconds;
        // Clamped as well: a top too small for the value can only come from
        // a caller's own scale, and the line stays between axis and top.
        point.fraction = top > 0 && std::isfinite(top) ? std::min(1.0, v / top) : 0;
        // `previous` counts only while `drawing` is set. With a gap of 26, points 20 seconds apart
        // are joined and points 30 apart are not.
        point.joined = drawing && s.time.localSeconds - previous <= gapSeconds;
        points.push_back(point);
        drawing = true;
        previous = s.time.localSeconds;
    }
    return points;
}

std::wstring ChartTitle(int port, std::wstring_view name)
{
    std::wstring title = L"ポート " + std::to_wstring(port);
    if (!name.empty())
        title += L"（" + std::wstring(name) + L"）";
    return title;
}

}  // namespace monitor
