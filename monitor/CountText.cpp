#include "CountText.h"

#include <windows.h>

#include "Figures.h"

namespace monitor {

namespace {

// LOCALE_SGROUPING ("3;0", "3;2;0", "3") as NUMBERFMTW.Grouping (3, 32, 30):
// a trailing ";0" repeats the last group, its absence means no repeat.
UINT GroupingOf(const wchar_t* text)
{
    UINT grouping = 0;
    bool repeats = false;
    for (const wchar_t* c = text; *c; ++c) {
        if (*c < L'0' || *c > L'9')
            continue;
        // With "3;2;0" the digits build 3, then 3 * 10 + 2 = 32, and this last 0 ends the loop
        // without being appended.
        if (*c == L'0' && c[1] == L'\0') {
            repeats = true;
            break;
        }
        grouping = grouping * 10 + static_cast<UINT>(*c - L'0');
    }
    return repeats ? grouping : grouping * 10;
}

}  // namespace

std::wstring GroupedCountText(const std::wstring& text)
{
    if (!figures::IsPlainCount(text))
        return text;
    wchar_t grouping[16] = {};
    wchar_t thousand[8] = {};
    wchar_t decimal[8] = {};
    if (!GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SGROUPING, grouping, 16) ||
        !GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, thousand, 8) ||
        !GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8))
        return text;
    // A count has no decimals, whatever the locale's usual number of them.
    NUMBERFMTW format{};
    format.NumDigits = 0;
    format.Grouping = GroupingOf(grouping);
    format.lpDecimalSep = decimal;
    format.lpThousandSep = thousand;
    format.NegativeOrder = 1;
    wchar_t grouped[64];
    if (GetNumberFormatEx(LOCALE_NAME_USER_DEFAULT, 0, text.c_str(), &format, grouped, 64) <= 0)
        return text;
    return grouped;
}

}  // namespace monitor
