/*
 * Turns the argument list into either checked Options to run or a text and exit code to print.
 * ParseCommandLine lets CLI11 split the line, with most values landing as raw strings in Typed; it
 * then notes which options were given, and Check converts the strings, stopping at the first
 * problem. Errors thrown by CLI11 go through Explain, which rewords them in the user's language.
 * Both kinds of message end in UsageLine. The "given" flags and options.wait have to be set after
 * the parse and before Check, which uses them to decide which strings to read.
 */
#include "Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <sstream>

#include "UserLanguage.h"
#include "Values.h"
#include "Version.h"

namespace cli {

namespace {

// The password order has to agree with Connection::Resolve, and the numbers with the exit codes
// RunCommand returns.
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
    "  6 出力を書き込めない / the output could not be written\n"
    "  130 Ctrl+C で終了 / ended by Ctrl+C\n";

// Shown as the allowed values when no command is typed; keep it in step with the add_subcommand
// calls.
constexpr char kCommands[] = "status, scan, restart, watch";

// The command line as typed, before its values are checked.
struct Typed {
    // Held as strings so that Check, not CLI11, judges the numbers and can quote the text as
    // typed. `wait` has no flag below: options.wait plays that part.
    std::string format, port, portCount, wait, interval, count, output, encoding, columns;
    // Which were given: an empty value is a value too.
    bool formatGiven = false, portGiven = false, portCountGiven = false, intervalGiven = false, countGiven = false,
         outputGiven = false, encodingGiven = false, columnsGiven = false;
};

// Status, restart and watch share the one Typed::port, which works because a line holds a single
// command. A missing number makes CLI11 throw RequiredError, which Explain words.
void AddPort(CLI::App& command, Typed& typed)
{
    command.add_option("PORT", typed.port, "ポート番号 / port number (1-24)")->required();
}

// Shows the restart's wait option as it is written, "--wait[=SECONDS]",
// rather than with the flag's default value in braces.
class Formatter : public CLI::Formatter {
public:
    std::string make_option_name(const CLI::Option* option, bool positional) const override
    {
        // check_lname compares the long name without its dashes. The "[=SECONDS]" part comes from
        // the option_text set on the option.
        if (option->check_lname("wait"))
            return "--wait";
        return CLI::Formatter::make_option_name(option, positional);
    }
};

std::string Message(const char* japanese, const char* english, const std::string& subject = std::string(),
                    const std::string& allowed = std::string())
{
    // Only the label depends on the language; the subject is appended as it stands. Escaping is
    // left to UsageLine.
    std::string text = base::InUserLanguage(japanese, english);
    if (!subject.empty())
        text += subject;
    if (!allowed.empty())
        text += base::InUserLanguage("（", " (") + allowed + base::InUserLanguage("）", ")");
    return text;
}

// "--format の値が正しくありません: 1（text, json, csv）".
std::string BadValue(const char* japaneseName, const char* englishName, const std::string& value,
                     const std::string& allowed)
{
    // Both labels are built and Message picks one. With "port number", "30" and "1-24" the English
    // result is "invalid port number: 30 (1-24)".
    std::string japanese = std::string(japaneseName) + "が正しくありません: ";
    std::string english = std::string("invalid ") + englishName + ": ";
    return Message(japanese.c_str(), english.c_str(), value, allowed);
}

// What CLI11 found wrong, in the user's terms.
std::string Explain(const CLI::ParseError& error, const std::vector<std::string>& args, const CLI::App& app,
                    const std::vector<CLI::App*>& commands)
{
    // Leftover arguments may be held by the app or by a subcommand, so each level is asked in turn
    // and the first non-empty list is kept.
    std::vector<std::string> extra = app.remaining();
    for (const CLI::App* command : commands)
        if (extra.empty())
            extra = command->remaining();
    const bool commandGiven =
        std::any_of(commands.begin(), commands.end(), [](const CLI::App* command) { return command->parsed(); });
    // CLI11 throws this for a missing command and for a missing PORT alike. A leftover plain word
    // means a mistyped command: "statsu 3" gives "unknown command: statsu". A leftover option is
    // passed over here, so the missing command or port is reported first.
    if (dynamic_cast<const CLI::RequiredError*>(&error)) {
        if (!extra.empty() && extra[0].rfind("-", 0) != 0)
            return Message("不明なコマンド: ", "unknown command: ", extra[0]);
        if (!commandGiven)
            return Message("コマンドがありません", "no command given", std::string(), kCommands);
        return Message("ポート番号がありません", "the port number is missing", std::string(), "1-24");
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&error) && !extra.empty()) {
        if (extra[0].rfind("-", 0) == 0) {
            // A short flag written with a value, "-q=x": CLI11 takes -q and
            // leaves "-=x". Name it as typed.
            for (const std::string& arg : args)
                if (arg.size() > 2 && arg[0] == '-' && arg[1] != '-' && arg[2] == '=' &&
                    "-" + arg.substr(2) == extra[0])
                    return Message("値を取らないオプションに値があります: ", "this option takes no value: ", arg);
            // Cut at the first '=' so that only the name is quoted: "--fromat=csv" is reported as
            // "--fromat". Without '=' the find gives npos and the whole argument stays.
            return Message("不明なオプション: ", "unknown option: ", extra[0].substr(0, extra[0].find('=')));
        }
        return Message("余分な引数: ", "unexpected argument: ", extra[0]);
    }
    if (dynamic_cast<const CLI::ConversionError*>(&error)) {
        // A flag written with a value, "--quiet=x": name it as typed.
        for (const std::string& arg : args) {
            const size_t equals = arg.find('=');
            if (arg.rfind("--", 0) != 0 || equals == std::string::npos)
                continue;
            const std::string name = arg.substr(0, equals);
            // The name may belong to the app or to one subcommand. The no_throw lookup gives null
            // for an unknown name, so such an argument is skipped and the search goes on.
            const CLI::Option* option = app.get_option_no_throw(name);
            for (const CLI::App* command : commands)
                if (option == nullptr)
                    option = command->get_option_no_throw(name);
            // An expected minimum of 0 marks a flag. --wait is a flag to CLI11 too, but it does
            // accept a value after '=', so a bad one must not be described as unwanted.
            if (option != nullptr && option->get_expected_min() == 0 && name != "--wait")
                return Message("値を取らないオプションに値があります: ", "this option takes no value: ", arg);
        }
    }
    // For the remaining errors, a message that starts with a dash is taken to begin with the
    // option's name, which runs up to the first colon. Any other message leaves the name empty and
    // reaches the general text at the end.
    const std::string what = error.what();
    const std::string option = what.rfind("-", 0) == 0 ? what.substr(0, what.find(':')) : std::string();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && !option.empty())
        return Message("値がありません: ", "no value for ", option);
    if (!option.empty())
        return Message("値が正しくありません: ", "invalid value for ", option);
    return Message("コマンドラインが正しくありません（zentrova-cli --help）",
                   "invalid command line (zentrova-cli --help)");
}

