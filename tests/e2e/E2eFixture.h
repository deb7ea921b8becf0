// The end-to-end tests' common ground: the real Zentrova.exe copied into a
// folder of its own for each test and driven from this process through the
// driver of driver/, the simulators' folder of the CTest fixture
// (tests/e2e/simulators.sh) and their own answers kept there.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ToolWindow.h"
#include "CodePage932.h"
#include "PortStatus.h"
#include "Utf8.h"

namespace e2e {

namespace fs = std::filesystem;
using driver::Box;
using driver::Outcome;
using driver::Row;
using driver::ToolWindow;

constexpr DWORD kStartMs = 30000;    // a first Wine start can be slow
constexpr DWORD kRequestMs = 15000;  // far below the slow simulator's 30 s
constexpr DWORD kExitMs = 10000;

const wchar_t* const kStatusAddress = L"127.0.0.41";
const wchar_t* const kRestartAddress = L"127.0.0.42";
const wchar_t* const kNobodyAddress = L"127.0.0.49";

const wchar_t* const kErrorTitle = L"エラーメッセージ";
const wchar_t* const kQuestionTitle = L"確 認";
const wchar_t* const kNoticeTitle = L"確認";

// The library's messages, as the session shows them: "message(code)".
const wchar_t* const kCannotConnect = L"スイッチに接続できません。(2)";
const wchar_t* const kTimedOut = L"スイッチの応答がタイムアウトしました。(3)";
const wchar_t* const kWrongLogin = L"ユーザー名またはパスワードが違います。(4)";
const wchar_t* const kNotLoggedIn = L"ログインしていません。(5)";
const wchar_t* const kTooLarge = L"応答が大きすぎます。(7)";
const wchar_t* const kBroken = L"応答が不正か、接続が切断されました。(8)";

// The status elements in the list's order, as the tool knows them; the
// list's captions are these, the first in capitals.
static_assert(driver::kStatusRows == status::kPortStatusFieldCount, "one row for each element");
inline const char* ElementOf(int row)
{
    return status::kPortStatusFields[row].element;
}
// The values that do not move with the simulated traffic; rows 1 to 7 and 21.
constexpr int kSteadyRows[] = {0, 1, 2, 3, 4, 5, 6, 20};

inline std::wstring Widen(const std::string& text)
{
    return utf8::ToWide(text);
}

inline std::string Narrow(const std::wstring& wide)
{
    return utf8::FromWide(wide);
}

// The bytes of `wide` in the Japanese code page, as the tools hand text to the library.
inline std::string InCodePage932(const std::wstring& wide)
{
    char bytes[1024];
    return cp932::FromWide(wide.c_str(), bytes, sizeof(bytes)) ? std::string(bytes) : std::string();
}

inline const std::wstring& SimulatorPassword()
{
    static const std::wstring password = Widen(ZENTROVA_E2E_PASSWORD_UTF8);
    return password;
}

// The fixture's folder (a Linux path in the environment) as Wine sees it.
inline fs::path SimulatorFolder()
{
    const char* dir = std::getenv("ZENTROVA_E2E_SIMS");
    std::wstring path = L"Z:" + Widen(dir ? dir : "");
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return fs::path(path);
}

inline std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every value of the element <name> in a simulator's answer, in order.
inline std::vector<std::wstring> ElementValues(const std::string& answer, const char* name)
{
    std::vector<std::wstring> values;
    const std::string open = std::string("<") + name + ">";
    const std::string close = std::string("</") + name + ">";
    for (size_t at = answer.find(open); at != std::string::npos; at = answer.find(open, at + 1)) {
        size_t start = at + open.size();
        size_t end = answer.find(close, start);
        if (end == std::string::npos)
            break;
        values.push_back(Widen(answer.substr(start, end - start)));
    }
    return values;
}

inline size_t Count(const std::string& text, const char* what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

inline std::string Reference(const char* simulator, int port)
{
    return ReadBytes(SimulatorFolder() / (std::string(simulator) + "-port" + std::to_string(port) + ".xml"));
}

// The top of the build tree: the first folder above this program that holds
// Zentrova.exe.
inline fs::path BuildTop()
{
    wchar_t module[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return fs::path();
    fs::path folder = fs::path(module).parent_path();
    for (int up = 0; up < 4 && !folder.empty(); ++up, folder = folder.parent_path()) {
        if (fs::exists(folder / L"Zentrova.exe"))
            return folder;
        if (folder == folder.parent_path())
            break;
    }
    return fs::path();
}

inline std::string Describe(const std::wstring& title, const std::wstring& text, const std::vector<int>& buttons)
{
    std::string line = "[" + Narrow(title) + "] " + Narrow(text) + " buttons";
    for (int id : buttons)
        line += " " + std::to_string(id);
    return line;
}

inline std::string Describe(const Outcome& outcome)
{
    switch (outcome.kind) {
    case Outcome::kDone:
        return "the command ran to its end";
    case Outcome::kTimedOut:
        return "no end and no box in time";
    case Outcome::kGone:
        return "the tool's window has gone";
    case Outcome::kBox:
        break;
    }
    return "box " + Describe(outcome.box.title, outcome.box.text, outcome.box.buttons);
}

struct ExpectedBox {
    const wchar_t* title;
    const wchar_t* text;
    std::vector<int> buttons;
    int press;
};

inline ExpectedBox ErrorBox(const wchar_t* text)
{
    return ExpectedBox{kErrorTitle, text, {IDOK}, IDOK};
}

class E2eTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("ZENTROVA_E2E_SIMS"))
            GTEST_SKIP() << "ZENTROVA_SWITCH_SIM is empty: no switch simulator, test skipped";
        m_top = BuildTop();
        ASSERT_FALSE(m_top.empty()) << "Zentrova.exe not found above this program";

        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/')
                c = '.';
        m_folder = m_top / L"tests" / L"e2e-cases" / Widen(name);
        std::error_code error;
        fs::remove_all(m_folder, error);
        fs::create_directories(m_folder, error);
        ASSERT_FALSE(error) << "cannot make " << m_folder.string();
        for (const wchar_t* file : {L"Zentrova.exe", L"HCNetSDK.dll", L"Zentrova.defaults.ini"}) {
            fs::copy_file(m_top / file, m_folder / file, fs::copy_options::overwrite_existing, error);
            ASSERT_FALSE(error) << "cannot copy " << Narrow(file) << ": " << error.message();
        }
        // Never the tool's built-in address: every test starts on loopback.
        WriteSettings(kNobodyAddress, L"admin");
    }

