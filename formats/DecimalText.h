// The one rule for a plain decimal number, as the switch writes its values:
// the JSON number grammar without exponent. An optional minus sign, then "0"
// or a digit 1-9 followed by digits, then optionally a point and one or more
// digits: "12", "-1", "0.5", "-0.25". Nothing else: no plus sign, leading
// zero ("01"), bare point (".5", "5."), exponent, blank, unit, "nan" or
// "inf", and not the empty text. No length limit. Every program decides with
// it: the monitor (sorting, figures, chart, CSV), the command-line program
// (typed JSON, CSV) and the agent (metrics); a user that wants more (not
// negative, whole, representable) checks that on top. No Windows headers.
#pragma once

#include <cstddef>
#include <string_view>

namespace plain_number {

template <typename Char> bool IsDigit(Char c)
{
    return c >= Char('0') && c <= Char('9');
}

template <typename Char> bool IsPlainDecimal(std::basic_string_view<Char> text)
{
    size_t i = 0;
    if (i < text.size() && text[i] == Char('-'))
        ++i;
    if (i == text.size() || !IsDigit(text[i]))
        return false;
    if (text[i++] != Char('0'))
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    if (i == text.size())
        return true;
    if (text[i++] != Char('.') || i == text.size())
        return false;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i == text.size();
}

}  // namespace plain_number

inline bool IsPlainDecimal(std::string_view text)
{
    return plain_number::IsPlainDecimal(text);
}

inline bool IsPlainDecimal(std::wstring_view text)
{
    return plain_number::IsPlainDecimal(text);
}
