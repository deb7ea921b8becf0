/*
 * Turns the agent's configuration text into an AgentConfig and a list of problems, and prints both
 * as text. ReadAgentConfig gives the text to a Reader, which goes through it line by line, keeps
 * the current section as state and passes keys to that section's handler. A bad line is recorded
 * and reading goes on, so one pass reports problems from the whole text. A switch section is
 * collected in m_switch and joins the result in EndSwitch, where the checks that need all its keys
 * run. The configuration is returned even with errors, so a caller must ask HasErrors before
 * relying on it.
 */
#include "AgentConfig.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

#include "Ipv4Text.h"
#include "ShownCommand.h"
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

// Keeps the length, so an offset found in the lowered copy also fits the original text;
// StartSection and ParseWatch rely on this. The cast is needed because tolower is undefined for
// negative char values, which UTF-8 bytes can be.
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
    // Nine digits at most: 999999999 fits an int, so stoi cannot throw. Leading zeros are
    // accepted. On failure *value keeps what it held, which is how defaults survive a bad number.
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
        // In UTF-8 these are the pairs C2 80 to C2 9F; C2 A0, the no-break space, passes. Testing
        // the upper end is enough because Line has already refused invalid UTF-8.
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
    // One digit is kept: for "port000.name" digits is 7 and first stops at 6, giving "port0.name".
    // PortKey reads the number as an integer, so without this step two spellings of one port would
    // write the same PortConfig unnoticed.
    while (first + 1 < digits && lowered[first] == '0')
        ++first;
    if (digits == 4)
        return lowered;
    return "port" + lowered.substr(first);
}

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// `japanese` or `english`.
std::string Words(bool japanese, const char* japaneseText, const char* englishText)
{
    return japanese ? japaneseText : englishText;
}

// Why a watch target cannot be a device behind a port, or empty.
std::string UnusableTarget(uint32_t target, uint32_t switchAddress, bool japanese)
{
    // Addresses are numbers with the first octet in the top byte. The order matters for the last
    // test: a target of 0 is refused here, so a switchAddress of 0, passed when the switch's own
    // address is bad, can match nothing. Multicast has a first octet of 224 to 239, that is 0xE0
    // to 0xEF, hence the 0xE in the top four bits.
    if ((target >> 24) == 0)
        return Words(japanese, "0.0.0.0/8 は機器を指しません", "0.0.0.0/8 names no device");
    if (target == 0xFFFFFFFFu)
        return Words(japanese, "ブロードキャストアドレスです", "a broadcast address");
    if ((target >> 28) == 0xE)
        return Words(japanese, "マルチキャストアドレスです", "a multicast address");
    if (target == switchAddress)
        return Words(japanese, "スイッチ自身のアドレスです", "the switch's own address");
    return std::string();
}

// The value without a trailing comment: ';' at the start or after a space or tab.
std::string_view CutComment(std::string_view value)
{
    // A ';' inside a word is kept: "ab;cd" stays whole, while "ab ;cd" becomes "ab " and is left
    // for the caller to trim.
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == ';' && (i == 0 || value[i - 1] == ' ' || value[i - 1] == '\t'))
            return value.substr(0, i);
    }
    return value;
}

// Both ends are allowed, and Number prints them in its message. An upper end must stay within
// ParseInt's nine digits.
struct Range {
    int low;
    int high;
};
constexpr Range kInterval{1, 3600};
constexpr Range kEvery{1, 3600};
constexpr Range kFails{1, 100};
constexpr Range kCooldown{0, 7 * 86400};
constexpr Range kMaxPerDay{1, 100};

// One Reader serves one text: its members hold the state of the parse, and Read moves the result
// out. The wording is kept by reference and must outlive the Reader.
class Reader {
public:
    explicit Reader(const ConfigWording& wording) : m_wording(wording) {}

