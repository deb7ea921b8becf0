// The port monitor's plain logic: the bounded history, numbers and gaps, the
// CSV bytes, the row colour table, the restart watch and the chart's scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>

#include "ChartScale.h"
#include "MonitorHistory.h"
#include "RestartWatch.h"
#include "RowLooks.h"

namespace {

constexpr int64_t k20260304T050607 = 1772600767;

PORT_STATUS Status(const wchar_t* link, const wchar_t* failure)
{
    PORT_STATUS status{};
    wcscpy(status.linkState, link);
    wcscpy(status.portFailure, failure);
    return status;
}

// --- History -----------------------------------------------------------------

TEST(MonitorHistoryTest, HoldsTenMinutesOfOneSecondScansAndDropsTheOldest)
{
    CSampleHistory history(2);
    ASSERT_EQ(2u * 600u, history.Capacity());
    PORT_STATUS status{};
    for (int i = 0; i < 1300; ++i) {
        swprintf(status.sendBytes, 32, L"%d", i);
        history.Add(LocalTime{1000 + i / 2, 0}, 1 + i % 2, status);
    }
    EXPECT_EQ(1200u, history.Size()) << "the ring never grows";
    EXPECT_EQ(1200u, history.Capacity());
    EXPECT_STREQ(L"100", history.At(0).values[7]) << "the 100 oldest made room";
    EXPECT_STREQ(L"1299", history.At(1199).values[7]);
    EXPECT_EQ(1 + 1299 % 2, history.At(1199).port);
}

TEST(MonitorHistoryTest, NonNumbersBecomeGapsAndNumbersAreKept)
{
    CSampleHistory history(1);
    PORT_STATUS status{};
    wcscpy(status.sendBytesSpeed, L"1250");
    wcscpy(status.recvBytesSpeed, L"");
    wcscpy(status.poePower, L"n/a");
    history.Add(LocalTime{}, 1, status);
    EXPECT_EQ(1250, history.At(0).sendRate);
    EXPECT_TRUE(std::isnan(history.At(0).recvRate));
    EXPECT_TRUE(std::isnan(history.At(0).poePower));
}

struct NumberCase {
    const char* name;
    const wchar_t* text;
    double value;  // NaN: not a number
};

class ParseNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumberTest, PlainDecimalsOnly)
{
    const NumberCase& c = GetParam();
    double got = ParseNumber(c.text);
    if (std::isnan(c.value))
        EXPECT_TRUE(std::isnan(got)) << got;
    else
        EXPECT_DOUBLE_EQ(c.value, got);
}

