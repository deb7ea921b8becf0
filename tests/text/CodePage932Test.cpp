// Code page 932 to and from UTF-16 through Windows' conversion, into the
// caller's buffer: cuts between characters, and refuses what it cannot
// convert instead of sending a stand-in.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "CodePage932.h"

namespace {

constexpr size_t kBufferSize = 4096;

TEST(CodePage932Test, FromWideConvertsCutsToTheBufferAndRefusesUnrepresentableText)
{
    char out[kBufferSize];
    EXPECT_TRUE(cp932::FromWide(L"管理者", out, sizeof(out)));
    EXPECT_STREQ("\x8a\xc7\x97\x9d\x8e\xd2", out);

    std::wstring longText(5000, L'a');
    EXPECT_TRUE(cp932::FromWide(longText.c_str(), out, sizeof(out)));
    EXPECT_EQ(kBufferSize - 1, strlen(out));

    // A double-byte character that would be split at the cut is left out whole.
    char small[4];
    EXPECT_TRUE(cp932::FromWide(L"a管理", small, sizeof(small)));
    EXPECT_STREQ("a\x8a\xc7", small);

    strcpy(out, "left over");
    EXPECT_FALSE(cp932::FromWide(L"ok\U0001F600", out, sizeof(out)));
    EXPECT_STREQ("", out);
}

// Wine's code page 932 table lacks some of Windows' best-fit entries.
bool RunningUnderWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct FromWideCase {
    const char* name;
    const wchar_t* text;
    bool converted;
    const char* bytes;
    // Wine 8.0 has no best fit for U+301C (measured): it puts the default
    // character, so the conversion refuses the text there.
    bool refusedUnderWine = false;
};

// Best-fit characters go as Windows sends them; only a character that would
// become the default character is refused.
const FromWideCase kFromWideCases[] = {
    {"Kanji", L"管理者", true, "\x8a\xc7\x97\x9d\x8e\xd2"},
    {"YenSignBestFitsToBackslashByte", L"pw\u00A5", true, "pw\x5c"},
    {"WaveDashBestFitsToTheFullWidthTilde", L"a\u301Cb", true,
     "a\x81\x60"
     "b",
     true},
    {"FullWidthTildeIsItsOwnCharacter", L"\uFF5E", true, "\x81\x60"},
    {"EuroSignHasNoForm", L"pw\u20AC", false, ""},
    {"EmojiHasNoForm", L"ok\U0001F600", false, ""},
    {"HangulHasNoForm", L"\uD55C", false, ""},
};

class FromWideTest : public ::testing::TestWithParam<FromWideCase> {};

TEST_P(FromWideTest, ConvertsOrRefusesWhole)
{
    const FromWideCase& c = GetParam();
    char out[16];
    strcpy(out, "left over");
    if (c.refusedUnderWine && RunningUnderWine()) {
        EXPECT_FALSE(cp932::FromWide(c.text, out, sizeof(out))) << "Wine's table may have gained the entry";
        EXPECT_STREQ("", out);
        return;
    }
    EXPECT_EQ(c.converted, cp932::FromWide(c.text, out, sizeof(out)));
    EXPECT_STREQ(c.bytes, out);
}

INSTANTIATE_TEST_SUITE_P(Characters, FromWideTest, ::testing::ValuesIn(kFromWideCases),
                         [](const ::testing::TestParamInfo<FromWideCase>& info) { return info.param.name; });

TEST(CodePage932Test, ToWideConvertsCutsToTheBufferAndRefusesInvalidBytes)
{
    wchar_t out[kBufferSize];
    EXPECT_TRUE(cp932::ToWide("\x8a\xc7\x97\x9d\x8e\xd2", out, kBufferSize));
    EXPECT_STREQ(L"管理者", out);

    std::string longText(5000, 'b');
    EXPECT_TRUE(cp932::ToWide(longText.c_str(), out, kBufferSize));
    EXPECT_EQ(kBufferSize - 1, wcslen(out));

    // A lead byte without its trail byte, even past the cut, empties the result.
    std::string invalidAtEnd = longText + "\x82";
    EXPECT_FALSE(cp932::ToWide(invalidAtEnd.c_str(), out, kBufferSize));
    EXPECT_STREQ(L"", out);
}

}  // namespace
