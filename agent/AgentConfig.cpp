#include "AgentConfig.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "Utf8Text.h"

namespace agent {

namespace {

std::string_view Trim(std::string_view text)
{
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal integer in [low, high]; no sign, no spaces.
bool ParseInt(std::string_view text, int low, int high, int* value)
{
    if (!IsDigits(text) || text.size() > 9)
        return false;
    int parsed = std::stoi(std::string(text));
    if (parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

// A name goes into metrics labels, the journal and the console: no control
// character (C0, DEL or C1) may be in it.
bool HasControlCharacter(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F)
            return true;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;  // U+0080-U+009F
    }
    return false;
}

// The key as compared for duplicates: PortN with N read as a number
// ("port02.name" is "port2.name").
std::string ComparedKey(const std::string& lowered)
{
    if (lowered.compare(0, 4, "port") != 0)
        return lowered;
    size_t digits = 4;
    while (digits < lowered.size() && lowered[digits] >= '0' && lowered[digits] <= '9')
        ++digits;
    size_t first = 4;
    while (first + 1 < digits && lowered[first] == '0')
        ++first;
    if (digits == 4)
        return lowered;
    return "port" + lowered.substr(first);
}

// Why a watch target cannot be a device behind a port, or empty.
std::string UnusableTarget(uint32_t target, uint32_t switchAddress)
{
    if ((target >> 24) == 0)
        return "0.0.0.0/8 names no device";
    if (target == 0xFFFFFFFFu)
        return "a broadcast address";
    if ((target >> 28) == 0xE)
        return "a multicast address";
    if (target == switchAddress)
        return "the switch's own address";
    return std::string();
}

// The value without a trailing comment: ';' at the start or after a space or tab.
std::string_view CutComment(std::string_view value)
{
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == ';' && (i == 0 || value[i - 1] == ' ' || value[i - 1] == '\t'))
            return value.substr(0, i);
    }
    return value;
}

struct Range {
    int low;
    int high;
};
constexpr Range kInterval{1, 3600};
constexpr Range kEvery{1, 3600};
constexpr Range kFails{1, 100};
constexpr Range kCooldown{0, 7 * 86400};
constexpr Range kMaxPerDay{1, 100};

class Reader {
public:
    ConfigReading Read(std::string_view text)
    {
        int line = 0;
        size_t at = 0;
        while (at <= text.size()) {
            size_t end = text.find('\n', at);
            std::string_view raw = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
            ++line;
            if (!raw.empty() && raw.back() == '\r')
                raw.remove_suffix(1);
            Line(line, raw);
            if (end == std::string_view::npos)
                break;
            at = end + 1;
        }
        EndSwitch();
        std::stable_sort(m_out.problems.begin(), m_out.problems.end(),
                         [](const ConfigProblem& a, const ConfigProblem& b) { return a.line < b.line; });
        return std::move(m_out);
    }

private:
    enum class Section { kNone, kAgent, kSwitch, kIgnored };

    void Error(int line, std::string text) { m_out.problems.push_back({line, std::move(text), false}); }
    void Warning(int line, std::string text) { m_out.problems.push_back({line, std::move(text), true}); }

    void Line(int line, std::string_view raw)
    {
        if (!utf8::IsValid(raw)) {
            Error(line, "bytes that are not UTF-8 text (the file must be UTF-8 or code page 932 as a whole)");
            return;
        }
        std::string_view text = Trim(raw);
        if (text.empty() || text.front() == ';')
            return;
        if (text.front() == '[') {
            text = Trim(CutComment(text));
            if (text.back() != ']') {
                Error(line, "section header without ']': " + std::string(text));
                m_section = Section::kIgnored;
                return;
            }
            StartSection(line, Trim(text.substr(1, text.size() - 2)));
            return;
        }
        size_t equals = text.find('=');
        if (equals == std::string_view::npos) {
            Error(line, "not \"key=value\": " + std::string(text));
            return;
        }
        std::string_view key = Trim(text.substr(0, equals));
        std::string_view value = Trim(CutComment(text.substr(equals + 1)));
        if (key.empty()) {
            Error(line, "a value without a key");
            return;
        }
        switch (m_section) {
        case Section::kNone:
            Error(line, "key " + std::string(key) + " outside a section");
            return;
        case Section::kIgnored:
            return;  // the section's header was already reported
        case Section::kAgent:
        case Section::kSwitch:
            break;
        }
        std::string lowered = Lower(key);
        if (!m_keys.insert(ComparedKey(lowered)).second) {
            Error(line, "duplicate key " + std::string(key));
            return;
        }
        if (m_section == Section::kAgent)
            AgentKey(line, key, lowered, value);
        else
            SwitchKey(line, key, lowered, value);
    }

