// The watchdog's memory across starts of the agent as a table of named
// cases: the journal's lines (or a journal that could not be read) are read
// at 12:00 +09:00, the watchdog starts then, and its port 5 fails its check
// in each listed round (seconds after the start): the events of each round.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "LocalTime.h"
#include "RestartHistory.h"

namespace {

using agent::CRestartHistory;
using agent::CWatchdog;
using agent::WatchRule;

// The same moment on two clocks, wall time here and the watchdog's seconds below. A restart at
// 11:30 is 1800 s earlier and so lies at -800 on the watchdog's clock; times before its zero are
// normal here.
constexpr char kNow[] = "2026-03-04T12:00:00+09:00";
constexpr double kStart = 1000;  // the watchdog's clock at the reading

// A journal line as the agent writes one.
std::string Line(const char* time, const char* event = "restart_requested", const char* switchName = "s", int port = 5,
                 const char* source = "agent")
{
    // The values go in without any escaping, so they must not contain quotes or backslashes. The
    // malformed cases below are mostly written out by hand for that reason.
    return std::string("{\"time\":\"") + time + "\",\"source\":\"" + source + "\",\"switch\":\"" + switchName +
           "\",\"address\":\"127.0.0.1\",\"port\":" + std::to_string(port) + ",\"event\":\"" + event + "\"}";
}

// The restart_failed line that follows a request, with the library's code.
std::string NotReached(const char* time, int code, int port = 5)
{
    std::string line = Line(time, "restart_failed", "s", port);
    // Inserted before the closing brace, so the line stays one JSON object. The code decides the
    // outcome: in the cases below 2 and 3 take the port's latest request back, while 6 leaves it
    // counted.
    line.insert(line.size() - 1, ",\"code\":" + std::to_string(code));
    return line;
}

// All rounds of a case run on one watchdog, so each builds on those before it and the times must
// rise. An expected text lists a round's events in order, as kind:port with spaces between; an
// empty one means the round reports nothing. The two flags come last so that most cases can leave
// them out.
struct RecallCase {
    const char* name;
    std::vector<std::string> lines;
    WatchRule rule;  // port 5, one failure restarts
    std::vector<std::pair<double, std::string>> rounds;
    bool unreadable = false;
    bool dryRun = false;
};

WatchRule Rule(int cooldown, int maxPerDay)
{
    return WatchRule{5, 10, 1, cooldown, maxPerDay};
}

// WithinTheCooldown: 11:30 plus 3600 s is 12:30, so 1799 s after the start is too early and 1800
// is right. At the cap of two, the restart at 02:00 stops counting after 24 hours, 14 hours or
// 50400 s after the start; one exactly a day old no longer counts. In MalformedLinesArePassedOver
// only the last line, 11:30, is usable; had one at 11:50 counted, the wait would last until 3000.
// In UnreadableKeepsWhatWasRead the wait ends at 600, but the remembered restart already fills the
// cap of one.
const RecallCase kCases[] = {
    {"JournalMissing", {}, Rule(3600, 1), {{0, "watch_failed:5 restart_requested:5"}}},
    {"WithinTheCooldown",
     {Line("2026-03-04T11:30:00+09:00")},
     Rule(3600, 3),
     {{0, "watch_failed:5 watch_failed:5"}, {1799, ""}, {1800, "restart_requested:5"}}},
    {"PastTheCooldown",
     {Line("2026-03-04T11:00:00+09:00")},
     Rule(3600, 3),
     {{0, "watch_failed:5 restart_requested:5"}}},
    {"TheSameMomentInAnotherOffset",
     {Line("2026-03-04T02:30:00Z"), Line("2026-03-03T21:00:00-05:30")},
     Rule(3600, 3),
     {{0, "watch_failed:5 watch_failed:5"}, {1799, ""}, {1800, "restart_requested:5"}}},
    {"AtTheDailyCapUntilTheOldestIsADayOld",
     {Line("2026-03-04T02:00:00+09:00"), Line("2026-03-04T08:00:00+09:00")},
     Rule(600, 2),
     {{0, "watch_failed:5 gave_up:5"}, {50399, ""}, {50400, "restart_requested:5"}}},
    {"OlderThanADay",
     {Line("2026-03-03T12:00:00+09:00"), Line("2026-03-02T23:00:00+09:00")},
     Rule(600, 1),
     {{0, "watch_failed:5 restart_requested:5"}}},
    {"AnotherSwitchsOrPortsRestarts",
     {Line("2026-03-04T11:59:00+09:00", "restart_requested", "t", 5),
      Line("2026-03-04T11:59:00+09:00", "restart_requested", "s", 6),
      Line("2026-03-04T11:59:00+09:00", "restart_requested", "S", 5)},
     Rule(3600, 1),
     {{0, "watch_failed:5 restart_requested:5"}}},
    {"AnotherProgramsRestart",
     {Line("2026-03-04T11:59:00+09:00", "restart_requested", "s", 5, "cli")},
     Rule(3600, 1),
     {{0, "watch_failed:5 restart_requested:5"}}},
    {"ADryRunsDecisionIsNoRestart",
     {Line("2026-03-04T11:59:00+09:00", "would_restart")},
     Rule(3600, 1),
     {{0, "watch_failed:5 restart_requested:5"}}},
    {"ADryRunCountsItsOwnDecisions",
     {Line("2026-03-04T11:30:00+09:00", "would_restart")},
     Rule(3600, 3),
     {{0, "watch_failed:5 watch_failed:5"}, {1800, "would_restart:5"}},
     false,
     true},
    {"ADryRunCountsRealRestartsToo",
     {Line("2026-03-04T11:30:00+09:00")},
     Rule(3600, 3),
     {{0, "watch_failed:5 watch_failed:5"}, {1799, ""}, {1800, "would_restart:5"}},
     false,
     true},
    {"MalformedLinesArePassedOver",
     {"{\"time\":\"2026-03-04T11:50:00+09:00\",\"source\":\"agent\",\"switch\":\"s\",\"port\":5,\"event\":\"restart_"
      "requ",
      "restart_requested", "[\"restart_requested\"]", Line("2026-03-04T11:50:00", "restart_requested"),
      Line("yesterday", "restart_requested"),
      "{\"time\":\"2026-03-04T11:50:00+09:00\",\"source\":\"agent\",\"switch\":\"s\",\"port\":\"5\",\"event\":"
      "\"restart_requested\"}",
      "{\"time\":\"2026-03-04T11:50:00+09:00\",\"source\":\"agent\",\"switch\":\"s\",\"port\":5.5,\"event\":"
      "\"restart_requested\"}",
      "{\"time\":\"2026-03-04T11:50:00+09:00\",\"source\":\"agent\",\"switch\":\"s\",\"port\":99999999999999999999,"
      "\"event\":\"restart_requested\"}",
      Line("2026-03-04T11:30:00+09:00")},
     Rule(3600, 3),
     {{0, "watch_failed:5 watch_failed:5"}, {1799, ""}, {1800, "restart_requested:5"}}},
    {"AMomentAfterTheReadingCountsAsTheReading",
     {Line("2026-03-05T12:00:00+09:00")},
     Rule(600, 3),
     {{0, "watch_failed:5 watch_failed:5"}, {599, ""}, {600, "restart_requested:5"}}},
    // The switch was gone when the request went: it used nothing.
    {"ARequestThatDidNotReachTheSwitchIsTakenBack",
     {Line("2026-03-04T11:40:00+09:00"), Line("2026-03-04T11:50:00+09:00"), NotReached("2026-03-04T11:50:02+09:00", 2),
      Line("2026-03-04T11:55:00+09:00", "restart_requested", "s", 6), NotReached("2026-03-04T11:55:01+09:00", 3, 6)},
     Rule(600, 2),
     {{0, "watch_failed:5 restart_requested:5"}}},
    {"ARefusedRequestStillCounts",
     {Line("2026-03-04T11:40:00+09:00"), Line("2026-03-04T11:50:00+09:00"), NotReached("2026-03-04T11:50:02+09:00", 6)},
     Rule(600, 2),
     {{0, "watch_failed:5 gave_up:5"}}},
    {"UnreadableWaitsAFullCooldown",
     {},
     Rule(600, 3),
     {{0, "watch_failed:5 watch_failed:5"}, {599, ""}, {600, "restart_requested:5"}},
     true},
    {"UnreadableKeepsWhatWasRead",
     {Line("2026-03-04T11:55:00+09:00")},
     Rule(600, 1),
     {{0, "watch_failed:5 watch_failed:5"}, {600, "gave_up:5"}},
     true},
};

class RestartHistory : public testing::TestWithParam<RecallCase> {};

// The order matters: the journal's lines first, then the note that reading failed, then Recall,
// and only then the first round. Without Recall before it, that round would restart port 5 at
// once, whatever the journal said.
TEST_P(RestartHistory, HoldsTheRulesAcrossTheStart)
{
    const RecallCase& c = GetParam();
    const std::optional<LocalTime> now = LocalTimeFromIso8601(kNow);
    // An assertion that ends the test, because the next line reads the value.
    ASSERT_TRUE(now.has_value());
    // Gets the reading's time on both clocks, which is what lets a journal time be placed on the
    // watchdog's.
    CRestartHistory history(UtcSeconds(*now), kStart, c.dryRun);
    for (const std::string& line : c.lines)
        history.Line(line);
    if (c.unreadable)
        history.Unreadable();
    EXPECT_EQ(history.Known(), !c.unreadable);

    // Port 6 has the same limits but passes its check in each round, so its remembered restarts
    // must neither cause events nor count against port 5.
    CWatchdog watchdog({c.rule, WatchRule{6, 10, 1, c.rule.cooldownSeconds, c.rule.maxPerDay}}, c.dryRun, kStart);
    history.Recall("s", watchdog);
    uint64_t requested = 0;
    for (const auto& [after, expected] : c.rounds) {
        // Adds 1 for a round that expects a real restart. would_restart does not match, so in a
        // dry run the count stays 0.
        requested += expected.find("restart_requested") != std::string::npos;
        std::string events;
        for (const agent::WatchEvent& event :
             watchdog.Round(kStart + after, true, {{5, false, "refused"}, {6, true, ""}}).events)
            events += std::string(events.empty() ? "" : " ") + journal::KindName(event.kind) + ":" +
                      std::to_string(event.port);
        EXPECT_EQ(events, expected) << after << " s after the start";
    }
    // The metrics count the agent's own restarts, not the remembered ones.
    EXPECT_EQ(watchdog.Restarts(5), requested);
}

// The names in the table become test names, so each has to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, RestartHistory, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RecallCase>& info) { return info.param.name; });

}  // namespace
