/*
 * Picks the journal events that get a Windows event log entry and builds each from the event and
 * its port's configuration. A port no longer configured still gets its entry, with an empty name
 * and a limit of 0.
 */
#include "WatchdogEvents.h"

#include "Utf8.h"

namespace agent {

std::optional<EventEntry> WatchdogEventEntry(const AgentConfig& config, const journal::Event& event)
{
    // The switch below relies on this filter: its default branch takes whatever is left to be
    // kGaveUp, so a kind let through here needs its own case there.
    if (event.kind != journal::Kind::kRecovered && event.kind != journal::Kind::kRestartFailed &&
        event.kind != journal::Kind::kGaveUp) {
        return std::nullopt;
    }
    const PortConfig* portConfig = nullptr;
    for (const SwitchConfig& switchConfig : config.switches) {
        if (switchConfig.name == event.switchName)
            portConfig = switchConfig.Port(event.port);
    }
    const EventPort port{utf8::ToWide(event.switchName), utf8::ToWide(event.address), event.port,
                         portConfig ? utf8::ToWide(portConfig->name) : std::wstring()};
    switch (event.kind) {
    case journal::Kind::kRecovered:
        return RestartDoneEntry(port, event.seconds.value_or(0.0));
    case journal::Kind::kRestartFailed: {
        std::string reason = event.message;
        if (event.code)
            reason += "(" + std::to_string(*event.code) + ")";
        return RestartFailedEntry(port, utf8::ToWide(reason));
    }
    default:
        return GaveUpEntry(port, portConfig ? portConfig->maxPerDay : 0);
    }
}

}  // namespace agent
