// install and uninstall: the agent's place in the service manager, the event
// log's registry and the configuration file's access.
#include "ServiceCommands.h"

#include <windows.h>

#include <string>
#include <vector>

#include "AgentConfigFile.h"
#include "CommandText.h"
#include "ConfigAccess.h"
#include "Console.h"
#include "EventLog.h"
#include "FullPath.h"
#include "ScopedHandle.h"
#include "ShownCommand.h"
#include "UserLanguage.h"
#include "Utf8.h"

using agent::ErrorText;
using agent::Say;

namespace {

// "zentrova-agent: <what>: <the system's text (code)>", in the user's language.
void SayFailure(const std::string& japanese, const std::string& english, unsigned long code)
{
    // The code is a parameter because callers save GetLastError() first; building the text or
    // closing a handle could change the thread's last error.
    Say((base::UserReadsJapanese() ? japanese : english) + ": " + ErrorText(code));
}

constexpr char kCannotOpenManager[] = "サービスマネージャーを開けません（管理者として実行してください）";
constexpr char kCannotOpenManagerEnglish[] = "cannot open the service manager (run as administrator)";

constexpr wchar_t kDisplayName[] = L"Zentrova Agent";
constexpr wchar_t kDescription[] =
    L"Watches the site's PoE switches, serves their metrics for Prometheus and restarts a hung device's port.";
// Restarts after a failure: 10 s, 10 s, then 60 s; the count starts again
// after a day without one.
constexpr DWORD kFailureResetSeconds = 24 * 60 * 60;
// Longest wait for the service to stop at uninstall.
constexpr DWORD kStopWaitMs = 30000;

// Full path of the running program, or an empty string when Windows cannot give it. The buffer
// starts at MAX_PATH (260) units and doubles to 520, 1040 and so on until the path fits.
std::wstring ExecutablePath()
{
    std::vector<wchar_t> module(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
        if (length == 0)
            return L"";
        // A path that was cut returns the full buffer size, so only a smaller length proves that
        // the whole path is there.
        if (length < module.size())
            return std::wstring(module.data(), length);
        module.resize(module.size() * 2);
    }
}

// Sets what CreateServiceW has no parameters for: the description and the failure actions. It
// returns the first error, or ERROR_SUCCESS. InstallService runs it after a creation and after an
// update, so installing again also renews these settings.
DWORD ConfigureService(SC_HANDLE service)
{
    SERVICE_DESCRIPTIONW description = {const_cast<wchar_t*>(kDescription)};
    if (!ChangeServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, &description))
        return GetLastError();
    // Delays are in milliseconds, one entry per failure in the count. The last entry repeats, so a
    // fourth failure within the reset period also waits 60 s.
    SC_ACTION actions[] = {{SC_ACTION_RESTART, 10000}, {SC_ACTION_RESTART, 10000}, {SC_ACTION_RESTART, 60000}};
    // The members left at null, the reboot message and the command, keep whatever the service
    // already has for them.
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
        Say(base::InUserLanguage(
            "警告: このサービスマネージャーはエージェントをクラッシュの後にだけ再起動し、エラーでの"
            "終了の後には再起動しません",
            "warning: this service manager restarts the agent only after a crash, not after an "
            "exit with an error"));
    }
    return ERROR_SUCCESS;
}

// Polls every 250 ms until the service is stopped, and returns false once kStopWaitMs has passed.
// The caller must already have asked for the stop; nothing here sends it.
bool WaitUntilStopped(SC_HANDLE service)
{
    const ULONGLONG deadline = GetTickCount64() + kStopWaitMs;
    SERVICE_STATUS status = {};
    // A failed query also ends the loop. The final comparison then uses the last state read, or
    // the initial zero, which is not SERVICE_STOPPED, so a failure before any answer counts as not
    // stopped.
    while (QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(250);
    }
    return status.dwCurrentState == SERVICE_STOPPED;
}

}  // namespace

