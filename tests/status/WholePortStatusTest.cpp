// The whole-value decoding of the box-free programs (ParseWholePortStatus):
// values up to their field's width arrive as they came, longer ones end in
// the cut mark, and the main dialog's 15-byte decoding is left as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "PortStatus.h"

namespace {

// Counts copies of the text, not bytes: 31 copies of the two-byte kSeiCp932 make 62 bytes.
std::string Repeat(const std::string& text, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

std::wstring Repeat(const std::wstring& text, size_t times)
{
    std::wstring out;
    for (size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

// All of a literal's bytes, zero bytes included.
template <size_t N> std::string Bytes(const char (&text)[N])
{
    // N includes the terminator the compiler adds, hence the 1 less. Building the string from the
    // pointer alone would stop at the first zero byte and lose the rest of the answer.
    return std::string(text, N - 1);
}

// A string and not a single character, so that + joins it to a literal, as in the id case; a
// literal plus a wchar_t would only move the pointer. It must stay above the table, whose entries
// use it while they are built.
const std::wstring kMark(1, status::kCutMark);
const std::string kSeiCp932 = "\x90\xb3";  // 正 in code page 932

struct WholeCase {
    const char* name;
    std::string answer;
    std::map<std::string, std::wstring> fields;  // fields not listed must be empty
};

class WholePortStatusTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholePortStatusTest, FieldsHoldTheWholeValueOrItsCutWithTheMark)
{
    const WholeCase& c = GetParam();
    status::PORT_STATUS status;
    memset(&status, 0x55, sizeof(status));  // garbage: every field must be written
    // The length goes along because an answer may hold zero bytes; in ZeroByteEmptiesOnlyItsValue
    // the sendBytes element after the zero byte must still be found.
    status::ParseWholePortStatus(&status, c.answer.data(), c.answer.size());
    for (size_t i = 0; i < status::kPortStatusFieldCount; ++i) {
        const char* element = status::kPortStatusFields[i].element;
        auto it = c.fields.find(element);
        const std::wstring expected = it == c.fields.end() ? L"" : it->second;
        const wchar_t* field = status::FieldOf(status, i);
        EXPECT_EQ(expected, field) << "field " << element;
        // wcsnlen returns the width itself when it meets no terminator within it, so a smaller
        // result shows that the text ends inside its own field.
        EXPECT_LT(wcsnlen(field, status::kPortStatusFields[i].width), status::kPortStatusFields[i].width);
    }
}

// A field of width 32 holds 31 characters and the terminator. A value of 31 fits whole; one of 32
// keeps its first 30 and gets the mark as the 31st. The id, width 8, keeps 7 whole and cuts 8 to 6
// and the mark. The limit counts characters, not bytes: 31 double-byte characters, 62 bytes, still
// arrive whole.
const WholeCase kWholeCases[] = {
    {"TwoTo64Less1", "<sendBytes>18446744073709551615</sendBytes>", {{"sendBytes", L"18446744073709551615"}}},
    {"TwentyOneDigits", "<recvBytes>123456789012345678901</recvBytes>", {{"recvBytes", L"123456789012345678901"}}},
    {"ThirtyOneCharactersFillTheField",
     "<sendBytes>" + std::string(31, '7') + "</sendBytes>",
     {{"sendBytes", std::wstring(31, L'7')}}},
    {"ThirtyTwoCharactersAreCutAndMarked",
     "<sendBytes>" + std::string(32, '7') + "</sendBytes>",
     {{"sendBytes", std::wstring(30, L'7') + kMark}}},
    {"FortyDigitsAreCutAndMarked",
     "<recvPackets>" + std::string(40, '1') + "</recvPackets>",
     {{"recvPackets", std::wstring(30, L'1') + kMark}}},
    // Beyond the read's 62 bytes too: the mark, never a number.
    {"ThousandDigitsAreCutAndMarked",
     "<poePower>" + std::string(1000, '5') + "</poePower>",
     {{"poePower", std::wstring(30, L'5') + kMark}}},
    {"ThirtyOneDoubleByteCharactersWhole",
     "<portFailure>" + Repeat(kSeiCp932, 31) + "</portFailure>",
     {{"portFailure", Repeat(L"正", 31)}}},
    {"ThirtyTwoDoubleByteCharactersMarked",
     "<portFailure>" + Repeat(kSeiCp932, 32) + "</portFailure>",
     {{"portFailure", Repeat(L"正", 30) + kMark}}},
    {"IdOfSevenCharactersWhole", "<id>1234567</id>", {{"id", L"1234567"}}},
    {"IdOfEightCharactersMarked", "<id>12345678</id>", {{"id", L"123456" + kMark}}},
    {"InvalidCodePageBytesGiveEmptyField", "<poePower>6.4\x81</poePower><speed>1000M</speed>", {{"speed", L"1000M"}}},
    {"EveryValueOfAnAnswerWhole",
     "<id>3</id><sendBytes>18446744073709551615</sendBytes><recvBytes>1000000000000000</recvBytes>"
     "<linkState>up</linkState><portFailure>normal</portFailure>",
     {{"id", L"3"},
      {"sendBytes", L"18446744073709551615"},
      {"recvBytes", L"1000000000000000"},
      {"linkState", L"up"},
      {"portFailure", L"normal"}}},
    {"ZeroByteEmptiesOnlyItsValue",
     Bytes("<linkState>u\0p</linkState><sendBytes>1</sendBytes>"),
     {{"sendBytes", L"1"}}},
};

INSTANTIATE_TEST_SUITE_P(Answers, WholePortStatusTest, ::testing::ValuesIn(kWholeCases),
                         [](const ::testing::TestParamInfo<WholeCase>& info) { return info.param.name; });

// A plain TEST beside the parameterised suite of the same name: it runs once, without the Answers/
// prefix, so a filter on that prefix leaves it out.
TEST(WholePortStatusTest, TheDialogsDecodingStillCutsAtFifteenBytes)
{
    const std::string answer = "<sendBytes>1000000000000000</sendBytes>";  // 10^15, 16 digits
    status::PORT_STATUS dialog{};
    status::PORT_STATUS whole{};
    // The 15-byte limit drops the last zero, so 10^15 reads as 10^14 here, with nothing to show
    // the cut. The same answer goes through both decoders, so a change to one that reaches the
    // other shows up.
    status::ParsePortStatus(&dialog, answer.c_str());
    status::ParseWholePortStatus(&whole, answer.data(), answer.size());
    EXPECT_STREQ(L"100000000000000", dialog.sendBytes);
    EXPECT_STREQ(L"1000000000000000", whole.sendBytes);
}

}  // namespace
