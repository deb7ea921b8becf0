// The port table's plain logic natively: the sorted order of rows (numbers
// as numbers, texts below, ties by port), the text that Ctrl+C copies, the
// restart question for one or several ports, the column widths read back
// from the settings file, and the port names typed or read from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Placement.h"
#include "PortNameText.h"
#include "PortTable.h"

namespace {

using monitor::porttable::SortKey;

struct Row {
    int port;
    // The table never holds a null here: KeyOf reads the first character before anything else, so
    // a missing value is written as an empty text.
    const wchar_t* cell;  // as a switch sent it; a plain number becomes one
};

// Turns a cell into the key that CompareRows takes. The number is set only when wcstod used up the
// whole text, so "80px" stays a text. The test for an empty cell is needed because wcstod stops at
// once on "" and *end is then the closing zero as well; without it an empty cell would sort as 0
// and land among the numbers.
monitor::porttable::SortKey KeyOf(const wchar_t* cell)
{
    monitor::porttable::SortKey key;
    key.text = cell;
    wchar_t* end = nullptr;
    double number = std::wcstod(cell, &end);
    if (*cell != L'\0' && *end == L'\0')
        key.number = number;
    return key;
}

// Takes the rows by value, so the table of cases stays as it is. std::sort does not keep equal
// elements in their old order, so the order of ties has to come from CompareRows itself, through
// the ports.
std::vector<int> SortedPorts(std::vector<Row> rows, bool ascending)
{
    std::sort(rows.begin(), rows.end(), [ascending](const Row& a, const Row& b) {
        return monitor::porttable::CompareRows(KeyOf(a.cell), a.port, KeyOf(b.cell), b.port, ascending) < 0;
    });
    std::vector<int> ports;
    for (const Row& row : rows)
        ports.push_back(row.port);
    return ports;
}

struct SortCase {
    const char* name;
    std::vector<Row> rows;
    std::vector<int> ascending;
    std::vector<int> descending;
};

class SortOrderTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortOrderTest, RowsComeInTheOrderAnOperatorExpects)
{
    const SortCase& c = GetParam();
    EXPECT_EQ(c.ascending, SortedPorts(c.rows, true));
    EXPECT_EQ(c.descending, SortedPorts(c.rows, false));
    // The same order whatever order the rows were in.
    std::vector<Row> reversed(c.rows.rbegin(), c.rows.rend());
    // A result that merely kept the input order of ties would pass with the rows as written and
    // fail with them reversed.
    EXPECT_EQ(c.ascending, SortedPorts(reversed, true));
}

// Descending is not simply ascending read backwards. In TextsBelowNumbersBothWays the numbers turn
// from 0, 4.5 (ports 4, 2) to 4.5, 0 and the texts from "", "n/a" to "n/a", "", yet the texts stay
// below. In EqualValuesByPortBothWays the "up" pair moves ahead of the "down" pair, but within
// each pair the lower port still comes first. TextsByCodeUnit has C (0x43) before c (0x63) before
// the kanji, with no folding of case.
const SortCase kSortCases[] = {
    {"NumbersAsNumbers", {{1, L"10"}, {2, L"9"}, {3, L"100"}, {4, L"-1.5"}}, {4, 2, 1, 3}, {3, 1, 2, 4}},
    {"TextsBelowNumbersBothWays", {{1, L"n/a"}, {2, L"4.5"}, {3, L""}, {4, L"0"}}, {4, 2, 3, 1}, {2, 4, 1, 3}},
    {"EqualValuesByPortBothWays", {{5, L"up"}, {2, L"down"}, {3, L"up"}, {1, L"down"}}, {1, 2, 3, 5}, {3, 5, 1, 2}},
    {"TextsByCodeUnit", {{1, L"入口カメラ"}, {2, L"Camera"}, {3, L"camera"}}, {2, 3, 1}, {1, 3, 2}},
};

// The case's name becomes part of the test's name, so within a table it has to be unique and made
// of letters, digits or underscores, or GoogleTest refuses it.
INSTANTIATE_TEST_SUITE_P(Cases, SortOrderTest, ::testing::ValuesIn(kSortCases),
                         [](const ::testing::TestParamInfo<SortCase>& info) { return info.param.name; });

