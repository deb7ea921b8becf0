// The port monitor's memory: every port sample of the last ten minutes at the
// shortest interval, in one ring of fixed size made at the start, so memory
// stays flat however long the monitor runs. No Windows headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "LocalTime.h"
#include "PortStatus.h"

namespace monitor {

constexpr int kHistorySeconds = 600;
constexpr int kShortestIntervalSeconds = 1;
// A status value is at most 15 bytes of the answer, so at most 15 units.
constexpr size_t kSampleValueWidth = 16;

struct MonitorSample {
    LocalTime time;  // when the sample was taken
    int32_t port = 0;
    // The chart's three values; NaN where the answer's text is not a number.
    // The rates in bits per second, as the table shows them (the switch
    // sends bytes per second; `values` keeps its text for the CSV).
    double sendRate = 0;
    double recvRate = 0;
    double poePower = 0;
    wchar_t values[status::kPortStatusFieldCount][kSampleValueWidth] = {};
};

class CSampleHistory {
public:
    // Room for kHistorySeconds / kShortestIntervalSeconds scans of `portCount` ports.
    explicit CSampleHistory(int portCount);

    // Adds one port's answer; the oldest sample makes room when full. One
    // sample per port and second (the CSV's resolution): false, and nothing
    // added, when that port already has one of the same second (a restart's
    // watch poll next to a full scan's query).
    bool Add(const LocalTime& time, int port, const status::PORT_STATUS& status);

    size_t Size() const { return m_count; }
    size_t Capacity() const { return m_ring.size(); }
    // 0 is the oldest sample held.
    const MonitorSample& At(size_t index) const { return m_ring[(m_first + index) % m_ring.size()]; }

private:
    std::vector<MonitorSample> m_ring;
    // Per port: the local second of its newest sample, or none yet.
    std::vector<int64_t> m_lastSecond;
    size_t m_first = 0;
    size_t m_count = 0;
};

// A plain decimal number (DecimalText.h: "12", "-3.5", "0.25"); NaN for
// anything else (empty, "n/a", "12W", "1.2.3", " 1", ".5", "01").
double ParseNumber(const wchar_t* text);

// The status bar's PoE total: the sum of the values that are finite and not
// negative. Any other value (a hostile switch's "-5", or a number too large
// for a double) is shown in its row as it came but not added.
double PowerTotal(const std::vector<double>& powers);
// "PoE合計 31.5 W"; from a billion watts on in exponent form ("1.845e+19"),
// so that the text stays short.
std::wstring PowerTotalText(double total);
// The total while the switch does not answer: no figure rather than an old one.
constexpr const wchar_t* kPowerTotalUnknown = L"PoE合計 —";

// "HH:MM:SS" of a local time.
std::wstring ClockText(int64_t localSeconds);

// The CSV's first line: a UTF-8 byte-order mark (so that spreadsheet programs
// on a Japanese Windows read UTF-8), "time,port,name," and the 21 element
// names, CRLF.
std::string CsvHeader();
// One sample as a CSV line with CRLF: the time in ISO 8601 with the offset,
// the port, the port's name (UTF-8, empty when it has none), the 21 values in
// UTF-8, each field through the CSV writer (quoted and neutralised as it does).
std::string CsvLine(const MonitorSample& sample, std::string_view name);
// Every sample held, as CSV bytes: the header, then one line per sample,
// oldest first, with the names of `names` (index 0: port 1; a port beyond
// it has no name).
std::string HistoryCsv(const CSampleHistory& history, const std::vector<std::wstring>& names);

}  // namespace monitor