    void StartSection(int line, std::string_view header)
    {
        EndSwitch();
        m_keys.clear();
        std::string lowered = Lower(header);
        if (lowered == "agent") {
            if (m_agentSeen) {
                Error(line, "duplicate section [Agent]");
                m_section = Section::kIgnored;
                return;
            }
            m_agentSeen = true;
            m_section = Section::kAgent;
            return;
        }
        if (lowered.compare(0, 7, "switch ") == 0 || lowered.compare(0, 7, "switch\t") == 0) {
            std::string name(Trim(header.substr(7)));
            if (HasControlCharacter(name)) {
                Error(line, "a control character in the switch's name");
                m_section = Section::kIgnored;
                return;
            }
            if (++m_switchCount == kMaxSwitches + 1)
                Error(line, "more than " + std::to_string(kMaxSwitches) + " switches (one agent watches at most " +
                                std::to_string(kMaxSwitches) + ")");
            if (!m_names.insert(Lower(name)).second) {
                Error(line, "duplicate switch " + name);
                m_section = Section::kIgnored;
                return;
            }
            m_section = Section::kSwitch;
            m_switch = SwitchConfig{};
            m_switch.name = name;
            m_switch.line = line;
            m_portLines.clear();
            m_addressSeen = m_passwordSeen = false;
            return;
        }
        Error(line, "unknown section [" + std::string(header) + "] (expected [Agent] or [Switch NAME])");
        m_section = Section::kIgnored;
    }

    void AgentKey(int line, std::string_view key, const std::string& lowered, std::string_view value)
    {
        AgentConfig& config = m_out.config;
        if (lowered == "listen") {
            size_t colon = value.rfind(':');
            int port = 0;
            if (colon == std::string_view::npos || !ParseIpv4(value.substr(0, colon)) ||
                !ParseInt(value.substr(colon + 1), 1, 65535, &port)) {
                Error(line, "bad Listen \"" + std::string(value) + "\" (expected A.B.C.D:PORT)");
                return;
            }
            config.listenAddress = std::string(value.substr(0, colon));
            config.listenPort = port;
        } else if (lowered == "interval") {
            Number(line, key, value, kInterval, &config.intervalSeconds);
        } else if (lowered == "journal") {
            if (value.empty())
                Error(line, "empty Journal");
            else
                config.journal = std::string(value);
        } else if (lowered == "dryrun") {
            if (value == "0" || value == "1")
                config.dryRun = value == "1";
            else
                Error(line, "bad DryRun \"" + std::string(value) + "\" (expected 0 or 1)");
        } else {
            Error(line, "unknown key " + std::string(key) + " in [Agent]");
        }
    }

    void Number(int line, std::string_view key, std::string_view value, Range range, int* out)
    {
        if (!ParseInt(value, range.low, range.high, out))
            Error(line, "bad number " + std::string(key) + "=" + std::string(value) + " (" + std::to_string(range.low) +
                            "-" + std::to_string(range.high) + ")");
    }

    void SwitchKey(int line, std::string_view key, const std::string& lowered, std::string_view value)
    {
        if (lowered == "address") {
            m_addressSeen = true;
            if (!ParseIpv4(value))
                Error(line, "bad address \"" + std::string(value) + "\" (expected A.B.C.D)");
            else
                m_switch.address = std::string(value);
        } else if (lowered == "model") {
            int model = 0;
            if (!ParseInt(value, 0, 99, &model) || (model != 4 && model != 8 && model != 16 && model != 24))
                Error(line, "bad Model \"" + std::string(value) + "\" (4, 8, 16 or 24)");
            else
                m_switch.model = model;
        } else if (lowered == "login_id") {
            if (value.empty())
                Error(line, "empty Login_ID");
            else
                m_switch.user = std::string(value);
        } else if (lowered == "login_passwd") {
            m_passwordSeen = true;
            m_switch.password = std::string(value);
            if (value.empty())
                Error(line, "empty Login_Passwd");
            else if (!m_switch.PasswordProtected())
                Warning(line, "plain password: store it protected with \"zentrova-agent set-password " + m_switch.name +
                                  "\"");
            else if (value.size() == sizeof(kMachineProtectedMarker) - 1)
                Error(line, "protected password without its data");
        } else if (lowered.compare(0, 4, "port") == 0) {
            PortKey(line, key, lowered, value);
        } else {
            Error(line, "unknown key " + std::string(key) + " in [Switch " + m_switch.name + "]");
        }
    }

