// The agent's configuration: every problem with its line, as a table of
// named cases; and what a good file gives.
#include <gtest/gtest.h>

#include "AgentConfig.h"

#include <fstream>
#include <iterator>

namespace {

using agent::ConfigProblem;
using agent::ReadAgentConfig;

// A valid switch section to build cases on (lines 1-4).
constexpr char kGoodSwitch[] = "[Switch entrance]\n"
                               "Address=127.0.0.232\n"
                               "Model=8\n"
                               "Login_Passwd=DPAPI-MACHINE:AAAA\n";

// One row is one mistake in an otherwise acceptable text. Because the test asks for exactly one
// problem, a new row must not break a second rule by accident, for example by leaving out
// Login_Passwd.
struct ProblemCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits, without spaces or dashes.
    const char* name;
    std::string text;
    int line;
    const char* words;     // a part of the problem's text
    // Compared byte for byte with the problem's text, so the compiler has to keep these literals
    // in the encoding the reader writes its messages in.
    const char* japanese;  // the same part in Japanese
    // True when the problem must leave the configuration usable: the test then expects HasErrors()
    // to be false.
    bool warning;
};

const ProblemCase kProblems[] = {
    {"UnknownKey", std::string(kGoodSwitch) + "Colour=red\n", 5, "unknown key Colour",
     "[Switch entrance] の不明なキー: Colour", false},
    {"UnknownAgentKey", "[Agent]\nSpeed=3\n", 2, "unknown key Speed in [Agent]", "[Agent] の不明なキー: Speed", false},
    {"UnknownSection", "[Agents]\nInterval=5\n", 1, "unknown section [Agents]",
     "不明なセクション: [Agents]（[Agent] または [Switch NAME]）", false},
    {"KeyOutsideSection", "Interval=5\n", 1, "outside a section", "セクションの外のキーです: Interval", false},
    {"NoEquals", "[Agent]\nInterval\n", 2, "not \"key=value\"", "\"key=value\" の形ではありません: Interval", false},
    {"PortOutOfRange", std::string(kGoodSwitch) + "Port9.Name=cam\n", 5, "port 9 out of range for the 8-port",
     "9 番ポートは [Switch entrance] の 8 ポートのモデルにありません", false},
    {"PortZero", std::string(kGoodSwitch) + "Port0.Name=cam\n", 5, "unknown key Port0.Name", "不明なキー: Port0.Name",
     false},
    {"DuplicateSwitch", std::string(kGoodSwitch) + "[switch ENTRANCE]\nAddress=1.2.3.4\n", 5, "duplicate switch",
     "スイッチが重複しています: ENTRANCE", false},
    {"DuplicateKey", std::string(kGoodSwitch) + "address=127.0.0.233\n", 5, "duplicate key address",
     "キーが重複しています: address", false},
    {"DuplicateAgent", "[Agent]\n[Agent]\n", 2, "duplicate section [Agent]", "セクションが重複しています: [Agent]",
     false},
    {"BadAddress", "[Switch a]\nAddress=127.0.0.256\nLogin_Passwd=DPAPI-MACHINE:AAAA\n", 2, "bad address",
     "アドレスが正しくありません: \"127.0.0.256\"（A.B.C.D）", false},
    {"BadAddressLeadingZero", "[Switch a]\nAddress=127.0.0.01\nLogin_Passwd=DPAPI-MACHINE:AAAA\n", 2, "bad address",
     "アドレスが正しくありません", false},
    {"BadAddressShort", "[Switch a]\nAddress=192.168.0\nLogin_Passwd=DPAPI-MACHINE:AAAA\n", 2, "bad address",
     "アドレスが正しくありません", false},
    {"BadModel", "[Switch a]\nAddress=1.2.3.4\nModel=12\nLogin_Passwd=DPAPI-MACHINE:AAAA\n", 3, "bad Model",
     "Model の値が正しくありません: \"12\"（4, 8, 16, 24）", false},
    {"BadInterval", "[Agent]\nInterval=0\n", 2, "bad number Interval=0 (1-3600)",
     "数値が正しくありません: Interval=0（1-3600）", false},
    {"IntervalTooLong", "[Agent]\nInterval=3601\n", 2, "bad number Interval", "数値が正しくありません: Interval",
     false},
    {"IntervalNotNumber", "[Agent]\nInterval=15s\n", 2, "bad number", "数値が正しくありません", false},
    {"BadListen", "[Agent]\nListen=localhost:9750\n", 2, "bad Listen",
     "Listen の値が正しくありません: \"localhost:9750\"（A.B.C.D:PORT）", false},
    {"BadListenPort", "[Agent]\nListen=127.0.0.1:70000\n", 2, "bad Listen", "Listen の値が正しくありません", false},
    {"BadDryRun", "[Agent]\nDryRun=yes\n", 2, "bad DryRun", "DryRun の値が正しくありません: \"yes\"（0 または 1）",
     false},
    {"MissingAddress", "[Agent]\n[Switch a]\nLogin_Passwd=DPAPI-MACHINE:AAAA\n", 2, "has no Address",
     "[Switch a] に Address がありません", false},
    {"MissingPassword", "[Switch a]\nAddress=1.2.3.4\n", 1,
     "has no Login_Passwd; store one with: zentrova-agent set-password a",
     "[Switch a] に Login_Passwd がありません。次のコマンドで保存してください: zentrova-agent set-password a", false},
    {"EmptyPassword", "[Switch a]\nAddress=1.2.3.4\nLogin_Passwd=\n", 3, "empty Login_Passwd", "Login_Passwd が空です",
     false},
    {"PlainPassword", "[Switch a]\nAddress=1.2.3.4\nLogin_Passwd=secret\n", 3,
     "plain password; store it protected with: zentrova-agent set-password a",
     "パスワードが平文です。次のコマンドで保護して保存してください: zentrova-agent set-password a", true},
    {"BadWatch", std::string(kGoodSwitch) + "Port5.Watch=udp:1.2.3.4:5\n", 5, "bad Watch",
     "Watch の値が正しくありません: \"udp:1.2.3.4:5\"（tcp:A.B.C.D:PORT または icmp:A.B.C.D）", false},
    {"BadWatchTcpPort", std::string(kGoodSwitch) + "Port5.Watch=tcp:1.2.3.4\n", 5, "bad Watch",
     "Watch の値が正しくありません", false},
    {"BadWatchIcmpAddress", std::string(kGoodSwitch) + "Port5.Watch=icmp:1.2.3\n", 5, "bad Watch",
     "Watch の値が正しくありません", false},
    {"RuleWithoutWatch", std::string(kGoodSwitch) + "Port5.Fails=2\n", 5, "without Port5.Watch",
     "Port5.Watch のない 5 番ポートにウォッチドッグの設定があります", false},
    {"BadEvery", std::string(kGoodSwitch) + "Port5.Watch=icmp:1.2.3.4\nPort5.Every=0\n", 6, "bad number Port5.Every",
     "数値が正しくありません: Port5.Every=0", false},
    {"BadFails", std::string(kGoodSwitch) + "Port5.Watch=icmp:1.2.3.4\nPort5.Fails=-1\n", 6, "bad number",
     "数値が正しくありません", false},
    {"BadMaxPerDay", std::string(kGoodSwitch) + "Port5.Watch=icmp:1.2.3.4\nPort5.MaxPerDay=0\n", 6, "bad number",
     "数値が正しくありません", false},
    {"UnknownPortField", std::string(kGoodSwitch) + "Port5.Colour=red\n", 5, "unknown key Port5.Colour",
     "不明なキー: Port5.Colour", false},
    {"HeaderWithoutBracket", "[Agent\n", 1, "without ']'", "セクション名に ']' がありません", false},
    {"PortKeyWithLeadingZero", std::string(kGoodSwitch) + "Port2.Name=a\nPort02.Name=b\n", 6,
     "duplicate key Port02.Name", "キーが重複しています: Port02.Name", false},
    {"WatchThisNetwork", std::string(kGoodSwitch) + "Port5.Watch=tcp:0.0.0.0:1\n", 5, "cannot be a device: 0.0.0.0/8",
     "Port5.Watch 0.0.0.0 は機器のアドレスになりません: 0.0.0.0/8 は機器を指しません", false},
    {"WatchBroadcast", std::string(kGoodSwitch) + "Port5.Watch=icmp:255.255.255.255\n", 5, "a broadcast address",
     "ブロードキャストアドレスです", false},
    {"WatchMulticast", std::string(kGoodSwitch) + "Port5.Watch=icmp:239.1.2.3\n", 5, "a multicast address",
     "マルチキャストアドレスです", false},
    {"WatchTheSwitchItself",
     "[Switch a]\nPort3.Watch=tcp:127.0.0.9:80\nAddress=127.0.0.9\nLogin_Passwd=DPAPI-MACHINE:AAAA\n", 2,
     "the switch's own address", "スイッチ自身のアドレスです", false},
    {"NotUtf8", std::string(kGoodSwitch) + "Port5.Name=\x93\xFC\x8C\xFB\n", 5, "not UTF-8",
     "UTF-8 のテキストではないバイトがあります", false},
    {"EncodedSurrogate", std::string(kGoodSwitch) + "Port5.Name=\xED\xA0\x80\n", 5, "not UTF-8",
     "UTF-8 のテキストではないバイトがあります", false},
    {"ControlInPortName", std::string(kGoodSwitch) + "Port5.Name=cam\x1B[2J\n", 5, "control character in Port5.Name",
     "Port5.Name に制御文字があります", false},
    {"C1ControlInPortName", std::string(kGoodSwitch) + "Port5.Name=cam\xC2\x85\n", 5, "control character",
     "制御文字があります", false},
    {"ControlInSwitchName", "[Switch a\x7F]\nAddress=1.2.3.4\nLogin_Passwd=DPAPI-MACHINE:AAAA\n", 1,
     "control character in the switch's name", "スイッチ名に制御文字があります", false},
    {"ProtectedWithoutData", "[Switch a]\nAddress=1.2.3.4\nLogin_Passwd=DPAPI-MACHINE:\n", 3, "without its data",
     "保護されたパスワードにデータがありません", false},
};

