// The configuration file on Windows: its default place and its text, UTF-8
// (with or without a byte-order mark) or code page 932, as UTF-8.
#pragma once

#include <string>

#include "AgentConfig.h"
#include "AgentOptions.h"
#include "ConfigEdit.h"

namespace agent {

// The file's name, beside the executable by default.
constexpr wchar_t kDefaultConfigName[] = L"Zentrova.agent.ini";

// --config as given (relative to the working folder), or the default.
std::wstring ConfigPathOf(const AgentOptions& options);

// The file as stored and as text: the one reader of the file, for every
// command (check, run, install, set-password).
struct AgentConfigText {
    std::string problem;  // why the file cannot be read; empty when it was
    std::string bytes;    // as stored, byte-order mark included (set-password edits these)
    ConfigEncoding encoding = ConfigEncoding::Utf8;
    std::string utf8;    // the text in UTF-8, without the byte-order mark
    bool mixed = false;  // neither encoding as a whole: `utf8` holds the bytes as they are
};

// Reads the file, at most 4 MB: UTF-8 when it starts with a byte-order mark
// or is valid UTF-8, else code page 932 (converted through text/). A file
// that cannot be read, is larger, or is neither as a whole (a byte-order
// mark before text that is not UTF-8 included) gives the problem's text, in
// the user's language.
AgentConfigText ReadAgentConfigText(const std::wstring& path);

// The problems worded for this user (UserReadsJapanese), naming --config
// as the command line gave it.
ConfigWording UserWording(const AgentOptions& options);

// The file read and understood (ReadAgentConfig); a problem of reading it
// is a problem of line 0.
ConfigReading ReadAgentConfigFile(const std::wstring& path, const ConfigWording& wording);

}  // namespace agent
