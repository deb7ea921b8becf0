/*
 * Turns port answers into samples in a fixed ring and writes them out as CSV. Add copies the text
 * of each field and also parses three of them with ParseNumber, so the chart works on numbers
 * while CsvLine writes the stored text. HistoryCsv joins CsvHeader and one CsvLine per sample, so
 * a column added to one must be added to the other at the same place.
 */
#include "MonitorHistory.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <limits>

#include "CsvWriter.h"
#include "DecimalText.h"
#include "Figures.h"
#include "Utf8.h"

namespace monitor {

// At least one port is assumed, as a ring of size zero would make every "% m_ring.size()" divide
// by zero. The lowest int64_t stands for "no sample yet".
CSampleHistory::CSampleHistory(int portCount)
    : m_ring(static_cast<size_t>(portCount > 0 ? portCount : 1) * (kHistorySeconds / kShortestIntervalSeconds)),
      m_lastSecond(static_cast<size_t>(portCount > 0 ? portCount : 1), std::numeric_limits<int64_t>::min())
{
}

bool CSampleHistory::Add(const LocalTime& time, int port, const status::PORT_STATUS& status)
{
    // A port outside the range skips the duplicate check but is still stored.
    if (port >= 1 && static_cast<size_t>(port) <= m_lastSecond.size()) {
        int64_t& last = m_lastSecond[static_cast<size_t>(port - 1)];
        if (last == time.localSeconds)
            return false;
        last = time.localSeconds;
    }
    // In a full ring this is the oldest sample's slot: with 600 slots, m_first 5 and m_count 600,
    // slot is 5 and m_first moves on to 6.
    size_t slot = (m_first + m_count) % m_ring.size();
    if (m_count == m_ring.size())
        m_first = (m_first + 1) % m_ring.size();
    else
        ++m_count;
    MonitorSample& sample = m_ring[slot];
    sample.time = time;
    sample.port = port;
    for (size_t i = 0; i < status::kPortStatusFieldCount; ++i) {
        // wcsncpy fills the rest with zeros, so no text of the overwritten sample remains.
        wcsncpy(sample.values[i], status::FieldOf(status, i), kSampleValueWidth - 1);
        sample.values[i][kSampleValueWidth - 1] = L'\0';
    }
    // Too large a rate becomes infinite here, which the chart leaves out.
    sample.sendRate = ParseNumber(status.sendBytesSpeed) * 8;
    sample.recvRate = ParseNumber(status.recvBytesSpeed) * 8;
    sample.poePower = ParseNumber(status.poePower);
    return true;
}

double ParseNumber(const wchar_t* text)
{
    if (!text || !IsPlainDecimal(text))
        return std::numeric_limits<double>::quiet_NaN();
    return wcstod(text, nullptr);
}

double PowerTotal(const std::vector<double>& powers)
{
    double total = 0;
    for (double power : powers)
        if (std::isfinite(power) && power >= 0)
            total += power;
    return total;
}

std::wstring PowerTotalText(double total)
{
    return L"PoE合計 " + figures::OneDecimalText(total) + L" W";
}

std::wstring ClockText(int64_t localSeconds)
{
    // The second modulo keeps times before 1970 in range: -1 gives 86399, "23:59:59".
    int64_t s = ((localSeconds % 86400) + 86400) % 86400;
    wchar_t text[16];
    swprintf(text, 16, L"%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
             static_cast<int>(s % 60));
    return text;
}

std::string CsvHeader()
{
    std::vector<std::string> names{"time", "port", "name"};
    for (const status::PortStatusField& field : status::kPortStatusFields)
        names.push_back(field.element);
    return "\xEF\xBB\xBF" + csv::Line(names);
}

std::string CsvLine(const MonitorSample& sample, std::string_view name)
{
    std::string line = Iso8601Text(sample.time);
    line += ',';
    line += std::to_string(sample.port);
    line += ',';
    csv::AppendField(line, name);
    for (size_t v = 0; v < status::kPortStatusFieldCount; ++v) {
        line += ',';
        csv::AppendField(line, utf8::FromWide(sample.values[v]));
    }
    line += "\r\n";
    return line;
}

std::string HistoryCsv(const CSampleHistory& history, const std::vector<std::wstring>& names)
{
    std::string csv = CsvHeader();
    for (size_t i = 0; i < history.Size(); ++i) {
        const MonitorSample& sample = history.At(i);
        // Port 0 wraps to a huge index here, so the port is tested before the name is read.
        const size_t index = static_cast<size_t>(sample.port) - 1;
        csv += CsvLine(sample, sample.port >= 1 && index < names.size() ? utf8::FromWide(names[index]) : std::string());
    }
    return csv;
}

}  // namespace monitor
