// Text in code page 932 (Japanese), the 8-bit text of the device library, to
// and from UTF-16. The conversions write into the caller's buffer, so they are
// safe on any thread; each caller keeps its own limits. The lead-byte rule is
// here too, free of Windows headers, for the byte-level status decoding.
#pragma once

#include <cstddef>

namespace cp932 {

// The first byte of a double-byte character.
constexpr bool IsLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A byte that may follow a lead byte.
constexpr bool IsTrailByte(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// UTF-16 to code page 932: at most `capacity - 1` bytes and a zero, cut
// between characters. Best-fit characters convert as Windows converts them
// (U+00A5 to 0x5C); false, with `out` empty, when a character has no code page
// 932 form at all (Windows would put the default character) or `capacity` is 0.
bool FromWide(const wchar_t* text, char* out, size_t capacity);

// Code page 932 to UTF-16: at most `capacity - 1` units and a zero. The whole
// text is checked, also past the cut: false, with `out` empty, when it holds a
// byte sequence that is not valid code page 932, or `capacity` is 0.
bool ToWide(const char* text, wchar_t* out, size_t capacity);

}  // namespace cp932
