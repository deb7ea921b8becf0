// The configuration file on Windows: its default place and its text, UTF-8
// (with or without a byte-order mark) or code page 932, as UTF-8.
#pragma once

#include <string>

#include "AgentConfig.h"
#include "AgentOptions.h"

namespace agent {

// The file's name, beside the executable by default.
constexpr wchar_t kDefaultConfigName[] = L"Zentrova.agent.ini";

// The executable's folder with its trailing backslash.
std::wstring ExecutableFolder();

// --config as given (relative to the working folder), or the default.
std::wstring ConfigPathOf(const AgentOptions& options);

// Reads the file: UTF-8 when it starts with a byte-order mark or is valid
// UTF-8, else code page 932 (converted through text/). A file that cannot
// be read, or is neither, gives a problem of line 0.
ConfigReading ReadAgentConfigFile(const std::wstring& path);

}  // namespace agent
