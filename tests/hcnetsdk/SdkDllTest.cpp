// HCNetSDK.dll as the tool uses it: loaded by full path from the top of the
// build tree (build/tests/ holds a recording fake of the same name), driven
// through its six exports against switch simulators on loopback addresses.
// simulators.sh starts them; their addresses are listed there.
#include "HCNetSDK.h"
#include "PortStatus.h"
#include "Utf8.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Error codes of the library, as documented in its README section.
enum : uint32_t {
    // The numbers are written out here, not taken from the library's own table, so a renumbering
    // there makes these tests fail. Callers see only the numbers.
    kNone = 0,
    kNotStarted = 1,
    kConnect = 2,
    kTimeout = 3,
    kWrongLogin = 4,
    // Covers IDs that were never given out as well as those whose login was dropped from the table
    // or ended by NET_DVR_Cleanup.
    kNotLoggedIn = 5,
    // The switch answered, but with an error. The call fails, yet the answer buffer still receives
    // the switch's own error document.
    kRefused = 6,
    kTooLarge = 7,
    kMalformed = 8,
    kBadParameter = 9,
    kInternal = 10,
    kAuthUnsupported = 11,
};

constexpr uint16_t kPort = 8000;
constexpr const char* kNormal = "127.0.0.31";
constexpr uint16_t kExpiringPort = 8001;  // on kNormal, nonces live 3 s
constexpr const char* kSlow = "127.0.0.32";
constexpr uint16_t kSlowLoginPort = 8001;  // on kSlow
constexpr const char* kDrop = "127.0.0.33";
constexpr uint16_t kNoAnswerPort = 8001;  // on kDrop, restarts are not answered
constexpr const char* kHuge = "127.0.0.34";
constexpr const char* kBadCp932 = "127.0.0.35";
constexpr const char* kAttrs = "127.0.0.36";
constexpr const char* kDuplicates = "127.0.0.37";
constexpr const char* kRefuseLogin = "127.0.0.38";
constexpr const char* kNobody = "127.0.0.39";  // nothing listens here
// hostile_switch.py: logins on kHostilePort; kHostilePort + 1 trickles the
// login's challenge, kHostilePort + 2 sends it endless headers,
// kHostilePort + 3 asks for Basic only, kHostilePort + 4 for Digest with
// SHA-512-256 only; kHostilePort + 5 has a UTF-8 realm and checks every
// digest answer with the simulators' password; kHostilePort + 6 sends the
// login a usable challenge with an 8 MB body, kHostilePort + 7 the same
// body chunked.
constexpr const char* kHostile = "127.0.0.31";
// The base to which HostileCase::portOffset is added, so the order of the ports listed above is
// part of the test table's meaning.
constexpr uint16_t kHostilePort = 9000;
// The library's bounds: the whole of one call, and logins kept at a time.
constexpr ULONGLONG kCallBoundMs = 12000;
// Has to equal the library's own bound. The table test fills it with this many logins and expects
// the next one to push out the oldest.
constexpr int kLoginBound = 128;
constexpr const char* kUser = "admin";
// The capacity told to the library. The buffer behind it has one byte more, see Exchange.
constexpr uint32_t kAnswerSize = 4096;

// ---- The library, loaded by path ------------------------------------------

struct Sdk {
    // Null if loading failed, and then the pointers below are null too. The module is not released
    // again, so the pointers stay valid until the process ends.
    HMODULE module = nullptr;
    std::string problem;  // why it could not be used
    PFN_NET_DVR_Init Init = nullptr;
    PFN_NET_DVR_Cleanup Cleanup = nullptr;
    PFN_NET_DVR_Login_V40 Login = nullptr;
    PFN_NET_DVR_STDXMLConfig Exchange = nullptr;
    PFN_NET_DVR_GetLastError LastError = nullptr;
    PFN_NET_DVR_GetErrorMsg ErrorMsg = nullptr;
};

// Looks up one export and notes a missing one in problem instead of stopping, so a single run
// names all the exports that are missing.
template <typename T> bool Bind(HMODULE m, const char* name, T& fn, std::string& problem)
{
    // The detour through void* keeps GCC from warning about a cast between unlike function types.
    fn = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m, name)));
    if (!fn)
        problem += std::string("missing export ") + name + "; ";
    return fn != nullptr;
}

// The test binary sits in <build>/tests/; the library in <build>/.
const Sdk& TheSdk()
{
    // The initializer of a local static runs once, and other threads wait for it. This matters
    // because the concurrency test reaches this function from several threads through
    // Exchange::Run.
    static Sdk sdk = [] {
        Sdk s;
        wchar_t path[MAX_PATH];
        DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring dll(path, n);
        // Two rounds, the first for the file name and the second for the tests folder:
        // build\tests\x.exe becomes build\tests and then build. A full path is needed because a
        // fake library of the same name lies beside the test binary.
        for (int up = 0; up < 2; ++up)
            dll.erase(dll.find_last_of(L"\\/"));
        dll += L"\\HCNetSDK.dll";
        s.module = LoadLibraryW(dll.c_str());
        if (!s.module) {
            // This is the Windows error of the failed load, not the library's own LastError, which
            // cannot be called yet.
            s.problem = "LoadLibraryW of the build tree's HCNetSDK.dll failed, error " + std::to_string(GetLastError());
            return s;
        }
        Bind(s.module, "NET_DVR_Init", s.Init, s.problem);
        Bind(s.module, "NET_DVR_Cleanup", s.Cleanup, s.problem);
        Bind(s.module, "NET_DVR_Login_V40", s.Login, s.problem);
        Bind(s.module, "NET_DVR_STDXMLConfig", s.Exchange, s.problem);
        Bind(s.module, "NET_DVR_GetLastError", s.LastError, s.problem);
        Bind(s.module, "NET_DVR_GetErrorMsg", s.ErrorMsg, s.problem);
        return s;
    }();
    return sdk;
}

// Converts expected texts to the code page the library speaks. The buffer starts as zeros and its
// last byte is withheld from the conversion, so the result has a terminator; there is room for 511
// bytes.
std::string ToCp932(const std::wstring& w)
{
    char buf[512] = {};
    WideCharToMultiByte(932, 0, w.c_str(), -1, buf, sizeof buf - 1, nullptr, nullptr);
    return buf;
}

std::wstring FromUtf8(const char* s)
{
    return utf8::ToWide(s);
}

