/*
 * Times each connection by its phase and the moment that phase is counted from. BytesArrived,
 * AnswerStarted and AnswerWritten move that pair along, and DeadlineMs adds the phase's limit to
 * the moment. EvictBefore compares two connections by EvictionRank and then by age.
 */
#include "ConnectionGuard.h"

namespace agent {

namespace {

int EvictionRank(ConnectionPhase phase)
{
    switch (phase) {
    case ConnectionPhase::kClosing:
        return 0;
    case ConnectionPhase::kWaiting:
        return 1;
    case ConnectionPhase::kHead:
        return 2;
    case ConnectionPhase::kWriting:
        break;
    }
    return 3;
}

}  // namespace

int64_t CConnectionClock::DeadlineMs(const EndpointLimits& limits) const
{
    switch (m_phase) {
    case ConnectionPhase::kWaiting:
        // A new connection that says nothing is a head that never starts.
        return m_sinceMs + (m_answeredBefore ? limits.idleLimitMs : limits.headDeadlineMs);
    case ConnectionPhase::kHead:
        return m_sinceMs + limits.headDeadlineMs;
    case ConnectionPhase::kWriting:
        return m_sinceMs + limits.writeDeadlineMs;
    case ConnectionPhase::kClosing:
        break;
    }
    return m_sinceMs + limits.lingerMs;
}

void CConnectionClock::BytesArrived(int64_t nowMs)
{
    // Further bytes of a head change nothing, so a trickled head cannot push its deadline back.
    if (m_phase != ConnectionPhase::kWaiting)
        return;
    m_phase = ConnectionPhase::kHead;
    // Accepted at 0 with a first byte at 2900, a new connection still has only until 3000 by
    // default; a kept-alive one gets until 5900.
    if (m_answeredBefore)
        m_sinceMs = nowMs;
}

void CConnectionClock::AnswerStarted(int64_t nowMs)
{
    m_phase = ConnectionPhase::kWriting;
    m_sinceMs = nowMs;
}

void CConnectionClock::AnswerWritten(bool keepAlive, int64_t nowMs)
{
    m_phase = keepAlive ? ConnectionPhase::kWaiting : ConnectionPhase::kClosing;
    m_answeredBefore = true;
    m_sinceMs = nowMs;
}

bool CConnectionClock::EvictBefore(const CConnectionClock& other) const
{
    const int rank = EvictionRank(m_phase);
    const int otherRank = EvictionRank(other.m_phase);
    if (rank != otherRank)
        return rank < otherRank;
    return m_sinceMs < other.m_sinceMs;
}

}  // namespace agent