    void PortKey(int line, std::string_view key, const std::string& lowered, std::string_view value)
    {
        size_t dot = lowered.find('.');
        int port = 0;
        std::string number = lowered.substr(4, dot == std::string::npos ? std::string::npos : dot - 4);
        if (dot == std::string::npos || !ParseInt(number, 1, 99, &port)) {
            Error(line, "unknown key " + std::string(key) +
                            " (expected PortN.Name, .Watch, .Every, .Fails, "
                            ".Cooldown or .MaxPerDay)");
            return;
        }
        std::string field = lowered.substr(dot + 1);
        PortConfig& config = PortOf(port, line);
        if (field == "name") {
            if (HasControlCharacter(value))
                Error(line, "a control character in " + std::string(key));
            else
                config.name = std::string(value);
        } else if (field == "watch") {
            WatchTarget target;
            if (!ParseWatch(value, &target)) {
                Error(line, "bad Watch \"" + std::string(value) + "\" (expected tcp:A.B.C.D:PORT or icmp:A.B.C.D)");
            } else {
                config.watch = target;
                m_watchLines[port] = line;
            }
        } else if (field == "every") {
            Number(line, key, value, kEvery, &config.everySeconds);
            m_ruleLines[port].push_back(line);
        } else if (field == "fails") {
            Number(line, key, value, kFails, &config.fails);
            m_ruleLines[port].push_back(line);
        } else if (field == "cooldown") {
            Number(line, key, value, kCooldown, &config.cooldownSeconds);
            m_ruleLines[port].push_back(line);
        } else if (field == "maxperday") {
            Number(line, key, value, kMaxPerDay, &config.maxPerDay);
            m_ruleLines[port].push_back(line);
        } else {
            Error(line, "unknown key " + std::string(key) +
                            " (expected PortN.Name, .Watch, .Every, .Fails, "
                            ".Cooldown or .MaxPerDay)");
        }
    }

    static bool ParseWatch(std::string_view value, WatchTarget* target)
    {
        std::string lowered = Lower(value);
        if (lowered.compare(0, 5, "icmp:") == 0) {
            target->kind = WatchTarget::kIcmp;
            target->address = std::string(value.substr(5));
            return ParseIpv4(target->address);
        }
        if (lowered.compare(0, 4, "tcp:") != 0)
            return false;
        std::string_view rest = value.substr(4);
        size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos || !ParseIpv4(rest.substr(0, colon)) ||
            !ParseInt(rest.substr(colon + 1), 1, 65535, &target->tcpPort))
            return false;
        target->kind = WatchTarget::kTcp;
        target->address = std::string(rest.substr(0, colon));
        return true;
    }

    PortConfig& PortOf(int port, int line)
    {
        auto found = std::find_if(m_switch.ports.begin(), m_switch.ports.end(),
                                  [port](const PortConfig& p) { return p.port == port; });
        if (found != m_switch.ports.end())
            return *found;
        m_portLines[port] = line;
        m_switch.ports.push_back(PortConfig{});
        m_switch.ports.back().port = port;
        return m_switch.ports.back();
    }

    // The checks that need the whole section.
    void EndSwitch()
    {
        if (m_section != Section::kSwitch)
            return;
        m_section = Section::kNone;
        if (m_switch.name.empty())
            Error(m_switch.line, "a [Switch NAME] section without its NAME");
        if (!m_addressSeen)
            Error(m_switch.line, "[Switch " + m_switch.name + "] has no Address");
        if (!m_passwordSeen)
            Error(m_switch.line, "[Switch " + m_switch.name +
                                     "] has no Login_Passwd (store one with \"zentrova-agent set-password " +
                                     m_switch.name + "\")");
        std::sort(m_switch.ports.begin(), m_switch.ports.end(),
                  [](const PortConfig& a, const PortConfig& b) { return a.port < b.port; });
        for (const PortConfig& port : m_switch.ports) {
            int line = m_portLines[port.port];
            if (port.port > m_switch.model)
                Error(line, "port " + std::to_string(port.port) + " out of range for the " +
                                std::to_string(m_switch.model) + "-port model of [Switch " + m_switch.name + "]");
            uint32_t target = 0, own = 0;
            if (port.watch && ParseIpv4(port.watch->address, &target)) {
                if (!ParseIpv4(m_switch.address, &own))
                    own = 0;  // a bad address is a problem of its own
                const std::string why = UnusableTarget(target, own);
                if (!why.empty())
                    Error(m_watchLines[port.port], "Port" + std::to_string(port.port) + ".Watch " +
                                                       port.watch->address + " cannot be a device: " + why);
            }
            if (!port.watch) {
                for (int ruleLine : m_ruleLines[port.port])
                    Error(ruleLine, "a watchdog rule on port " + std::to_string(port.port) + " without Port" +
                                        std::to_string(port.port) + ".Watch");
            }
        }
        m_ruleLines.clear();
        m_watchLines.clear();
        m_out.config.switches.push_back(std::move(m_switch));
        m_switch = SwitchConfig{};
    }