// Carries the row as the test's parameter and needs no set-up of its own, since each reading
// starts from the text alone.
class ConfigProblems : public testing::TestWithParam<ProblemCase> {};

// Reads the row's text once per language. Line, severity and number of problems must be the same
// in both; just the wording may differ.
TEST_P(ConfigProblems, GivesTheProblemWithItsLineInBothLanguages)
{
    const ProblemCase& c = GetParam();
    for (const bool japanese : {false, true}) {
        // The empty second value means that no --config was given, so the command named in a
        // password problem ends after the switch's name.
        agent::ConfigReading reading = ReadAgentConfig(c.text, agent::ConfigWording{japanese, ""});
        // Stops here unless there is exactly one problem: the index below needs it, and it proves
        // that one mistake does not drag further reports behind it. On failure the whole list is
        // printed.
        ASSERT_EQ(reading.problems.size(), 1u) << agent::ProblemsText(reading.problems, japanese);
        const ConfigProblem& problem = reading.problems[0];
        EXPECT_EQ(problem.line, c.line) << problem.text;
        // Searches for a part of the text, so a message can gain words around it without breaking
        // the row.
        EXPECT_NE(problem.text.find(japanese ? c.japanese : c.words), std::string::npos) << problem.text;
        EXPECT_EQ(problem.warning, c.warning);
        // Holds because the reading has a single problem: a lone warning is no error, and a lone
        // problem of the other kind is.
        EXPECT_EQ(reading.HasErrors(), !c.warning);
    }
}

