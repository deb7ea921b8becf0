// What the agent knows right now, for people and programs: GET /status.json
// (typed JSON) and GET / (a self-contained page in Japanese), from the same
// snapshots as the metrics and the latest journal events. Plain C++: the
// native tree tests both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MetricsText.h"

namespace agent {

struct StatusInput {
    std::string version;
    std::string started;  // ISO 8601 with the offset
    std::string listen;   // "A.B.C.D:PORT"
    int intervalSeconds = 15;
    double nowUnixSeconds = 0;
    std::string now;  // the same moment, ISO 8601 with the offset
    std::vector<SwitchSnapshot> switches;
    std::vector<std::string> events;  // the agent's journal lines, oldest first
};

// The most recent journal events the status carries.
constexpr size_t kStatusEvents = 50;

constexpr char kStatusJsonContentType[] = "application/json; charset=utf-8";
constexpr char kStatusPageContentType[] = "text/html; charset=utf-8";

// /status.json: one object with "agent", "health" (the worst of every switch
// and watched device: "ok", "warning" or "critical"), "switches" (each with
// its "health", each watched device too) and "events" (newest first);
// numbers as numbers, null where a value is unknown or not a number.
std::string StatusJson(const StatusInput& input);

// What a watched device or a switch is doing, worst first; the status
// command's exit code is the worst of them.
enum class Health { kFine = 0, kWarning = 1, kCritical = 2 };
Health SwitchHealth(const SwitchSnapshot& snapshot);
Health WatchHealth(const WatchSample& watch);

// "2026-01-01 09:00:00" from an ISO 8601 moment, as people read it (a text
// too short for one is given back as it is).
std::string ShownMoment(const std::string& iso);

// A watched port's restart requests in the 24 hours before `now`, and the
// whole seconds left of its cooldown (0 when none).
int RestartsWithinDay(const WatchSample& watch, double now);
int64_t CooldownLeftSeconds(const WatchSample& watch, double now);

}  // namespace agent
