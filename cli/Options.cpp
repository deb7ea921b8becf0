#include "Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <sstream>

namespace cli {

namespace {

constexpr char kFooter[] =
    "パスワード / Password:\n"
    "  --password-stdin (標準入力の 1 行 / one line of standard input), 環境変数 / environment variable\n"
    "  ZENTROVA_PASSWORD, Zentrova.ini (ウィンドウ版が保存した値 / saved by the window program),\n"
    "  Zentrova.defaults.ini の順 / in this order. コマンドラインでは渡せません / never on the command line.\n"
    "終了コード / Exit codes:\n"
    "  0 成功 / success\n"
    "  1 スイッチがコマンドを失敗として応答 / the switch answered the command with a failure\n"
    "  2 使い方の誤り / usage error\n"
    "  3 スイッチに接続できないかログイン失敗 / switch not reached or login failed\n"
    "  4 HCNetSDK.dll を読み込めない / the device library could not be loaded\n"
    "  5 restart --wait の時間切れ / restart --wait timed out\n"
    "  130 Ctrl+C で終了 / ended by Ctrl+C\n";

void AddPort(CLI::App& command, Options& options)
{
    command.add_option("PORT", options.port, "ポート番号 / port number (1-24)")->required()->check(CLI::Range(1, 24));
}

// Shows the restart's wait option as it is written, "--wait[=SECONDS]",
// rather than with the flag's default value in braces.
class Formatter : public CLI::Formatter {
public:
    std::string make_option_name(const CLI::Option* option, bool positional) const override
    {
        if (option->check_lname("wait"))
            return "--wait";
        return CLI::Formatter::make_option_name(option, positional);
    }
};

}  // namespace

ParseOutcome ParseCommandLine(const std::vector<std::string>& args)
{
    ParseOutcome outcome;
    Options& options = outcome.options;

    CLI::App app{"Velmora PoE HUB ツール: コマンドライン版 / command-line tool", "zentrova-cli"};
    app.formatter(std::make_shared<Formatter>());
    app.require_subcommand(1);
    app.footer(kFooter);
    // Only the first command, and nothing after it that it does not know.
    app.fallthrough(true);

    const std::map<std::string, Format> formats{
        {"text", Format::kText}, {"json", Format::kJson}, {"csv", Format::kCsv}};
    app.add_option("--format", options.format, "出力形式 / output: text (既定 / default), json, csv")
        ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case))
        ->option_text("text|json|csv");
    app.add_option("--address", options.address,
                   "スイッチの IP アドレス / the switch's IP address (既定 / default: Zentrova.ini, 192.168.0.232)");
    app.add_option("--user", options.user, "ログイン ID / login ID (既定 / default: Zentrova.ini, admin)");
    app.add_flag("--password-stdin", options.passwordStdin,
                 "パスワードを標準入力の 1 行から読む / read the password from one line of standard input");

    CLI::App* status = app.add_subcommand("status", "ポートのステータス (21 項目) / one port's 21 values");
    AddPort(*status, options);

    CLI::App* scan = app.add_subcommand("scan", "全ポートのステータス / every port's values");
    scan->add_option("--ports", options.portCount, "ポート数 / number of ports (既定 / default 24)")
        ->check(CLI::IsMember({4, 8, 16, 24}));

    CLI::App* restart = app.add_subcommand("restart", "ポートをリブート / restart a port");
    AddPort(*restart, options);
    restart->add_flag("--yes", options.yes, "確認しない / do not ask");
    restart
        ->add_flag("--wait{120}", options.waitSeconds,
                   "リンクが up に戻るまで待つ (秒, 既定 120) / wait until the link is up again "
                   "(seconds, default 120)")
        ->option_text("[=SECONDS]")
        ->check(CLI::Range(1.0, 86400.0));

    CLI::App* watch = app.add_subcommand("watch", "ポートを定期的に読む / sample a port repeatedly");
    AddPort(*watch, options);
    watch->add_option("--interval", options.interval, "間隔 (秒, 既定 2) / seconds between samples (default 2)")
        ->check(CLI::Range(0.1, 86400.0));
    watch->add_option("--count", options.count, "回数 (既定: Ctrl+C まで) / samples (default: until Ctrl+C)")
        ->check(CLI::Range(1, 1000000000));

    for (CLI::App* command : {status, scan, restart, watch})
        command->footer(kFooter);

    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        std::ostringstream out, err;
        int code = app.exit(error, out, err);
        outcome.exitCode = code == 0 ? kExitOk : kExitUsage;
        outcome.text = code == 0 ? out.str() : err.str();
        return outcome;
    }

    if (status->parsed())
        options.command = Command::kStatus;
    if (scan->parsed())
        options.command = Command::kScan;
    if (restart->parsed())
        options.command = Command::kRestart;
    if (watch->parsed())
        options.command = Command::kWatch;
    options.wait = restart->count("--wait") > 0;
    outcome.run = true;
    return outcome;
}

}  // namespace cli