// The lambda names each test after its row instead of its index, so a failure reads
// .../PlainPassword and a single row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Table, ConfigProblems, testing::ValuesIn(kProblems),
                         [](const testing::TestParamInfo<ProblemCase>& info) { return info.param.name; });

// A switch without a protected password is named with the exact command line
// to run for it, its --config as given, each word as a console passes it on.
TEST(AgentConfig, NamesTheSetPasswordCommandLineToRun)
{
    // The switch's name and the --config path as the reader receives them, and the command line it
    // must print for them.
    struct Case {
        const char* name;
        const char* config;
        const char* command;
    };
    const Case cases[] = {
        {"a", "", "zentrova-agent set-password a"},
        {"a", "site.ini", "zentrova-agent set-password a --config site.ini"},
        {"gate house", "C:\\Site Files\\agent.ini",
         "zentrova-agent set-password \"gate house\" --config \"C:\\Site Files\\agent.ini\""},
        {"\xE5\x85\xA5\xE5\x8F\xA3", "..\\site\\agent.ini",
         "zentrova-agent set-password \xE5\x85\xA5\xE5\x8F\xA3 --config ..\\site\\agent.ini"},
        {"a&b", "D:\\my site\\", "zentrova-agent set-password \"a&b\" --config \"D:\\my site\\\\\""},
        {"say \"hi\"", "", "zentrova-agent set-password \"say \\\"hi\\\"\""},
    };
    for (const Case& c : cases) {
        // Left without Login_Passwd on purpose: as it stands it gives the missing password, and
        // with one more line the plain one.
        const std::string section = std::string("[Switch ") + c.name + "]\nAddress=1.2.3.4\n";
        for (const bool japanese : {false, true}) {
            const agent::ConfigWording wording{japanese, c.config};
            const agent::ConfigReading missing = ReadAgentConfig(section, wording);
            const agent::ConfigReading plain = ReadAgentConfig(section + "Login_Passwd=x\n", wording);
            ASSERT_EQ(missing.problems.size(), 1u) << agent::ProblemsText(missing.problems, japanese);
            ASSERT_EQ(plain.problems.size(), 1u) << agent::ProblemsText(plain.problems, japanese);
            // The missing password is an error and the plain one a warning, but both must lead to
            // the same command.
            for (const std::string& text : {missing.problems[0].text, plain.problems[0].text}) {
                // Matches the end of the text, not just some part of it, so nothing may follow the
                // command, not even a full stop that would be copied along with it.
                const std::string end = std::string(": ") + c.command;
                // Must come before the substr below: with a text shorter than the command the
                // unsigned subtraction would wrap, and substr would throw instead of failing the
                // test with a message.
                ASSERT_GE(text.size(), end.size()) << text;
                EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
            }
        }
    }
}

