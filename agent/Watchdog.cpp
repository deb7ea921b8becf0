/*
 * Turns rounds of check results into restarts to send and events to record, leaving the sending
 * and recording to the caller. A port moves from watching to restarting in Round, from there to
 * recovering or back to watching in RestartResult, and Round ends the recovery. A restart that
 * Round asks for must therefore be answered through RestartResult, or the port is checked no more.
 * Nothing here locks or reads a clock: calls must not overlap, and all moments passed in must come
 * from the same clock.
 */
#include "Watchdog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace agent {

namespace {

std::string Seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f", value);
    return text;
}

WatchEvent Ev(journal::Kind kind, int port, std::string message, std::optional<double> seconds = std::nullopt,
              std::optional<int32_t> code = std::nullopt)
{
    WatchEvent event;
    event.kind = kind;
    event.port = port;
    event.message = std::move(message);
    event.seconds = seconds;
    event.code = code;
    return event;
}

}  // namespace

CWatchdog::CWatchdog(std::vector<WatchRule> rules, bool dryRun, double now) : m_dryRun(dryRun)
{
    // DueChecks walks the ports in this order, which is how its result comes out in port order.
    std::sort(rules.begin(), rules.end(), [](const WatchRule& a, const WatchRule& b) { return a.port < b.port; });
    for (const WatchRule& rule : rules) {
        Port port;
        port.rule = rule;
        port.nextCheck = now;
        m_ports.push_back(port);
    }
}

CWatchdog::Port* CWatchdog::Find(int port)
{
    for (Port& p : m_ports) {
        if (p.rule.port == port)
            return &p;
    }
    return nullptr;
}

const CWatchdog::Port* CWatchdog::Find(int port) const
{
    return const_cast<CWatchdog*>(this)->Find(port);
}

void CWatchdog::Remember(int port, const std::vector<double>& requests)
{
    Port* p = Find(port);
    if (!p || requests.empty())
        return;
    p->requests.insert(p->requests.end(), requests.begin(), requests.end());
    std::sort(p->requests.begin(), p->requests.end());  // pruned from the front, oldest first
    // Keeps the later moment, so remembered requests can't shorten a hold that HistoryUnknown has
    // already set.
    p->lastRequest = std::max(p->lastRequest.value_or(p->requests.back()), p->requests.back());
}

void CWatchdog::HistoryUnknown(double now)
{
    // Acts as if a request had been made at `now`: with a cooldown of 600 s the earliest restart
    // is at now + 600. `requests` stays untouched, so the daily count is not affected.
    for (Port& port : m_ports)
        port.lastRequest = std::max(port.lastRequest.value_or(now), now);
}

std::vector<int> CWatchdog::DueChecks(double now) const
{
    std::vector<int> due;
    for (const Port& port : m_ports) {
        if (port.state != State::kRestarting && now >= port.nextCheck)
            due.push_back(port.rule.port);
    }
    return due;
}

double CWatchdog::NextDue() const
{
    // With no ports this far-off moment is returned, so a caller has to cap it before using it as
    // a wait.
    double next = 1e300;
    for (const Port& port : m_ports)
        next = std::min(next, port.nextCheck);
    return next;
}

bool CWatchdog::Recovering(int port) const
{
    const Port* p = Find(port);
    return p && p->state == State::kRecovering;
}

void CWatchdog::LinkSeen(int port, bool up)
{
    if (Port* p = Find(port)) {
        p->linkUp = up;
        // Stays set once the link was seen up, even if it drops again before the device answers. A
        // link seen up while the restart is still being sent does not count.
        if (up && p->state == State::kRecovering)
            p->linkSeenSinceRestart = true;
    }
}

