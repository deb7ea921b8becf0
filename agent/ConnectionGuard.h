// The endpoint's limits and the clock of each connection: which deadline it
// is under, and which connection gives way when a newcomer finds the
// endpoint full. Plain C++ without Windows headers (times in milliseconds of
// a steady clock, passed in): the native tree tests it; the socket loop in
// MetricsServer.cpp only asks it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "HttpRequestHead.h"

namespace agent {

struct EndpointLimits {
    HeadLimits head{8192, 64};
    int64_t headDeadlineMs = 3000;   // a whole request head, however it trickles
    int64_t idleLimitMs = 30000;     // a kept-alive connection between requests
    int64_t writeDeadlineMs = 5000;  // an answer taken by the client
    int64_t lingerMs = 2000;         // after a closing answer: the client's bytes read and dropped
    size_t maxConnections = 256;
};

enum class ConnectionPhase {
    kWaiting,  // no byte of the next request yet: new, or kept alive after an answer
    kHead,     // a request head has begun
    kWriting,  // an answer is being written
    kClosing,  // answered and shut for sending; what the client still sends is dropped
};

class CConnectionClock {
public:
    explicit CConnectionClock(int64_t acceptedMs) : m_sinceMs(acceptedMs) {}

    ConnectionPhase Phase() const { return m_phase; }
    // When the connection has to be closed unless it moves on first.
    int64_t DeadlineMs(const EndpointLimits& limits) const;

    // Bytes of a request arrived. The first request's head is timed from the
    // connection's accept, a kept-alive one's from its first byte.
    void BytesArrived(int64_t nowMs);
    void AnswerStarted(int64_t nowMs);
    // The answer is written: waiting for the next request, or closing.
    void AnswerWritten(bool keepAlive, int64_t nowMs);

    // Whether it may be closed for a newcomer (an answer being written is
    // not), and whether it goes before `other`: one closing, then the
    // longest idle, then the oldest head.
    bool Evictable() const { return m_phase != ConnectionPhase::kWriting; }
    bool EvictBefore(const CConnectionClock& other) const;

private:
    ConnectionPhase m_phase = ConnectionPhase::kWaiting;
    bool m_answeredBefore = false;
    int64_t m_sinceMs;
};

}  // namespace agent
