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
