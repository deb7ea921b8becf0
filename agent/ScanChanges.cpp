/*
 * Turns successive readings into journal events by comparing each one with the state kept from the
 * reading before, per port for links and once for the switch as a whole.
 */
#include "ScanChanges.h"

namespace agent {

std::optional<bool> LinkUp(const std::string& state)
{
    if (state == "up")
        return true;
    if (state == "down")
        return false;
    return std::nullopt;
}

std::optional<journal::Kind> CScanChanges::Link(int port, const std::string& state)
{
    const std::optional<bool> up = LinkUp(state);
    if (!up)
        return std::nullopt;
    auto known = m_links.find(port);
    const bool changed = known != m_links.end() && known->second != *up;
    // Stored even when no event results: a first "up" is only remembered, and a "down" after it
    // then gives kLinkDown.
    m_links[port] = *up;
    if (!changed)
        return std::nullopt;
    return *up ? journal::Kind::kLinkUp : journal::Kind::kLinkDown;
}

std::optional<journal::Kind> CScanChanges::Reached(Answer answer)
{
    const Answer before = m_last;
    // Replaced before the comparison returns, so kNotReached twice gives one event, and kNoPort
    // after it gives kScanFailed.
    m_last = answer;
    if (answer == before)
        return std::nullopt;
    switch (answer) {
    case Answer::kAnswered:
        return journal::Kind::kSwitchBack;
    case Answer::kNoPort:
        return journal::Kind::kScanFailed;
    case Answer::kNotReached:
        return journal::Kind::kSwitchUnreachable;
    }
    return std::nullopt;
}

}  // namespace agent
