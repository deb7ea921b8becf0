#include "MonitorWorker.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "HubClient.h"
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
    dlg::ScopedHandle wake;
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

DWORD WINAPI CMonitorWorker::ThreadProc(void* parameter)
{
    std::unique_ptr<std::shared_ptr<Shared>> reference(static_cast<std::shared_ptr<Shared>*>(parameter));
    Shared& shared = **reference;
    const MonitorConnection& connection = shared.connection;
    CHubClient client(shared.api);
    bool loggedIn = false;

    auto ensureLogin = [&]() {
        if (!loggedIn)
            loggedIn = client.Login(connection.address.c_str(), connection.tcpPort, connection.user.c_str(),
                                    connection.password.c_str());
        return loggedIn;
    };

    // Queries `first`..`last` in order; a failure that ends the login ends the scan.
    auto scan = [&](int first, int last, bool fullScan) {
        ULONGLONG start = GetTickCount64();
        ScanReport report;
        report.fullScan = fullScan;
        if (ensureLogin()) {
            for (int port = first; port <= last && !shared.stop; ++port) {
                PortReport answer;
                answer.port = port;
                if (client.GetPortState(port, answer.status)) {
                    answer.time = LocalTimeNow();
                    answer.steadyMs = GetTickCount64();
                    report.ports.push_back(answer);
                    continue;
                }
                if (report.error.empty()) {
                    report.error = client.LastError().Text();
                    report.failure = client.LastError();
                }
                if (LoginLost(client.LastError())) {
                    loggedIn = false;
                    report.failed = true;
                    break;
                }
            }
        } else {
            report.error = client.LastError().Text();
            report.failure = client.LastError();
            report.failed = true;
        }
        report.time = LocalTimeNow();
        report.durationMs = static_cast<DWORD>(GetTickCount64() - start);
        shared.Post(std::move(report));
    };

    ULONGLONG lastScan = 0;
    bool scanned = false;
    int watchPort = 0;
    ULONGLONG watchUntil = 0;
    ULONGLONG nextWatch = 0;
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
            if (report.accepted) {
                watchPort = port;
                watchUntil = GetTickCount64() + kRestartWatchSeconds * 1000ULL;
                nextWatch = GetTickCount64() + 1000;
            }
            shared.Post(std::move(report));
        }

        ULONGLONG now = GetTickCount64();
        ULONGLONG interval = static_cast<ULONGLONG>(shared.intervalSeconds.load()) * 1000ULL;
        if (!shared.stop && (!scanned || now >= lastScan + interval)) {
            lastScan = now;
            scanned = true;
            scan(1, connection.ports, true);
        } else if (!shared.stop && watchPort && now >= nextWatch) {
            nextWatch = now + 1000;
            scan(watchPort, watchPort, false);
            if (now >= watchUntil)
                watchPort = 0;
        }

        now = GetTickCount64();
        ULONGLONG due = lastScan + interval;
        if (watchPort && nextWatch < due)
            due = nextWatch;
        DWORD wait = due > now ? static_cast<DWORD>(due - now) : 0;
        WaitForSingleObject(shared.wake.get(), wait);
    }
    return 0;
}
