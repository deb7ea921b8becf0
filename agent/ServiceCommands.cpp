// install, uninstall and set-password: the agent's place in the service
// manager, the event log's registry and the configuration file.
#include "ServiceCommands.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "AgentConfigFile.h"
#include "CodePage932.h"
#include "ConfigEdit.h"
#include "Console.h"
#include "EventLog.h"
#include "ProtectedText.h"
#include "ScopedHandle.h"
#include "Utf8.h"

namespace {

constexpr wchar_t kDisplayName[] = L"Zentrova Agent";
constexpr wchar_t kDescription[] =
    L"Watches the site's PoE switches, serves their metrics for Prometheus and restarts a hung device's port.";
// Administrators and SYSTEM have full access; no other entry, none inherited.
constexpr wchar_t kConfigSecurity[] = L"D:P(A;;FA;;;BA)(A;;FA;;;SY)";
// Restarts after a failure: 10 s, 10 s, then 60 s; the count starts again
// after a day without one.
constexpr DWORD kFailureResetSeconds = 24 * 60 * 60;
// Longest wait for the service to stop at uninstall.
constexpr DWORD kStopWaitMs = 30000;

void Say(const std::string& utf8Line)
{
    base::Err().Write("zentrova-agent: " + utf8Line + "\n");
}

// "text (code)" with the system's text for a Windows error code.
std::string ErrorText(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const base::ScopedLocalMemory owner(text);
    std::wstring message = length ? std::wstring(text, length) : L"";
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return utf8::FromWide(message) + " (" + std::to_string(code) + ")";
}

std::wstring FullPathOf(const std::wstring& path)
{
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::vector<wchar_t> full(needed);
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    return length && length < needed ? std::wstring(full.data(), length) : path;
}

std::wstring ExecutablePath()
{
    std::vector<wchar_t> module(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
        if (length == 0)
            return L"";
        if (length < module.size())
            return std::wstring(module.data(), length);
        module.resize(module.size() * 2);
    }
}

// Restricts the configuration (it holds the switches' passwords) to
// Administrators and SYSTEM, with a protected DACL so that the folder's
// entries are not inherited.
DWORD RestrictToAdministrators(const std::wstring& path)
{
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kConfigSecurity, SDDL_REVISION_1, &raw, nullptr))
        return GetLastError();
    const base::ScopedLocalMemory descriptor(raw);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(raw, &present, &dacl, &defaulted) || !present)
        return ERROR_INVALID_SECURITY_DESCR;
    return SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                 dacl, nullptr);
}

DWORD ConfigureService(SC_HANDLE service)
{
    SERVICE_DESCRIPTIONW description = {const_cast<wchar_t*>(kDescription)};
    if (!ChangeServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, &description))
        return GetLastError();
    SC_ACTION actions[] = {{SC_ACTION_RESTART, 10000}, {SC_ACTION_RESTART, 10000}, {SC_ACTION_RESTART, 60000}};
    SERVICE_FAILURE_ACTIONSW failure = {};
    failure.dwResetPeriod = kFailureResetSeconds;
    failure.cActions = sizeof(actions) / sizeof(actions[0]);
    failure.lpsaActions = actions;
    if (!ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, &failure))
        return GetLastError();
    // An agent that ends with an error code (not only a crash) is restarted
    // too. Wine's service manager does not know this setting (error 124,
    // docs/wine.md); the actions above are then for crashes only.
    SERVICE_FAILURE_ACTIONS_FLAG flag = {TRUE};
    if (!ChangeServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &flag)) {
        const DWORD error = GetLastError();
        if (error != ERROR_INVALID_LEVEL)
            return error;
        Say("warning: this service manager restarts the agent only after a crash, not after an exit with an error");
    }
    return ERROR_SUCCESS;
}

bool WaitUntilStopped(SC_HANDLE service)
{
    const ULONGLONG deadline = GetTickCount64() + kStopWaitMs;
    SERVICE_STATUS status = {};
    while (QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(250);
    }
    return status.dwCurrentState == SERVICE_STOPPED;
}

bool ReadWholeFile(const std::wstring& path, std::string& bytes, DWORD& error)
{
    const base::ScopedFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > 4 * 1024 * 1024) {
        error = file ? ERROR_FILE_TOO_LARGE : GetLastError();
        return false;
    }
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size())) {
        error = GetLastError();
        return false;
    }
    return true;
}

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

// As the configuration reader decides: UTF-8 with a byte-order mark or when
// valid UTF-8, else code page 932.
agent::ConfigEncoding EncodingOf(const std::string& bytes)
{
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 || bytes.empty())
        return agent::ConfigEncoding::Utf8;
    return utf8::IsValid(bytes) ? agent::ConfigEncoding::Utf8 : agent::ConfigEncoding::Cp932;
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