RoundOutcome CWatchdog::Round(double now, bool switchAnswers, const std::vector<CheckResult>& results)
{
    RoundOutcome outcome;
    // The failures that count towards the "many at once" rule: the devices
    // being watched as usual, not the ones coming back from a restart.
    size_t failed = 0;
    // Counted in a pass of its own, because the loop below changes states and needs the final
    // number for its first port already.
    for (const CheckResult& result : results) {
        const Port* port = Find(result.port);
        if (port && port->state == State::kWatching && !result.ok)
            ++failed;
    }
    // More than half of all watched ports, not of those checked in this round: 2 of 3 holds
    // restarts back (4 > 3), 2 of 4 does not (4 > 4 is false). The minimum of two lets a lone
    // watched port be restarted.
    const bool many = failed >= 2 && failed * 2 > m_ports.size();

    for (const CheckResult& result : results) {
        Port* found = Find(result.port);
        if (!found || found->state == State::kRestarting)
            continue;  // only configured ports; a restart's answer is awaited
        Port& port = *found;
        port.targetUp = result.ok;

        if (port.state == State::kRecovering) {
            port.nextCheck = now + kRecoveryPollSeconds;
            // lastRequest is set here, since a port gets to recovering only through TryRestart.
            // The time runs from the request, not from the switch's acceptance.
            double since = now - *port.lastRequest;
            // Tested before the limit, so a device found back at 301 s still counts as recovered.
            if (result.ok && port.linkSeenSinceRestart) {
                outcome.events.push_back(
                    Ev(journal::Kind::kRecovered, port.rule.port, "link up and the device answers", since));
                port.state = State::kWatching;
                port.failures = 0;
                port.nextCheck = now + port.rule.everySeconds;
            } else if (since >= kRecoveryLimitSeconds) {
                outcome.events.push_back(Ev(journal::Kind::kWatchFailed, port.rule.port,
                                            "not back " + Seconds(kRecoveryLimitSeconds) + " s after the restart: " +
                                                (port.linkSeenSinceRestart ? result.reason : "link not up")));
                port.state = State::kWatching;
                port.failures = 0;
                port.nextCheck = now + port.rule.everySeconds;
            }
            continue;
        }

        port.nextCheck = now + port.rule.everySeconds;
        if (result.ok) {
            // A good check ends the streak, so the next streak records its holds afresh. gaveUp is
            // left alone: the daily limit outlasts a short recovery.
            port.failures = 0;
            port.held = Hold::kNone;
            continue;
        }
        // Comes before the `many` test, as a silent switch can make several devices fail at once
        // and is then the reason to record. Both holds leave `failures` as it was, neither raised
        // nor reset.
        if (!switchAnswers) {
            // The switch itself is gone: not the device's fault, not counted.
            RecordHold(port, Hold::kSwitchSilent, result.reason + "; the switch does not answer: not counted", outcome);
            continue;
        }
        if (many) {
            RecordHold(port, Hold::kMany,
                       result.reason + "; " + std::to_string(failed) + " of " + std::to_string(m_ports.size()) +
                           " watched devices failed in the same round: not restarted",
                       outcome);
            continue;
        }
        ++port.failures;
        // During a cooldown the count runs past `fails`: with fails = 3 the events read 1 of 3 to
        // 3 of 3, and a fourth failure adds none. TryRestart still runs for it, so the restart
        // comes with the first failed check after the cooldown.
        if (port.failures <= port.rule.fails)
            outcome.events.push_back(Ev(journal::Kind::kWatchFailed, port.rule.port,
                                        result.reason + " (" + std::to_string(port.failures) + " of " +
                                            std::to_string(port.rule.fails) + ")"));
        if (port.failures >= port.rule.fails)
            TryRestart(port, now, result, outcome);
    }
    return outcome;
}

void CWatchdog::RecordHold(Port& port, Hold hold, std::string message, RoundOutcome& outcome)
{
    // Only the latest hold is kept, so a streak alternating between two reasons records each
    // change.
    if (port.held == hold)
        return;
    port.held = hold;
    outcome.events.push_back(Ev(journal::Kind::kWatchFailed, port.rule.port, std::move(message)));
}

