#include "TextConversion.h"

#include <clocale>

#include "CodePage932.h"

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
    cp932::FromWide(text, g_ansiResult, kConversionBufferSize);
    return g_ansiResult;
}

const wchar_t* AnsiToWide(const char* text)
{
    SelectJapaneseLocale();
    cp932::ToWide(text, g_wideResult, kConversionBufferSize);
    return g_wideResult;
}
