#include "ShownCommand.h"

#include <algorithm>

namespace agent {

namespace {

// Letters, digits, text beyond ASCII and the punctuation of paths and names:
// nothing a console or the command-line reader would take apart.
bool PlainCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string("-_.:\\/+@#~[]{}'$").find(c) != std::string::npos;
}

}  // namespace

std::string CommandLineWord(const std::string& word)
{
    if (!word.empty() && std::all_of(word.begin(), word.end(), PlainCharacter))
        return word;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Before the closing quote, too.
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

std::string SetPasswordCommandLine(const std::string& switchName, const std::string& config)
{
    std::string line = "zentrova-agent set-password " + CommandLineWord(switchName);
    if (!config.empty())
        line += " --config " + CommandLineWord(config);
    return line;
}

}  // namespace agent