// The simulators' password (not plain ASCII, so that the code page 932 to
// UTF-8 path is taken), from CMake, which gives the same to simulators.sh.
std::string SimPassword()
{
    // The macro is UTF-8, while the login record carries code page 932, so the password goes
    // through UTF-16 in between. Passing the UTF-8 bytes directly would log in with a different
    // password.
    return ToCp932(FromUtf8(ZENTROVA_SIM_PASSWORD_UTF8));
}

// Makes a well-formed record: zeroed first, then filled with snprintf, which cuts a value that is
// too long and still terminates it. Tests that need an unterminated field overwrite it afterwards.
SdkLoginRecord LoginRecord(const char* address, uint16_t port, const std::string& user, const std::string& password)
{
    SdkLoginRecord r;
    std::memset(&r, 0, sizeof r);
    std::snprintf(r.address, sizeof r.address, "%s", address);
    r.port = port;
    std::snprintf(r.userName, sizeof r.userName, "%s", user.c_str());
    std::snprintf(r.password, sizeof r.password, "%s", password.c_str());
    return r;
}

std::string StatusRequest(int port)
{
    return "GET /ISAPI/Transfers/Switches/workState/portState/" + std::to_string(port);
}

constexpr const char* kRestartRequest = "PUT /ISAPI/Transfers/Switches/portCfg/portControl?format=json";

// Only the port number varies. With 5 the list holds a single entry whose id is 5.
std::string RestartBody(int port)
{
    char body[1024];
    std::snprintf(body, sizeof body,
                  "{\"SwitchPortControlList\": [{\"SwitchPortControl\":{\"id\":%d,\"portRestartEnabled\" : "
                  "true,\"cancelAlarm\" : true }}]}",
                  port);
    return body;
}

// One exchange as the tool makes it: records zeroed, sizes 72.
struct Exchange {
    // Both records point into the strings and the vector of this same object, so the object has to
    // stay alive during the call, and a copy would still point at the original's buffers.
    SdkXmlInput in;
    SdkXmlOutput out;
    std::string request, body;
    std::vector<char> answer;

    // The buffer gets one byte more than the library is told about. As a zero it ends the text for
    // Text(); filled with a pattern it shows whether anything was written past the capacity.
    Exchange(std::string req, std::string bdy = {}, uint32_t capacity = kAnswerSize)
        : request(std::move(req)), body(std::move(bdy)), answer(capacity + 1, '\0')
    {
        std::memset(&in, 0, sizeof in);
        std::memset(&out, 0, sizeof out);
        // The library compares this with the size it expects and refuses anything else, as the
        // rows with 71 and 0 show.
        in.size = kSdkRecordSize;
        in.request = request.c_str();
        in.requestLength = static_cast<uint32_t>(request.size());
        // Without a body both pointer and length stay zero. The two belong together: a body
        // without a length, or a length without a body, is refused as a bad parameter.
        if (!body.empty()) {
            in.body = body.c_str();
            in.bodyLength = static_cast<uint32_t>(body.size());
        }
        out.size = kSdkRecordSize;
        out.answer = answer.data();
        out.answerCapacity = capacity;
    }

    // Returns 1 for success and 0 for failure, with the reason in LastError of the calling thread.
    // The buffer is not cleared first, so a second run of the same object starts with the old
    // answer in it.
    int Run(int32_t loginId) { return TheSdk().Exchange(loginId, &in, &out); }
    // Ends at the first zero byte. Tests whose answer holds a zero, or whose buffer was filled
    // with a pattern, read the vector directly.
    std::string Text() const { return std::string(answer.data()); }
};

// ---- Fixtures ----------------------------------------------------------------

// The library loaded and not started.
class SdkTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test's body but still call TearDown,
        // which is why that one checks the module again before it uses a pointer.
        ASSERT_TRUE(sdk.module && sdk.problem.empty()) << sdk.problem;
        // The result is ignored on purpose: it is 0 when the library was not running. What counts
        // is that no login of an earlier test is left.
        sdk.Cleanup();  // whatever an earlier test left
    }
    void TearDown() override
    {
        if (sdk.module)
            sdk.Cleanup();
    }

    // Returns the login ID, or -1 with the reason in LastError. The device record is thrown away;
    // the test that cares about its content calls the export itself.
    int32_t Login(const char* address, uint16_t port = kPort, const std::string& user = kUser,
                  const std::string& password = SimPassword())
    {
        SdkLoginRecord rec = LoginRecord(address, port, user, password);
        SdkDeviceRecord device;
        std::memset(&device, 0, sizeof device);
        return sdk.Login(&rec, &device);
    }

    const Sdk& sdk = TheSdk();
};

// The library started.
class StartedTest : public SdkTest {
protected:
    void SetUp() override
    {
        SdkTest::SetUp();
        ASSERT_EQ(sdk.Init(), 1);
    }
};

// The simulators are running (started by the CTest fixture); skipped when
// the build has no simulator.
bool SimulatorsRunning()
{
    // Only the variable's presence counts. LogLines later uses its value as the folder of the
    // simulators' logs.
    return std::getenv("ZENTROVA_SIM_LOGS") != nullptr;
}

class SimulatorTest : public StartedTest {
protected:
    void SetUp() override
    {
        // Tested before the library is started. The skip returns from SetUp at once and the test's
        // body does not run.
        if (!SimulatorsRunning()) {
            GTEST_SKIP() << "ZENTROVA_SWITCH_SIM is empty: no switch simulator, test skipped";
        }
        StartedTest::SetUp();
    }
};

// ---- Start and stop ---------------------------------------------------------

TEST_F(SdkTest, EveryCallOutsideInitAndCleanupSaysNotStarted)
{
    // A good record and a good request, so that being stopped is the only possible reason for the
    // refusals below.
    SdkLoginRecord rec = LoginRecord(kNobody, kPort, kUser, "x");
    SdkDeviceRecord device{};
    Exchange ex(StatusRequest(1));
    // The same checks run twice. The first pass meets a library that has not been started; its end
    // starts and stops it, so the second pass meets one that has.
    for (const char* phase : {"before NET_DVR_Init", "after NET_DVR_Cleanup"}) {
        SCOPED_TRACE(phase);
        EXPECT_EQ(sdk.Cleanup(), 0);
        EXPECT_EQ(sdk.LastError(), kNotStarted);
        EXPECT_EQ(sdk.Login(&rec, &device), -1);
        EXPECT_EQ(sdk.LastError(), kNotStarted);
        EXPECT_EQ(ex.Run(0), 0);
        EXPECT_EQ(sdk.LastError(), kNotStarted);
        // Started twice, stopped once.
        ASSERT_EQ(sdk.Init(), 1);
        // Starts are not counted: after two calls of Init, a single Cleanup is enough to stop the
        // library, and the next pass relies on it.
        ASSERT_EQ(sdk.Init(), 1);
        EXPECT_EQ(sdk.LastError(), kNone);
        ASSERT_EQ(sdk.Cleanup(), 1);
    }
}