void CWatchdog::TryRestart(Port& port, double now, const CheckResult& result, RoundOutcome& outcome)
{
    if (port.lastRequest && now - *port.lastRequest < port.rule.cooldownSeconds) {
        // Within the cooldown: the failures wait.
        const double left = port.rule.cooldownSeconds - (now - *port.lastRequest);
        // Rounded up so that a running cooldown never shows 0 s: a request at 1000 with a cooldown
        // of 600 s, tried at 1599.8, leaves 0.2 and reads 1 s.
        RecordHold(port, Hold::kCooldown,
                   result.reason + "; within the cooldown (" + Seconds(std::ceil(left)) + " s left): not restarted yet",
                   outcome);
        return;
    }
    // The oldest request is at the front, so pruning can stop at the first one younger than a day.
    while (!port.requests.empty() && now - port.requests.front() >= kDaySeconds)
        port.requests.pop_front();
    if (port.requests.size() < static_cast<size_t>(port.rule.maxPerDay))
        port.gaveUp = false;  // the day has passed
    if (port.requests.size() >= static_cast<size_t>(port.rule.maxPerDay)) {
        if (!port.gaveUp)
            outcome.events.push_back(
                Ev(journal::Kind::kGaveUp, port.rule.port,
                   std::to_string(port.requests.size()) + " restarts in 24 hours: no more until the day has passed"));
        port.gaveUp = true;
        return;
    }
    port.requests.push_back(now);
    // Must be saved before lastRequest is overwritten: RestartResult puts it back when the request
    // did not reach the switch.
    port.requestBefore = port.lastRequest;
    port.lastRequest = now;
    port.failures = 0;
    port.held = Hold::kNone;
    // The request is already booked above, so a dry run keeps to the same cooldown and daily limit
    // as a real one. The port stays in watching and needs no RestartResult.
    if (m_dryRun) {
        outcome.events.push_back(Ev(journal::Kind::kWouldRestart, port.rule.port, "dry run: nothing sent"));
        return;
    }
    ++port.restarts;
    port.state = State::kRestarting;
    outcome.events.push_back(Ev(journal::Kind::kRestartRequested, port.rule.port, ""));
    outcome.restart.push_back(port.rule.port);
}

std::vector<WatchEvent> CWatchdog::RestartResult(int port, double now, RestartAnswer answer,
                                                 std::optional<int32_t> code, const std::string& message)
{
    std::vector<WatchEvent> events;
    Port* p = Find(port);
    // Ignores answers nobody waits for. It also ensures that the request taken back below is the
    // one TryRestart added.
    if (!p || p->state != State::kRestarting)
        return events;
    if (answer == RestartAnswer::kNotReached) {
        // Nothing reached the switch: the request is taken back.
        events.push_back(Ev(journal::Kind::kRestartFailed, port,
                            message + "; the switch did not answer: no cooldown or daily restart used", std::nullopt,
                            code));
        p->requests.pop_back();
        p->lastRequest = p->requestBefore;
        p->failures = 0;
        p->state = State::kWatching;
        p->nextCheck = now + p->rule.everySeconds;
        return events;
    }
    if (answer == RestartAnswer::kAccepted) {
        events.push_back(Ev(journal::Kind::kRestartDone, port, "", now - *p->lastRequest));
        p->state = State::kRecovering;
        p->linkSeenSinceRestart = false;
        p->nextCheck = now + kRecoveryPollSeconds;
    } else {
        // A refused request stays booked: it still holds the cooldown and counts towards the day.
        events.push_back(Ev(journal::Kind::kRestartFailed, port, message, std::nullopt, code));
        p->state = State::kWatching;
        p->nextCheck = now + p->rule.everySeconds;
    }
    return events;
}

std::optional<bool> CWatchdog::TargetUp(int port) const
{
    const Port* p = Find(port);
    return p ? p->targetUp : std::nullopt;
}

uint64_t CWatchdog::Restarts(int port) const
{
    const Port* p = Find(port);
    return p ? p->restarts : 0;
}

bool CWatchdog::GaveUp(int port) const
{
    const Port* p = Find(port);
    // The flag is cleared only in TryRestart, so it can outlast the outage; the latest check
    // decides whether it still matters.
    return p && p->gaveUp && p->targetUp != true;
}

int CWatchdog::FailedChecks(int port) const
{
    const Port* p = Find(port);
    return p ? p->failures : 0;
}

std::optional<double> CWatchdog::CooldownEnds(int port) const
{
    const Port* p = Find(port);
    if (!p || !p->lastRequest)
        return std::nullopt;
    return *p->lastRequest + p->rule.cooldownSeconds;
}

std::vector<double> CWatchdog::RequestsWithinDay(int port, double now) const
{
    std::vector<double> within;
    if (const Port* p = Find(port)) {
        for (double request : p->requests) {
            // Filters by age because old requests are dropped only when a restart is next
            // considered.
            if (now - request < kDaySeconds)
                within.push_back(request);
        }
    }
    return within;
}

const char* CWatchdog::PhaseName(int port) const
{
    const Port* p = Find(port);
    if (!p)
        return "";
    switch (p->state) {
    case State::kRestarting:
        return "restarting";
    case State::kRecovering:
        return "recovering";
    case State::kWatching:
        break;
    }
    return "watching";
}

}  // namespace agent
