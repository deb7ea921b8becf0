// The agent as a Windows service: when the service manager started the
// program, runs the service (RunAgentUntil with the service's stop request)
// and returns true when it has ended; false at once when started from a
// console, so that `run` goes on in the foreground.
#pragma once

#include "AgentOptions.h"

bool RunAsServiceIfStartedByServiceManager(const AgentOptions& options);