// A plain TEST beside the parameterized ones of the same name: those are registered as
// "Cases/SortOrderTest", so the two do not clash over their fixture. Port 2 comes before port 3
// even with ascending false, as the direction applies to the values and not to the tie.
TEST(SortOrderTest, OnlyTheSamePortComparesEqual)
{
    monitor::porttable::SortKey same = KeyOf(L"4.5");
    EXPECT_EQ(0, monitor::porttable::CompareRows(same, 3, same, 3, true));
    EXPECT_LT(monitor::porttable::CompareRows(same, 2, same, 3, false), 0);
    EXPECT_GT(monitor::porttable::CompareRows(same, 3, same, 2, false), 0);
}

// Each line ends in CR LF, the last one included, and an empty cell still keeps its tab: port 5
// without a name gives two tabs in a row, so "down" stays in the third column.
TEST(CopyTextTest, TitlesAndRowsTabSeparatedWithCrLf)
{
    EXPECT_EQ(L"ポート\t名前\tリンク\r\n2\t入口カメラ\tup\r\n5\t\tdown\r\n",
              monitor::porttable::CopyText({L"ポート", L"名前", L"リンク"},
                                           {{L"2", L"入口カメラ", L"up"}, {L"5", L"", L"down"}}));
    EXPECT_EQ(L"a\tb\r\n", monitor::porttable::CopyText({L"a", L"b"}, {})) << "no rows: the titles alone";
}

struct CellCase {
    const char* name;
    std::wstring cell;
    std::wstring copied;
};

class CopyCellTest : public ::testing::TestWithParam<CellCase> {};

// One title line and one row of two cells make exactly two tabs, two CRs and two LFs. A separator
// that slipped through from the cell would raise a count to three, which in a spreadsheet would
// mean an extra column or row.
TEST_P(CopyCellTest, NoCellBreaksTheTable)
{
    const CellCase& c = GetParam();
    EXPECT_EQ(c.copied, monitor::porttable::CopyCell(c.cell));
    std::wstring text = monitor::porttable::CopyText({L"A", L"B"}, {{c.cell, L"x"}});
    EXPECT_EQ(2, std::count(text.begin(), text.end(), L'\t')) << "one tab per line";
    EXPECT_EQ(2, std::count(text.begin(), text.end(), L'\n'));
    EXPECT_EQ(2, std::count(text.begin(), text.end(), L'\r'));
}

// Each control character becomes one space and runs are not merged, so CR LF gives two. U+0085 and
// U+2028 are there because they too can end a line. The literal in OtherControls is split because
// a hex escape takes every hex digit that follows: "\x01b" would be the single character 0x1B.
// Zero passes its length, as a string built from the bare pointer would end at the zero.
const CellCase kCellCases[] = {
    {"Plain", L"入口カメラ", L"入口カメラ"},
    {"Tab", L"a\tb", L"a b"},
    {"CrLf", L"a\r\nb", L"a  b"},
    {"LoneLf", L"\nb", L" b"},
    {"OtherControls",
     std::wstring(L"a\x01"
                  L"b\x7F"
                  L"c\x85"
                  L"d\x2028"
                  L"e"),
     L"a b c d e"},
    {"Zero", std::wstring(L"a\0b", 3), L"a b"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CopyCellTest, ::testing::ValuesIn(kCellCases),
                         [](const ::testing::TestParamInfo<CellCase>& info) { return info.param.name; });

// The brackets around the name appear only when there is a name; an empty one leaves no empty pair
// behind.
TEST(RestartQuestionTest, OnePortKeepsTheMainWindowsTextAndAddsTheName)
{
    EXPECT_EQ(L"127.0.0.1 の 3 番ポートをリブートしますか？",
              monitor::porttable::RestartQuestionText(L"127.0.0.1", {{3, L""}}));
    EXPECT_EQ(L"127.10.0.232 の 5 番ポート（入口カメラ）をリブートしますか？",
              monitor::porttable::RestartQuestionText(L"127.10.0.232", {{5, L"入口カメラ"}}));
}

// The lines are joined by a plain LF with none after the last, unlike the CR LF of the copied
// text. Ports with and without a name can be mixed in one question.
TEST(RestartQuestionTest, SeveralPortsAreListedOneALine)
{
    EXPECT_EQ(L"127.10.0.232 の次のポートをリブートしますか？\n2 番ポート（入口カメラ）\n5 番ポート\n24 番ポート",
              monitor::porttable::RestartQuestionText(L"127.10.0.232", {{2, L"入口カメラ"}, {5, L""}, {24, L""}}));
}

struct WidthCase {
    const char* name;
    const wchar_t* text;
    int width;  // 0: none
};

class ColumnWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ColumnWidthTest, OnlyASaneWidthIsTaken)
{
    const WidthCase& c = GetParam();
    std::optional<int> width = monitor::porttable::ParseColumnWidth(c.text);
    // 0 can stand for "none" because 0 is itself refused; a parser that returned 0 would fail
    // here, since its result has a value. The message reads *width only when the check fails,
    // which is just when there is a value to read.
    if (c.width == 0)
        EXPECT_FALSE(width.has_value()) << *width;
    else
        EXPECT_EQ(std::optional<int>(c.width), width);
}

