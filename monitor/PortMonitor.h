// The main dialog's one port monitor: opens it, brings it forward, closes it,
// and at the end waits (bounded) for the workers of every monitor it opened.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "MonitorWorker.h"

class CMonitorWindow;

class CPortMonitor {
public:
    // The library's own time-outs bound one call (connect 3 s, send and
    // receive 5 s each); the exit waits no longer than that.
    static constexpr DWORD kExitWaitMs = 15000;

    CPortMonitor();
    ~CPortMonitor();  // closes the monitor and waits for the workers
    CPortMonitor(const CPortMonitor&) = delete;
    CPortMonitor& operator=(const CPortMonitor&) = delete;

    HWND Window() const;
    // Restores and activates the open monitor; false when none is open.
    bool BringForward() const;
    // Opens a monitor owned by `owner`; `api` belongs to a started library
    // that stays started until this object is destroyed.
    bool Open(HWND owner, const SdkApi& api, const MonitorConnection& connection);
    // Returns at once; the worker ends by itself.
    void Close();
    // True when every worker has ended within `ms` in all.
    bool WaitForWorkers(DWORD ms);

private:
    std::unique_ptr<CMonitorWindow> m_window;
    std::vector<std::shared_ptr<CMonitorWorker>> m_workers;
};
