// `install [--config FILE]`: registers the agent as the Windows service
// ZentrovaAgent (ServiceCommands.cpp).
#include <CLI/CLI.hpp>

#include "AgentOptions.h"

CLI::App* AddInstallCommand(CLI::App& app, AgentOptions& options)
{
    CLI::App* command = app.add_subcommand(
        "install", "Windows サービス ZentrovaAgent として登録 (自動開始) / register as the Windows service "
                   "ZentrovaAgent (automatic start)");
    AddConfigOption(*command, options);
    command->callback([&options]() { options.command = AgentCommand::kInstall; });
    return command;
}
