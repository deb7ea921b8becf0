// The endpoint's request heads as a table of named cases: request line forms,
// header lines, the size and field caps, the framing rules and the
// keep-alive decision. Every case that ends in a complete head is also read
// cut short at each byte, which must only ever ask for more.
#include <gtest/gtest.h>

#include <string>

#include "HttpRequestHead.h"

namespace {

using agent::HeadLimits;
using agent::HeadState;
using agent::ReadRequestHead;

// Feeds raw bytes to ReadRequestHead and compares what it makes of them: a state and, for a
// complete head, the method, path, keep-alive wish and length. The table serves two tests. The
// first reads each row whole, and the second cuts the complete rows short and expects kIncomplete,
// as when a request arrives in pieces. The limits are small so that short rows can reach them.
// Rows at the caps are built from these numbers and must be changed with them.
constexpr HeadLimits kLimits{512, 8};

struct HeadCase {
    const char* name;
    std::string bytes;
    HeadState state;
    // This default and the ones below serve the refused rows, where the test returns before it
    // compares them.
    const char* method = "";
    const char* path = "";
    bool keepAlive = false;
    size_t after = 0;  // bytes after the head (a next request)
};

// Gives distinct names X-0, X-1 and so on, at 8 bytes a line for one-digit numbers. Eight of them
// with the request line and Host stay near 100 bytes, so the nine-field rows meet the field cap
// and not the 512-byte one.
std::string Fields(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "X-" + std::to_string(i) + ": v\r\n";
    return text;
}

// Must stay above kCases, which is built from it during start-up. As HTTP/1.1 requires exactly one
// Host, nearly all 1.1 rows carry it, so that they test their own rule and not a missing Host.
const std::string kHost = "Host: agent\r\n";

// In the rows at the byte limit, 47 is the request line's 23 bytes, Host's 13, "X-Pad: " with 7
// and the last two line ends with 4. The padding thus makes exactly 512 bytes, which pass, and one
// more is refused. Without a finished head, 512 bytes are already too many. Rows with a null byte
// give the string's length (24 and 11), because the text would otherwise end at that byte. The 36
// bytes after NextRequestStaysUnread are the whole second request: 21 + 13 + 2.
const HeadCase kCases[] = {
    // Request line forms.
    {"OriginForm", "GET /metrics HTTP/1.1\r\n" + kHost + "\r\n", HeadState::kComplete, "GET", "/metrics", true},
    {"QueryLeftOut", "GET /metrics?a=1&b HTTP/1.1\r\n" + kHost + "\r\n", HeadState::kComplete, "GET", "/metrics", true},
    {"AbsoluteForm", "GET http://agent:9750/metrics HTTP/1.1\r\n" + kHost + "\r\n", HeadState::kComplete, "GET",
     "/metrics", true},
    {"AbsoluteFormWithoutPath", "GET HTTP://agent HTTP/1.1\r\n" + kHost + "\r\n", HeadState::kComplete, "GET", "/",
     true},
    {"AbsoluteFormWithoutHost", "GET http:///metrics HTTP/1.1\r\n" + kHost + "\r\n", HeadState::kBad},
    {"AsteriskForm", "OPTIONS * HTTP/1.1\r\n" + kHost + "\r\n", HeadState::kComplete, "OPTIONS", "*", true},
    {"RelativeTarget", "GET metrics HTTP/1.1\r\n" + kHost + "\r\n", HeadState::kBad},
    {"OtherScheme", "GET ftp://agent/metrics HTTP/1.1\r\n" + kHost + "\r\n", HeadState::kBad},
    {"MethodKeptAsSent", "get /metrics HTTP/1.1\r\n" + kHost + "\r\n", HeadState::kComplete, "get", "/metrics", true},
    {"MethodNotAToken", "G(T /metrics HTTP/1.1\r\n" + kHost + "\r\n", HeadState::kBad},
    {"NoVersion", "GET /metrics\r\n" + kHost + "\r\n", HeadState::kBad},
    {"TwoSpaces", "GET  /metrics HTTP/1.1\r\n" + kHost + "\r\n", HeadState::kBad},
    {"FourParts", "GET /metrics HTTP/1.1 x\r\n" + kHost + "\r\n", HeadState::kBad},
    {"TabInTarget", "GET /met\trics HTTP/1.1\r\n" + kHost + "\r\n", HeadState::kBad},
    {"EightBitTarget", "GET /m\xc3\xa9trics HTTP/1.1\r\n" + kHost + "\r\n", HeadState::kBad},
    {"VersionLowerCase", "GET /metrics http/1.1\r\n" + kHost + "\r\n", HeadState::kBad},
    {"VersionTwo", "GET /metrics HTTP/2.0\r\n" + kHost + "\r\n", HeadState::kVersionRefused},
    {"VersionZero", "GET /metrics HTTP/0.9\r\n\r\n", HeadState::kVersionRefused},
    {"VersionLater1x", "GET /metrics HTTP/1.2\r\n" + kHost + "\r\n", HeadState::kComplete, "GET", "/metrics", true},
    {"LeadingEmptyLines", "\r\n\r\nGET /metrics HTTP/1.1\r\n" + kHost + "\r\n", HeadState::kComplete, "GET", "/metrics",
     true},
    {"BareLineFeeds", "GET /metrics HTTP/1.1\n" + std::string("Host: a\n\n"), HeadState::kComplete, "GET", "/metrics",
     true},
    {"NulInRequestLine", std::string("GET /metrics\0 HTTP/1.1\r\n", 24) + kHost + "\r\n", HeadState::kBad},
    // Header lines.
    {"FoldedWithSpace", "GET /metrics HTTP/1.1\r\n" + kHost + "X-A: 1\r\n 2\r\n\r\n", HeadState::kBad},
    {"FoldedWithTab", "GET /metrics HTTP/1.1\r\n" + kHost + "X-A: 1\r\n\t2\r\n\r\n", HeadState::kBad},
    {"SpaceBeforeColon", "GET /metrics HTTP/1.1\r\n" + kHost + "X-A : 1\r\n\r\n", HeadState::kBad},
    {"NoColon", "GET /metrics HTTP/1.1\r\n" + kHost + "X-A 1\r\n\r\n", HeadState::kBad},
    {"EmptyName", "GET /metrics HTTP/1.1\r\n" + kHost + ": 1\r\n\r\n", HeadState::kBad},
    {"LoneCrInValue", "GET /metrics HTTP/1.1\r\n" + kHost + "X-A: 1\r2\r\n\r\n", HeadState::kBad},
    {"NulInValue", "GET /metrics HTTP/1.1\r\n" + kHost + std::string("X-A: 1\0\r\n\r\n", 11), HeadState::kBad},
    {"EmptyValue", "GET /metrics HTTP/1.1\r\n" + kHost + "X-A:\r\n\r\n", HeadState::kComplete, "GET", "/metrics", true},
    // The caps: kLimits holds 512 bytes and 8 fields.
    {"EightFields", "GET /metrics HTTP/1.1\r\n" + kHost + Fields(7) + "\r\n", HeadState::kComplete, "GET", "/metrics",
     true},
    {"NineFields", "GET /metrics HTTP/1.1\r\n" + kHost + Fields(8) + "\r\n", HeadState::kTooLarge},
    {"NineFieldsNotEnded", "GET /metrics HTTP/1.1\r\n" + kHost + Fields(8), HeadState::kTooLarge},
    {"HeadOfExactlyTheLimit", "GET /metrics HTTP/1.1\r\n" + kHost + "X-Pad: " + std::string(512 - 47, 'a') + "\r\n\r\n",
     HeadState::kComplete, "GET", "/metrics", true},
    {"HeadOneOverTheLimit", "GET /metrics HTTP/1.1\r\n" + kHost + "X-Pad: " + std::string(512 - 46, 'a') + "\r\n\r\n",
     HeadState::kTooLarge},
    {"UnendedLineAtTheLimit", "GET /metrics HTTP/1.1\r\nX-Pad: " + std::string(512, 'a'), HeadState::kTooLarge},
    {"EmptyLinesCountTowardsTheLimit", std::string(512, '\n'), HeadState::kTooLarge},
    // Framing.
    {"ContentLengthZeroOnGet", "GET /metrics HTTP/1.1\r\n" + kHost + "Content-Length: 0\r\n\r\n", HeadState::kComplete,
     "GET", "/metrics", true},
    {"TwoContentLengths", "GET /metrics HTTP/1.1\r\n" + kHost + "Content-Length: 0\r\nContent-Length: 0\r\n\r\n",
     HeadState::kBad},
    {"TwoContentLengthsOtherCase", "POST /x HTTP/1.1\r\n" + kHost + "content-length: 3\r\nCONTENT-LENGTH: 4\r\n\r\n",
     HeadState::kBad},
    {"ContentLengthList", "POST /x HTTP/1.1\r\n" + kHost + "Content-Length: 3, 3\r\n\r\n", HeadState::kBad},
    {"NegativeContentLength", "GET /metrics HTTP/1.1\r\n" + kHost + "Content-Length: -1\r\n\r\n", HeadState::kBad},
    {"SignedContentLength", "POST /x HTTP/1.1\r\n" + kHost + "Content-Length: +3\r\n\r\n", HeadState::kBad},
    {"GarbageContentLength", "GET /metrics HTTP/1.1\r\n" + kHost + "Content-Length: 12ab\r\n\r\n", HeadState::kBad},
    {"EmptyContentLength", "GET /metrics HTTP/1.1\r\n" + kHost + "Content-Length:\r\n\r\n", HeadState::kBad},
    {"HugeContentLength", "POST /x HTTP/1.1\r\n" + kHost + "Content-Length: 99999999999999999999\r\n\r\n",
     HeadState::kBad},
    {"BodyOnGet", "GET /metrics HTTP/1.1\r\n" + kHost + "Content-Length: 5\r\n\r\nhello", HeadState::kBad},
    {"BodyOnHead", "HEAD /metrics HTTP/1.1\r\n" + kHost + "Content-Length: 5\r\n\r\n", HeadState::kBad},
    {"TransferEncodingOnGet", "GET /metrics HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\n\r\n",
     HeadState::kBad},
    {"TransferEncodingWithLength",
     "POST /x HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n", HeadState::kBad},
    {"NoHostInHttp11", "GET /metrics HTTP/1.1\r\n\r\n", HeadState::kBad},
    {"TwoHosts", "GET /metrics HTTP/1.1\r\n" + kHost + kHost + "\r\n", HeadState::kBad},
    {"NoHostInHttp10", "GET /metrics HTTP/1.0\r\n\r\n", HeadState::kComplete, "GET", "/metrics", false},
    // Keep-alive or close after the answer.
    {"Http11CloseAsked", "GET /metrics HTTP/1.1\r\n" + kHost + "Connection: close\r\n\r\n", HeadState::kComplete, "GET",
     "/metrics", false},
    {"Http11CloseInAList", "GET /metrics HTTP/1.1\r\n" + kHost + "Connection: TE, Close\r\n\r\n", HeadState::kComplete,
     "GET", "/metrics", false},
    {"Http10KeepAliveAsked", "GET /metrics HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", HeadState::kComplete, "GET",
     "/metrics", true},
    {"Http10CloseWins", "GET /metrics HTTP/1.0\r\nConnection: keep-alive, close\r\n\r\n", HeadState::kComplete, "GET",
     "/metrics", false},
    {"BodyOnPostIsNotReadSoCloses", "POST /metrics HTTP/1.1\r\n" + kHost + "Content-Length: 3\r\n\r\nabc",
     HeadState::kComplete, "POST", "/metrics", false, 3},
    {"ChunkedPostCloses", "POST /metrics HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\n\r\n",
     HeadState::kComplete, "POST", "/metrics", false},
    {"NextRequestStaysUnread", "GET /metrics HTTP/1.1\r\n" + kHost + "\r\nGET /other HTTP/1.1\r\n" + kHost + "\r\n",
     HeadState::kComplete, "GET", "/metrics", true, 36},
};

// Failures name the case, not its bytes.
void PrintTo(const HeadCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture takes the name RequestHead in this namespace, so the reader's result is held with
// auto. A using declaration for agent::RequestHead would clash with it.
class RequestHead : public testing::TestWithParam<HeadCase> {};

TEST_P(RequestHead, ReadsAsExpected)
{
    const HeadCase& c = GetParam();
    const auto head = ReadRequestHead(c.bytes, kLimits);
    // Compared as numbers, with the reader's own reason added to a failure. It is an ASSERT
    // because the fields checked below mean nothing for a head in another state.
    ASSERT_EQ(static_cast<int>(head.state), static_cast<int>(c.state)) << head.problem;
    if (c.state != HeadState::kComplete) {
        // Each refused state must carry a reason, whichever one it is; the wording is left free.
        EXPECT_STRNE(head.problem, "") << "a refusal says why";
        return;
    }
    EXPECT_EQ(head.method, c.method);
    EXPECT_EQ(head.path, c.path);
    // An unread body also decides this. A POST with Content-Length 3 or a chunked body is complete
    // but not kept alive, since its bytes would otherwise be taken for the next request.
    EXPECT_EQ(head.keepAlive, c.keepAlive);
    // The length runs from the first byte given, so the empty lines before a request count as part
    // of it. A body or a next request does not: the POST row with "abc" ends 3 bytes before its
    // text does. A caller can drop this many bytes and find the next request at the front.
    EXPECT_EQ(head.length, c.bytes.size() - c.after);
}

INSTANTIATE_TEST_SUITE_P(Table, RequestHead, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HeadCase>& info) { return info.param.name; });

// Every head of the table that ends, cut at each byte before its end.
TEST(RequestHeadCutShort, OnlyAsksForMore)
{
    for (const HeadCase& c : kCases) {
        // Refused rows are left out because a prefix of them may rightly be refused already, as
        // with a bad request line followed by good fields.
        if (c.state != HeadState::kComplete)
            continue;
        // This is one test over the whole table, so the trace is what names the row in a failure.
        SCOPED_TRACE(c.name);
        // Leaves out the bytes after the head, for with them a cut could fall behind a complete
        // head.
        const size_t end = c.bytes.size() - c.after;
        // The 38 bytes of OriginForm are tried at lengths 0 to 36. Length 0 shows that an empty
        // buffer is no error.
        for (size_t cut = 0; cut + 1 < end; ++cut) {
            // The view shares the row's bytes without copying them, and the bytes behind the cut
            // are still in memory, so the reader has to respect the view's length.
            const auto head = ReadRequestHead(std::string_view(c.bytes).substr(0, cut), kLimits);
            ASSERT_EQ(static_cast<int>(head.state), static_cast<int>(HeadState::kIncomplete))
                << "after " << cut << " bytes: " << head.problem;
        }
    }
}

}  // namespace
