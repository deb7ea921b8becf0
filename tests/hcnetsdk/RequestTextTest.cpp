// The request text of the exchange.
#include "RequestText.h"

#include <gtest/gtest.h>

#include <string>

namespace hcnetsdk {
namespace {

struct LineCase {
    const char* name;
    // A std::string with its own length, so that a row can hold a zero byte: EmbeddedZero passes
    // all 8 characters, where a plain literal would end after /a.
    std::string text;
    bool ok;
    const char* method;
    const char* target;
};

class RequestLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(RequestLineTest, SplitsOrRefuses)
{
    const LineCase& c = GetParam();
    RequestLine line;
    // Stops on a wrong verdict. Method and target are compared only for accepted texts; in refused
    // rows the expected values are null.
    ASSERT_EQ(ParseRequestLine(c.text, line), c.ok);
    if (c.ok) {
        EXPECT_EQ(line.method, c.method);
        EXPECT_EQ(line.target, c.target);
    }
}

// TooLong is one over the limit: "GET /" has 5 characters, and kMaxRequestText - 4 more make
// kMaxRequestText + 1. The refused rows also cover characters that could end the request line
// early or add a header.
const LineCase kLineCases[] = {
    {"StatusQuery", "GET /ISAPI/Transfers/Switches/workState/portState/3", true, "GET",
     "/ISAPI/Transfers/Switches/workState/portState/3"},
    {"PortRestart", "PUT /ISAPI/Transfers/Switches/portCfg/portControl?format=json", true, "PUT",
     "/ISAPI/Transfers/Switches/portCfg/portControl?format=json"},
    {"Post", "POST /a", true, "POST", "/a"},
    {"Delete", "DELETE /", true, "DELETE", "/"},
    {"TooLong", "GET /" + std::string(kMaxRequestText - 4, 'a'), false, nullptr, nullptr},
    {"Empty", "", false, nullptr, nullptr},
    {"LowerCaseMethod", "get /a", false, nullptr, nullptr},
    {"UnknownMethod", "PATCH /a", false, nullptr, nullptr},
    {"NoSpace", "GET/a", false, nullptr, nullptr},
    {"TwoSpaces", "GET  /a", false, nullptr, nullptr},
    {"NoTarget", "GET ", false, nullptr, nullptr},
    {"RelativeTarget", "GET a/b", false, nullptr, nullptr},
    {"SpaceInTarget", "GET /a b", false, nullptr, nullptr},
    {"HeaderInjection", "GET /a\r\nX-Evil: 1", false, nullptr, nullptr},
    {"HttpVersionAppended", "GET /a HTTP/1.1", false, nullptr, nullptr},
    {"EightBit", "GET /\x83\x7c\x81\x5b\x83\x67", false, nullptr, nullptr},
    {"Quote", "GET /a\"b", false, nullptr, nullptr},
    {"Fragment", "GET /a#b", false, nullptr, nullptr},
    {"EmbeddedZero", std::string("GET /a\0b", 8), false, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Texts, RequestLineTest, testing::ValuesIn(kLineCases),
                         [](const testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

TEST(RequestLineLimitTest, LongestTargetKeptWhole)
{
    // Exactly at the limit: 5 characters plus kMaxRequestText - 5.
    const std::string text = "GET /" + std::string(kMaxRequestText - 5, 'a');
    RequestLine line;
    ASSERT_TRUE(ParseRequestLine(text, line));
    // The target is the text without "GET ", so 4 characters shorter; a smaller size would mean it
    // had been cut.
    EXPECT_EQ(line.target.size(), kMaxRequestText - 4);
}

}  // namespace
}  // namespace hcnetsdk
