#include "LocalTime.h"

#include <cstdio>

std::string Iso8601Text(const LocalTime& time)
{
    constexpr int64_t kSecondsPerDay = 86400;
    // Floor division, so that a moment before 1970 falls on the day before.
    int64_t days = time.localSeconds / kSecondsPerDay;
    int64_t seconds = time.localSeconds % kSecondsPerDay;
    if (seconds < 0) {
        seconds += kSecondsPerDay;
        --days;
    }
    // Days since 1970-01-01 to a civil date: counted in 400-year eras that
    // start on 1 March, so that the leap day ends a year.
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t dayOfEra = z - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
    int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    int64_t year = yearOfEra + era * 400 + (month <= 2);

    // Widened before the sign is taken off: the negation of INT32_MIN does not fit.
    int64_t offset = time.offsetMinutes;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0)
        offset = -offset;
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld%c%02lld:%02lld",
                  static_cast<long long>(year), static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60), sign, static_cast<long long>(offset / 60),
                  static_cast<long long>(offset % 60));
    return text;
}
