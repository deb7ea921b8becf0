// One check of the device behind a watched port: a TCP connection to its
// port, or an ICMP echo, each with a short time-out. Needs Winsock started.
#pragma once

#include "AgentConfig.h"
#include "Watchdog.h"

namespace agent {

constexpr unsigned kCheckTimeoutMs = 2000;

CheckResult CheckDevice(int port, const WatchTarget& target);

}  // namespace agent
