/*
 * Looks after one switch on a thread of its own: it scans all ports every interval, checks the
 * watched devices when they are due and restarts the ports the watchdog names. Scanner, watchdog
 * and change tracking are locals of Run and so belong to that thread alone. Other threads see the
 * results only through m_snapshot, which scans and watch rounds update under m_mutex and Snapshot
 * copies out. Events go to the sink from the worker's thread. Start comes first, and Stop, which
 * the destructor also calls, ends the thread and waits for it.
 */
#include "SwitchWorker.h"

#include <algorithm>
#include <map>

#include "AgentClock.h"
#include "DeviceCheck.h"
#include "ScanChanges.h"
#include "SwitchScanner.h"
#include "Utf8.h"
#include "Watchdog.h"
#include "WindowsTime.h"

namespace agent {

namespace {

// The values stay the text the switch gave, only turned into UTF-8. What counts as a number or as
// a link that is up is decided later, by those who read the sample.
PortSample SampleOf(int port, const std::string& name, const status::PORT_STATUS& status)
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
    sample.sendBytesSpeed = utf8::FromWide(status.sendBytesSpeed);
    sample.recvBytesSpeed = utf8::FromWide(status.recvBytesSpeed);
    return sample;
}

std::string TargetText(const WatchTarget& target)
{
    if (target.kind == WatchTarget::kIcmp)
        return "icmp:" + target.address;
    return "tcp:" + target.address + ":" + std::to_string(target.tcpPort);
}

// A moment of the monotonic clock in Unix seconds.
double UnixSecondsAt(double monotonic)
{
    // Measures the distance from now on the monotonic clock and lays it off on the wall clock:
    // with the monotonic clock at 1000, the moment 940 is 60 seconds ago and 1030 is 30 seconds
    // ahead. The result shifts when the wall clock is set, which is why publishWatch works it out
    // anew each time.
    return UnixSecondsNow() - (MonotonicSeconds() - monotonic);
}

// The device library's code goes with its failures; a refused value or a
// missing library has none.
std::optional<int32_t> LibraryCode(const device::SwitchError& error)
{
    if (error.kind == device::SwitchError::kLibrary)
        return error.code;
    return std::nullopt;
}

}  // namespace

CSwitchWorker::CSwitchWorker(const sdk::SdkApi& api, SwitchConfig config, std::wstring password, int intervalSeconds,
                             bool dryRun, const CRestartHistory& history, EventSink sink)
    : m_api(api), m_config(std::move(config)), m_password(std::move(password)), m_intervalSeconds(intervalSeconds),
      m_dryRun(dryRun), m_history(history), m_sink(std::move(sink)), m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    // The body has to read m_config, since the parameter has been moved from. Filling the snapshot
    // here lets a reader see the switch and its watched ports before the first scan is done.
    m_snapshot.name = m_config.name;
    m_snapshot.address = m_config.address;
    m_snapshot.model = m_config.model;
    for (const PortConfig& port : m_config.ports) {
        if (!port.watch)
            continue;
        WatchSample sample;
        sample.port = port.port;
        sample.name = port.name;
        sample.target = TargetText(*port.watch);
        // The phase that WatchHealth takes as fine, so a device raises no warning before its first
        // check. The limits are fixed here; publishWatch fills in what changes.
        sample.phase = "watching";
        sample.fails = port.fails;
        sample.maxPerDay = port.maxPerDay;
        m_snapshot.watched.push_back(sample);
    }
}

CSwitchWorker::~CSwitchWorker()
{
    // The thread has to end first: it uses the members, and a std::thread destroyed while still
    // joinable ends the program.
    Stop();
    if (!m_password.empty())
        SecureZeroMemory(&m_password[0], m_password.size() * sizeof(wchar_t));
}

// The thread holds `this`, so the worker must stay where it is until Stop has returned. Start may
// not be called again while the thread is joinable, as assigning over such a thread ends the
// program.
void CSwitchWorker::Start()
{
    m_thread = std::thread([this]() { Run(); });
}

