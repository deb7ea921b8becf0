/*
 * Builds the console lines for journal events and for a switch's first scan, in English or
 * Japanese. EventConsoleLine appends its parts in a fixed order and leaves out the optional ones
 * that are empty, looking the port's name up in the configuration. Switch names, port names and
 * messages go through OneLine before they join the line, so a line break inside one cannot start a
 * second line.
 */
#include "ConsoleLine.h"

#include <algorithm>
#include <cstdio>

#include "Utf8Text.h"

namespace agent {

namespace {

// One console line stays one line whatever a name or a message holds.
std::string OneLine(const std::string& text)
{
    std::string out = utf8::Repaired(text);
    // Without the cast, a signed char would make the bytes of multi-byte UTF-8 characters
    // negative, so below 0x20, and Japanese text would turn into question marks.
    std::replace_if(
        out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, '?');
    return out;
}

}  // namespace

std::string EventConsoleLine(const journal::Event& event, const AgentConfig& config, bool japanese)
{
    // The text has to hold at least 11 characters, or substr throws.
    std::string line = Iso8601Text(event.time).substr(11, 8);  // HH:MM:SS
    if (!event.switchName.empty())
        line += " " + OneLine(event.switchName);
    if (event.port != 0) {
        line += japanese ? " " + std::to_string(event.port) + " 番ポート" : " port " + std::to_string(event.port);
        for (const SwitchConfig& switchConfig : config.switches) {
            const PortConfig* port = switchConfig.name == event.switchName ? switchConfig.Port(event.port) : nullptr;
            if (port && !port->name.empty())
                line += japanese ? "（" + OneLine(port->name) + "）" : " (" + OneLine(port->name) + ")";
        }
    }
    line += std::string(" ") + journal::KindName(event.kind);
    std::string detail = event.message;  // a library failure's ends in its "(code)"
    if (event.seconds) {
        char seconds[32];
        std::snprintf(seconds, sizeof(seconds), japanese ? "%.1f 秒" : "%.1f s", *event.seconds);
        // A message "no answer" with 4.0 seconds gives "no answer, 4.0 s"; without a message the
        // comma is dropped.
        detail += (detail.empty() ? "" : ", ") + std::string(seconds);
    }
    if (!detail.empty())
        line += ": " + OneLine(detail);
    return line;
}

std::string FirstScanLine(const SwitchSnapshot& snapshot, bool japanese)
{
    const size_t answered = static_cast<size_t>(std::count_if(snapshot.answers.begin(), snapshot.answers.end(),
                                                              [](const PortAnswer& a) { return a.answered; }));
    char seconds[32];
    std::snprintf(seconds, sizeof(seconds), "%.3f", snapshot.scanSeconds);
    const std::string ports = std::to_string(snapshot.answers.size());
    if (japanese)
        return OneLine(snapshot.name) + "（" + snapshot.address + "）: 最初のスキャンで " + ports + " ポート中 " +
               std::to_string(answered) + " ポートが応答しました（" + seconds + " 秒）";
    return OneLine(snapshot.name) + " (" + snapshot.address + "): first scan, " + std::to_string(answered) + " of " +
           ports + " ports answered in " + seconds + " s";
}

}  // namespace agent
