// The agent's Windows-service commands: install, uninstall and set-password.
// Each returns the program's exit code (AgentExitCode).
#pragma once

#include "AgentOptions.h"

int InstallService(const AgentOptions& options);
int UninstallService(const AgentOptions& options);
int SetPassword(const AgentOptions& options);
