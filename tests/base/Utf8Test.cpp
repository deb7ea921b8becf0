// UTF-8 to and from UTF-16 through Windows: Japanese, characters beyond the
// basic plane, lone surrogates and bytes that are not UTF-8, and the strict
// conversion into a caller's buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "Utf8.h"

namespace {

// std::wstring and std::string carry their length, so a case can hold a zero character in the
// middle.
struct WideCase {
    const char* name;
    std::wstring wide;
    std::string utf8;
};

class Utf8FromWideTest : public ::testing::TestWithParam<WideCase> {};

TEST_P(Utf8FromWideTest, GivesValidUtf8)
{
    const WideCase& c = GetParam();
    EXPECT_EQ(c.utf8, utf8::FromWide(c.wide));
}

// Arrays of units, because a universal character name may not name a surrogate. They have no
// closing zero, so the cases below pass the length 2 explicitly.
const wchar_t kHighThenA[] = {0xD800, L'a'};
const wchar_t kLowAtEnd[] = {L'a', 0xDC00};
// Both are surrogates, but low before high makes no pair, so each becomes its own replacement
// character.
const wchar_t kReversedPair[] = {0xDC00, 0xD800};
// U+1F600 takes two UTF-16 units and four UTF-8 bytes. Each lone surrogate turns into U+FFFD, the
// bytes EF BF BD. The "a" after one stands in a separate literal, since a hex escape would
// otherwise swallow it as another digit.
const WideCase kWideCases[] = {
    {"Empty", L"", ""},
    {"Ascii", L"up", "up"},
    {"Japanese", L"正常", "\xE6\xAD\xA3\xE5\xB8\xB8"},
    {"BeyondTheBasicPlane", L"\U0001F600", "\xF0\x9F\x98\x80"},
    {"LoneHighSurrogate", std::wstring(kHighThenA, 2),
     "\xEF\xBF\xBD"
     "a"},
    {"LoneLowSurrogateAtTheEnd", std::wstring(kLowAtEnd, 2), "a\xEF\xBF\xBD"},
    {"ReversedPair", std::wstring(kReversedPair, 2), "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"ZeroInsideTheText", std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
};

INSTANTIATE_TEST_SUITE_P(Texts, Utf8FromWideTest, ::testing::ValuesIn(kWideCases),
                         [](const ::testing::TestParamInfo<WideCase>& info) { return info.param.name; });

TEST(Utf8ToWideTest, ValidTextComesBackAndInvalidBytesBecomeReplacements)
{
    for (const WideCase& c : kWideCases) {
        // Looks for the two surrogate values the lone cases use. The pair for U+1F600 is D83D
        // DE00, which matches neither, so that case is still converted back. A new lone case with
        // another value has to be added to this set.
        if (c.wide.find_first_of(std::wstring{0xD800, 0xDC00}) != std::wstring::npos)
            continue;  // a lone surrogate does not come back
        EXPECT_EQ(c.wide, utf8::ToWide(c.utf8)) << c.name;
    }
    // FF occurs nowhere in UTF-8. It alone is replaced, and the text on both sides of it is kept.
    EXPECT_EQ(L"a\xFFFD"
              L"b",
              utf8::ToWide("a\xFF"
                           "b"));
}

TEST(Utf8ToWideBufferTest, WholeTextOrNothing)
{
    const std::string japanese = "\xE6\xAD\xA3\xE5\xB8\xB8";  // two units
    // The capacity counts the closing zero: two units need 3, so 2 is one too few.
    struct {
        const char* name;
        std::string text;
        size_t capacity;
        bool ok;
        std::wstring written;
    } cases[] = {
        {"FitsExactly", japanese, 3, true, L"正常"},
        {"OneUnitTooFew", japanese, 2, false, L""},
        {"Empty", "", 1, true, L""},
        {"NotUtf8", "ab\xFF", 8, false, L""},
        {"CutSequence", "a\xE6\xAD", 8, false, L""},
        {"NoRoomAtAll", "a", 0, false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No case may give a capacity above 8, the real size of this buffer.
        wchar_t buffer[8];
        // The filler shows which units the call wrote and which it left alone.
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        EXPECT_EQ(c.ok, utf8::ToWide(c.text, buffer, c.capacity));
        if (c.capacity == 0) {
            // With no room even for a closing zero the buffer must stay untouched. It also has no
            // end to read up to, so the text comparison below is skipped.
            EXPECT_EQ(L'#', buffer[0]) << "nothing written";
            continue;
        }
        EXPECT_EQ(c.written, std::wstring(buffer));
        if (!c.ok) {
            // A password that did not fit leaves no part of itself behind.
            for (size_t i = 0; i < c.capacity; ++i)
                EXPECT_EQ(L'\0', buffer[i]) << i;
        }
    }
}

TEST(Utf8FromWideBufferTest, WholeTextOrNothing)
{
    // Here the capacity counts bytes: six and a zero make 7.
    const std::wstring japanese = L"正常";  // six bytes
    struct {
        const char* name;
        std::wstring text;
        size_t capacity;
        bool ok;
        std::string written;
    } cases[] = {
        {"FitsExactly", japanese, 7, true, "\xE6\xAD\xA3\xE5\xB8\xB8"},
        {"OneByteTooFew", japanese, 6, false, ""},
        {"Empty", L"", 1, true, ""},
        {"LoneSurrogate", std::wstring(kHighThenA, 2), 8, false, ""},
        {"NoRoomAtAll", L"a", 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[8];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        // Unlike the std::string form, this one refuses a lone surrogate. With a replacement the
        // text would need 3 + 1 + 1 = 5 bytes, so the 8 given are enough and lack of room is not
        // the reason.
        EXPECT_EQ(c.ok, utf8::FromWide(c.text, buffer, c.capacity));
        if (c.capacity == 0) {
            EXPECT_EQ('#', buffer[0]) << "nothing written";
            continue;
        }
        EXPECT_EQ(c.written, std::string(buffer));
        if (!c.ok) {
            // The whole capacity must be zeroed, not just the first byte, so that no converted
            // part stays behind the terminator.
            for (size_t i = 0; i < c.capacity; ++i)
                EXPECT_EQ('\0', buffer[i]) << i;
        }
    }
}

TEST(Utf8IsValidTest, TellsUtf8FromOtherBytes)
{
    // 90 is a continuation byte and cannot start a character, so the code page 932 text fails at
    // once. ED A0 80 has the form of a three-byte sequence but decodes to D800, a surrogate, which
    // UTF-8 does not allow.
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"Empty", "", true},
        {"Ascii", "Interval=15", true},
        {"Japanese", "\xE6\xAD\xA3\xE5\xB8\xB8", true},
        {"CodePage932", "\x90\xB3\x8F\xED", false},
        {"CutSequence", "a\xE6\xAD", false},
        {"EncodedSurrogate", "\xED\xA0\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, utf8::IsValid(c.bytes)) << c.name;
}

}  // namespace
