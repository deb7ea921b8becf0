// The operators' names of a switch's ports, in a section of the settings
// file of their own per switch address: [PortNames <address>], keys
// Port1 ... Port24. Usable by any program that has the settings file.
#pragma once

#include <string>
#include <vector>

#include "IniSettings.h"

namespace settings {

constexpr int kMaxNamedPorts = 24;

// "PortNames 192.168.0.232".
std::wstring PortNamesSection(const std::wstring& address);

class CPortNames {
public:
    CPortNames(settings::CIniSettings& settings, const std::wstring& address);

    // The names of ports 1 ... ports (at most kMaxNamedPorts), cleaned;
    // empty where a port has none. Index 0 is port 1.
    std::vector<std::wstring> LoadAll(int ports);
    // Stores the port's name; an empty name removes the key. A name with a
    // PortNameProblem, or a port outside 1 ... kMaxNamedPorts, is refused
    // (false), as is a failed write.
    bool Set(int port, const std::wstring& name);

private:
    settings::CIniSettings& m_settings;
    std::wstring m_section;
};

}  // namespace settings