// Registers the service, or updates one that is already registered. The checks that change nothing
// come first: the configuration must read without errors and the service manager must open. Then
// the file's access, the event source, the service and its settings follow in that order. A
// failure ends the command at that step without undoing the earlier ones, and each step can be
// repeated by running install again.
int InstallService(const AgentOptions& options)
{
    // Made a full path here because the same string goes into the service's command line, where a
    // relative path would be looked up from another working folder.
    const std::wstring config = base::FullPathOrAsGiven(agent::ConfigPathOf(options));
    const agent::ConfigReading reading = agent::ReadAgentConfigFile(config, agent::UserWording(options));
    if (reading.HasErrors()) {
        std::string check = "zentrova-agent check";
        // Repeats --config as the user typed it, quoted for a console where needed, so that the
        // suggested check reads the same file.
        if (!options.config.empty())
            check += " --config " + agent::CommandLineWord(options.config);
        Say(utf8::FromWide(config) + (base::UserReadsJapanese()
                                          ? ": 設定に問題があるため登録しません（" + check + " で確認してください）"
                                          : ": not installed, the configuration has problems (see " + check + ")"));
        return kAgentExitUsage;
    }
    const std::wstring exe = ExecutablePath();
    // The service manager starts `run --service` with the configuration's
    // full path (its working folder is the system folder).
    const std::wstring commandLine = L"\"" + exe + L"\" run --service --config \"" + config + L"\"";

    // SC_MANAGER_CREATE_SERVICE is normally refused without administrator rights, so a plain user
    // is turned away here, before the file's access or the registry is touched.
    const base::ScopedServiceHandle manager(
        OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
    if (!manager) {
        const DWORD error = GetLastError();
        SayFailure(kCannotOpenManager, kCannotOpenManagerEnglish, error);
        return kAgentExitFailed;
    }
    const std::string shown = utf8::FromWide(config);
    // Done before the service exists, so a configuration that could not be restricted never gets a
    // newly registered service.
    DWORD error = agent::RestrictToAdministrators(config);
    if (error != ERROR_SUCCESS) {
        SayFailure(shown + " のアクセスを Administrators と SYSTEM に制限できません",
                   "cannot restrict " + shown + " to Administrators and SYSTEM", error);
        return kAgentExitFailed;
    }
    error = static_cast<DWORD>(agent::InstallEventSource(agent::kEventSourceName, exe.c_str()));
    if (error != ERROR_SUCCESS) {
        SayFailure("イベントログのソース ZentrovaAgent を登録できません",
                   "cannot register the event log source ZentrovaAgent", error);
        return kAgentExitFailed;
    }

    const DWORD access = SERVICE_CHANGE_CONFIG | SERVICE_QUERY_STATUS;
    // The null account name means LocalSystem. The other nulls mean no load group, no tag, no
    // dependencies and no password.
    base::ScopedServiceHandle service(CreateServiceW(
        manager.get(), kAgentServiceName, kDisplayName, access, SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
        SERVICE_ERROR_NORMAL, commandLine.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    bool updated = false;
    // The last error must be read straight after CreateServiceW. Anything but ERROR_SERVICE_EXISTS
    // leaves the handle empty and ends in the failure message below.
    if (!service && GetLastError() == ERROR_SERVICE_EXISTS) {
        // Installed before: take the new executable and configuration.
        service.reset(OpenServiceW(manager.get(), kAgentServiceName, access));
        // Null arguments here mean "leave unchanged", so an account set by hand since the first
        // install is kept. A running service goes on with its old command line until its next
        // start.
        updated = service && ChangeServiceConfigW(service.get(), SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
                                                  SERVICE_ERROR_NORMAL, commandLine.c_str(), nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, kDisplayName);
        if (!updated)
            service.reset();
    }
    if (!service) {
        error = GetLastError();
        SayFailure("サービス ZentrovaAgent を登録できません", "cannot register the service ZentrovaAgent", error);
        return kAgentExitFailed;
    }
    // When this fails the service stays registered, and the next install reaches it through the
    // update branch.
    error = ConfigureService(service.get());
    if (error != ERROR_SUCCESS) {
        SayFailure("サービスの説明と失敗時の再起動を設定できません",
                   "the service's description and restart on failure could not be set", error);
        return kAgentExitFailed;
    }
    const std::string shownLine = utf8::FromWide(commandLine);
    if (base::UserReadsJapanese())
        base::Out().Write(std::string(updated ? "サービス ZentrovaAgent の登録を更新しました"
                                              : "サービス ZentrovaAgent を登録しました") +
                          "（自動開始）: " + shownLine + "\n開始するには: sc start ZentrovaAgent\n");
    else
        base::Out().Write(std::string(updated ? "updated" : "installed") +
                          " the service ZentrovaAgent (automatic start): " + shownLine +
                          "\nStart it with: sc start ZentrovaAgent\n");
    return kAgentExitOk;
}

// Stops the service if it runs, deletes it, then removes its event source. Failing to open the
// manager, to open the service or to delete it ends with kAgentExitFailed; a slow stop or a
// leftover event source is only reported.
int UninstallService(const AgentOptions&)
{
    const base::ScopedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) {
        const DWORD error = GetLastError();
        SayFailure(kCannotOpenManager, kCannotOpenManagerEnglish, error);
        return kAgentExitFailed;
    }
    const base::ScopedServiceHandle service(
        OpenServiceW(manager.get(), kAgentServiceName, SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
    if (!service) {
        const DWORD error = GetLastError();
        // An event source can remain without its service, so it is removed here too. Its result is
        // dropped, because the failure to open the service is what gets reported.
        agent::RemoveEventSource(agent::kEventSourceName);
        SayFailure("サービス ZentrovaAgent を開けません", "the service ZentrovaAgent cannot be opened", error);
        return kAgentExitFailed;
    }
    SERVICE_STATUS status = {};
    if (QueryServiceStatus(service.get(), &status) && status.dwCurrentState != SERVICE_STOPPED) {
        // The result is not checked: a service that is already stopping refuses the request, yet
        // the wait below still sees it end.
        ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
        if (!WaitUntilStopped(service.get()))
            Say(base::InUserLanguage("サービスが 30 秒以内に停止しませんでした。停止したときに削除されます",
                                     "the service did not stop within 30 s; it is removed when it ends"));
    }
    // Deletion only marks a service that is still running; the manager removes it once it has
    // stopped and its open handles are closed. That is why a timed-out wait does not end the
    // command.
    if (!DeleteService(service.get())) {
        const DWORD error = GetLastError();
        SayFailure("サービス ZentrovaAgent を削除できません", "cannot remove the service ZentrovaAgent", error);
        return kAgentExitFailed;
    }
    // Comes after the deletion, so a service that could not be deleted keeps its event source.
    const LONG error = agent::RemoveEventSource(agent::kEventSourceName);
    if (error != ERROR_SUCCESS)
        SayFailure("イベントログのソース ZentrovaAgent の登録が残っています",
                   "the event log source ZentrovaAgent stays registered", static_cast<DWORD>(error));
    base::Out().Write(base::InUserLanguage(
        "サービス ZentrovaAgent を削除しました（設定ファイルのアクセス制限はそのままです）\n",
        "removed the service ZentrovaAgent (the configuration file keeps its restricted access)\n"));
    return kAgentExitOk;
}
