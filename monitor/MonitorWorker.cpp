#include "MonitorWorker.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "HubClient.h"
#include "PortScan.h"
#include "RestartWatch.h"
#include "WindowsTime.h"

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
    SdkApi api;
    HWND target;
    MonitorConnection connection;
    std::atomic<int> intervalSeconds;
    std::atomic<bool> stop{false};
    base::ScopedHandle wake;
    std::mutex mutex;  // restarts, reports, wakePending and a stop's effect on them
    std::vector<int> restarts;
    std::vector<MonitorReport> reports;
    bool wakePending = false;  // a WM_MONITOR_REPORTS is on its way

    Shared(const SdkApi& a, HWND t, const MonitorConnection& c, int interval)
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

CMonitorWorker::CMonitorWorker(const SdkApi& api, HWND target, const MonitorConnection& connection, int intervalSeconds)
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
    CHubClient client(shared.api);
    bool loggedIn = false;
    // The same watches as the window's, fed with the same answers: a port is
    // polled every second exactly while its watch waits.
    CRestartWatches watches;
    // Per port (index 0 unused): when it was last queried, by a full scan or
    // a watch poll. A watch poll comes at least a second after the port's
    // last query, so the two never read a port twice in one moment.
    std::vector<ULONGLONG> lastRead(static_cast<size_t>(connection.ports) + 1, 0);

    auto ensureLogin = [&]() {
        if (!loggedIn)
            loggedIn = client.Login(connection.address.c_str(), connection.tcpPort, connection.user.c_str(),
                                    connection.password.c_str());
        return loggedIn;
    };

    // Queries `ports` in order, each on its own: a port that fails is
    // reported as failed and the next one is asked; only a failure that ends
    // the login, or a switch gone in the middle of the scan, ends the scan
    // (AfterPortFailure).
    auto scan = [&](const std::vector<int>& ports, bool fullScan) {
        ULONGLONG start = GetTickCount64();
        ScanReport report;
        report.fullScan = fullScan;
        // Asked for now even when the login fails: a watched port waits its
        // second before the next try.
        for (int port : ports)
            lastRead[static_cast<size_t>(port)] = start;
        auto fail = [&](const HubError& failure) {
            if (report.error.empty()) {
                report.error = failure.Text();
                report.failure = failure;
            }
        };
        if (ensureLogin()) {
            int lastAnswered = 0;  // the last port of this scan that answered
            for (size_t i = 0; i < ports.size() && !shared.stop; ++i) {
                PortReport answer;
                answer.port = ports[i];
                answer.answered = client.GetPortState(answer.port, answer.status);
                answer.time = LocalTimeNow();
                answer.steadyMs = GetTickCount64();
                lastRead[static_cast<size_t>(answer.port)] = answer.steadyMs;
                if (answer.answered) {
                    watches.Observe(answer.port, answer.status.linkState, MomentOf(answer.time, answer.steadyMs));
                    report.ports.push_back(answer);
                    lastAnswered = answer.port;
                    continue;
                }
                answer.failure = client.LastError();
                fail(answer.failure);
                report.ports.push_back(answer);
                if (shared.stop)
                    break;
                const ScanVerdict verdict = AfterPortFailure(client, answer.failure, lastAnswered);
                if (verdict.askedAgain)
                    lastRead[static_cast<size_t>(lastAnswered)] = GetTickCount64();
                if (verdict.ends) {
                    loggedIn = false;
                    report.failed = true;
                    report.unreachable = SwitchNotReached(verdict.ending);
                    break;
                }
            }
        } else {
            fail(client.LastError());
            report.failed = true;
            report.unreachable = SwitchNotReached(client.LastError());
        }
        report.time = LocalTimeNow();
        report.durationMs = static_cast<DWORD>(GetTickCount64() - start);
        shared.Post(std::move(report));
    };

    std::vector<int> allPorts;
    for (int port = 1; port <= connection.ports; ++port)
        allPorts.push_back(port);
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
            bool ready = ensureLogin();
            if (shared.stop)
                break;
            report.accepted = ready && client.RestartPort(port);
            if (!report.accepted) {
                report.error = client.LastError().Text();
                report.failure = client.LastError();
                if (LoginLost(client.LastError()))
                    loggedIn = false;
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
        std::vector<int> duePolls;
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
