#include "MonitorWorker.h"

#include <atomic>
#include <mutex>

#include "HubClient.h"
#include "WindowsTime.h"

MonitorConnection::~MonitorConnection()
{
    if (!password.empty())
        SecureZeroMemory(&password[0], password.size() * sizeof(wchar_t));
}

struct CMonitorWorker::Shared {
    SdkApi api;
    HWND target;
    MonitorConnection connection;
    std::atomic<int> intervalSeconds;
    std::atomic<bool> stop{false};
    dlg::ScopedHandle wake;
    std::mutex mutex;
    std::vector<int> restarts;

    Shared(const SdkApi& a, HWND t, const MonitorConnection& c, int interval)
        : api(a), target(t), connection(c), intervalSeconds(interval),
          wake(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
    }

    template <typename Report> void Post(UINT message, Report* report)
    {
        // A report the window will never see is freed here.
        if (stop || !PostMessageW(target, message, 0, reinterpret_cast<LPARAM>(report)))
            delete report;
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

void CMonitorWorker::Stop()
{
    m_shared->stop = true;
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
        auto* report = new ScanReport;
        report->fullScan = fullScan;
        if (ensureLogin()) {
            for (int port = first; port <= last && !shared.stop; ++port) {
                PortReport answer;
                answer.port = port;
                if (client.GetPortState(port, answer.status)) {
                    report->ports.push_back(answer);
                    continue;
                }
                if (report->error.empty())
                    report->error = client.LastError().Text();
                if (LoginLost(client.LastError())) {
                    loggedIn = false;
                    break;
                }
            }
        } else {
            report->error = client.LastError().Text();
        }
        report->time = LocalTimeNow();
        report->durationMs = static_cast<DWORD>(GetTickCount64() - start);
        shared.Post(WM_MONITOR_SCAN, report);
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
            auto* report = new RestartReport;
            report->port = port;
            report->accepted = ensureLogin() && client.RestartPort(port);
            if (!report->accepted) {
                report->error = client.LastError().Text();
                if (LoginLost(client.LastError()))
                    loggedIn = false;
            }
            report->time = LocalTimeNow();
            if (report->accepted) {
                watchPort = port;
                watchUntil = GetTickCount64() + kRestartWatchSeconds * 1000ULL;
                nextWatch = GetTickCount64() + 1000;
            }
            shared.Post(WM_MONITOR_RESTART, report);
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
