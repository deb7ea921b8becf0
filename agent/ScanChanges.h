// What the agent derives from one scan after another, for its journal: a
// port's link going down or up between two readings, and the switch lost or
// back. No I/O and no clock: tested by a table, like the watchdog.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "Journal.h"

namespace agent {

// A link state as the switch wrote it: true for "up", false for "down", none
// for anything else (a value that says nothing about the link).
std::optional<bool> LinkUp(const std::string& state);

class CScanChanges {
public:
    // A port's link state read by a scan or a watch; kLinkUp or kLinkDown when
    // it differs from the last state read of that port. The first reading of a
    // port, and a reading that is neither "up" nor "down", change nothing.
    std::optional<journal::Kind> Link(int port, const std::string& state);

    // How a scan (or a restart request) went for the switch as a whole.
    enum class Answer {
        kAnswered,    // logged in, the login held, and a port answered
        kNoPort,      // the login held but no port answered
        kNotReached,  // no login, or the login lost: the switch did not answer
    };

    // After each scan: one event when the switch's answer changes, once per
    // streak. kSwitchUnreachable when it is not reached, kScanFailed when it
    // keeps the login but answers no port (the first scan counts as after an
    // answered one), kSwitchBack when it answers after either.
    std::optional<journal::Kind> Reached(Answer answer);

private:
    std::map<int, bool> m_links;  // the last link read per port
    Answer m_last = Answer::kAnswered;
};

}  // namespace agent
