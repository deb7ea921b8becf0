// The main dialog's one port monitor: opens it, brings it forward, closes it,
// and at the end waits (bounded) for the workers of every monitor it opened,
// telling its owner whether the library may be stopped.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "MonitorWorker.h"

namespace monitor {

class CMonitorWindow;

class CPortMonitor {
public:
    // A stopped worker is in at most one library call, and the project's
    // library returns within 10 s per call (its kCallDeadlineMs, which holds
    // the connect's 3 s and the 5 s idle time-outs); 5 s more for the thread
    // to end. A replacement library may take longer: see CloseAndWait.
    static constexpr DWORD kExitWaitMs = 15000;

    CPortMonitor();
    // Closes the monitor; waits for nothing. The owner of the library calls
    // CloseAndWait before it stops the library.
    ~CPortMonitor();
    CPortMonitor(const CPortMonitor&) = delete;
    CPortMonitor& operator=(const CPortMonitor&) = delete;

    HWND Window() const;
    // Restores and activates the open monitor; false when none is open.
    bool BringForward() const;
    // Opens a monitor owned by `owner`; `api` belongs to a started library
    // that stays started until this object is destroyed.
    bool Open(HWND owner, const sdk::SdkApi& api, const MonitorConnection& connection);
    // Returns at once; the worker ends by itself. The window object lives on
    // while one of its handlers waits in a box or a dialog.
    void Close();
    // True when every worker has ended within `ms` in all.
    bool WaitForWorkers(DWORD ms);
    // Close, then WaitForWorkers(ms), for the tool's exit. False: a worker is
    // still inside the library after the bound, and the library must stay
    // loaded (neither cleaned up nor freed). Nothing is waited for again.
    bool CloseAndWait(DWORD ms = kExitWaitMs);

private:
    // Frees the closed windows whose handlers have all left their boxes and
    // dialogs.
    void FreeClosedWindows();

    std::unique_ptr<CMonitorWindow> m_window;
    // Closed windows, kept until none of their handlers is below a modal
    // loop any more: one closed from inside its own box would otherwise be
    // freed under its handler. Their data went with the window.
    std::vector<std::unique_ptr<CMonitorWindow>> m_closed;
    std::vector<std::shared_ptr<CMonitorWorker>> m_workers;
};

}  // namespace monitor