// A number as a person or a script types it: zero-padded ("07", "02.5", as
// printf's %02d writes) is the same number, so leading zeros go before the
// one number rule reads it.
std::optional<PlainNumber> TypedNumber(const std::string& text)
{
    size_t zeros = 0;
    // A zero is dropped only while another digit follows it: "007" becomes "7", "00" becomes "0",
    // and "0.5" keeps its zero. A leading sign stops the loop at once.
    while (zeros + 1 < text.size() && text[zeros] == '0' && text[zeros + 1] >= '0' && text[zeros + 1] <= '9')
        ++zeros;
    return ParsePlainNumber(std::string_view(text).substr(zeros));
}

// A whole number in [low, high], or nullopt.
std::optional<uint64_t> WholeIn(const std::string& text, uint64_t low, uint64_t high)
{
    std::optional<PlainNumber> number = TypedNumber(text);
    // The sign is a field of its own and the result is unsigned, so negatives are refused by that
    // flag rather than left to the lower bound. Nothing is clamped: a value outside the range
    // gives nullopt.
    if (!number || !number->whole || number->negative || number->integer < low || number->integer > high)
        return std::nullopt;
    return number->integer;
}

// Seconds in [low, high]: plain decimal, so never NaN, infinite or huge.
std::optional<double> SecondsIn(const std::string& text, double low, double high)
{
    std::optional<PlainNumber> number = TypedNumber(text);
    // Both ends belong to the range: with a high of 86400, "86400" passes and "86401" does not.
    if (!number || number->value < low || number->value > high)
        return std::nullopt;
    return number->value;
}

