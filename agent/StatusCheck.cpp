/*
 * Turns the agent's JSON status into an exit code and lines of text. ReadStatus first checks the
 * overall shape, then takes the exit code from the top-level "health" alone and walks the
 * switches, adding a line for each switch and for each watched device whose health is not "ok".
 * The lines never influence the code. Entries of an unexpected type are passed over rather than
 * failing the whole answer.
 */
#include "StatusCheck.h"

#include <nlohmann/json.hpp>

#include "JsonMembers.h"
#include "StatusReport.h"

namespace agent {

namespace {

using Json = nlohmann::json;

// A missing member or one that is not an integer gives 0, so a line can still be written from an
// incomplete entry.
int Number(const Json& object, const char* name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_number_integer() ? it->get<int>() : 0;
}

int ExitCodeOf(const std::string& health)
{
    if (health == "ok")
        return kStatusOk;
    if (health == "warning")
        return kStatusWarning;
    if (health == "critical")
        return kStatusCritical;
    return kStatusUnknown;
}

std::string SwitchLine(const Json& entry, bool japanese)
{
    const std::string which = StringMember(entry, "name") + " (" + StringMember(entry, "address") + ")";
    // A missing "up", or one that is not a boolean such as null, means no scan result yet, which
    // is kept apart from false.
    const auto up = entry.find("up");
    if (up == entry.end() || !up->is_boolean())
        return which + (japanese ? ": まだスキャンされていません" : ": not scanned yet");
    const std::string since = ShownMoment(StringMember(entry, "since"));
    if (up->get<bool>())
        return which + (japanese ? ": 応答あり" : ": answers");
    return which + (japanese ? ": 応答なし (" + since + " から)" : ": does not answer (since " + since + ")");
}

// With port 3, name "cam", target T, 2 failed checks and a limit of 5, the English line for switch
// "core" is: core port 3 (cam) T: does not answer (2 / 5 failed checks).
std::string WatchLine(const Json& entry, const Json& watch, bool japanese)
{
    std::string line = StringMember(entry, "name") + (japanese ? " " : " port ") +
                       std::to_string(Number(watch, "port")) + (japanese ? " 番ポート" : "");
    if (!StringMember(watch, "name").empty())
        line += " (" + StringMember(watch, "name") + ")";
    line += " " + StringMember(watch, "target") + ": ";
    const std::string counts =
        std::to_string(Number(watch, "failed_checks")) + " / " + std::to_string(Number(watch, "fails"));
    const std::string state = StringMember(watch, "state");
    const auto gaveUp = watch.find("gave_up");
    // Tested before the state, so a device given up is shown as such whatever its "state" says.
    if (gaveUp != watch.end() && gaveUp->is_boolean() && gaveUp->get<bool>()) {
        const std::string restarts =
            std::to_string(Number(watch, "restarts_24h")) + " / " + std::to_string(Number(watch, "max_per_day"));
        return line + (japanese ? "再起動をあきらめました (24 時間に " + restarts + " 回)"
                                : "gave up (" + restarts + " restarts in 24 hours)");
    }
    if (state == "restarting")
        return line + (japanese ? "再起動中" : "restarting");
    if (state == "recovering")
        return line + (japanese ? "再起動後の復帰待ち" : "coming back after a restart");
    // Any other state ends here, including an empty or unfamiliar one.
    return line +
           (japanese ? "機器が応答しません (失敗 " + counts + ")" : "does not answer (" + counts + " failed checks)");
}

}  // namespace

StatusVerdict ReadStatus(std::string_view body, bool japanese)
{
    StatusVerdict verdict;
    // With exceptions off, text that is not JSON gives a discarded value. It is not an object, so
    // the check below rejects it.
    const Json status = Json::parse(body, nullptr, false);
    const auto switches = status.is_object() ? status.find("switches") : status.end();
    if (!status.is_object() || switches == status.end() || !switches->is_array() ||
        ExitCodeOf(StringMember(status, "health")) == kStatusUnknown) {
        verdict.lines.push_back(japanese ? "エージェントの状態ではない応答です"
                                         : "the answer is not the agent's status");
        // The exit code is still the default kStatusUnknown here.
        return verdict;
    }
    verdict.exitCode = ExitCodeOf(StringMember(status, "health"));
    for (const Json& entry : *switches) {
        if (!entry.is_object())
            continue;
        verdict.lines.push_back(SwitchLine(entry, japanese));
        const auto watch = entry.find("watch");
        if (watch == entry.end() || !watch->is_array())
            continue;
        for (const Json& device : *watch) {
            if (device.is_object() && StringMember(device, "health") != "ok")
                verdict.lines.push_back(WatchLine(entry, device, japanese));
        }
    }
    return verdict;
}

}  // namespace agent
