// The texts every user of the one plain-number rule (formats/DecimalText.h)
// is tested with, so that the monitor, the command-line program's JSON and
// the agent's metrics are seen to agree: a plain decimal number is the JSON
// number grammar without exponent. Each user adds what it checks on top (not
// negative, representable) in its own test.
#pragma once

namespace plain_number_cases {

struct Case {
    const char* name;
    const char* text;
    bool number;
    double value;  // when a number
};

inline constexpr Case kCases[] = {
    {"Zero", "0", true, 0},
    {"Whole", "12", true, 12},
    {"MinusOne", "-1", true, -1},
    {"Half", "0.5", true, 0.5},
    {"NegativeFraction", "-0.25", true, -0.25},
    {"TrailingZero", "1.50", true, 1.5},
    {"MinusZero", "-0", true, 0},
    {"LeadingPoint", ".5", false, 0},
    {"MinusLeadingPoint", "-.5", false, 0},
    {"TrailingPoint", "5.", false, 0},
    {"Plus", "+1", false, 0},
    {"LeadingZero", "01", false, 0},
    {"MinusLeadingZero", "-01", false, 0},
    {"TwoZeros", "00", false, 0},
    {"Exponent", "1e3", false, 0},
    {"LeadingSpace", " 1", false, 0},
    {"TrailingSpace", "1 ", false, 0},
    {"NotANumber", "nan", false, 0},
    {"Infinity", "inf", false, 0},
    {"Empty", "", false, 0},
    {"MinusAlone", "-", false, 0},
    {"PointAlone", ".", false, 0},
    {"TwoPoints", "1.2.3", false, 0},
    {"TwoMinus", "--1", false, 0},
    {"Unit", "12W", false, 0},
    {"Comma", "1,5", false, 0},
    {"Hexadecimal", "0x10", false, 0},
    {"FullWidthDigits", "\xEF\xBC\x91\xEF\xBC\x92", false, 0},
    {"TwoTo64Less1", "18446744073709551615", true, 18446744073709551615.0},
    // A value the device client had to cut ends in its mark, U+2026.
    {"CutByTheClient", "123456789012345678901234567890\xE2\x80\xA6", false, 0},
};

}  // namespace plain_number_cases
