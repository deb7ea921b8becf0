// End-to-end tests: the real Zentrova.exe with the project's own HCNetSDK.dll,
// started from a folder of its own for each test, driven from this process
// through window messages by the driver of driver/, against switch
// simulators on 127.0.0.41-48 (started by the CTest fixture,
// tests/e2e/simulators.sh). Nothing listens on 127.0.0.49.
#include "E2eFixture.h"

using namespace e2e;

namespace {

// ---- Status query -----------------------------------------------------------

// The operator picks the model and the port, presses ステータス獲得, and the
// list shows the switch's values for that port: the steady ones as the
// switch gave them, the traffic counters as plain numbers.
TEST_F(E2eTest, StatusQueryShowsTheSwitchValuesOfTheChosenPort)
{
    WriteSettings(kStatusAddress, L"admin");
    ASSERT_NO_FATAL_FAILURE(StartTool());
    ASSERT_NO_FATAL_FAILURE(Type(kStatusAddress, L"admin", SimulatorPassword()));

    // The fixture keeps the simulator's own answer for each of these ports.
    for (int port : {1, 7, 24}) {
        SCOPED_TRACE("port " + std::to_string(port));
        ASSERT_NO_FATAL_FAILURE(ChoosePort(port));
        ASSERT_NO_FATAL_FAILURE(Command(IDC_GET_STATUS, {}));

        std::vector<Row> rows = Rows();
        ASSERT_NO_FATAL_FAILURE(ExpectRowFrame(rows));
        EXPECT_EQ(rows[0].value, std::to_wstring(port));
        const std::string reference = Reference("status", port);
        ASSERT_FALSE(reference.empty()) << "no answer kept for port " << port;
        for (int i : kSteadyRows) {
            std::vector<std::wstring> expected = ElementValues(reference, ElementOf(i));
            ASSERT_EQ(expected.size(), 1u) << ElementOf(i);
            EXPECT_EQ(rows[i].value, expected[0]) << ElementOf(i);
        }
        for (int i = 7; i < 20; ++i) {
            EXPECT_FALSE(rows[i].value.empty()) << ElementOf(i);
            EXPECT_EQ(rows[i].value.find_first_not_of(L"0123456789."), std::wstring::npos)
                << ElementOf(i) << ": " << Narrow(rows[i].value);
        }
    }
    // A picture of the window after the last query, for a person to look at.
    EXPECT_TRUE(m_tool->SaveBitmap((m_top / L"tests" / L"e2e_test-status.bmp").wstring()));
    ASSERT_NO_FATAL_FAILURE(EndTool());
}

// ---- Requests that fail ------------------------------------------------------

struct FailureCase {
    const char* name;
    const wchar_t* address;
    const wchar_t* password;               // nullptr: the simulators' own
    std::vector<const wchar_t*> messages;  // the error boxes, in order
    // The library hands over the first 4096 bytes of an answer too large for
    // the buffer, and the status elements come first in it: the list shows
    // them. Otherwise the answer is empty, and so are the values.
    bool firstPartShown;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class FailingStatusQuery : public E2eTest, public ::testing::WithParamInterface<FailureCase> {};

// Each failure is reported in the session's error box with the library's
// message and code; the list then shows 21 rows with empty values, and the
// tool still answers and ends normally.
TEST_P(FailingStatusQuery, ShowsTheLibraryMessageAndKeepsRunning)
{
    const FailureCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartTool());
    ASSERT_NO_FATAL_FAILURE(Type(c.address, L"admin", c.password ? c.password : SimulatorPassword()));

    std::vector<ExpectedBox> boxes;
    for (const wchar_t* message : c.messages)
        boxes.push_back(ErrorBox(message));
    const ULONGLONG started = GetTickCount64();
    ASSERT_NO_FATAL_FAILURE(Command(IDC_GET_STATUS, boxes));
    std::printf("[ %s ] boxes answered and request ended after %.1f s\n", c.name,
                static_cast<double>(GetTickCount64() - started) / 1000.0);