// check's lines and the problem lines, whole, in both languages.
TEST(AgentConfig, DescribesWhatItUnderstoodInBothLanguages)
{
    // Leaves out Listen, Journal, DryRun, the user and the watchdog's numbers, so the description
    // also has to show the defaults in force. Port 2 has a name but no watch, port 5 has both.
    const agent::ConfigReading reading = ReadAgentConfig("[Agent]\nInterval=5\n[Switch gate]\nAddress=127.0.0.9\n"
                                                         "Model=8\nLogin_Passwd=DPAPI-MACHINE:AQID\nPort2.Name=hall\n"
                                                         "Port5.Name=cam\nPort5.Watch=tcp:127.0.0.50:554\n");
    ASSERT_FALSE(reading.HasErrors());
    // Compared whole, so spacing, order and line ends count too. Port 2 gets no watch part, and
    // the password appears just as its kind of protection, never as its data.
    EXPECT_EQ(agent::DescribeConfig(reading.config, false),
              "[Agent] Listen=127.0.0.1:9750 Interval=5s Journal=Zentrova.journal.jsonl DryRun=0\n"
              "[Switch gate] 127.0.0.9 8 ports, user admin, password protected (machine)\n"
              "  port 2 \"hall\"\n"
              "  port 5 \"cam\" watch tcp:127.0.0.50:554 every 10s, restart after 3 failed checks, cooldown 600s, at "
              "most 3 a day\n");
    // The [Agent] line is the same in both languages, as it repeats keys and values; the lines for
    // the switch and its ports are translated.
    EXPECT_EQ(
        agent::DescribeConfig(reading.config, true),
        "[Agent] Listen=127.0.0.1:9750 Interval=5s Journal=Zentrova.journal.jsonl DryRun=0\n"
        "[Switch gate] 127.0.0.9 8 ポート、ユーザー admin、パスワード 保護済み（コンピューター）\n"
        "  2 番ポート \"hall\"\n"
        "  5 番ポート \"cam\" 監視 tcp:127.0.0.50:554、10 秒ごと、3 回続けて失敗で再起動、再起動の間隔 600 秒以上、"
        "1 日 3 回まで\n");
    // Built by hand so that the format is tested apart from the reader: line number, a label for
    // warnings alone, then the text unchanged. Only the label depends on the language.
    const std::vector<ConfigProblem> problems{{4, "x", false}, {7, "y", true}};
    EXPECT_EQ(agent::ProblemsText(problems, false), "4: x\n7: warning: y\n");
    EXPECT_EQ(agent::ProblemsText(problems, true), "4: x\n7: 警告: y\n");
}