// scan --columns: names of ScanColumns (any case) separated by commas,
// each once. The first problem's message, or empty.
std::string CheckColumns(const std::string& list, std::vector<std::string>& chosen)
{
    const std::vector<std::string> known = ScanColumns();
    size_t start = 0;
    // Each pass takes the name between `start` and the next comma, and the last name has no comma
    // after it. An empty list or a trailing comma still yields a name, the empty one, which is
    // looked up like any other.
    for (;;) {
        const size_t comma = list.find(',', start);
        std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::string lower = AsciiLowered(name);
        auto found = std::find_if(known.begin(), known.end(),
                                  [&](const std::string& column) { return lower == AsciiLowered(column); });
        if (found == known.end())
            return BadValue(
                "--columns の列名", "--columns name", name,
                base::InUserLanguage("列名は zentrova-cli scan --help", "columns: zentrova-cli scan --help"));
        // Compared by the known spelling, so a repeat typed in different case is caught as well.
        if (std::find(chosen.begin(), chosen.end(), *found) != chosen.end())
            return BadValue("--columns の列名", "--columns name", name,
                            base::InUserLanguage("同じ列が 2 度あります", "named twice"));
        // Stores the spelling from ScanColumns, in the order typed. If a later name fails, the
        // earlier ones stay in `chosen`, but ParseCommandLine then returns without setting `run`.
        chosen.push_back(*found);
        if (comma == std::string::npos)
            return std::string();
        start = comma + 1;
    }
}

// The typed values into `options`; the first problem's message, or empty.
std::string Check(const Typed& typed, Options& options)
{
    // The format has to be settled first, because the --columns test below reads options.format.
    // An option that was not given leaves its field in `options` untouched.
    if (typed.formatGiven) {
        const std::string name = AsciiLowered(typed.format);
        const std::pair<const char*, Format> formats[] = {
            {"text", Format::kText}, {"json", Format::kJson}, {"csv", Format::kCsv}};
        auto found = std::find_if(std::begin(formats), std::end(formats),
                                  [&](const auto& format) { return name == format.first; });
        if (found == std::end(formats))
            return BadValue("--format の値", "--format", typed.format, "text, json, csv");
        options.format = found->second;
    }
    if (typed.encodingGiven) {
        options.encoding = EncodingNamed(typed.encoding);
        if (!options.encoding)
            return BadValue("--encoding の値", "--encoding", typed.encoding, "utf8, utf8-bom, cp932");
    }
    if (typed.outputGiven) {
        // RunCommand takes an empty path to mean standard output, so an empty file name is refused
        // here instead of silently changing where the output goes.
        if (typed.output.empty())
            return BadValue("--output の値", "--output", typed.output,
                            base::InUserLanguage("ファイル名", "a file name"));
        options.outputPath = typed.output;
    }
    if (typed.columnsGiven) {
        if (options.format == Format::kJson)
            return Message("--columns は text と csv の出力だけに使えます", "--columns works with text and csv only");
        std::string problem = CheckColumns(typed.columns, options.columns);
        if (!problem.empty())
            return problem;
    }
    if (typed.portGiven) {
        std::optional<uint64_t> port = WholeIn(typed.port, 1, 24);
        if (!port)
            return BadValue("ポート番号", "port number", typed.port, "1-24");
        options.port = static_cast<int>(*port);
    }
    if (typed.portCountGiven) {
        // The range alone would let 5 or 12 through, so the four sizes are tested as well.
        // Zero-padded "08" counts as 8.
        std::optional<uint64_t> count = WholeIn(typed.portCount, 4, 24);
        if (!count || (*count != 4 && *count != 8 && *count != 16 && *count != 24))
            return BadValue("--ports の値", "--ports", typed.portCount, "4, 8, 16, 24");
        options.portCount = static_cast<int>(*count);
    }
    // A bare --wait has already put "120" in typed.wait, so the default passes through the same
    // check as a typed value.
    if (options.wait) {
        std::optional<double> seconds = SecondsIn(typed.wait, 1, 86400);
        if (!seconds)
            return BadValue("--wait の値", "--wait", typed.wait, base::InUserLanguage("1-86400 秒", "1-86400 seconds"));
        options.waitSeconds = *seconds;
    }
    if (typed.intervalGiven) {
        // Watch turns this into whole milliseconds. The lower bound gives 100 ms, so the interval
        // cannot round down to zero; the upper one gives 86400000 ms, which still fits a DWORD.
        std::optional<double> seconds = SecondsIn(typed.interval, 0.1, 86400);
        if (!seconds)
            return BadValue("--interval の値", "--interval", typed.interval,
                            base::InUserLanguage("0.1-86400 秒", "0.1-86400 seconds"));
        options.interval = *seconds;
    }
    if (typed.countGiven) {
        // Zero is refused because Watch reads a count of 0 as "no limit". The upper bound fits a
        // 32-bit int, so the cast below loses nothing.
        std::optional<uint64_t> count = WholeIn(typed.count, 1, 1000000000);
        if (!count)
            return BadValue("--count の値", "--count", typed.count, "1-1000000000");
        options.count = static_cast<int>(*count);
    }
    return std::string();
}

}  // namespace