// ---- Records the library refuses -------------------------------------------

struct LoginRecordCase {
    const char* name;
    // Changes one thing in an otherwise good record, so the refusal can be put down to it. The two
    // flags make the test pass a null pointer instead of the record. The lambdas capture nothing,
    // which lets them convert to a plain function pointer.
    void (*spoil)(SdkLoginRecord& rec, bool& nullRecord, bool& nullDevice);
};

// Takes only the parameter interface, because StartedTest already derives from testing::Test;
// TestWithParam would bring in that base a second time.
class LoginRecordTest : public StartedTest, public testing::WithParamInterface<LoginRecordCase> {};

TEST_P(LoginRecordTest, RefusedAsBadParameter)
{
    // The address has no listener, so a record that slipped through the checks would end in
    // kConnect and not in the expected kBadParameter.
    SdkLoginRecord rec = LoginRecord(kNobody, kPort, kUser, "secret");
    bool nullRecord = false, nullDevice = false;
    GetParam().spoil(rec, nullRecord, nullDevice);
    SdkDeviceRecord device;
    std::memset(&device, 0xAB, sizeof device);
    EXPECT_EQ(sdk.Login(nullRecord ? nullptr : &rec, nullDevice ? nullptr : &device), -1);
    EXPECT_EQ(sdk.LastError(), kBadParameter);
}

// The unterminated rows fill a field to its last byte, 129 for the address and 64 for user and
// password, leaving no room for the zero. In PasswordNotCp932 the byte 81 begins a two-byte
// character in code page 932, but the second byte is missing.
const LoginRecordCase kLoginRecordCases[] = {
    {"NullRecord", [](SdkLoginRecord&, bool& r, bool&) { r = true; }},
    {"NullDevice", [](SdkLoginRecord&, bool&, bool& d) { d = true; }},
    {"AddressUnterminated", [](SdkLoginRecord& r, bool&, bool&) { std::memset(r.address, '1', 129); }},
    {"UserUnterminated", [](SdkLoginRecord& r, bool&, bool&) { std::memset(r.userName, 'a', 64); }},
    {"PasswordUnterminated", [](SdkLoginRecord& r, bool&, bool&) { std::memset(r.password, 'p', 64); }},
    {"AddressEmpty", [](SdkLoginRecord& r, bool&, bool&) { r.address[0] = '\0'; }},
    {"AddressWithPath", [](SdkLoginRecord& r, bool&, bool&) { std::strcpy(r.address, "127.0.0.39/x"); }},
    {"AddressWithSpace", [](SdkLoginRecord& r, bool&, bool&) { std::strcpy(r.address, "127.0.0.39 "); }},
    {"PortZero", [](SdkLoginRecord& r, bool&, bool&) { r.port = 0; }},
    {"PasswordNotCp932", [](SdkLoginRecord& r, bool&, bool&) { std::strcpy(r.password, "\x81"); }},
};

INSTANTIATE_TEST_SUITE_P(Records, LoginRecordTest, testing::ValuesIn(kLoginRecordCases),
                         [](const testing::TestParamInfo<LoginRecordCase>& i) { return std::string(i.param.name); });

TEST_F(StartedTest, LongestFieldsAreAcceptedUpToTheNetwork)
{
    // 128-byte address field content is refused only for its characters;
    // 63-byte user and password fit. Nothing listens on kNobody's port 8000.
    SdkLoginRecord rec = LoginRecord(kNobody, kPort, std::string(63, 'u'), std::string(63, 'p'));
    SdkDeviceRecord device{};
    EXPECT_EQ(sdk.Login(&rec, &device), -1);
    // Failing to connect is the good outcome here: it shows that the record passed all the checks
    // and the library went on to the network.
    EXPECT_EQ(sdk.LastError(), kConnect);
}

struct ExchangeRecordCase {
    const char* name;
    // Spoils a finished exchange in one respect. It may also change the strings, since the records
    // point at them and see the change.
    void (*spoil)(Exchange& ex, bool& nullIn, bool& nullOut);
};

class ExchangeRecordTest : public StartedTest, public testing::WithParamInterface<ExchangeRecordCase> {};

TEST_P(ExchangeRecordTest, RefusedAsBadParameterWithoutTouchingTheAnswer)
{
    // No login exists in this test, so ID 0 is unknown. The expected kBadParameter instead of
    // kNotLoggedIn shows that the records are examined before the ID.
    Exchange ex(kRestartRequest, RestartBody(3), 64);
    // Fills the extra byte too, so the loop at the end covers the whole buffer: a refused call may
    // not even write a terminator.
    std::memset(ex.answer.data(), 0x5A, ex.answer.size());
    bool nullIn = false, nullOut = false;
    GetParam().spoil(ex, nullIn, nullOut);
    EXPECT_EQ(sdk.Exchange(0, nullIn ? nullptr : &ex.in, nullOut ? nullptr : &ex.out), 0);
    EXPECT_EQ(sdk.LastError(), kBadParameter);
    for (char c : ex.answer)
        ASSERT_EQ(c, 0x5A);
}

// InputSize71 is one less than the right size. RequestLengthShort leaves just "PUT", a method
// without a target. UnknownMethod turns PUT into XUT in the string that the record already points
// at.
const ExchangeRecordCase kExchangeRecordCases[] = {
    {"NullInput", [](Exchange&, bool& i, bool&) { i = true; }},
    {"NullOutput", [](Exchange&, bool&, bool& o) { o = true; }},
    {"InputSize71", [](Exchange& e, bool&, bool&) { e.in.size = 71; }},
    {"OutputSizeZero", [](Exchange& e, bool&, bool&) { e.out.size = 0; }},
    {"NullRequest", [](Exchange& e, bool&, bool&) { e.in.request = nullptr; }},
    {"RequestLengthZero", [](Exchange& e, bool&, bool&) { e.in.requestLength = 0; }},
    {"RequestLengthShort", [](Exchange& e, bool&, bool&) { e.in.requestLength = 3; }},
    {"UnknownMethod", [](Exchange& e, bool&, bool&) { e.request[0] = 'X'; }},
    {"BodyWithoutLength", [](Exchange& e, bool&, bool&) { e.in.bodyLength = 0; }},
    {"LengthWithoutBody", [](Exchange& e, bool&, bool&) { e.in.body = nullptr; }},
    {"NullAnswer", [](Exchange& e, bool&, bool&) { e.out.answer = nullptr; }},
    {"CapacityZero", [](Exchange& e, bool&, bool&) { e.out.answerCapacity = 0; }},
};

