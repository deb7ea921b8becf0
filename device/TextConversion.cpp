#include "TextConversion.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {
char g_ansiResult[kConversionBufferSize];
wchar_t g_wideResult[kConversionBufferSize];

void SelectJapaneseLocale()
{
    // Code page 932 for the whole process; the outcome is not tested.
    setlocale(LC_ALL, "jpn");
}
}  // namespace

const char* WideToAnsi(const wchar_t* text)
{
    SelectJapaneseLocale();
    memset(g_ansiResult, 0, sizeof(g_ansiResult));
    if (!text)
        return g_ansiResult;
    size_t written = wcstombs(g_ansiResult, text, kConversionBufferSize - 1);
    if (written == static_cast<size_t>(-1))
        memset(g_ansiResult, 0, sizeof(g_ansiResult));
    g_ansiResult[kConversionBufferSize - 1] = '\0';
    return g_ansiResult;
}

const wchar_t* AnsiToWide(const char* text)
{
    SelectJapaneseLocale();
    memset(g_wideResult, 0, sizeof(g_wideResult));
    if (!text)
        return g_wideResult;
    size_t written = mbstowcs(g_wideResult, text, kConversionBufferSize - 1);
    if (written == static_cast<size_t>(-1))
        memset(g_wideResult, 0, sizeof(g_wideResult));
    g_wideResult[kConversionBufferSize - 1] = L'\0';
    return g_wideResult;
}
