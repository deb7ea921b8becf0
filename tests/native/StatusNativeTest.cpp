// The agent's status for programs (/status.json: typed values, null where
// unknown, the newest events first) and for people (the page: problems first,
// every value escaped, nothing loaded from elsewhere), from fixed snapshots.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ConsoleLine.h"
#include "LocalTime.h"
#include "StatusCheck.h"
#include "StatusPage.h"
#include "StatusReport.h"

namespace {

using agent::Health;
using agent::PortSample;
using agent::StatusInput;
using agent::SwitchSnapshot;
using agent::WatchSample;

// 2026-01-01 00:00:00 UTC, the same instant as the 09:00:00+09:00 text in Input. Keep the two
// together when changing either, as ages and cooldowns are counted from this number.
constexpr double kNow = 1767225600;

// A port that is up at 1000M and sends 1250 bytes per second. Only the values that the tests vary
// are parameters.
PortSample Port(int port, std::string sendBytes, std::string poePower, std::string failure = "normal")
{
    // Filled by position, so the order must follow the fields of PortSample. Most are strings, and
    // two of them swapped would still compile.
    PortSample sample{port,   "", "up", "1000M", std::move(poePower), std::move(sendBytes), "200", std::move(failure),
                      "1250", "0"};
    return sample;
}

WatchSample Watch(int port, std::optional<bool> up, bool gaveUp = false, std::string phase = "watching")
{
    WatchSample watch{port, "cam", up, 1, gaveUp};
    watch.target = "tcp:127.0.0.5:554";
    watch.phase = std::move(phase);
    // Comparing the optional with false is true only when it holds false. A device not checked yet
    // (nullopt) therefore gets 0 failed checks, like one that is up.
    watch.failedChecks = up == false ? 2 : 0;
    watch.fails = 3;
    watch.maxPerDay = 3;
    return watch;
}

// A scanned switch that answers, with no ports and no watches; tests add those or set up to false.
// Every switch made here has the same address, so tests tell them apart by name.
SwitchSnapshot Answering(std::string name)
{
    SwitchSnapshot snapshot;
    snapshot.name = std::move(name);
    snapshot.address = "127.0.0.81";
    snapshot.model = 8;
    snapshot.scanned = snapshot.up = true;
    snapshot.since = "2026-01-01T08:00:00+09:00";
    // The empty braces are the port list, which tests fill through lastAnswered->ports.
    snapshot.lastAnswered = agent::AnsweredScan{{}, "2026-01-01T09:00:00+09:00", kNow, 0.0421};
    return snapshot;
}

// The events are raw JSON lines, oldest first, as the test of the newest fifty relies on.
StatusInput Input(std::vector<SwitchSnapshot> switches, std::vector<std::string> events = {})
{
    StatusInput input;
    input.version = "1.0.0.1";
    input.started = "2026-01-01T08:00:00+09:00";
    input.listen = "127.0.0.1:9750";
    input.intervalSeconds = 15;
    input.nowUnixSeconds = kNow;
    input.now = "2026-01-01T09:00:00+09:00";
    input.switches = std::move(switches);
    input.events = std::move(events);
    return input;
}

// Parses without exceptions: text that is not JSON gives a discarded value, which is no object, so
// the test reports a failure instead of throwing.
nlohmann::json Parsed(const StatusInput& input)
{
    const nlohmann::json json = nlohmann::json::parse(agent::StatusJson(input), nullptr, false);
    EXPECT_TRUE(json.is_object());
    return json;
}

TEST(StatusJson, PortValuesAreTypedAndWhatIsNoNumberIsNull)
{
    SwitchSnapshot entrance = Answering("entrance");
    entrance.lastAnswered->ports = {
        Port(1, "18446744073709551615", "12.5"),   // 2^64 - 1: still a number
        Port(2, "184467440737095516150", "-0.5"),  // 21 digits: no number
        Port(3, "x", ".5", "fault"),
    };
    // Port 3 gets an unusable text in each remaining field, so that each null below has its own
    // cause.
    entrance.lastAnswered->ports[2].linkState = "?";
    entrance.lastAnswered->ports[2].speed = "unknown";
    entrance.lastAnswered->ports[2].sendBytesSpeed = "-3";
    // Copied by value on purpose: the parsed document is a temporary that is gone after this
    // statement, and a reference into it would dangle.
    const nlohmann::json ports = Parsed(Input({entrance}))["switches"][0]["ports"];
    ASSERT_EQ(ports.size(), 3u);
    // Read as a 64-bit integer because a double cannot hold 2^64 - 1 and would round it to 2^64,
    // hiding a lost last digit.
    EXPECT_EQ(ports[0]["transmit_bytes"].get<uint64_t>(), 18446744073709551615ull);
    EXPECT_EQ(ports[0]["link"], true);
    // 1000M is 1000000000 bits per second, and divided by 8 that is 125000000 bytes.
    EXPECT_EQ(ports[0]["speed_bytes"], 125000000.0);
    EXPECT_EQ(ports[0]["poe_watts"], 12.5);
    EXPECT_EQ(ports[0]["fault"], false);
    EXPECT_EQ(ports[0]["transmit_bps"], 10000);  // 1250 bytes per second
    EXPECT_EQ(ports[0]["receive_bps"], 0);
    EXPECT_TRUE(ports[1]["transmit_bytes"].is_null());
    EXPECT_EQ(ports[1]["poe_watts"], -0.5);  // a gauge may be negative: as the switch said
    EXPECT_TRUE(ports[2]["transmit_bytes"].is_null());
    // ".5" has no digit before the point and is not taken as a number, unlike "-0.5" on port 2.
    EXPECT_TRUE(ports[2]["poe_watts"].is_null());
    EXPECT_TRUE(ports[2]["link"].is_null());
    EXPECT_TRUE(ports[2]["speed_bytes"].is_null());
    // "-3" gives null although negative watts are kept: a rate cannot be below zero.
    EXPECT_TRUE(ports[2]["transmit_bps"].is_null());
    EXPECT_EQ(ports[2]["fault"], true);
}

TEST(StatusJson, SwitchesWatchesAndTheAgent)
{
    SwitchSnapshot entrance = Answering("entrance");
    WatchSample cam = Watch(5, false);
    // A fraction of a second on purpose: 99.2 s left must be reported as 100, rounded up.
    cam.cooldownEnds = kNow + 99.2;
    // The 24-hour window leaves out a request exactly 86400 s old and keeps one of 86399 s, so
    // restarts_24h is 2.
    cam.requests = {kNow - 86400, kNow - 86399, kNow - 10};  // the first is a day old
    entrance.watched = {cam};
    // Left at its defaults apart from name, address and model, so every value that needs a scan
    // must come out as null.
    SwitchSnapshot yard;  // not scanned yet
    yard.name = "yard";
    yard.address = "127.0.0.82";
    yard.model = 24;
    const nlohmann::json json = Parsed(Input({entrance, yard}));
    // Compared as a whole object, so a member added to or dropped from the JSON fails here too.
    EXPECT_EQ(json["agent"],
              (nlohmann::json{
                  {"version", "1.0.0.1"}, {"started", "2026-01-01T08:00:00+09:00"}, {"listen", "127.0.0.1:9750"}}));
    const nlohmann::json& first = json["switches"][0];
    EXPECT_EQ(first["up"], true);
    EXPECT_EQ(first["since"], "2026-01-01T08:00:00+09:00");
    EXPECT_EQ(first["last_scan"], "2026-01-01T09:00:00+09:00");
    EXPECT_EQ(first["scan_seconds"], 0.0421);
    EXPECT_EQ(first["model"], 8);
    const nlohmann::json& watch = first["watch"][0];
    // Here too the whole object is compared. failed_checks is 2 because Watch sets it for a device
    // that is down; the cooldown and the restarts are the values worked out above.
    EXPECT_EQ(watch, (nlohmann::json{{"port", 5},
                                     {"name", "cam"},
                                     {"target", "tcp:127.0.0.5:554"},
                                     {"up", false},
                                     {"state", "watching"},
                                     {"failed_checks", 2},
                                     {"fails", 3},
                                     {"cooldown_left_seconds", 100},
                                     {"restarts_24h", 2},
                                     {"max_per_day", 3},
                                     {"gave_up", false},
                                     {"health", "warning"}}));
    // The switch stays "ok" while its device is at "warning": a device's health is told in its own
    // watch entry and does not lower that of its switch.
    EXPECT_EQ(first["health"], "ok");
    EXPECT_EQ(json["switches"][1]["health"], "warning");  // not scanned yet
    EXPECT_EQ(json["health"], "warning");
    const nlohmann::json& second = json["switches"][1];
    // Null and not false: before the first scan it is unknown whether the switch answers.
    EXPECT_TRUE(second["up"].is_null());
    EXPECT_TRUE(second["since"].is_null());
    EXPECT_TRUE(second["last_scan"].is_null());
    EXPECT_TRUE(second["scan_seconds"].is_null());
    // An empty array rather than null, so a program can loop over the ports without a special
    // case.
    EXPECT_EQ(second["ports"], nlohmann::json::array());
}

TEST(StatusJson, TheNewestFiftyEventsFirst)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 60; ++i)
        lines.push_back("{\"event\":\"link_up\",\"port\":" + std::to_string(i) + "}");
    lines.insert(lines.begin() + 55, "{\"event\":\"link_u");  // a line cut short is passed over
    const nlohmann::json events = Parsed(Input({}, lines))["events"];
    // There are 61 lines, and the newest 50 are taken before the broken one is dropped, which
    // leaves 49. They start at index 11, which is port 12, so the last event listed is port 12 and
    // not 11.
    ASSERT_EQ(events.size(), 49u);
    EXPECT_EQ(events[0]["port"], 60);
    EXPECT_EQ(events[48]["port"], 12);
}