INSTANTIATE_TEST_SUITE_P(Records, ExchangeRecordTest, testing::ValuesIn(kExchangeRecordCases),
                         [](const testing::TestParamInfo<ExchangeRecordCase>& i) { return std::string(i.param.name); });

TEST_F(StartedTest, UnknownLoginIdsAreNotLoggedIn)
{
    // Nothing has logged in here, so even 0 and 1 are unknown. The extremes make sure that an ID
    // is looked up and not used as an index.
    for (int32_t id : {-1, 0, 1, 7, INT_MAX, INT_MIN}) {
        Exchange ex(StatusRequest(1));
        EXPECT_EQ(ex.Run(id), 0) << id;
        EXPECT_EQ(sdk.LastError(), kNotLoggedIn) << id;
    }
}

TEST_F(StartedTest, NobodyListeningIsCannotConnect)
{
    EXPECT_EQ(Login(kNobody), -1);
    EXPECT_EQ(sdk.LastError(), kConnect);
}

// ---- Error messages -----------------------------------------------------------

struct MessageCase {
    uint32_t code;
    const wchar_t* message;
};

// The last two rows lie outside the table: 12 is the first number after the last known code, and
// FFFFFFFF arrives as -1. Both get the same general text.
const MessageCase kMessages[] = {
    {kNone, L"エラーはありません。"},
    {kNotStarted, L"ライブラリが開始されていません。"},
    {kConnect, L"スイッチに接続できません。"},
    {kTimeout, L"スイッチの応答がタイムアウトしました。"},
    {kWrongLogin, L"ユーザー名またはパスワードが違います。"},
    {kNotLoggedIn, L"ログインしていません。"},
    {kRefused, L"スイッチが要求を拒否しました。"},
    {kTooLarge, L"応答が大きすぎます。"},
    {kMalformed, L"応答が不正か、接続が切断されました。"},
    {kBadParameter, L"パラメーターが不正です。"},
    {kInternal, L"内部エラーです（メモリ不足など）。"},
    {kAuthUnsupported, L"スイッチが対応していない認証方式を求めています。"},
    {12, L"不明なエラーです。"},
    {0xFFFFFFFFu, L"不明なエラーです。"},
};

// Runs on the library while it is stopped: asking for a message does not need NET_DVR_Init.
TEST_F(SdkTest, ErrorMessagesAreJapaneseInCodePage932)
{
    for (const MessageCase& m : kMessages) {
        int32_t code = static_cast<int32_t>(m.code);
        const char* text = sdk.ErrorMsg(&code);
        ASSERT_NE(text, nullptr) << m.code;
        EXPECT_EQ(std::string(text), ToCp932(m.message)) << m.code;
        EXPECT_EQ(code, static_cast<int32_t>(m.code)) << "the code is left as it was";
    }
}

// A null pointer stands for the calling thread's last failure. Cleanup on a stopped library is the
// simplest way to cause a known one.
TEST_F(SdkTest, ErrorMessageOfNullIsTheLastFailuresOwn)
{
    EXPECT_EQ(sdk.Cleanup(), 0);
    ASSERT_EQ(sdk.LastError(), kNotStarted);
    EXPECT_EQ(std::string(sdk.ErrorMsg(nullptr)), ToCp932(L"ライブラリが開始されていません。"));
}

TEST_F(SdkTest, LastFailureBelongsToItsThread)
{
    EXPECT_EQ(sdk.Cleanup(), 0);  // this thread: not started
    // 99 is not an error code, so a value that the thread never wrote cannot pass for a result.
    uint32_t before = 99, after = 99;
    std::thread other([&] {
        // This thread has not failed yet and must read kNone, although the main thread has already
        // recorded kNotStarted.
        before = sdk.LastError();
        // Started or stopped is a state of the whole process, while the last failure belongs to a
        // thread. So the thread can start the library, fail with a bad parameter and stop it, and
        // the main thread's code is untouched.
        if (sdk.Init() == 1) {
            sdk.Login(nullptr, nullptr);
            after = sdk.LastError();
            sdk.Cleanup();
        }
    });
    other.join();
    EXPECT_EQ(before, kNone);
    EXPECT_EQ(after, kBadParameter);
    EXPECT_EQ(sdk.LastError(), kNotStarted);
}

// ---- Against the simulators -------------------------------------------------------

TEST_F(SimulatorTest, LoginsInARowGetNewIdsAndEarlierOnesStayValid)
{
    SdkLoginRecord rec = LoginRecord(kNormal, kPort, kUser, SimPassword());
    std::vector<int32_t> ids;
    for (int i = 0; i < 3; ++i) {
        SdkDeviceRecord device;
        // Filled with a pattern first, so the zeros found afterwards must have been written by the
        // library.
        std::memset(&device, 0xAB, sizeof device);
        ids.push_back(sdk.Login(&rec, &device));
        EXPECT_EQ(sdk.LastError(), kNone);
        for (uint8_t b : device.bytes)
            ASSERT_EQ(b, 0) << "device record is filled with zeros";
    }
    // New IDs in a row, whatever earlier runs of NET_DVR_Init used.
    EXPECT_GE(ids[0], 0);
    // Consecutive numbers can be expected because no other login runs in between. The first one is
    // only checked to be at least 0, as numbering goes on across NET_DVR_Cleanup.
    EXPECT_EQ(ids[1], ids[0] + 1);
    EXPECT_EQ(ids[2], ids[0] + 2);
    for (int32_t id : ids) {
        Exchange ex(StatusRequest(1));
        EXPECT_EQ(ex.Run(id), 1) << id;
    }
    // The record is only read.
    EXPECT_EQ(std::string(rec.address), kNormal);
    EXPECT_EQ(std::string(rec.password), SimPassword());
}

struct WrongLoginCase {
    const char* name;
    const char* user;
    const char* password;  // null: the right one
};

