#include "PortNames.h"

#include "PortNameText.h"

namespace settings {

namespace {

std::wstring KeyOf(int port)
{
    return L"Port" + std::to_wstring(port);
}

}  // namespace

std::wstring PortNamesSection(const std::wstring& address)
{
    return L"PortNames " + address;
}

CPortNames::CPortNames(settings::CIniSettings& settings, const std::wstring& address)
    : m_settings(settings), m_section(PortNamesSection(address))
{
}

std::vector<std::wstring> CPortNames::LoadAll(int ports)
{
    std::vector<std::wstring> names;
    for (int port = 1; port <= ports && port <= kMaxNamedPorts; ++port) {
        // Each ReadString overwrites the value of the one before, so the name is copied out before
        // the next port is read.
        m_settings.ReadString(m_section.c_str(), KeyOf(port).c_str(), L"");
        names.push_back(CleanPortName(m_settings.Value()));
    }
    return names;
}

bool CPortNames::Set(int port, const std::wstring& name)
{
    if (port < 1 || port > kMaxNamedPorts || PortNameProblem(name))
        return false;
    // Blanks at the ends would not survive the file anyway.
    const std::wstring clean = CleanPortName(name);
    // A name of blanks only also arrives here empty and removes the key.
    if (clean.empty())
        return m_settings.DeleteKey(m_section.c_str(), KeyOf(port).c_str()) != FALSE;
    return m_settings.WriteString(m_section.c_str(), KeyOf(port).c_str(), clean.c_str()) != FALSE;
}

}  // namespace settings
