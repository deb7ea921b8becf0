// After a port restart from the monitor: when its link went down and how
// long until it was up again, or that it did not come back within two
// minutes. Fed with the port's samples; no Windows headers. CRestartWatches
// follows several ports at once, one watch per port.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace monitor {

// When an answer came: the local clock for the texts, and a steady
// millisecond count for durations (whole local seconds taken at two
// answers can be almost a second off).
struct WatchMoment {
    int64_t localSeconds = 0;
    uint64_t steadyMs = 0;
};

class CRestartWatch {
public:
    static constexpr int64_t kGiveUpSeconds = 120;

    // The switch accepted the restart of `port` at `now`.
    void Start(int port, WatchMoment now);
    // A good answer for `port` at `now`; false when the text stayed the same.
    bool Observe(int port, const wchar_t* linkState, WatchMoment now);
    // Time passing without an answer; false when the text stayed the same.
    bool Tick(WatchMoment now);

    bool Watching() const { return m_state == State::kWaitDown || m_state == State::kWaitUp; }
    int Port() const { return m_port; }
    // After the watch: whether the link came back, and the seconds from the
    // restart until it was up, to the nearest second.
    bool CameBack() const { return m_state == State::kBack; }
    int64_t SecondsUntilBack() const { return RoundedSeconds(m_start, m_up); }
    // The status bar's text; empty before any restart.
    std::wstring Text() const;

private:
    static int64_t RoundedSeconds(const WatchMoment& from, const WatchMoment& to);

    enum class State { kIdle, kWaitDown, kWaitUp, kBack, kNotBack };
    State m_state = State::kIdle;
    int m_port = 0;
    WatchMoment m_start;
    WatchMoment m_down;
    WatchMoment m_up;
    bool m_sawDown = false;
};

// One watch per restarted port. A port's result stays until that port is
// restarted again; a restart of another port never replaces it. The window
// and the worker each keep one, fed with the same answers, so the worker
// polls a port exactly while the window waits for it.
class CRestartWatches {
public:
    // A restart of `port` accepted at `now`: its watch starts afresh and its
    // text comes first.
    void Start(int port, WatchMoment now);
    // A good answer for `port`; false when no text changed.
    bool Observe(int port, const wchar_t* linkState, WatchMoment now);
    // Time passing; false when no text changed.
    bool Tick(WatchMoment now);

    bool Watching(int port) const;
    // The watches that ended since the last call, oldest restart first.
    std::vector<CRestartWatch> TakeEnded();
    // One line per restarted port, the latest restart first; none before
    // any restart.
    struct Line {
        int port = 0;
        std::wstring text;
    };
    std::vector<Line> Lines() const;
    // How many ports still wait for their link.
    size_t WatchingCount() const;

private:
    struct Entry {
        CRestartWatch watch;
        bool reported = false;  // its end went out through TakeEnded
    };
    std::vector<Entry> m_entries;  // the latest restart first
};

}  // namespace monitor
