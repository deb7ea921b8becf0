// How the command-line program writes what it read: text for a person
// (aligned columns), one JSON document, or CSV. The values are the decoded
// status fields under their element names, as the switch sent them.
#pragma once

#include <string>
#include <vector>

#include "PortStatus.h"

namespace cli {

enum class Format { kText, kJson, kCsv };

struct Sample {
    int port = 0;
    std::string time;  // ISO 8601 with offset (Iso8601Text); empty when not a timed sample
    PORT_STATUS status{};
};

// `status PORT`: one port.
std::string FormatStatus(const Sample& sample, Format format);
// `scan`: every port, in one document or table.
std::string FormatScan(const std::vector<Sample>& samples, Format format);

// `watch`: a line (or lines) before the first sample, then one line per sample.
class WatchFormatter {
public:
    explicit WatchFormatter(Format format) : m_format(format) {}
    std::string Header();
    std::string Line(const Sample& sample);

private:
    Format m_format;
    std::vector<size_t> m_widths;
};

// `restart`: what was done; `waitSeconds` < 0 when the program did not wait
// (or the wait ran out).
std::string FormatRestart(const std::string& address, int port, double waitSeconds, bool waited, Format format);

}  // namespace cli
