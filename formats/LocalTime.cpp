#include "LocalTime.h"

#include <cstdio>

namespace {

// The number of `count` digits at `text[at]`, or -1 when one is not a digit.
int Digits(const std::string& text, size_t at, size_t count)
{
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a civil date: the inverse of the era arithmetic in
// Iso8601Text (years counted from 1 March, so that the leap day ends one).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    year -= month <= 2;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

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

std::optional<LocalTime> LocalTimeFromIso8601(const std::string& text)
{
    // "YYYY-MM-DDTHH:MM:SS" then "+HH:MM", "-HH:MM" or "Z".
    const bool zulu = text.size() == 20 && text[19] == 'Z';
    if (!zulu && text.size() != 25)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const int year = Digits(text, 0, 4);
    const int month = Digits(text, 5, 2);
    const int day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2);
    const int minute = Digits(text, 14, 2);
    const int second = Digits(text, 17, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    int offset = 0;
    if (!zulu) {
        if ((text[19] != '+' && text[19] != '-') || text[22] != ':')
            return std::nullopt;
        const int offsetHours = Digits(text, 20, 2);
        const int offsetMinutes = Digits(text, 23, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        offset = (text[19] == '-' ? -1 : 1) * (offsetHours * 60 + offsetMinutes);
    }
    LocalTime time;
    time.localSeconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    time.offsetMinutes = offset;
    return time;
}

int64_t UtcSeconds(const LocalTime& time)
{
    return time.localSeconds - static_cast<int64_t>(time.offsetMinutes) * 60;
}
