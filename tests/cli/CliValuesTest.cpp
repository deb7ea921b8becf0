// The command-line program's value rules alone: which texts are plain
// numbers (with their typed JSON, and those that would not survive as a JSON
// number), how text output shows control characters, the answers to the
// restart question, and the addresses it accepts.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cwchar>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "CodePageText.h"
#include "Encoding.h"
#include "Ipv4Text.h"
#include "Output.h"
#include "PlainNumberCases.h"
#include "Utf8.h"
#include "Values.h"

namespace {

// The one plain-number rule (tests/formats/PlainNumberCases.h): a number is
// a JSON number of the text's value, anything else null with the text under
// "raw".
class SharedPlainNumberTest : public testing::TestWithParam<plain_number_cases::Case> {};

TEST_P(SharedPlainNumberTest, SameRuleAsTheMonitorAndTheMetrics)
{
    const plain_number_cases::Case& c = GetParam();
    std::optional<cli::PlainNumber> number = cli::ParsePlainNumber(c.text);
    ASSERT_EQ(number.has_value(), c.number) << "'" << c.text << "'";
    if (number) {
        EXPECT_DOUBLE_EQ(number->value, c.value);
    }

    cli::Sample sample;
    sample.port = 1;
    const std::wstring text = utf8::ToWide(c.text);
    wcsncpy(sample.status.poePower, text.c_str(), std::size(sample.status.poePower) - 1);
    const nlohmann::json document = nlohmann::json::parse(cli::FormatStatus(sample, cli::Format::kJson));
    if (c.number) {
        EXPECT_TRUE(document["poePower"].is_number()) << document.dump();
        EXPECT_DOUBLE_EQ(document["poePower"].get<double>(), c.value);
        EXPECT_FALSE(document.contains("raw") && document["raw"].contains("poePower")) << document.dump();
    } else {
        EXPECT_TRUE(document["poePower"].is_null()) << document.dump();
        EXPECT_EQ(document["raw"]["poePower"], c.text) << document.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SharedPlainNumberTest, testing::ValuesIn(plain_number_cases::kCases),
                         [](const testing::TestParamInfo<plain_number_cases::Case>& info) { return info.param.name; });

// What a JSON number holds exactly, on top of the rule.
struct NumberCase {
    const char* name;
    const char* text;
    bool accepted;
    bool whole;
    bool negative;
    double value;
};

class PlainNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(PlainNumberTest, AcceptsOnlyPlainDecimalsThatStayExact)
{
    const NumberCase& c = GetParam();
    std::optional<cli::PlainNumber> number = cli::ParsePlainNumber(c.text);
    ASSERT_EQ(number.has_value(), c.accepted) << c.text;
    if (!number)
        return;
    EXPECT_EQ(number->whole, c.whole);
    EXPECT_EQ(number->negative, c.negative);
    EXPECT_TRUE(std::isfinite(number->value));
    EXPECT_DOUBLE_EQ(number->value, c.value);
    if (c.whole && c.negative) {
        EXPECT_EQ(static_cast<double>(number->signedInteger), c.value);
    } else if (c.whole) {
        EXPECT_EQ(static_cast<double>(number->integer), c.value);
    }
}

const NumberCase kNumberCases[] = {
    {"Zero", "0", true, true, false, 0},
    {"Count", "1234567", true, true, false, 1234567},
    {"Ratio", "12.5", true, false, false, 12.5},
    {"Negative", "-5", true, true, true, -5},
    {"NegativeFraction", "-1.5", true, false, true, -1.5},
    {"LargestWhole", "18446744073709551615", true, true, false, 18446744073709551615.0},
    {"SmallestNegative", "-9223372036854775808", true, true, true, -9223372036854775808.0},
    {"FifteenDigitFraction", "1.23456789012345", true, false, false, 1.23456789012345},
    {"NegativeFifteenDigitFraction", "-1.23456789012345", true, false, true, -1.23456789012345},
    {"PastSixtyFourBits", "18446744073709551616", false, false, false, 0},
    {"PastSixtyFourBitsNegative", "-9223372036854775809", false, false, false, 0},
    {"FortyDigits", "1234567890123456789012345678901234567890", false, false, false, 0},
    {"SixteenDigitFraction", "1.234567890123456", false, false, false, 0},
    {"NegativeSixteenDigitFraction", "-1.234567890123456", false, false, false, 0},
    {"Exponent", "1e400", false, false, false, 0},
};

// The name field becomes part of the test's name, so it must be unique in its table and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Texts, PlainNumberTest, testing::ValuesIn(kNumberCases),
                         [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

struct EscapeCase {
    const char* name;
    const char* value;
    const char* shown;
};

class EscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, ControlCharactersNeverBreakTheLine)
{
    const EscapeCase& c = GetParam();
    const std::string shown = cli::EscapeForText(c.value);
    EXPECT_EQ(shown, c.shown);
    // Read as unsigned char, since with a signed char the UTF-8 bytes of 障害 would be negative and
    // fail the comparison. A C1 control passes this loop, as 0xC2 and 0x85 are both above 0x7F;
    // its row is settled by the exact comparison above.
    for (unsigned char byte : shown)
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "byte " << static_cast<int>(byte);
}

// A backslash is doubled just where the text after it would make it look like an escape: before t,
// x or another backslash, but not in C:\dir or at the end. So two backslashes at the end become
// three: the first is doubled, the last stays. The OtherControl literal is split because a hex
// escape takes in every hex digit that follows, and \x01b would be one character.
const EscapeCase kEscapeCases[] = {
    {"Plain", "normal", "normal"},
    {"Japanese", "障害", "障害"},
    {"LineBreaks", "a\r\nb", "a\\r\\nb"},
    {"Tab", "a\tb", "a\\tb"},
    {"OtherControl",
     "a\x01"
     "b\x1f",
     "a\\x01b\\x1F"},
    {"TerminalEscape", "\x1b[31mred", "\\x1B[31mred"},
    {"Delete", "a\x7f", "a\\x7F"},
    {"C1Control", "a\xc2\x85z", "a\\x85z"},
    {"BackslashAlone", "C:\\dir", "C:\\dir"},
    {"BackslashBeforeEscapeLetter", "x\\ty", "x\\\\ty"},
    {"BackslashBeforeBackslash", "a\\\\", "a\\\\\\"},
    {"BackslashAtEnd", "a\\", "a\\"},
    {"BackslashBeforeX", "\\x01", "\\\\x01"},
};

INSTANTIATE_TEST_SUITE_P(Values, EscapeTest, testing::ValuesIn(kEscapeCases),
                         [](const testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

struct AnswerCase {
    const char* name;
    const wchar_t* answer;
    bool yes;
};

class AnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerTest, YesOnlyForAYes)
{
    EXPECT_EQ(cli::IsYes(GetParam().answer), GetParam().yes);
}

// Blanks around the answer are dropped, the ideographic space U+3000 included, and ASCII case is
// ignored. What remains must match as a whole, so ye, yess and はいはい are all a no, as is an empty
// answer.
const AnswerCase kAnswerCases[] = {
    {"Y", L"y", true},
    {"UpperY", L"Y", true},
    {"Yes", L"yes", true},
    {"UpperYes", L"YES", true},
    {"MixedYes", L"yEs", true},
    {"Hai", L"はい", true},
    {"HaiSpaced", L"\u3000はい ", true},
    {"YesSpaced", L" yes\t", true},
    {"N", L"n", false},
    {"No", L"NO", false},
    {"Iie", L"いいえ", false},
    {"Empty", L"", false},
    {"Ye", L"ye", false},
    {"Yess", L"yess", false},
    {"HaiHai", L"はいはい", false},
    {"FullWidthY", L"ｙ", false},
};

INSTANTIATE_TEST_SUITE_P(Answers, AnswerTest, testing::ValuesIn(kAnswerCases),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

struct AddressCase {
    const char* text;
    bool accepted;
};

TEST(AddressTest, OnlyDottedIPv4)
{
    const AddressCase cases[] = {
        {"127.10.0.232", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"127.0.0.1", true},
        {"256.1.1.1", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1.2.3.", false},
        {".1.2.3", false},
        {"01.2.3.4", false},
        {"1.2.3.4 ", false},
        {"switch.local", false},
        {"", false},
        {"1..2.3", false},
        {"1.2.3.-4", false},
        {"1234.1.1.1", false},
        {"::1", false},
        {"0x7f.0.0.1", false},
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(base::ParseDottedIpv4(c.text), c.accepted) << "'" << c.text << "'";
}

// The output's bytes: JSON in code page 932 keeps every character, escaping
// those the code page has not (and never best-fits "¥" into a backslash,
// which would change the JSON); UTF-8 stays as it is.
struct CodePageCase {
    const char* name;
    const char* utf8;
    unsigned codePage;
    base::Unheld unheld;
    std::string bytes;
};

TEST(CodePageTextTest, UnheldCharactersAsAsked)
{
    const CodePageCase cases[] = {
        {"Ascii", "port 3", 932, base::Unheld::kJsonEscape, "port 3"},
        {"JapaneseInJson", "入口", 932, base::Unheld::kJsonEscape, "\x93\xFC\x8C\xFB"},
        {"JapaneseInText", "入口", 932, base::Unheld::kQuestionMark, "\x93\xFC\x8C\xFB"},
        {"AccentEscaped", "Café", 932, base::Unheld::kJsonEscape, "Caf\\u00e9"},
        {"YenNeverABackslash", "¥1", 932, base::Unheld::kJsonEscape, "\\u00a51"},
        {"PastTheBasicPlane", "a😀b", 932, base::Unheld::kJsonEscape, "a\\ud83d\\ude00b"},
        {"MixedWithHeld", "入é口", 932, base::Unheld::kJsonEscape, "\x93\xFC\\u00e9\x8C\xFB"},
        {"Utf8AsItIs", "Café😀", 65001, base::Unheld::kJsonEscape, "Café😀"},
        {"Empty", "", 932, base::Unheld::kJsonEscape, ""},
    };
    for (const CodePageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base::ToCodePage(c.utf8, c.codePage, c.unheld), c.bytes);
    }
    // Escaped JSON in code page 932 reads back as the same document.
    const nlohmann::json document = {{"name", "Café ¥1 😀 入口カメラ"}};
    const std::string bytes = base::ToCodePage(document.dump(), 932, base::Unheld::kJsonEscape);
    const int units = MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(932, 0, bytes.data(), static_cast<int>(bytes.size()), &wide[0], units);
    EXPECT_EQ(nlohmann::json::parse(utf8::FromWide(wide)), document);
}

// --encoding's names, and the encoding an output gets without one.
TEST(EncodingTest, NamesAndDefaults)
{
    const std::pair<const char*, std::optional<cli::Encoding>> names[] = {
        {"utf8", cli::Encoding{65001, false}},
        {"UTF8-BOM", cli::Encoding{65001, true}},
        {"cp932", cli::Encoding{932, false}},
        {"utf-8", std::nullopt},
        {"sjis", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, expected] : names) {
        SCOPED_TRACE(name);
        std::optional<cli::Encoding> encoding = cli::EncodingNamed(name);
        ASSERT_EQ(encoding.has_value(), expected.has_value());
        if (encoding) {
            EXPECT_EQ(encoding->codePage, expected->codePage);
            EXPECT_EQ(encoding->byteOrderMark, expected->byteOrderMark);
        }
    }
    struct DefaultCase {
        cli::Format format;
        bool toFile;
        std::optional<cli::Encoding> asked;
        unsigned codePage;
        bool byteOrderMark;
    };
    const DefaultCase defaults[] = {
        {cli::Format::kCsv, true, std::nullopt, 65001, true},
        {cli::Format::kText, true, std::nullopt, 65001, true},
        {cli::Format::kJson, true, std::nullopt, 65001, false},
        {cli::Format::kCsv, false, std::nullopt, 65001, false},
        {cli::Format::kJson, false, std::nullopt, 65001, false},
        {cli::Format::kText, false, std::nullopt, 437, false},  // the shell's
        {cli::Format::kJson, true, cli::Encoding{932, false}, 932, false},
        {cli::Format::kText, false, cli::Encoding{65001, true}, 65001, true},
    };
    for (const DefaultCase& c : defaults) {
        SCOPED_TRACE(static_cast<int>(c.format) * 10 + c.toFile);
        const cli::Encoding encoding = cli::OutputEncoding(c.format, c.toFile, c.asked, 437);
        EXPECT_EQ(encoding.codePage, c.codePage);
        EXPECT_EQ(encoding.byteOrderMark, c.byteOrderMark);
    }
}

}  // namespace