    ConfigReading Read(std::string_view text)
    {
        int line = 0;
        size_t at = 0;
        // With <= an empty text, or the rest after a final newline, counts as one more empty line,
        // which Line skips; the break then ends the loop.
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
        // No header follows the last section, so it is closed here. Section checks report lines
        // already passed, hence the sort; being stable, it keeps the order in which problems of
        // one line were found.
        EndSwitch();
        std::stable_sort(m_out.problems.begin(), m_out.problems.end(),
                         [](const ConfigProblem& a, const ConfigProblem& b) { return a.line < b.line; });
        return std::move(m_out);
    }

private:
    // kIgnored follows a rejected header, so that its keys do not add a problem each. kNone holds
    // before the first header and after EndSwitch has closed a switch.
    enum class Section { kNone, kAgent, kSwitch, kIgnored };

    std::string Words(const char* japanese, const char* english) const
    {
        // Qualified, since the member of the same name hides the free function inside the class.
        return agent::Words(m_wording.japanese, japanese, english);
    }
    // "Japanese<subject>（range）" or "English<subject> (range)".
    std::string Named(const char* japanese, const char* english, const std::string& subject,
                      const std::string& allowed = std::string()) const
    {
        std::string text = Words(japanese, english) + subject;
        if (!allowed.empty())
            text += Words("（", " (") + allowed + Words("）", ")");
        return text;
    }
    // Takes the name from m_switch, so it is right only while that switch's section is still being
    // collected.
    std::string SetPasswordLine() const { return SetPasswordCommandLine(m_switch.name, m_wording.config); }

    void Error(int line, std::string text) { m_out.problems.push_back({line, std::move(text), false}); }
    void Warning(int line, std::string text) { m_out.problems.push_back({line, std::move(text), true}); }

    void Line(int line, std::string_view raw)
    {
        if (!utf8::IsValid(raw)) {
            Error(line, Words("UTF-8 のテキストではないバイトがあります（ファイル全体を UTF-8 かコードページ 932 "
                              "にしてください）",
                              "bytes that are not UTF-8 text (the file must be UTF-8 or code page 932 as a whole)"));
            return;
        }
        std::string_view text = Trim(raw);
        if (text.empty() || text.front() == ';')
            return;
        if (text.front() == '[') {
            // The '[' in front means the cut cannot leave the text empty, so back() is defined.
            // Once ']' is found too, the size is at least 2; "[]" gives an empty header, which
            // StartSection reports as unknown.
            text = Trim(CutComment(text));
            if (text.back() != ']') {
                Error(line,
                      Named("セクション名に ']' がありません: ", "section header without ']': ", std::string(text)));
                m_section = Section::kIgnored;
                return;
            }
            StartSection(line, Trim(text.substr(1, text.size() - 2)));
            return;
        }
        // The first '=' splits the line, so a value may itself contain more of them.
        size_t equals = text.find('=');
        if (equals == std::string_view::npos) {
            Error(line, Named("\"key=value\" の形ではありません: ", "not \"key=value\": ", std::string(text)));
            return;
        }
        std::string_view key = Trim(text.substr(0, equals));
        std::string_view value = Trim(CutComment(text.substr(equals + 1)));
        if (key.empty()) {
            Error(line, Words("キーのない値です", "a value without a key"));
            return;
        }
        switch (m_section) {
        case Section::kNone:
            Error(line, m_wording.japanese ? "セクションの外のキーです: " + std::string(key)
                                           : "key " + std::string(key) + " outside a section");
            return;
        case Section::kIgnored:
            return;  // the section's header was already reported
        case Section::kAgent:
        case Section::kSwitch:
            break;
        }
        std::string lowered = Lower(key);
        // The key is noted before its value is checked, so a second one is a duplicate even if the
        // first had a bad value; the later line is dropped.
        if (!m_keys.insert(ComparedKey(lowered)).second) {
            Error(line, Named("キーが重複しています: ", "duplicate key ", std::string(key)));
            return;
        }
        if (m_section == Section::kAgent)
            AgentKey(line, key, lowered, value);
        else
            SwitchKey(line, key, lowered, value);
    }