class WrongLoginTest : public SimulatorTest, public testing::WithParamInterface<WrongLoginCase> {};

TEST_P(WrongLoginTest, IsWrongUserOrPassword)
{
    const WrongLoginCase& c = GetParam();
    // Null selects the right password, while an empty string is really sent as an empty password;
    // the rows EmptyPassword and WrongUser depend on this difference.
    EXPECT_EQ(Login(kNormal, kPort, c.user, c.password ? c.password : SimPassword()), -1);
    EXPECT_EQ(sdk.LastError(), kWrongLogin);
}

// WrongUser differs from the right name only in the case of one letter, so it also shows that user
// names are case-sensitive.
const WrongLoginCase kWrongLoginCases[] = {
    {"WrongPassword", kUser, "admin"},
    {"EmptyPassword", kUser, ""},
    {"WrongUser", "Admin", nullptr},
    {"EmptyUser", "", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Credentials, WrongLoginTest, testing::ValuesIn(kWrongLoginCases),
                         [](const testing::TestParamInfo<WrongLoginCase>& i) { return std::string(i.param.name); });

TEST_F(SimulatorTest, StatusAnswerHoldsAllTwentyOneElements)
{
    const int32_t id = Login(kNormal);
    ASSERT_GE(id, 0) << sdk.LastError();
    for (int port : {1, 24}) {
        SCOPED_TRACE(port);
        Exchange ex(StatusRequest(port));
        ASSERT_EQ(ex.Run(id), 1) << sdk.LastError();
        const std::string text = ex.Text();
        ASSERT_LT(text.size(), kAnswerSize);
        for (const status::PortStatusField& field : status::kPortStatusFields) {
            const char* name = field.element;
            const std::string open = "<" + std::string(name) + ">";
            const std::string close = "</" + std::string(name) + ">";
            const size_t at = text.find(open);
            ASSERT_NE(at, std::string::npos) << name << "\n" << text;
            EXPECT_NE(text.find(close, at), std::string::npos) << name;
        }
        EXPECT_NE(text.find("<id>" + std::to_string(port) + "</id>"), std::string::npos) << text;
    }
}

TEST_F(SimulatorTest, RestartIsAcceptedAndABadPortRefusedWithItsAnswer)
{
    const int32_t id = Login(kNormal);
    ASSERT_GE(id, 0) << sdk.LastError();
    Exchange restart(kRestartRequest, RestartBody(5));
    EXPECT_EQ(restart.Run(id), 1) << sdk.LastError() << " " << restart.Text();

    // Port 99 does not exist on the simulator. The call returns 0, but the answer is kept, as JSON
    // for the restart and as XML for the status, and the caller can read the reason there.
    Exchange badRestart(kRestartRequest, RestartBody(99));
    EXPECT_EQ(badRestart.Run(id), 0);
    EXPECT_EQ(sdk.LastError(), kRefused);
    EXPECT_EQ(badRestart.Text().substr(0, 1), "{") << "the switch's JSON error document is handed on";

    Exchange badStatus(StatusRequest(99));
    EXPECT_EQ(badStatus.Run(id), 0);
    EXPECT_EQ(sdk.LastError(), kRefused);
    EXPECT_NE(badStatus.Text().find("<ResponseStatus"), std::string::npos) << badStatus.Text();
}

TEST_F(SimulatorTest, AnswerLargerThanTheBufferIsCutAndReported)
{
    const int32_t id = Login(kNormal);
    ASSERT_GE(id, 0) << sdk.LastError();
    Exchange full(StatusRequest(2));
    ASSERT_EQ(full.Run(id), 1);

    // The library is told 64 bytes, while the buffer has 65. Byte 64 is therefore the first one it
    // may not touch, and the pattern shows whether it did.
    Exchange small(StatusRequest(2), {}, 64);
    std::memset(small.answer.data(), 0x5A, small.answer.size());
    EXPECT_EQ(small.Run(id), 0);
    EXPECT_EQ(sdk.LastError(), kTooLarge);
    // The document's start is the same in every answer.
    EXPECT_EQ(std::string(small.answer.data(), 64), full.Text().substr(0, 64));
    EXPECT_EQ(small.answer[64], 0x5A) << "nothing written past the capacity";
}

// The login check's answer never changes, so its length gives exact bounds.
TEST_F(SimulatorTest, AnswerThatExactlyFillsTheBufferIsASuccess)
{
    const int32_t id = Login(kNormal);
    ASSERT_GE(id, 0) << sdk.LastError();
    const std::string request = "GET /ISAPI/Security/userCheck";
    Exchange full(request);
    ASSERT_EQ(full.Run(id), 1);
    const std::string text = full.Text();
    ASSERT_GT(text.size(), 1u);
    const uint32_t size = static_cast<uint32_t>(text.size());

    // The capacity equals the answer's length, the tightest case that still succeeds. For an
    // answer of n bytes, n is enough and n - 1 gives kTooLarge.
    Exchange exact(request, {}, size);
    std::memset(exact.answer.data(), 0x5A, exact.answer.size());
    EXPECT_EQ(exact.Run(id), 1) << sdk.LastError();
    EXPECT_EQ(std::string(exact.answer.data(), size), text);
    // A full buffer has no zero at its end, so a caller must not treat the answer as a terminated
    // string unless it keeps a spare byte, as Exchange does.
    EXPECT_EQ(exact.answer[size], 0x5A) << "no terminator past the capacity";

    Exchange oneShort(request, {}, size - 1);
    EXPECT_EQ(oneShort.Run(id), 0);
    EXPECT_EQ(sdk.LastError(), kTooLarge);
    // Even when the answer is too large, the part that fits is delivered, right up to the last
    // byte of the capacity.
    EXPECT_EQ(std::string(oneShort.answer.data(), size - 1), text.substr(0, size - 1));
}

TEST_F(SimulatorTest, ConcurrentLoginsAndQueriesKeepTheirOwnIds)
{
    constexpr int kThreads = 4;
    // -2 is neither an ID nor the -1 of a failed login, so an element that a thread did not write
    // would show.
    std::vector<int32_t> ids(kThreads, -2);
    std::vector<int> results(kThreads, -2);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing it. The vectors already
        // have their full size, so each thread writes only its own element and no lock is needed.
        threads.emplace_back([&, t] {
            ids[t] = Login(kNormal);
            Exchange ex(StatusRequest(t + 1));
            results[t] = ex.Run(ids[t]);
        });
    }
    // All threads must be joined before the results are read, and also before the vectors they
    // write to go out of scope.
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_GE(ids[t], 0) << t;
        EXPECT_EQ(results[t], 1) << t;
        // Compares each pair once: for four threads, six comparisons.
        for (int u = 0; u < t; ++u)
            EXPECT_NE(ids[t], ids[u]);
    }
}

