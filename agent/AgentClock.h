// The agent's two clocks: a monotonic one for its own timing (scans, the
// watchdog's checks and cooldowns) and the wall clock for what it shows and
// for reading its journal's times.
#pragma once

namespace agent {

// Seconds on a monotonic clock (its zero is arbitrary).
double MonotonicSeconds();
// Seconds since 1970-01-01 00:00 UTC.
double UnixSecondsNow();

}  // namespace agent
