#include "MonitorHistory.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <limits>

CSampleHistory::CSampleHistory(int portCount)
    : m_ring(static_cast<size_t>(portCount > 0 ? portCount : 1) * (kHistorySeconds / kShortestIntervalSeconds))
{
}

void CSampleHistory::Add(const SampleTime& time, int port, const PORT_STATUS& status)
{
    size_t slot = (m_first + m_count) % m_ring.size();
    if (m_count == m_ring.size())
        m_first = (m_first + 1) % m_ring.size();
    else
        ++m_count;
    MonitorSample& sample = m_ring[slot];
    sample.time = time;
    sample.port = port;
    for (size_t i = 0; i < kPortStatusFieldCount; ++i) {
        wcsncpy(sample.values[i], FieldOf(status, i), kSampleValueWidth - 1);
        sample.values[i][kSampleValueWidth - 1] = L'\0';
    }
    sample.sendRate = ParseNumber(status.sendBytesSpeed);
    sample.recvRate = ParseNumber(status.recvBytesSpeed);
    sample.poePower = ParseNumber(status.poePower);
}

double ParseNumber(const wchar_t* text)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (!text)
        return nan;
    const wchar_t* p = text;
    if (*p == L'-')
        ++p;
    bool digits = false;
    bool point = false;
    for (; *p; ++p) {
        if (*p >= L'0' && *p <= L'9')
            digits = true;
        else if (*p == L'.' && !point)
            point = true;
        else
            return nan;
    }
    if (!digits)
        return nan;
    return wcstod(text, nullptr);
}

std::wstring ClockText(int64_t localSeconds)
{
    int64_t s = ((localSeconds % 86400) + 86400) % 86400;
    wchar_t text[16];
    swprintf(text, 16, L"%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
             static_cast<int>(s % 60));
    return text;
}

std::string IsoTimeText(const SampleTime& time)
{
    int64_t days = time.localSeconds >= 0 ? time.localSeconds / 86400 : (time.localSeconds - 86399) / 86400;
    int64_t s = time.localSeconds - days * 86400;
    // Days since 1970-01-01 to a civil date (proleptic Gregorian).
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t day = doy - (153 * mp + 2) / 5 + 1;
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    int64_t year = yoe + era * 400 + (month <= 2);
    int offset = time.offsetMinutes;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0)
        offset = -offset;
    char text[40];
    snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", static_cast<int>(year),
             static_cast<int>(month), static_cast<int>(day), static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
             static_cast<int>(s % 60), sign, offset / 60, offset % 60);
    return text;
}

std::string Utf8Of(const wchar_t* text)
{
    std::string out;
    for (const wchar_t* p = text; p && *p; ++p) {
        uint32_t c = static_cast<uint32_t>(*p);
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDFFF) {
            uint32_t next = static_cast<uint32_t>(p[1]);
            if (c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                ++p;
            } else {
                c = 0xFFFD;
            }
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {

void AppendCsvField(std::string& line, const std::string& value)
{
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        line += value;
        return;
    }
    line += '"';
    for (char c : value) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

}  // namespace

std::string CsvHeader()
{
    std::string csv = "\xEF\xBB\xBFtime,port";
    for (const PortStatusField& field : kPortStatusFields) {
        csv += ',';
        csv += field.element;
    }
    csv += "\r\n";
    return csv;
}

std::string CsvLine(const MonitorSample& sample)
{
    std::string line = IsoTimeText(sample.time);
    line += ',';
    line += std::to_string(sample.port);
    for (size_t v = 0; v < kPortStatusFieldCount; ++v) {
        line += ',';
        AppendCsvField(line, Utf8Of(sample.values[v]));
    }
    line += "\r\n";
    return line;
}

std::string HistoryCsv(const CSampleHistory& history)
{
    std::string csv = CsvHeader();
    for (size_t i = 0; i < history.Size(); ++i)
        csv += CsvLine(history.At(i));
    return csv;
}
