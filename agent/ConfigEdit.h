// One value of one switch's section of the agent's configuration changed in
// place (set-password): every other line, comment, blank line, line end and
// byte of the file stays as it was, whatever its encoding (UTF-8, with or
// without a byte-order mark, or code page 932). Plain byte logic with no
// Windows header, tested alone.
#pragma once

#include <string>

namespace agent {

// The file's encoding, as the configuration reader decides it.
enum class ConfigEncoding { Utf8, Cp932 };

enum class ConfigEditResult {
    Replaced,   // the key's line was rewritten
    Added,      // the section had no such key: a line was added to it
    NoSection,  // no section [Switch NAME] in the file: nothing changed
    Duplicate,  // two sections [Switch NAME]: nothing changed
};

// Sets `key=value` in section [Switch NAME] of `text`, the file's bytes.
// `switchName` is in the file's encoding (the caller converts it); the key and
// value are ASCII. The section's header matches as the configuration reads it:
// "[", "Switch" and the name in any letter case of their ASCII letters (never
// of a code page 932 character's second byte), blanks between and around,
// "]", then only blanks or a ";" comment. The key matches in any letter case
// with blanks around it; its line keeps its indentation, the key as written
// and a trailing comment (";" at the value's start or after a blank). An
// added line goes after the section's last key line (or its header), with
// the file's line end (CRLF when its first line ends so).
ConfigEditResult SetSwitchValue(std::string& text, ConfigEncoding encoding, const std::string& switchName,
                                const std::string& key, const std::string& value);

}  // namespace agent
