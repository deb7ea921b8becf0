// Figures made readable for people (the port monitor's table, the agent's
// status page): rates in bits per second with a
// unit that fits, PoE power with one decimal, and which texts are plain
// counts for the platform's digit grouping. A value that is not a plain
// number is shown as it came. No Windows headers.
#pragma once

#include <string>

namespace figures {

// A rate the switch gives in bytes per second ("1250") as bits per second:
// "950 bps", "10.0 kbps", "12.5 Mbps", "1.0 Gbps" (1 kbps = 1000 bps). The
// unit is chosen after rounding, so 999 999 bps is "1.0 Mbps", not
// "1000.0 kbps"; beyond a million Gbps the figure takes an exponent. Empty
// when the text is not a plain decimal number that is not negative.
std::wstring BitRateText(const std::wstring& bytesPerSecond);

// "12.5" from "12.48"; from a billion on in exponent form ("1.845e+19"), so
// that the text stays short. The PoE cells and the status bar's total share it.
std::wstring OneDecimalText(double value);

// A PoE value for its cell: one decimal; empty when the text is not a plain
// decimal number that is not negative.
std::wstring PowerText(const std::wstring& watts);

// True for a count the platform may group: a plain decimal number
// (DecimalText.h) without sign or point, at most 20 digits (a 64-bit counter).
bool IsPlainCount(const std::wstring& text);

}  // namespace figures