// The range is 1 to 2000, both ends included, and the whole text has to be plain ASCII digits: a
// sign, a unit behind the number or full-width digits give no width. The huge figure does not fit
// a 32-bit int, so it must be refused rather than wrapped into the range.
const WidthCase kWidthCases[] = {
    {"Plain", L"120", 120},   {"Smallest", L"1", 1},   {"Largest", L"2000", 2000},  {"Zero", L"0", 0},
    {"Negative", L"-50", 0},  {"TooWide", L"2001", 0}, {"Huge", L"99999999999", 0}, {"Text", L"wide", 0},
    {"Trailing", L"80px", 0}, {"Empty", L"", 0},       {"Plus", L"+80", 0},         {"FullWidthDigits", L"８０", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ColumnWidthTest, ::testing::ValuesIn(kWidthCases),
                         [](const ::testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

struct StoredNameCase {
    const char* name;
    std::wstring stored;
    std::wstring clean;
};

class CleanPortNameTest : public ::testing::TestWithParam<StoredNameCase> {};

// The second check ties the two functions together: whatever CleanPortName lets through,
// PortNameProblem has to accept, nullptr meaning no problem. A change to the limit or to the
// refused characters in one needs the same change in the other.
TEST_P(CleanPortNameTest, AHandEditedValueIsCleanedNeverTrusted)
{
    const StoredNameCase& c = GetParam();
    std::wstring clean = settings::CleanPortName(c.stored);
    EXPECT_EQ(c.clean, clean);
    EXPECT_EQ(nullptr, settings::PortNameProblem(clean)) << "what is shown could also have been typed";
}

// These strings stand above the tables that copy them because objects at namespace scope in one
// source file are initialized in the order they are written. The round brackets matter too: with
// braces, 40 and L'A' would be taken as two characters.
const std::wstring kFortyA(40, L'A');
const std::wstring kThirtyTwoA(32, L'A');
// U+1F4F7 (a camera) as UTF-16, as it comes from the settings file.
const std::wstring kCamera = {wchar_t(0xD83D), wchar_t(0xDCF7)};

// Cleaning replaces first and trims after, so OnlyControls ends up empty. An escape sequence loses
// just its ESC; "[2J" stays as harmless text. The limit counts characters, not UTF-16 units: 31
// letters and two cameras are 33 characters in 35 units, and the cut leaves 32 characters in 33
// units without splitting a pair. In LoneHalvesBecomeSpaces the half at the end turns into a space
// and is then trimmed.
const StoredNameCase kStoredNameCases[] = {
    {"Plain", L"入口カメラ", L"入口カメラ"},
    {"Empty", L"", L""},
    {"ControlsBecomeSpaces", L"a\tb\x1B[2Jc", L"a b [2Jc"},
    {"BlanksAtTheEndsGo", L" \x3000 入口 \x3000 ", L"入口"},
    {"OnlyControls", L"\t\x01\x7F", L""},
    {"CutToThirtyTwo", kFortyA, kThirtyTwoA},
    {"PairsCountAsOne", std::wstring(31, L'A') + kCamera + kCamera, std::wstring(31, L'A') + kCamera},
    {"LoneHalvesBecomeSpaces", std::wstring(L"a") + wchar_t(0xDCF7) + L"b" + wchar_t(0xD83D), L"a b"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CleanPortNameTest, ::testing::ValuesIn(kStoredNameCases),
                         [](const ::testing::TestParamInfo<StoredNameCase>& info) { return info.param.name; });

struct TypedNameCase {
    const char* name;
    std::wstring typed;
    bool refused;
};

class PortNameProblemTest : public ::testing::TestWithParam<TypedNameCase> {};

// A typed name is refused with a reason where a stored one would be quietly repaired, so "a\tb"
// fails here but is cleaned to "a b" above.
TEST_P(PortNameProblemTest, ControlCharactersAndLongNamesAreRefused)
{
    const TypedNameCase& c = GetParam();
    EXPECT_EQ(c.refused, settings::PortNameProblem(c.typed) != nullptr);
}

// ThirtyTwoWithAPair is 33 UTF-16 units long and still accepted, so a check on the string's size()
// alone would be wrong.
const TypedNameCase kTypedNameCases[] = {
    {"Plain", L"入口カメラ", false},
    {"Empty", L"", false},
    {"ThirtyTwo", kThirtyTwoA, false},
    {"ThirtyThree", kThirtyTwoA + L"A", true},
    {"ThirtyTwoWithAPair", std::wstring(31, L'A') + kCamera, false},
    {"Tab", L"a\tb", true},
    {"LineBreak", L"a\r\nb", true},
    {"Escape", L"\x1B[2J", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, PortNameProblemTest, ::testing::ValuesIn(kTypedNameCases),
                         [](const ::testing::TestParamInfo<TypedNameCase>& info) { return info.param.name; });

}  // namespace

// --- Placement on the screen ------------------------------------------------------

namespace placement {

using monitor::PixelRect;

struct ScaleCase {
    int value, fromDpi, toDpi, expected;
};

TEST(MonitorPlacementNativeTest, FiguresScaleBetweenDpisToTheNearestPixel)
{
    // The result is value * toDpi / fromDpi, rounded. 95 from 96 to 144 is 142.5 and gives 143;
    // back again, 95.33 gives 95, so the figure survives the round trip. -1 from 144 to 96 is
    // -0.67 and gives -1, where cutting off the fraction would give 0.
    const ScaleCase cases[] = {
        {900, 96, 144, 1350},  {1350, 144, 96, 900}, {900, 96, 192, 1800}, {1800, 192, 96, 900},
        {80, 96, 120, 100},    {95, 96, 144, 143},   {143, 144, 96, 95},   {1, 96, 144, 2},
        {-300, 96, 144, -450}, {-1, 144, 96, -1},    {70, 96, 96, 70},     {2000, 192, 96, 1000},
    };
    for (const ScaleCase& c : cases)
        EXPECT_EQ(c.expected, monitor::ScaleFigure(c.value, c.fromDpi, c.toDpi))
            << c.value << " from " << c.fromDpi << " to " << c.toDpi;
    // Far beyond any screen, still a number rather than an overflow.
    EXPECT_EQ(INT32_MAX, monitor::ScaleFigure(INT32_MAX, 96, 192));
}

// A usable DPI from the file wins over the current one; with none, the current DPI is taken, so
// the figures are then used unscaled. A value out of range, such as 47 or 961, counts as none
// instead of being moved to the nearest limit.
TEST(MonitorPlacementNativeTest, AFileWithoutItsDpiHoldsPixelsOfTheDpiItOpensAt)
{
    EXPECT_EQ(96, monitor::FileDpi(96, 144));
    EXPECT_EQ(192, monitor::FileDpi(192, 96));
    EXPECT_EQ(144, monitor::FileDpi(std::nullopt, 144));
    for (int hostile : {0, -96, 47, 961, 100000})
        EXPECT_EQ(120, monitor::FileDpi(hostile, 120)) << hostile;
}

struct FitCase {
    const char* name;
    PixelRect window;
    PixelRect expected;
};

TEST(MonitorPlacementNativeTest, TheWindowIsMovedAndShrunkOntoTheWorkArea)
{
    const PixelRect area{0, 0, 1920, 1040};  // a 1080-line screen less its taskbar
    // A side longer than the area is cut to the area's length, otherwise the size is kept and the
    // window only moved. TallerThanTheScreen is 1240 high, so it becomes 1040 from top 0 while
    // left and right stay. OffTheRightEdge is 900 wide, so its right edge goes to 1920 and its
    // left to 1020.
    const FitCase cases[] = {
        {"InsideStays", {100, 80, 1000, 700}, {100, 80, 1000, 700}},
        {"TallerThanTheScreen", {40, 40, 1840, 1280}, {40, 0, 1840, 1040}},
        {"WiderAndTaller", {-50, -20, 2500, 1500}, {0, 0, 1920, 1040}},
        {"OffTheRightEdge", {1800, 100, 2700, 720}, {1020, 100, 1920, 720}},
        {"OffTheBottom", {100, 900, 1000, 1520}, {100, 420, 1000, 1040}},
        {"AboveAndLeft", {-3000, -900, -2100, -280}, {0, 0, 900, 620}},
    };
    for (const FitCase& c : cases) {
        const PixelRect fitted = monitor::FitIntoArea(c.window, area);
        EXPECT_EQ(c.expected.left, fitted.left) << c.name;
        EXPECT_EQ(c.expected.top, fitted.top) << c.name;
        EXPECT_EQ(c.expected.right, fitted.right) << c.name;
        EXPECT_EQ(c.expected.bottom, fitted.bottom) << c.name;
    }
    // A second screen left of the first.
    const PixelRect left{-1280, 0, 0, 1024};
    // The window is 900 wide and reaches to 700, past this area's right edge at 0, so it moves to
    // -900. Negative coordinates are valid here: the limits are the area's own edges, not zero.
    const PixelRect fitted = monitor::FitIntoArea({-200, 50, 700, 670}, left);
    EXPECT_EQ(-900, fitted.left);
    EXPECT_EQ(0, fitted.right);
}

}  // namespace placement

// --- Problems first ----------------------------------------------------------------

namespace problems {

using monitor::porttable::Problem;

struct ProblemCase {
    const char* name;
    monitor::porttable::RowState row;
    Problem expected;
};

TEST(ProblemsFirstNativeTest, EachRowHasItsMostUrgentProblem)
{
    // The first flag gives kNotAnswering even with the second set; the second gives kStale and
    // hides an old fault. The third decides whether "down" is a problem at all, so a port that
    // never had a link stays quiet. A fault outranks a lost link. An empty failure text or an
    // unknown link value such as "testing" counts as no problem.
    const ProblemCase cases[] = {
        {"Fine", {false, false, true, L"up", L"normal"}, Problem::kNone},
        {"NeverUsedPortDown", {false, false, false, L"down", L"normal"}, Problem::kNone},
        {"LinkLost", {false, false, true, L"down", L"normal"}, Problem::kLinkLost},
        {"Fault", {false, false, true, L"up", L"fault"}, Problem::kFault},
        {"FaultOnALostLink", {false, false, true, L"down", L"overload"}, Problem::kFault},
        {"NoFailureValue", {false, false, true, L"up", L""}, Problem::kNone},
        {"StaleWithOldFault", {false, true, true, L"up", L"fault"}, Problem::kStale},
        {"OwnQueryFailed", {true, true, true, L"up", L"normal"}, Problem::kNotAnswering},
        {"UnknownLink", {false, false, true, L"testing", L"normal"}, Problem::kNone},
    };
    for (const ProblemCase& c : cases)
        EXPECT_EQ(static_cast<int>(c.expected), static_cast<int>(monitor::porttable::ProblemOf(c.row))) << c.name;

    // Sorted: the order of urgency, a fine row last.
    std::vector<Problem> order = {Problem::kNone, Problem::kStale, Problem::kFault, Problem::kNotAnswering,
                                  Problem::kLinkLost};
    std::sort(order.begin(), order.end(),
              [](Problem a, Problem b) { return monitor::porttable::CompareProblemsFirst(a, b) < 0; });
    // This order is not the one in which ProblemOf picks: a stale row with an old fault is kStale,
    // although kFault sorts above kStale.
    const std::vector<Problem> expected = {Problem::kNotAnswering, Problem::kFault, Problem::kLinkLost, Problem::kStale,
                                           Problem::kNone};
    EXPECT_TRUE(order == expected);
    // Equal problems have to compare as 0, or the comparison given to std::sort above would not be
    // a valid ordering.
    EXPECT_EQ(0, monitor::porttable::CompareProblemsFirst(Problem::kFault, Problem::kFault));
}

}  // namespace problems
