// The number that a plain decimal text (DecimalText.h) carries, for the
// writers of typed JSON (the command-line program, the agent's status). No
// Windows headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace plain_number {

// A plain decimal number (formats/DecimalText.h: "12", "-1", "0.5"; not
// ".5", "01", "+1" or "1e3") that a JSON number carries as written: a whole
// number fits 64 bits (unsigned, or signed when negative), one with a point
// has at most 15 digits, so that a double holds it exactly (40 digits never
// become a rounded value).
struct PlainNumber {
    bool whole = false;
    bool negative = false;
    uint64_t integer = 0;       // when whole and not negative
    int64_t signedInteger = 0;  // when whole and negative
    double value = 0;           // always
};
std::optional<PlainNumber> ParsePlainNumber(std::string_view text);

}  // namespace plain_number