    void StartSection(int line, std::string_view header)
    {
        // Must come first: it checks and stores the switch collected so far, which the code below
        // replaces.
        EndSwitch();
        m_keys.clear();
        std::string lowered = Lower(header);
        if (lowered == "agent") {
            if (m_agentSeen) {
                Error(line, Named("セクションが重複しています: ", "duplicate section ", "[Agent]"));
                m_section = Section::kIgnored;
                return;
            }
            m_agentSeen = true;
            m_section = Section::kAgent;
            return;
        }
        // Seven characters cover the word and one space or tab; the rest, trimmed, is the name in
        // its original case.
        if (lowered.compare(0, 7, "switch ") == 0 || lowered.compare(0, 7, "switch\t") == 0) {
            std::string name(Trim(header.substr(7)));
            if (HasControlCharacter(name)) {
                Error(line, Words("スイッチ名に制御文字があります", "a control character in the switch's name"));
                m_section = Section::kIgnored;
                return;
            }
            // The equality makes the message appear once, at the first header past the limit. The
            // section is still read, so its own problems are reported too. Duplicate names count
            // as well, since they are tested after this.
            if (++m_switchCount == kMaxSwitches + 1) {
                const std::string most = std::to_string(kMaxSwitches);
                Error(line, m_wording.japanese
                                ? "スイッチが " + most + " 台を超えています（1 つのエージェントが監視するのは " + most +
                                      " 台まで）"
                                : "more than " + most + " switches (one agent watches at most " + most + ")");
            }
            if (!m_names.insert(Lower(name)).second) {
                Error(line, Named("スイッチが重複しています: ", "duplicate switch ", name));
                m_section = Section::kIgnored;
                return;
            }
            m_section = Section::kSwitch;
            // A fresh SwitchConfig supplies the defaults for keys the section leaves out.
            m_switch = SwitchConfig{};
            m_switch.name = name;
            m_switch.line = line;
            m_portLines.clear();
            m_addressSeen = m_passwordSeen = false;
            return;
        }
        Error(line, Named("不明なセクション: ", "unknown section ", "[" + std::string(header) + "]",
                          Words("[Agent] または [Switch NAME]", "expected [Agent] or [Switch NAME]")));
        m_section = Section::kIgnored;
    }

    void AgentKey(int line, std::string_view key, const std::string& lowered, std::string_view value)
    {
        AgentConfig& config = m_out.config;
        if (lowered == "listen") {
            // The last ':' splits address and port. Both parts are checked before either is
            // stored, so a bad port cannot leave a new address behind.
            size_t colon = value.rfind(':');
            int port = 0;
            if (colon == std::string_view::npos || !base::ParseDottedIpv4(value.substr(0, colon)) ||
                !ParseInt(value.substr(colon + 1), 1, 65535, &port)) {
                Error(line, Named("Listen の値が正しくありません: ", "bad Listen ", Quoted(value),
                                  Words("A.B.C.D:PORT", "expected A.B.C.D:PORT")));
                return;
            }
            config.listenAddress = std::string(value.substr(0, colon));
            config.listenPort = port;
        } else if (lowered == "interval") {
            Number(line, key, value, kInterval, &config.intervalSeconds);
        } else if (lowered == "journal") {
            if (value.empty())
                Error(line, Words("Journal が空です", "empty Journal"));
            else
                config.journal = std::string(value);
        } else if (lowered == "dryrun") {
            if (value == "0" || value == "1")
                config.dryRun = value == "1";
            else
                Error(line, Named("DryRun の値が正しくありません: ", "bad DryRun ", Quoted(value),
                                  Words("0 または 1", "expected 0 or 1")));
        } else {
            Error(line, m_wording.japanese ? "[Agent] の不明なキー: " + std::string(key)
                                           : "unknown key " + std::string(key) + " in [Agent]");
        }
    }

    void Number(int line, std::string_view key, std::string_view value, Range range, int* out)
    {
        // A refused number leaves *out at its default, and reading goes on.
        if (!ParseInt(value, range.low, range.high, out))
            Error(line, Named("数値が正しくありません: ", "bad number ", std::string(key) + "=" + std::string(value),
                              std::to_string(range.low) + "-" + std::to_string(range.high)));
    }

