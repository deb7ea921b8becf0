#include "ChildProcess.h"

namespace driver {

bool ChildProcess::Start(const std::wstring& exe, const std::wstring& folder)
{
    Terminate();
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return false;
    CloseHandle(info.hThread);
    m_process = info.hProcess;
    m_pid = info.dwProcessId;
    return true;
}

bool ChildProcess::HasEnded() const
{
    return !m_process || WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0;
}

bool ChildProcess::WaitForEnd(DWORD timeoutMs, DWORD& code) const
{
    if (!m_process || WaitForSingleObject(m_process, timeoutMs) != WAIT_OBJECT_0)
        return false;
    return GetExitCodeProcess(m_process, &code) != FALSE;
}

void ChildProcess::Terminate(UINT exitCode)
{
    if (!m_process)
        return;
    if (!HasEnded()) {
        TerminateProcess(m_process, exitCode);
        WaitForSingleObject(m_process, 10000);
    }
    CloseHandle(m_process);
    m_process = nullptr;
    m_pid = 0;
}

}  // namespace driver