int InstallService(const AgentOptions& options)
{
    const std::wstring config = FullPathOf(agent::ConfigPathOf(options));
    const agent::ConfigReading reading = agent::ReadAgentConfigFile(config);
    if (reading.HasErrors()) {
        Say(utf8::FromWide(config) + ": not installed, the configuration has problems (see check)");
        return kAgentExitUsage;
    }
    const std::wstring exe = ExecutablePath();
    // The service manager starts `run --service` with the configuration's
    // full path (its working folder is the system folder).
    const std::wstring commandLine = L"\"" + exe + L"\" run --service --config \"" + config + L"\"";

    const base::ScopedServiceHandle manager(
        OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
    if (!manager) {
        Say("cannot open the service manager (run as administrator): " + ErrorText(GetLastError()));
        return kAgentExitFailed;
    }
    DWORD error = RestrictToAdministrators(config);
    if (error != ERROR_SUCCESS) {
        Say("cannot restrict " + utf8::FromWide(config) + " to Administrators and SYSTEM: " + ErrorText(error));
        return kAgentExitFailed;
    }
    error = static_cast<DWORD>(agent::InstallEventSource(agent::kEventSourceName, exe.c_str()));
    if (error != ERROR_SUCCESS) {
        Say("cannot register the event log source ZentrovaAgent: " + ErrorText(error));
        return kAgentExitFailed;
    }

    const DWORD access = SERVICE_CHANGE_CONFIG | SERVICE_QUERY_STATUS;
    base::ScopedServiceHandle service(CreateServiceW(
        manager.get(), kAgentServiceName, kDisplayName, access, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
        SERVICE_ERROR_NORMAL, commandLine.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    bool updated = false;
    if (!service && GetLastError() == ERROR_SERVICE_EXISTS) {
        // Installed before: take the new executable and configuration.
        service.reset(OpenServiceW(manager.get(), kAgentServiceName, access));
        updated = service && ChangeServiceConfigW(service.get(), SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                                  SERVICE_ERROR_NORMAL, commandLine.c_str(), nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, kDisplayName);
        if (!updated)
            service.reset();
    }
    if (!service) {
        Say("cannot register the service ZentrovaAgent: " + ErrorText(GetLastError()));
        return kAgentExitFailed;
    }
    error = ConfigureService(service.get());
    if (error != ERROR_SUCCESS) {
        Say("the service's description and restart on failure could not be set: " + ErrorText(error));
        return kAgentExitFailed;
    }
    base::Out().Write(std::string(updated ? "updated" : "installed") +
                      " the service ZentrovaAgent (automatic start): " + utf8::FromWide(commandLine) +
                      "\nStart it with: sc start ZentrovaAgent\n");
    return kAgentExitOk;
}

int UninstallService(const AgentOptions&)
{
    const base::ScopedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        Say("cannot open the service manager (run as administrator): " + ErrorText(GetLastError()));
        return kAgentExitFailed;
    }
    const base::ScopedServiceHandle service(
        OpenServiceW(manager.get(), kAgentServiceName, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
    if (!service) {
        const DWORD error = GetLastError();
        agent::RemoveEventSource(agent::kEventSourceName);
        Say("the service ZentrovaAgent cannot be opened: " + ErrorText(error));
        return kAgentExitFailed;
    }
    SERVICE_STATUS status = {};
    if (QueryServiceStatus(service.get(), &status) && status.dwCurrentState != SERVICE_STOPPED) {
        ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
        if (!WaitUntilStopped(service.get()))
            Say("the service did not stop within 30 s; it is removed when it ends");
    }
    if (!DeleteService(service.get())) {
        Say("cannot remove the service ZentrovaAgent: " + ErrorText(GetLastError()));
        return kAgentExitFailed;
    }
    const LONG error = agent::RemoveEventSource(agent::kEventSourceName);
    if (error != ERROR_SUCCESS)
        Say("the event log source ZentrovaAgent stays registered: " + ErrorText(static_cast<DWORD>(error)));
    base::Out().Write("removed the service ZentrovaAgent (the configuration file keeps its restricted access)\n");
    return kAgentExitOk;
}

int SetPassword(const AgentOptions& options)
{
    const std::wstring path = agent::ConfigPathOf(options);
    const std::string shown = utf8::FromWide(path);
    std::string bytes;
    DWORD error = 0;
    if (!ReadWholeFile(path, bytes, error)) {
        Say("cannot read " + shown + ": " + ErrorText(error));
        return kAgentExitFailed;
    }
    const agent::ConfigEncoding encoding = EncodingOf(bytes);
    std::string name = options.switchName;
    if (encoding == agent::ConfigEncoding::Cp932) {
        std::vector<char> converted(name.size() * 2 + 1);
        if (!cp932::FromWide(utf8::ToWide(name).c_str(), converted.data(), converted.size())) {
            Say("no [Switch " + name + "] in " + shown);
            return kAgentExitUsage;
        }
        name = converted.data();
    }
    // The section is looked for before the password is asked for.
    std::string probe = bytes;
    const agent::ConfigEditResult found = agent::SetSwitchValue(probe, encoding, name, "Login_Passwd", "-");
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
        Say("the password could not be protected: " + ErrorText(GetLastError()));
        return kAgentExitFailed;
    }
    const std::string value = utf8::FromWide(sealed.data());  // ASCII
    agent::SetSwitchValue(bytes, encoding, name, "Login_Passwd", value);
    if (!WriteWholeFile(path, bytes, error)) {
        Say("cannot write " + shown + ": " + ErrorText(error));
        return kAgentExitFailed;
    }
    base::Out().Write("stored the protected password of [Switch " + options.switchName + "] in " + shown + "\n");
    return kAgentExitOk;
}
