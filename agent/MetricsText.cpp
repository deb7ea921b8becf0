/*
 * Turns switch snapshots into one text, family by family, through a single local Writer. Family
 * writes a header and sets the name that the Sample calls after it use, so each family's samples
 * must follow its header before the next one begins. PortFamily does this for the per-port values:
 * it asks a small function for each port's text and leaves the port out when there is none. The
 * helpers above it check or format numbers. Nothing is kept between calls, so the result depends
 * only on the arguments.
 */
#include "MetricsText.h"

#include <cstdio>
#include <functional>

#include "DecimalText.h"
#include "Utf8Text.h"

namespace agent {

namespace {

// A sample's value when it passes its family's rule; left out otherwise.
std::optional<std::string> Kept(bool valid, const std::string& value)
{
    if (valid)
        return value;
    return std::nullopt;
}

// A counter's value: a plain decimal number that is not negative (a
// counter never goes below zero; a gauge may).
bool IsCounterValue(const std::string& text)
{
    // Only the sign is looked at, so "-0" is refused as well.
    return IsPlainDecimal(text) && text[0] != '-';
}

// 17 significant digits are enough to read the same double back, and whole speeds still come out
// plain: 1e9 / 8 gives "125000000".
std::string NumberText(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.17g", value);
    return text;
}

// Seconds to the millisecond: "%.17g" would show the binary fraction.
std::string SecondsText(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f", value);
    return text;
}

// A duration to the microsecond (a scan takes a few tens of milliseconds),
// without the zeros after the third decimal: 0.25 s is "0.250".
std::string DurationText(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.6f", seconds);
    std::string out = text;
    const size_t dot = out.find('.');
    // Text without a point ("inf", "nan") is returned as it is; npos + 4 below would wrap round to
    // 3 and defeat the length check.
    if (dot == std::string::npos)
        return out;
    // dot + 4 is the length up to and including the third decimal. For 0.0415, "0.041500" is cut
    // to "0.0415"; for 12, "12.000000" stops at "12.000".
    while (out.size() > dot + 4 && out.back() == '0')
        out.pop_back();
    return out;
}

// Builds the text by appending. Only label values are escaped: names, help texts and sample values
// go in as given, so a help text must hold no line feed or bare backslash, and a value must
// already be a valid number.
class Writer {
public:
    void Family(const char* name, const char* type, const char* help)
    {
        m_out += "# HELP ";
        m_out += name;
        m_out += ' ';
        m_out += help;
        m_out += "\n# TYPE ";
        m_out += name;
        m_out += ' ';
        m_out += type;
        m_out += '\n';
        // Only the pointer is kept, so the name must outlive the samples that follow; the string
        // literals passed here do.
        m_name = name;
    }

    // Writes one line under the current family, such as name{switch="a",port="1"} 5. An empty
    // label value is still written, as name="".
    void Sample(const std::vector<std::pair<const char*, std::string>>& labels, const std::string& value)
    {
        m_out += m_name;
        m_out += '{';
        bool first = true;
        for (const auto& label : labels) {
            if (!first)
                m_out += ',';
            first = false;
            m_out += label.first;
            m_out += "=\"";
            m_out += EscapeLabelValue(label.second);
            m_out += '"';
        }
        m_out += "} ";
        m_out += value;
        m_out += '\n';
    }

