/*
 * Runs a thread that alternates between two jobs on a single login: a scan of the switch's ports,
 * and a round of device checks with the restarts they lead to. Run keeps the login, the link
 * states and the watchdog as locals shared by its lambdas, so they need no lock; the snapshot is
 * what other threads read, under m_mutex. Link states read in a scan or during a recovery feed the
 * watchdog, and its events go out through the sink. Stop sets a flag for the loops and an event
 * for the wait, then joins.
 */
#include "SwitchWorker.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "DeviceCheck.h"
#include "HubClient.h"
#include "PortScan.h"
#include "Utf8.h"
#include "Watchdog.h"
#include "WindowsTime.h"

namespace agent {

namespace {

// The steady clock is QueryPerformanceCounter here (a fraction of a
// microsecond under Wine too); GetTickCount64 counts whole milliseconds, and
// 15.6 ms steps on Windows, too coarse for a scan's duration.
double MonotonicSeconds()
{
    using Seconds = std::chrono::duration<double>;
    // The starting point is arbitrary, so only differences between two readings mean anything.
    return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Wall-clock time for the published scan time; durations use MonotonicSeconds, which a change of
// the system clock does not disturb.
double UnixSecondsNow()
{
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    ULARGE_INTEGER ticks{};
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    // 100 ns ticks since 1601-01-01; 11644473600 s from then to 1970.
    return static_cast<double>(ticks.QuadPart) / 1e7 - 11644473600.0;
}

PortSample SampleOf(int port, const std::string& name, const PORT_STATUS& status)
{
    PortSample sample;
    sample.port = port;
    sample.name = name;
    sample.linkState = utf8::FromWide(status.linkState);
    sample.speed = utf8::FromWide(status.speed);
    sample.poePower = utf8::FromWide(status.poePower);
    sample.sendBytes = utf8::FromWide(status.sendBytes);
    sample.recvBytes = utf8::FromWide(status.recvBytes);
    sample.portFailure = utf8::FromWide(status.portFailure);
    return sample;
}

}  // namespace

CSwitchWorker::CSwitchWorker(const SdkApi& api, SwitchConfig config, std::wstring password, int intervalSeconds,
                             bool dryRun, EventSink sink)
    : m_api(api), m_config(std::move(config)), m_password(std::move(password)), m_intervalSeconds(intervalSeconds),
      m_dryRun(dryRun), m_sink(std::move(sink)), m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    // Filled before the thread exists, so without the lock; a Snapshot taken before the first scan
    // already lists the watched ports, their state unknown.
    m_snapshot.name = m_config.name;
    for (const PortConfig& port : m_config.ports) {
        if (port.watch)
            m_snapshot.watched.push_back(WatchSample{port.port, port.name, std::nullopt, 0});
    }
}

CSwitchWorker::~CSwitchWorker()
{
    // The thread must have ended before the wipe: Run logs in with m_password and uses the other
    // members until its last step.
    Stop();
    if (!m_password.empty())
        SecureZeroMemory(&m_password[0], m_password.size() * sizeof(wchar_t));
}

void CSwitchWorker::Start()
{
    // Call at most once: assigning to a std::thread that is still joinable terminates the process,
    // and after Stop the flag and the event stay set, so a new thread would leave its loop at
    // once.
    m_thread = std::thread([this]() { Run(); });
}

void CSwitchWorker::Stop()
{
    // Flag before event, so that a wait woken by the event finds the loop condition already false.
    // The joinable test lets the destructor call Stop again after an explicit one.
    m_stopping = true;
    SetEvent(m_stop.get());
    if (m_thread.joinable())
        m_thread.join();
}

SwitchSnapshot CSwitchWorker::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_snapshot;
}

