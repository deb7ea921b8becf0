#include "SwitchScanner.h"

#include <windows.h>

#include "PortScan.h"
#include "WindowsTime.h"

namespace device {

SwitchLogin::~SwitchLogin()
{
    if (!password.empty())
        SecureZeroMemory(&password[0], password.size() * sizeof(wchar_t));
}

bool CSwitchScanner::LogIn()
{
    if (!m_loggedIn)
        m_loggedIn =
            m_client.Login(m_login.address.c_str(), m_login.tcpPort, m_login.user.c_str(), m_login.password.c_str());
    return m_loggedIn;
}

void CSwitchScanner::NoteFailure()
{
    if (LoginLost(m_client.LastError()))
        m_loggedIn = false;
}

ScanOutcome CSwitchScanner::Scan(const std::vector<int32_t>& ports, const std::function<bool()>& stop)
{
    ScanOutcome outcome;
    if (!LogIn()) {
        outcome.firstFailure = outcome.ending = m_client.LastError();
        outcome.ended = true;
        outcome.unreachable = SwitchNotReached(outcome.ending);
        return outcome;
    }
    int32_t lastAnswered = 0;  // the last port of this scan that answered
    for (int32_t port : ports) {
        if (stop()) {
            outcome.stopped = true;
            break;
        }
        PortReading reading;
        reading.port = port;
        reading.answered = m_client.GetPortState(port, reading.status);
        reading.time = LocalTimeNow();
        reading.steadyMs = GetTickCount64();
        if (reading.answered) {
            outcome.ports.push_back(reading);
            lastAnswered = port;
            continue;
        }
        reading.failure = m_client.LastError();
        if (outcome.firstFailure.kind == SwitchError::kNone)
            outcome.firstFailure = reading.failure;
        outcome.ports.push_back(reading);
        if (stop()) {
            outcome.stopped = true;
            break;
        }
        // One port's time-out is that port's trouble, unless the port that
        // answered before it does not answer either.
        const ScanVerdict verdict = AfterPortFailure(m_client, reading.failure, lastAnswered);
        if (verdict.askedAgain) {
            outcome.askedAgain = lastAnswered;
            outcome.askedAgainMs = GetTickCount64();
        }
        if (verdict.ends) {
            m_loggedIn = false;
            outcome.ended = true;
            outcome.ending = verdict.ending;
            outcome.unreachable = SwitchNotReached(verdict.ending);
            break;
        }
    }
    outcome.complete = !outcome.ended && !outcome.stopped && outcome.firstFailure.kind == SwitchError::kNone;
    return outcome;
}

bool CSwitchScanner::ReadPort(int32_t port, status::PORT_STATUS& status)
{
    if (LogIn() && m_client.GetPortState(port, status))
        return true;
    NoteFailure();
    return false;
}

bool CSwitchScanner::RestartPort(int32_t port)
{
    if (LogIn() && m_client.RestartPort(port))
        return true;
    NoteFailure();
    return false;
}

std::vector<int32_t> AllPorts(int count)
{
    std::vector<int32_t> ports;
    for (int32_t port = 1; port <= count; ++port)
        ports.push_back(port);
    return ports;
}

}  // namespace device
