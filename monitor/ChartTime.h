// The chart's time axis: the span it shows, fitted to the samples there are
// until ten minutes are held, and which clock labels fit under it without
// touching each other or leaving the plot. No Windows headers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace monitor {

// The shortest span the axis shows, so that a first sample or two still
// have room; beyond it the axis is as long as the samples are old.
constexpr int64_t kShortestChartSeconds = 10;

struct TimeAxis {
    int64_t start = 0;
    int64_t end = 0;  // always later than start
};
// From the oldest sample held to the newest, at most the last kHistorySeconds
// and at least kShortestChartSeconds from the oldest on.
TimeAxis TimeAxisOf(int64_t oldest, int64_t newest);

// A horizontal pixel of `seconds` on a plot from `left`, `width` pixels wide.
int TimeToX(const TimeAxis& axis, int64_t seconds, int left, int width);

// One clock label under the time axis, centred on `x`.
struct TimeLabel {
    int64_t seconds = 0;
    int x = 0;
    std::wstring text;
};
// Labels on whole steps (the shortest step of 1 s to 10 min whose labels keep
// a gap of half a label between them), each wholly between `left` and
// `left + width`: so never under the value labels beside the plot, at any
// DPI. `labelWidth` is the pixel width of the widest label, "00:00:00" for
// steps under a minute and "00:00" from a minute on.
std::vector<TimeLabel> TimeLabelsOf(const TimeAxis& axis, int left, int width, int secondsLabelWidth,
                                    int minutesLabelWidth);

}  // namespace monitor
