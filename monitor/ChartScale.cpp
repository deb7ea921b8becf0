#include "ChartScale.h"

#include <cmath>
#include <cwchar>

double NiceCeiling(double value)
{
    if (!(value > 0) || std::isinf(value))
        return 1;
    double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 5.0, 10.0}) {
        // A little slack: 3000 must not become 5000 through rounding.
        if (value <= step * power * (1 + 1e-12))
            return step * power;
    }
    return 10 * power;
}

std::wstring AxisLabel(double value)
{
    const wchar_t* unit = L"";
    double shown = value;
    if (std::fabs(value) >= 1e6) {
        shown = value / 1e6;
        unit = L"M";
    } else if (std::fabs(value) >= 1e3) {
        shown = value / 1e3;
        unit = L"k";
    }
    wchar_t text[32];
    if (std::fabs(shown - std::round(shown)) < 1e-9)
        swprintf(text, 32, L"%.0f%ls", shown, unit);
    else
        swprintf(text, 32, L"%.1f%ls", shown, unit);
    return text;
}
