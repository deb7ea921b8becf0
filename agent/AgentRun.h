// The agent's run: reads the configuration, starts the device library, one
// worker per switch and the metrics endpoint, and runs until asked to stop.
// `run` calls it in the foreground (Ctrl+C stops it), the service with its
// service manager's stop request.
#pragma once

#include <functional>
#include <string>

#include "AgentOptions.h"

namespace agent {

// Waits up to `ms` milliseconds (INFINITE: until the stop); true when the
// agent is to stop.
using StopWait = std::function<bool(unsigned ms)>;
// Receives the agent's own messages (UTF-8, one line each, no line break):
// a console's standard error, or the service's event log.
using Say = std::function<void(const std::string&)>;

// Returns the exit code: 0 after a stop, 2 for a configuration with
// problems (each said with its line), 1 when it could not start.
int RunAgentUntil(const AgentOptions& options, const StopWait& stopWait, const Say& say);

}  // namespace agent