const double kNan = std::nan("");
INSTANTIATE_TEST_SUITE_P(Texts, ParseNumberTest,
                         ::testing::Values(NumberCase{"Whole", L"12", 12}, NumberCase{"Negative", L"-3.5", -3.5},
                                           NumberCase{"Fraction", L"0.25", 0.25}, NumberCase{"Empty", L"", kNan},
                                           NumberCase{"Word", L"n/a", kNan}, NumberCase{"Unit", L"12W", kNan},
                                           NumberCase{"TwoPoints", L"1.2.3", kNan},
                                           NumberCase{"LeadingSpace", L" 1", kNan}, NumberCase{"SignOnly", L"-", kNan},
                                           NumberCase{"PointOnly", L".", kNan}, NumberCase{"Exponent", L"1e3", kNan}),
                         [](const ::testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

// --- Times --------------------------------------------------------------------

TEST(MonitorTextTest, ClockTextOfALocalTime)
{
    EXPECT_EQ(L"05:06:07", ClockText(k20260304T050607));
}

TEST(MonitorCsvTest, ExactBytesOfASmallHistory)
{
    CSampleHistory history(2);
    PORT_STATUS first{};
    for (size_t i = 0; i < kPortStatusFieldCount; ++i)
        swprintf(FieldOf(first, i), kPortStatusFields[i].width, L"v%zu", i + 1);
    wcscpy(first.speed, L"1,000M");
    wcscpy(first.portMode, L"say \"hi\"");
    wcscpy(first.portFailure, L"正常");
    history.Add(LocalTime{k20260304T050607, 540}, 3, first);
    PORT_STATUS empty{};
    history.Add(LocalTime{k20260304T050607 + 2, 540}, 4, empty);

    std::string expected =
        "\xEF\xBB\xBF"
        "time,port,id,enabled,linkState,speed,flowCtrlEnabled,portMode,portRunType,sendBytes,sendBytesSpeed,"
        "sendPackets,sendPacketsSpeed,recvBytes,recvBytesSpeed,recvPackets,recvPacketsSpeed,sendSpeedUseRatio,"
        "recvSpeedUseRatio,sendSpeedCrest,recvSpeedCrest,poePower,portFailure\r\n"
        "2026-03-04T05:06:07+09:00,3,v1,v2,v3,\"1,000M\",v5,\"say \"\"hi\"\"\",v7,v8,v9,v10,v11,v12,v13,v14,v15,"
        "v16,v17,v18,v19,v20,\xE6\xAD\xA3\xE5\xB8\xB8\r\n"
        "2026-03-04T05:06:09+09:00,4,,,,,,,,,,,,,,,,,,,,,\r\n";
    EXPECT_EQ(expected, HistoryCsv(history));
}

TEST(MonitorCsvTest, ValuesThatRunAsFormulasAreWrittenAsText)
{
    CSampleHistory history(1);
    PORT_STATUS hostile{};
    wcscpy(hostile.portMode, L"@SUM(A1,A2)");
    wcscpy(hostile.portFailure, L"=1+1");
    wcscpy(hostile.portRunType, L"+cmd|' /C x'");
    wcscpy(hostile.sendBytesSpeed, L"-5");
    wcscpy(hostile.poePower, L"-1.5");
    history.Add(LocalTime{k20260304T050607, -330}, 2, hostile);

    std::string csv = HistoryCsv(history);
    std::string line = csv.substr(csv.find("\r\n") + 2);
    EXPECT_EQ("2026-03-04T05:06:07-05:30,2,,,,,,\"'@SUM(A1,A2)\",'+cmd|' /C x',,-5,,,,,,,,,,,-1.5,'=1+1\r\n", line);
}

TEST(MonitorCsvTest, EmptyHistoryIsTheHeaderAlone)
{
    std::string csv = HistoryCsv(CSampleHistory(4));
    ASSERT_EQ(0u, csv.find("\xEF\xBB\xBFtime,port,id,"));
    EXPECT_EQ(csv.size() - 2, csv.find("\r\n")) << "one line";
}

// --- Row colours ---------------------------------------------------------------

struct LookCase {
    const char* name;
    const wchar_t* link;
    const wchar_t* failure;
    uint32_t text;
    uint32_t background;
};

constexpr uint32_t kGreen = RgbColour(0xD8, 0xF5, 0xD0);
constexpr uint32_t kGrey = RgbColour(0x80, 0x80, 0x80);
constexpr uint32_t kRed = RgbColour(0xFF, 0xD0, 0xD0);

class RowLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(RowLookTest, ColoursFromTheTable)
{
    const LookCase& c = GetParam();
    RowColours colours = RowColoursOf(Status(c.link, c.failure));
    EXPECT_EQ(c.text, colours.text);
    EXPECT_EQ(c.background, colours.background);
}

INSTANTIATE_TEST_SUITE_P(Values, RowLookTest,
                         ::testing::Values(LookCase{"UpNormal", L"up", L"normal", kKeepColour, kGreen},
                                           LookCase{"DownNormal", L"down", L"normal", kGrey, kKeepColour},
                                           LookCase{"UpFault", L"up", L"fault", kKeepColour, kRed},
                                           LookCase{"DownFault", L"down", L"fault", kGrey, kRed},
                                           LookCase{"UnknownLink", L"testing", L"normal", kKeepColour, kKeepColour},
                                           LookCase{"CapitalUpIsUnknown", L"UP", L"normal", kKeepColour, kKeepColour},
                                           LookCase{"EmptyAnswer", L"", L"", kKeepColour, kKeepColour},
                                           LookCase{"UpWithoutFailureValue", L"up", L"", kKeepColour, kGreen}),
                         [](const ::testing::TestParamInfo<LookCase>& info) { return info.param.name; });

// --- Restart watch -------------------------------------------------------------

TEST(RestartWatchTest, DownThenUpGivesTheSecondsBetween)
{
    CRestartWatch watch;
    EXPECT_EQ(L"", watch.Text());
    watch.Start(5, 1000);
    EXPECT_TRUE(watch.Watching());
    EXPECT_EQ(L"5 番ポートをリブートしました。リンクの切断を待っています。", watch.Text());
    EXPECT_FALSE(watch.Observe(5, L"up", 1001)) << "still up before it went down";
    EXPECT_FALSE(watch.Observe(6, L"down", 1001)) << "another port";
    EXPECT_TRUE(watch.Observe(5, L"down", 1002));
    EXPECT_EQ(L"5 番ポート: 00:16:42 にリンク切断。復帰を待っています。", watch.Text());
    EXPECT_FALSE(watch.Observe(5, L"down", 1003));
    EXPECT_TRUE(watch.Observe(5, L"up", 1006));
    EXPECT_FALSE(watch.Watching());
    EXPECT_EQ(L"5 番ポート: 00:16:42 にリンク切断、4 秒後に復帰しました。", watch.Text());
    EXPECT_FALSE(watch.Tick(2000)) << "a finished watch stays";
}

TEST(RestartWatchTest, NotBackWithinTwoMinutes)
{
    CRestartWatch down;
    down.Start(2, 0);
    down.Observe(2, L"down", 3);
    EXPECT_FALSE(down.Tick(119));
    EXPECT_TRUE(down.Tick(120));
    EXPECT_EQ(L"2 番ポート: 00:00:03 にリンク切断、2 分以内に復帰しませんでした。", down.Text());

    CRestartWatch never;
    never.Start(3, 0);
    EXPECT_TRUE(never.Observe(3, L"up", 125)) << "an answer after the limit ends the watch too";
    EXPECT_EQ(L"3 番ポート: リンク切断を確認できないまま 2 分が過ぎました。", never.Text());
}

// --- Chart scale ---------------------------------------------------------------

TEST(ChartScaleTest, RoundCeilingsAndLabels)
{
    const struct {
        double value;
        double ceiling;
    } ceilings[] = {{0, 1},       {-5, 1},      {0.3, 0.5}, {1, 1},          {1.2, 2},
                    {3000, 5000}, {5000, 5000}, {7, 10},    {120001, 200000}};
    for (const auto& c : ceilings)
        EXPECT_DOUBLE_EQ(c.ceiling, NiceCeiling(c.value)) << c.value;
    EXPECT_DOUBLE_EQ(1, NiceCeiling(std::nan("")));
    EXPECT_EQ(L"0", AxisLabel(0));
    EXPECT_EQ(L"250", AxisLabel(250));
    EXPECT_EQ(L"1.5k", AxisLabel(1500));
    EXPECT_EQ(L"12M", AxisLabel(12e6));
    EXPECT_EQ(L"2.5", AxisLabel(2.5));
}

}  // namespace