    // Moves the text out, so it is called once, after the last sample.
    std::string Take() { return std::move(m_out); }

private:
    std::string m_out;
    const char* m_name = "";
};

using PortValue = std::function<std::optional<std::string>(const PortSample&)>;

// The header is written even when no port yields a value. A missing value drops that port's line
// from this family alone; its other families are not affected.
void PortFamily(Writer& out, const std::vector<SwitchSnapshot>& switches, const char* name, const char* type,
                const char* help, const PortValue& value)
{
    out.Family(name, type, help);
    for (const SwitchSnapshot& snapshot : switches) {
        for (const PortSample& port : snapshot.ports) {
            if (std::optional<std::string> text = value(port))
                out.Sample({{"switch", snapshot.name}, {"port", std::to_string(port.port)}, {"name", port.name}},
                           *text);
        }
    }
}

}  // namespace

std::string EscapeLabelValue(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    // Going byte by byte is enough: in UTF-8 each byte of a multi-byte character is 0x80 or above,
    // so none can be taken for a backslash, a quote or a line feed.
    for (char c : utf8::Repaired(value)) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::optional<double> SpeedBytesPerSecond(const std::string& text)
{
    // back() on an empty string is undefined, so this check comes first.
    if (text.empty())
        return std::nullopt;
    double unit = 1e6;  // a number alone is in Mbps, as the switch's unit attribute says
    std::string number = text;
    switch (text.back()) {
    case 'K':
    case 'k':
        unit = 1e3;
        number.pop_back();
        break;
    // The unit is already 1e6; only the letter has to go before the number is checked.
    case 'M':
    case 'm':
        number.pop_back();
        break;
    case 'G':
    case 'g':
        unit = 1e9;
        number.pop_back();
        break;
    default:
        break;
    }
    // stod throws on text it cannot convert or that is out of range, so the number is checked
    // first; 12 characters of plain decimal stay far within a double.
    if (number.size() > 12 || !IsPlainDecimal(number) || number[0] == '-')
        return std::nullopt;
    // Bits to bytes: "2.5G" is 2.5 * 1e9 / 8 = 312500000, and "100" alone is 100 * 1e6 / 8 =
    // 12500000.
    return std::stod(number) * unit / 8;
}

std::string MetricsText(const std::string& version, const std::vector<SwitchSnapshot>& switches)
{
    Writer out;
    out.Family("zentrova_agent_build_info", "gauge", "The agent's version; always 1.");
    out.Sample({{"version", version}}, "1");

    out.Family("zentrova_switch_info", "gauge", "The switch's address and model (number of ports); always 1.");
    for (const SwitchSnapshot& snapshot : switches)
        out.Sample(
            {{"switch", snapshot.name}, {"address", snapshot.address}, {"model", std::to_string(snapshot.model)}}, "1");
    out.Family("zentrova_switch_up", "gauge",
               "1 when the switch answered its latest scan: the login held and a port answered.");
    // Not tied to `scanned` like the families below: a switch not scanned yet reports 0 instead of
    // having no series.
    for (const SwitchSnapshot& snapshot : switches)
        out.Sample({{"switch", snapshot.name}}, snapshot.scanned && snapshot.up ? "1" : "0");
    out.Family("zentrova_switch_scan_duration_seconds", "gauge", "How long the latest scan of the switch took.");
    for (const SwitchSnapshot& snapshot : switches) {
        if (snapshot.scanned)
            out.Sample({{"switch", snapshot.name}}, DurationText(snapshot.scanSeconds));
    }
    out.Family("zentrova_switch_last_scan_timestamp_seconds", "gauge",
               "When the latest scan of the switch ended, in seconds since 1970 (UTC).");
    for (const SwitchSnapshot& snapshot : switches) {
        // Before the first scan the field holds its default 0, which would read as a scan in 1970.
        if (snapshot.scanned)
            out.Sample({{"switch", snapshot.name}}, SecondsText(snapshot.lastScanUnixSeconds));
    }

    out.Family("zentrova_port_scrape_ok", "gauge", "1 when the port answered the switch's latest scan.");
    for (const SwitchSnapshot& snapshot : switches) {
        if (!snapshot.scanned)
            continue;
        // Goes through `answers`, not `ports`, so a port that did not answer can show as 0 here.
        for (const PortAnswer& answer : snapshot.answers)
            out.Sample({{"switch", snapshot.name}, {"port", std::to_string(answer.port)}, {"name", answer.name}},
                       answer.answered ? "1" : "0");
    }
    out.Family("zentrova_switch_last_success_timestamp_seconds", "gauge",
               "When the latest scan that the switch answered ended, in seconds since 1970 (UTC).");
    for (const SwitchSnapshot& snapshot : switches) {
        // Comes from the kept answered scan, so the sample stays, with its old time, while later
        // scans fail.
        if (snapshot.lastAnswered)
            out.Sample({{"switch", snapshot.name}}, SecondsText(snapshot.lastAnswered->unixSeconds));
    }
    PortFamily(out, switches, "zentrova_port_link_up", "gauge", "1 when the port's link is up.",
               [](const PortSample& p) -> std::optional<std::string> {
                   if (p.linkState == "up")
                       return "1";
                   if (p.linkState == "down")
                       return "0";
                   // Any other state text, or none, gives no sample, so it is not mistaken for a
                   // link that is down.
                   return std::nullopt;
               });
    PortFamily(out, switches, "zentrova_port_speed_bytes", "gauge", "The port's link speed in bytes per second.",
               [](const PortSample& p) -> std::optional<std::string> {
                   // Tests whether there is a speed, not its value: a speed of 0 is still written.
                   if (std::optional<double> speed = SpeedBytesPerSecond(p.speed))
                       return NumberText(*speed);
                   return std::nullopt;
               });
    // Negative numbers pass here, unlike in the counters below. The switch's own digits are
    // written.
    PortFamily(out, switches, "zentrova_port_poe_power_watts", "gauge", "The power the port delivers over PoE.",
               [](const PortSample& p) { return Kept(IsPlainDecimal(p.poePower), p.poePower); });
    // The text is passed on without going through a double, which would round counts above 2^53.
    PortFamily(out, switches, "zentrova_port_transmit_bytes_total", "counter",
               "Bytes the port has sent, as the switch counts them.",
               [](const PortSample& p) { return Kept(IsCounterValue(p.sendBytes), p.sendBytes); });
    PortFamily(out, switches, "zentrova_port_receive_bytes_total", "counter",
               "Bytes the port has received, as the switch counts them.",
               [](const PortSample& p) { return Kept(IsCounterValue(p.recvBytes), p.recvBytes); });
    PortFamily(out, switches, "zentrova_port_fault", "gauge", "1 when the port's fault value is not \"normal\".",
               [](const PortSample& p) -> std::optional<std::string> {
                   // Without this check a port with no fault value would count as faulty, since
                   // empty text is not "normal" either. The comparison is exact, so "Normal" gives
                   // 1.
                   if (p.portFailure.empty())
                       return std::nullopt;
                   return p.portFailure == "normal" ? "0" : "1";
               });

    out.Family("zentrova_watchdog_target_up", "gauge", "1 when the watched device answered its latest check.");
    for (const SwitchSnapshot& snapshot : switches) {
        for (const WatchSample& watch : snapshot.watched) {
            // Tests that a check result exists; the value itself is read below, so a failed check
            // gives 0 and no check gives no sample.
            if (watch.targetUp)
                out.Sample({{"switch", snapshot.name}, {"port", std::to_string(watch.port)}, {"name", watch.name}},
                           *watch.targetUp ? "1" : "0");
        }
    }
    // Written for each watched port even at 0, so the first restart shows as a rise from 0 to 1.
    out.Family("zentrova_watchdog_restarts_total", "counter", "Port restarts the watchdog has requested.");
    for (const SwitchSnapshot& snapshot : switches) {
        for (const WatchSample& watch : snapshot.watched)
            out.Sample({{"switch", snapshot.name}, {"port", std::to_string(watch.port)}, {"name", watch.name}},
                       std::to_string(watch.restarts));
    }
    out.Family("zentrova_watchdog_gave_up", "gauge",
               "1 while the watchdog restarts the port no more (MaxPerDay within 24 hours) and its device does "
               "not answer.");
    for (const SwitchSnapshot& snapshot : switches) {
        for (const WatchSample& watch : snapshot.watched)
            out.Sample({{"switch", snapshot.name}, {"port", std::to_string(watch.port)}, {"name", watch.name}},
                       watch.gaveUp ? "1" : "0");
    }
    return out.Take();
}

}  // namespace agent
