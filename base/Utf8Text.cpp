#include "Utf8Text.h"

#include <cstdint>

namespace utf8 {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// The length of the well-formed character at `at`, or 0 when none starts
// there; `prefix` is then how many bytes of it looked right (at least 1).
size_t CharacterAt(std::string_view text, size_t at, size_t* prefix)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    *prefix = 1;
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong form
        else if (lead == 0xED)
            high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (at + i >= text.size())
            return 0;
        const uint8_t next = byte(at + i);
        const bool fits = i == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
        if (!fits)
            return 0;
        *prefix = i + 1;
    }
    return length;
}

}  // namespace

bool IsValid(std::string_view text)
{
    size_t prefix = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = CharacterAt(text, at, &prefix);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string Repaired(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t prefix = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t length = CharacterAt(text, at, &prefix);
        if (length == 0) {
            out += kReplacement;
            at += prefix;
        } else {
            out.append(text.data() + at, length);
            at += length;
        }
    }
    return out;
}

}  // namespace utf8
