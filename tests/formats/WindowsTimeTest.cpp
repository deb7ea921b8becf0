// Windows' clock and zone as a LocalTime. The zone is the machine's, so the
// checks hold in any zone: the local time less its offset is the UTC moment.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "WindowsTime.h"

namespace {

// A FILETIME counts in units of 100 nanoseconds.
constexpr int64_t kTicksPerSecond = 10000000;
// The FILETIME of 1970-01-01 UTC, counted from 1601; adding Unix seconds times kTicksPerSecond
// gives the moment as a FILETIME.
constexpr int64_t kUnixEpochTicks = 116444736000000000LL;

// Splits the bits as unsigned, so a negative count keeps its pattern: -1 sets all bits of both
// halves.
FILETIME FileTimeOf(int64_t ticks)
{
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return time;
}

int64_t UtcSecondsOf(const LocalTime& time)
{
    // Widened before the multiplication. With an offset of 540 minutes, 32400 seconds are taken
    // off the local time.
    return time.localSeconds - int64_t{time.offsetMinutes} * 60;
}

TEST(LocalTimeOfTest, LocalTimeLessItsOffsetIsTheUtcMoment)
{
    // The last case tells rounding down from cutting toward zero: half a second before 1970 must
    // give -1, where a plain division would give 0.
    const struct {
        const char* name;
        int64_t ticks;
        int64_t utcSeconds;  // rounded down
    } cases[] = {
        {"Winter2026", kUnixEpochTicks + 1767225600LL * kTicksPerSecond, 1767225600},
        {"Summer2026", kUnixEpochTicks + 1783000000LL * kTicksPerSecond, 1783000000},
        {"HalfASecondIsRoundedDown", kUnixEpochTicks + 1783000000LL * kTicksPerSecond + kTicksPerSecond / 2,
         1783000000},
        {"HalfASecondBefore1970", kUnixEpochTicks - kTicksPerSecond / 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalTime time = LocalTimeOf(FileTimeOf(c.ticks));
        EXPECT_EQ(c.utcSeconds, UtcSecondsOf(time));
        // Holds for any machine: zones lie between UTC-12 and UTC+14, in steps of a quarter of an
        // hour.
        EXPECT_LE(time.offsetMinutes, 14 * 60);
        EXPECT_GE(time.offsetMinutes, -12 * 60);
        EXPECT_EQ(0, time.offsetMinutes % 15) << time.offsetMinutes;
    }
}

TEST(LocalTimeOfTest, AnInvalidFileTimeIsGivenAsUtc)
{
    // Windows refuses a FILETIME whose top bit is set, so this value takes the path for a failed
    // conversion.
    LocalTime time = LocalTimeOf(FileTimeOf(INT64_C(-1)));
    EXPECT_EQ(0, time.offsetMinutes);
    EXPECT_GT(time.localSeconds, 0);
}

TEST(LocalTimeNowTest, IsTheClockNowInTheMachinesZone)
{
    FILETIME before{}, after{};
    GetSystemTimeAsFileTime(&before);
    LocalTime now = LocalTimeNow();
    GetSystemTimeAsFileTime(&after);
    // The clock is read on both sides of the call. The bounds include equality because all three
    // readings may fall within the same second.
    EXPECT_EQ(LocalTimeOf(before).offsetMinutes, now.offsetMinutes);
    EXPECT_GE(UtcSecondsOf(now), UtcSecondsOf(LocalTimeOf(before)));
    EXPECT_LE(UtcSecondsOf(now), UtcSecondsOf(LocalTimeOf(after)));
}

}  // namespace