void CSwitchWorker::Stop()
{
    // Both signals are needed: the flag ends the loop and breaks off a running scan, the event
    // cuts short the wait between rounds. The event is of the manual-reset kind and stays set.
    // Stop waits for the work in hand, such as a device check, and a second call finds nothing to
    // join.
    m_stopping = true;
    SetEvent(m_stop.get());
    if (m_thread.joinable())
        m_thread.join();
}

// Gives a copy, so the caller can take its time with it without holding up the worker.
SwitchSnapshot CSwitchWorker::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_snapshot;
}

void CSwitchWorker::Run()
{
    device::SwitchLogin login;
    login.address = utf8::ToWide(m_config.address);
    login.user = utf8::ToWide(m_config.user);
    login.password = m_password;
    // The login is moved into the scanner and must not be used after this.
    device::CSwitchScanner scanner(m_api, std::move(login));
    // The flag, not the event: under Wine each look at an event is a round
    // trip to the Wine server.
    const auto stopping = [this]() { return m_stopping.load(); };

    std::vector<WatchRule> rules;
    // The pointers lead into m_config.ports, which must not change while the thread runs. Each
    // port with a rule has its entry here, and watchRound relies on that when it looks up a due
    // port.
    std::map<int, const PortConfig*> watched;
    for (const PortConfig& port : m_config.ports) {
        if (port.watch) {
            rules.push_back(WatchRule{port.port, port.everySeconds, port.fails, port.cooldownSeconds, port.maxPerDay});
            watched[port.port] = &port;
        }
    }
    CWatchdog watchdog(std::move(rules), m_dryRun, MonotonicSeconds());
    // Has to come before the first round, so that the watchdog decides with the remembered
    // restarts already in hand.
    m_history.Recall(m_config.name, watchdog);
    CScanChanges changes;
    // The switch answered its latest scan or restart request: the watchdog
    // restarts nothing and counts no failure while it does not.
    bool switchAnswers = false;

    // The two halves are independent: the journal hears of a link only when its state changes, the
    // watchdog of each state that can be read as up or down, changed or not.
    auto noteLink = [&](int port, const std::string& state) {
        if (std::optional<journal::Kind> change = changes.Link(port, state))
            Emit(*change, port);
        if (std::optional<bool> up = LinkUp(state))
            watchdog.LinkSeen(port, *up);
    };

    // A change in how the switch answers goes to the journal, with the
    // failure that made it.
    auto noteAnswer = [&](CScanChanges::Answer answer, const device::SwitchError& failure) {
        if (std::optional<journal::Kind> change = changes.Reached(answer)) {
            // A switch that is back has no failure to tell, so text and code are left out,
            // whatever `failure` holds. Port 0 stands for the switch as a whole.
            const bool bad = *change != journal::Kind::kSwitchBack;
            Emit(*change, 0, bad ? utf8::FromWide(failure.Text()) : std::string(), std::nullopt,
                 bad ? LibraryCode(failure) : std::nullopt);
        }
    };

    auto scan = [&]() {
        const double start = MonotonicSeconds();
        const device::ScanOutcome outcome = scanner.Scan(device::AllPorts(m_config.model), stopping);
        // A scan broken off by Stop is thrown away whole. Its unread ports would otherwise look
        // like ports that did not answer.
        if (outcome.stopped)
            return;
        // Built aside without the lock, so that readers are not held up while the scan's results
        // are put together.
        SwitchSnapshot result;
        result.name = m_config.name;
        result.address = m_config.address;
        result.model = m_config.model;
        // One entry for each port from 1 to the model's number, in order, so port n is at index n
        // - 1. The loop over the readings relies on this and checks the range before it writes
        // there.
        for (int port = 1; port <= m_config.model; ++port) {
            const PortConfig* configured = m_config.Port(port);
            result.answers.push_back(PortAnswer{port, configured ? configured->name : "", false});
        }
        for (const device::PortReading& reading : outcome.ports) {
            if (!reading.answered)
                continue;
            const PortConfig* configured = m_config.Port(reading.port);
            result.ports.push_back(SampleOf(reading.port, configured ? configured->name : "", reading.status));
            if (reading.port >= 1 && reading.port <= m_config.model)
                result.answers[reading.port - 1].answered = true;
        }
        // Three outcomes: the switch was not reached, it was reached but no port could be read, or
        // at least one port was read. Only the last counts as up, so one port out of many is
        // enough.
        const CScanChanges::Answer answer = !outcome.Reached()     ? CScanChanges::Answer::kNotReached
                                            : result.ports.empty() ? CScanChanges::Answer::kNoPort
                                                                   : CScanChanges::Answer::kAnswered;
        result.scanned = true;
        result.up = answer == CScanChanges::Answer::kAnswered;
        result.scanSeconds = MonotonicSeconds() - start;
        result.lastScanUnixSeconds = UnixSecondsNow();
        result.lastScanTime = Iso8601Text(LocalTimeNow());
        for (const PortSample& port : result.ports)
            noteLink(port.port, port.linkState);
        noteAnswer(answer, outcome.firstFailure);
        switchAnswers = result.up;

        std::unique_lock<std::mutex> lock(m_mutex);
        const bool first = !m_snapshot.scanned;
        const bool changed = first || m_snapshot.up != result.up;
        // `since` moves only when the switch goes up or down or at the first scan. Up at 09:00,
        // down at 09:15 and still down at 09:30 gives 09:15.
        result.since = changed ? result.lastScanTime : m_snapshot.since;
        if (result.up)
            result.lastAnswered =
                AnsweredScan{result.ports, result.lastScanTime, result.lastScanUnixSeconds, result.scanSeconds};
        else
            result.lastAnswered = std::move(m_snapshot.lastAnswered);
        // A scan knows nothing of the watched devices, so their samples are carried over. This and
        // the older answered scan have to be taken out before the next line replaces m_snapshot.
        result.watched = std::move(m_snapshot.watched);
        m_snapshot = std::move(result);
        ++m_changes;
        // The callback gets a copy and runs after the lock is released: m_mutex is not recursive,
        // so a callback that asked for Snapshot would otherwise block for good.
        if (first && m_firstScan) {
            const SwitchSnapshot copy = m_snapshot;
            lock.unlock();
            m_firstScan(copy);
        }
    };

    // Copies the watchdog's state into the shared samples, as other threads cannot ask the
    // watchdog itself. Its moments are on the monotonic clock and are turned into Unix seconds,
    // which the status compares with its own `now`.
    auto publishWatch = [&]() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (WatchSample& sample : m_snapshot.watched) {
            sample.targetUp = watchdog.TargetUp(sample.port);
            sample.restarts = watchdog.Restarts(sample.port);
            sample.gaveUp = watchdog.GaveUp(sample.port);
            sample.failedChecks = watchdog.FailedChecks(sample.port);
            sample.phase = watchdog.PhaseName(sample.port);
            const std::optional<double> ends = watchdog.CooldownEnds(sample.port);
            sample.cooldownEnds = ends ? std::optional<double>(UnixSecondsAt(*ends)) : std::nullopt;
            // Rebuilt from scratch each time, so that requests older than a day drop out.
            sample.requests.clear();
            for (double request : watchdog.RequestsWithinDay(sample.port, MonotonicSeconds()))
                sample.requests.push_back(UnixSecondsAt(request));
        }
        ++m_changes;
    };

    auto watchRound = [&]() {
        // Rounds with nothing due end here and leave the snapshot untouched.
        std::vector<int> due = watchdog.DueChecks(MonotonicSeconds());
        if (due.empty())
            return;
        std::vector<CheckResult> results;
        for (int port : due) {
            // The reading is passed on before Round is called, so the watchdog decides with the
            // link's newest state.
            if (watchdog.Recovering(port)) {
                // The link is read each second while the port comes back.
                status::PORT_STATUS status{};
                if (scanner.ReadPort(port, status))
                    noteLink(port, utf8::FromWide(status.linkState));
            }
            // The checks run one after another on this thread, so a slow device delays the others
            // and the next scan.
            results.push_back(CheckDevice(port, *watched[port]->watch));
        }
        RoundOutcome outcome = watchdog.Round(MonotonicSeconds(), switchAnswers, results);
        for (const WatchEvent& event : outcome.events)
            Emit(event.kind, event.port, event.message, event.seconds, event.code);
        // Once a request finds the switch gone, the others of the round are
        // not sent: each is taken back the same way.
        std::optional<device::SwitchError> gone;
        // If ports 3, 5 and 7 are to restart and the switch is lost at 5, then 3 was accepted, 5
        // is not reached, and 7 is not sent but reported to the watchdog as not reached, with the
        // failure of 5.
        for (int port : outcome.restart) {
            const bool accepted = !gone && scanner.RestartPort(port);
            // Has to be read right after the request, before another call on the scanner can
            // replace it.
            const device::SwitchError failure = gone ? *gone : scanner.LastError();
            const RestartAnswer answer = accepted                            ? RestartAnswer::kAccepted
                                         : device::SwitchNotReached(failure) ? RestartAnswer::kNotReached
                                                                             : RestartAnswer::kRefused;
            const std::string message = accepted ? "" : utf8::FromWide(failure.Text());
            const std::optional<int32_t> code = accepted ? std::nullopt : LibraryCode(failure);
            for (const WatchEvent& event : watchdog.RestartResult(port, MonotonicSeconds(), answer, code, message))
                Emit(event.kind, event.port, event.message, event.seconds, event.code);
            // `gone` is still empty only for the first such failure, so the loss of the switch is
            // noted once per round.
            if (answer == RestartAnswer::kNotReached && !gone) {
                // The switch went away since its latest scan: nothing more
                // is restarted until a scan finds it again.
                gone = failure;
                switchAnswers = false;
                noteAnswer(CScanChanges::Answer::kNotReached, failure);
            }
        }
        // Comes last, so that the samples show the results of the restart requests as well as of
        // the checks.
        publishWatch();
    };

    // Due at once, so the first scan does not wait for an interval to pass.
    double nextScan = MonotonicSeconds();
    while (!m_stopping) {
        // Read before the scan, so a scan's length does not shift the plan. With an interval of
        // 15, a scan due at 100 that takes 4 seconds is followed by one at 115; if it takes 20,
        // the next begins at about 120 and the one after is due at 130.
        double now = MonotonicSeconds();
        if (now >= nextScan) {
            scan();
            // Every interval from the scan's start; a scan longer than the
            // interval is followed by the next at once.
            nextScan = std::max(nextScan + m_intervalSeconds, now);
        }
        watchRound();
        // Wakes for whichever comes first, the next scan or the next check; with nothing watched
        // only the scan counts.
        double wake = std::min(nextScan, watched.empty() ? nextScan : watchdog.NextDue());
        double wait = std::max(0.0, wake - MonotonicSeconds());
        // The cast cuts off fractions of a millisecond. The added 1 keeps the thread from waking
        // just too early and going round with nothing to do: 0.4 ms left gives a wait of 1 ms and
        // not 0.
        WaitForSingleObject(m_stop.get(), static_cast<DWORD>(wait * 1000) + 1);
    }
}

void CSwitchWorker::Emit(journal::Kind kind, int port, std::string message, std::optional<double> seconds,
                         std::optional<int32_t> code) const
{
    // Without a sink nothing is recorded, but scanning and restarting go on as before.
    if (!m_sink)
        return;
    journal::Event event;
    // The moment of reporting, not that of the scan or check that led to it.
    event.time = LocalTimeNow();
    event.source = journal::Source::kAgent;
    event.switchName = m_config.name;
    event.address = m_config.address;
    event.port = port;
    event.kind = kind;
    event.seconds = seconds;
    event.code = code;
    event.message = std::move(message);
    // Called on the worker's thread and without m_mutex held, so a slow sink delays the worker but
    // not those who ask for a snapshot.
    m_sink(event);
}

}  // namespace agent
