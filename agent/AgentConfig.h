// The agent's configuration (Zentrova.agent.ini) as plain values, and its
// reading from UTF-8 text with every problem and its line number. No Windows
// headers: the native tree tests it under the sanitizers. AgentConfigFile.h
// reads the file (UTF-8 or code page 932) on Windows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agent {

// The marker of a password protected for the machine (set-password writes it).
constexpr char kMachineProtectedMarker[] = "DPAPI-MACHINE:";

// How the device behind a port is checked.
struct WatchTarget {
    enum Kind { kTcp, kIcmp };
    Kind kind = kTcp;
    std::string address;  // dotted IPv4
    int tcpPort = 0;      // kTcp only
};

struct PortConfig {
    int port = 0;
    std::string name;  // empty when none
    std::optional<WatchTarget> watch;
    int everySeconds = 10;
    int fails = 3;
    int cooldownSeconds = 600;
    int maxPerDay = 3;
};

struct SwitchConfig {
    std::string name;
    int line = 0;  // of its section
    std::string address;
    int model = 24;  // number of ports: 4, 8, 16 or 24
    std::string user = "admin";
    std::string password;           // as written: plain, or the machine-protected form
    std::vector<PortConfig> ports;  // in port order; only ports with a key

    bool PasswordProtected() const;
    const PortConfig* Port(int port) const;
};

// The most switches one agent watches: each has a thread of its own.
constexpr size_t kMaxSwitches = 256;

struct AgentConfig {
    std::string listenAddress = "127.0.0.1";
    int listenPort = 9750;
    int intervalSeconds = 15;
    std::string journal = "Zentrova.journal.jsonl";  // relative to the executable's folder
    bool dryRun = false;
    std::vector<SwitchConfig> switches;
};

struct ConfigProblem {
    int line = 0;  // 0: the file as a whole
    std::string text;
    bool warning = false;  // reported by check, but run starts
};

struct ConfigReading {
    AgentConfig config;
    std::vector<ConfigProblem> problems;  // in line order
    bool HasErrors() const;
};

// How the problems are worded: in the user's language, and naming the
// set-password command line to run with the --config that was given.
struct ConfigWording {
    bool japanese = false;
    std::string config;  // --config as typed; empty: the default file
};

// Reads the configuration from UTF-8 text (no byte-order mark; CRLF or LF).
// A line that is not well-formed UTF-8 is a problem (the file was neither
// UTF-8 nor code page 932 as a whole).
ConfigReading ReadAgentConfig(std::string_view text, const ConfigWording& wording = ConfigWording());

// "LINE: text", a warning marked as one.
std::string ProblemLine(const ConfigProblem& problem, bool japanese);
// ProblemLine for each problem, one a line.
std::string ProblemsText(const std::vector<ConfigProblem>& problems, bool japanese);
// What check prints: the agent's settings, each switch with its ports and
// watchdog rules (never a password).
std::string DescribeConfig(const AgentConfig& config, bool japanese);

}  // namespace agent
