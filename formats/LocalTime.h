// A moment in local time and its one text form, ISO 8601 with the offset as
// RFC 3339 writes it ("2026-03-04T05:06:07+09:00"): the monitor's CSV and
// file names, the command-line program's `time` field. No Windows headers;
// WindowsTime.h makes a LocalTime from Windows' clock and zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct LocalTime {
    // Seconds since 1970-01-01 00:00 on the local clock.
    int64_t localSeconds = 0;
    // Local time minus UTC at that moment, in minutes (+540 in Japan, -330
    // would be 5 h 30 min west).
    int32_t offsetMinutes = 0;
};

// "YYYY-MM-DDTHH:MM:SS+HH:MM" (proleptic Gregorian calendar, whole seconds).
std::string Iso8601Text(const LocalTime& time);

// The moment a text of that form (or with "Z" for +00:00) names; none for
// any other text, a date that does not exist or an offset of a day or more.
std::optional<LocalTime> LocalTimeFromIso8601(const std::string& text);

// Seconds since 1970-01-01 00:00 UTC: moments written in different offsets
// (a journal kept across a change of the zone or of daylight saving) compare
// only this way.
int64_t UtcSeconds(const LocalTime& time);