    void TearDown() override
    {
        m_tool.reset();
        m_process.Terminate();
    }

    void WriteSettings(const wchar_t* address, const wchar_t* loginId)
    {
        std::ofstream ini(m_folder / L"Zentrova.ini", std::ios::binary | std::ios::trunc);
        ini << "[PoE_HUB]\r\nIP_Address=" << Narrow(address) << "\r\nLogin_ID=" << Narrow(loginId) << "\r\n";
    }

    std::string SettingsFile() const { return ReadBytes(m_folder / L"Zentrova.ini"); }

    void StartTool()
    {
        m_tool.reset();
        ASSERT_TRUE(m_process.Start((m_folder / L"Zentrova.exe").wstring(), m_folder.wstring()))
            << "CreateProcess failed: " << GetLastError();
        HWND main = driver::WaitForToolWindow(m_process.Id(), kStartMs);
        ASSERT_NE(main, nullptr) << "the main window did not appear";
        m_tool = std::make_unique<ToolWindow>(main);
        ASSERT_TRUE(m_tool->CanReadMemory()) << "cannot open the tool's process: " << GetLastError();
    }

    // Ends the tool through its exit question; it must end cleanly.
    void EndTool()
    {
        ASSERT_TRUE(m_tool);
        std::wstring problem;
        EXPECT_TRUE(m_tool->Exit(kExitMs, problem)) << Narrow(problem);
        DWORD code = 0;
        ASSERT_TRUE(m_process.WaitForEnd(kExitMs, code)) << "the tool did not end";
        EXPECT_EQ(code, 0u);
        m_tool.reset();
    }

