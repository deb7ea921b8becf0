/*
 * Checks and cleans port names held as UTF-16, where a character above 0xFFFF takes two units.
 * PortNameProblem judges typed text without changing it, while CleanPortName accepts any text and
 * repairs it. Both use the same control character test and count code points, not units.
 */
#include "PortNameText.h"

namespace settings {

namespace {

bool IsControl(wchar_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

bool IsHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == 0x3000;  // the full-width space too
}

// Code points of a text whose surrogates are all paired.
size_t CodePoints(std::wstring_view text)
{
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i, ++count)
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            ++i;
    return count;
}

}  // namespace

const wchar_t* PortNameProblem(std::wstring_view typed)
{
    for (wchar_t c : typed)
        if (IsControl(c))
            return L"名前に制御文字（タブ、改行など）は使えません。";
    if (CodePoints(typed) > kMaxPortNameLength)
        return L"名前は 32 文字までです。";
    return nullptr;
}

std::wstring CleanPortName(std::wstring_view stored)
{
    std::wstring clean;
    size_t points = 0;
    // i counts units and points counts characters: 32 surrogate pairs are kept whole as 64 units.
    for (size_t i = 0; i < stored.size() && points < kMaxPortNameLength; ++i, ++points) {
        wchar_t c = stored[i];
        if (IsHighSurrogate(c) && i + 1 < stored.size() && IsLowSurrogate(stored[i + 1])) {
            clean += c;
            clean += stored[++i];
        } else {
            clean += IsControl(c) || IsHighSurrogate(c) || IsLowSurrogate(c) ? L' ' : c;
        }
    }
    // Trimming follows the cut, so leading blanks count towards the limit: 2 blanks and 32 letters
    // leave 30 letters.
    size_t first = 0;
    while (first < clean.size() && IsBlank(clean[first]))
        ++first;
    size_t last = clean.size();
    while (last > first && IsBlank(clean[last - 1]))
        --last;
    return clean.substr(first, last - first);
}

}  // namespace settings
