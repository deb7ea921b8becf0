// The watchdog of one switch's watched ports, as plain logic with the clock
// given by the caller (seconds on a monotonic clock): which devices are due
// for a check, what a round of checks leads to (count, restart, wait, give
// up, record), and the recovery after a restart. The switch's worker runs
// the checks and the restarts; the native tree tests the rules as a table.
//
// The safety rules: no restart while the switch does not answer (such failed
// checks do not count); never two restarts
// of a port within its cooldown, counted from the restart request; at most
// MaxPerDay restarts in any 24 hours, then "gave up" once; no restart when
// two or more watched devices of the switch fail in the same round and they
// are more than half of those watched; only configured ports; a dry run
// records "would restart" and sends nothing. Each rule that holds a restart
// back is recorded once per failure streak, with the reason.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "Journal.h"

namespace agent {

struct WatchRule {
    int port = 0;
    int everySeconds = 10;
    int fails = 3;
    int cooldownSeconds = 600;
    int maxPerDay = 3;
};

struct CheckResult {
    int port = 0;
    bool ok = false;
    std::string reason;  // why it failed ("connection refused", ...)
};

// An event for the journal, without the switch's name and address.
struct WatchEvent {
    journal::Kind kind = journal::Kind::kWatchFailed;
    int port = 0;
    std::string message;
    std::optional<double> seconds;
    std::optional<int32_t> code;
};

// What became of a restart request.
enum class RestartAnswer {
    kAccepted,    // the switch took it
    kRefused,     // the switch answered, refusing it (or its answer was unusable)
    kNotReached,  // the switch did not answer (connect failure, time-out): it is gone, not the device
};

struct RoundOutcome {
    std::vector<int> restart;  // ports to restart now, in order
    std::vector<WatchEvent> events;
};

class CWatchdog {
public:
    static constexpr double kDaySeconds = 86400;
    // After a restart: the device is checked (and the port's link read) every
    // second until both are back, for at most this long.
    static constexpr double kRecoveryPollSeconds = 1;
    static constexpr double kRecoveryLimitSeconds = 300;

    // The first check of each port is due at `now`.
    CWatchdog(std::vector<WatchRule> rules, bool dryRun, double now);

    // Before the first round: the port's restart requests made before the
    // agent started (its journal's), as moments on this clock. They hold the
    // cooldown and count towards MaxPerDay; the metrics' count of restarts
    // stays the agent's own.
    void Remember(int port, const std::vector<double>& requests);
    // Nothing is known of past restarts: no port is restarted within a full
    // cooldown of `now` (safe rather than fast); no daily count is used.
    void HistoryUnknown(double now);

    // The ports whose device is due for a check at `now`, in port order.
    std::vector<int> DueChecks(double now) const;
    // The earliest moment a check is due.
    double NextDue() const;
    // True while the port waits for its link and device after a restart.
    bool Recovering(int port) const;

    // The port's link as the latest scan or poll saw it.
    void LinkSeen(int port, bool up);
    // One round: the checks made at `now` for the ports DueChecks gave;
    // `switchAnswers` is false when the switch did not answer its latest scan
    // or restart request.
    RoundOutcome Round(double now, bool switchAnswers, const std::vector<CheckResult>& results);
    // What became of a restart that Round asked for. A request that did not
    // reach the switch uses no cooldown and no daily count, and the device's
    // failures start over (the caller then takes the switch as not
    // answering).
    std::vector<WatchEvent> RestartResult(int port, double now, RestartAnswer answer, std::optional<int32_t> code,
                                          const std::string& message);

    // For the metrics: the latest check's result (none before the first) and
    // the restarts requested since the agent started.
    std::optional<bool> TargetUp(int port) const;
    uint64_t Restarts(int port) const;
    // True while the watchdog restarts the port no more (MaxPerDay within 24
    // hours) and its device still does not answer.
    bool GaveUp(int port) const;

    // For the status page: the failed checks of the current streak, the end
    // of the cooldown (none before any request), the requests of the 24 hours
    // before `now` (remembered ones included), and what the port is doing.
    int FailedChecks(int port) const;
    std::optional<double> CooldownEnds(int port) const;
    std::vector<double> RequestsWithinDay(int port, double now) const;
    const char* PhaseName(int port) const;  // "watching", "restarting" or "recovering"

private:
    enum class State { kWatching, kRestarting, kRecovering };
    // Why failed checks led to no restart; recorded once per failure streak.
    enum class Hold { kNone, kSwitchSilent, kMany, kCooldown };
    struct Port {
        WatchRule rule;
        State state = State::kWatching;
        double nextCheck = 0;
        int failures = 0;
        std::optional<bool> targetUp;
        std::optional<bool> linkUp;
        bool linkSeenSinceRestart = false;
        Hold held = Hold::kNone;  // the latest hold recorded in this failure streak
        bool gaveUp = false;
        std::optional<double> lastRequest;
        std::optional<double> requestBefore;  // lastRequest before the one being sent
        std::deque<double> requests;          // within the last 24 hours
        uint64_t restarts = 0;
    };

    Port* Find(int port);
    const Port* Find(int port) const;
    void TryRestart(Port& port, double now, const CheckResult& result, RoundOutcome& outcome);
    // Records a hold once per failure streak (again only for another reason).
    static void RecordHold(Port& port, Hold hold, std::string message, RoundOutcome& outcome);

    std::vector<Port> m_ports;
    bool m_dryRun;
};

}  // namespace agent
