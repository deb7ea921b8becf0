// What the agent's journal gets from a sequence of scans, as a table of named
// cases: each step is one scan (how the switch answered, the link states
// read) or a link read by a watch; the events expected, in order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ScanChanges.h"

namespace {

using agent::CScanChanges;

using Answer = CScanChanges::Answer;

// One step of a case. The test feeds the links to Link first and then, unless watchOnly is set,
// the answer to Reached, so a step's link events stand before its switch event.
struct Step {
    Answer answer = Answer::kAnswered;               // after the links: the scan's end
    std::vector<std::pair<int, std::string>> links;  // port and link state read
    bool watchOnly = false;                          // a watch's read: no scan end
};

struct ChangesCase {
    const char* name;
    std::vector<Step> steps;
    // Empty when the steps must say nothing. Port 0 marks an event about the switch itself,
    // because the test passes 0 for whatever Reached returns.
    std::string events;  // "kind:port ..." in order
};

Step Scan(std::vector<std::pair<int, std::string>> links)
{
    return Step{Answer::kAnswered, std::move(links), false};
}
// Carries no links, so whatever this step says comes from Reached alone.
Step Lost()
{
    return Step{Answer::kNotReached, {}, false};
}
// Logged in, but no port answered.
Step NoPort()
{
    return Step{Answer::kNoPort, {}, false};
}
// The kAnswered here is only a filler: with watchOnly set the test does not hand it to Reached.
Step Watch(int port, const char* state)
{
    return Step{Answer::kAnswered, {{port, state}}, true};
}

// Each row starts with a fresh CScanChanges, so its first step has no earlier state.
// LinkChangeAcrossAnOutageIsStillSaid shows both memory and order: port 1 was up before the
// outage, so the last scan gives link_down:1 from its link and only then switch_back:0 from its
// end.
const ChangesCase kCases[] = {
    {"FirstScanSaysNothing", {Scan({{1, "up"}, {2, "down"}})}, ""},
    {"LinkDownThenUp",
     {Scan({{1, "up"}}), Scan({{1, "down"}}), Scan({{1, "up"}}), Scan({{1, "up"}})},
     "link_down:1 link_up:1"},
    {"EachPortOnItsOwn", {Scan({{1, "up"}, {2, "up"}}), Scan({{1, "up"}, {2, "down"}})}, "link_down:2"},
    {"OddStateIsNoReadingAndForgetsNothing",
     {Scan({{3, "up"}}), Scan({{3, "unknown"}}), Scan({{3, ""}}), Scan({{3, "down"}})},
     "link_down:3"},
    {"APortMissingFromAScanKeepsItsLastState", {Scan({{4, "down"}}), Scan({}), Scan({{4, "up"}})}, "link_up:4"},
    {"WatchReadsCountLikeScans",
     {Scan({{5, "up"}}), Watch(5, "down"), Watch(5, "down"), Watch(5, "up"), Scan({{5, "up"}})},
     "link_down:5 link_up:5"},
    {"UnreachableFromTheFirstScan", {Lost(), Lost()}, "switch_unreachable:0"},
    {"LostOnceAndBackOnce",
     {Scan({{1, "up"}}), Lost(), Lost(), Lost(), Scan({{1, "up"}}), Scan({{1, "up"}})},
     "switch_unreachable:0 switch_back:0"},
    {"LinkChangeAcrossAnOutageIsStillSaid",
     {Scan({{1, "up"}}), Lost(), Scan({{1, "down"}})},
     "switch_unreachable:0 link_down:1 switch_back:0"},
    {"LostAgainAfterComingBack",
     {Scan({}), Lost(), Scan({}), Lost()},
     "switch_unreachable:0 switch_back:0 switch_unreachable:0"},
    {"NoPortAnsweringIsSaidOnceAndComesBack",
     {Scan({{1, "up"}}), NoPort(), NoPort(), NoPort(), Scan({{1, "up"}})},
     "scan_failed:0 switch_back:0"},
    {"NoPortFromTheFirstScan", {NoPort(), NoPort()}, "scan_failed:0"},
    {"NoPortThenLostThenBack",
     {NoPort(), Lost(), Lost(), NoPort(), Scan({})},
     "scan_failed:0 switch_unreachable:0 scan_failed:0 switch_back:0"},
};

class ScanChangesTest : public testing::TestWithParam<ChangesCase> {};

TEST_P(ScanChangesTest, JournalEventsFollowTheScans)
{
    const ChangesCase& c = GetParam();
    // Lives through all steps of the case, since an event depends on what earlier steps left
    // behind.
    CScanChanges changes;
    std::string events;
    // Adds one event to the text and skips an empty optional. The space goes in front of every
    // event but the first, so the text matches the table without a trailing blank.
    auto note = [&](std::optional<journal::Kind> kind, int port) {
        if (kind)
            events += (events.empty() ? "" : " ") + std::string(journal::KindName(*kind)) + ":" + std::to_string(port);
    };
    for (const Step& step : c.steps) {
        for (const auto& [port, state] : step.links)
            note(changes.Link(port, state), port);
        // A watch reads one link and says nothing about a whole scan, so it must not count as an
        // answer of the switch.
        if (!step.watchOnly)
            note(changes.Reached(step.answer), 0);
    }
    EXPECT_EQ(c.events, events);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ScanChangesTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ChangesCase>& info) { return info.param.name; });

TEST(LinkUpTest, OnlyUpAndDownSayAnything)
{
    EXPECT_EQ(std::optional<bool>(true), agent::LinkUp("up"));
    EXPECT_EQ(std::optional<bool>(false), agent::LinkUp("down"));
    // Near misses: other case, a trailing blank and a longer word starting with "down" show that
    // the whole text must match. The state is printed on failure, as the loop shares one line.
    for (const char* state : {"", "Up", "UP", "up ", "unknown", "downward"})
        EXPECT_EQ(std::nullopt, agent::LinkUp(state)) << state;
}

}  // namespace
