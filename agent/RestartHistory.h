// What the watchdog remembers across starts of the agent: the restart
// requests its journal holds from the last 24 hours, per switch and port, so
// that the cooldown and MaxPerDay hold whether the agent was stopped, the
// service restarted or the process crashed. Plain logic (no Windows
// headers): the agent reads the file's lines (CJournal::ReadLines) and hands
// them here one by one.
//
// Counted: "restart_requested" lines of source "agent", less those that a
// "restart_failed" with code 2 or 3 (the switch not reached) answered. A dry run's
// "would_restart" sent nothing, so a real run does not count it; a dry run
// counts both, since its decisions take the cooldown and the daily limit as
// if they had been sent.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Watchdog.h"

namespace agent {

class CRestartHistory {
public:
    // The moment of the reading on both clocks: UTC seconds since 1970 (the
    // journal's times) and the watchdog's monotonic seconds.
    CRestartHistory(int64_t nowUtc, double nowMonotonic, bool dryRun);

    // One line of the journal. A line that is not JSON, not an agent's
    // restart request or older than 24 hours is passed over.
    void Line(const std::string& line);
    // The journal could not be read (through): past restarts are unknown.
    void Unreadable();
    bool Known() const { return m_known; }

    // Gives `watchdog` the switch's remembered requests on its own clock (a
    // request dated after the reading, the clock having been set back,
    // counts as made at the reading); after Unreadable, also no port of it
    // is restarted within a full cooldown of the reading.
    void Recall(const std::string& switchName, CWatchdog& watchdog) const;

private:
    int64_t m_nowUtc;
    double m_nowMonotonic;
    bool m_dryRun;
    bool m_known = true;
    std::map<std::pair<std::string, int>, std::vector<int64_t>> m_requests;  // UTC seconds
};

}  // namespace agent
