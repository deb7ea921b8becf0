// `check [--config FILE]`: reads the configuration and prints what it
// understood (exit 0) or every problem with its line number (exit 2).
// Warnings (a plain password) are printed with what was understood. A switch
// without a protected password is named with the set-password command line
// to run for it.
#include <CLI/CLI.hpp>

#include "AgentConfigFile.h"
#include "AgentOptions.h"
#include "Console.h"
#include "Utf8.h"

CLI::App* AddCheckCommand(CLI::App& app, AgentOptions& options)
{
    CLI::App* command = app.add_subcommand(
        "check", "設定を読み、理解したスイッチ・ポート・ルール、または問題を行番号付きで表示 / read the "
                 "configuration and print what it understood, or every problem with its line number");
    AddConfigOption(*command, options);
    command->callback([&options]() { options.command = AgentCommand::kCheck; });
    return command;
}

int CheckCommand(const AgentOptions& options)
{
    const agent::ConfigWording wording = agent::UserWording(options);
    std::wstring path = agent::ConfigPathOf(options);
    agent::ConfigReading reading = agent::ReadAgentConfigFile(path, wording);
    if (reading.HasErrors()) {
        base::Err().Write(utf8::FromWide(path) + ":\n" + agent::ProblemsText(reading.problems, wording.japanese));
        return kAgentExitUsage;
    }
    base::Out().Write(agent::DescribeConfig(reading.config, wording.japanese));
    if (!reading.problems.empty())
        base::Err().Write(agent::ProblemsText(reading.problems, wording.japanese));
    return kAgentExitOk;
}
