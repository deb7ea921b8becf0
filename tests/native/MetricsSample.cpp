// Prints the metrics of a fixed snapshot of two switches, for promtool:
// every family with samples, escaped label values, a switch down, values
// that are not numbers (left out), counters of 20 and 21 digits, a name that
// is not UTF-8 and ports that did not answer.
#include <cstdio>

#include "MetricsText.h"

int main()
{
    using namespace agent;
    SwitchSnapshot entrance;
    entrance.name = "entrance";
    entrance.scanned = true;
    entrance.up = true;
    entrance.scanSeconds = 0.125;
    entrance.lastScanUnixSeconds = 1767225600.5;
    entrance.ports.push_back({1, "uplink", "up", "1000M", "0.0", "123456789", "987654321", "normal"});
    entrance.ports.push_back({2, "", "down", "unknown", "", "0", "0", "normal"});
    entrance.ports.push_back({5, "cam \"north\"\\\nroof", "up", "100M", "6.4", "12", "34", "fault"});
    entrance.ports.push_back({6, "odd", "?", "fast", ".5", "1e3", "x", ""});
    // Counters of 2^64 - 1 and of 21 digits, whole; one cut by the device
    // client (its mark U+2026 after 30 digits), left out.
    entrance.ports.push_back({7, "", "up", "1000M", "1.0", "18446744073709551615", "123456789012345678901", "normal"});
    entrance.ports.push_back(
        {8, "", "up", "1000M", "1.0", "999999999999999999999999999999\xE2\x80\xA6", "5", "normal"});
    entrance.watched.push_back({5, "cam \"north\"\\\nroof", true, 2});
    entrance.watched.push_back({6, "odd", std::nullopt, 0});
    entrance.answers = {{1, "uplink", true},
                        {2, "", true},
                        {3, "\x93\xFC\x8C\xFB", false},
                        {4, "", false},
                        {5, "cam \"north\"\\\nroof", true},
                        {6, "odd", true},
                        {7, "", true},
                        {8, "", true}};
    entrance.address = "127.0.0.232";
    entrance.model = 24;
    entrance.lastAnswered = AnsweredScan{entrance.ports, "2026-01-01T09:00:00+09:00", 1767225600.5, 0.125};
    SwitchSnapshot yard;
    yard.name = "yard";
    yard.address = "127.0.0.233";
    yard.model = 8;
    std::fputs(MetricsText("1.0.0.1", {entrance, yard}).c_str(), stdout);
    return 0;
}
