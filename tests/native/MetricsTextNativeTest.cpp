// The metrics text: the exact lines of a small snapshot, label escaping,
// speeds, and values left out rather than written wrong.
#include <gtest/gtest.h>

#include "MetricsText.h"
#include "PlainNumberCases.h"

namespace {

using agent::MetricsText;
using agent::SwitchSnapshot;

// Renders snapshots with MetricsText and compares the sample lines of one family at a time, which
// SamplesOf picks out of the whole text in their order. The brace after the family name keeps out
// comment lines and longer names that begin alike. The walk relies on every line, the last
// included, ending in a line feed. Entrance is the shared snapshot for the full comparison, while
// the later tests build small ones that vary a single value. The rule running through them is that
// a value that cannot be written correctly gives no sample at all, rather than a zero.
std::vector<std::string> SamplesOf(const std::string& text, const std::string& family)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        if (line.compare(0, family.size() + 1, family + "{") == 0)
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// Holds one port in good order, one with a fault and a name that needs escaping, and port 2, which
// did not answer: it is in answers but not in ports.
SwitchSnapshot Entrance()
{
    SwitchSnapshot snapshot;
    snapshot.name = "entrance";
    snapshot.scanned = true;
    snapshot.up = true;
    snapshot.scanSeconds = 0.25;
    snapshot.lastScanUnixSeconds = 1767225600.125;
    // The values go by position: number, name, link, speed, PoE power, bytes sent, bytes received
    // and status. The counters differ (100 and 200), so swapping the two directions would show.
    snapshot.ports.push_back({1, "", "up", "1000M", "12.5", "100", "200", "normal"});
    snapshot.ports.push_back({3, "cam \"a\"\\b\nc", "down", "unknown", "0.0", "0", "0", "fault"});
    // The target is down, was restarted 2 times and was given up; each of the three feeds a
    // watchdog family of its own.
    snapshot.watched.push_back({3, "cam \"a\"\\b\nc", false, 2, true});
    snapshot.answers = {{1, "", true}, {2, "", false}, {3, "cam \"a\"\\b\nc", true}};
    snapshot.address = "127.0.0.232";
    snapshot.model = 24;
    // Comes after the ports have been added, since it is built from them. Its time is earlier than
    // lastScanUnixSeconds, so the last-scan and last-success families cannot be mistaken for each
    // other.
    snapshot.lastAnswered = agent::AnsweredScan{snapshot.ports, "2026-01-01T09:00:00+09:00", 1767225590.5, 0.25};
    return snapshot;
}

TEST(MetricsText, EveryFamilyHasHelpAndTypeOnce)
{
    std::string text = MetricsText("1.0.0.1", {Entrance()});
    for (const char* family :
         {"zentrova_agent_build_info gauge", "zentrova_switch_up gauge", "zentrova_switch_scan_duration_seconds gauge",
          "zentrova_switch_last_scan_timestamp_seconds gauge", "zentrova_port_scrape_ok gauge",
          "zentrova_switch_info gauge", "zentrova_switch_last_success_timestamp_seconds gauge",
          "zentrova_port_link_up gauge", "zentrova_port_speed_bytes gauge", "zentrova_port_poe_power_watts gauge",
          "zentrova_port_transmit_bytes_total counter", "zentrova_port_receive_bytes_total counter",
          "zentrova_port_fault gauge", "zentrova_watchdog_target_up gauge", "zentrova_watchdog_restarts_total counter",
          "zentrova_watchdog_gave_up gauge"}) {
        std::string type = std::string("# TYPE ") + family + "\n";
        // The entries hold the name and the type with a space between. The TYPE line needs both,
        // the HELP line only the part before the space.
        std::string name = std::string(family).substr(0, std::string(family).find(' '));
        EXPECT_NE(text.find(type), std::string::npos) << family;
        // The first and the last place found are the same only if the line occurs once, even for a
        // family with many samples.
        EXPECT_EQ(text.find(type), text.rfind(type)) << family;
        EXPECT_NE(text.find("# HELP " + name + " "), std::string::npos) << family;
    }
}

TEST(MetricsText, SamplesOfASnapshot)
{
    SwitchSnapshot down;
    down.name = "yard";  // no scan completed yet: only up 0
    std::string text = MetricsText("1.0.0.1", {Entrance(), down});
    const std::string cam = "switch=\"entrance\",port=\"3\",name=\"cam \\\"a\\\"\\\\b\\nc\"";
    const std::string one = "switch=\"entrance\",port=\"1\",name=\"\"";
    EXPECT_EQ(SamplesOf(text, "zentrova_agent_build_info"),
              std::vector<std::string>{"zentrova_agent_build_info{version=\"1.0.0.1\"} 1"});
    EXPECT_EQ(SamplesOf(text, "zentrova_switch_up"),
              (std::vector<std::string>{"zentrova_switch_up{switch=\"entrance\"} 1",
                                        "zentrova_switch_up{switch=\"yard\"} 0"}));
    // Only the scanned switch has a duration. A zero for "yard" would look like a very fast scan.
    EXPECT_EQ(SamplesOf(text, "zentrova_switch_scan_duration_seconds"),
              std::vector<std::string>{"zentrova_switch_scan_duration_seconds{switch=\"entrance\"} 0.250"});
    EXPECT_EQ(
        SamplesOf(text, "zentrova_switch_last_scan_timestamp_seconds"),
        std::vector<std::string>{"zentrova_switch_last_scan_timestamp_seconds{switch=\"entrance\"} 1767225600.125"});
    // Does not depend on a scan: "yard" has its line too, with the empty address and model 0 it
    // was left with.
    EXPECT_EQ(
        SamplesOf(text, "zentrova_switch_info"),
        (std::vector<std::string>{"zentrova_switch_info{switch=\"entrance\",address=\"127.0.0.232\",model=\"24\"} 1",
                                  "zentrova_switch_info{switch=\"yard\",address=\"\",model=\"0\"} 1"}));
    EXPECT_EQ(
        SamplesOf(text, "zentrova_switch_last_success_timestamp_seconds"),
        std::vector<std::string>{"zentrova_switch_last_success_timestamp_seconds{switch=\"entrance\"} 1767225590.500"});
    // The one port family here that lists port 2. It is built from answers, so a silent port shows
    // as 0 instead of vanishing.
    EXPECT_EQ(SamplesOf(text, "zentrova_port_scrape_ok"),
              (std::vector<std::string>{"zentrova_port_scrape_ok{" + one + "} 1",
                                        "zentrova_port_scrape_ok{switch=\"entrance\",port=\"2\",name=\"\"} 0",
                                        "zentrova_port_scrape_ok{" + cam + "} 1"}));
    EXPECT_EQ(
        SamplesOf(text, "zentrova_port_link_up"),
        (std::vector<std::string>{"zentrova_port_link_up{" + one + "} 1", "zentrova_port_link_up{" + cam + "} 0"}));
    // 1000M is 1000 * 10^6 bits, and divided by 8 that is 125000000 bytes a second. Port 3 reports
    // "unknown" and has no sample.
    EXPECT_EQ(SamplesOf(text, "zentrova_port_speed_bytes"),
              std::vector<std::string>{"zentrova_port_speed_bytes{" + one + "} 125000000"});
    // Written as the switch sent it, so "0.0" does not become 0.
    EXPECT_EQ(SamplesOf(text, "zentrova_port_poe_power_watts"),
              (std::vector<std::string>{"zentrova_port_poe_power_watts{" + one + "} 12.5",
                                        "zentrova_port_poe_power_watts{" + cam + "} 0.0"}));
    EXPECT_EQ(SamplesOf(text, "zentrova_port_transmit_bytes_total"),
              (std::vector<std::string>{"zentrova_port_transmit_bytes_total{" + one + "} 100",
                                        "zentrova_port_transmit_bytes_total{" + cam + "} 0"}));
    EXPECT_EQ(SamplesOf(text, "zentrova_port_receive_bytes_total"),
              (std::vector<std::string>{"zentrova_port_receive_bytes_total{" + one + "} 200",
                                        "zentrova_port_receive_bytes_total{" + cam + "} 0"}));
    EXPECT_EQ(SamplesOf(text, "zentrova_port_fault"),
              (std::vector<std::string>{"zentrova_port_fault{" + one + "} 0", "zentrova_port_fault{" + cam + "} 1"}));
    EXPECT_EQ(SamplesOf(text, "zentrova_watchdog_target_up"),
              std::vector<std::string>{"zentrova_watchdog_target_up{" + cam + "} 0"});
    EXPECT_EQ(SamplesOf(text, "zentrova_watchdog_restarts_total"),
              std::vector<std::string>{"zentrova_watchdog_restarts_total{" + cam + "} 2"});
    EXPECT_EQ(SamplesOf(text, "zentrova_watchdog_gave_up"),
              std::vector<std::string>{"zentrova_watchdog_gave_up{" + cam + "} 1"});
}

// A name from a file of mixed encodings must not make the whole text invalid.
TEST(MetricsText, BytesThatAreNotUtf8BecomeReplacementCharacters)
{
    // The number of replacement characters is part of the rule. E5 85 is the valid start of a
    // three-byte character and is replaced as one unit. In ED A0 80 the second byte may not follow
    // ED, so each of the three bytes is replaced by itself.
    struct Case {
        const char* bytes;
        const char* written;
    } cases[] = {
        {"\x93\xFC\x8C\xFB", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // code page 932
        {"a\xE5\x85", "a\xEF\xBF\xBD"},                                            // cut character: one U+FFFD
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // encoded surrogate
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong '/'
        {"\xE5\x85\xA5\xE5\x8F\xA3", "\xE5\x85\xA5\xE5\x8F\xA3"},                  // valid: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(agent::EscapeLabelValue(c.bytes), c.written) << c.bytes;
}

TEST(MetricsText, ValuesThatAreNotNumbersAreLeftOut)
{
    SwitchSnapshot snapshot;
    snapshot.name = "s";
    snapshot.scanned = snapshot.up = true;
    // Every value fails for its own reason: no digit before the point, an exponent, a trailing
    // space. The port itself is still in the snapshot, so only its samples are missing.
    snapshot.ports.push_back({1, "", "unknown", "fast", ".5", "1e3", "12 ", ""});
    // "-5" is a plain number, but a counter cannot be negative, so it is left out of the bytes
    // sent.
    snapshot.ports.push_back({2, "", "", "", "1.", "-5", "0x10", ""});
    std::string text = MetricsText("v", {snapshot});
    for (const char* family :
         {"zentrova_port_link_up", "zentrova_port_speed_bytes", "zentrova_port_poe_power_watts",
          "zentrova_port_transmit_bytes_total", "zentrova_port_receive_bytes_total", "zentrova_port_fault"})
        EXPECT_TRUE(SamplesOf(text, family).empty()) << family << "\n" << text;
}

// The one plain-number rule decides (tests/formats/PlainNumberCases.h): a
// gauge takes every plain number as the switch wrote it, a counter only one
// without a minus sign; anything else is left out.
class PlainNumbers : public testing::TestWithParam<plain_number_cases::Case> {};

TEST_P(PlainNumbers, WrittenAsSentOrLeftOut)
{
    const plain_number_cases::Case& c = GetParam();
    SwitchSnapshot snapshot;
    snapshot.name = "s";
    snapshot.scanned = snapshot.up = true;
    // The same text goes into the gauge and both counters, so one row shows where their rules
    // part: "-5" would be written as power but not as a byte count.
    snapshot.ports.push_back({1, "", "up", "1000M", c.text, c.text, c.text, "normal"});
    const std::string text = MetricsText("v", {snapshot});
    const std::string labels = "{switch=\"s\",port=\"1\",name=\"\"} ";
    // Gives the one expected line, or an empty list if the value must be left out. Comparing whole
    // lists also catches a second sample.
    const auto samples = [&](const char* family, bool present) {
        return present ? std::vector<std::string>{family + labels + c.text} : std::vector<std::string>{};
    };
    // The first character may be read even of an empty text, where it is the terminating null.
    const bool counter = c.number && c.text[0] != '-';
    EXPECT_EQ(SamplesOf(text, "zentrova_port_poe_power_watts"), samples("zentrova_port_poe_power_watts", c.number));
    EXPECT_EQ(SamplesOf(text, "zentrova_port_transmit_bytes_total"),
              samples("zentrova_port_transmit_bytes_total", counter));
    EXPECT_EQ(SamplesOf(text, "zentrova_port_receive_bytes_total"),
              samples("zentrova_port_receive_bytes_total", counter));
}

INSTANTIATE_TEST_SUITE_P(Texts, PlainNumbers, testing::ValuesIn(plain_number_cases::kCases),
                         [](const testing::TestParamInfo<plain_number_cases::Case>& info) { return info.param.name; });

// Byte counters past 10^15 (92 days of a gigabit port) are written whole, as
// the switch sent them; one the device client had to cut (its mark, U+2026,
// after 30 digits) is never a number and is left out.
struct LongCounter {
    const char* name;
    std::string text;
    // False means that no line may appear for the counter, not even a shortened number.
    bool written;
};

class LongCounters : public testing::TestWithParam<LongCounter> {};

TEST_P(LongCounters, WrittenWholeOrLeftOut)
{
    const LongCounter& c = GetParam();
    SwitchSnapshot snapshot;
    snapshot.name = "s";
    snapshot.scanned = snapshot.up = true;
    snapshot.ports.push_back({2, "", "up", "1000M", "4.5", c.text, c.text, "normal"});
    const std::string text = MetricsText("v", {snapshot});
    const std::string labels = "{switch=\"s\",port=\"2\",name=\"\"} ";
    for (const char* family : {"zentrova_port_transmit_bytes_total", "zentrova_port_receive_bytes_total"}) {
        const std::vector<std::string> expected =
            c.written ? std::vector<std::string>{family + labels + c.text} : std::vector<std::string>{};
        EXPECT_EQ(SamplesOf(text, family), expected) << family;
    }
}

// 18446744073709551615 is the largest 64-bit value and the rows after it are longer, so a counter
// has to pass through as text. Parsing it to an integer would overflow, and a double would lose
// digits. In the last row the three bytes after the 30 digits are the cut mark, and they make the
// text no number.
const LongCounter kLongCounters[] = {
    {"TenToThe15", "1000000000000000", true},
    {"TwoTo64Less1", "18446744073709551615", true},
    {"TwentyOneDigits", "123456789012345678901", true},
    {"ThirtyOneDigitsFillTheField", std::string(31, '9'), true},
    {"CutByTheClient", std::string(30, '9') + "\xE2\x80\xA6", false},
};

INSTANTIATE_TEST_SUITE_P(Table, LongCounters, testing::ValuesIn(kLongCounters),
                         [](const testing::TestParamInfo<LongCounter>& info) { return info.param.name; });

// The scan's duration keeps the microseconds the steady clock gives (a
// 24-port scan takes tens of milliseconds), never more than six decimals.
struct DurationCase {
    const char* name;
    double seconds;
    const char* text;
};

const DurationCase kDurations[] = {
    {"WholeMilliseconds", 0.061, "0.061"},
    {"Microseconds", 0.0614237, "0.061424"},
    {"BelowAMillisecond", 0.000015, "0.000015"},
    {"TenthsOfAMillisecond", 0.0615, "0.0615"},
    {"Seconds", 12.5, "12.500"},
    {"Zero", 0, "0.000"},
};

class Durations : public testing::TestWithParam<DurationCase> {};

TEST_P(Durations, WrittenToTheMicrosecond)
{
    SwitchSnapshot snapshot;
    snapshot.name = "s";
    // Enough for a duration to be written; the test does not set up.
    snapshot.scanned = true;
    snapshot.scanSeconds = GetParam().seconds;
    EXPECT_EQ(SamplesOf(MetricsText("v", {snapshot}), "zentrova_switch_scan_duration_seconds"),
              std::vector<std::string>{std::string("zentrova_switch_scan_duration_seconds{switch=\"s\"} ") +
                                       GetParam().text});
}

INSTANTIATE_TEST_SUITE_P(Table, Durations, testing::ValuesIn(kDurations),
                         [](const testing::TestParamInfo<DurationCase>& info) { return info.param.name; });

struct SpeedCase {
    const char* name;
    const char* text;
    // Bytes per second, while the text gives bits. The negative mark is free for "none" because a
    // speed is never below zero.
    double bytes;  // < 0: none
};

// M stands for 10^6 bits and G for 10^9, so 2.5G is 2.5 * 10^9 / 8 = 312.5e6. A number without a
// unit is read as M. The part before the unit follows the plain-number form, which is why "0100M"
// and ".5G" give nothing, and a minus gives nothing either.
const SpeedCase kSpeeds[] = {
    {"Gigabit", "1000M", 125e6},
    {"Fast", "100M", 12.5e6},
    {"Ten", "10M", 1.25e6},
    {"TwoAndAHalfG", "2.5G", 312.5e6},
    {"NumberAlone", "100", 12.5e6},
    {"Unknown", "unknown", -1},
    {"Empty", "", -1},
    {"Negative", "-100M", -1},
    {"LeadingZero", "0100M", -1},
    {"LeadingPoint", ".5G", -1},
    {"UnitOnly", "M", -1},
};

class Speeds : public testing::TestWithParam<SpeedCase> {};

TEST_P(Speeds, InBytesPerSecond)
{
    std::optional<double> speed = agent::SpeedBytesPerSecond(GetParam().text);
    // Where a speed is expected but missing, value_or turns it into -1, so the comparison fails
    // with a message instead of throwing. The doubles are compared exactly, which works because
    // the expected values are whole numbers.
    if (GetParam().bytes < 0)
        EXPECT_FALSE(speed.has_value());
    else
        EXPECT_EQ(speed.value_or(-1), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, Speeds, testing::ValuesIn(kSpeeds),
                         [](const testing::TestParamInfo<SpeedCase>& info) { return info.param.name; });

}  // namespace