TEST(StatusHealth, TheWorstStateOfSwitchesAndDevices)
{
    SwitchSnapshot unscanned;
    SwitchSnapshot lost = Answering("a");
    // Still marked as scanned, which is what separates a lost switch (critical) from one never
    // scanned (warning).
    lost.up = false;
    EXPECT_EQ(agent::SwitchHealth(Answering("a")), Health::kFine);
    EXPECT_EQ(agent::SwitchHealth(lost), Health::kCritical);
    EXPECT_EQ(agent::SwitchHealth(unscanned), Health::kWarning);

    // A phase other than "watching" is a warning even while the device answers, as the
    // "recovering" row shows. Giving up is critical and outranks the plain failure that the same
    // watch also has.
    struct Case {
        WatchSample watch;
        Health health;
    } cases[] = {
        {Watch(1, true), Health::kFine},
        {Watch(1, std::nullopt), Health::kFine},  // not checked yet
        {Watch(1, false), Health::kWarning},
        {Watch(1, true, false, "recovering"), Health::kWarning},
        {Watch(1, false, false, "restarting"), Health::kWarning},
        {Watch(1, false, true), Health::kCritical},
    };
    for (const Case& c : cases)
        EXPECT_EQ(agent::WatchHealth(c.watch), c.health) << c.watch.phase << " " << c.watch.gaveUp;
}

