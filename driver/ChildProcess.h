// A program started as a child process; ended with the object unless it has
// ended by itself, so that a failed test or run leaves nothing behind.
#pragma once

#include <windows.h>

#include <string>

#include "ScopedHandle.h"

namespace driver {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Terminate(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `exe` with no arguments, in `folder` (empty: this process's
    // working folder). On failure GetLastError() tells why.
    bool Start(const std::wstring& exe, const std::wstring& folder = std::wstring());

    HANDLE Handle() const { return m_process.get(); }
    DWORD Id() const { return m_pid; }
    bool HasEnded() const;
    // True when the process has ended within `timeoutMs`; its exit code in `code`.
    bool WaitForEnd(DWORD timeoutMs, DWORD& code) const;
    // Ends the process if it still runs, and forgets it.
    void Terminate(UINT exitCode = kTerminatedCode);

    static constexpr UINT kTerminatedCode = 99;

private:
    base::ScopedHandle m_process;
    DWORD m_pid = 0;
};

}  // namespace driver
