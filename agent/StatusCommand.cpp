// `status [--config FILE] [--format json]`: asks the running agent at its
// configured Listen address for /status.json and says what it means, one
// line per switch and per watched device that is not fine, with the exit
// code of monitoring plugins (StatusCheck.h). Text goes out in the console's
// code page when redirected, as all the agent's text (AgentMain.cpp); the
// JSON stays UTF-8.
#include <httplib.h>

#include <CLI/CLI.hpp>

#include "AgentConfigFile.h"
#include "AgentOptions.h"
#include "Console.h"
#include "StatusCheck.h"
#include "UserLanguage.h"
#include "Utf8.h"

namespace {

// The agent answers from memory at once; these bound an agent that hangs.
constexpr time_t kConnectSeconds = 3;
constexpr time_t kReadSeconds = 5;

int SayUnknown(const std::string& line)
{
    base::Out().Write("zentrova-agent: " + line + "\n");
    return agent::kStatusUnknown;
}

}  // namespace

CLI::App* AddStatusCommand(CLI::App& app, AgentOptions& options)
{
    CLI::App* command = app.add_subcommand(
        "status",
        "動作中のエージェントにスイッチと監視機器の状態を尋ねる (終了コード 0 正常, 1 警告, 2 重大, 3 不明) / "
        "ask the running agent how its switches and watched devices are (exit 0 ok, 1 warning, "
        "2 critical, 3 unknown)");
    AddConfigOption(*command, options);
    command->add_option("--format", options.format, "text または json / text or json")
        ->check(CLI::IsMember({"text", "json"}));
    command->callback([&options]() { options.command = AgentCommand::kStatus; });
    return command;
}

int StatusCommand(const AgentOptions& options)
{
    const bool japanese = base::UserReadsJapanese();
    const std::wstring path = agent::ConfigPathOf(options);
    const agent::ConfigReading reading = agent::ReadAgentConfigFile(path, agent::UserWording(options));
    if (reading.HasErrors())
        return SayUnknown(utf8::FromWide(path) +
                          (japanese ? ": 設定に問題があります (zentrova-agent check で確認してください)"
                                    : ": the configuration has problems (see zentrova-agent check)"));
    const std::string listen = reading.config.listenAddress + ":" + std::to_string(reading.config.listenPort);
    httplib::Client client(reading.config.listenAddress, reading.config.listenPort);
    client.set_connection_timeout(kConnectSeconds, 0);
    client.set_read_timeout(kReadSeconds, 0);
    const httplib::Result result = client.Get("/status.json");
    if (!result)
        return SayUnknown((japanese ? "エージェントに接続できません: " : "cannot reach the agent at ") + listen + " (" +
                          httplib::to_string(result.error()) + ")");
    if (result->status != 200)
        return SayUnknown((japanese ? "エージェントの応答が状態ではありません: " : "the agent at ") + listen +
                          (japanese ? " (HTTP " : " did not give its status (HTTP ") + std::to_string(result->status) +
                          ")");
    const agent::StatusVerdict verdict = agent::ReadStatus(result->body, japanese);
    if (options.format == "json") {
        if (verdict.exitCode == agent::kStatusUnknown)
            return SayUnknown(verdict.lines.empty() ? std::string() : verdict.lines[0]);
        // For programs: the agent's bytes as they came, whatever the console's code page.
        base::Out().SetRedirectedCodePage(CP_UTF8);
        return base::Out().Write(result->body) ? verdict.exitCode : agent::kStatusUnknown;
    }
    std::string text;
    for (const std::string& line : verdict.lines)
        text += line + "\n";
    return base::Out().Write(text) ? verdict.exitCode : agent::kStatusUnknown;
}
