/*
 * Converts UTF-8 text to a Windows code page by way of UTF-16. Characters the code page lacks
 * become question marks or JSON escapes, as the caller chooses.
 */
#include "CodePageText.h"

#include <cstdio>

#include "Utf8.h"

namespace base {

namespace {

std::string Convert(const wchar_t* wide, int units, UINT codePage, DWORD flags, BOOL* usedDefault)
{
    if (units == 0)
        return std::string();
    // The first call only measures, and it is also the one that reports whether a character was
    // replaced. A failure gives size 0 and so an empty string.
    int size = WideCharToMultiByte(codePage, flags, wide, units, nullptr, 0, "?", usedDefault);
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(codePage, flags, wide, units, &bytes[0], size, "?", nullptr);
    return bytes;
}

}  // namespace

std::string ToCodePage(std::string_view utf8, UINT codePage, Unheld unheld)
{
    // Returned early also because WideCharToMultiByte fails for CP_UTF8 when given a default
    // character.
    if (codePage == CP_UTF8)
        return std::string(utf8);
    const std::wstring wide = utf8::ToWide(utf8);
    if (unheld == Unheld::kQuestionMark)
        return Convert(wide.data(), static_cast<int>(wide.size()), codePage, 0, nullptr);

    // A best-fit character could turn into a JSON delimiter (U+00A5 into the
    // backslash of code page 932): none, and each unheld one escaped.
    BOOL usedDefault = FALSE;
    std::string whole =
        Convert(wide.data(), static_cast<int>(wide.size()), codePage, WC_NO_BEST_FIT_CHARS, &usedDefault);
    if (!usedDefault)
        return whole;
    std::string bytes;
    for (size_t i = 0; i < wide.size();) {
        const bool pair = i + 1 < wide.size() && IS_HIGH_SURROGATE(wide[i]) && IS_LOW_SURROGATE(wide[i + 1]);
        const int units = pair ? 2 : 1;
        BOOL unheldHere = FALSE;
        std::string one = Convert(&wide[i], units, codePage, WC_NO_BEST_FIT_CHARS, &unheldHere);
        if (unheldHere) {
            one.clear();
            for (int k = 0; k < units; ++k) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x",
                              static_cast<unsigned>(wide[i + static_cast<size_t>(k)]));
                one += escape;
            }
        }
        bytes += one;
        i += static_cast<size_t>(units);
    }
    return bytes;
}

}  // namespace base
