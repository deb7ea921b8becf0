// `set-password SWITCH [--config FILE]`: reads one line from standard input
// and stores it protected in the switch's section (ServiceCommands.cpp).
#include <CLI/CLI.hpp>

#include "AgentOptions.h"

CLI::App* AddSetPasswordCommand(CLI::App& app, AgentOptions& options)
{
    CLI::App* command = app.add_subcommand(
        "set-password", "標準入力の 1 行をパスワードとして保護して保存 / store one line of standard input as the "
                        "switch's protected password");
    command->add_option("SWITCH", options.switchName, "スイッチ名 ([Switch NAME]) / the switch's NAME")->required();
    AddConfigOption(*command, options);
    command->callback([&options]() { options.command = AgentCommand::kSetPassword; });
    return command;
}