TEST(AgentConfig, EveryProblemIsReportedInLineOrder)
{
    // The lines end in CR LF: each pair must count as one line, and the CR must not stay on the
    // value, or Model=4 would be reported as well.
    agent::ConfigReading reading = ReadAgentConfig("[Agent]\r\n"
                                                   "Interval=0\r\n"
                                                   "[Switch a]\r\n"
                                                   "Address=1.2.3\r\n"
                                                   "Model=4\r\n"
                                                   "Port5.Name=x\r\n"
                                                   "[Switch A]\r\n");
    std::vector<std::pair<int, std::string>> got;
    // Twelve characters are enough to tell the problems apart and keep the full wording out of
    // this test.
    for (const ConfigProblem& problem : reading.problems)
        got.emplace_back(problem.line, problem.text.substr(0, 12));
    std::vector<std::pair<int, std::string>> expected{
        {2, "bad number I"}, {3, "[Switch a] h"}, {4, "bad address "}, {6, "port 5 out o"}, {7, "duplicate sw"}};
    EXPECT_EQ(got, expected) << agent::ProblemsText(reading.problems, false);
}

// One agent watches at most 256 switches: the 257th section is the problem.
TEST(AgentConfig, RefusesMoreSwitchesThanTheLimit)
{
    std::string text;
    // Runs to the limit plus one, with three lines for each section. The names differ so that none
    // is a duplicate; the shared address is no problem in itself.
    for (size_t i = 1; i <= agent::kMaxSwitches + 1; ++i)
        text += "[Switch s" + std::to_string(i) + "]\nAddress=127.0.0.1\nLogin_Passwd=DPAPI-MACHINE:AAAA\n";
    agent::ConfigReading reading = ReadAgentConfig(text);
    ASSERT_EQ(reading.problems.size(), 1u) << agent::ProblemsText(reading.problems, false);
    EXPECT_EQ(reading.problems[0].line, static_cast<int>(3 * agent::kMaxSwitches + 1));
    EXPECT_NE(reading.problems[0].text.find("more than 256 switches"), std::string::npos);
    const agent::ConfigReading japanese = ReadAgentConfig(text, agent::ConfigWording{true, ""});
    ASSERT_EQ(japanese.problems.size(), 1u);
    EXPECT_NE(japanese.problems[0].text.find("スイッチが 256 台を超えています"), std::string::npos);

    // Cuts the last section off at its header, which leaves exactly the limit; that number must
    // still be accepted.
    text.resize(text.rfind("[Switch"));
    EXPECT_FALSE(ReadAgentConfig(text).HasErrors());
}

// Names in UTF-8 of any script are names; Port02 and Port2 are one port.
TEST(AgentConfig, KeepsJapaneseNamesAndReadsPortNumbersAsNumbers)
{
    // Both keys are written with Port02 and have to meet in one entry, stored under the number 2.
    agent::ConfigReading reading = ReadAgentConfig(
        std::string(kGoodSwitch) + "Port02.Name=\xE5\x85\xA5\xE5\x8F\xA3\nPort02.Watch=tcp:127.0.0.9:80\n");
    ASSERT_FALSE(reading.HasErrors()) << agent::ProblemsText(reading.problems, false);
    ASSERT_EQ(reading.config.switches[0].ports.size(), 1u);
    EXPECT_EQ(reading.config.switches[0].ports[0].port, 2);
    EXPECT_EQ(reading.config.switches[0].ports[0].name, "\xE5\x85\xA5\xE5\x8F\xA3");
}

// The example shipped beside the programs is a configuration the agent takes
// (its placeholder passwords are plain: warnings only).
TEST(AgentConfig, TheShippedExampleHasNoError)
{
    // Opened as binary so that the reader gets the bytes as shipped, line ends included, without
    // the translation of text mode on Windows.
    std::ifstream file(ZENTROVA_EXAMPLE_CONFIG, std::ios::binary);
    ASSERT_TRUE(file) << ZENTROVA_EXAMPLE_CONFIG;
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const agent::ConfigReading reading = ReadAgentConfig(text);
    EXPECT_FALSE(reading.HasErrors()) << agent::ProblemsText(reading.problems, false);
    ASSERT_EQ(reading.config.switches.size(), 2u);
    EXPECT_EQ(reading.config.switches[0].ports.size(), 2u);
    // Port() looks a port up by its number, not by its place in the list, and gives null for one
    // that is not configured; hence the check before it is used.
    ASSERT_NE(reading.config.switches[0].Port(5), nullptr);
    EXPECT_TRUE(reading.config.switches[0].Port(5)->watch.has_value());
    // Not having errors would let other warnings through, so each problem left must be the one
    // about a plain password.
    for (const ConfigProblem& problem : reading.problems)
        EXPECT_TRUE(problem.warning && problem.text.find("plain password") != std::string::npos) << problem.text;
}

