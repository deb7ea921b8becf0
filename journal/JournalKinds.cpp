// The event names as written, apart from the file code so that the native
// tree (the agent's plain logic and its tests) can use them too.
#include "Journal.h"

namespace journal {

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::kLinkDown:
        return "link_down";
    case Kind::kLinkUp:
        return "link_up";
    case Kind::kSwitchUnreachable:
        return "switch_unreachable";
    case Kind::kSwitchBack:
        return "switch_back";
    case Kind::kWatchFailed:
        return "watch_failed";
    case Kind::kRestartRequested:
        return "restart_requested";
    case Kind::kRestartDone:
        return "restart_done";
    case Kind::kRestartFailed:
        return "restart_failed";
    case Kind::kRecovered:
        return "recovered";
    case Kind::kGaveUp:
        return "gave_up";
    case Kind::kWouldRestart:
        return "would_restart";
    case Kind::kScanFailed:
        return "scan_failed";
    case Kind::kAgentStarted:
        return "agent_started";
    case Kind::kAgentStopped:
        return "agent_stopped";
    }
    return "unknown";
}

}  // namespace journal
