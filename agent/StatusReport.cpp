/*
 * Turns a StatusInput into the JSON of /status.json and holds the rules that the HTML page shares
 * with it: how bad a switch or device is, how a moment is shown, how many restarts count and how
 * long a cooldown lasts. StatusJson builds one object from the top down, through SwitchObject to
 * PortObject and WatchObject, in a JSON type that keeps the order of insertion. The switch's texts
 * become numbers only here, and null where they cannot.
 */
#include "StatusReport.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "PlainNumber.h"
#include "ScanChanges.h"
#include "Utf8Text.h"
#include "Watchdog.h"

namespace agent {

namespace {

using Json = nlohmann::ordered_json;

// A value the switch sent, as a JSON number when it is a plain decimal one
// that a number holds exactly; null otherwise.
Json Number(const std::string& text)
{
    const std::optional<plain_number::PlainNumber> number = plain_number::ParsePlainNumber(text);
    if (!number)
        return nullptr;
    // The sign is kept in the JSON type: "-5" becomes a signed integer, "12" an unsigned one.
    // Count relies on that to tell negative values.
    if (number->whole)
        return number->negative ? Json(number->signedInteger) : Json(number->integer);
    return number->value;
}

// A count or a rate: a number that is not negative.
Json Count(const std::string& text)
{
    Json number = Number(text);
    // is_number_integer is true for unsigned numbers as well, hence the second test.
    if (number.is_number_integer() && !number.is_number_unsigned())
        return nullptr;  // a signed integer is a negative one
    if (number.is_number_float() && number.get<double>() < 0)
        return nullptr;
    return number;
}

// A rate the switch gives in bytes per second, in bits per second.
Json BitsPerSecond(const std::string& bytesPerSecond)
{
    const Json bytes = Count(bytesPerSecond);
    // Above UINT64_MAX / 8 the product would wrap around, so larger values go on as a double,
    // exact or not. 1250 bytes become 10000 bits.
    if (bytes.is_number_unsigned() && bytes.get<uint64_t>() <= UINT64_MAX / 8)
        return bytes.get<uint64_t>() * 8;
    if (bytes.is_number())
        return bytes.get<double>() * 8;
    return nullptr;
}

Json TextOrNull(const std::string& text)
{
    if (text.empty())
        return nullptr;
    return utf8::Repaired(text);
}

// Every key is written for every port, with null for what is not known, so a reader can count on
// the same shape.
Json PortObject(const PortSample& port)
{
    Json out;
    out["port"] = port.port;
    out["name"] = utf8::Repaired(port.name);
    const std::optional<bool> link = LinkUp(port.linkState);
    // Both branches have to be Json, as a bool and a null pointer have no common type.
    out["link"] = link ? Json(*link) : Json(nullptr);
    const std::optional<double> speed = SpeedBytesPerSecond(port.speed);
    out["speed_bytes"] = speed ? Json(*speed) : Json(nullptr);
    out["poe_watts"] = Number(port.poePower);
    // Three states: null when the switch gave nothing, else whether the word differs from
    // "normal", the rule Faulty uses on the page.
    out["fault"] = port.portFailure.empty() ? Json(nullptr) : Json(port.portFailure != "normal");
    out["transmit_bytes"] = Count(port.sendBytes);
    out["receive_bytes"] = Count(port.recvBytes);
    out["transmit_bps"] = BitsPerSecond(port.sendBytesSpeed);
    out["receive_bps"] = BitsPerSecond(port.recvBytesSpeed);
    return out;
}

const char* HealthName(Health health)
{
    switch (health) {
    case Health::kCritical:
        return "critical";
    case Health::kWarning:
        return "warning";
    case Health::kFine:
        break;
    }
    return "ok";
}

// `now` is in Unix seconds, as are the cooldown's end and the restart requests it is compared
// with.
Json WatchObject(const WatchSample& watch, double now)
{
    Json out;
    out["port"] = watch.port;
    out["name"] = utf8::Repaired(watch.name);
    out["target"] = watch.target;
    out["up"] = watch.targetUp ? Json(*watch.targetUp) : Json(nullptr);
    out["state"] = watch.phase;
    out["failed_checks"] = watch.failedChecks;
    out["fails"] = watch.fails;
    out["cooldown_left_seconds"] = CooldownLeftSeconds(watch, now);
    out["restarts_24h"] = RestartsWithinDay(watch, now);
    out["max_per_day"] = watch.maxPerDay;
    out["gave_up"] = watch.gaveUp;
    out["health"] = HealthName(WatchHealth(watch));
    return out;
}

Json SwitchObject(const SwitchSnapshot& snapshot, double now)
{
    Json out;
    out["name"] = utf8::Repaired(snapshot.name);
    out["address"] = snapshot.address;
    out["model"] = snapshot.model;
    // Null until the first scan, so that an unknown switch is not taken for one that is down.
    out["up"] = snapshot.scanned ? Json(snapshot.up) : Json(nullptr);
    out["health"] = HealthName(SwitchHealth(snapshot));
    out["since"] = TextOrNull(snapshot.since);
    // The ports of the latest scan it answered: while it does not answer
    // they stay, and last_scan says when they came.
    out["last_scan"] = snapshot.lastAnswered ? Json(snapshot.lastAnswered->time) : Json(nullptr);
    // Rounded to whole microseconds: 0.12345678 becomes 0.123457.
    out["scan_seconds"] =
        snapshot.lastAnswered ? Json(std::round(snapshot.lastAnswered->seconds * 1e6) / 1e6) : Json(nullptr);
    // Set before the loop, so that a switch without ports gives an empty array and not a missing
    // key or null.
    out["ports"] = Json::array();
    if (snapshot.lastAnswered) {
        for (const PortSample& port : snapshot.lastAnswered->ports)
            out["ports"].push_back(PortObject(port));
    }
    out["watch"] = Json::array();
    for (const WatchSample& watch : snapshot.watched)
        out["watch"].push_back(WatchObject(watch, now));
    return out;
}

}  // namespace

std::string StatusJson(const StatusInput& input)
{
    Json out;
    out["agent"] = {{"version", input.version}, {"started", input.started}, {"listen", input.listen}};
    // Starts at fine, so an agent without switches reports "ok".
    Health worst = Health::kFine;
    for (const SwitchSnapshot& snapshot : input.switches) {
        worst = std::max(worst, SwitchHealth(snapshot));
        for (const WatchSample& watch : snapshot.watched)
            worst = std::max(worst, WatchHealth(watch));
    }
    out["health"] = HealthName(worst);
    out["switches"] = Json::array();
    for (const SwitchSnapshot& snapshot : input.switches)
        out["switches"].push_back(SwitchObject(snapshot, input.nowUnixSeconds));
    out["events"] = Json::array();
    // Takes the last 50 lines, newest first, as the page does. A line that does not parse to an
    // object is left out without an older one taking its place.
    const size_t first = input.events.size() > kStatusEvents ? input.events.size() - kStatusEvents : 0;
    for (size_t i = input.events.size(); i > first; --i) {
        Json event = Json::parse(input.events[i - 1], nullptr, false);
        if (event.is_object())
            out["events"].push_back(std::move(event));
    }
    // One line, with UTF-8 left unescaped. The replace handler puts U+FFFD for bytes that are no
    // UTF-8, where the default would throw; texts such as the address and the target are not
    // repaired before.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

Health SwitchHealth(const SwitchSnapshot& snapshot)
{
    if (!snapshot.scanned)
        return Health::kWarning;  // not yet known to answer
    return snapshot.up ? Health::kFine : Health::kCritical;
}

std::string ShownMoment(const std::string& iso)
{
    // "2026-01-01T09:00:00+09:00" keeps its first 19 characters and gets a blank at index 10. The
    // offset is dropped, not applied, so the time stays the local one.
    if (iso.size() < 19)
        return iso;
    std::string shown = iso.substr(0, 19);
    shown[10] = ' ';
    return shown;
}

// A request exactly one day old no longer counts, as the comparison is strict.
int RestartsWithinDay(const WatchSample& watch, double now)
{
    return static_cast<int>(std::count_if(watch.requests.begin(), watch.requests.end(),
                                          [now](double request) { return now - request < CWatchdog::kDaySeconds; }));
}

// Rounded up, so 0.2 seconds left still shows as 1, and 0 means that the cooldown is over.
int64_t CooldownLeftSeconds(const WatchSample& watch, double now)
{
    if (!watch.cooldownEnds)
        return 0;
    return static_cast<int64_t>(std::max(0.0, std::ceil(*watch.cooldownEnds - now)));
}

Health WatchHealth(const WatchSample& watch)
{
    if (watch.gaveUp)
        return Health::kCritical;
    // An empty targetUp does not equal false, so a device that has not been checked yet is no
    // warning by itself. Any phase but "watching" is one, even if the device answered.
    if (watch.targetUp == false || watch.phase != "watching")
        return Health::kWarning;
    return Health::kFine;
}

}  // namespace agent
