// `set-password SWITCH [--config FILE]`: reads one line from standard input
// and stores it protected for the computer as the switch's Login_Passwd in
// its section of the configuration, changing nothing else of the file.
#include <windows.h>

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "AgentConfigFile.h"
#include "AgentOptions.h"
#include "CodePage932.h"
#include "CommandText.h"
#include "ConfigEdit.h"
#include "Console.h"
#include "ProtectedText.h"
#include "ScopedHandle.h"
#include "Utf8.h"

namespace {

// Rewrites the file in place (not through a new file and a rename), so that
// its security settings, which install restricted, stay as they are.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes, DWORD& error)
{
    const base::ScopedFileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !SetEndOfFile(file.get()) || !FlushFileBuffers(file.get())) {
        error = GetLastError();
        return false;
    }
    return true;
}

// The password, read as one line and wiped when it goes.
class CPasswordLine {
public:
    ~CPasswordLine() { SecureZeroMemory(m_text, sizeof(m_text)); }
    bool Read() { return base::ReadInputLine(m_text, kUnits, true); }
    const wchar_t* Text() const { return m_text; }

private:
    static constexpr size_t kUnits = 512;
    wchar_t m_text[kUnits] = {};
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
    const std::wstring path = agent::ConfigPathOf(options);
    const std::string shown = utf8::FromWide(path);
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
            Say("no [Switch " + name + "] in " + shown);
            return kAgentExitUsage;
        }
        name = converted.data();
    }
    // The section is looked for before the password is asked for.
    std::string probe = file.bytes;
    const agent::ConfigEditResult found = agent::SetSwitchValue(probe, file.encoding, name, "Login_Passwd", "-");
    if (found == agent::ConfigEditResult::NoSection || found == agent::ConfigEditResult::Duplicate) {
        Say(std::string(found == agent::ConfigEditResult::NoSection ? "no" : "more than one") + " [Switch " +
            options.switchName + "] in " + shown);
        return kAgentExitUsage;
    }

    if (base::InputIsConsole())
        base::Err().Write("Password for [Switch " + options.switchName + "]: ");
    CPasswordLine password;
    if (!password.Read()) {
        Say("no password line on standard input (or longer than 511 characters)");
        return kAgentExitUsage;
    }
    if (password.Text()[0] == L'\0') {
        Say("an empty password is not stored");
        return kAgentExitUsage;
    }
    std::vector<wchar_t> sealed(settings::kProtectedTextSize);
    if (!settings::ProtectPasswordForMachine(password.Text(), 511, sealed.data(), settings::kProtectedTextSize)) {
        Say("the password could not be protected: " + agent::ErrorText(GetLastError()));
        return kAgentExitFailed;
    }
    const std::string value = utf8::FromWide(sealed.data());  // ASCII
    agent::SetSwitchValue(file.bytes, file.encoding, name, "Login_Passwd", value);
    DWORD error = 0;
    if (!WriteWholeFile(path, file.bytes, error)) {
        Say("cannot write " + shown + ": " + agent::ErrorText(error));
        return kAgentExitFailed;
    }
    base::Out().Write("stored the protected password of [Switch " + options.switchName + "] in " + shown + "\n");
    return kAgentExitOk;
}
