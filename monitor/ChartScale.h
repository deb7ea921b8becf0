// The chart's arithmetic: value axes that end on a round number, and the
// axis labels. No Windows headers.
#pragma once

#include <string>

// The smallest 1, 2 or 5 times a power of ten that is >= value (1 for
// anything not above zero, or not a number).
double NiceCeiling(double value);

// An axis label: "0", "250", "1.5k", "12M"; whole numbers when they are.
std::wstring AxisLabel(double value);
