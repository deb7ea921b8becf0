// The port monitor's worker thread: every library call of the monitor runs
// here. It logs in once with the values taken when the monitor opened, scans
// the model's ports in order at the chosen interval, restarts a port when
// asked and then polls each restarted port every second until its link is
// back (or two minutes pass). Results wait in the
// worker's queue; a posted message that carries nothing tells the window to
// take them, so a report is never owned by a message that may be lost.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "SwitchError.h"
#include "MonitorHistory.h"
#include "ScopedHandle.h"
#include "SdkLibrary.h"
#include "SwitchScanner.h"

namespace monitor {

// The values taken from the main dialog at opening. The password is wiped
// when the copy is destroyed.
struct MonitorConnection {
    std::wstring address;
    int32_t tcpPort = 0;
    std::wstring user;
    std::wstring password;
    int ports = 4;

    MonitorConnection() = default;
    MonitorConnection(const MonitorConnection& other) = default;
    MonitorConnection& operator=(const MonitorConnection& other) = default;
    ~MonitorConnection();
};

// To the window: reports wait in the worker's queue (TakeReports). It carries
// no pointer: a message that is never delivered loses nothing.
constexpr UINT WM_MONITOR_REPORTS = WM_APP + 0x101;

// Counts the reports alive in the process, so that tests can see that every
// report is freed whatever became of the window.
struct ReportCounter {
    ReportCounter();
    ReportCounter(const ReportCounter&);
    ReportCounter& operator=(const ReportCounter&) = default;
    ~ReportCounter();
    static long Live();
};

struct ScanReport {
    LocalTime time;
    DWORD durationMs = 0;
    bool fullScan = true;                    // false: the ports watched after a restart
    std::vector<device::PortReading> ports;  // every port queried, in order (a port that failed, its stale look)
    std::wstring error;                      // "message(code)" of the first failure; empty when none
    device::SwitchError failure;             // the first failure itself, for the journal
    bool failed = false;                     // ended early: no login, or the login was lost
    bool unreachable = false;                // and the switch did not answer (connect failure, time-out)
    ReportCounter counter;
};

struct RestartReport {
    LocalTime time;
    uint64_t steadyMs = 0;  // GetTickCount64 at the switch's answer
    int32_t port = 0;
    bool accepted = false;
    std::wstring error;
    device::SwitchError failure;
    ReportCounter counter;
};

using MonitorReport = std::variant<ScanReport, RestartReport>;

class CMonitorWorker {
public:
    // `api` is copied: it belongs to a started library that the owner keeps
    // started until the thread has ended (or the bounded wait gave up).
    CMonitorWorker(const sdk::SdkApi& api, HWND target, const MonitorConnection& connection, int intervalSeconds);
    ~CMonitorWorker();
    CMonitorWorker(const CMonitorWorker&) = delete;
    CMonitorWorker& operator=(const CMonitorWorker&) = delete;

    bool Start();
    void SetInterval(int seconds);
    void RequestRestart(int port);
    // The reports since the last take, oldest first (window thread).
    std::vector<MonitorReport> TakeReports();
    // Returns at once; the thread ends after at most its current library call
    // (with the project's library at most 10 s). Reports not yet taken are
    // freed here, and any made later are freed by the worker.
    void Stop();
    // True when the thread has ended within `ms`.
    bool Wait(DWORD ms) const;

private:
    struct Shared;
    static DWORD WINAPI ThreadProc(void* parameter);

    std::shared_ptr<Shared> m_shared;
    base::ScopedHandle m_thread;
};

}  // namespace monitor
