// `set-password SWITCH [--config FILE]`: reads one line from standard input
// and stores it protected for the computer as the switch's Login_Passwd in
// its section of the configuration, changing nothing else of the file. The
// file is replaced whole or left as it was, never half-written.
#include <windows.h>

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "AgentConfigFile.h"
#include "AgentOptions.h"
#include "CodePage932.h"
#include "CommandText.h"
#include "ConfigEdit.h"
#include "ConfigReplace.h"
#include "Console.h"
#include "FullPath.h"
#include "ProtectedText.h"
#include "ScopedHandle.h"
#include "UserLanguage.h"
#include "Utf8.h"

namespace {

// The password, read as one line and wiped when it goes.
class CPasswordLine {
public:
    ~CPasswordLine() { SecureZeroMemory(m_text, sizeof(m_text)); }
    bool Read() { return base::ReadInputLine(m_text, kUnits, true, &m_units); }
    const wchar_t* Text() const { return m_text; }

    // Why the line cannot be a password (it would be stored cut, or never
    // match at a login), or nullptr. Never the password itself.
    const char* Problem() const
    {
        using base::InUserLanguage;
        if (m_units == 0)
            return InUserLanguage("空のパスワードは保存しません", "an empty password is not stored");
        for (size_t i = 0; i < m_units; ++i) {
            if (m_text[i] == L'\0')
                return InUserLanguage("パスワードの行に NUL 文字があります: 保存しません",
                                      "the password line holds a NUL character: not stored");
            if (m_text[i] == L'\r')
                return InUserLanguage("パスワードの行に復帰文字（CR）があります: 保存しません",
                                      "the password line holds a carriage return (CR): not stored");
            if (m_text[i] == L'\n')
                return InUserLanguage("パスワードの行に改行文字（LF）があります: 保存しません",
                                      "the password line holds a line feed (LF): not stored");
        }
        return nullptr;
    }

private:
    static constexpr size_t kUnits = 512;
    wchar_t m_text[kUnits] = {};
    size_t m_units = 0;
};

}  // namespace

CLI::App* AddSetPasswordCommand(CLI::App& app, AgentOptions& options)
{
    CLI::App* command = app.add_subcommand(
        "set-password", "標準入力の 1 行をパスワードとして保護して保存 / store one line of standard input as the "
                        "switch's protected password");
    command->add_option("SWITCH", options.switchName, "スイッチ名 ([Switch NAME]) / the switch's NAME")->required();
    AddConfigOption(*command, options);
    command->callback([&options]() { options.command = AgentCommand::kSetPassword; });
    return command;
}

int SetPasswordCommand(const AgentOptions& options)
{
    using agent::Say;
    const bool japanese = base::UserReadsJapanese();
    // Whole for the replacement beside it; shown as typed.
    const std::wstring typed = agent::ConfigPathOf(options);
    const std::wstring path = base::FullPathOrAsGiven(typed);
    const std::string shown = utf8::FromWide(typed);
    const std::string section = "[Switch " + options.switchName + "]";

    // The password first: nothing of the file is read or held while a person
    // types.
    if (base::InputIsConsole())
        base::Err().Write(japanese ? section + " のパスワード: " : "Password for " + section + ": ");
    CPasswordLine password;
    if (!password.Read()) {
        Say(japanese ? "標準入力からパスワードの行を読めません（行がないか、511 文字より長い）"
                     : "no password line on standard input (or longer than 511 characters)");
        return kAgentExitUsage;
    }
    if (const char* problem = password.Problem()) {
        Say(problem);
        return kAgentExitUsage;
    }

    agent::CConfigLock lock;
    std::string problem;
    if (!lock.Take(path, shown, problem)) {
        Say(problem);
        return kAgentExitFailed;
    }
    // The file as every command reads it: its size limit, its encoding.
    agent::AgentConfigText file = agent::ReadAgentConfigText(path);
    if (!file.problem.empty()) {
        Say(file.problem);
        return kAgentExitFailed;
    }
    std::string name = options.switchName;
    if (file.encoding == agent::ConfigEncoding::Cp932) {
        std::vector<char> converted(name.size() * 2 + 1);
        if (!cp932::FromWide(utf8::ToWide(name).c_str(), converted.data(), converted.size())) {
            Say(japanese ? section + " がありません: " + shown : "no " + section + " in " + shown);
            return kAgentExitUsage;
        }
        name = converted.data();
    }

    std::vector<wchar_t> sealed(settings::kProtectedTextSize);
    if (!settings::ProtectPasswordForMachine(password.Text(), 511, sealed.data(), settings::kProtectedTextSize)) {
        const DWORD error = GetLastError();
        Say((japanese ? "パスワードを保護できません: " : "the password could not be protected: ") +
            agent::ErrorText(error));
        return kAgentExitFailed;
    }
    const std::string value = utf8::FromWide(sealed.data());  // ASCII
    const agent::ConfigEditResult found = agent::SetSwitchValue(file.bytes, file.encoding, name, "Login_Passwd", value);
    if (found == agent::ConfigEditResult::NoSection || found == agent::ConfigEditResult::Duplicate) {
        const bool none = found == agent::ConfigEditResult::NoSection;
        if (japanese)
            Say(section + (none ? " がありません: " : " が複数あります: ") + shown);
        else
            Say((none ? "no " : "more than one ") + section + " in " + shown);
        return kAgentExitUsage;
    }
    DWORD error = 0;
    if (!agent::ReplaceWholeFile(path, file.bytes, error)) {
        Say((japanese ? shown + " を書き込めません（元のままです）: "
                      : "cannot write " + shown + " (left as it was): ") +
            agent::ErrorText(error));
        return kAgentExitFailed;
    }
    base::Out().Write(japanese ? section + " のパスワードを保護して保存しました: " + shown + "\n"
                               : "stored the protected password of " + section + " in " + shown + "\n");
    return kAgentExitOk;
}
