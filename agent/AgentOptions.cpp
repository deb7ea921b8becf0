/*
 * Turns the agent's arguments into an AgentParseOutcome that either names a command to run or
 * carries text to print with an exit code. ParseAgentCommandLine lets each command add itself to
 * one CLI11 parser, and all of them write into the same AgentOptions inside the outcome. Parsing
 * runs the chosen command's callback, which sets options.command. When parsing fails, Explain
 * inspects the parser's state and the error to word a single line in the user's language.
 */
#include "AgentOptions.h"

#include <CLI/CLI.hpp>

#include "UserLanguage.h"

namespace {

constexpr char kFooter[] =
    "設定ファイル / Configuration: --config FILE (既定 / default: 実行ファイルと同じフォルダーの\n"
    "  Zentrova.agent.ini / Zentrova.agent.ini beside the executable)\n"
    "終了コード / Exit codes:\n"
    "  0 成功 / success\n"
    "  1 起動または実行に失敗 / the agent could not start or run\n"
    "  2 使い方または設定の誤り / usage error or a configuration with problems\n"
    "  status: 0 正常 / ok, 1 警告 / warning, 2 重大 / critical, 3 不明 / unknown\n";

// Kept by hand: a command added in ParseAgentCommandLine must be added here too, or the error
// messages will not list it.
constexpr char kCommands[] = "run, check, status, install, uninstall, set-password";

std::string Message(const char* japanese, const char* english, const std::string& subject = std::string(),
                    const std::string& allowed = std::string())
{
    std::string text = base::InUserLanguage(japanese, english) + subject;
    if (!allowed.empty())
        text += base::InUserLanguage("（", " (") + allowed + base::InUserLanguage("）", ")");
    return text;
}

// What the parser found wrong, in the user's terms (never the parser's own
// words): the command, option or value named as typed.
std::string Explain(const CLI::ParseError& error, const CLI::App& app)
{
    // Leftover arguments are examined before the error's type, so a mistyped command is reported
    // as unknown rather than as missing.
    std::vector<std::string> extra = app.remaining();
    const CLI::App* given = nullptr;
    // The empty filter yields every registered command, parsed or not.
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->parsed())
            given = command;
        if (extra.empty())
            extra = command->remaining();
    }
    if (!extra.empty()) {
        if (!given && extra[0].rfind("-", 0) != 0)
            return Message("不明なコマンド: ", "unknown command: ", extra[0], kCommands);
        // Cut at '=', so "--foo=bar" is named as "--foo"; without '=' find gives npos and the
        // whole argument stays.
        if (extra[0].rfind("-", 0) == 0)
            return Message("不明なオプション: ", "unknown option: ", extra[0].substr(0, extra[0].find('=')));
        return Message("余分な引数: ", "unexpected argument: ", extra[0]);
    }
    if (!given)
        return Message("コマンドがありません", "no command given", std::string(), kCommands);
    if (dynamic_cast<const CLI::RequiredError*>(&error) && given->get_name() == "set-password")
        return Message("スイッチの名前がありません", "the switch's name is missing", std::string(),
                       "set-password SWITCH");
    const std::string what = error.what();
    // Stays empty unless the parser's text begins with an option name, which leads to the general
    // message at the end.
    const std::string option = what.rfind("--", 0) == 0 ? what.substr(0, what.find(':')) : std::string();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && !option.empty())
        return Message("値がありません: ", "no value for ", option);
    if (dynamic_cast<const CLI::ValidationError*>(&error) && option == "--format") {
        // The parser's text: "--format: xml not in {text,json}".
        const size_t value = option.size() + 2;
        return Message("--format の値が正しくありません: ", "invalid --format: ",
                       what.substr(value, what.find(" not in ") - value), "text, json");
    }
    if (!option.empty())
        return Message("値が正しくありません: ", "invalid value for ", option);
    return Message("コマンドラインが正しくありません（zentrova-agent --help）",
                   "invalid command line (zentrova-agent --help)");
}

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

    // For example, status --format json is passed as json, --format, status.
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        // CallForHelp derives from ParseError, so its handler must come first or help would end as
        // a usage error.
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        outcome.text = app.help();  // the given command's, when there is one
        return outcome;
    } catch (const CLI::ParseError& error) {
        // One line, as the command-line program's usage errors.
        outcome.exitCode = kAgentExitUsage;
        outcome.text = "zentrova-agent: " + Explain(error, app) + "\n";
        return outcome;
    }
    outcome.run = options.command != AgentCommand::kNone;
    return outcome;
}
