// The command line of zentrova-cli: its commands, options and help texts
// (Japanese and English), parsed with CLI11.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Encoding.h"
#include "Output.h"

namespace cli {

// The documented exit codes.
enum ExitCode {
    kExitOk = 0,
    kExitCommandFailed = 1,  // the switch answered the command with a failure
    kExitUsage = 2,
    kExitUnreachable = 3,    // not reached, or the login failed
    kExitNoLibrary = 4,      // HCNetSDK.dll could not be loaded or started
    kExitWaitTimedOut = 5,   // restart --wait: the link did not come back in time
    kExitOutputFailed = 6,   // standard output could not be written
    kExitInterrupted = 130,  // Ctrl+C
};

enum class Command { kNone, kStatus, kScan, kRestart, kWatch };

struct Options {
    Command command = Command::kNone;
    Format format = Format::kText;
    std::string address;  // when not given: the saved one, then the default
    std::string user;     // when not given: the saved one, then the default
    bool addressGiven = false;
    bool userGiven = false;
    bool passwordStdin = false;
    bool quiet = false;                // nothing on standard output, nor "not restarted"
    std::string outputPath;            // --output (UTF-8): the file to write; empty: standard output
    std::optional<Encoding> encoding;  // --encoding; none: after the format and the destination

    int port = 0;
    int portCount = 24;                // scan
    std::vector<std::string> columns;  // scan --columns, as ScanColumns names them; empty: all
    bool yes = false;                  // restart
    bool wait = false;                 // restart
    double waitSeconds = 120;
    double interval = 2;  // watch
    int count = 0;        // watch; 0: until Ctrl+C
};

struct ParseOutcome {
    bool run = false;  // false: print `text` and end with `exitCode`
    int exitCode = kExitOk;
    std::string text;  // help or version (standard output), or a usage error (standard error)
    Options options;
};

// `args` in UTF-8, without the program's name. A usage error is one line
// "zentrova-cli: ..." in the user's language that names the option or value.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args);

// The message for an address that is not a dotted IPv4 address, from the
// command line or the settings.
std::string InvalidAddressMessage(const std::string& address);

// The usage error line for a value of the command line or the settings.
std::string UsageLine(const std::string& message);

}  // namespace cli