// A log line by line, from the fixture's folder.
std::vector<std::string> LogLines(const char* name)
{
    // The variable is set whenever this runs, since the fixture of the tests that call it skips
    // them otherwise.
    std::string dir = std::getenv("ZENTROVA_SIM_LOGS");
    for (char& c : dir) {
        if (c == '/')
            c = '\\';
    }
    // The folder is a Unix path, which Wine shows under drive Z: with backslashes; /a/b becomes
    // Z:\a\b\expiring.log. A file that cannot be opened gives an empty list, and the callers'
    // comparisons then fail.
    std::ifstream log("Z:" + dir + "\\" + name + ".log");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(log, line))
        lines.push_back(line);
    return lines;
}

// The login's nonce serves the next requests without a new challenge; when
// it has expired the switch says stale and the library takes a fresh one.
// The simulator's request log shows what went over the wire.
std::vector<std::string> RequestLog(const char* name)
{
    std::vector<std::string> lines;
    for (const std::string& line : LogLines(name)) {
        std::istringstream words(line);
        std::string peer, method, path, status;
        // Keeps lines of at least four words whose third begins with /ISAPI/ and drops the peer in
        // front, so the result reads "GET /ISAPI/Security/userCheck 401". Other lines of the log
        // are passed over.
        if (words >> peer >> method >> path >> status && path.rfind("/ISAPI/", 0) == 0) {
            lines.push_back(method + " " + path + " " + status);
        }
    }
    return lines;
}

TEST_F(SimulatorTest, NonceIsReusedUntilItGoesStale)
{
    // This port has a log of its own. The list below must match it entry for entry, so another
    // test that sent requests here would break this one.
    const int32_t id = Login(kNormal, kExpiringPort);
    ASSERT_GE(id, 0) << sdk.LastError();
    for (int i = 0; i < 2; ++i) {
        Exchange ex(StatusRequest(4));
        ASSERT_EQ(ex.Run(id), 1) << sdk.LastError();
    }
    // Has to be longer than the nonce's lifetime, or the last request would still get its 200 at
    // once and the 401 would be missing from the log.
    Sleep(3500);  // the simulator's nonces live 3 s
    Exchange late(StatusRequest(4));
    ASSERT_EQ(late.Run(id), 1) << sdk.LastError();

    const std::string login = "GET /ISAPI/Security/userCheck ";
    const std::string status = "GET /ISAPI/Transfers/Switches/workState/portState/4 ";
    // Six requests for four calls: the login needs two, since its first try only fetches the
    // challenge; the two early queries need one each; the late one needs two again. The caller
    // notices nothing of the extra round.
    EXPECT_EQ(RequestLog("expiring"),
              (std::vector<std::string>{login + "401", login + "200",      // challenge, answer
                                        status + "200", status + "200",    // same nonce, nc 2 and 3
                                        status + "401", status + "200"}))  // stale, fresh nonce
        << "log of 127.0.0.31:8001";
}

// ---- Fault modes --------------------------------------------------------------------

enum class Step { Login, Status, Restart };

struct FaultCase {
    const char* name;
    const char* address;
    uint16_t port;
    // The call under test, and the only one that is timed. For Status and Restart the login before
    // it has to succeed, so the fault can lie only in the step itself.
    Step step;
    // A failed login returns -1, while a failed exchange returns 0.
    int result;              // of the step
    uint32_t error;          // NET_DVR_GetLastError afterwards
    ULONGLONG minMs, maxMs;  // how long the step may take (0, 0: not checked)
};

class FaultTest : public SimulatorTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, GivesItsCodeWithoutHanging)
{
    const FaultCase& c = GetParam();
    int32_t id = -1;
    if (c.step != Step::Login) {
        id = Login(c.address, c.port);
        ASSERT_GE(id, 0) << sdk.LastError();
    }
    Exchange status(StatusRequest(6));
    Exchange restart(kRestartRequest, RestartBody(6));
    // The clock starts after the login and after both exchanges are built, so the limits apply to
    // the single call.
    const ULONGLONG start = GetTickCount64();
    int result = 0;
    switch (c.step) {
    case Step::Login:
        result = Login(c.address, c.port);
        break;
    case Step::Status:
        result = status.Run(id);
        break;
    case Step::Restart:
        result = restart.Run(id);
        break;
    }
    const ULONGLONG ms = GetTickCount64() - start;
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(sdk.LastError(), c.error);
    // A maximum of 0 means that the row sets no limits. The minimum shows that the library waited
    // for its time-out and did not give up early for some other reason.
    if (c.maxMs) {
        EXPECT_GE(ms, c.minMs);
        EXPECT_LE(ms, c.maxMs);
    }
    // A successful row must have delivered the document up to its last element, however odd its
    // content is.
    if (c.step == Step::Status && c.error == kNone) {
        EXPECT_NE(status.Text().find("portFailure"), std::string::npos) << status.Text();
    }
    if (c.error == kTooLarge) {
        // The buffer was all zeros before the call, so a zero among the first 4096 bytes would
        // mean that the library stopped short of the capacity.
        EXPECT_EQ(std::memchr(status.answer.data(), 0, kAnswerSize), nullptr) << "all 4096 bytes written";
    }
}

