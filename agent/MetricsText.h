// The agent's metrics in the Prometheus text format, version 0.0.4, from the
// latest completed scan of every switch and the watchdog's state. Plain C++:
// the native tree tests it, and promtool checks its output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace agent {

// One port's values as the switch sent them (UTF-8), from the latest scan.
struct PortSample {
    int port = 0;
    std::string name;  // from the configuration; empty when none
    std::string linkState;
    std::string speed;  // "1000M", "100M", "unknown", ...
    std::string poePower;
    std::string sendBytes;
    std::string recvBytes;
    std::string portFailure;
    std::string sendBytesSpeed;  // bytes per second
    std::string recvBytesSpeed;
};

// A watched port's watchdog.
struct WatchSample {
    int port = 0;
    std::string name;
    std::optional<bool> targetUp;  // unknown before the first check
    uint64_t restarts = 0;
    bool gaveUp = false;  // no more restarts today, and the device still does not answer
    // For the status page (times in Unix seconds):
    std::string target;  // "tcp:A.B.C.D:PORT" or "icmp:A.B.C.D"
    std::string phase;   // "watching", "restarting" or "recovering"
    int failedChecks = 0;
    int fails = 0;
    int maxPerDay = 0;
    std::optional<double> cooldownEnds;  // none before the first request
    std::vector<double> requests;        // within the 24 hours before the round
};

// Whether a port of the model answered the latest scan.
struct PortAnswer {
    int port = 0;
    std::string name;  // from the configuration; empty when none
    bool answered = false;
};

// The latest scan that the switch answered: what the status page shows while
// it does not answer.
struct AnsweredScan {
    std::vector<PortSample> ports;
    std::string time;  // its end, ISO 8601 with the offset
    double unixSeconds = 0;
    double seconds = 0;  // its duration
};

struct SwitchSnapshot {
    std::string name;
    std::string address;
    int model = 0;         // its number of ports
    bool scanned = false;  // a scan has completed (false: only up 0 is written)
    bool up = false;       // the latest scan kept the login and got an answer from a port
    double scanSeconds = 0;
    double lastScanUnixSeconds = 0;
    std::string lastScanTime;  // the same moment, ISO 8601 with the offset
    std::string since;         // when `up` last changed (the first scan's moment), ISO 8601
    std::optional<AnsweredScan> lastAnswered;
    std::vector<PortSample> ports;    // the latest scan's answers, in port order
    std::vector<PortAnswer> answers;  // every port of the model, in port order
    std::vector<WatchSample> watched;
};

// The exposition's content type.
constexpr char kMetricsContentType[] = "text/plain; version=0.0.4; charset=utf-8";

// The whole exposition. A value that is not a valid number is left out of
// its family, never written wrong.
std::string MetricsText(const std::string& version, const std::vector<SwitchSnapshot>& switches);

// A label value escaped as the format asks: backslash, quote and line feed;
// bytes that are not UTF-8 become U+FFFD (the text must be UTF-8 as a whole).
std::string EscapeLabelValue(const std::string& value);

// The link speed in bytes per second from the switch's text: a number and
// its unit in bits per second ("1000M", "100M", "10M", "1G", "2.5G", or a
// number alone in Mbps). Nothing for "unknown" or anything else.
std::optional<double> SpeedBytesPerSecond(const std::string& text);

}  // namespace agent
