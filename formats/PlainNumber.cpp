#include "PlainNumber.h"

#include <charconv>

#include "DecimalText.h"

namespace plain_number {

namespace {

// Digits a double keeps exactly, whatever they are.
constexpr size_t kExactDigits = 15;

}  // namespace

std::optional<PlainNumber> ParsePlainNumber(std::string_view text)
{
    if (!IsPlainDecimal(text))
        return std::nullopt;
    PlainNumber number;
    number.negative = text[0] == '-';
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (text.find('.') == std::string_view::npos) {
        std::from_chars_result result{};
        if (number.negative) {
            result = std::from_chars(first, last, number.signedInteger);
            number.value = static_cast<double>(number.signedInteger);
        } else {
            result = std::from_chars(first, last, number.integer);
            number.value = static_cast<double>(number.integer);
        }
        if (result.ec != std::errc() || result.ptr != last)
            return std::nullopt;
        number.whole = true;
        return number;
    }
    // The digits, without the point and the sign.
    if (text.size() - 1 - (number.negative ? 1 : 0) > kExactDigits)
        return std::nullopt;
    auto [end, error] = std::from_chars(first, last, number.value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return number;
}

}  // namespace plain_number