    void Type(const wchar_t* address, const std::wstring& loginId, const std::wstring& password)
    {
        ASSERT_TRUE(m_tool->SetAddress(address));
        ASSERT_TRUE(m_tool->SetText(IDC_LOGIN_ID, loginId));
        ASSERT_TRUE(m_tool->SetText(IDC_PASSWORD, password));
    }

    void ChoosePort(int port) { ASSERT_TRUE(m_tool->ChooseModelAndPort(port)) << "port " << port << " is not checked"; }

    // Presses `button`, answers the boxes as planned, and checks that the
    // boxes shown are the expected ones, in order (both sequences printed on
    // a mismatch), and that the command then runs to its end.
    void Command(int button, const std::vector<ExpectedBox>& boxes)
    {
        std::string expected;
        for (const ExpectedBox& box : boxes)
            expected += Describe(box.title, box.text, box.buttons) + "\n";
        std::string shown;
        Outcome outcome = m_tool->ClickAndSettle(button, kRequestMs);
        // A few boxes more than planned are still taken, so that they show in the comparison.
        for (size_t i = 0; outcome.kind == Outcome::kBox && i < boxes.size() + 3; ++i) {
            const Box& box = outcome.box;
            shown += Describe(box.title, box.text, box.buttons) + "\n";
            ASSERT_TRUE(driver::PressBoxButton(box, ButtonToPress(box, i < boxes.size() ? boxes[i].press : IDCANCEL)))
                << "the box did not close: " << Describe(box.title, box.text, box.buttons);
            outcome = m_tool->Settle(kRequestMs);
        }
        EXPECT_EQ(shown, expected) << "the boxes shown (first) and the boxes expected (second) differ";
        ASSERT_EQ(outcome.kind, Outcome::kDone) << Describe(outcome);
    }

    // The planned button, or when the box lacks it (an unexpected box) its
    // cancel button or else its first one, to get on to the next box.
    static int ButtonToPress(const Box& box, int planned)
    {
        for (int wanted : {planned, int{IDCANCEL}})
            for (int id : box.buttons)
                if (id == wanted)
                    return id;
        return box.buttons.empty() ? IDOK : box.buttons.front();
    }

    std::vector<Row> Rows()
    {
        std::vector<Row> rows;
        EXPECT_TRUE(m_tool->ReadRows(rows));
        return rows;
    }

    // Numbers 1 to 21 and the fixed captions, whatever the values.
    static void ExpectRowFrame(const std::vector<Row>& rows)
    {
        ASSERT_EQ(rows.size(), static_cast<size_t>(driver::kStatusRows));
        for (int i = 0; i < driver::kStatusRows; ++i) {
            EXPECT_EQ(rows[i].number, std::to_wstring(i + 1));
            EXPECT_EQ(rows[i].caption, i == 0 ? std::wstring(L"ID") : Widen(ElementOf(i)));
        }
    }

    static void ExpectAllValuesEmpty(const std::vector<Row>& rows)
    {
        ExpectRowFrame(rows);
        for (const Row& row : rows)
            EXPECT_EQ(row.value, L"") << Narrow(row.caption);
    }

    std::wstring Value(const std::vector<Row>& rows, const char* element)
    {
        for (int i = 0; i < driver::kStatusRows && i < static_cast<int>(rows.size()); ++i)
            if (std::strcmp(ElementOf(i), element) == 0)
                return rows[i].value;
        ADD_FAILURE() << "no row " << element;
        return std::wstring();
    }

    fs::path m_top;
    fs::path m_folder;
    // A copy of the tool in a folder of its own, so that its settings file
    // is the test's alone; the process is ended with the test whatever happens.
    driver::ChildProcess m_process;
    std::unique_ptr<ToolWindow> m_tool;
};

}  // namespace e2e
