// Decoding of the switch's status answer into PORT_STATUS: a table of answers
// and the fields they must give.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "PortStatus.h"
#include "TagValue.h"

namespace {

// An answer holding all 21 elements once, each with its own short value.
std::string FullAnswer()
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PortState version=\"2.0\">\n";
    // The values run from v0 to v20, at most three bytes each, so even the narrow id field takes
    // its value uncut. A swap of two fields shows, since no two values are equal.
    for (size_t i = 0; i < status::kPortStatusFieldCount; ++i) {
        std::string name = status::kPortStatusFields[i].element;
        xml += "<" + name + ">v" + std::to_string(i) + "</" + name + ">\n";
    }
    return xml + "</PortState>\n";
}

// Must build the same text as FullAnswer gives element i, only wide: element 4 holds v4 in both.
std::wstring Expected(size_t i)
{
    return L"v" + std::to_wstring(i);
}

struct AnswerCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string answer;
    std::map<std::string, std::wstring> fields;  // fields not listed must be empty
};

class ParsePortStatusTest : public ::testing::TestWithParam<AnswerCase> {};

// Checks each field in the table's order, the ones the case leaves out included, so a value that
// lands in the wrong field fails twice: once where it is missing and once where it turns up.
TEST_P(ParsePortStatusTest, FieldsHoldExactlyTheExpectedText)
{
    const AnswerCase& c = GetParam();
    status::PORT_STATUS status;
    // Each character becomes 0x5555, which is no terminator, so an untouched field fails even
    // where the case expects empty text.
    memset(&status, 0x55, sizeof(status));  // garbage: every field must be written
    status::ParsePortStatus(&status, c.answer.c_str());
    bool noValue = true;
    for (size_t i = 0; i < status::kPortStatusFieldCount; ++i) {
        const char* element = status::kPortStatusFields[i].element;
        // The keys of a case must be spelt exactly like the element names, since only those names
        // are looked up here.
        auto it = c.fields.find(element);
        std::wstring expected = it == c.fields.end() ? L"" : it->second;
        EXPECT_EQ(expected, status::FieldOf(status, i)) << "field " << element;
        // Stays true only while each expected text so far is empty; a single value, as in
        // EmptyElementTag, turns it false for good.
        noValue &= expected.empty();
    }
    EXPECT_EQ(noValue, status::HoldsNoValue(status));
}

std::map<std::string, std::wstring> AllFields()
{
    std::map<std::string, std::wstring> fields;
    for (size_t i = 0; i < status::kPortStatusFieldCount; ++i)
        fields[status::kPortStatusFields[i].element] = Expected(i);
    return fields;
}

std::map<std::string, std::wstring> AllFieldsBut(const char* element)
{
    auto fields = AllFields();
    fields.erase(element);
    return fields;
}

// The element must occur in the answer: with no opening tag, start is npos and erase throws
// std::out_of_range. The line end after the element stays.
std::string Without(const std::string& answer, const std::string& element)
{
    std::string out = answer;
    size_t start = out.find("<" + element + ">");
    // The 3 counts the characters of the closing tag around the name: for portMode, 8 + 3 = 11
    // characters, the length of </portMode>.
    size_t end = out.find("</" + element + ">") + element.size() + 3;
    out.erase(start, end - start);
    return out;
}

