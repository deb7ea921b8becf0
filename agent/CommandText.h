// What the agent's one-shot commands (install, uninstall, set-password) say
// on standard error: one line "zentrova-agent: ...", with the system's text
// for a Windows error code. The callers word it in the user's language.
#pragma once

#include <string>

namespace agent {

// Writes "zentrova-agent: <line>" and a line feed to standard error.
void Say(const std::string& utf8Line);

// "text (code)" with the system's text for a Windows error code (full-width
// brackets for a Japanese user).
std::string ErrorText(unsigned long code);

}  // namespace agent
