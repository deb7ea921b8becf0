// The agent as a Windows service: the service manager's dispatcher, the
// service's main function and its control handler. A stop or a shutdown sets
// one event; the agent's run loop waits on it between its steps and ends
// cleanly (workers stopped, endpoint closed) before the service reports
// itself stopped.
#include "ServiceMain.h"

#include <windows.h>

#include <string>

#include "AgentConfigFile.h"
#include "AgentRun.h"
#include "EventLog.h"
#include "ExeFolder.h"
#include "ScopedHandle.h"
#include "SdkLibrary.h"
#include "ServiceCommands.h"
#include "Utf8.h"

namespace {

// The service manager calls ServiceMain and the control handler without a
// pointer of ours for ServiceMain, so the one service's state is here. Set
// before the dispatcher starts, read on the service's threads.
struct ServiceState {
    const AgentOptions* options = nullptr;
    SERVICE_STATUS_HANDLE statusHandle = nullptr;
    base::ScopedHandle stop;  // manual reset: once asked, every wait sees it
    int exitCode = kAgentExitOk;
};
ServiceState g_service;

void ReportStatus(DWORD state, DWORD exitCode = NO_ERROR, DWORD serviceExitCode = 0, DWORD waitHint = 0)
{
    static DWORD checkPoint = 1;
    SERVICE_STATUS status = {};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = state;
    status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
    status.dwWin32ExitCode = exitCode;
    status.dwServiceSpecificExitCode = serviceExitCode;
    status.dwWaitHint = waitHint;
    status.dwCheckPoint = (state == SERVICE_RUNNING || state == SERVICE_STOPPED) ? 0 : checkPoint++;
    SetServiceStatus(g_service.statusHandle, &status);
}

DWORD WINAPI ControlHandler(DWORD control, DWORD, void*, void*)
{
    switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
        // The workers end after at most their current library call (10 s).
        ReportStatus(SERVICE_STOP_PENDING, NO_ERROR, 0, 20000);
        SetEvent(g_service.stop.get());
        return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
        return NO_ERROR;
    default:
        return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

bool Missing(const std::wstring& path)
{
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// What an administrator must provide before the service can run (the
// package registers it without either); empty when both are there. Any other
// trouble with the files is the run's to report.
std::wstring WhatIsMissing(const AgentOptions& options)
{
    const std::wstring config = agent::ConfigPathOf(options);
    if (Missing(config)) {
        return L"not started: no configuration " + config +
               L". Write it (zentrova-agent check shows what it understood), then start the service: sc start "
               L"ZentrovaAgent";
    }
    const std::wstring library = base::ExeFolder() + sdk::CSdkLibrary::kFileName;
    if (Missing(library)) {
        return L"not started: no device library " + library +
               L". Copy the vendor's HCNetSDK.dll and the DLLs that come with it beside zentrova-agent.exe, then start "
               L"the service: sc start ZentrovaAgent";
    }
    return L"";
}

void WINAPI ServiceMain(DWORD, LPWSTR*)
{
    g_service.statusHandle = RegisterServiceCtrlHandlerExW(kAgentServiceName, ControlHandler, nullptr);
    if (g_service.statusHandle == nullptr)
        return;
    ReportStatus(SERVICE_START_PENDING, NO_ERROR, 0, 10000);

    const agent::CEventLog log;
    // Said once, and stopped without an error: restart on failure acts only
    // on an error, so it never repeats this.
    const std::wstring missing = WhatIsMissing(*g_service.options);
    if (!missing.empty()) {
        agent::EventEntry entry = agent::MessageEntry(missing);
        entry.type = EVENTLOG_WARNING_TYPE;
        log.Report(entry);
        ReportStatus(SERVICE_STOPPED);
        return;
    }
    ReportStatus(SERVICE_RUNNING);
    g_service.exitCode = agent::RunAgentUntil(
        *g_service.options, [](unsigned ms) { return WaitForSingleObject(g_service.stop.get(), ms) == WAIT_OBJECT_0; },
        [&log](const std::string& line) { log.Say(utf8::ToWide(line)); });

    // An agent that ended by itself (a bad configuration, a listen address in
    // use) ends with its own code, so that the failure actions restart it.
    if (g_service.exitCode == kAgentExitOk)
        ReportStatus(SERVICE_STOPPED);
    else
        ReportStatus(SERVICE_STOPPED, ERROR_SERVICE_SPECIFIC_ERROR, static_cast<DWORD>(g_service.exitCode));
}

}  // namespace

bool RunAsServiceIfStartedByServiceManager(const AgentOptions& options)
{
    if (!options.service)
        return false;
    g_service.options = &options;
    g_service.stop.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!g_service.stop)
        return false;
    wchar_t name[] = L"ZentrovaAgent";  // the table takes a writable name
    static_assert(sizeof(name) == sizeof(kAgentServiceName), "the service's one name");
    const SERVICE_TABLE_ENTRYW table[] = {{name, ServiceMain}, {nullptr, nullptr}};
    // `run --service` typed at a console: on Windows the dispatcher fails at
    // once (ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) and `run` goes on in the
    // foreground.
    return StartServiceCtrlDispatcherW(table) != FALSE;
}
