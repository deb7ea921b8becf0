// UTF-8 text as the bytes of a Windows code page, for a reader that decodes
// its input with that code page (a shell, a script, a spreadsheet).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace base {

// What becomes of a character the code page cannot hold.
enum class Unheld {
    kQuestionMark,  // "?" (and best-fit characters as Windows fits them): text for a person
    kJsonEscape,    // "\uXXXX" (a pair for a character past U+FFFF), no best fit: JSON stays lossless and valid
};

// The UTF-8 text in code page `codePage`; CP_UTF8 gives it back as it is.
// kJsonEscape is for JSON text only, where characters outside ASCII stand
// only inside strings.
std::string ToCodePage(std::string_view utf8, UINT codePage, Unheld unheld);

}  // namespace base
