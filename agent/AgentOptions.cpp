#include "AgentOptions.h"

#include <CLI/CLI.hpp>

#include <sstream>

namespace {

constexpr char kFooter[] =
    "設定ファイル / Configuration: --config FILE (既定 / default: 実行ファイルと同じフォルダーの\n"
    "  Zentrova.agent.ini / Zentrova.agent.ini beside the executable)\n"
    "終了コード / Exit codes:\n"
    "  0 成功 / success\n"
    "  1 起動または実行に失敗 / the agent could not start or run\n"
    "  2 使い方または設定の誤り / usage error or a configuration with problems\n"
    "  status: 0 正常 / ok, 1 警告 / warning, 2 重大 / critical, 3 不明 / unknown\n";

}  // namespace

void AddConfigOption(CLI::App& command, AgentOptions& options)
{
    command.add_option("--config", options.config,
                       "設定ファイル / configuration file (既定 / default: Zentrova.agent.ini)");
}

AgentParseOutcome ParseAgentCommandLine(const std::vector<std::string>& args)
{
    AgentParseOutcome outcome;
    AgentOptions& options = outcome.options;

    CLI::App app{"Velmora PoE HUB エージェント: 複数スイッチの監視、メトリクス、ウォッチドッグ / "
                 "agent: watches switches, serves metrics, restarts hung devices",
                 "zentrova-agent"};
    app.require_subcommand(1);
    app.footer(kFooter);

    for (CLI::App* command :
         {AddRunCommand(app, options), AddCheckCommand(app, options), AddInstallCommand(app, options),
          AddUninstallCommand(app, options), AddSetPasswordCommand(app, options), AddStatusCommand(app, options)})
        command->footer(kFooter);

    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        std::ostringstream out, err;
        int code = app.exit(error, out, err);
        outcome.exitCode = code == 0 ? kAgentExitOk : kAgentExitUsage;
        outcome.text = code == 0 ? out.str() : err.str();
        return outcome;
    }
    outcome.run = options.command != AgentCommand::kNone;
    return outcome;
}
