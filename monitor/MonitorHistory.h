// The port monitor's memory: every port sample of the last ten minutes at the
// shortest interval, in one ring of fixed size made at the start, so memory
// stays flat however long the monitor runs. No Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "PortStatus.h"

// When a sample was taken: seconds since 1970-01-01 00:00 in local time, and
// local time's offset from UTC in minutes at that moment.
struct SampleTime {
    int64_t localSeconds = 0;
    int32_t offsetMinutes = 0;
};

constexpr int kHistorySeconds = 600;
constexpr int kShortestIntervalSeconds = 1;
// A status value is at most 15 bytes of the answer, so at most 15 units.
constexpr size_t kSampleValueWidth = 16;

struct MonitorSample {
    SampleTime time;
    int32_t port = 0;
    // The chart's three values; NaN where the answer's text is not a number.
    double sendRate = 0;
    double recvRate = 0;
    double poePower = 0;
    wchar_t values[kPortStatusFieldCount][kSampleValueWidth] = {};
};

class CSampleHistory {
public:
    // Room for kHistorySeconds / kShortestIntervalSeconds scans of `portCount` ports.
    explicit CSampleHistory(int portCount);

    // Adds one port's answer; the oldest sample makes room when full.
    void Add(const SampleTime& time, int port, const PORT_STATUS& status);

    size_t Size() const { return m_count; }
    size_t Capacity() const { return m_ring.size(); }
    // 0 is the oldest sample held.
    const MonitorSample& At(size_t index) const { return m_ring[(m_first + index) % m_ring.size()]; }

private:
    std::vector<MonitorSample> m_ring;
    size_t m_first = 0;
    size_t m_count = 0;
};

// A plain decimal number ("12", "-3.5", "0.25"); NaN for anything else
// (empty, "n/a", "12W", "1.2.3", " 1").
double ParseNumber(const wchar_t* text);

// "HH:MM:SS" of a local time.
std::wstring ClockText(int64_t localSeconds);
// ISO 8601 with the offset: "2026-03-04T05:06:07+09:00".
std::string IsoTimeText(const SampleTime& time);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8Of(const wchar_t* text);

// The CSV's first line: a UTF-8 byte-order mark (so that spreadsheet programs
// on a Japanese Windows read UTF-8), "time,port," and the 21 element names, CRLF.
std::string CsvHeader();
// One sample as a CSV line with CRLF; a value holding a comma, quote or line
// break is quoted.
std::string CsvLine(const MonitorSample& sample);
// Every sample held, as CSV bytes: the header, then one line per sample,
// oldest first.
std::string HistoryCsv(const CSampleHistory& history);
