// Which of the agent's journal events also go to the Windows event log, and
// as what entry: a restart after which the device answered again (recovered,
// with its seconds), a restart that failed (the library's message and code),
// and giving up on a port (with the port's MaxPerDay).
#pragma once

#include <optional>

#include "AgentConfig.h"
#include "EventLog.h"
#include "Journal.h"

namespace agent {

// The entry for `event`, or none for the events the event log leaves to the
// journal. The port's name and MaxPerDay come from the configuration.
std::optional<EventEntry> WatchdogEventEntry(const AgentConfig& config, const journal::Event& event);

}  // namespace agent
