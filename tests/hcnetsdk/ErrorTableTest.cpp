// The library's error table and the per-thread record of the last failure.
#include "ErrorTable.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace hcnetsdk {
namespace {

// Every code of the table has its own message, and each survives the trip to
// code page 932 without a replacement character.
TEST(ErrorTableTest, EveryCodeHasADistinctJapaneseMessage)
{
    std::set<std::wstring> seen;
    for (uint32_t code = sdk::kErrNone; code <= sdk::kErrAuthUnsupported; ++code) {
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
    EXPECT_EQ(seen.count(ErrorMessage(sdk::kErrAuthUnsupported + 1)), 0u) << "unknown codes get their own text";
}

// A failure's detail appears in the message of that failure only, cleaned
// and bounded whatever the switch sent.
struct DetailCase {
    const char* name;
    uint32_t code;
    std::string detail;  // recorded with the failure
    uint32_t asked;      // the code whose message is asked for
    std::wstring message;
    std::string english;  // FailureDetail(asked)
};

class FailureDetailTest : public testing::TestWithParam<DetailCase> {};

TEST_P(FailureDetailTest, ShowsInItsOwnMessage)
{
    const DetailCase& c = GetParam();
    SetLastFailure(sdk::kErrAuthUnsupported, "Earlier");  // replaced by the next failure
    SetLastFailure(c.code, c.detail);
    EXPECT_EQ(LastFailure(), c.code);
    EXPECT_EQ(FailureMessage(c.asked), c.message);
    EXPECT_EQ(FailureDetail(c.asked), c.english);
}

const DetailCase kDetailCases[] = {
    {"Basic", sdk::kErrAuthUnsupported, "Basic", sdk::kErrAuthUnsupported,
     L"スイッチが対応していない認証方式を求めています（Basic）。", "Basic"},
    {"NoDetail", sdk::kErrAuthUnsupported, "", sdk::kErrAuthUnsupported,
     L"スイッチが対応していない認証方式を求めています。", ""},
    {"OtherCodeAsked", sdk::kErrAuthUnsupported, "Basic", sdk::kErrWrongLogin,
     L"ユーザー名またはパスワードが違います。", ""},
    {"AnyCodeCarriesIt", sdk::kErrDeviceRefused, "x", sdk::kErrDeviceRefused, L"スイッチが要求を拒否しました（x）。",
     "x"},
    {"OnlyPrintableAscii", sdk::kErrAuthUnsupported, "Ba\x01s\xE3\x82\xB9ic\r\n", sdk::kErrAuthUnsupported,
     L"スイッチが対応していない認証方式を求めています（Basic）。", "Basic"},
    {"Bounded", sdk::kErrAuthUnsupported, std::string(kMaxFailureDetail + 20, 'x'), sdk::kErrAuthUnsupported,
     L"スイッチが対応していない認証方式を求めています（" + std::wstring(kMaxFailureDetail, L'x') + L"）。",
     std::string(kMaxFailureDetail, 'x')},
};

INSTANTIATE_TEST_SUITE_P(Details, FailureDetailTest, testing::ValuesIn(kDetailCases),
                         [](const testing::TestParamInfo<DetailCase>& i) { return std::string(i.param.name); });

TEST(ErrorTableTest, LastFailureIsPerThread)
{
    SetLastFailure(sdk::kErrTimeout);
    uint32_t other = 12345;
    HANDLE t = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            *static_cast<uint32_t*>(p) = LastFailure();
            SetLastFailure(sdk::kErrConnect);
            return 0;
        },
        &other, 0, nullptr);
    ASSERT_NE(t, nullptr);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    EXPECT_EQ(other, sdk::kErrNone);
    EXPECT_EQ(LastFailure(), sdk::kErrTimeout);
}

}  // namespace
}  // namespace hcnetsdk
