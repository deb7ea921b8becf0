// `zentrova-agent status`: what the running agent's /status.json means for a
// person and for a monitoring system (Zabbix, Nagios, a scheduled task), as
// plain logic: one line per switch and one per watched device that is not
// fine, and the exit code of monitoring plugins, the worst state winning.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace agent {

enum StatusExitCode {
    kStatusOk = 0,        // every switch answers, every watched device is up
    kStatusWarning = 1,   // a watched device failing or being restarted, a switch not yet scanned
    kStatusCritical = 2,  // a switch not answering, a device given up
    kStatusUnknown = 3,   // the agent cannot be reached, or its answer is not its status
};

struct StatusVerdict {
    int exitCode = kStatusUnknown;
    std::vector<std::string> lines;  // UTF-8, without line ends
};

// The verdict on the body of GET /status.json, in Japanese or English.
StatusVerdict ReadStatus(std::string_view body, bool japanese);

}  // namespace agent