// Shared with Connection::Problem, since the address may come from the settings and is known only
// there. Returns the bare message; the caller wraps it in UsageLine.
std::string InvalidAddressMessage(const std::string& address)
{
    return BadValue("IP アドレス", "IP address", address,
                    base::InUserLanguage("ドット区切りの IPv4 アドレス", "a dotted IPv4 address"));
}

// Escapes the whole message, so callers pass it unescaped and without a line end.
std::string UsageLine(const std::string& message)
{
    // One line, whatever the value held.
    return "zentrova-cli: " + EscapeForText(message) + "\n";
}

// `args` is UTF-8 without the program's name. When `run` is set the caller uses `options`;
// otherwise it prints `text` and ends with `exitCode`. Help and a readable version leave
// `exitCode` as constructed.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args)
{
    ParseOutcome outcome;
    // CLI11 keeps references to the fields of `options` and `typed` and writes through them during
    // the parse, so both have to outlive it.
    Options& options = outcome.options;
    Typed typed;

    CLI::App app{"Velmora PoE HUB ツール: コマンドライン版 / command-line tool", "zentrova-cli"};
    app.formatter(std::make_shared<Formatter>());
    // Exactly one command is required. Because of the fallthrough set below, the app's own options
    // are also accepted after the command, as in "status 3 --format json".
    app.require_subcommand(1);
    app.footer(kFooter);
    // Only the first command, and nothing after it that it does not know.
    app.fallthrough(true);

    // Registered so that the help lists it; the answer itself comes from the search of `args`
    // further down, ahead of the parse.
    bool version = false;
    app.add_flag("-V,--version", version, "版を表示 / show the version");
    app.add_option("--format", typed.format, "出力形式 / output: text (既定 / default), json, csv")
        ->option_text("text|json|csv");
    // Goes straight into `options` without a check here; Connection::Problem tests the address
    // once it is resolved.
    app.add_option("--address", options.address,
                   "スイッチの IP アドレス / the switch's IP address (既定 / default: Zentrova.ini, 192.168.0.232)");
    app.add_option("--user", options.user, "ログイン ID / login ID (既定 / default: Zentrova.ini, admin)");
    app.add_flag("--password-stdin", options.passwordStdin,
                 "パスワードを標準入力の 1 行から読む / read the password from one line of standard input");
    app.add_flag("-q,--quiet", options.quiet,
                 "成功時は何も表示しない / print nothing on success (errors still go to standard error)");
    app.add_option("--output", typed.output,
                   "出力をファイルに書く (CSV と text は BOM 付き UTF-8, JSON は UTF-8) / write the output to FILE "
                   "(CSV and text: UTF-8 with a byte-order mark, JSON: UTF-8)")
        ->option_text("FILE");
    app.add_option("--encoding", typed.encoding,
                   "出力の文字コード / the output's encoding: utf8, utf8-bom, cp932 (既定 / default: JSON, CSV utf8; "
                   "text: コンソールのコードページ / the console's code page)")
        ->option_text("utf8|utf8-bom|cp932");

    CLI::App* status = app.add_subcommand("status", "ポートのステータス (21 項目) / one port's 21 values");
    AddPort(*status, typed);

    CLI::App* scan = app.add_subcommand("scan", "全ポートのステータス / every port's values");
    scan->add_option("--ports", typed.portCount, "ポート数 / number of ports: 4, 8, 16, 24 (既定 / default 24)");
    // Built from ScanColumns, the same list CheckColumns accepts, so the help cannot name a column
    // that the check refuses.
    std::string columnNames;
    for (const std::string& column : ScanColumns())
        columnNames += (columnNames.empty() ? "" : ",") + column;
    scan->add_option("--columns", typed.columns,
                     "text と CSV の列 (カンマ区切り, この順) / the text and CSV columns, comma-separated, in this "
                     "order: " +
                         columnNames)
        ->option_text("LIST");

    CLI::App* restart = app.add_subcommand("restart", "ポートをリブート / restart a port");
    AddPort(*restart, typed);
    restart->add_flag("--yes", options.yes, "確認しない / do not ask");
    // The braces hold the value stored by a bare --wait. As a flag it takes another value only
    // after '=': in "--wait 30" the 30 is read as a separate argument.
    restart
        ->add_flag("--wait{120}", typed.wait,
                   "リンクが up に戻るまで待つ (秒, 既定 120) / wait until the link is up again "
                   "(seconds, default 120)")
        ->option_text("[=SECONDS]");

    CLI::App* watch = app.add_subcommand("watch", "ポートを定期的に読む / sample a port repeatedly");
    AddPort(*watch, typed);
    watch->add_option("--interval", typed.interval, "間隔 (秒, 既定 2) / seconds between samples (default 2)");
    watch->add_option("--count", typed.count, "回数 (既定: Ctrl+C まで) / samples (default: until Ctrl+C)");

    // Explain searches this list for leftovers and for options that a subcommand owns, so a new
    // command has to be added here too.
    const std::vector<CLI::App*> commands{status, scan, restart, watch};
    for (CLI::App* command : commands)
        command->footer(kFooter);

    // --version alone answers, whatever else is (or is not) on the line.
    if (std::any_of(args.begin(), args.end(),
                    [](const std::string& arg) { return arg == "-V" || arg == "--version"; })) {
        std::string number = ProgramVersion();
        // An empty number stands for a version that could not be read.
        if (number.empty()) {
            outcome.exitCode = kExitUsage;
            outcome.text = UsageLine(Message("版を読めません", "cannot read the version"));
            return outcome;
        }
        outcome.text = "zentrova-cli " + number + "\n";
        return outcome;
    }

    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp& help) {
        // The help exceptions derive from ParseError, so they are caught ahead of it; otherwise
        // asking for help would end as a usage error. app.exit writes into the string stream,
        // which leaves the printing to the caller.
        std::ostringstream out, err;
        app.exit(help, out, err);
        outcome.text = out.str();
        return outcome;
    } catch (const CLI::CallForAllHelp& help) {
        std::ostringstream out, err;
        app.exit(help, out, err);
        outcome.text = out.str();
        return outcome;
    } catch (const CLI::ParseError& error) {
        outcome.exitCode = kExitUsage;
        // After the throw, `app` and the subcommands still hold their leftovers and parsed marks,
        // which Explain reads.
        outcome.text = UsageLine(Explain(error, args, app, commands));
        return outcome;
    }

    // One command is certain to have been parsed by now, so the order of these tests does not
    // matter.
    if (status->parsed())
        options.command = Command::kStatus;
    if (scan->parsed())
        options.command = Command::kScan;
    if (restart->parsed())
        options.command = Command::kRestart;
    if (watch->parsed())
        options.command = Command::kWatch;
    // The count tells a given option from an absent one whatever its value. For a command that was
    // not chosen it is 0.
    options.wait = restart->count("--wait") > 0;
    // Lets an address typed as empty count as given, so Resolve does not replace it with the saved
    // one.
    options.addressGiven = app.count("--address") > 0;
    options.userGiven = app.count("--user") > 0;
    typed.formatGiven = app.count("--format") > 0;
    typed.outputGiven = app.count("--output") > 0;
    typed.encodingGiven = app.count("--encoding") > 0;
    typed.columnsGiven = scan->count("--columns") > 0;
    typed.portCountGiven = scan->count("--ports") > 0;
    typed.intervalGiven = watch->count("--interval") > 0;
    typed.countGiven = watch->count("--count") > 0;
    // Every command but scan requires PORT, and a missing one has already thrown.
    typed.portGiven = options.command != Command::kScan;
    std::string problem = Check(typed, options);
    if (!problem.empty()) {
        outcome.exitCode = kExitUsage;
        outcome.text = UsageLine(problem);
        return outcome;
    }
    // Reached only when the parse and Check both succeeded; every earlier return leaves `run`
    // alone.
    outcome.run = true;
    return outcome;
}

}  // namespace cli
