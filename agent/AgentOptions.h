// The command line of zentrova-agent: its commands and options, parsed with
// CLI11 (help in Japanese and English). Each command adds itself to the
// parser from its own file (RunCommand.cpp, CheckCommand.cpp, ...).
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

// The documented exit codes.
enum AgentExitCode {
    kAgentExitOk = 0,
    kAgentExitFailed = 1,  // the agent could not start or run (library, listen address, ...)
    kAgentExitUsage = 2,   // usage error, or a configuration with problems
};

enum class AgentCommand { kNone, kRun, kCheck, kInstall, kUninstall, kSetPassword, kStatus };

struct AgentOptions {
    AgentCommand command = AgentCommand::kNone;
    std::string config;           // UTF-8; empty: Zentrova.agent.ini beside the executable
    std::string switchName;       // set-password: the [Switch NAME] section
    bool service = false;         // run --service: started by the service manager (install's command line)
    std::string format = "text";  // status: text or json
};

struct AgentParseOutcome {
    bool run = false;  // false: print `text` and end with `exitCode`
    int exitCode = kAgentExitOk;
    std::string text;  // help (standard output) or a usage error (standard error)
    AgentOptions options;
};

// `args` in UTF-8, without the program's name.
AgentParseOutcome ParseAgentCommandLine(const std::vector<std::string>& args);

// Each command's part of the parser, in the command's own file. The command's
// callback sets options.command.
CLI::App* AddRunCommand(CLI::App& app, AgentOptions& options);
CLI::App* AddCheckCommand(CLI::App& app, AgentOptions& options);
CLI::App* AddInstallCommand(CLI::App& app, AgentOptions& options);
CLI::App* AddUninstallCommand(CLI::App& app, AgentOptions& options);
CLI::App* AddSetPasswordCommand(CLI::App& app, AgentOptions& options);
CLI::App* AddStatusCommand(CLI::App& app, AgentOptions& options);

// The common --config option of the commands that read the configuration.
void AddConfigOption(CLI::App& command, AgentOptions& options);

// The commands implemented in this folder's own files.
int RunCommand(const AgentOptions& options);
int CheckCommand(const AgentOptions& options);
int SetPasswordCommand(const AgentOptions& options);
int StatusCommand(const AgentOptions& options);
