/*
 * Turns typed text into values and values into printable text. The functions share no state and
 * can be called in any order. The parsers compare against fixed spellings and report a mismatch
 * through their return value, while the text functions build a new string and leave their input
 * alone.
 */
#include "Values.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "DecimalText.h"

namespace cli {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

}  // namespace

std::optional<bool> ParseBoolean(std::string_view text)
{
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return std::nullopt;
}

std::string EscapeForText(std::string_view utf8)
{
    std::string shown;
    shown.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Unsigned matters here: where char is signed, bytes from 0x80 up would be negative and
        // pass the c < 0x20 test.
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // U+0080-U+009F: C2 80 to C2 9F in UTF-8.
        const bool c1 = c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c < 0x20 || c == 0x7F || c1) {
            // The increment consumes the second byte of the pair, so C2 85 comes out as \x85
            // alone.
            const unsigned code = c1 ? static_cast<unsigned char>(utf8[++i]) : c;
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", code);
            shown += escape;
        } else if (c == '\\' && i + 1 < utf8.size() &&
                   std::string_view("\\rntx").find(utf8[i + 1]) != std::string_view::npos) {
            shown += "\\\\";
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

bool IsYes(std::wstring_view answer)
{
    constexpr std::wstring_view kSpaces = L" \t\u3000";
    const size_t first = answer.find_first_not_of(kSpaces);
    if (first == std::wstring_view::npos)
        return false;
    // A non-space was found, so the length is at least 1: " y " gives first 1, last 1, length 1.
    answer = answer.substr(first, answer.find_last_not_of(kSpaces) - first + 1);
    if (answer == L"はい")
        return true;
    std::wstring lower(answer);
    for (wchar_t& c : lower)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return lower == L"y" || lower == L"yes";
}

std::string AsciiLowered(std::string_view text)
{
    std::string lower(text);
    // Bytes of multi-byte UTF-8 characters lie outside A-Z and pass unchanged.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

}  // namespace cli
