// Placeholders until the service side is in this folder: the commands exist
// and say so, and `run` always runs in the foreground. The service side
// replaces this file.
#include "ServiceCommands.h"

#include "Console.h"
#include "ServiceMain.h"

namespace {

int NotAvailable()
{
    cli::Err().Write("zentrova-agent: このコマンドはまだありません / not available yet\n");
    return kAgentExitUsage;
}

}  // namespace

int InstallService(const AgentOptions&)
{
    return NotAvailable();
}

int UninstallService(const AgentOptions&)
{
    return NotAvailable();
}

int SetPassword(const AgentOptions&)
{
    return NotAvailable();
}

bool RunAsServiceIfStartedByServiceManager(const AgentOptions&)
{
    return false;
}
