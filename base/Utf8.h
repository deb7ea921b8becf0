// UTF-8 to and from UTF-16 through Windows (code page CP_UTF8): the one
// conversion of every program here (the monitor's CSV, the command-line
// program's streams, the agent's configuration, the project's library's login
// fields).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "Utf8Text.h"

namespace utf8 {

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD, so that the result is
// always valid UTF-8. Text of 2^31 units or more gives an empty string.
std::string FromWide(std::wstring_view text);

// UTF-16 to UTF-8 into the caller's buffer (for a password): at most
// `capacity - 1` bytes and a zero. False, with `out` empty, when `text` holds
// a lone surrogate, does not fit, or `capacity` is 0.
bool FromWide(std::wstring_view text, char* out, size_t capacity);

// UTF-8 to UTF-16. A byte sequence that is not UTF-8 becomes U+FFFD. Text of
// 2^31 bytes or more gives an empty string.
std::wstring ToWide(std::string_view text);

// UTF-8 to UTF-16 into the caller's buffer (for a password, which must not
// be left behind in a string's spare memory): at most `capacity - 1` units
// and a zero. False, with `out` empty, when `text` is not valid UTF-8, does
// not fit, or `capacity` is 0.
bool ToWide(std::string_view text, wchar_t* out, size_t capacity);

}  // namespace utf8