    void SwitchKey(int line, std::string_view key, const std::string& lowered, std::string_view value)
    {
        if (lowered == "address") {
            // Set even for a bad value, so that EndSwitch does not also report the address as
            // absent.
            m_addressSeen = true;
            if (!base::ParseDottedIpv4(value))
                Error(line, Named("アドレスが正しくありません: ", "bad address ", Quoted(value),
                                  Words("A.B.C.D", "expected A.B.C.D")));
            else
                m_switch.address = std::string(value);
        } else if (lowered == "model") {
            int model = 0;
            // The range only limits the number's size; the list decides, so 12 parses and is still
            // refused. Ports are compared with the model in EndSwitch, since Model may come after
            // them.
            if (!ParseInt(value, 0, 99, &model) || (model != 4 && model != 8 && model != 16 && model != 24))
                Error(line, Named("Model の値が正しくありません: ", "bad Model ", Quoted(value),
                                  Words("4, 8, 16, 24", "4, 8, 16 or 24")));
            else
                m_switch.model = model;
        } else if (lowered == "login_id") {
            if (value.empty())
                Error(line, Words("Login_ID が空です", "empty Login_ID"));
            else
                m_switch.user = std::string(value);
        } else if (lowered == "login_passwd") {
            m_passwordSeen = true;
            // Stored before the tests, since PasswordProtected looks at m_switch.password. A plain
            // password is only a warning and does not count for HasErrors. A protected value
            // exactly as long as the marker, without its terminating zero, is the marker with
            // nothing after it.
            m_switch.password = std::string(value);
            if (value.empty())
                Error(line, Words("Login_Passwd が空です", "empty Login_Passwd"));
            else if (!m_switch.PasswordProtected())
                Warning(line, Words("パスワードが平文です。次のコマンドで保護して保存してください: ",
                                    "plain password; store it protected with: ") +
                                  SetPasswordLine());
            else if (value.size() == sizeof(kMachineProtectedMarker) - 1)
                Error(line, Words("保護されたパスワードにデータがありません", "protected password without its data"));
        } else if (lowered.compare(0, 4, "port") == 0) {
            PortKey(line, key, lowered, value);
        } else {
            Error(line, m_wording.japanese ? "[Switch " + m_switch.name + "] の不明なキー: " + std::string(key)
                                           : "unknown key " + std::string(key) + " in [Switch " + m_switch.name + "]");
        }
    }

    void PortKey(int line, std::string_view key, const std::string& lowered, std::string_view value)
    {
        size_t dot = lowered.find('.');
        int port = 0;
        // For "port12.name" dot is 6, so two characters from index 4 give "12". "port.name" gives
        // an empty number, which ParseInt refuses. Numbers up to 99 are accepted here, whatever
        // the model.
        std::string number = lowered.substr(4, dot == std::string::npos ? std::string::npos : dot - 4);
        if (dot == std::string::npos || !ParseInt(number, 1, 99, &port)) {
            Error(line, UnknownPortKey(key));
            return;
        }
        std::string field = lowered.substr(dot + 1);
        // This reference points into m_switch.ports and could dangle after another PortOf call
        // that adds a port.
        PortConfig& config = PortOf(port, line);
        if (field == "name") {
            if (HasControlCharacter(value))
                Error(line, m_wording.japanese ? std::string(key) + " に制御文字があります"
                                               : "a control character in " + std::string(key));
            else
                config.name = std::string(value);
        } else if (field == "watch") {
            // Parsed into a local, since ParseWatch may have filled part of the target when it
            // fails.
            WatchTarget target;
            if (!ParseWatch(value, &target)) {
                Error(line, Named("Watch の値が正しくありません: ", "bad Watch ", Quoted(value),
                                  Words("tcp:A.B.C.D:PORT または icmp:A.B.C.D",
                                        "expected tcp:A.B.C.D:PORT or icmp:A.B.C.D")));
            } else {
                config.watch = target;
                m_watchLines[port] = line;
            }
        } else if (field == "every") {
            Number(line, key, value, kEvery, &config.everySeconds);
            // The line is kept even if the number was bad: EndSwitch uses it to report a rule
            // whose port has no watch.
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
            Error(line, UnknownPortKey(key));
        }
    }

    std::string UnknownPortKey(std::string_view key) const
    {
        return Named("不明なキー: ", "unknown key ", std::string(key),
                     Words("PortN.Name, .Watch, .Every, .Fails, .Cooldown, .MaxPerDay",
                           "expected PortN.Name, .Watch, .Every, .Fails, .Cooldown or .MaxPerDay"));
    }