TEST(StatusPage, ProblemsComeFirstAndStandOutInWords)
{
    SwitchSnapshot fine = Answering("hall");
    fine.lastAnswered->ports = {Port(1, "1", "1.0")};
    SwitchSnapshot lost = Answering("yard");
    lost.up = false;
    lost.since = "2026-01-01T08:59:00+09:00";
    SwitchSnapshot gate = Answering("gate");
    // The gate switch itself answers; it counts as a problem only through the device that was
    // given up.
    gate.watched = {Watch(5, false, true)};
    const std::string page = agent::StatusPage(Input({fine, lost, gate}));

    // The heading counts two problems: the lost switch yard and the device on gate. The hall
    // switch adds none.
    const size_t problems = page.find("<section id=\"problems\"><h2>問題（2 件）</h2>");
    // The time is the since text with its T turned into a blank and the offset dropped.
    const size_t yardProblem = page.find("⚠ スイッチ yard（127.0.0.81）が応答しません（2026-01-01 08:59:00 から）");
    const size_t gateProblem = page.find("⚠ gate の 5 番ポート（cam）: 機器が応答せず、再起動をあきらめました");
    ASSERT_NE(problems, std::string::npos) << page;
    EXPECT_LT(problems, yardProblem);
    EXPECT_NE(gateProblem, std::string::npos);
    // The switches with a problem before the one without.
    const size_t hall = page.find("data-switch=\"hall\"");
    EXPECT_LT(page.find("data-switch=\"yard\""), hall);
    EXPECT_LT(page.find("data-switch=\"gate\""), hall);
    EXPECT_NE(page.find("⚠ 応答なし"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"n\">1.0</td>"), std::string::npos) << "PoE with one decimal";
    // 1250 bytes per second times 8 is 10000 bits per second, shown as 10.0 kbps.
    EXPECT_NE(page.find("<td class=\"n\">10.0 kbps</td>"), std::string::npos) << "rates in bps";
}