// Two limits act one after the other: 15 bytes per value, then the field's width less one. A
// 12-digit id passes the first whole and is cut to 7 by the second. Eight double-byte characters
// are 16 bytes; the cut at 15 leaves seven and a lone lead byte, which is dropped. Tags match
// literally, so an attribute, a capital letter or the short form <speed/> leaves the field empty.
// In ClosingTagBeforeOpeningTag the first closing tag stands before the first plain opening tag,
// and the field stays empty although a complete pair follows.
const AnswerCase kAnswerCases[] = {
    {"AllElements", FullAnswer(), AllFields()},
    {"EmptyAnswer", "", {}},
    {"NoElements", "<ResponseStatus><statusCode>4</statusCode></ResponseStatus>", {}},
    {"OneElementMissing", Without(FullAnswer(), "portMode"), AllFieldsBut("portMode")},
    {"EmptyElement", "<speed></speed>", {}},
    {"EmptyElementTag", "<speed/><linkState>up</linkState>", {{"linkState", L"up"}}},
    {"OpeningTagWithAttribute", "<speed unit=\"M\">1000</speed>", {}},
    {"CapitalisedName", "<Speed>1000</Speed>", {}},
    {"SpeedNotFoundInsideLongerNames",
     "<sendBytesSpeed>11</sendBytesSpeed><recvBytesSpeed>22</recvBytesSpeed>",
     {{"sendBytesSpeed", L"11"}, {"recvBytesSpeed", L"22"}}},
    {"FirstOccurrenceWinsEvenInsideAnotherElement", "<extra><id>9</id></extra><id>3</id>", {{"id", L"9"}}},
    {"WhiteSpaceStays", "<linkState>\n  up \r\n</linkState>", {{"linkState", L"\n  up \r\n"}}},
    {"Value15BytesWhole", "<sendBytes>123456789012345</sendBytes>", {{"sendBytes", L"123456789012345"}}},
    {"Value16BytesLosesLastByte", "<sendBytes>1234567890123456</sendBytes>", {{"sendBytes", L"123456789012345"}}},
    {"Id7CharactersWhole", "<id>1234567</id>", {{"id", L"1234567"}}},
    {"Id12CharactersCutTo7", "<id>123456789012</id>", {{"id", L"1234567"}}},
    {"MarkupAndReferencesCopiedUnchanged", "<portFailure>a&amp;<b/></portFailure>", {{"portFailure", L"a&amp;<b/>"}}},
    {"JapaneseValue", "<portFailure>\x90\xb3\x8f\xed</portFailure>", {{"portFailure", L"正常"}}},
    {"InvalidCodePageBytesGiveEmptyField", "<poePower>6.4\x81</poePower><speed>1000M</speed>", {{"speed", L"1000M"}}},
    // The 15-byte cut never splits a double-byte character: its lead byte goes.
    {"DoubleByteCharacterAtByte15IsDropped",
     "<portFailure>12345678901234\x90\xb3</portFailure>",
     {{"portFailure", L"12345678901234"}}},
    {"SevenDoubleByteCharactersArriveWhole",
     "<portFailure>\x90\xb3\x8f\xed\x90\xb3\x8f\xed\x90\xb3\x8f\xed\x90\xb3</portFailure>",
     {{"portFailure", L"正常正常正常正"}}},
    {"EightDoubleByteCharactersShowSeven",
     "<portFailure>\x90\xb3\x8f\xed\x90\xb3\x8f\xed\x90\xb3\x8f\xed\x90\xb3\x8f\xed</portFailure>",
     {{"portFailure", L"正常正常正常正"}}},
    {"FifteenDoubleByteCharactersShowSeven",
     "<portFailure>\x90\xb3\x8f\xed\x90\xb3\x8f\xed\x90\xb3\x8f\xed\x90\xb3\x8f\xed"
     "\x90\xb3\x8f\xed\x90\xb3\x8f\xed\x90\xb3\x8f\xed\x90\xb3</portFailure>",
     {{"portFailure", L"正常正常正常正"}}},
    // A lead byte at the cut without a valid partner was invalid in the answer too.
    {"LoneLeadByteAtByte15StaysInvalid", "<portFailure>12345678901234\x90\x0a</portFailure>", {}},
    {"ClosingTagBeforeOpeningTag", "<speed a=\"1\">5</speed><speed>6</speed>", {}},
    {"MissingClosingTag", "<speed>1000", {}},
};

INSTANTIATE_TEST_SUITE_P(Answers, ParsePortStatusTest, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST(PortStatusRecordTest, FieldsHaveTheirWidthsInRecordOrder)
{
    // The id takes 8 characters and the other 20 fields 32 each, 648 in all; padding or a changed
    // width would break the sum.
    EXPECT_EQ((8 + 20 * 32) * sizeof(wchar_t), sizeof(status::PORT_STATUS));
    EXPECT_STREQ("id", status::kPortStatusFields[0].element);
    EXPECT_EQ(8u, status::kPortStatusFields[0].width);
    EXPECT_STREQ("portFailure", status::kPortStatusFields[20].element);
    // Runs along the record in bytes, while the widths count characters: with two-byte characters
    // the first offsets are 0, 16 and 80. A gap, an overlap or a table entry out of order fails at
    // the first field it moves.
    size_t offset = 0;
    for (size_t i = 0; i < status::kPortStatusFieldCount; ++i) {
        EXPECT_EQ(offset, status::kPortStatusFields[i].offset) << status::kPortStatusFields[i].element;
        offset += status::kPortStatusFields[i].width * sizeof(wchar_t);
    }
}

TEST(PortStatusRecordTest, CaptionsAreTheElementNamesWithTheIdInCapitals)
{
    EXPECT_STREQ(L"ID", status::kPortStatusFields[0].caption);
    // Starts at 1 because the id's caption differs from its element name in case.
    for (size_t i = 1; i < status::kPortStatusFieldCount; ++i) {
        const std::string element = status::kPortStatusFields[i].element;
        // Widens the name character by character, which is correct only while the element names
        // are plain ASCII.
        EXPECT_EQ(std::wstring(element.begin(), element.end()), status::kPortStatusFields[i].caption) << element;
    }
}

TEST(ConvertToFieldTest, CutsToWidthLessOneAndNeverWritesPastIt)
{
    wchar_t field[6];
    // The field is one character longer than the width passed below, so index 5 is the first place
    // the function must not touch. With width 5, four characters and the terminator fill indexes 0
    // to 4.
    field[5] = L'#';
    status::ConvertToField("abcdefghij", field, 5);
    EXPECT_STREQ(L"abcd", field);
    EXPECT_EQ(L'#', field[5]) << "wrote past the width";
}

TEST(GetTagValueTest, ResultIsTheSharedBufferOverwrittenByTheNextCall)
{
    // The pointer is good only until the next call: after the second one it reads 2, not 1. Code
    // that needs two values at once must copy the first before it asks for the other.
    const char* first = status::GetTagValue("<a>1</a><b>2</b>", "a");
    const char* second = status::GetTagValue("<a>1</a><b>2</b>", "b");
    EXPECT_EQ(first, second);
    EXPECT_STREQ("2", first);
}

}  // namespace
