// The agent's Windows-service commands: install and uninstall.
// Each returns the program's exit code (AgentExitCode).
#pragma once

#include "AgentOptions.h"

// The service's name in the service manager (and its event log source).
constexpr wchar_t kAgentServiceName[] = L"ZentrovaAgent";

int InstallService(const AgentOptions& options);
int UninstallService(const AgentOptions& options);
