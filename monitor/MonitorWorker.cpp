#include "MonitorWorker.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "RestartWatch.h"
#include "SwitchScanner.h"
#include "WindowsTime.h"

namespace monitor {

MonitorConnection::~MonitorConnection()
{
    if (!password.empty())
        SecureZeroMemory(&password[0], password.size() * sizeof(wchar_t));
}

namespace {
std::atomic<long> g_liveReports{0};
}  // namespace

ReportCounter::ReportCounter()
{
    ++g_liveReports;
}

ReportCounter::ReportCounter(const ReportCounter&)
{
    ++g_liveReports;
}

ReportCounter::~ReportCounter()
{
    --g_liveReports;
}

long ReportCounter::Live()
{
    return g_liveReports;
}

struct CMonitorWorker::Shared {
    sdk::SdkApi api;
    HWND target;
    MonitorConnection connection;
    std::atomic<int> intervalSeconds;
    std::atomic<bool> stop{false};
    base::ScopedHandle wake;
    std::mutex mutex;  // restarts, reports, wakePending and a stop's effect on them
    std::vector<int> restarts;
    std::vector<MonitorReport> reports;
    bool wakePending = false;  // a WM_MONITOR_REPORTS is on its way

    Shared(const sdk::SdkApi& a, HWND t, const MonitorConnection& c, int interval)
        : api(a), target(t), connection(c), intervalSeconds(interval),
          wake(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
    }

    // Queues a report and wakes the window. After Stop the report is freed
    // here; a wake-up that cannot be posted leaves it queued for the next
    // one, or for Stop to free.
    template <typename Report> void Post(Report&& report)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stop)
            return;
        reports.emplace_back(std::forward<Report>(report));
        if (!wakePending)
            wakePending = PostMessageW(target, WM_MONITOR_REPORTS, 0, 0) != FALSE;
    }
};

CMonitorWorker::CMonitorWorker(const sdk::SdkApi& api, HWND target, const MonitorConnection& connection,
                               int intervalSeconds)
    : m_shared(std::make_shared<Shared>(api, target, connection, intervalSeconds))
{
}

CMonitorWorker::~CMonitorWorker()
{
    Stop();
}

bool CMonitorWorker::Start()
{
    // The thread holds its own reference: it may outlive this object.
    auto* reference = new std::shared_ptr<Shared>(m_shared);
    m_thread.reset(CreateThread(nullptr, 0, &CMonitorWorker::ThreadProc, reference, 0, nullptr));
    if (!m_thread)
        delete reference;
    return static_cast<bool>(m_thread);
}

void CMonitorWorker::SetInterval(int seconds)
{
    m_shared->intervalSeconds = seconds;
    SetEvent(m_shared->wake.get());
}

void CMonitorWorker::RequestRestart(int port)
{
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->restarts.push_back(port);
    }
    SetEvent(m_shared->wake.get());
}

std::vector<MonitorReport> CMonitorWorker::TakeReports()
{
    std::vector<MonitorReport> taken;
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    taken.swap(m_shared->reports);
    m_shared->wakePending = false;
    return taken;
}

void CMonitorWorker::Stop()
{
    std::vector<MonitorReport> dropped;
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stop = true;
        dropped.swap(m_shared->reports);
    }
    SetEvent(m_shared->wake.get());
}

bool CMonitorWorker::Wait(DWORD ms) const
{
    return !m_thread || WaitForSingleObject(m_thread.get(), ms) == WAIT_OBJECT_0;
}

namespace {

constexpr ULONGLONG kSecondMs = 1000;

WatchMoment MomentOf(const LocalTime& time, uint64_t steadyMs)
{
    return WatchMoment{time.localSeconds, steadyMs};
}

}  // namespace

