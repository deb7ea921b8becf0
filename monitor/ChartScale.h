// The chart's arithmetic: which values it draws, value axes that end on a
// round number, where each point sits, and the axis labels. No Windows headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "MonitorHistory.h"

namespace monitor {

// A value the chart draws: finite and not below zero. Anything else (a
// negative, NaN or infinite value from a hostile switch) is a gap in its
// line, never a point, and never moves an axis.
bool IsPlottable(double value);

// The smallest 1, 2 or 5 times a power of ten that is >= value (1 for
// anything not above zero, or not a finite number); never infinite.
double NiceCeiling(double value);

// An axis label of at most kAxisLabelMaxChars characters, so that it fits
// the chart's margin whole: "0", "250", "1.5k", "12M", "800T", "18E";
// beyond the units an exponent ("2e+21").
constexpr size_t kAxisLabelMaxChars = 6;
std::wstring AxisLabel(double value);

// The tops of the two value axes for one port's samples from `start` on:
// NiceCeiling of the largest plottable rate (send or receive) and power.
struct ChartTops {
    double rate = 1;
    double power = 1;
};
ChartTops TopsOf(const CSampleHistory& history, int port, int64_t start);

// One point of a line: its time, its height as a fraction of the axis (0 on
// the axis, 1 at the top) and whether it is joined to the point before.
struct ChartPoint {
    int64_t seconds = 0;
    double fraction = 0;
    bool joined = false;
};
// One line of the chart: the port's plottable values of `value` from `start`
// on, under an axis of `top`. A value that is not plottable breaks the line,
// and so does more than `gapSeconds` between two points.
std::vector<ChartPoint> SeriesOf(const CSampleHistory& history, int port, double MonitorSample::*value, int64_t start,
                                 double top, int64_t gapSeconds);

// The chart's title: "ポート 2", and with the port's name where it has one,
// "ポート 2（入口カメラ）".
std::wstring ChartTitle(int port, std::wstring_view name);

}  // namespace monitor
