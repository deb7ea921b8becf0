// `run [--config FILE]`: the agent in the foreground until Ctrl+C (exit 0),
// or, when the service manager started the program, as the service.
#include <CLI/CLI.hpp>

#include "AgentOptions.h"
#include "AgentRun.h"
#include "Console.h"
#include "ServiceMain.h"

CLI::App* AddRunCommand(CLI::App& app, AgentOptions& options)
{
    CLI::App* command =
        app.add_subcommand("run", "フォアグラウンドで実行 (Ctrl+C で終了) / run in the foreground (Ctrl+C ends it)");
    AddConfigOption(*command, options);
    // Only the service's own command line (written by install) has it: a
    // program that was not started by the service manager and asks for its
    // dispatcher hangs under Wine (docs/wine.md), so it is never asked on a
    // guess. Not shown in the help.
    command->add_flag("--service", options.service)->group("");
    command->callback([&options]() { options.command = AgentCommand::kRun; });
    return command;
}

int RunCommand(const AgentOptions& options)
{
    if (RunAsServiceIfStartedByServiceManager(options))
        return kAgentExitOk;
    base::InstallInterruptHandler();
    return agent::RunAgentUntil(
        options, [](unsigned ms) { return !base::SleepUnlessInterrupted(ms); },
        [](const std::string& line) { base::Err().Write("zentrova-agent: " + line + "\n"); });
}
