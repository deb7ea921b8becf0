// How the command-line program writes what it read: text for a person
// (aligned columns), one JSON document, or CSV. The values are the decoded
// status fields under their element names, as the switch sent them; text
// shows the byte rates in bits per second with a unit, as the port monitor.
#pragma once

#include <string>
#include <vector>

#include "SwitchError.h"
#include "PortStatus.h"

namespace cli {

enum class Format { kText, kJson, kCsv };

struct Sample {
    int port = 0;
    std::string name;     // the operator's name of the port (UTF-8); empty when it has none
    std::string address;  // the switch's
    std::string time;     // when it was read: ISO 8601 with offset (Iso8601Text)
    status::PORT_STATUS status{};
    device::SwitchError failure;  // a scan's port that did not answer: kNone when it did
};

// `status PORT`: one port.
std::string FormatStatus(const Sample& sample, Format format);
// `scan`: every port, in one document or table. A port that did not answer
// carries its failure ("message(code)") under `error` instead of values: JSON
// in its object, CSV in a last column that is always there (empty when the
// port answered), text in a last column shown when a port failed.
// `columns` (names of ScanColumns) chooses the text and CSV columns and
// their order; empty: all of them.
std::string FormatScan(const std::vector<Sample>& samples, Format format,
                       const std::vector<std::string>& columns = std::vector<std::string>());

// The columns of a scan's text and CSV: port, name, the 21 elements, error.
std::vector<std::string> ScanColumns();

// `watch`: a line (or lines) before the first sample, then one line per sample.
// Text shows a name column only for a named port.
class WatchFormatter {
public:
    WatchFormatter(Format format, bool portNamed) : m_format(format), m_named(portNamed || format != Format::kText) {}
    std::string Header();
    std::string Line(const Sample& sample);

private:
    Format m_format;
    bool m_named;
    std::vector<size_t> m_widths;
};

// `restart`: what was done; `waitSeconds` < 0 when the program did not wait
// (or the wait ran out).
std::string FormatRestart(const std::string& address, int port, double waitSeconds, bool waited, Format format);

}  // namespace cli