    static bool ParseWatch(std::string_view value, WatchTarget* target)
    {
        std::string lowered = Lower(value);
        if (lowered.compare(0, 5, "icmp:") == 0) {
            target->kind = WatchTarget::kIcmp;
            target->address = std::string(value.substr(5));
            return base::ParseDottedIpv4(target->address);
        }
        if (lowered.compare(0, 4, "tcp:") != 0)
            return false;
        // For "tcp:A.B.C.D:80" rest is "A.B.C.D:80"; its last ':' is at index 7, with the address
        // before it and 80 after it.
        std::string_view rest = value.substr(4);
        size_t colon = rest.rfind(':');
        if (colon == std::string_view::npos || !base::ParseDottedIpv4(rest.substr(0, colon)) ||
            !ParseInt(rest.substr(colon + 1), 1, 65535, &target->tcpPort))
            return false;
        target->kind = WatchTarget::kTcp;
        target->address = std::string(rest.substr(0, colon));
        return true;
    }

    // Finds the port's entry or adds one, so a port has a single entry however its keys are
    // spread. The line noted is that of the first key, where EndSwitch reports a port beyond the
    // model.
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
        // Callers need not know whether a switch is open: in other states this does nothing, and
        // setting kNone keeps one section from being stored twice.
        if (m_section != Section::kSwitch)
            return;
        m_section = Section::kNone;
        const std::string section = "[Switch " + m_switch.name + "]";
        if (m_switch.name.empty())
            Error(m_switch.line,
                  Words("[Switch NAME] セクションに NAME がありません", "a [Switch NAME] section without its NAME"));
        if (!m_addressSeen)
            Error(m_switch.line, section + Words(" に Address がありません", " has no Address"));
        if (!m_passwordSeen)
            Error(m_switch.line, section +
                                     Words(" に Login_Passwd がありません。次のコマンドで保存してください: ",
                                           " has no Login_Passwd; store one with: ") +
                                     SetPasswordLine());
        // Port keys may come in any order; the result lists the ports by number.
        std::sort(m_switch.ports.begin(), m_switch.ports.end(),
                  [](const PortConfig& a, const PortConfig& b) { return a.port < b.port; });
        for (const PortConfig& port : m_switch.ports) {
            int line = m_portLines[port.port];
            const std::string number = std::to_string(port.port);
            const std::string model = std::to_string(m_switch.model);
            // Port 12 under an 8-port model is reported, port 8 is not. A refused Model value
            // leaves the default to compare with.
            if (port.port > m_switch.model)
                Error(line, m_wording.japanese
                                ? number + " 番ポートは " + section + " の " + model + " ポートのモデルにありません"
                                : "port " + number + " out of range for the " + model + "-port model of " + section);
            uint32_t target = 0, own = 0;
            if (port.watch && base::ParseDottedIpv4(port.watch->address, &target)) {
                if (!base::ParseDottedIpv4(m_switch.address, &own))
                    own = 0;  // a bad address is a problem of its own
                const std::string why = UnusableTarget(target, own, m_wording.japanese);
                const std::string watch = "Port" + number + ".Watch " + port.watch->address;
                if (!why.empty())
                    Error(m_watchLines[port.port],
                          watch + Words(" は機器のアドレスになりません: ", " cannot be a device: ") + why);
            }
            if (!port.watch) {
                for (int ruleLine : m_ruleLines[port.port])
                    Error(ruleLine, m_wording.japanese
                                        ? "Port" + number + ".Watch のない " + number +
                                              " 番ポートにウォッチドッグの設定があります"
                                        : "a watchdog rule on port " + number + " without Port" + number + ".Watch");
            }
        }
        m_ruleLines.clear();
        m_watchLines.clear();
        // Stored whether or not the section had problems. The move leaves m_switch in an
        // unspecified state, hence the fresh object.
        m_out.config.switches.push_back(std::move(m_switch));
        m_switch = SwitchConfig{};
    }

    const ConfigWording& m_wording;
    ConfigReading m_out;
    Section m_section = Section::kNone;
    bool m_agentSeen = false;
    std::set<std::string> m_keys;   // of the current section, lower case
    std::set<std::string> m_names;  // switch names, lower case
    SwitchConfig m_switch;
    // These two tell a key that is absent from one whose value was refused.
    bool m_addressSeen = false;
    bool m_passwordSeen = false;
    std::map<int, int> m_portLines;               // port -> its first key's line
    std::map<int, std::vector<int>> m_ruleLines;  // port -> lines of Every, Fails, Cooldown, MaxPerDay
    std::map<int, int> m_watchLines;              // port -> its Watch key's line
    // Counts headers, so it can exceed the number of switches stored.
    size_t m_switchCount = 0;
};

}  // namespace

