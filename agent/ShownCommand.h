// The command lines the agent tells a person to run (set-password for a
// switch, with the --config that was given), written so that they can be
// copied into a console as they are. No Windows headers.
#pragma once

#include <string>

namespace agent {

// One argument as a console passes it on unchanged: as it is when it holds
// only characters no shell treats specially, else in double quotes (with a
// quote and the backslashes before it escaped, as programs read their
// command line).
std::string CommandLineWord(const std::string& word);

// "zentrova-agent set-password SWITCH" and " --config FILE" when `config`
// (as typed) is not empty.
std::string SetPasswordCommandLine(const std::string& switchName, const std::string& config);

}  // namespace agent
