#include "ChartTime.h"

#include <algorithm>

#include "MonitorHistory.h"

namespace monitor {

namespace {

constexpr int64_t kLabelSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600};

// The first whole multiple of `step` at or after `seconds`, for negative
// times too.
int64_t FirstMultipleFrom(int64_t seconds, int64_t step)
{
    int64_t rest = ((seconds % step) + step) % step;
    return rest == 0 ? seconds : seconds + (step - rest);
}

}  // namespace

TimeAxis TimeAxisOf(int64_t oldest, int64_t newest)
{
    TimeAxis axis;
    if (newest < oldest)
        newest = oldest;  // a clock set back: the held samples still fit
    axis.end = newest;
    axis.start = std::max(oldest, newest - static_cast<int64_t>(kHistorySeconds));
    if (axis.end - axis.start < kShortestChartSeconds)
        axis.end = axis.start + kShortestChartSeconds;
    return axis;
}

int TimeToX(const TimeAxis& axis, int64_t seconds, int left, int width)
{
    const int64_t span = axis.end - axis.start;
    if (span <= 0 || width <= 0)
        return left;
    const int64_t offset = std::clamp<int64_t>(seconds - axis.start, 0, span);
    return left + static_cast<int>(offset * width / span);
}

std::vector<TimeLabel> TimeLabelsOf(const TimeAxis& axis, int left, int width, int secondsLabelWidth,
                                    int minutesLabelWidth)
{
    std::vector<TimeLabel> labels;
    const int64_t span = axis.end - axis.start;
    if (span <= 0 || width <= 0)
        return labels;
    int64_t step = kLabelSteps[sizeof(kLabelSteps) / sizeof(kLabelSteps[0]) - 1];
    for (int64_t candidate : kLabelSteps) {
        const int64_t labelWidth = candidate < 60 ? secondsLabelWidth : minutesLabelWidth;
        // Pixels between two labels' centres against a label and half a gap.
        if (candidate * width >= span * (labelWidth + labelWidth / 2)) {
            step = candidate;
            break;
        }
    }
    const int labelWidth = step < 60 ? secondsLabelWidth : minutesLabelWidth;
    for (int64_t t = FirstMultipleFrom(axis.start, step); t <= axis.end; t += step) {
        const int x = TimeToX(axis, t, left, width);
        // Integer halves that round outwards: the label's box as drawn.
        if (x - (labelWidth + 1) / 2 < left || x + (labelWidth + 1) / 2 > left + width)
            continue;
        std::wstring text = ClockText(t);
        if (step >= 60)
            text = text.substr(0, 5);
        labels.push_back(TimeLabel{t, x, text});
    }
    return labels;
}

}  // namespace monitor