void CSwitchWorker::Run()
{
    CHubClient client(m_api);
    bool loggedIn = false;
    const std::wstring address = utf8::ToWide(m_config.address);
    const std::wstring user = utf8::ToWide(m_config.user);
    // Logs in only when no login is held, so it goes before each use of the client; after a failed
    // attempt the next call tries again.
    auto ensureLogin = [&]() {
        if (!loggedIn)
            loggedIn = client.Login(address.c_str(), 8000, user.c_str(), m_password.c_str());
        return loggedIn;
    };
    // Drops the login only when the last error means it is lost, so that another kind of failure
    // does not cost a new login.
    auto noteFailure = [&]() {
        if (LoginLost(client.LastError()))
            loggedIn = false;
    };

    auto emit = [&](journal::Kind kind, int port, std::string message, std::optional<double> seconds = std::nullopt,
                    std::optional<int32_t> code = std::nullopt) {
        journal::Event event;
        event.time = LocalTimeNow();
        event.source = journal::Source::kAgent;
        event.switchName = m_config.name;
        event.address = m_config.address;
        event.port = port;
        event.kind = kind;
        event.seconds = seconds;
        event.code = code;
        event.message = std::move(message);
        if (m_sink)
            m_sink(event);
    };
    auto errorCode = [&]() -> std::optional<int32_t> {
        if (client.LastError().kind == HubError::kLibrary)
            return client.LastError().code;
        return std::nullopt;
    };

    std::vector<WatchRule> rules;
    // Points into m_config.ports, which is const and so stays in place while the thread runs.
    std::map<int, const PortConfig*> watched;
    for (const PortConfig& port : m_config.ports) {
        if (port.watch) {
            rules.push_back(WatchRule{port.port, port.everySeconds, port.fails, port.cooldownSeconds, port.maxPerDay});
            watched[port.port] = &port;
        }
    }
    CWatchdog watchdog(std::move(rules), m_dryRun, MonotonicSeconds());

    std::map<int, std::string> links;  // the latest link state seen per port
    std::optional<bool> reachable;     // unknown before the first scan
    bool lastScanOk = false;

    // The first state seen for a port is only remembered, as there is nothing to compare it with.
    // Texts other than up and down are ignored: up, another text, then up gives no event, while up
    // then down gives one.
    auto noteLink = [&](int port, const std::string& state) {
        auto known = links.find(port);
        if (known != links.end() && known->second != state && (state == "up" || state == "down"))
            emit(state == "up" ? journal::Kind::kLinkUp : journal::Kind::kLinkDown, port, "");
        if (state == "up" || state == "down") {
            links[port] = state;
            watchdog.LinkSeen(port, state == "up");
        }
    };

    // A scan cut short by a stop publishes nothing; one cut short by failures is published with up
    // false and the ports read so far.
    auto scan = [&]() {
        double start = MonotonicSeconds();
        SwitchSnapshot result;
        result.name = m_config.name;
        bool complete = false;
        std::wstring failure;
        if (ensureLogin()) {
            complete = true;
            int lastAnswered = 0;  // the last port of this scan that answered
            // The model number serves as the port count: a model of 8 reads ports 1 to 8.
            for (int port = 1; port <= m_config.model; ++port) {
                // The flag, not the event: under Wine each look at an event is
                // a round trip to the Wine server.
                if (m_stopping)
                    return;
                PORT_STATUS status{};
                if (client.GetPortState(port, status)) {
                    const PortConfig* configured = m_config.Port(port);
                    result.ports.push_back(SampleOf(port, configured ? configured->name : "", status));
                    lastAnswered = port;
                    continue;
                }
                // One failed port makes the scan incomplete. The first failure's text is kept,
                // since later ones may only follow from it.
                complete = false;
                if (failure.empty())
                    failure = client.LastError().Text();
                if (m_stopping)
                    return;
                // One port's time-out is that port's trouble, unless the
                // port that answered before it does not answer either.
                if (AfterPortFailure(client, client.LastError(), lastAnswered).ends) {
                    // Makes the next use log in again, and makes this scan count as unanswered
                    // below.
                    loggedIn = false;
                    break;
                }
            }
        } else {
            failure = client.LastError().Text();
        }
        std::optional<int32_t> code = errorCode();
        result.scanned = true;
        result.up = complete;
        result.scanSeconds = MonotonicSeconds() - start;
        result.lastScanUnixSeconds = UnixSecondsNow();
        for (const PortSample& port : result.ports)
            noteLink(port.port, port.linkState);

        // Reachability changes: a scan that lost the login or never had one.
        bool answered = complete || loggedIn;
        // Unknown counts as reachable here, so a failed first scan is recorded, while a good first
        // scan records no return. A scan that missed some ports but kept its login counts as
        // answered: up is false, yet no event is written.
        if (!answered && reachable.value_or(true))
            emit(journal::Kind::kSwitchUnreachable, 0, utf8::FromWide(failure), std::nullopt, code);
        if (answered && reachable.has_value() && !*reachable)
            emit(journal::Kind::kSwitchBack, 0, "");
        reachable = answered;
        lastScanOk = complete;

        // Locked only for the swap, after the events are out, so that neither the switch's answers
        // nor the sink hold up Snapshot. The watch samples are carried over because a scan does
        // not fill them.
        std::lock_guard<std::mutex> lock(m_mutex);
        result.watched = std::move(m_snapshot.watched);
        m_snapshot = std::move(result);
        ++m_changes;
    };

    auto publishWatch = [&]() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (WatchSample& sample : m_snapshot.watched) {
            sample.targetUp = watchdog.TargetUp(sample.port);
            sample.restarts = watchdog.Restarts(sample.port);
            sample.gaveUp = watchdog.GaveUp(sample.port);
        }
        ++m_changes;
    };

    auto watchRound = [&]() {
        std::vector<int> due = watchdog.DueChecks(MonotonicSeconds());
        if (due.empty())
            return;
        std::vector<CheckResult> results;
        for (int port : due) {
            if (watchdog.Recovering(port)) {
                // The link is read each second while the port comes back.
                PORT_STATUS status{};
                if (ensureLogin() && client.GetPortState(port, status))
                    noteLink(port, utf8::FromWide(status.linkState));
                else
                    noteFailure();
            }
            results.push_back(CheckDevice(port, *watched[port]->watch));
        }
        // The clock is read again because the checks take time. Device failures count only while
        // the latest scan read all ports; otherwise the switch may be the cause.
        RoundOutcome outcome = watchdog.Round(MonotonicSeconds(), lastScanOk && reachable.value_or(false), results);
        for (const WatchEvent& event : outcome.events)
            emit(event.kind, event.port, event.message, event.seconds, event.code);
        // A port listed here is in the restarting state and gets no checks, so RestartResult must
        // follow on the failure path too.
        for (int port : outcome.restart) {
            bool accepted = ensureLogin() && client.RestartPort(port);
            std::string message = accepted ? "" : utf8::FromWide(client.LastError().Text());
            std::optional<int32_t> code = accepted ? std::nullopt : errorCode();
            if (!accepted)
                noteFailure();
            for (const WatchEvent& event : watchdog.RestartResult(port, MonotonicSeconds(), accepted, code, message))
                emit(event.kind, event.port, event.message, event.seconds, event.code);
        }
        publishWatch();
    };

    double nextScan = MonotonicSeconds();
    while (!m_stopping) {
        double now = MonotonicSeconds();
        // With a 30 s interval, a scan due and started at 100 puts the next at 130. If it ends at
        // 145, the next starts then and the one after is due at 160; if it ends at 170, max gives
        // 170, so missed scans do not pile up.
        if (now >= nextScan) {
            scan();
            // Every interval from the scan's start; a scan longer than the
            // interval is followed by the next at once.
            nextScan = std::max(nextScan + m_intervalSeconds, now);
        }
        watchRound();
        double wake = std::min(nextScan, watched.empty() ? nextScan : watchdog.NextDue());
        double wait = std::max(0.0, wake - MonotonicSeconds());
        // The cast drops the fraction and the added millisecond makes up for it: 250.7 ms waits
        // 251, so the loop does not wake just short of the due time and spin. Stop's event ends
        // the wait early.
        WaitForSingleObject(m_stop.get(), static_cast<DWORD>(wait * 1000) + 1);
    }
}

}  // namespace agent
