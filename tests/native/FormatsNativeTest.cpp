// The plain-number rule, the CSV writer and the ISO 8601 time text built
// natively under AddressSanitizer and UndefinedBehaviorSanitizer: exact bytes
// of each rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "CsvWriter.h"
#include "DecimalText.h"
#include "LocalTime.h"
#include "PlainNumberCases.h"

namespace {

using plain_number_cases::Case;

// Checks the text rules that the CSV and time writers share with their readers, one table row per
// test. The plain-number table is used twice: first directly on IsPlainDecimal, then through the
// CSV writer, which leaves a signed text alone only if that rule calls it a number. A second table
// pins the exact bytes of single fields, and a short test covers whole lines. The time table runs
// in both directions, from a LocalTime to text and back, followed by extreme values and by texts
// that the reader must refuse.
class PlainNumberRuleTest : public ::testing::TestWithParam<Case> {};

TEST_P(PlainNumberRuleTest, JsonNumberWithoutExponent)
{
    const Case& c = GetParam();
    const std::string text = c.text;
    EXPECT_EQ(c.number, IsPlainDecimal(text)) << "'" << text << "'";
    // The same for UTF-16 (the monitor's values).
    const std::wstring wide(text.begin(), text.end());
    EXPECT_EQ(c.number, IsPlainDecimal(wide)) << "'" << text << "'";
    // Only the text counts, never what follows it.
    const std::string longer = text + "9";
    EXPECT_EQ(c.number, IsPlainDecimal(std::string_view(longer).substr(0, text.size()))) << "'" << text << "'";
}

// The CSV field of a text that starts with a sign: a plain number stays as
// it is, anything else gets the apostrophe (quoted when it holds a comma).
std::string SignedField(const std::string& value, bool number)
{
    // The apostrophe belongs to the field's text, so it is added first and ends up inside the
    // quotes. Only a comma leads to quotes here, so this helper suits texts without quotes or line
    // breaks.
    const std::string field = number ? value : "'" + value;
    return value.find(',') == std::string::npos ? field : "\"" + field + "\"";
}

TEST_P(PlainNumberRuleTest, CsvKeepsANumberAndNeutralisesTheRest)
{
    const Case& c = GetParam();
    const std::string text = c.text;
    std::string line;
    csv::AppendField(line, text);
    // An empty text is fine here: reading index 0 of an empty string gives a null character, so
    // the check is skipped.
    if (text[0] == '-')
        EXPECT_EQ(SignedField(text, c.number), line);
    // "-" before an unsigned number makes a number; "+" never does.
    const bool unsignedNumber = c.number && text[0] != '-';
    line.clear();
    // With "5" this writes "-5" unchanged. With "-5" it becomes "--5", which is no number and gets
    // the apostrophe, and an empty text leaves a lone "-", which gets it too.
    csv::AppendField(line, "-" + text);
    EXPECT_EQ(SignedField("-" + text, unsignedNumber), line);
    line.clear();
    csv::AppendField(line, "+" + text);
    EXPECT_EQ(SignedField("+" + text, false), line);
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainNumberRuleTest, ::testing::ValuesIn(plain_number_cases::kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

struct FieldCase {
    const char* name;
    std::string value;
    std::string written;
};

class CsvFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CsvFieldTest, WritesTheExactBytes)
{
    const FieldCase& c = GetParam();
    // After other text, so that the field is seen to append and not replace.
    std::string line = "x,";
    csv::AppendField(line, c.value);
    EXPECT_EQ("x," + c.written, line);
}

// Two independent rules meet here. A first character of =, +, @, tab or carriage return gets an
// apostrophe, and so does a minus that does not begin a plain number. A comma, quote, line feed or
// carriage return anywhere puts the field in quotes and doubles inner quotes. "\r=1" meets both
// rules, "\t=1" only the first. A sign later in the text, or after a space, changes nothing.
const FieldCase kFieldCases[] = {
    {"Plain", "normal", "normal"},
    {"Empty", "", ""},
    {"Japanese", "\xE6\xAD\xA3\xE5\xB8\xB8", "\xE6\xAD\xA3\xE5\xB8\xB8"},
    {"Comma", "1,000M", "\"1,000M\""},
    {"Quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
    {"LineFeed", "a\nb", "\"a\nb\""},
    {"CarriageReturnInside", "a\rb", "\"a\rb\""},
    {"FormulaLater", "a=1+1", "a=1+1"},
    {"Sum", "=1+1", "'=1+1"},
    {"PlusCommand", "+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
    {"AtFunction", "@SUM(A1)", "'@SUM(A1)"},
    {"AtFunctionWithComma", "@SUM(A1,A2)", "\"'@SUM(A1,A2)\""},
    {"FormulaWithQuote", "=\"a\"", "\"'=\"\"a\"\"\""},
    {"NegativeWhole", "-5", "-5"},
    {"NegativeFraction", "-1.5", "-1.5"},
    {"NegativeWithoutWhole", "-.5", "'-.5"},
    {"NegativeLeadingZero", "-01", "'-01"},
    {"NegativeTrailingPoint", "-5.", "'-5."},
    {"MinusWord", "-x", "'-x"},
    {"MinusAlone", "-", "'-"},
    {"MinusTwoPoints", "-1.2.3", "'-1.2.3"},
    {"MinusExponent", "-1e3", "'-1e3"},
    {"MinusThenFormula", "-1+1", "'-1+1"},
    {"PlusNumberKeepsItsSign", "+3", "'+3"},
    {"LeadingTab", "\t=1", "'\t=1"},
    {"LeadingCarriageReturn", "\r=1", "\"'\r=1\""},
    {"LeadingSpaceIsText", " =1", " =1"},
};

INSTANTIATE_TEST_SUITE_P(Rules, CsvFieldTest, ::testing::ValuesIn(kFieldCases),
                         [](const ::testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

TEST(CsvLineTest, FieldsJoinedByCommasWithCrLf)
{
    EXPECT_EQ("a,'=1,-2,,\"b,c\"\r\n", csv::Line({"a", "=1", "-2", "", "b,c"}));
    // One empty field writes nothing, so only the line end is left.
    EXPECT_EQ("\r\n", csv::Line({""}));
}

struct TimeCase {
    const char* name;
    // Seconds of the local wall clock counted from 1970, then the offset in minutes. The offset is
    // not added when writing: 1772600767 reads 05:06:07 with 540, 330 and 345 alike.
    LocalTime time;
    std::string text;
};

class Iso8601Test : public ::testing::TestWithParam<TimeCase> {};

TEST_P(Iso8601Test, DateTimeAndOffset)
{
    const TimeCase& c = GetParam();
    EXPECT_EQ(c.text, Iso8601Text(c.time));
}

// The rows sit on the edges of the arithmetic. An offset of -30 has 0 whole hours, so the minus
// must come from the offset itself and not from the hours. Second -1 must round down to the day
// before and leave 23:59:59. 2000 has a 29 February and 2100 has none.
const TimeCase kTimeCases[] = {
    {"Japan", {1772600767, 540}, "2026-03-04T05:06:07+09:00"},
    {"WestHalfHour", {1709251199, -330}, "2024-02-29T23:59:59-05:30"},
    {"EastHalfHour", {1772600767, 330}, "2026-03-04T05:06:07+05:30"},
    {"EastQuarterHour", {1772600767, 345}, "2026-03-04T05:06:07+05:45"},
    {"WestUnderAnHourKeepsItsSign", {0, -30}, "1970-01-01T00:00:00-00:30"},
    {"WestWholeHours", {0, -480}, "1970-01-01T00:00:00-08:00"},
    {"Utc", {0, 0}, "1970-01-01T00:00:00+00:00"},
    {"SecondBefore1970", {-1, 0}, "1969-12-31T23:59:59+00:00"},
    {"LeapDay2000", {951825600, 60}, "2000-02-29T12:00:00+01:00"},
    {"NoLeapDay2100", {4107542400, 0}, "2100-03-01T00:00:00+00:00"},
    {"LastOf9999", {253402300799, 0}, "9999-12-31T23:59:59+00:00"},
    {"FirstOfYearOne", {-62135596800, 0}, "0001-01-01T00:00:00+00:00"},
};

// Every moment the writer gives is read back as the same moment and offset.
TEST_P(Iso8601Test, ReadsBackItsOwnText)
{
    const TimeCase& c = GetParam();
    const std::optional<LocalTime> read = LocalTimeFromIso8601(c.text);
    ASSERT_TRUE(read.has_value()) << c.text;
    EXPECT_EQ(read->localSeconds, c.time.localSeconds);
    EXPECT_EQ(read->offsetMinutes, c.time.offsetMinutes);
}

INSTANTIATE_TEST_SUITE_P(Moments, Iso8601Test, ::testing::ValuesIn(kTimeCases),
                         [](const ::testing::TestParamInfo<TimeCase>& info) { return info.param.name; });

TEST(Iso8601Test, ExtremeValuesStayDefined)
{
    // Nothing a clock gives, but the sanitizers see every step of the arithmetic.
    std::string lowest = Iso8601Text({std::numeric_limits<int64_t>::min(), std::numeric_limits<int32_t>::min()});
    // The lowest offset, -2147483648 minutes, has no positive counterpart in 32 bits, so negating
    // it needs a wider type. Divided by 60 it gives 35791394 hours and 8 minutes; the highest
    // gives 7 minutes.
    std::string highest = Iso8601Text({std::numeric_limits<int64_t>::max(), std::numeric_limits<int32_t>::max()});
    const std::string lowestOffset = "-35791394:08";
    const std::string highestOffset = "+35791394:07";
    // Stops the test before the subtractions below could wrap. It also requires some date text in
    // front of the offset.
    ASSERT_GT(lowest.size(), lowestOffset.size());
    ASSERT_GT(highest.size(), highestOffset.size());
    EXPECT_EQ(lowestOffset, lowest.substr(lowest.size() - lowestOffset.size()));
    EXPECT_EQ(highestOffset, highest.substr(highest.size() - highestOffset.size()));
}

TEST(Iso8601ReadTest, OneMomentInAnyOffsetAndZ)
{
    // 1772600767 - 540 * 60 = 1772568367, which is 20:06:07 UTC on the day before. The texts below
    // name that moment with different offsets, so only the UTC value is compared.
    const int64_t utc = UtcSeconds({1772600767, 540});
    for (const char* text : {"2026-03-04T05:06:07+09:00", "2026-03-03T20:06:07Z", "2026-03-03T20:06:07+00:00",
                             "2026-03-03T14:36:07-05:30"}) {
        const std::optional<LocalTime> read = LocalTimeFromIso8601(text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(UtcSeconds(*read), utc) << text;
    }
}

TEST(Iso8601ReadTest, RefusesWhatIsNotAMoment)
{
    // Most texts break one thing in an otherwise good moment, such as the missing offset, month
    // 13, second 60 or a lower-case z. In the last one "+7" stands where two digits belong, which
    // a number parser that accepts signs would let through.
    for (const char* text :
         {"", "2026-03-04T05:06:07", "2026-03-04 05:06:07+09:00", "2026-13-04T05:06:07+09:00",
          "2026-02-29T05:06:07+09:00", "2100-02-29T00:00:00Z", "2026-03-04T24:00:00+09:00", "2026-03-04T05:60:07+09:00",
          "2026-03-04T05:06:60+09:00", "2026-03-04T05:06:07+24:00", "2026-03-04T05:06:07+09:60",
          "2026-03-04T05:06:07*09:00", "0000-01-01T00:00:00Z", "2026-03-04T05:06:07+09:00x", "2026-03-04T05:06:07z",
          "2026-0a-04T05:06:07+09:00", "2026-03-04T05:06:+7+09:00"}) {
        EXPECT_FALSE(LocalTimeFromIso8601(text).has_value()) << text;
    }
}

}  // namespace
