// The box-free device client against the recording fake library: the same
// records and request texts as the device session, failures as values, and
// never a message box.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <thread>

#include "FakeSdk.h"
#include "HubClient.h"
#include "HubSession.h"
#include "MessageBoxRecorder.h"

namespace {

// A client is driven through a started library whose results, error and answer text are scripted
// in the fake, and the outcome is read from return values, LastError and the recorded calls. The
// fixture starts the library before each test, and each test then makes its own client from
// library.Api(). Scripting has to come before the call it should affect. The recorder stays beside
// the client throughout, so that an error reported by a box instead of a value is noticed. The
// missing-library test works without the fixture, because it needs the start to fail.
class HubClientTest : public ::testing::Test {
protected:
    // Both steps are fatal assertions: when either fails, the test body is skipped rather than run
    // against a library that is not there.
    void SetUp() override
    {
        ASSERT_TRUE(fake.Loaded()) << "fake HCNetSDK.dll missing beside the test";
        ASSERT_TRUE(library.Start(startError));
    }

    FakeSdk fake;
    MessageBoxRecorder boxes;
    // Declared after the fake and the recorder, so it is destroyed before them and both still
    // exist while the library shuts down.
    CHubLibrary library;
    HubError startError;
};

// The calls after index `from` of one kind, in order.
std::vector<const FakeCall*> CallsOf(const FakeSdk& fake, FakeCallKind kind, size_t from)
{
    std::vector<const FakeCall*> calls;
    for (size_t i = from; i < fake.CallCount(); ++i)
        if (fake.Call(i).kind == kind)
            calls.push_back(&fake.Call(i));
    return calls;
}

// Everything of an exchange input record but the two addresses (bytes 8-15
// and 24-31), which point into each caller's own buffers.
bool SameInputRecord(const uint8_t* a, const uint8_t* b)
{
    return memcmp(a, b, 8) == 0 && memcmp(a + 16, b + 16, 8) == 0 && memcmp(a + 32, b + 32, 40) == 0;
}

TEST_F(HubClientTest, SendsTheSessionsRecordsAndRequestTextsByteForByte)
{
    CHubSession session;
    size_t sessionFrom = fake.CallCount();
    session.Login(L"127.0.0.1", 8000, L"管理者", L"pa ss");
    session.GetPortState(24);
    session.RestartPort(7);
    size_t clientFrom = fake.CallCount();

    CHubClient client(library.Api());
    PORT_STATUS status{};
    ASSERT_TRUE(client.Login(L"127.0.0.1", 8000, L"管理者", L"pa ss"));
    ASSERT_TRUE(client.GetPortState(24, status));
    ASSERT_TRUE(client.RestartPort(7));

    auto sessionLogins = CallsOf(fake, FakeCallKind::Login, sessionFrom);
    auto clientLogins = CallsOf(fake, FakeCallKind::Login, clientFrom);
    ASSERT_EQ(2u, sessionLogins.size());  // the session's, then the client's
    ASSERT_EQ(1u, clientLogins.size());
    EXPECT_EQ(0, memcmp(sessionLogins[0]->loginRecord, clientLogins[0]->loginRecord, 416));

    auto sessionExchanges = CallsOf(fake, FakeCallKind::StdXmlConfig, sessionFrom);
    auto clientExchanges = CallsOf(fake, FakeCallKind::StdXmlConfig, clientFrom);
    ASSERT_EQ(4u, sessionExchanges.size());
    ASSERT_EQ(2u, clientExchanges.size());
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "status query" : "restart");
        EXPECT_STREQ(sessionExchanges[i]->request, clientExchanges[i]->request);
        EXPECT_STREQ(sessionExchanges[i]->body, clientExchanges[i]->body);
        EXPECT_TRUE(SameInputRecord(sessionExchanges[i]->xmlInput, clientExchanges[i]->xmlInput));
        EXPECT_TRUE(clientExchanges[i]->answerZeroedOnEntry);
    }
    // Only the session's restart notice: the client shows nothing.
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(L"7 番ポートをリブートしました。", boxes.boxes[0].text);
}

