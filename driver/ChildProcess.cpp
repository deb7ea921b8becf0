/*
 * Keeps the handle and id of one started process, polls or waits on that handle, and drops both in
 * Terminate, which Start calls first.
 */
#include "ChildProcess.h"

namespace driver {

bool ChildProcess::Start(const std::wstring& exe, const std::wstring& folder)
{
    Terminate();
    // Quoted so that a path with spaces stays one argument; CreateProcessW needs a writable
    // buffer.
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return false;
    base::ScopedHandle firstThread(info.hThread);  // not needed: closed on return
    m_process.reset(info.hProcess);
    m_pid = info.dwProcessId;
    return true;
}

bool ChildProcess::HasEnded() const
{
    return !m_process || WaitForSingleObject(m_process.get(), 0) == WAIT_OBJECT_0;
}

bool ChildProcess::WaitForEnd(DWORD timeoutMs, DWORD& code) const
{
    if (!m_process || WaitForSingleObject(m_process.get(), timeoutMs) != WAIT_OBJECT_0)
        return false;
    // Read only after the end: a running process would give STILL_ACTIVE (259).
    return GetExitCodeProcess(m_process.get(), &code) != FALSE;
}

void ChildProcess::Terminate(UINT exitCode)
{
    if (!m_process)
        return;
    if (!HasEnded()) {
        TerminateProcess(m_process.get(), exitCode);
        // TerminateProcess returns before the process is gone, so wait up to 10 s.
        WaitForSingleObject(m_process.get(), 10000);
    }
    m_process.reset();
    m_pid = 0;
}

}  // namespace driver
