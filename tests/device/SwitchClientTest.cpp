// The device client against the recording fake library: failures as values,
// and never a message box.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "FakeSdk.h"
#include "SwitchClient.h"
#include "SwitchLibrary.h"
#include "MessageBoxRecorder.h"
#include "PortScan.h"

namespace {

// Each test gets a new set of these members and builds its clients on library.Api(), so calls pass
// from the client through the started library into the fake, which the test scripts beforehand and
// whose record it reads afterwards. Members are destroyed in reverse order, so library goes while
// fake still exists; keep fake declared first.
class SwitchClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // library that did not start.
        ASSERT_TRUE(fake.Loaded()) << "fake HCNetSDK.dll missing beside the test";
        ASSERT_TRUE(library.Start(startError));
    }

    FakeSdk fake;
    MessageBoxRecorder boxes;
    device::CSwitchLibrary library;
    device::SwitchError startError;
};

TEST_F(SwitchClientTest, LibraryFailuresComeBackAsMessageAndCodeWithoutBoxes)
{
    device::CSwitchClient client(library.Api());
    // Login fails by its result of -1 and the later requests by a result of 0. Both then pick up
    // the one error set below, code 7, which the client joins to the message as "message(7)".
    fake.Script().loginResult = -1;
    fake.Script().xmlResult = 0;
    fake.SetError(7, L"接続できません");

    EXPECT_FALSE(client.Login(L"127.0.0.9", 8000, L"admin", L"pw"));
    EXPECT_EQ(-1, client.LoginId());
    EXPECT_EQ(device::SwitchError::kLibrary, client.LastError().kind);
    EXPECT_EQ(L"接続できません(7)", client.LastError().Text());

    status::PORT_STATUS status{};
    // The old value and the scripted answer differ on purpose: if the client decoded an answer
    // despite the failed call, linkState would turn from "up" to "down".
    wcscpy(status.linkState, L"up");
    fake.SetAnswer("<linkState>down</linkState>");
    EXPECT_FALSE(client.GetPortState(3, status));
    EXPECT_STREQ(L"up", status.linkState) << "a failed query leaves the last values";
    // The client does not hold the query back for want of a login. It reaches the library with the
    // id -1, and the failure reported is the library's own.
    EXPECT_EQ(-1, fake.LastCallOf(FakeCallKind::StdXmlConfig)->loginId);
    EXPECT_FALSE(client.RestartPort(3));
    EXPECT_EQ(7, client.LastError().code);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SwitchClientTest, RefusedLoginValuesCallNothingAndSayWhy)
{
    // Both ways a value is refused before the library sees it: length, where 64 one-byte
    // characters are one over the limit of 63, and characters that code page 932 lacks, here the
    // euro sign in the password and an emoji in the user name. The message names the field at
    // fault.
    struct Case {
        const wchar_t* user;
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
        // A new client for each case, so that LastError() cannot be left over from the case
        // before.
        device::CSwitchClient client(library.Api());
        EXPECT_FALSE(client.Login(L"127.0.0.1", 8000, c.user, c.password.c_str()));
        EXPECT_EQ(device::SwitchError::kInput, client.LastError().kind);
        EXPECT_EQ(c.message, client.LastError().Text());
        // The fake is shared by the whole loop, so this also fails if an earlier case had logged
        // in.
        EXPECT_EQ(nullptr, fake.LastCallOf(FakeCallKind::Login));
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SwitchClientTest, DecodesTheAnswerOnAWorkerThread)
{
    // The escaped bytes are 正常 in code page 932, the encoding the client must decode from. The
    // answer has no speed element, and that field must then stay empty.
    fake.SetAnswer(
        "<id>5</id><linkState>up</linkState><poePower>6.4</poePower><portFailure>\x90\xb3\x8f\xed</portFailure>");
    status::PORT_STATUS status{};
    bool ok = false;
    // The client is made, used and destroyed on the worker, so login and query share one thread.
    // Capturing by reference holds because the join comes before the captured locals go out of
    // scope; it also makes reading ok and status afterwards free of a race.
    std::thread worker([&] {
        device::CSwitchClient client(library.Api());
        ok = client.Login(L"127.0.0.1", 8000, L"admin", L"pw") && client.GetPortState(5, status);
    });
    worker.join();
    ASSERT_TRUE(ok);
    EXPECT_STREQ(L"5", status.id);
    EXPECT_STREQ(L"up", status.linkState);
    EXPECT_STREQ(L"6.4", status.poePower);
    EXPECT_STREQ(L"正常", status.portFailure);
    EXPECT_STREQ(L"", status.speed);
}

TEST_F(SwitchClientTest, AZeroByteEmptiesOnlyTheValueThatHoldsIt)
{
    // A hostile switch puts a zero byte into one value: the fault reported
    // after it must still show.
    const char answer[] = "<id>5</id><linkState>u\0p</linkState><portFailure>\x88\xd9\x8f\xed</portFailure>";
    // The length is passed explicitly because a string built from the bare pointer would end at
    // the zero byte inside linkState. The -1 drops the literal's own terminator.
    fake.SetAnswer(std::string(answer, sizeof(answer) - 1));
    device::CSwitchClient client(library.Api());
    status::PORT_STATUS status{};
    ASSERT_TRUE(client.Login(L"127.0.0.1", 8000, L"admin", L"pw"));
    ASSERT_TRUE(client.GetPortState(5, status));
    // The length counts the bytes beyond the embedded zero too, which shows that the answer was
    // not measured as a C string.
    EXPECT_EQ(sizeof(answer) - 1, client.AnswerLength());
    EXPECT_STREQ(L"5", status.id);
    // The value becomes empty rather than the "u" before the zero byte, so half a value cannot
    // pass for a whole one.
    EXPECT_STREQ(L"", status.linkState);
    EXPECT_STREQ(L"異常", status.portFailure);
}

// The client reads every value whole: a counter past 10^15 bytes (92 days of
// a gigabit port) must not come back as a smaller valid-looking number.
TEST_F(SwitchClientTest, CountersArriveWholeAndAValueTooLongForItsFieldIsMarked)
{
    // Values travel as text: 21 digits already exceed an unsigned 64-bit number, so parsing them
    // on the way would fail here. 31 digits still fit whole, while 40 digits keep their first 30
    // and end in the cut mark, which tells them from a genuine shorter number.
    const struct {
        const char* name;
        std::string sent;
        std::wstring received;
    } cases[] = {
        {"TenToThe15", "1000000000000000", L"1000000000000000"},
        {"TwoTo64Less1", "18446744073709551615", L"18446744073709551615"},
        {"TwentyOneDigits", "123456789012345678901", L"123456789012345678901"},
        {"ThirtyOneDigitsFillTheField", std::string(31, '9'), std::wstring(31, L'9')},
        {"FortyDigitsAreCut", std::string(40, '9'), std::wstring(30, L'9') + status::kCutMark},
    };
    device::CSwitchClient client(library.Api());
    ASSERT_TRUE(client.Login(L"127.0.0.1", 8000, L"admin", L"pw"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both counters carry the same text, so the two fields are held to one rule, and linkState
        // follows them to show that an overlong value does not disturb the next one.
        fake.SetAnswer("<id>2</id><sendBytes>" + c.sent + "</sendBytes><recvBytes>" + c.sent +
                       "</recvBytes><linkState>up</linkState>");
        // A new structure for each case, or a field left unwritten could pass with the value of
        // the case before.
        status::PORT_STATUS status{};
        ASSERT_TRUE(client.GetPortState(2, status));
        EXPECT_EQ(c.received, status.sendBytes);
        EXPECT_EQ(c.received, status.recvBytes);
        EXPECT_STREQ(L"up", status.linkState);
    }
}

TEST(SwitchLibraryTest, MissingLibraryIsAValueNamingFileAndWindowsError)
{
    MessageBoxRecorder boxes;
    const std::wstring empty = FakeSdk::FolderWithoutLibrary();
    // The folder must be set before Start, which looks for the library there. The setting is
    // static and outlives this test, so it is put back right after Start, and the check between is
    // an EXPECT: an ASSERT would return early and leave later tests with the empty folder.
    sdk::CSdkLibrary::SetFolderForTesting(empty.c_str());
    device::CSwitchLibrary library;
    device::SwitchError error;
    EXPECT_FALSE(library.Start(error));
    sdk::CSdkLibrary::SetFolderForTesting(nullptr);
    EXPECT_EQ(device::SwitchError::kNotLoaded, error.kind);
    EXPECT_EQ(126, error.code) << "ERROR_MOD_NOT_FOUND";
    EXPECT_NE(std::wstring::npos, error.Text().find(L"HCNetSDK.dll"));

    // The stand-ins answer every later call with their own clear message.
    device::CSwitchClient client(library.Api());
    // Api() stays usable after a failed Start, so callers need no check of their own: the call
    // fails as a value and carries the 126 of the failed load.
    EXPECT_FALSE(client.Login(L"127.0.0.1", 8000, L"admin", L"pw"));
    EXPECT_EQ(L"HCNetSDK.dll を読み込めなかったため、実行できません。(126)", client.LastError().Text());
    EXPECT_TRUE(boxes.boxes.empty());
}

// After one port's failed query in a scan: go on, ask the port that answered
// last once more, or end (the login lost, or the switch gone).
TEST_F(SwitchClientTest, AScanGoesOnAfterAPortsOwnTroubleAndEndsWhenTheSwitchIsGone)
{
    const device::SwitchError timeout{device::SwitchError::kLibrary, sdk::kErrTimeout, L"時間切れ"};
    const device::SwitchError refused{device::SwitchError::kLibrary, sdk::kErrConnect, L"接続できません"};
    // A lastAnswered of 0 means that no port has answered yet, so there is none to ask again. A
    // timeout with port 2 as the last to answer sends one more query to port 2: an answer, even a
    // malformed one, shows the switch is still there and the scan goes on, while a second timeout
    // ends it.
    const struct {
        const char* name;
        device::SwitchError failure;
        int lastAnswered;
        uint32_t secondAnswer;  // 0: the port asked again answers; else its code
        bool askedAgain;
        bool ends;
        int32_t endingCode;
    } cases[] = {
        {"MalformedAnswerGoesOn",
         {device::SwitchError::kLibrary, sdk::kErrAnswerMalformed, L"不正"},
         2,
         0,
         false,
         false,
         0},
        {"NotLoggedInEnds",
         {device::SwitchError::kLibrary, sdk::kErrNotLoggedIn, L"未ログイン"},
         2,
         0,
         false,
         true,
         sdk::kErrNotLoggedIn},
        {"TimeoutBeforeAnyAnswerEnds", timeout, 0, 0, false, true, sdk::kErrTimeout},
        {"TimeoutWhileThePortBeforeAnswersGoesOn", timeout, 2, 0, true, false, 0},
        {"TimeoutAndThePortBeforeTimesOutEnds", timeout, 2, sdk::kErrTimeout, true, true, sdk::kErrTimeout},
        {"RefusedAndThePortBeforeRefusedEnds", refused, 5, sdk::kErrConnect, true, true, sdk::kErrConnect},
        {"TimeoutAndAMalformedSecondAnswerGoesOn", timeout, 2, sdk::kErrAnswerMalformed, true, false, 0},
        {"NoLibraryCallEnds", {device::SwitchError::kNotLoaded, 126, L"読み込めません"}, 2, 0, false, true, 126},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.SetAnswer("<linkState>up</linkState>");
        fake.SetError(c.secondAnswer, L"二度目");
        // The fake's request result is 1 for success and 0 for failure, so a secondAnswer of 0
        // lets the repeated query succeed.
        fake.Script().xmlResult = c.secondAnswer ? 0 : 1;
        device::CSwitchClient client(library.Api());
        // Counted from here, the record holds just what AfterPortFailure itself sends.
        const size_t from = fake.CallCount();

        const device::ScanVerdict verdict = device::AfterPortFailure(client, c.failure, c.lastAnswered);
        EXPECT_EQ(c.askedAgain, verdict.askedAgain);
        EXPECT_EQ(c.ends, verdict.ends);
        // The ending is compared only when the scan ends; the 0 in the other rows is a filler.
        if (c.ends) {
            EXPECT_EQ(c.endingCode, verdict.ending.code);
        }
        std::vector<std::string> requests;
        for (size_t i = from; i < fake.CallCount(); ++i)
            if (fake.Call(i).kind == FakeCallKind::StdXmlConfig)
                requests.push_back(fake.Call(i).request);
        const std::string again = "GET /ISAPI/Transfers/Switches/workState/portState/" + std::to_string(c.lastAnswered);
        // Comparing the whole list catches a second repeat or a query to the wrong port as well as
        // a missing one.
        EXPECT_EQ(c.askedAgain ? std::vector<std::string>{again} : std::vector<std::string>{}, requests);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
