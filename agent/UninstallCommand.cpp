// `uninstall`: removes the Windows service ZentrovaAgent (ServiceCommands.cpp).
#include <CLI/CLI.hpp>

#include "AgentOptions.h"

// Parsing the subcommand only records the choice; options must outlive app's parsing, because the
// callback holds it by reference.
CLI::App* AddUninstallCommand(CLI::App& app, AgentOptions& options)
{
    CLI::App* command =
        app.add_subcommand("uninstall", "Windows サービスの登録を削除 / remove the Windows service ZentrovaAgent");
    command->callback([&options]() { options.command = AgentCommand::kUninstall; });
    return command;
}