TEST(StatusPage, IsSelfContainedJapaneseAndEscapesEveryValue)
{
    SwitchSnapshot odd = Answering("<script>alert(1)</script>");
    odd.lastAnswered->ports = {Port(1, "1", "1")};
    // Starts with a quote and a closing bracket, so it would also break out of an attribute if
    // only the angle brackets of element text were handled.
    odd.lastAnswered->ports[0].portFailure = "\"><svg onload=alert(2)>";
    // The byte FF never occurs in UTF-8. It must come out as the replacement character U+FFFD, the
    // bytes EF BF BD looked for below, so that the page stays valid UTF-8.
    odd.lastAnswered->ports[0].name = "cam & \xFF";
    const std::string page = agent::StatusPage(
        Input({odd}, {"{\"event\":\"restart_failed\",\"message\":\"<b>x</b>(2)\",\"code\":2,\"port\":5}"}));
    // Looks for the tag together with its text, since only the injected one matters here.
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_EQ(page.find("<svg"), std::string::npos);
    EXPECT_EQ(page.find("<b>x"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("cam &amp; \xEF\xBF\xBD"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;x&lt;/b&gt;(2)"), std::string::npos);
    // The first line with its line break is 16 bytes and the html tag up to the language is 15,
    // together 31. Comparing at position 0 also rules out anything in front of the doctype.
    EXPECT_EQ(page.compare(0, 31, "<!DOCTYPE html>\n<html lang=\"ja\""), 0);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    for (const char* elsewhere : {"http:", "https:", "src=", "href=", "@import", "url("})
        EXPECT_EQ(page.find(elsewhere), std::string::npos) << elsewhere;
    // The interval of 15 seconds from Input, in milliseconds.
    EXPECT_NE(page.find("var every=15000;"), std::string::npos);
}

// The foreground agent's line per journal event: time, switch, port and its
// configured name, event, message with code and seconds; always one line.
TEST(ConsoleLine, OneLinePerEvent)
{
    agent::AgentConfig config;
    config.switches.push_back(agent::SwitchConfig{});
    config.switches[0].name = "entrance";
    config.switches[0].ports.push_back(agent::PortConfig{});
    config.switches[0].ports[0].port = 5;
    // The line break must come out as a question mark, or one event would spread over two lines.
    config.switches[0].ports[0].name = "gate\ncamera";
    journal::Event event;
    event.time = *LocalTimeFromIso8601("2026-01-01T09:08:07+09:00");
    event.switchName = "entrance";
    event.port = 5;
    event.kind = journal::Kind::kRestartFailed;
    // Begins with an escape character, the start of a terminal control sequence. Replaced by a
    // question mark, the rest is printed as plain text and cannot clear the screen.
    event.message = "\x1B[2Jrefused(2)";
    // The message already ends in (2), and the expected lines show the code once, not a second
    // time.
    event.code = 2;
    EXPECT_EQ(agent::EventConsoleLine(event, config, false),
              "09:08:07 entrance port 5 (gate?camera) restart_failed: ?[2Jrefused(2)");
    EXPECT_EQ(agent::EventConsoleLine(event, config, true),
              "09:08:07 entrance 5 番ポート（gate?camera） restart_failed: ?[2Jrefused(2)");
    journal::Event recovered;
    recovered.time = event.time;
    // This switch is not in the config, so the line gives the port number without a name in
    // brackets.
    recovered.switchName = "yard";
    recovered.port = 3;
    recovered.kind = journal::Kind::kRecovered;
    // 41.25 is exact in binary and lies halfway between 41.2 and 41.3; the expected text has the
    // even digit, 41.2.
    recovered.seconds = 41.25;
    EXPECT_EQ(agent::EventConsoleLine(recovered, config, false), "09:08:07 yard port 3 recovered: 41.2 s");
    EXPECT_EQ(agent::EventConsoleLine(recovered, config, true), "09:08:07 yard 3 番ポート recovered: 41.2 秒");
    // Has neither switch nor port, so the line goes from the time straight to the event. Only the
    // port and seconds wording is translated, which is why both languages give the same text here.
    journal::Event started;
    started.time = event.time;
    started.kind = journal::Kind::kAgentStarted;
    started.message = "version 1.0.0.1, 1 switch: entrance 127.0.0.81";
    for (const bool japanese : {false, true})
        EXPECT_EQ(agent::EventConsoleLine(started, config, japanese),
                  "09:08:07 agent_started: version 1.0.0.1, 1 switch: entrance 127.0.0.81");

    SwitchSnapshot first = Answering("entrance");
    first.scanSeconds = 0.0421;
    // One port answered and one did not, giving 1 of 2. The 0.0421 s set above are shown with
    // three decimals as 0.042.
    first.answers = {{1, "", true}, {2, "", false}};
    EXPECT_EQ(agent::FirstScanLine(first, false),
              "entrance (127.0.0.81): first scan, 1 of 2 ports answered in 0.042 s");
    EXPECT_EQ(agent::FirstScanLine(first, true),
              "entrance（127.0.0.81）: 最初のスキャンで 2 ポート中 1 ポートが応答しました（0.042 秒）");
}

// `zentrova-agent status` reads what the agent writes: each state's exit code,
// the worst winning, and its lines in both languages.
TEST(StatusCheck, ExitCodesAndLinesFromTheAgentsOwnJson)
{
    SwitchSnapshot lost = Answering("yard");
    lost.up = false;
    lost.since = "2026-01-01T08:59:00+09:00";
    SwitchSnapshot failing = Answering("gate");
    // Down but not given up, with 2 failed checks of 3: a warning, and the line shows those
    // numbers.
    failing.watched = {Watch(5, false)};
    SwitchSnapshot gaveUp = Answering("gate");
    gaveUp.watched = {Watch(5, false, true)};
    // All three lie within the last 24 hours, so the line reads 3 / 3 restarts. Once given up, it
    // shows the restarts in place of the failed checks.
    gaveUp.watched[0].requests = {kNow - 100, kNow - 50, kNow - 10};
    SwitchSnapshot unscanned;
    unscanned.name = "new";
    unscanned.address = "127.0.0.90";
    // The bodies come from StatusJson itself, so a key renamed on the writing side alone fails
    // here. The lines keep the order of the switches, each followed by its device, and are not
    // sorted by severity: in SwitchDownWinsOverAFailingDevice the critical switch is last and
    // still decides the exit code. OtherJson is valid JSON with a familiar key, yet it is not
    // accepted as a status.
    struct Case {
        const char* name;
        std::string body;
        int exitCode;
        std::vector<std::string> japanese;
        std::vector<std::string> english;
    } cases[] = {
        {"AllFine",
         agent::StatusJson(Input({Answering("hall")})),
         agent::kStatusOk,
         {"hall (127.0.0.81): 応答あり"},
         {"hall (127.0.0.81): answers"}},
        {"DeviceFailing",
         agent::StatusJson(Input({Answering("hall"), failing})),
         agent::kStatusWarning,
         {"hall (127.0.0.81): 応答あり", "gate (127.0.0.81): 応答あり",
          "gate 5 番ポート (cam) tcp:127.0.0.5:554: 機器が応答しません (失敗 2 / 3)"},
         {"hall (127.0.0.81): answers", "gate (127.0.0.81): answers",
          "gate port 5 (cam) tcp:127.0.0.5:554: does not answer (2 / 3 failed checks)"}},
        {"NotScannedYet",
         agent::StatusJson(Input({unscanned})),
         agent::kStatusWarning,
         {"new (127.0.0.90): まだスキャンされていません"},
         {"new (127.0.0.90): not scanned yet"}},
        {"SwitchDownWinsOverAFailingDevice",
         agent::StatusJson(Input({failing, lost})),
         agent::kStatusCritical,
         {"gate (127.0.0.81): 応答あり", "gate 5 番ポート (cam) tcp:127.0.0.5:554: 機器が応答しません (失敗 2 / 3)",
          "yard (127.0.0.81): 応答なし (2026-01-01 08:59:00 から)"},
         {"gate (127.0.0.81): answers", "gate port 5 (cam) tcp:127.0.0.5:554: does not answer (2 / 3 failed checks)",
          "yard (127.0.0.81): does not answer (since 2026-01-01 08:59:00)"}},
        {"GaveUp",
         agent::StatusJson(Input({gaveUp})),
         agent::kStatusCritical,
         {"gate (127.0.0.81): 応答あり",
          "gate 5 番ポート (cam) tcp:127.0.0.5:554: 再起動をあきらめました (24 時間に 3 / 3 回)"},
         {"gate (127.0.0.81): answers", "gate port 5 (cam) tcp:127.0.0.5:554: gave up (3 / 3 restarts in 24 hours)"}},
        {"NotJson",
         "<html>not found</html>",
         agent::kStatusUnknown,
         {"エージェントの状態ではない応答です"},
         {"the answer is not the agent's status"}},
        {"OtherJson",
         "{\"switches\":[]}",
         agent::kStatusUnknown,
         {"エージェントの状態ではない応答です"},
         {"the answer is not the agent's status"}},
    };
    // Each body is read in both languages, as the language may change the lines but not the exit
    // code.
    for (const Case& c : cases) {
        const agent::StatusVerdict japanese = agent::ReadStatus(c.body, true);
        const agent::StatusVerdict english = agent::ReadStatus(c.body, false);
        EXPECT_EQ(japanese.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(english.exitCode, c.exitCode) << c.name;
        // The whole list is compared, so a missing, extra or reordered line fails as well as a
        // wrong one.
        EXPECT_EQ(japanese.lines, c.japanese) << c.name;
        EXPECT_EQ(english.lines, c.english) << c.name;
    }
}

}  // namespace
