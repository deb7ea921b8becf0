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
    m_links[port] = *up;
    if (!changed)
        return std::nullopt;
    return *up ? journal::Kind::kLinkUp : journal::Kind::kLinkDown;
}

std::optional<journal::Kind> CScanChanges::Reached(bool answered)
{
    const std::optional<bool> before = m_reachable;
    m_reachable = answered;
    if (!answered && before.value_or(true))
        return journal::Kind::kSwitchUnreachable;
    if (answered && before.has_value() && !*before)
        return journal::Kind::kSwitchBack;
    return std::nullopt;
}

}  // namespace agent
