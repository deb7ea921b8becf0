// The package's custom action FinishAgent, run by Windows Installer after it
// registered the agent's service (deferred, as LocalSystem): quotes the
// service's command line, copies the configuration named by AGENTCONFIG
// beside the agent (only when there is none) and restricts it, and starts
// the service when it has a configuration and a device library. Each step is
// said in the installation log.
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <string>
#include <vector>

#include "ConfigAccess.h"
#include "ScopedHandle.h"
#include "SdkLibrary.h"

namespace {

constexpr wchar_t kServiceName[] = L"ZentrovaAgent";
constexpr wchar_t kAgentName[] = L"zentrova-agent.exe";
constexpr wchar_t kConfigName[] = L"Zentrova.agent.ini";
// How long the action waits for the started service to say it runs.
constexpr ULONGLONG kStartWaitMs = 30000;

void Log(MSIHANDLE install, const std::wstring& text)
{
    const MSIHANDLE record = MsiCreateRecord(0);
    if (record == 0)
        return;
    MsiRecordSetStringW(record, 0, (L"FinishAgent: " + text).c_str());
    MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
    MsiCloseHandle(record);
}

std::wstring CustomActionData(MSIHANDLE install)
{
    DWORD length = 0;
    wchar_t none[1] = L"";
    if (MsiGetPropertyW(install, L"CustomActionData", none, &length) != ERROR_MORE_DATA)
        return L"";
    std::vector<wchar_t> data(length + 1);
    length = static_cast<DWORD>(data.size());
    if (MsiGetPropertyW(install, L"CustomActionData", data.data(), &length) != ERROR_SUCCESS)
        return L"";
    return std::wstring(data.data(), length);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A full path: the action's working folder is not the administrator's.
bool IsFullPath(const std::wstring& path)
{
    return (path.size() > 2 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
           (path.size() > 1 && path[0] == L'\\' && path[1] == L'\\');
}

std::wstring ErrorText(DWORD error)
{
    return L"Windows error " + std::to_wstring(error);
}

// Waits until the service has left its start; true when it runs.
bool WaitUntilRunning(SC_HANDLE service)
{
    const ULONGLONG deadline = GetTickCount64() + kStartWaitMs;
    SERVICE_STATUS status = {};
    while (QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_START_PENDING &&
           GetTickCount64() < deadline)
        Sleep(250);
    return status.dwCurrentState == SERVICE_RUNNING;
}

}  // namespace

// CustomActionData: "<INSTALLDIR>|<AGENTCONFIG>" (a path holds no '|').
extern "C" __declspec(dllexport) UINT __stdcall FinishAgent(MSIHANDLE install)
{
    const std::wstring data = CustomActionData(install);
    const size_t bar = data.find(L'|');
    if (bar == std::wstring::npos || bar == 0) {
        Log(install, L"no installation folder in the action's data");
        return ERROR_INSTALL_FAILURE;
    }
    std::wstring folder = data.substr(0, bar);
    if (folder.back() != L'\\')
        folder += L'\\';
    const std::wstring given = data.substr(bar + 1);
    const std::wstring agent = folder + kAgentName;
    const std::wstring config = folder + kConfigName;

    const base::ScopedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    const base::ScopedServiceHandle service(
        manager
            ? OpenServiceW(manager.get(), kServiceName, SERVICE_CHANGE_CONFIG | SERVICE_START | SERVICE_QUERY_STATUS)
            : nullptr);
    if (!service) {
        Log(install, std::wstring(L"the service ZentrovaAgent cannot be opened: ") + ErrorText(GetLastError()));
        return ERROR_INSTALL_FAILURE;
    }
    // The full path in quotes, so that no C:\Program.exe is started in its
    // place (Windows Installer may write it without them).
    const std::wstring commandLine = L"\"" + agent + L"\" run --service --config \"" + config + L"\"";
    if (!ChangeServiceConfigW(service.get(), SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE,
                              commandLine.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
        Log(install, L"the service's command line cannot be set: " + ErrorText(GetLastError()));
        return ERROR_INSTALL_FAILURE;
    }
    Log(install, L"the service's command line: " + commandLine);

    if (!given.empty()) {
        if (!IsFullPath(given) || !Exists(given)) {
            Log(install, L"AGENTCONFIG must name an existing file by its full path: " + given);
            return ERROR_INSTALL_FAILURE;
        }
        if (Exists(config)) {
            Log(install, L"kept the existing " + config + L" (" + given + L" not copied)");
        } else if (!CopyFileW(given.c_str(), config.c_str(), TRUE)) {
            Log(install, L"cannot copy " + given + L" to " + config + L": " + ErrorText(GetLastError()));
            return ERROR_INSTALL_FAILURE;
        } else {
            Log(install, L"copied " + given + L" to " + config);
        }
        const DWORD error = agent::RestrictToAdministrators(config);
        if (error != ERROR_SUCCESS) {
            Log(install, L"cannot restrict " + config + L" to Administrators and SYSTEM: " + ErrorText(error));
            return ERROR_INSTALL_FAILURE;
        }
        Log(install, L"restricted " + config + L" to Administrators and SYSTEM");
    }

    if (!Exists(config)) {
        Log(install, L"the service ZentrovaAgent is registered, not started: no configuration " + config +
                         L" (write it, then: sc start ZentrovaAgent)");
        return ERROR_SUCCESS;
    }
    const std::wstring library = folder + sdk::CSdkLibrary::kFileName;
    if (!Exists(library)) {
        Log(install, L"the service ZentrovaAgent is registered, not started: no device library " + library +
                         L" (copy the vendor's HCNetSDK.dll and its DLLs there, then: sc start ZentrovaAgent)");
        return ERROR_SUCCESS;
    }
    // A service that does not start leaves the installation as it is: the
    // service's own event log entry says why.
    if (!StartServiceW(service.get(), 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
        Log(install, L"the service ZentrovaAgent did not start: " + ErrorText(GetLastError()));
        return ERROR_SUCCESS;
    }
    Log(install, WaitUntilRunning(service.get()) ? L"started the service ZentrovaAgent"
                                                 : L"the service ZentrovaAgent was started but does not run");
    return ERROR_SUCCESS;
}