// Reads one file with nearly every kind of key, then checks that what was written arrives and what
// was left out has its default.
TEST(AgentConfig, ReadsTheValuesWithDefaultsAndComments)
{
    // Comments stand on a line of their own, after a value and after a section header. The last
    // key is in lower case and its ICMP in upper case, and both must be understood.
    agent::ConfigReading reading = ReadAgentConfig("; a site\n"
                                                   "[Agent]\n"
                                                   "Listen=127.0.0.81:9751   ; metrics\n"
                                                   "Interval=5\n"
                                                   "DryRun=1\n"
                                                   "[Switch entrance]    ; the door\n"
                                                   "Address=127.0.0.232\n"
                                                   "Model=24\n"
                                                   "Login_ID=ope;rator\n"
                                                   "Login_Passwd=DPAPI-MACHINE:AQID\n"
                                                   "Port5.Name=entrance camera ; north\n"
                                                   "Port5.Watch=tcp:127.0.0.50:554\n"
                                                   "Port5.Fails=2\n"
                                                   "port7.watch=ICMP:127.0.0.51\n");
    // Stricter than HasErrors(): the protected password must not even cause a warning.
    ASSERT_TRUE(reading.problems.empty()) << agent::ProblemsText(reading.problems, false);
    const agent::AgentConfig& config = reading.config;
    EXPECT_EQ(config.listenAddress, "127.0.0.81");
    EXPECT_EQ(config.listenPort, 9751);
    EXPECT_EQ(config.intervalSeconds, 5);
    EXPECT_TRUE(config.dryRun);
    EXPECT_EQ(config.journal, "Zentrova.journal.jsonl");
    ASSERT_EQ(config.switches.size(), 1u);
    const agent::SwitchConfig& switchConfig = config.switches[0];
    EXPECT_EQ(switchConfig.name, "entrance");
    EXPECT_EQ(switchConfig.user, "ope;rator");  // ';' starts a comment only after a space
    EXPECT_TRUE(switchConfig.PasswordProtected());
    ASSERT_EQ(switchConfig.ports.size(), 2u);
    // The comment and the space before it are gone, while the space inside the name stays.
    EXPECT_EQ(switchConfig.ports[0].name, "entrance camera");
    // The watch is optional, so it has to be there before the lines below look into it.
    ASSERT_TRUE(switchConfig.ports[0].watch);
    EXPECT_EQ(switchConfig.ports[0].watch->kind, agent::WatchTarget::kTcp);
    EXPECT_EQ(switchConfig.ports[0].watch->address, "127.0.0.50");
    EXPECT_EQ(switchConfig.ports[0].watch->tcpPort, 554);
    EXPECT_EQ(switchConfig.ports[0].fails, 2);
    // Port 5 sets Fails alone; this and the next two values are the defaults, and setting one of
    // the rule's numbers must not disturb the others.
    EXPECT_EQ(switchConfig.ports[0].everySeconds, 10);
    EXPECT_EQ(switchConfig.ports[0].cooldownSeconds, 600);
    EXPECT_EQ(switchConfig.ports[0].maxPerDay, 3);
    EXPECT_EQ(switchConfig.ports[1].port, 7);
    EXPECT_EQ(switchConfig.ports[1].watch->kind, agent::WatchTarget::kIcmp);
    // check never shows a password.
    EXPECT_EQ(agent::DescribeConfig(config, false).find("AQID"), std::string::npos);
}

// An empty text is a valid configuration without switches, and each setting of [Agent] checked
// here falls back to its default.
TEST(AgentConfig, DefaultsWithoutAgentSection)
{
    agent::ConfigReading reading = ReadAgentConfig("");
    EXPECT_FALSE(reading.HasErrors());
    EXPECT_EQ(reading.config.listenAddress, "127.0.0.1");
    EXPECT_EQ(reading.config.listenPort, 9750);
    EXPECT_EQ(reading.config.intervalSeconds, 15);
    EXPECT_FALSE(reading.config.dryRun);
}

}  // namespace
