// zentrova-agent: watches every switch of a site, serves their metrics and
// restarts a hung device's port; in the foreground or as a Windows service.
#include <windows.h>

#include <string>
#include <vector>

#include "AgentOptions.h"
#include "Console.h"
#include "ServiceCommands.h"
#include "Utf8.h"

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(utf8::FromWide(argv[i]));

    // Redirected, every text goes in the code page the shell decodes it
    // with, as the command-line program's; status --format json in UTF-8.
    base::WriteTextInShellCodePage();
    AgentParseOutcome parsed = ParseAgentCommandLine(args);
    if (!parsed.run) {
        (parsed.exitCode == kAgentExitOk ? base::Out() : base::Err()).Write(parsed.text);
        return parsed.exitCode;
    }
    switch (parsed.options.command) {
    case AgentCommand::kRun:
        return RunCommand(parsed.options);
    case AgentCommand::kCheck:
        return CheckCommand(parsed.options);
    case AgentCommand::kInstall:
        return InstallService(parsed.options);
    case AgentCommand::kUninstall:
        return UninstallService(parsed.options);
    case AgentCommand::kSetPassword:
        return SetPasswordCommand(parsed.options);
    case AgentCommand::kStatus:
        return StatusCommand(parsed.options);
    case AgentCommand::kNone:
        break;
    }
    return kAgentExitUsage;
}
