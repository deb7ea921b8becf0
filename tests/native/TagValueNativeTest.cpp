// The tag search built natively under AddressSanitizer and
// UndefinedBehaviorSanitizer: bounds at the value buffer and the tag buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TagValue.h"

namespace {

std::string Repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// All of a literal's bytes, zero bytes included.
template <size_t N> std::string Bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

struct TagCase {
    const char* name;
    std::string answer;
    std::string element;
    std::string value;
};

class TagValueTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagValueTest, ValueIsTheBytesBetweenTheFirstTags)
{
    const TagCase& c = GetParam();
    // A heap copy with no slack, so that reading one byte too far is caught.
    char* answer = new char[c.answer.size() + 1];
    memcpy(answer, c.answer.c_str(), c.answer.size() + 1);
    const char* value = status::GetTagValue(answer, c.answer.size(), c.element.c_str());
    EXPECT_EQ(c.value, value);
    EXPECT_LE(strlen(value), status::kTagValueSize - 1);
    // Read as a C string, an answer without zero bytes gives the same value.
    if (c.answer.find('\0') == std::string::npos)
        EXPECT_EQ(c.value, status::GetTagValue(answer, c.element.c_str()));
    delete[] answer;
}

const TagCase kTagCases[] = {
    {"Plain", "<a>xyz</a>", "a", "xyz"},
    {"ValueCutAt15", "<a>0123456789abcdefgh</a>", "a", "0123456789abcde"},
    {"OpeningTagAtEndOfText", "<a>", "a", ""},
    {"ClosingTagOnly", "</a>", "a", ""},
    {"ClosingBeforeOpening", "</a><a>1", "a", ""},
    {"ClosingBeforeOpeningWithLaterClose", "</a><a>1</a>", "a", ""},
    {"NameOf60BytesIsSearched", "<" + std::string(60, 'n') + ">v</" + std::string(60, 'n') + ">", std::string(60, 'n'),
     "v"},
    {"NameOf61BytesCannotFormItsTags", "<" + std::string(61, 'n') + ">v</" + std::string(61, 'n') + ">",
     std::string(61, 'n'), ""},
    {"EmptyAnswer", "", "id", ""},
    // Code page 932: the cut falls between characters, never inside one.
    {"LeadByteAtCutIsDropped", "<a>01234567890123\x90\xb3</a>", "a", "01234567890123"},
    {"LeadByteAtCutWithoutTrailByteIsKept", "<a>01234567890123\x90\x0a</a>", "a", "01234567890123\x90"},
    // 0x81 is a lead byte and a trail byte: characters are counted from the
    // start, so the trail byte 0x81 at byte 15 ends a whole character.
    {"TrailByteInLeadRangeEndsACharacter", "<a>A" + Repeat("\x90\x81", 8) + "</a>", "a", "A" + Repeat("\x90\x81", 7)},
    // A zero byte inside the answer: the value holding it is invalid, the
    // elements after it are still found.
    {"ZeroByteEmptiesItsOwnValue", Bytes("<a>1\0 2</a><b>fault</b>"), "a", ""},
    {"ZeroByteLeavesTheNextValue", Bytes("<a>1\0 2</a><b>fault</b>"), "b", "fault"},
    {"ZeroByteBetweenElements", Bytes("<a>x</a>\0<b>y</b>"), "b", "y"},
    {"ZeroByteBeyondTheCutStillEmpties", Bytes("<a>0123456789abcdef\0</a>"), "a", ""},

};

INSTANTIATE_TEST_SUITE_P(Cases, TagValueTest, ::testing::ValuesIn(kTagCases),
                         [](const ::testing::TestParamInfo<TagCase>& info) { return info.param.name; });

// The same search with the caller's cap: the device client reads values
// whole into 63 bytes (31 double-byte characters and a zero), the dialog
// keeps its 15 bytes.
struct CopyCase {
    const char* name;
    std::string answer;
    size_t size;
    std::string value;
    bool whole;
};

class CopyTagValueTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyTagValueTest, CopiesWithinTheCapAndSaysWhetherItCut)
{
    const CopyCase& c = GetParam();
    // Buffers with no slack on either side, so that a write or read one byte
    // too far is caught.
    char* answer = new char[c.answer.size() + 1];
    memcpy(answer, c.answer.c_str(), c.answer.size() + 1);
    char* out = new char[c.size];
    memset(out, 'Z', c.size);
    EXPECT_EQ(c.whole, status::CopyTagValue(answer, c.answer.size(), "a", out, c.size));
    EXPECT_EQ(c.value, std::string(out));
    EXPECT_LT(strlen(out), c.size);
    delete[] out;
    delete[] answer;
}

const std::string k2To64Less1 = "18446744073709551615";

const CopyCase kCopyCases[] = {
    {"TwentyDigitsWhole", "<a>" + k2To64Less1 + "</a>", 63, k2To64Less1, true},
    {"TwentyOneDigitsWhole", "<a>" + k2To64Less1 + "0</a>", 63, k2To64Less1 + "0", true},
    {"TwentyOneDigitsCutAtTheDialogsCap", "<a>" + k2To64Less1 + "0</a>", 16, k2To64Less1.substr(0, 15), false},
    {"SixtyTwoBytesWhole", "<a>" + std::string(62, '9') + "</a>", 63, std::string(62, '9'), true},
    {"SixtyThreeBytesCut", "<a>" + std::string(63, '9') + "</a>", 63, std::string(62, '9'), false},
    {"ThirtyOneDoubleByteCharactersWhole", "<a>" + Repeat("\x90\xb3", 31) + "</a>", 63, Repeat("\x90\xb3", 31), true},
    {"DoubleByteCharacterAtTheCapDropped", "<a>" + std::string(61, 'x') + "\x90\xb3</a>", 63, std::string(61, 'x'),
     false},
    {"ValueFillingTheCapExactlyIsWhole", "<a>abc</a>", 4, "abc", true},
    {"MissingElementIsNoCut", "<b>1</b>", 63, "", true},
    {"ZeroByteInsideIsEmptyAndNoCut", Bytes("<a>1\0 2</a>"), 63, "", true},
    {"OneByteHoldsOnlyTheZero", "<a>1</a>", 1, "", false},
    {"OneByteAndAnEmptyValue", "<a></a>", 1, "", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, CopyTagValueTest, ::testing::ValuesIn(kCopyCases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

TEST(CopyTagValueTest, NoRoomWritesNothingAndIsACut)
{
    char out = 'Z';
    EXPECT_FALSE(status::CopyTagValue("<a></a>", 7, "a", &out, 0));
    EXPECT_EQ('Z', out);
}

TEST(TagValueTest, NullInputsGiveAnEmptyValue)
{
    EXPECT_STREQ("", status::GetTagValue(nullptr, "a"));
    EXPECT_STREQ("", status::GetTagValue(nullptr, 8, "a"));
    EXPECT_STREQ("", status::GetTagValue("<a>1</a>", nullptr));
}

}  // namespace
