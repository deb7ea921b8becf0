// The agent as a Windows service: when the service manager started the
// program (`run --service`, install's command line), runs the service
// (RunAgentUntil with the service's stop request) and returns true when it
// has ended; false at once without --service, so that `run` goes on in the
// foreground.
#pragma once

#include "AgentOptions.h"

bool RunAsServiceIfStartedByServiceManager(const AgentOptions& options);
