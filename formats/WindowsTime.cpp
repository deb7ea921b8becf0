#include "WindowsTime.h"

#include <limits>

namespace {

constexpr uint64_t kHighestTicks = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

uint64_t Ticks(const FILETIME& time)
{
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// 100 ns units since 1601-01-01 to whole seconds since 1970-01-01, rounded
// down. A FILETIME from 2^63 on is not valid; it counts as the last that is.
int64_t UnixSeconds(uint64_t ticks)
{
    constexpr int64_t kUnixEpoch = 116444736000000000LL;
    constexpr int64_t kTicksPerSecond = 10000000LL;
    int64_t since = static_cast<int64_t>(ticks < kHighestTicks ? ticks : kHighestTicks) - kUnixEpoch;
    int64_t seconds = since / kTicksPerSecond;
    return since % kTicksPerSecond < 0 ? seconds - 1 : seconds;
}

}  // namespace

LocalTime LocalTimeOf(const FILETIME& utc)
{
    LocalTime time;
    time.localSeconds = UnixSeconds(Ticks(utc));
    SYSTEMTIME utcParts{};
    SYSTEMTIME localParts{};
    FILETIME local{};
    // The zone's rules for that moment, not today's bias (which
    // FileTimeToLocalFileTime would apply).
    if (Ticks(utc) > kHighestTicks || !FileTimeToSystemTime(&utc, &utcParts) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utcParts, &localParts) || !SystemTimeToFileTime(&localParts, &local))
        return time;
    constexpr int64_t kTicksPerMinute = 600000000LL;
    // Both are below 2^63 here, so the difference fits.
    int64_t difference = static_cast<int64_t>(Ticks(local)) - static_cast<int64_t>(Ticks(utc));
    time.localSeconds = UnixSeconds(Ticks(local));
    time.offsetMinutes = static_cast<int32_t>(
        (difference + (difference >= 0 ? kTicksPerMinute / 2 : -kTicksPerMinute / 2)) / kTicksPerMinute);
    return time;
}

LocalTime LocalTimeNow()
{
    FILETIME utc{};
    GetSystemTimeAsFileTime(&utc);
    return LocalTimeOf(utc);
}
