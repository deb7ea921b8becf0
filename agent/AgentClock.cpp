#include "AgentClock.h"

#include <windows.h>

#include <chrono>

namespace agent {

// The steady clock is QueryPerformanceCounter here (a fraction of a
// microsecond under Wine too); GetTickCount64 counts whole milliseconds, and
// 15.6 ms steps on Windows, too coarse for a scan's duration.
double MonotonicSeconds()
{
    using Seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double UnixSecondsNow()
{
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    // 100 ns ticks since 1601-01-01; 11644473600 s from then to 1970.
    return static_cast<double>(ticks.QuadPart) / 1e7 - 11644473600.0;
}

}  // namespace agent