    std::vector<Row> rows = Rows();
    if (c.firstPartShown) {
        ASSERT_NO_FATAL_FAILURE(ExpectRowFrame(rows));
        EXPECT_EQ(rows[0].value, L"1");
        for (const Row& row : rows)
            EXPECT_FALSE(row.value.empty()) << Narrow(row.caption);
    } else {
        ExpectAllValuesEmpty(rows);
    }
    ASSERT_NO_FATAL_FAILURE(EndTool());
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, FailingStatusQuery,
    ::testing::Values(
        FailureCase{"WrongPassword", kStatusAddress, L"not-the-password", {kWrongLogin, kNotLoggedIn}, false},
        FailureCase{"NothingListening", kNobodyAddress, nullptr, {kCannotConnect, kNotLoggedIn}, false},
        // The login is answered at once, the status only after 30 s.
        FailureCase{"SlowAnswer", L"127.0.0.43", nullptr, {kTimedOut}, false},
        FailureCase{"DroppedAnswer", L"127.0.0.44", nullptr, {kBroken}, false},
        FailureCase{"HugeAnswer", L"127.0.0.45", nullptr, {kTooLarge}, true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ---- Odd answers --------------------------------------------------------------

struct OddCase {
    const char* name;
    const char* simulator;  // the fixture's name for it
    const wchar_t* address;
    const char* emptied;  // the one element whose row stays empty, or nullptr
    bool allEmpty;        // every element carries attributes: nothing is found
};

void PrintTo(const OddCase& c, std::ostream* out)
{
    *out << c.name;
}

class OddAnswer : public E2eTest, public ::testing::WithParamInterface<OddCase> {};

constexpr int kOddPort = 3;

// Answers that are well-formed for the switch but odd for a plain text
// search: no box, 21 rows, each steady value the first occurrence in the
// answer, or empty where the search finds nothing it can convert.
TEST_P(OddAnswer, FillsTheListFromWhatTheTextSearchFinds)
{
    const OddCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartTool());
    ASSERT_NO_FATAL_FAILURE(Type(c.address, L"admin", SimulatorPassword()));
    ASSERT_NO_FATAL_FAILURE(ChoosePort(kOddPort));
    ASSERT_NO_FATAL_FAILURE(Command(IDC_GET_STATUS, {}));

    std::vector<Row> rows = Rows();
    if (c.allEmpty) {
        ExpectAllValuesEmpty(rows);
    } else {
        ASSERT_NO_FATAL_FAILURE(ExpectRowFrame(rows));
        const std::string reference = Reference(c.simulator, kOddPort);
        ASSERT_FALSE(reference.empty());
        for (int i : kSteadyRows) {
            std::vector<std::wstring> values = ElementValues(reference, ElementOf(i));
            ASSERT_FALSE(values.empty()) << ElementOf(i);
            const bool emptied = c.emptied && std::strcmp(c.emptied, ElementOf(i)) == 0;
            EXPECT_EQ(rows[i].value, emptied ? std::wstring() : values.front()) << ElementOf(i);
        }
    }
    ASSERT_NO_FATAL_FAILURE(EndTool());
}

INSTANTIATE_TEST_SUITE_P(Loopback, OddAnswer,
                         ::testing::Values(
                             // portFailure ends in a lone lead byte of code page 932.
                             OddCase{"InvalidCodePage932", "badcp932", L"127.0.0.46", "portFailure", false},
                             OddCase{"AttributesOnElements", "attrs", L"127.0.0.47", nullptr, true},
                             // The elements come first inside <previousState> with other values.
                             OddCase{"DuplicateElements", "duplicates", L"127.0.0.48", nullptr, false}),
                         [](const ::testing::TestParamInfo<OddCase>& info) { return std::string(info.param.name); });

// ---- Port restart -------------------------------------------------------------

std::wstring RestartQuestion(const wchar_t* address, int port)
{
    return std::wstring(address) + L" の " + std::to_wstring(port) + L" 番ポートをリブートしますか？";
}

// The restart simulator keeps a restarted port down for 2 s.
TEST_F(E2eTest, RestartTakesThePortDownUntilItComesBack)
{
    constexpr int kPort = 1;  // the uplink: its link is always up
    WriteSettings(kRestartAddress, L"admin");
    ASSERT_NO_FATAL_FAILURE(StartTool());
    ASSERT_NO_FATAL_FAILURE(Type(kRestartAddress, L"admin", SimulatorPassword()));

    const std::wstring question = RestartQuestion(kRestartAddress, kPort);
    const std::wstring done = std::to_wstring(kPort) + L" 番ポートをリブートしました。";
    ASSERT_NO_FATAL_FAILURE(Command(IDC_REBOOT, {{kQuestionTitle, question.c_str(), {IDOK, IDCANCEL}, IDOK},
                                                 {kNoticeTitle, done.c_str(), {IDOK}, IDOK}}));
    const ULONGLONG restarted = GetTickCount64();

    ASSERT_NO_FATAL_FAILURE(Command(IDC_GET_STATUS, {}));
    std::vector<Row> rows = Rows();
    ASSERT_NO_FATAL_FAILURE(ExpectRowFrame(rows));
    EXPECT_EQ(rows[0].value, L"1");
    EXPECT_EQ(Value(rows, "linkState"), L"down");

    const ULONGLONG back = restarted + 2500;
    if (GetTickCount64() < back)
        Sleep(static_cast<DWORD>(back - GetTickCount64()));
    ASSERT_NO_FATAL_FAILURE(Command(IDC_GET_STATUS, {}));
    rows = Rows();
    ASSERT_NO_FATAL_FAILURE(ExpectRowFrame(rows));
    EXPECT_EQ(Value(rows, "linkState"), L"up");
    ASSERT_NO_FATAL_FAILURE(EndTool());
}

TEST_F(E2eTest, RestartOfAnUnreachableSwitchReportsTheFailure)
{
    ASSERT_NO_FATAL_FAILURE(StartTool());
    ASSERT_NO_FATAL_FAILURE(Type(kNobodyAddress, L"admin", SimulatorPassword()));
    ASSERT_NO_FATAL_FAILURE(ChoosePort(2));
    const std::wstring question = RestartQuestion(kNobodyAddress, 2);
    ASSERT_NO_FATAL_FAILURE(
        Command(IDC_REBOOT, {{kQuestionTitle, question.c_str(), {IDOK, IDCANCEL}, IDOK},
                             ErrorBox(kCannotConnect),
                             ErrorBox(kNotLoggedIn),
                             {kNoticeTitle, L"2 番ポートのリブートに失敗しました。", {IDOK}, IDOK}}));
    ASSERT_NO_FATAL_FAILURE(EndTool());
}

// Cancel: no login, nothing written, no further box.
TEST_F(E2eTest, RestartAnsweredWithCancelDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartTool());
    ASSERT_NO_FATAL_FAILURE(Type(kRestartAddress, L"admin", SimulatorPassword()));
    const std::string before = SettingsFile();
    const size_t requestsBefore = Count(ReadBytes(SimulatorFolder() / "restart.log"), "/ISAPI/");
    const std::wstring question = RestartQuestion(kRestartAddress, 1);
    ASSERT_NO_FATAL_FAILURE(Command(IDC_REBOOT, {{kQuestionTitle, question.c_str(), {IDOK, IDCANCEL}, IDCANCEL}}));
    EXPECT_EQ(SettingsFile(), before);
    ASSERT_NO_FATAL_FAILURE(EndTool());
    EXPECT_EQ(Count(ReadBytes(SimulatorFolder() / "restart.log"), "/ISAPI/"), requestsBefore)
        << "a request reached the switch";
}

// ---- Settings -------------------------------------------------------------------

// What a request saves is what the next start shows: the address and the ID
// as typed, the password in its protected form only, and a password that
// still logs in.
TEST_F(E2eTest, SavedSettingsAreShownAtTheNextStart)
{
    WriteSettings(kNobodyAddress, L"operator");  // differs from what is typed below
    ASSERT_NO_FATAL_FAILURE(StartTool());

    // Without a saved password the field offers the installation's default.
    wchar_t fallback[128] = {};
    GetPrivateProfileStringW(L"PoE_HUB", L"Login_Passwd", L"", fallback, 128,
                             (m_folder / L"Zentrova.defaults.ini").wstring().c_str());
    ASSERT_NE(fallback[0], L'\0');
    std::wstring shown;
    ASSERT_TRUE(m_tool->ReadText(IDC_PASSWORD, shown));
    // Wine hands a password field's text to another process; Windows refuses.
    EXPECT_TRUE(shown == fallback) << "the password field does not hold the default password";
    SecureZeroMemory(fallback, sizeof fallback);

    ASSERT_NO_FATAL_FAILURE(Type(kStatusAddress, L"admin", SimulatorPassword()));
    ASSERT_NO_FATAL_FAILURE(Command(IDC_GET_STATUS, {}));
    ASSERT_NO_FATAL_FAILURE(EndTool());

    const std::string ini = SettingsFile();
    EXPECT_NE(ini.find("IP_Address=127.0.0.41"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Login_ID=admin"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Login_Passwd=DPAPI:"), std::string::npos) << ini;
    for (const std::string& form : {Narrow(SimulatorPassword()), InCodePage932(SimulatorPassword())}) {
        ASSERT_FALSE(form.empty());
        EXPECT_EQ(ini.find(form), std::string::npos)
            << "the password is in the settings file as UTF-8 or code page 932";
    }
    EXPECT_EQ(ini.find("e2e41"), std::string::npos) << "a part of the password is in the settings file";

    ASSERT_NO_FATAL_FAILURE(StartTool());
    std::wstring text;
    ASSERT_TRUE(m_tool->ReadAddress(text));
    EXPECT_EQ(text, kStatusAddress);
    ASSERT_TRUE(m_tool->ReadText(IDC_LOGIN_ID, text));
    EXPECT_EQ(text, L"admin");
    ASSERT_TRUE(m_tool->ReadText(IDC_PASSWORD, text));
    EXPECT_TRUE(text == SimulatorPassword()) << "the password field does not hold the saved password";
    if (!text.empty())
        SecureZeroMemory(&text[0], text.size() * sizeof(wchar_t));
    // Whatever another process may read, the restored password logs in.
    ASSERT_NO_FATAL_FAILURE(Command(IDC_GET_STATUS, {}));
    ASSERT_NO_FATAL_FAILURE(EndTool());
}

}  // namespace