DWORD WINAPI CMonitorWorker::ThreadProc(void* parameter)
{
    std::unique_ptr<std::shared_ptr<Shared>> reference(static_cast<std::shared_ptr<Shared>*>(parameter));
    Shared& shared = **reference;
    const MonitorConnection& connection = shared.connection;
    device::SwitchLogin login;
    login.address = connection.address;
    login.tcpPort = connection.tcpPort;
    login.user = connection.user;
    login.password = connection.password;
    device::CSwitchScanner scanner(shared.api, std::move(login));
    const auto stopping = [&shared]() { return shared.stop.load(); };
    // The same watches as the window's, fed with the same answers: a port is
    // polled every second exactly while its watch waits.
    CRestartWatches watches;
    // Per port (index 0 unused): when it was last queried, by a full scan or
    // a watch poll. A watch poll comes at least a second after the port's
    // last query, so the two never read a port twice in one moment.
    std::vector<ULONGLONG> lastRead(static_cast<size_t>(connection.ports) + 1, 0);

    // The scanner's rule: a port that fails is reported as failed and the
    // next one is asked; only a lost login, or a switch gone in the middle of
    // the scan, ends it.
    auto scan = [&](const std::vector<int32_t>& ports, bool fullScan) {
        const ULONGLONG start = GetTickCount64();
        // Asked for now even when the login fails: a watched port waits its
        // second before the next try.
        for (int32_t port : ports)
            lastRead[static_cast<size_t>(port)] = start;
        device::ScanOutcome outcome = scanner.Scan(ports, stopping);
        ScanReport report;
        report.fullScan = fullScan;
        for (device::PortReading& reading : outcome.ports) {
            lastRead[static_cast<size_t>(reading.port)] = reading.steadyMs;
            if (reading.answered)
                watches.Observe(reading.port, reading.status.linkState, MomentOf(reading.time, reading.steadyMs));
            report.ports.push_back(std::move(reading));
        }
        if (outcome.askedAgain != 0)
            lastRead[static_cast<size_t>(outcome.askedAgain)] = outcome.askedAgainMs;
        if (outcome.firstFailure.kind != device::SwitchError::kNone) {
            report.error = outcome.firstFailure.Text();
            report.failure = outcome.firstFailure;
        }
        report.failed = outcome.ended;
        report.unreachable = outcome.unreachable;
        report.time = LocalTimeNow();
        report.durationMs = static_cast<DWORD>(GetTickCount64() - start);
        shared.Post(std::move(report));
    };

    const std::vector<int32_t> allPorts = device::AllPorts(connection.ports);
    // No port is asked twice within a second, so that no two samples of a
    // port share a moment: a scan waits (at most a second) for the ports
    // polled just before it, and a watched port is polled only while the
    // scan is not yet due (`nominal`), so that polls never hold it back again.
    auto scanDue = [&](ULONGLONG nominal) {
        ULONGLONG due = nominal;
        for (int port = 1; port <= connection.ports; ++port)
            due = std::max(due, lastRead[static_cast<size_t>(port)] + kSecondMs);
        return due;
    };
    auto pollDue = [&](int port, ULONGLONG nominal) {
        const ULONGLONG due = lastRead[static_cast<size_t>(port)] + kSecondMs;
        return watches.Watching(port) && due < nominal ? due : ~0ULL;
    };

    ULONGLONG lastScan = 0;
    bool scanned = false;
    while (!shared.stop) {
        std::vector<int> restarts;
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            restarts.swap(shared.restarts);
        }
        for (int port : restarts) {
            if (shared.stop)
                break;
            RestartReport report;
            report.port = port;
            // Stop is checked between the login and the restart, so that a
            // stopped worker is in at most one library call.
            const bool ready = scanner.LogIn();
            if (shared.stop)
                break;
            report.accepted = ready && scanner.RestartPort(port);
            if (!report.accepted) {
                report.error = scanner.LastError().Text();
                report.failure = scanner.LastError();
            }
            report.time = LocalTimeNow();
            report.steadyMs = GetTickCount64();
            if (report.accepted && port >= 1 && port <= connection.ports) {
                watches.Start(port, MomentOf(report.time, report.steadyMs));
                // Its first poll a second after the restart.
                lastRead[static_cast<size_t>(port)] = report.steadyMs;
            }
            shared.Post(std::move(report));
        }

        ULONGLONG now = GetTickCount64();
        watches.Tick(WatchMoment{LocalTimeNow().localSeconds, now});
        const ULONGLONG nominal = lastScan + static_cast<ULONGLONG>(shared.intervalSeconds.load()) * 1000ULL;
        std::vector<int32_t> duePolls;
        for (int port = 1; port <= connection.ports; ++port)
            if (pollDue(port, nominal) <= now)
                duePolls.push_back(port);
        if (!shared.stop && (!scanned || now >= scanDue(nominal))) {
            lastScan = now;
            scanned = true;
            scan(allPorts, true);
        } else if (!shared.stop && !duePolls.empty()) {
            scan(duePolls, false);
        }

        now = GetTickCount64();
        const ULONGLONG next = lastScan + static_cast<ULONGLONG>(shared.intervalSeconds.load()) * 1000ULL;
        ULONGLONG due = scanDue(next);
        for (int port = 1; port <= connection.ports; ++port)
            due = std::min(due, pollDue(port, next));
        DWORD wait = due > now ? static_cast<DWORD>(due - now) : 0;
        WaitForSingleObject(shared.wake.get(), wait);
    }
    return 0;
}

}  // namespace monitor
