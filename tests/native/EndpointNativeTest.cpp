// The endpoint's connection clock and its answers: tables of named cases.
// The clock: a connection's life as steps, and the deadline it is under
// after each; which of two connections gives way to a newcomer. The answers:
// status line, fields and body for each kind of head.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConnectionGuard.h"
#include "HttpAnswer.h"

namespace {

using agent::AnswerRequest;
using agent::CConnectionClock;
using agent::ConnectionPhase;
using agent::EndpointLimits;
using agent::HeadState;
using agent::Page;
using agent::RequestHead;

// Drives the connection clock and the answer writer through tables in which a row is one named
// test. The clock tests feed made-up times into a clock and compare its phase and deadline after
// each step, so no real time passes. The eviction tests bring two clocks into a phase with InPhase
// and ask each about the other. The answer tests give a head and a list of pages to AnswerRequest,
// compare the bytes and count how often the page's source ran. The deadlines expected in the clock
// table follow from these limits, so a change here changes those numbers too.
const EndpointLimits kLimits{{8192, 64}, 3000, 30000, 5000, 2000, 256};

// The last two stand for the same call, AnswerWritten, with its keep-alive argument true or false.
enum class Step { kBytes, kAnswer, kWrittenKeep, kWrittenClose };

struct ClockStep {
    Step step;
    // A moment on the same scale as the accept at 1000, not a time since the step before. The
    // deadline below is on that scale too.
    int64_t atMs;
    ConnectionPhase phase;  // after the step
    int64_t deadlineMs;     // after the step
};

struct ClockCase {
    const char* name;
    std::vector<ClockStep> steps;  // from an accept at 1000 ms
};

// Each deadline is the moment that started the phase plus that phase's limit: head 1000 + 3000 =
// 4000, writing 1150 + 5000 = 6150, idle 1160 + 30000 = 31160, closing 1300 + 2000 = 3300. Only
// the first head counts from the accept. After a kept-alive answer the head limit starts at the
// first new byte, so bytes at 20000 give 23000. Bytes that arrive during a head or while closing
// leave the deadline where it was, so a slow sender gains no time.
const ClockCase kClockCases[] = {
    {"SilentNewcomerHasTheHeadDeadline", {}},
    {"FirstHeadTimedFromTheAccept", {{Step::kBytes, 2500, ConnectionPhase::kHead, 4000}}},
    {"MoreBytesDoNotMoveTheDeadline",
     {{Step::kBytes, 1200, ConnectionPhase::kHead, 4000}, {Step::kBytes, 3900, ConnectionPhase::kHead, 4000}}},
    {"AnswerHasTheWriteDeadline",
     {{Step::kBytes, 1100, ConnectionPhase::kHead, 4000}, {Step::kAnswer, 1150, ConnectionPhase::kWriting, 6150}}},
    {"KeptAliveHasTheIdleLimit",
     {{Step::kBytes, 1100, ConnectionPhase::kHead, 4000},
      {Step::kAnswer, 1150, ConnectionPhase::kWriting, 6150},
      {Step::kWrittenKeep, 1160, ConnectionPhase::kWaiting, 31160}}},
    {"KeptAliveHeadTimedFromItsFirstByte",
     {{Step::kBytes, 1100, ConnectionPhase::kHead, 4000},
      {Step::kAnswer, 1150, ConnectionPhase::kWriting, 6150},
      {Step::kWrittenKeep, 1160, ConnectionPhase::kWaiting, 31160},
      {Step::kBytes, 20000, ConnectionPhase::kHead, 23000}}},
    {"ClosingAnswerLingers",
     {{Step::kBytes, 1100, ConnectionPhase::kHead, 4000},
      {Step::kAnswer, 1150, ConnectionPhase::kWriting, 6150},
      {Step::kWrittenClose, 1300, ConnectionPhase::kClosing, 3300}}},
    {"BytesWhileClosingChangeNothing",
     {{Step::kBytes, 1100, ConnectionPhase::kHead, 4000},
      {Step::kAnswer, 1150, ConnectionPhase::kWriting, 6150},
      {Step::kWrittenClose, 1300, ConnectionPhase::kClosing, 3300},
      {Step::kBytes, 2000, ConnectionPhase::kClosing, 3300}}},
};

// Failures name the case, not its bytes.
template <typename Case> void PrintCase(const Case& c, std::ostream* os)
{
    *os << c.name;
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// case type.
void PrintTo(const ClockCase& c, std::ostream* os)
{
    PrintCase(c, os);
}

class ConnectionClock : public testing::TestWithParam<ClockCase> {};

TEST_P(ConnectionClock, DeadlineAfterEachStep)
{
    CConnectionClock clock(1000);
    EXPECT_EQ(clock.Phase(), ConnectionPhase::kWaiting);
    // Before its first byte a new connection is already in kWaiting, but under the head limit:
    // 1000 + 3000 = 4000. The idle limit would give 31000 and applies only after an answer that
    // kept the connection.
    EXPECT_EQ(clock.DeadlineMs(kLimits), 4000);
    // Counts from 0, so "step 2" in a failure is the third entry of the row.
    int index = 0;
    for (const ClockStep& s : GetParam().steps) {
        switch (s.step) {
        case Step::kBytes:
            clock.BytesArrived(s.atMs);
            break;
        case Step::kAnswer:
            clock.AnswerStarted(s.atMs);
            break;
        case Step::kWrittenKeep:
            clock.AnswerWritten(true, s.atMs);
            break;
        case Step::kWrittenClose:
            clock.AnswerWritten(false, s.atMs);
            break;
        }
        EXPECT_EQ(clock.Phase(), s.phase) << "step " << index;
        EXPECT_EQ(clock.DeadlineMs(kLimits), s.deadlineMs) << "step " << index;
        ++index;
    }
}

// The case name becomes part of the test name, so names within a table must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ConnectionClock, testing::ValuesIn(kClockCases),
                         [](const testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

// A connection in a phase since a moment.
CConnectionClock InPhase(ConnectionPhase phase, int64_t sinceMs)
{
    // The clock starts at the same moment at which the phase is entered, so sinceMs is the age
    // that EvictBefore compares whichever phase is asked for.
    CConnectionClock clock(sinceMs);
    switch (phase) {
    case ConnectionPhase::kWaiting:
        break;
    case ConnectionPhase::kHead:
        clock.BytesArrived(sinceMs);
        break;
    case ConnectionPhase::kWriting:
        clock.AnswerStarted(sinceMs);
        break;
    case ConnectionPhase::kClosing:
        // Goes to closing in one call, without AnswerStarted before it. Only the false argument
        // leads there; true would leave the connection waiting for a next request.
        clock.AnswerWritten(false, sinceMs);
        break;
    }
    return clock;
}

struct EvictionCase {
    const char* name;
    ConnectionPhase first;
    int64_t firstSinceMs;
    ConnectionPhase second;
    int64_t secondSinceMs;
    bool firstGoesFirst;
};

// The phase decides first: closing goes before idle and idle before a head being read, whatever
// their ages. A closing connection since 900 goes before an idle one since 100. Only within the
// same phase does age count, and the older one goes first.
const EvictionCase kEvictionCases[] = {
    {"OlderIdleBeforeNewerIdle", ConnectionPhase::kWaiting, 100, ConnectionPhase::kWaiting, 200, true},
    {"NewerIdleAfterOlderIdle", ConnectionPhase::kWaiting, 200, ConnectionPhase::kWaiting, 100, false},
    {"IdleBeforeAnOlderHead", ConnectionPhase::kWaiting, 900, ConnectionPhase::kHead, 100, true},
    {"OlderHeadBeforeNewerHead", ConnectionPhase::kHead, 100, ConnectionPhase::kHead, 200, true},
    {"ClosingBeforeAnOlderIdle", ConnectionPhase::kClosing, 900, ConnectionPhase::kWaiting, 100, true},
    {"HeadAfterClosing", ConnectionPhase::kHead, 100, ConnectionPhase::kClosing, 900, false},
};

void PrintTo(const EvictionCase& c, std::ostream* os)
{
    PrintCase(c, os);
}

class Eviction : public testing::TestWithParam<EvictionCase> {};

TEST_P(Eviction, WhichGivesWayFirst)
{
    const EvictionCase& c = GetParam();
    const auto first = InPhase(c.first, c.firstSinceMs);
    const auto second = InPhase(c.second, c.secondSinceMs);
    EXPECT_EQ(first.EvictBefore(second), c.firstGoesFirst);
    // Asking the other way round must give the opposite answer. A row with equal phases and equal
    // times does not fit this table, because a strict order answers false both ways.
    EXPECT_EQ(second.EvictBefore(first), !c.firstGoesFirst);
}

INSTANTIATE_TEST_SUITE_P(Table, Eviction, testing::ValuesIn(kEvictionCases),
                         [](const testing::TestParamInfo<EvictionCase>& info) { return info.param.name; });

TEST(EvictionGuard, AnAnswerBeingWrittenIsNeverClosedForANewcomer)
{
    // Writing is the one phase of the four that refuses. EvictBefore only ranks two connections,
    // so the caller needs this separate question to spare an answer under way.
    EXPECT_FALSE(InPhase(ConnectionPhase::kWriting, 0).Evictable());
    EXPECT_TRUE(InPhase(ConnectionPhase::kWaiting, 0).Evictable());
    EXPECT_TRUE(InPhase(ConnectionPhase::kHead, 0).Evictable());
    EXPECT_TRUE(InPhase(ConnectionPhase::kClosing, 0).Evictable());
}

// --- Answers -------------------------------------------------------------

RequestHead Head(HeadState state, const char* method = "", const char* path = "", bool keepAlive = false)
{
    // The defaults suit a refused head, for which the table gives only the state: no method, no
    // path and no keep-alive.
    RequestHead head;
    head.state = state;
    head.method = method;
    head.path = path;
    head.keepAlive = keepAlive;
    return head;
}

struct AnswerCase {
    const char* name;
    RequestHead head;
    std::string bytes;
    bool close;
    // Shows whether the source was asked at all. It must stay 0 for a refused head, an unknown
    // path or another method, so that such requests cost no scrape.
    int scrapes;  // calls of the page's source
};

// Must stay above kAnswerCases, which copies it while it is being initialised. Its 9 bytes are the
// Content-Length of the page rows.
const std::string kText = "metric 1\n";

// HEAD still runs the source once, because its Content-Length of 9 is that of the body it leaves
// out. Paths match whole, so "/metricsx" is not found, and "get" is not GET. A 404 follows the
// head's keep-alive wish, while the 400, 431 and 505 answers close.
const AnswerCase kAnswerCases[] = {
    {"PageKeptAlive", Head(HeadState::kComplete, "GET", "/metrics", true),
     "HTTP/1.1 200 OK\r\nContent-Type: text/test\r\nContent-Length: 9\r\nConnection: keep-alive\r\n\r\n" + kText, false,
     1},
    {"PageClosing", Head(HeadState::kComplete, "GET", "/metrics", false),
     "HTTP/1.1 200 OK\r\nContent-Type: text/test\r\nContent-Length: 9\r\nConnection: close\r\n\r\n" + kText, true, 1},
    {"HeadOfAPageHasNoBody", Head(HeadState::kComplete, "HEAD", "/metrics", true),
     "HTTP/1.1 200 OK\r\nContent-Type: text/test\r\nContent-Length: 9\r\nConnection: keep-alive\r\n\r\n", false, 1},
    {"OtherPath", Head(HeadState::kComplete, "GET", "/metricsx", true),
     "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 10\r\nConnection: keep-alive\r\n\r\n"
     "not found\n",
     false, 0},
    {"OtherMethod", Head(HeadState::kComplete, "POST", "/metrics", false),
     "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 10\r\nConnection: close\r\n\r\n"
     "not found\n",
     true, 0},
    {"MethodsAreCaseSensitive", Head(HeadState::kComplete, "get", "/metrics", true),
     "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 10\r\nConnection: keep-alive\r\n\r\n"
     "not found\n",
     false, 0},
    {"Bad", Head(HeadState::kBad),
     "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: 12\r\nConnection: close\r\n\r\n"
     "bad request\n",
     true, 0},
    {"TooLarge", Head(HeadState::kTooLarge),
     "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Type: text/plain\r\nContent-Length: 23\r\n"
     "Connection: close\r\n\r\nrequest head too large\n",
     true, 0},
    {"VersionRefused", Head(HeadState::kVersionRefused),
     "HTTP/1.1 505 HTTP Version Not Supported\r\nContent-Type: text/plain\r\nContent-Length: 14\r\n"
     "Connection: close\r\n\r\nHTTP/1.x only\n",
     true, 0},
};

void PrintTo(const AnswerCase& c, std::ostream* os)
{
    PrintCase(c, os);
}

class Answers : public testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, BytesAndClose)
{
    const AnswerCase& c = GetParam();
    int scrapes = 0;
    // The source counts through a reference to the local scrapes, so the pages must not be used
    // after this test's scope ends.
    const std::vector<Page> pages{{"/metrics", "text/test", [&]() {
                                       ++scrapes;
                                       return kText;
                                   }}};
    const auto answer = AnswerRequest(c.head, pages);
    EXPECT_EQ(answer.bytes, c.bytes);
    EXPECT_EQ(answer.close, c.close);
    EXPECT_EQ(scrapes, c.scrapes);
}

INSTANTIATE_TEST_SUITE_P(Table, Answers, testing::ValuesIn(kAnswerCases),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST(AnswerTable, EachPathHasItsOwnSourceAndType)
{
    // The optional fourth member holds extra header lines and brings its own line end. Only "/b"
    // has it, so its absence from the answer for "/a" shows that fields do not leak between pages.
    const std::vector<Page> pages{{"/a", "text/a", [] { return std::string("A"); }},
                                  {"/b", "text/b", [] { return std::string("BB"); }, "X-Test: b\r\n"}};
    const auto b = AnswerRequest(Head(HeadState::kComplete, "GET", "/b", true), pages);
    EXPECT_NE(b.bytes.find("Content-Type: text/b\r\n"), std::string::npos) << b.bytes;
    EXPECT_NE(b.bytes.find("\r\nX-Test: b\r\n"), std::string::npos) << "the page's own fields";
    EXPECT_EQ(AnswerRequest(Head(HeadState::kComplete, "GET", "/a", true), pages).bytes.find("X-Test"),
              std::string::npos);
    // The last six bytes are the blank line's four and the two of the body, so the page's own
    // fields must stand before the blank line.
    EXPECT_EQ(b.bytes.substr(b.bytes.size() - 6), "\r\n\r\nBB");
    // Takes no head, since none was completed, and always closes. The 30 bytes compared are the
    // whole status line with its line end.
    const auto timedOut = agent::TimedOutAnswer();
    EXPECT_EQ(timedOut.bytes.substr(0, 30), "HTTP/1.1 408 Request Timeout\r\n");
    EXPECT_TRUE(timedOut.close);
}

}  // namespace