bool SwitchConfig::PasswordProtected() const
{
    // sizeof counts the terminating zero, hence the - 1. A password shorter than the marker
    // compares unequal.
    return password.compare(0, sizeof(kMachineProtectedMarker) - 1, kMachineProtectedMarker) == 0;
}

// The pointer leads into ports and holds until that vector is changed or destroyed; it is null
// when the switch has no entry for the number.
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
    // A reading with nothing but warnings, such as one for a plain password, has no errors.
    return std::any_of(problems.begin(), problems.end(), [](const ConfigProblem& p) { return !p.warning; });
}

ConfigReading ReadAgentConfig(std::string_view text, const ConfigWording& wording)
{
    // Each call needs a new Reader, since Read leaves its result member moved from.
    return Reader(wording).Read(text);
}

std::string ProblemLine(const ConfigProblem& problem, bool japanese)
{
    const std::string warning = problem.warning ? Words(japanese, "警告: ", "warning: ") : std::string();
    return std::to_string(problem.line) + ": " + warning + problem.text;
}

std::string ProblemsText(const std::vector<ConfigProblem>& problems, bool japanese)
{
    std::string out;
    for (const ConfigProblem& problem : problems)
        out += ProblemLine(problem, japanese) + "\n";
    return out;
}

std::string DescribeConfig(const AgentConfig& config, bool japanese)
{
    // The [Agent] line in the file's own notation, the same in both languages.
    std::ostringstream out;
    out << "[Agent] Listen=" << config.listenAddress << ":" << config.listenPort
        << " Interval=" << config.intervalSeconds << "s Journal=" << config.journal
        << " DryRun=" << (config.dryRun ? 1 : 0) << "\n";
    for (const SwitchConfig& switchConfig : config.switches) {
        // The password itself is left out of the text; only whether it carries the marker is told.
        const bool protectedPassword = switchConfig.PasswordProtected();
        out << "[Switch " << switchConfig.name << "] " << switchConfig.address << " ";
        if (japanese)
            out << switchConfig.model << " ポート、ユーザー " << switchConfig.user << "、パスワード "
                << (protectedPassword ? "保護済み（コンピューター）" : "平文") << "\n";
        else
            out << switchConfig.model << " ports, user " << switchConfig.user << ", password "
                << (protectedPassword ? "protected (machine)" : "plain") << "\n";
        for (const PortConfig& port : switchConfig.ports) {
            out << "  " << (japanese ? "" : "port ") << port.port << (japanese ? " 番ポート " : " ")
                << Quoted(port.name);
            // The rule figures are printed for a watched port only; for the others the line ends
            // after the name.
            if (!port.watch) {
                out << "\n";
                continue;
            }
            const WatchTarget& target = *port.watch;
            std::string watched = (target.kind == WatchTarget::kTcp ? "tcp:" : "icmp:") + target.address;
            if (target.kind == WatchTarget::kTcp)
                watched += ":" + std::to_string(target.tcpPort);
            if (japanese)
                out << " 監視 " << watched << "、" << port.everySeconds << " 秒ごと、" << port.fails
                    << " 回続けて失敗で再起動、再起動の間隔 " << port.cooldownSeconds << " 秒以上、1 日 "
                    << port.maxPerDay << " 回まで\n";
            else
                out << " watch " << watched << " every " << port.everySeconds << "s, restart after " << port.fails
                    << " failed checks, cooldown " << port.cooldownSeconds << "s, at most " << port.maxPerDay
                    << " a day\n";
        }
    }
    return out.str();
}

}  // namespace agent
