// The device session against the recording fake library: records byte for
// byte, and the operator's message boxes in order.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "FakeSdk.h"
#include "HubSession.h"
#include "MessageBoxRecorder.h"

namespace {

// The tests drive a session through login, port query and restart, then look at two things: the
// raw records the fake library received, read by byte offset, and the message boxes the recorder
// caught. A session starts the library when constructed and stops it when destroyed, so scripting
// for the start must come before the declaration, and checks on the stop must follow the end of
// its scope. Failures are shown as boxes while the session stays usable, which makes the number
// and order of boxes part of the expected behaviour. The small helpers below decode fields from
// the recorded bytes.
constexpr UINT kErrorBox = MB_OK | MB_ICONERROR | MB_TASKMODAL;
// Without an error icon, and used for both outcomes of a restart: the failure notice has this type
// too.
constexpr UINT kNoticeBox = MB_OK | MB_TASKMODAL;

// Copied with memcpy because a byte array gives no promise of alignment for a 32-bit read. The
// value comes out in the machine's byte order, little-endian on Windows.
uint32_t U32(const uint8_t* bytes, size_t at)
{
    uint32_t v;
    memcpy(&v, bytes + at, 4);
    return v;
}

uint64_t U64(const uint8_t* bytes, size_t at)
{
    uint64_t v;
    memcpy(&v, bytes + at, 8);
    return v;
}

// The range is half-open: byte "to" is not looked at, so neighbouring checks can share a boundary.
// An empty range counts as zero.
bool AllZero(const uint8_t* bytes, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// strnlen stops at the field's size, so a field filled to its last byte without a terminator is
// returned whole and the next field is not read.
std::string FieldText(const uint8_t* record, size_t at, size_t size)
{
    return std::string(reinterpret_cast<const char*>(record + at),
                       strnlen(reinterpret_cast<const char*>(record + at), size));
}

class HubSessionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fake.Loaded()) << "fake HCNetSDK.dll missing beside the test"; }

    // Flattens the record to the order of calls, for tests where the sequence matters and the
    // contents do not.
    std::vector<FakeCallKind> Kinds() const
    {
        std::vector<FakeCallKind> kinds;
        for (size_t i = 0; i < fake.CallCount(); ++i)
            kinds.push_back(fake.Call(i).kind);
        return kinds;
    }
    const FakeCall* LastCallOf(FakeCallKind kind) const { return fake.LastCallOf(kind); }

    // The fixture's members outlive a session declared in a test body, so the fake can still take
    // the stop call and the recorder can still catch a box shown by it.
    FakeSdk fake;
    MessageBoxRecorder boxes;
};