TEST_F(HubClientTest, LibraryFailuresComeBackAsMessageAndCodeWithoutBoxes)
{
    CHubClient client(library.Api());
    // -1 is the failed login and 0 the failed exchange; both then take their message and code from
    // SetError.
    fake.Script().loginResult = -1;
    fake.Script().xmlResult = 0;
    fake.SetError(7, L"接続できません");

    EXPECT_FALSE(client.Login(L"127.0.0.9", 8000, L"admin", L"pw"));
    EXPECT_EQ(-1, client.LoginId());
    EXPECT_EQ(HubError::kLibrary, client.LastError().kind);
    EXPECT_EQ(L"接続できません(7)", client.LastError().Text());

    PORT_STATUS status{};
    // The field starts as "up" while the scripted answer says "down", so decoding an answer
    // despite the failed exchange would show up here.
    wcscpy(status.linkState, L"up");
    fake.SetAnswer("<linkState>down</linkState>");
    EXPECT_FALSE(client.GetPortState(3, status));
    EXPECT_STREQ(L"up", status.linkState) << "a failed query leaves the last values";
    // A failed login does not block later calls: the query still goes out, under the login number
    // -1.
    EXPECT_EQ(-1, fake.LastCallOf(FakeCallKind::StdXmlConfig)->loginId);
    EXPECT_FALSE(client.RestartPort(3));
    EXPECT_EQ(7, client.LastError().code);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(HubClientTest, RefusedLoginValuesCallNothingAndSayWhy)
{
    struct Case {
        const wchar_t* user;
        // Values are limited by their size in code page 932: 64 letters p take 64 bytes, one more
        // than allowed. The euro sign and the emoji have no form in that code page, so they are
        // refused whatever their length.
        std::wstring password;
        const wchar_t* message;
    } cases[] = {
        {L"admin", std::wstring(64, L'p'), L"パスワードが長すぎます。63 バイト以内で指定してください。"},
        {L"admin", L"pw\u20AC",
         L"パスワードに使えない文字が含まれています。シフト JIS（コードページ 932）で表せる文字だけを使ってください。"},
        {L"op\U0001F600", L"pw",
         L"IDに使えない文字が含まれています。シフト JIS（コードページ 932）で表せる文字だけを使ってください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        CHubClient client(library.Api());
        EXPECT_FALSE(client.Login(L"127.0.0.1", 8000, c.user, c.password.c_str()));
        EXPECT_EQ(HubError::kInput, client.LastError().kind);
        EXPECT_EQ(c.message, client.LastError().Text());
        // Nothing clears the call record between cases, so null here also means that no earlier
        // case reached the library.
        EXPECT_EQ(nullptr, fake.LastCallOf(FakeCallKind::Login));
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(HubClientTest, DecodesTheAnswerOnAWorkerThread)
{
    fake.SetAnswer(
        "<id>5</id><linkState>up</linkState><poePower>6.4</poePower><portFailure>\x90\xb3\x8f\xed</portFailure>");
    PORT_STATUS status{};
    bool ok = false;
    // The library was started on the test's thread, while the client is made, used and destroyed
    // on the worker. If the login fails, && skips the query and ok stays false.
    std::thread worker([&] {
        CHubClient client(library.Api());
        ok = client.Login(L"127.0.0.1", 8000, L"admin", L"pw") && client.GetPortState(5, status);
    });
    // The join must come before ok and status are read, since the worker writes both through
    // references without any other synchronisation.
    worker.join();
    ASSERT_TRUE(ok);
    EXPECT_STREQ(L"5", status.id);
    EXPECT_STREQ(L"up", status.linkState);
    EXPECT_STREQ(L"6.4", status.poePower);
    EXPECT_STREQ(L"正常", status.portFailure);
    // The answer has no speed element, and the field ends up empty rather than making the query
    // fail.
    EXPECT_STREQ(L"", status.speed);
}

TEST(HubLibraryTest, MissingLibraryIsAValueNamingFileAndWindowsError)
{
    MessageBoxRecorder boxes;
    const std::wstring empty = FakeSdk::FolderWithoutLibrary();
    CSdkLibrary::SetFolderForTesting(empty.c_str());
    CHubLibrary library;
    HubError error;
    EXPECT_FALSE(library.Start(error));
    // The folder is a setting shared by the whole process, so it is put back as soon as the start
    // has been tried, before a later test can pick it up.
    CSdkLibrary::SetFolderForTesting(nullptr);
    EXPECT_EQ(HubError::kNotLoaded, error.kind);
    EXPECT_EQ(126, error.code) << "ERROR_MOD_NOT_FOUND";
    EXPECT_NE(std::wstring::npos, error.Text().find(L"HCNetSDK.dll"));

    // The stand-ins answer every later call with their own clear message.
    CHubClient client(library.Api());
    // Api() can still be used after a failed start: the call returns false and the error carries
    // the 126 from loading.
    EXPECT_FALSE(client.Login(L"127.0.0.1", 8000, L"admin", L"pw"));
    EXPECT_EQ(L"HCNetSDK.dll を読み込めなかったため、実行できません。(126)", client.LastError().Text());
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
