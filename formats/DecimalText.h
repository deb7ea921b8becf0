// What counts as a plain decimal number in a switch's answer: an optional
// minus sign, digits and at most one point ("12", "-3.5", "0.25", ".5").
// Nothing else: no plus sign, exponent, blank or unit. No Windows headers.
#pragma once

#include <cstddef>

template <typename Char> bool IsPlainDecimal(const Char* text, size_t length)
{
    size_t i = 0;
    if (i < length && text[i] == Char('-'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < length; ++i) {
        if (text[i] >= Char('0') && text[i] <= Char('9'))
            digits = true;
        else if (text[i] == Char('.') && !point)
            point = true;
        else
            return false;
    }
    return digits;
}