TEST_F(HubSessionTest, LoginRecordHoldsEachFieldAtItsOffset)
{
    zentrova::CHubSession session;
    fake.Script().loginResult = 5;
    EXPECT_EQ(5, session.Login(L"127.0.0.1", 8000, L"管理者", L"pa ss"));

    const FakeCall* login = LastCallOf(FakeCallKind::Login);
    ASSERT_NE(nullptr, login);
    const uint8_t* r = login->loginRecord;
    EXPECT_EQ("127.0.0.1", FieldText(r, 0, 129));
    EXPECT_TRUE(AllZero(r, 9, 130)) << "address field after its text, and byte 129";
    EXPECT_EQ(0x40, r[130]);  // 8000 = 0x1F40, little-endian
    EXPECT_EQ(0x1F, r[131]);
    const uint8_t kanriSha[] = {0x8a, 0xc7, 0x97, 0x9d, 0x8e, 0xd2, 0x00};
    EXPECT_EQ(0, memcmp(r + 132, kanriSha, sizeof(kanriSha))) << "login ID in code page 932";
    EXPECT_TRUE(AllZero(r, 139, 196));
    EXPECT_EQ("pa ss", FieldText(r, 196, 64));
    EXPECT_TRUE(AllZero(r, 201, 416));
    EXPECT_TRUE(AllZero(login->deviceRecord, 0, 344));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(HubSessionTest, FailedLoginThenFailedQueryShowsTwoErrorBoxesAndSendsUnderMinusOne)
{
    zentrova::CHubSession session;
    fake.Script().loginResult = -1;
    fake.Script().xmlResult = 0;
    fake.SetError(7, L"接続できません");

    EXPECT_EQ(-1, session.Login(L"127.0.0.9", 8000, L"admin", L"pw"));
    const char* answer = session.GetPortState(3);

    ASSERT_EQ(2u, boxes.boxes.size());
    for (const RecordedBox& box : boxes.boxes) {
        EXPECT_EQ(L"接続できません(7)", box.text);
        EXPECT_EQ(L"エラーメッセージ", box.title);
        EXPECT_EQ(kErrorBox, box.type);
        EXPECT_EQ(nullptr, box.owner);
    }
    const FakeCall* exchange = LastCallOf(FakeCallKind::StdXmlConfig);
    ASSERT_NE(nullptr, exchange);
    EXPECT_EQ(-1, exchange->loginId);
    EXPECT_STREQ("", answer);
}

TEST_F(HubSessionTest, StatusQueryRecordsAndRequestText)
{
    zentrova::CHubSession session;
    session.Login(L"127.0.0.1", 8000, L"admin", L"pw");
    session.GetPortState(24);

    const FakeCall* call = LastCallOf(FakeCallKind::StdXmlConfig);
    ASSERT_NE(nullptr, call);
    const std::string request = "GET /ISAPI/Transfers/Switches/workState/portState/24";
    EXPECT_EQ(request, call->request);
    const uint8_t* in = call->xmlInput;
    EXPECT_EQ(72u, U32(in, 0));
    EXPECT_EQ(0u, U32(in, 4));
    EXPECT_NE(0u, U64(in, 8));
    EXPECT_EQ(request.size(), U32(in, 16));
    EXPECT_EQ(0u, U32(in, 20));
    EXPECT_EQ(0u, U64(in, 24)) << "no body address for the status query";
    EXPECT_EQ(0u, U32(in, 32)) << "no body length for the status query";
    EXPECT_TRUE(AllZero(in, 36, 72));

    const uint8_t* out = call->xmlOutput;
    EXPECT_EQ(72u, U32(out, 0));
    EXPECT_EQ(0u, U32(out, 4));
    EXPECT_NE(0u, U64(out, 8));
    EXPECT_EQ(4096u, U32(out, 16));
    EXPECT_TRUE(AllZero(out, 20, 72));
}

TEST_F(HubSessionTest, AnswerBufferIsZeroedBeforeEachExchangeAndHandedOnWhole)
{
    zentrova::CHubSession session;
    session.Login(L"127.0.0.1", 8000, L"admin", L"pw");

    fake.SetAnswer(std::string(5000, 'x'));  // more than the buffer: the fake writes 4096
    const char* answer = session.GetPortState(1);
    EXPECT_EQ(4096u, strlen(answer)) << "a full buffer is handed on whole, zero-terminated";

    fake.SetAnswer("<id>2</id>");
    answer = session.GetPortState(2);
    EXPECT_TRUE(LastCallOf(FakeCallKind::StdXmlConfig)->answerZeroedOnEntry);
    EXPECT_STREQ("<id>2</id>", answer) << "nothing of the previous answer survives";

    fake.Script().xmlResult = 0;
    fake.SetAnswer("");
    answer = session.GetPortState(3);
    EXPECT_STREQ("", answer) << "a failed exchange leaves the zeroed buffer";
}

struct RestartCase {
    const char* name;
    int32_t port;
    // Written out as a number so that the length is not judged just by the string built in the
    // test.
    size_t bodyLength;
};

// HubSessionTest already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class RestartBodyTest : public HubSessionTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartBodyTest, BodyTextAndLengthField)
{
    const RestartCase& c = GetParam();
    zentrova::CHubSession session;
    session.Login(L"127.0.0.1", 8000, L"admin", L"pw");
    session.RestartPort(c.port);

    const FakeCall* call = LastCallOf(FakeCallKind::StdXmlConfig);
    ASSERT_NE(nullptr, call);
    EXPECT_STREQ("PUT /ISAPI/Transfers/Switches/portCfg/portControl?format=json", call->request);
    const std::string body = std::string("{\"SwitchPortControlList\": [{\"SwitchPortControl\":{\"id\":") +
                             std::to_string(c.port) + ",\"portRestartEnabled\" : true,\"cancelAlarm\" : true }}]}";
    EXPECT_EQ(body, call->body);
    EXPECT_EQ(c.bodyLength, body.size());
    EXPECT_EQ(c.bodyLength, U32(call->xmlInput, 32));
    EXPECT_NE(0u, U64(call->xmlInput, 24));
}

// Only the port's digits change the length: 109 bytes with one digit, 110 with two. Port 0 is sent
// like any other port, not refused.
INSTANTIATE_TEST_SUITE_P(Ports, RestartBodyTest,
                         ::testing::Values(RestartCase{"Port1", 1, 109}, RestartCase{"Port24", 24, 110},
                                           RestartCase{"NoPortChosen", 0, 109}),
                         [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.name; });

TEST_F(HubSessionTest, RestartOutcomeDependsOnTheExchangeOnly)
{
    zentrova::CHubSession session;
    session.Login(L"127.0.0.1", 8000, L"admin", L"pw");
    fake.SetAnswer("{\"statusCode\":4,\"statusString\":\"Invalid Content\"}");
    session.RestartPort(3);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(L"3 番ポートをリブートしました。", boxes.boxes[0].text);
    EXPECT_EQ(L"確認", boxes.boxes[0].title);
    EXPECT_EQ(kNoticeBox, boxes.boxes[0].type);
    EXPECT_EQ(nullptr, boxes.boxes[0].owner);

    boxes.boxes.clear();
    fake.Script().xmlResult = 0;
    fake.SetError(12, L"拒否されました");
    session.RestartPort(24);
    ASSERT_EQ(2u, boxes.boxes.size());
    EXPECT_EQ(L"拒否されました(12)", boxes.boxes[0].text);
    EXPECT_EQ(L"エラーメッセージ", boxes.boxes[0].title);
    EXPECT_EQ(L"24 番ポートのリブートに失敗しました。", boxes.boxes[1].text);
    EXPECT_EQ(L"確認", boxes.boxes[1].title);
    EXPECT_EQ(kNoticeBox, boxes.boxes[1].type);
}

TEST_F(HubSessionTest, FailedLoginThenFailedRestartShowsThreeBoxesInOrder)
{
    zentrova::CHubSession session;
    fake.Script().loginResult = -1;
    fake.Script().xmlResult = 0;
    fake.SetError(1, L"E");
    session.Login(L"127.0.0.1", 8000, L"admin", L"pw");
    session.RestartPort(2);
    const std::vector<ExpectedBox> expected = {
        {L"E(1)", L"エラーメッセージ", kErrorBox},
        {L"E(1)", L"エラーメッセージ", kErrorBox},
        {L"2 番ポートのリブートに失敗しました。", L"確認", kNoticeBox},
    };
    EXPECT_EQ(expected, boxes.Seen());
}

TEST_F(HubSessionTest, TwoCommandsMakeTwoLoginsWithoutClosingTheFirst)
{
    zentrova::CHubSession session;
    session.Login(L"127.0.0.1", 8000, L"admin", L"pw");
    session.GetPortState(1);
    fake.Script().loginResult = 1;
    session.Login(L"127.0.0.1", 8000, L"admin", L"pw");
    session.GetPortState(1);
    std::vector<FakeCallKind> expected = {FakeCallKind::Init, FakeCallKind::Login, FakeCallKind::StdXmlConfig,
                                          FakeCallKind::Login, FakeCallKind::StdXmlConfig};
    EXPECT_EQ(expected, Kinds());
    EXPECT_EQ(1, LastCallOf(FakeCallKind::StdXmlConfig)->loginId);
}

TEST_F(HubSessionTest, ErrorTextIsMessageThenCodeAndUsesTheCodeTheLibraryGivesBack)
{
    zentrova::CHubSession session;
    fake.Script().loginResult = -1;
    fake.SetError(7, L"M");
    fake.Script().rewriteCode = true;
    fake.Script().newCode = 29;
    session.Login(L"127.0.0.1", 8000, L"admin", L"pw");
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_EQ(L"M(29)", boxes.boxes[0].text);
}

TEST_F(HubSessionTest, OverlongErrorMessageIsCutSoThatTheCodeStillShows)
{
    zentrova::CHubSession session;
    fake.Script().loginResult = -1;
    std::wstring longMessage(400, L'あ');
    fake.SetError(123, longMessage.c_str());
    session.Login(L"127.0.0.1", 8000, L"admin", L"pw");
    ASSERT_EQ(1u, boxes.boxes.size());
    const std::wstring& text = boxes.boxes[0].text;
    EXPECT_EQ(255u, text.size());
    EXPECT_EQ(L"(123)", text.substr(text.size() - 5));
}

TEST_F(HubSessionTest, StartAndStopFailuresAreShownAndTheSessionGoesOn)
{
    fake.Script().initResult = 0;
    fake.SetError(3, L"開始できません");
    {
        zentrova::CHubSession session;
        ASSERT_EQ(1u, boxes.boxes.size()) << "one box while the session is constructed";
        EXPECT_EQ(L"開始できません(3)", boxes.boxes[0].text);
        session.Login(L"127.0.0.1", 8000, L"admin", L"pw");
        EXPECT_NE(nullptr, LastCallOf(FakeCallKind::Login)) << "later calls are still made";
        fake.Script().cleanupResult = 0;
        fake.SetError(4, L"停止できません");
    }
    ASSERT_EQ(2u, boxes.boxes.size());
    EXPECT_EQ(L"停止できません(4)", boxes.boxes[1].text);
    EXPECT_EQ(FakeCallKind::Cleanup, LastCallOf(FakeCallKind::Cleanup)->kind);
}

struct TooLongCase {
    const char* name;
    std::wstring user;
    std::wstring password;
    // True when the values fit and the library is called. The message is not read for such a row.
    bool sent;
    const wchar_t* message;
};

class LoginLengthTest : public HubSessionTest, public ::testing::WithParamInterface<TooLongCase> {};

TEST_P(LoginLengthTest, ValuesTooLongOrNotInCodePage932AreRefusedWithoutCallingTheLibrary)
{
    const TooLongCase& c = GetParam();
    zentrova::CHubSession session;
    int32_t id = session.Login(L"127.0.0.1", 8000, c.user.c_str(), c.password.c_str());
    EXPECT_EQ(c.sent, LastCallOf(FakeCallKind::Login) != nullptr);
    if (c.sent) {
        EXPECT_EQ(0, id);
        EXPECT_TRUE(boxes.boxes.empty());
    } else {
        EXPECT_EQ(-1, id);
        EXPECT_EQ(-1, session.LoginId());
        ASSERT_EQ(1u, boxes.boxes.size());
        EXPECT_EQ(c.message, boxes.boxes[0].text);
        EXPECT_EQ(L"エラーメッセージ", boxes.boxes[0].title);
    }
}

// The limit of 63 counts bytes in code page 932, not characters. 管 takes two bytes, so 31 of them
// make 62 and pass, while 32 make 64 and are refused.
INSTANTIATE_TEST_SUITE_P(
    Lengths, LoginLengthTest,
    ::testing::Values(
        TooLongCase{"Password63Bytes", L"admin", std::wstring(63, L'p'), true, L""},
        TooLongCase{"Password64Bytes", L"admin", std::wstring(64, L'p'), false,
                    L"パスワードが長すぎます。63 バイト以内で指定してください。"},
        TooLongCase{"User31JapaneseChars", std::wstring(31, L'管'), L"pw", true, L""},
        TooLongCase{"User32JapaneseChars", std::wstring(32, L'管'), L"pw", false,
                    L"IDが長すぎます。63 バイト以内で指定してください。"},
        // A character without a code page 932 form would be sent as empty text.
        TooLongCase{"PasswordWithEuroSign", L"admin", L"pw€", false,
                    L"パスワードに使えない文字が含まれています。シフト JIS（コードページ "
                    L"932）で表せる文字だけを使ってください。"},
        TooLongCase{
            "UserWithEmoji", L"op😀", L"pw", false,
            L"IDに使えない文字が含まれています。シフト JIS（コードページ 932）で表せる文字だけを使ってください。"}),
    [](const ::testing::TestParamInfo<TooLongCase>& info) { return info.param.name; });

TEST_F(HubSessionTest, MissingLibraryIsReportedOnceAndLaterCallsFailClearly)
{
    const std::wstring empty = FakeSdk::FolderWithoutLibrary();
    sdk::CSdkLibrary::SetFolderForTesting(empty.c_str());
    {
        zentrova::CHubSession session;
        sdk::CSdkLibrary::SetFolderForTesting(nullptr);
        ASSERT_EQ(1u, boxes.boxes.size());
        const std::wstring& text = boxes.boxes[0].text;
        EXPECT_EQ(L"エラーメッセージ", boxes.boxes[0].title);
        EXPECT_EQ(kErrorBox, boxes.boxes[0].type);
        EXPECT_NE(std::wstring::npos, text.find(L"HCNetSDK.dll"));
        EXPECT_NE(std::wstring::npos, text.find(empty)) << "names the folder";
        EXPECT_NE(std::wstring::npos, text.find(L"126")) << "ERROR_MOD_NOT_FOUND";

        EXPECT_EQ(-1, session.Login(L"127.0.0.1", 8000, L"admin", L"pw"));
        EXPECT_STREQ("", session.GetPortState(1));
        ASSERT_EQ(3u, boxes.boxes.size());
        EXPECT_EQ(L"HCNetSDK.dll を読み込めなかったため、実行できません。(126)", boxes.boxes[1].text);
        EXPECT_EQ(boxes.boxes[1].text, boxes.boxes[2].text);
    }
    EXPECT_EQ(3u, boxes.boxes.size()) << "nothing was started, so stopping shows nothing";
    EXPECT_EQ(0u, fake.CallCount()) << "the fake beside the exe was not touched";
}

TEST_F(HubSessionTest, LibraryWithoutAnExportIsReportedByName)
{
    std::wstring partial = fake.Folder() + L"partial\\";
    sdk::CSdkLibrary::SetFolderForTesting(partial.c_str());
    zentrova::CHubSession session;
    sdk::CSdkLibrary::SetFolderForTesting(nullptr);
    ASSERT_EQ(1u, boxes.boxes.size());
    EXPECT_NE(std::wstring::npos, boxes.boxes[0].text.find(L"NET_DVR_Login_V40"));
    EXPECT_NE(std::wstring::npos, boxes.boxes[0].text.find(L"127")) << "ERROR_PROC_NOT_FOUND";
    session.RestartPort(1);
    ASSERT_EQ(3u, boxes.boxes.size());
    EXPECT_EQ(L"1 番ポートのリブートに失敗しました。", boxes.boxes[2].text);
}

}  // namespace
