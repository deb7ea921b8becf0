// After a port restart from the monitor: when its link went down and how
// long until it was up again, or that it did not come back within two
// minutes. Fed with the port's samples; no Windows headers.
#pragma once

#include <cstdint>
#include <string>

class CRestartWatch {
public:
    static constexpr int64_t kGiveUpSeconds = 120;

    // The switch accepted the restart of `port` at `now`.
    void Start(int port, int64_t now);
    // A good answer for `port` at `now`; false when the text stayed the same.
    bool Observe(int port, const wchar_t* linkState, int64_t now);
    // Time passing without an answer; false when the text stayed the same.
    bool Tick(int64_t now);

    bool Watching() const { return m_state == State::kWaitDown || m_state == State::kWaitUp; }
    int Port() const { return m_port; }
    // After the watch: whether the link came back, and the seconds from the
    // restart until it was up.
    bool CameBack() const { return m_state == State::kBack; }
    int64_t SecondsUntilBack() const { return m_up - m_start; }
    // The status bar's text; empty before any restart.
    std::wstring Text() const;

private:
    enum class State { kIdle, kWaitDown, kWaitUp, kBack, kNotBack };
    State m_state = State::kIdle;
    int m_port = 0;
    int64_t m_start = 0;
    int64_t m_down = 0;
    int64_t m_up = 0;
    bool m_sawDown = false;
};
