// The watchdog's safety rules as a table of named cases: each case gives
// the rules, a sequence of rounds (time, whether the switch answers, which
// devices answered, which links were seen up) and the events expected, in
// order, with the restarts requested.
#include <gtest/gtest.h>

#include <algorithm>

#include "Watchdog.h"

namespace {

using agent::CWatchdog;
using agent::WatchRule;
using journal::Kind;

// One round as the test plays it: the ports in linkUp are reported first, then ok and failed go to
// the watchdog as one list of results. A port in neither list was simply not checked in that
// round.
struct Step {
    double t;
    bool switchAnswers;
    std::vector<int> ok;
    std::vector<int> failed;
    std::vector<int> linkUp = {};
    // Given as the answer for each port whose restart this round requests; it has no effect in a
    // round that requests none.
    agent::RestartAnswer restart = agent::RestartAnswer::kAccepted;
};

constexpr agent::RestartAnswer kRefused = agent::RestartAnswer::kRefused;
// The test body also picks a different error code for this answer, 2 instead of 6.
constexpr agent::RestartAnswer kNotReached = agent::RestartAnswer::kNotReached;

struct WatchCase {
    const char* name;
    std::vector<WatchRule> rules;
    bool dryRun;
    std::vector<Step> steps;
    std::string events;                              // "kind:port ..." in order
    // Requests count here whatever came of them: RefusedRestart expects 1, and one unreached
    // request followed by an accepted one gives 2. Dry-run restarts count as none. The final state
    // is compared only for ports in this list.
    std::vector<std::pair<int, uint64_t>> restarts;  // port, restarts_total at the end
    // A listed port is compared only if it is in `restarts` too, so name it in both.
    std::vector<int> gaveUp = {};                    // ports given up on at the end
};

// The interval is 10 seconds in each rule made here. The table hands results straight to Round
// without asking DueChecks, so its steps may lie closer together than that.
WatchRule Rule(int port, int fails, int cooldown = 600, int maxPerDay = 3)
{
    return WatchRule{port, 10, fails, cooldown, maxPerDay};
}

// The cooldown case shows the limits: after the restart at 0 with a cooldown of 600, the failure
// at 100 is reported but held, the one at 599 is silent because the reason is the same, and the
// one at 600 restarts. With two restarts allowed per day, used at 0 and 100, the failure at 200
// gives up, 300 is silent and 86400 requests a restart again without another watch_failed.
const WatchCase kCases[] = {
    {"RestartAfterFailsInARow",
     {Rule(5, 3)},
     false,
     {{0, true, {}, {5}}, {10, true, {}, {5}}, {20, true, {}, {5}}},
     "watch_failed:5 watch_failed:5 watch_failed:5 restart_requested:5 restart_done:5",
     {{5, 1}}},
    {"SuccessResetsTheCount",
     {Rule(5, 3)},
     false,
     {{0, true, {}, {5}}, {10, true, {}, {5}}, {20, true, {5}, {}}, {30, true, {}, {5}}, {40, true, {}, {5}}},
     "watch_failed:5 watch_failed:5 watch_failed:5 watch_failed:5",
     {{5, 0}}},
    {"NotWhileTheSwitchDoesNotAnswerNorCounted",
     {Rule(5, 3)},
     false,
     {{0, true, {}, {5}},
      {10, false, {}, {5}},
      {20, false, {}, {5}},
      {30, false, {}, {5}},
      {40, true, {}, {5}},
      {50, true, {}, {5}}},
     "watch_failed:5 watch_failed:5 watch_failed:5 watch_failed:5 restart_requested:5 restart_done:5",
     {{5, 1}}},
    {"NeverTwiceWithinTheCooldown",
     {Rule(5, 1, 600)},
     false,
     {{0, true, {}, {5}}, {3, true, {5}, {}, {5}}, {100, true, {}, {5}}, {599, true, {}, {5}}, {600, true, {}, {5}}},
     "watch_failed:5 restart_requested:5 restart_done:5 recovered:5 watch_failed:5 watch_failed:5 "
     "restart_requested:5 restart_done:5",
     {{5, 2}}},
    {"GivesUpAfterMaxPerDayOnceThenAgainNextDay",
     {Rule(5, 1, 0, 2)},
     false,
     {{0, true, {}, {5}},
      {1, true, {5}, {}, {5}},
      {100, true, {}, {5}},
      {101, true, {5}, {}, {5}},
      {200, true, {}, {5}},
      {300, true, {}, {5}},
      {86400, true, {}, {5}}},
     "watch_failed:5 restart_requested:5 restart_done:5 recovered:5 watch_failed:5 restart_requested:5 "
     "restart_done:5 recovered:5 watch_failed:5 gave_up:5 restart_requested:5 restart_done:5",
     {{5, 3}}},
    {"GaveUpHoldsWhileTheDeviceStaysDead",
     {Rule(5, 1, 0, 2)},
     false,
     {{0, true, {}, {5}},
      {1, true, {5}, {}, {5}},
      {100, true, {}, {5}},
      {101, true, {5}, {}, {5}},
      {200, true, {}, {5}},
      {300, true, {}, {5}}},
     "watch_failed:5 restart_requested:5 restart_done:5 recovered:5 watch_failed:5 restart_requested:5 "
     "restart_done:5 recovered:5 watch_failed:5 gave_up:5",
     {{5, 2}},
     {5}},
    {"GaveUpEndsWhenTheDeviceAnswers",
     {Rule(5, 1, 0, 2)},
     false,
     {{0, true, {}, {5}},
      {1, true, {5}, {}, {5}},
      {100, true, {}, {5}},
      {101, true, {5}, {}, {5}},
      {200, true, {}, {5}},
      {300, true, {5}, {}}},
     "watch_failed:5 restart_requested:5 restart_done:5 recovered:5 watch_failed:5 restart_requested:5 "
     "restart_done:5 recovered:5 watch_failed:5 gave_up:5",
     {{5, 2}},
     {}},
    {"TwoOfThreeFailingAtOnceIsTheNetwork",
     {Rule(1, 1), Rule(2, 1), Rule(3, 1)},
     false,
     {{0, true, {3}, {1, 2}}, {10, true, {3}, {1, 2}}},
     "watch_failed:1 watch_failed:2",
     {{1, 0}, {2, 0}, {3, 0}}},
    {"OneOfThreeFailingIsTheDevice",
     {Rule(1, 1), Rule(2, 1), Rule(3, 1)},
     false,
     {{0, true, {2, 3}, {1}}},
     "watch_failed:1 restart_requested:1 restart_done:1",
     {{1, 1}, {2, 0}, {3, 0}}},
    {"TwoOfFourIsNotMoreThanHalf",
     {Rule(1, 1), Rule(2, 1), Rule(3, 1), Rule(4, 1)},
     false,
     {{0, true, {3, 4}, {1, 2}}},
     "watch_failed:1 restart_requested:1 watch_failed:2 restart_requested:2 restart_done:1 restart_done:2",
     {{1, 1}, {2, 1}}},
    {"OneWatchedDeviceRestartsAsUsual",
     {Rule(7, 1)},
     false,
     {{0, true, {}, {7}}},
     "watch_failed:7 restart_requested:7 restart_done:7",
     {{7, 1}}},
    {"OnlyConfiguredPorts", {Rule(5, 1)}, false, {{0, true, {5}, {9}}, {10, true, {5}, {9}}}, "", {{5, 0}, {9, 0}}},
    {"DryRunSendsNothing",
     {Rule(5, 1, 600)},
     true,
     {{0, true, {}, {5}}, {10, true, {}, {5}}, {600, true, {}, {5}}},
     "watch_failed:5 would_restart:5 watch_failed:5 watch_failed:5 would_restart:5",
     {{5, 0}}},
    {"RefusedRestart",
     {Rule(5, 1)},
     false,
     {{0, true, {}, {5}, {}, kRefused}},
     "watch_failed:5 restart_requested:5 restart_failed:5",
     {{5, 1}}},
    // The switch went away between the scan and the restart: the request is
    // taken back, so neither the cooldown nor the daily count is used.
    {"RestartNotReachingTheSwitchUsesNothing",
     {Rule(5, 1, 3600, 1)},
     false,
     {{0, true, {}, {5}, {}, kNotReached}, {10, false, {}, {5}}, {20, true, {}, {5}}, {21, true, {5}, {}, {5}}},
     "watch_failed:5 restart_requested:5 restart_failed:5 watch_failed:5 watch_failed:5 restart_requested:5 "
     "restart_done:5 recovered:5",
     {{5, 2}}},
    {"FailuresStartOverAfterARestartThatDidNotReach",
     {Rule(5, 3)},
     false,
     {{0, true, {}, {5}}, {10, true, {}, {5}}, {20, true, {}, {5}, {}, kNotReached}, {30, true, {}, {5}}},
     "watch_failed:5 watch_failed:5 watch_failed:5 restart_requested:5 restart_failed:5 watch_failed:5",
     {{5, 1}}},
    {"CooldownHoldIsSaidOncePerStreak",
     {Rule(5, 1, 600)},
     false,
     {{0, true, {}, {5}}, {1, true, {5}, {}, {5}}, {100, true, {}, {5}}, {110, true, {}, {5}}, {120, true, {}, {5}}},
     "watch_failed:5 restart_requested:5 restart_done:5 recovered:5 watch_failed:5 watch_failed:5",
     {{5, 1}}},
    {"RecoveryNeedsLinkAndDevice",
     {Rule(5, 1)},
     false,
     {{0, true, {}, {5}}, {1, true, {5}, {}}, {2, true, {}, {5}, {5}}, {3, true, {5}, {}, {5}}},
     "watch_failed:5 restart_requested:5 restart_done:5 recovered:5",
     {{5, 1}}},
};

class Watchdog : public testing::TestWithParam<WatchCase> {};

// Plays a case's steps against one watchdog and joins the events to a single string, so that a
// missing, extra or misplaced event fails the comparison. Counts and given-up states are read only
// after the last step.
TEST_P(Watchdog, Rules)
{
    const WatchCase& c = GetParam();
    // The last argument is the start time, 0, which is also the time of each case's first step.
    CWatchdog watchdog(c.rules, c.dryRun, 0);
    std::string events;
    // Puts a space only between events, so a case in which nothing happens leaves the string
    // empty, as OnlyConfiguredPorts expects.
    auto add = [&](const std::vector<agent::WatchEvent>& list) {
        for (const agent::WatchEvent& event : list)
            events += std::string(events.empty() ? "" : " ") + journal::KindName(event.kind) + ":" +
                      std::to_string(event.port);
    };
    for (const Step& step : c.steps) {
        // Links go in before the round because recovery needs both link and answer. In
        // RecoveryNeedsLinkAndDevice the answer at 1 has no link and the link at 2 no answer; only
        // 3 has both and recovers.
        for (int port : step.linkUp)
            watchdog.LinkSeen(port, true);
        std::vector<agent::CheckResult> results;
        for (int port : step.ok)
            results.push_back({port, true, ""});
        for (int port : step.failed)
            results.push_back({port, false, "connection refused"});
        agent::RoundOutcome outcome = watchdog.Round(step.t, step.switchAnswers, results);
        add(outcome.events);
        // Restarts are answered after the whole round's events are added. That is why
        // TwoOfFourIsNotMoreThanHalf expects both restart_requested events before the first
        // restart_done. The answer carries the round's own time, and an error code only when the
        // request was not accepted.
        for (int port : outcome.restart)
            add(watchdog.RestartResult(port, step.t, step.restart,
                                       step.restart == agent::RestartAnswer::kAccepted
                                           ? std::nullopt
                                           : std::optional<int32_t>(step.restart == kNotReached ? 2 : 6),
                                       "refused"));
    }
    EXPECT_EQ(events, c.events);
    // A port without a rule may be asked for too: port 9 in OnlyConfiguredPorts must give 0
    // restarts and not be given up on.
    for (const auto& [port, restarts] : c.restarts) {
        EXPECT_EQ(watchdog.Restarts(port), restarts) << "port " << port;
        // A port left out of gaveUp must report false, so the default empty list is a check as
        // well.
        const bool gaveUp = std::find(c.gaveUp.begin(), c.gaveUp.end(), port) != c.gaveUp.end();
        EXPECT_EQ(watchdog.GaveUp(port), gaveUp) << "port " << port;
    }
}

// GoogleTest takes the case name as part of the test name, so it must be unique in the table and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Watchdog, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WatchCase>& info) { return info.param.name; });

TEST(WatchdogTiming, ChecksAreDueEveryEverySecondsAndRecoveryIsTimed)
{
    // The clock starts at 100. Port 5 is checked every 10 seconds and restarts after one failure;
    // port 6 is checked every 30 seconds and needs three.
    CWatchdog watchdog({WatchRule{5, 10, 1, 600, 3}, WatchRule{6, 30, 3, 600, 3}}, false, 100);
    // Both ports are due at the start time itself, without waiting for a first interval.
    EXPECT_EQ(watchdog.DueChecks(100), (std::vector<int>{5, 6}));
    // One of two devices failing is not more than half, so port 5's single failure is enough to
    // request its restart at 100.
    watchdog.Round(100, true, {{5, false, "refused"}, {6, true, ""}});
    // Port 5 is restarting: not checked until the restart's answer.
    EXPECT_EQ(watchdog.DueChecks(110), std::vector<int>{});
    auto done = watchdog.RestartResult(5, 101, agent::RestartAnswer::kAccepted, std::nullopt, "");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(watchdog.Recovering(5));
    EXPECT_EQ(watchdog.DueChecks(102), std::vector<int>{5});  // each second while recovering
    EXPECT_EQ(watchdog.DueChecks(129.9), std::vector<int>{5});
    // Port 6 was last checked at 100, so it is due at 100 + 30 = 130 and not yet at 129.9. Asking
    // does not count as checking: port 5 stays due from one call to the next until a round brings
    // its result.
    EXPECT_EQ(watchdog.DueChecks(130), (std::vector<int>{5, 6}));
    watchdog.LinkSeen(5, true);
    auto outcome = watchdog.Round(107.5, true, {{5, true, ""}});
    ASSERT_EQ(outcome.events.size(), 1u);
    EXPECT_EQ(outcome.events[0].kind, Kind::kRecovered);
    // The request was made at 100 and the device answered at 107.5; counted from the switch's
    // answer at 101 it would be 6.5. An event without a time gives -1 and fails.
    EXPECT_DOUBLE_EQ(outcome.events[0].seconds.value_or(-1), 7.5);  // from the restart request
    EXPECT_EQ(watchdog.TargetUp(5), std::optional<bool>(true));
    EXPECT_EQ(watchdog.DueChecks(117), std::vector<int>{});
    // Recovery puts port 5 back on its 10 second interval, counted from the last round: 107.5 + 10
    // = 117.5.
    EXPECT_EQ(watchdog.DueChecks(117.5), std::vector<int>{5});
}

// Each hold says why, once per failure streak; another reason is said again.
TEST(WatchdogHolds, SayTheirReasonOncePerStreak)
{
    // Three devices are watched so that two failing together are more than half and cause the
    // second kind of hold.
    CWatchdog watchdog({Rule(1, 1, 600), Rule(2, 1), Rule(3, 1)}, false, 0);
    std::vector<std::string> said;
    // Keeps only port and message, because this test is about the wording of the holds and not the
    // event kinds.
    auto round = [&](double t, bool switchAnswers, std::vector<agent::CheckResult> results) {
        for (const agent::WatchEvent& event : watchdog.Round(t, switchAnswers, results).events)
            said.push_back(std::to_string(event.port) + " " + event.message);
    };
    round(0, false, {{1, false, "refused"}, {2, true, ""}, {3, true, ""}});
    round(10, false, {{1, false, "refused"}, {2, true, ""}, {3, true, ""}});
    // Port 1 is still in the same streak but now held for another reason, so it speaks again; port
    // 2 speaks for the first time. The same results at 30 add nothing, which leaves three messages
    // from four rounds.
    round(20, true, {{1, false, "refused"}, {2, false, "timed out"}, {3, true, ""}});
    round(30, true, {{1, false, "refused"}, {2, false, "timed out"}, {3, true, ""}});
    EXPECT_EQ(said, (std::vector<std::string>{
                        "1 refused; the switch does not answer: not counted",
                        "1 refused; 2 of 3 watched devices failed in the same round: not restarted",
                        "2 timed out; 2 of 3 watched devices failed in the same round: not restarted",
                    }));
}

TEST(WatchdogTiming, NotBackWithinTheLimit)
{
    // One failure is enough and there is no cooldown, so neither of these rules delays a restart
    // in the round below.
    CWatchdog watchdog({WatchRule{5, 10, 1, 0, 3}}, false, 0);
    watchdog.Round(0, true, {{5, false, "refused"}});
    watchdog.RestartResult(5, 0, agent::RestartAnswer::kAccepted, std::nullopt, "");
    // Reaching the limit exactly already counts as not back in time.
    auto outcome = watchdog.Round(CWatchdog::kRecoveryLimitSeconds, true, {{5, false, "refused"}});
    // A restart request would add an event of its own, so a single event also shows that this
    // round asks for no further restart.
    ASSERT_EQ(outcome.events.size(), 1u);
    EXPECT_EQ(outcome.events[0].kind, Kind::kWatchFailed);
    EXPECT_NE(outcome.events[0].message.find("not back"), std::string::npos);
    EXPECT_FALSE(watchdog.Recovering(5));
}

}  // namespace
