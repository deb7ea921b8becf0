/*
 * Turns the switch's number texts into short display texts. Rates and power pass one shared check
 * first, and a text it refuses comes back as an empty string, which callers can tell from a real
 * zero.
 */
#include "Figures.h"

#include <cmath>
#include <cwchar>

#include "DecimalText.h"

namespace figures {

namespace {

// The value of a plain decimal text that is finite and not negative.
bool NonNegativeValue(const std::wstring& text, double& value)
{
    // The decimal check refuses empty text, so text[0] exists; "-0" is refused as well.
    if (!IsPlainDecimal(text) || text[0] == L'-')
        return false;
    value = wcstod(text.c_str(), nullptr);
    // A very long run of digits overflows to infinity and is refused here.
    return std::isfinite(value);
}

}  // namespace

std::wstring BitRateText(const std::wstring& bytesPerSecond)
{
    double bytes = 0;
    if (!NonNegativeValue(bytesPerSecond, bytes))
        return std::wstring();
    double bits = bytes * 8;
    wchar_t text[64];
    if (std::round(bits) < 1000) {
        swprintf(text, 64, L"%.0f bps", bits);
        return text;
    }
    static const wchar_t* const kUnits[] = {L"kbps", L"Mbps", L"Gbps"};
    double scaled = bits;
    for (const wchar_t* unit : kUnits) {
        scaled /= 1000;
        bool last = unit == kUnits[2];
        // Tests the figure as it will be printed: 999960 bps scales to 999.96, rounds to 1000.0
        // and moves on to "1.0 Mbps".
        if (std::round(scaled * 10) / 10 < 1000 || last) {
            // Beyond a million Gbps (a hostile value) "%.1f" would run long.
            swprintf(text, 64, scaled < 1e6 ? L"%.1f %ls" : L"%.4g %ls", scaled, unit);
            return text;
        }
    }
    return std::wstring();
}

std::wstring OneDecimalText(double value)
{
    wchar_t text[48];
    swprintf(text, 48, value < 1e9 ? L"%.1f" : L"%.4g", value);
    return text;
}

std::wstring PowerText(const std::wstring& watts)
{
    double value = 0;
    return NonNegativeValue(watts, value) ? OneDecimalText(value) : std::wstring();
}

bool IsPlainCount(const std::wstring& text)
{
    // The digit search drops the sign and point that IsPlainDecimal allows.
    return text.size() <= 20 && IsPlainDecimal(text) && text.find_first_not_of(L"0123456789") == std::wstring::npos;
}

}  // namespace figures
