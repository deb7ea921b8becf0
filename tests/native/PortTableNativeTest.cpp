// The port table's plain logic natively: the sorted order of rows (numbers
// as numbers, texts below, ties by port), the text that Ctrl+C copies, the
// restart question for one or several ports, the column widths read back
// from the settings file, and the port names typed or read from the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PortNameText.h"
#include "PortTable.h"

namespace {

using monitor::porttable::SortKey;

struct Row {
    int port;
    const wchar_t* cell;  // as a switch sent it; a plain number becomes one
};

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
    EXPECT_EQ(c.ascending, SortedPorts(reversed, true));
}

const SortCase kSortCases[] = {
    {"NumbersAsNumbers", {{1, L"10"}, {2, L"9"}, {3, L"100"}, {4, L"-1.5"}}, {4, 2, 1, 3}, {3, 1, 2, 4}},
    {"TextsBelowNumbersBothWays", {{1, L"n/a"}, {2, L"4.5"}, {3, L""}, {4, L"0"}}, {4, 2, 3, 1}, {2, 4, 1, 3}},
    {"EqualValuesByPortBothWays", {{5, L"up"}, {2, L"down"}, {3, L"up"}, {1, L"down"}}, {1, 2, 3, 5}, {3, 5, 1, 2}},
    {"TextsByCodeUnit", {{1, L"入口カメラ"}, {2, L"Camera"}, {3, L"camera"}}, {2, 3, 1}, {1, 3, 2}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SortOrderTest, ::testing::ValuesIn(kSortCases),
                         [](const ::testing::TestParamInfo<SortCase>& info) { return info.param.name; });

TEST(SortOrderTest, OnlyTheSamePortComparesEqual)
{
    monitor::porttable::SortKey same = KeyOf(L"4.5");
    EXPECT_EQ(0, monitor::porttable::CompareRows(same, 3, same, 3, true));
    EXPECT_LT(monitor::porttable::CompareRows(same, 2, same, 3, false), 0);
    EXPECT_GT(monitor::porttable::CompareRows(same, 3, same, 2, false), 0);
}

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

TEST_P(CopyCellTest, NoCellBreaksTheTable)
{
    const CellCase& c = GetParam();
    EXPECT_EQ(c.copied, monitor::porttable::CopyCell(c.cell));
    std::wstring text = monitor::porttable::CopyText({L"A", L"B"}, {{c.cell, L"x"}});
    EXPECT_EQ(2, std::count(text.begin(), text.end(), L'\t')) << "one tab per line";
    EXPECT_EQ(2, std::count(text.begin(), text.end(), L'\n'));
    EXPECT_EQ(2, std::count(text.begin(), text.end(), L'\r'));
}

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

TEST(RestartQuestionTest, OnePortKeepsTheMainWindowsTextAndAddsTheName)
{
    EXPECT_EQ(L"127.0.0.1 の 3 番ポートをリブートしますか？",
              monitor::porttable::RestartQuestionText(L"127.0.0.1", {{3, L""}}));
    EXPECT_EQ(L"127.10.0.232 の 5 番ポート（入口カメラ）をリブートしますか？",
              monitor::porttable::RestartQuestionText(L"127.10.0.232", {{5, L"入口カメラ"}}));
}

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
    if (c.width == 0)
        EXPECT_FALSE(width.has_value()) << *width;
    else
        EXPECT_EQ(std::optional<int>(c.width), width);
}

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

TEST_P(CleanPortNameTest, AHandEditedValueIsCleanedNeverTrusted)
{
    const StoredNameCase& c = GetParam();
    std::wstring clean = settings::CleanPortName(c.stored);
    EXPECT_EQ(c.clean, clean);
    EXPECT_EQ(nullptr, settings::PortNameProblem(clean)) << "what is shown could also have been typed";
}

const std::wstring kFortyA(40, L'A');
const std::wstring kThirtyTwoA(32, L'A');
// U+1F4F7 (a camera) as UTF-16, as it comes from the settings file.
const std::wstring kCamera = {wchar_t(0xD83D), wchar_t(0xDCF7)};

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

TEST_P(PortNameProblemTest, ControlCharactersAndLongNamesAreRefused)
{
    const TypedNameCase& c = GetParam();
    EXPECT_EQ(c.refused, settings::PortNameProblem(c.typed) != nullptr);
}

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