    ConfigReading m_out;
    Section m_section = Section::kNone;
    bool m_agentSeen = false;
    std::set<std::string> m_keys;   // of the current section, lower case
    std::set<std::string> m_names;  // switch names, lower case
    SwitchConfig m_switch;
    bool m_addressSeen = false;
    bool m_passwordSeen = false;
    std::map<int, int> m_portLines;               // port -> its first key's line
    std::map<int, std::vector<int>> m_ruleLines;  // port -> lines of Every, Fails, Cooldown, MaxPerDay
    std::map<int, int> m_watchLines;              // port -> its Watch key's line
    size_t m_switchCount = 0;
};

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

}  // namespace

bool SwitchConfig::PasswordProtected() const
{
    return password.compare(0, sizeof(kMachineProtectedMarker) - 1, kMachineProtectedMarker) == 0;
}

const PortConfig* SwitchConfig::Port(int number) const
{
    for (const PortConfig& port : ports) {
        if (port.port == number)
            return &port;
    }
    return nullptr;
}

bool ConfigReading::HasErrors() const
{
    return std::any_of(problems.begin(), problems.end(), [](const ConfigProblem& p) { return !p.warning; });
}

ConfigReading ReadAgentConfig(std::string_view text)
{
    return Reader().Read(text);
}

bool ParseIpv4(std::string_view text, uint32_t* address)
{
    uint32_t value = 0;
    int parts = 0;
    size_t at = 0;
    while (parts < 4) {
        size_t end = text.find('.', at);
        std::string_view part = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!IsDigits(part) || part.size() > 3 || (part.size() > 1 && part[0] == '0'))
            return false;
        int number = std::stoi(std::string(part));
        if (number > 255)
            return false;
        value = (value << 8) | static_cast<uint32_t>(number);
        ++parts;
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    if (parts != 4 || text.find('.', at) != std::string_view::npos)
        return false;
    if (address)
        *address = value;
    return true;
}

std::string ProblemsText(const std::vector<ConfigProblem>& problems)
{
    std::string out;
    for (const ConfigProblem& problem : problems)
        out += std::to_string(problem.line) + ": " + (problem.warning ? "warning: " : "") + problem.text + "\n";
    return out;
}

std::string DescribeConfig(const AgentConfig& config)
{
    std::ostringstream out;
    out << "[Agent] Listen=" << config.listenAddress << ":" << config.listenPort
        << " Interval=" << config.intervalSeconds << "s Journal=" << config.journal
        << " DryRun=" << (config.dryRun ? 1 : 0) << "\n";
    for (const SwitchConfig& switchConfig : config.switches) {
        out << "[Switch " << switchConfig.name << "] " << switchConfig.address << " " << switchConfig.model
            << " ports, user " << switchConfig.user << ", password "
            << (switchConfig.PasswordProtected() ? "protected (machine)" : "plain") << "\n";
        for (const PortConfig& port : switchConfig.ports) {
            out << "  port " << port.port << " " << Quoted(port.name);
            if (port.watch) {
                const WatchTarget& target = *port.watch;
                out << " watch " << (target.kind == WatchTarget::kTcp ? "tcp:" : "icmp:") << target.address;
                if (target.kind == WatchTarget::kTcp)
                    out << ":" << target.tcpPort;
                out << " every " << port.everySeconds << "s, restart after " << port.fails
                    << " failed checks, cooldown " << port.cooldownSeconds << "s, at most " << port.maxPerDay
                    << " a day";
            }
            out << "\n";
        }
    }
    return out.str();
}

}  // namespace agent
