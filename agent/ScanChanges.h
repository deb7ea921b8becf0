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

    // After each scan: whether the switch answered it (logged in, and the login
    // held to the end). kSwitchUnreachable when it did not and the last scan
    // did (or this is the first), kSwitchBack when it did after one that did
    // not.
    std::optional<journal::Kind> Reached(bool answered);

private:
    std::map<int, bool> m_links;      // the last link read per port
    std::optional<bool> m_reachable;  // unknown before the first scan
};

}  // namespace agent
