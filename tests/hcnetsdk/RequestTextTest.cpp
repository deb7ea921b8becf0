// The request text of the exchange and the library's error table.
#include "ErrorTable.h"
#include "RequestText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace hcnetsdk {
namespace {

struct LineCase {
    const char* name;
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
    ASSERT_EQ(ParseRequestLine(c.text, line), c.ok);
    if (c.ok) {
        EXPECT_EQ(line.method, c.method);
        EXPECT_EQ(line.target, c.target);
    }
}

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
    const std::string text = "GET /" + std::string(kMaxRequestText - 5, 'a');
    RequestLine line;
    ASSERT_TRUE(ParseRequestLine(text, line));
    EXPECT_EQ(line.target.size(), kMaxRequestText - 4);
}

// Every code of the table has its own message, and each survives the trip to
// code page 932 without a replacement character.
TEST(ErrorTableTest, EveryCodeHasADistinctJapaneseMessage)
{
    std::set<std::wstring> seen;
    for (uint32_t code = kErrNone; code <= kErrInternal; ++code) {
        const std::wstring message = ErrorMessage(code);
        EXPECT_FALSE(message.empty()) << code;
        EXPECT_TRUE(seen.insert(message).second) << "message repeated for code " << code;
        EXPECT_STRNE(ErrorMeaning(code), ErrorMeaning(0xFFFFu)) << code;
        BOOL lossy = FALSE;
        char bytes[256];
        const int n = WideCharToMultiByte(932, 0, message.c_str(), -1, bytes, sizeof bytes, nullptr, &lossy);
        EXPECT_GT(n, 1) << code;
        EXPECT_FALSE(lossy) << code;
    }
    EXPECT_EQ(seen.count(ErrorMessage(kErrInternal + 1)), 0u) << "unknown codes get their own text";
}

TEST(ErrorTableTest, LastFailureIsPerThread)
{
    SetLastFailure(kErrTimeout);
    uint32_t other = 12345;
    HANDLE t = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            *static_cast<uint32_t*>(p) = LastFailure();
            SetLastFailure(kErrConnect);
            return 0;
        },
        &other, 0, nullptr);
    ASSERT_NE(t, nullptr);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    EXPECT_EQ(other, kErrNone);
    EXPECT_EQ(LastFailure(), kErrTimeout);
}

}  // namespace
}  // namespace hcnetsdk