// The slow simulator answers after 8 s; the library gives up after its 5 s
// receive time-out. Faults in the status document itself reach the caller
// unchanged: decoding them is the tool's business.
const FaultCase kFaultCases[] = {
    {"SlowStatus", kSlow, kPort, Step::Status, 0, kTimeout, 4500, 7000},
    {"SlowRestart", kSlow, kPort, Step::Restart, 0, kTimeout, 4500, 7000},
    {"SlowLogin", kSlow, kSlowLoginPort, Step::Login, -1, kTimeout, 4500, 7000},
    {"DropStatus", kDrop, kPort, Step::Status, 0, kMalformed, 0, 0},
    {"DropRestart", kDrop, kPort, Step::Restart, 0, kMalformed, 0, 0},
    {"HugeStatus", kHuge, kPort, Step::Status, 0, kTooLarge, 0, 0},
    {"BadCp932Status", kBadCp932, kPort, Step::Status, 1, kNone, 0, 0},
    {"AttrsStatus", kAttrs, kPort, Step::Status, 1, kNone, 0, 0},
    {"DuplicatesStatus", kDuplicates, kPort, Step::Status, 1, kNone, 0, 0},
    {"RefuseLogin", kRefuseLogin, kPort, Step::Login, -1, kWrongLogin, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Simulator, FaultTest, testing::ValuesIn(kFaultCases),
                         [](const testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// ---- A hostile switch -------------------------------------------------------------

// Whatever the switch sends, a call ends within the library's deadline with
// a time-out (3) or an unusable answer (8); a cut-off answer is never a
// success. A switch that asks only for an authentication the library cannot
// give gets 11, naming what it asked for, never 4: no password was tried. The
// login goes to kHostilePort + portOffset; with a path, the exchange
// GET /case/<path> follows it there.
// The answer of GET /case/nul-in-value, with its zero byte.
constexpr char kNulAnswerBytes[] = "<linkState>u\0p</linkState><portFailure>\x88\xd9\x8f\xed</portFailure>";
// The length is given explicitly because a view made from the bare pointer would end at the zero
// inside the value. One is taken off for the terminator that the compiler adds to the literal.
constexpr std::string_view kNulAnswer(kNulAnswerBytes, sizeof(kNulAnswerBytes) - 1);

struct HostileCase {
    const char* name;
    uint16_t portOffset;
    // Chooses the step under test. With a path, the login comes first, must succeed and is not
    // timed; without one, the login itself is judged.
    const char* path;  // null: the login is the step
    int result;
    uint32_t error;
    // Null in rows with any other error, where the test does not look at it.
    const wchar_t* offered;  // kAuthUnsupported: the name in its message
    // A success's answer, every byte of it; empty: the chunked "<ok/><b>ok".
    std::string_view answer = {};
};

class HostileTest : public SimulatorTest, public testing::WithParamInterface<HostileCase> {};

TEST_P(HostileTest, GivesItsCodeWithinTheDeadline)
{
    const HostileCase& c = GetParam();
    // The sum is computed as int, hence the cast back. Offset 3, for example, leads to port 9003.
    const uint16_t port = static_cast<uint16_t>(kHostilePort + c.portOffset);
    int32_t id = -1;
    if (c.path) {
        id = Login(kHostile, port);
        ASSERT_GE(id, 0) << sdk.LastError();
    }
    // In rows without a path this exchange is built but not sent; its buffer is not looked at,
    // since those rows expect an error.
    Exchange ex(std::string("GET /case/") + (c.path ? c.path : ""));
    const ULONGLONG start = GetTickCount64();
    const int result = c.path ? ex.Run(id) : Login(kHostile, port);
    const ULONGLONG ms = GetTickCount64() - start;
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(sdk.LastError(), c.error);
    // The limit covers the entire call. A switch that keeps sending a little at a time must not be
    // able to extend it, which a time-out on each single receive would allow.
    EXPECT_LE(ms, kCallBoundMs);
    // Without an expected answer in the row, the text must be the joined content of the chunks,
    // with no chunk sizes left in it.
    if (c.error == kNone && c.answer.empty()) {
        EXPECT_EQ(ex.Text(), "<ok/><b>ok");
    } else if (c.error == kNone) {
        // Copied whole: a zero byte ends nothing, and nothing follows the answer.
        EXPECT_EQ(std::string_view(ex.answer.data(), c.answer.size()), c.answer);
        // The buffer began as zeros, so this byte is still zero unless something was written
        // behind the answer.
        EXPECT_EQ(ex.answer[c.answer.size()], '\0');
    }
    if (c.error == kAuthUnsupported) {
        // The message has to be read before another call on this thread can replace the last
        // failure. The name the switch asked for stands in full-width brackets, in the same code
        // page as the rest.
        EXPECT_EQ(std::string(sdk.ErrorMsg(nullptr)),
                  ToCp932(std::wstring(L"スイッチが対応していない認証方式を求めています（") + c.offered + L"）。"));
    }
}

const HostileCase kHostileCases[] = {
    {"ChunkedAnswer", 0, "chunked-ok", 1, kNone, nullptr},
    {"LoginTrickled", 1, nullptr, -1, kTimeout, nullptr},
    {"LoginEndlessHeaders", 2, nullptr, -1, kMalformed, nullptr},
    {"AnswerTrickled", 0, "trickle", 0, kTimeout, nullptr},
    {"EndlessHeaders", 0, "endless-headers", 0, kMalformed, nullptr},
    {"FortyThousandHeaders", 0, "many-headers", 0, kMalformed, nullptr},
    {"EndlessHeaderLine", 0, "long-header-line", 0, kMalformed, nullptr},
    {"ClosedInStatusLine", 0, "close-in-status-line", 0, kMalformed, nullptr},
    {"ClosedInHeaders", 0, "close-in-headers", 0, kMalformed, nullptr},
    {"ChunkedCutInData", 0, "chunked-cut-in-data", 0, kMalformed, nullptr},
    {"ChunkedCutAfterData", 0, "chunked-cut-after-data", 0, kMalformed, nullptr},
    {"ChunkedCutBeforeLastChunk", 0, "chunked-cut-before-end", 0, kMalformed, nullptr},
    {"ChunkLongerThanItsSize", 0, "chunk-overrun", 0, kMalformed, nullptr},
    {"ChunkSizeInvalid", 0, "chunk-size-invalid", 0, kMalformed, nullptr},
    {"ChunkSizeEnormous", 0, "chunk-size-enormous", 0, kMalformed, nullptr},
    {"ChunksEndless", 0, "chunks-endless", 0, kMalformed, nullptr},
    {"ContentLengthTwice", 0, "content-length-twice", 0, kMalformed, nullptr},
    {"ContentLengthNotReached", 0, "content-length-short", 0, kMalformed, nullptr},
    {"StatusNotANumber", 0, "status-abc", 0, kMalformed, nullptr},
    {"RedirectRelative", 0, "redirect-relative", 0, kRefused, nullptr},
    {"LoginBasicOnly", 3, nullptr, -1, kAuthUnsupported, L"Basic"},
    {"LoginDigestSha512Only", 4, nullptr, -1, kAuthUnsupported, L"Digest SHA-512-256"},
    // The digest over the realm's UTF-8 bytes as sent is checked by the
    // switch, at the login and again at the exchange.
    {"Utf8RealmDigestAccepted", 5, "chunked-ok", 1, kNone, nullptr},
    {"ZeroByteInsideAValue", 0, "nul-in-value", 1, kNone, nullptr, kNulAnswer},
    // The challenge could be answered, but the answer around it is too large.
    {"LoginChallengeWithAnEightMegabyteBody", 6, nullptr, -1, kTooLarge, nullptr},
    // The same without a length: read up to the library's overrun bound.
    {"LoginChallengeWithAnEightMegabyteChunkedBody", 7, nullptr, -1, kMalformed, nullptr},
    // A fresh challenge to a request that carried its digest answer, in an
    // answer over the cap: too large, never a refused login (4) or 11.
    {"ExchangeChallengeWithAnEightMegabyteBody", 0, "challenge-8mb", 0, kTooLarge, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Hostile, HostileTest, testing::ValuesIn(kHostileCases),
                         [](const testing::TestParamInfo<HostileCase>& i) { return std::string(i.param.name); });

// The switch closes a kept-alive connection when the next request arrives
// on it without answering. A GET is sent again on a fresh connection; any
// other method goes out on a fresh connection in the first place, since the
// switch may act on a request before it closes.
struct KeptAliveCase {
    const char* name;
    const char* method;
    const char* body;
    int dropped;  // requests that went out on the closed connection
};

class KeptAliveTest : public SimulatorTest, public testing::WithParamInterface<KeptAliveCase> {};

TEST_P(KeptAliveTest, ClosedConnectionCostsAtMostOneSendingOfAGet)
{
    const KeptAliveCase& c = GetParam();
    const int32_t id = Login(kHostile, kHostilePort);
    ASSERT_GE(id, 0) << sdk.LastError();
    Exchange first("GET /case/close-next");
    ASSERT_EQ(first.Run(id), 1) << sdk.LastError();
    const std::string query = std::string("ok?") + c.name;
    Exchange second(std::string(c.method) + " /case/" + query, c.body);
    EXPECT_EQ(second.Run(id), 1) << sdk.LastError();
    EXPECT_EQ(second.Text(), "<ok>ok</ok>");
    int dropped = 0, answered = 0;
    for (const std::string& line : LogLines("hostile")) {
        if (line.find("/case/" + query + " closed unanswered") != std::string::npos)
            ++dropped;
        if (line.find("/case/" + query + " " + query) != std::string::npos)
            ++answered;
    }
    EXPECT_EQ(dropped, c.dropped);
    EXPECT_EQ(answered, 1);
}

const KeptAliveCase kKeptAliveCases[] = {
    {"GetIsSentAgain", "GET", "", 1},
    {"PutGoesOnAFreshConnection", "PUT", "{\"id\":6}", 0},
};

INSTANTIATE_TEST_SUITE_P(Hostile, KeptAliveTest, testing::ValuesIn(kKeptAliveCases),
                         [](const testing::TestParamInfo<KeptAliveCase>& i) { return std::string(i.param.name); });

// The switch restarts the port, then closes the connection without an
// answer: the caller learns that the answer broke off, and the switch got
// the request once, although a kept-alive connection was waiting.
TEST_F(SimulatorTest, UnansweredRestartFailsAndIsNeverSentAgain)
{
    const int32_t id = Login(kDrop, kNoAnswerPort);
    ASSERT_GE(id, 0) << sdk.LastError();
    Exchange before(StatusRequest(6));
    ASSERT_EQ(before.Run(id), 1) << sdk.LastError();
    Exchange restart(kRestartRequest, RestartBody(6));
    EXPECT_EQ(restart.Run(id), 0);
    EXPECT_EQ(sdk.LastError(), kMalformed);
    Exchange after(StatusRequest(6));
    EXPECT_EQ(after.Run(id), 1) << sdk.LastError();
    const std::vector<std::string> log = LogLines("noanswer");
    EXPECT_EQ(std::count(log.begin(), log.end(), "restart port 6"), 1);
}

// ---- Logins -------------------------------------------------------------------------

// The tool logs in anew for every command and never logs out: the table
// keeps the most recently used logins and drops the oldest.
TEST_F(SimulatorTest, LoginTableDropsTheLeastRecentlyUsedLogin)
{
    std::vector<int32_t> ids;
    // Fills the table exactly to its bound. This works only because SetUp has emptied it: a login
    // left from an earlier test would make the first of these drop out sooner.
    for (int i = 0; i < kLoginBound; ++i) {
        ids.push_back(Login(kNormal));
        ASSERT_GE(ids.back(), 0) << i << ": " << sdk.LastError();
    }
    Exchange useSecond(StatusRequest(1));
    ASSERT_EQ(useSecond.Run(ids[1]), 1) << sdk.LastError();  // now the first is the oldest
    const int32_t extra = Login(kNormal);
    ASSERT_GE(extra, 0) << sdk.LastError();

    Exchange first(StatusRequest(1));
    EXPECT_EQ(first.Run(ids[0]), 0);
    EXPECT_EQ(sdk.LastError(), kNotLoggedIn);
    // The third login is now the least recently used, so its survival shows that one login too
    // many cost only one entry. The second was used just before and the last two are the newest.
    for (int32_t id : {ids[1], ids[2], ids.back(), extra}) {
        Exchange ex(StatusRequest(1));
        EXPECT_EQ(ex.Run(id), 1) << id << ": " << sdk.LastError();
    }
}

TEST_F(SimulatorTest, IdsFromBeforeCleanupNameNoNewerLogin)
{
    const int32_t before = Login(kNormal);
    ASSERT_GE(before, 0) << sdk.LastError();
    // Stopping the library ends its logins, and starting it again does not bring them back.
    ASSERT_EQ(sdk.Cleanup(), 1);
    ASSERT_EQ(sdk.Init(), 1);
    const int32_t after = Login(kNormal);
    ASSERT_GE(after, 0) << sdk.LastError();
    // Numbering goes on after a restart. If it began again at 0, an ID kept from before could name
    // a login to a different switch.
    EXPECT_NE(after, before);
    Exchange old(StatusRequest(1));
    EXPECT_EQ(old.Run(before), 0);
    EXPECT_EQ(sdk.LastError(), kNotLoggedIn);
    Exchange current(StatusRequest(1));
    // Asked after the old ID was refused, which shows that the refusal left the new login intact.
    EXPECT_EQ(current.Run(after), 1) << sdk.LastError();
}

}  // namespace
