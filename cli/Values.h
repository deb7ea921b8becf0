// The command-line program's rules for the texts it reads and shows, free of
// Windows headers: how a number must look, how text output shows control characters, the answers to
// the restart question, and the address form it accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PlainNumber.h"

namespace cli {

// The number a plain decimal text carries (formats/PlainNumber.h).
using plain_number::ParsePlainNumber;
using plain_number::PlainNumber;

// "true" or "false" as the switch writes them; nothing else.
std::optional<bool> ParseBoolean(std::string_view text);

// A value made safe for one line of text output: control characters
// (U+0000-U+001F, U+007F-U+009F) become \r, \n, \t or \xHH, and a backslash
// that would read as the start of such an escape (before \, r, n, t or x) is
// doubled. Any other backslash stays, so a value without control characters
// reads as it is.
std::string EscapeForText(std::string_view utf8);

// The restart question's answer: y, yes or はい in any case, spaces around
// ignored; anything else (n, no, いいえ, nothing) is no.
bool IsYes(std::wstring_view answer);

// The text with ASCII letters in lower case: names typed in any case.
std::string AsciiLowered(std::string_view text);

}  // namespace cli
