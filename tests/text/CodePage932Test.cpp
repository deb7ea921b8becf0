// Code page 932 to and from UTF-16 through Windows' conversion, into the
// caller's buffer: cuts between characters, and refuses what it cannot
// convert instead of sending a stand-in.
#include <gtest/gtest.h>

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
