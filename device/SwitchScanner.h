// The one scan of a switch's ports, for every program that reads several
// ports (the port monitor, the agent, the command-line program's scan): one
// login kept across scans, the ports asked in order, the rule for what a
// failed port means (AfterPortFailure), and a report per port and per scan.
// The programs keep only what is theirs: the window's reports and restart
// watches, the agent's snapshot, journal and watchdog, the console output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "SwitchClient.h"
#include "SwitchError.h"
#include "LocalTime.h"
#include "PortStatus.h"

namespace device {

// What the scanner logs in with. The password is wiped when the copy is
// destroyed.
struct SwitchLogin {
    std::wstring address;
    int32_t tcpPort = kSwitchTcpPort;
    std::wstring user;
    std::wstring password;

    SwitchLogin() = default;
    SwitchLogin(const SwitchLogin& other) = default;
    SwitchLogin& operator=(const SwitchLogin& other) = default;
    ~SwitchLogin();
};

// One port asked in a scan: its answer, or why there was none.
struct PortReading {
    int32_t port = 0;
    bool answered = false;
    status::PORT_STATUS status{};  // when answered
    SwitchError failure;           // when not
    LocalTime time;                // when the answer (or the failure) came: a full scan takes a while
    uint64_t steadyMs = 0;         // GetTickCount64 then
};

struct ScanOutcome {
    std::vector<PortReading> ports;  // every port asked, in order
    bool complete = false;           // logged in, and every port asked answered
    bool ended = false;              // no login, or the login lost: the ports after the last one asked were not
    bool unreachable = false;        // ended, and the switch did not answer (connect failure, time-out)
    bool stopped = false;            // the caller asked to stop: the outcome is partial
    SwitchError firstFailure;        // the login's or the first port's; kNone when none
    SwitchError ending;              // the failure that ended it, when ended
    int32_t askedAgain = 0;          // the port asked once more as a sign of the switch (0: none)
    uint64_t askedAgainMs = 0;       // GetTickCount64 after that question

    // The switch answered this scan: the login held to its end.
    bool Reached() const { return !ended; }
};

class CSwitchScanner {
public:
    // `api` belongs to a started library that outlives the scanner.
    CSwitchScanner(const sdk::SdkApi& api, SwitchLogin login) : m_client(api), m_login(std::move(login)) {}
    CSwitchScanner(const CSwitchScanner&) = delete;
    CSwitchScanner& operator=(const CSwitchScanner&) = delete;

    // Logs in unless the login still holds; false (LastError says why) when it
    // fails. Every call below logs in first the same way.
    bool LogIn();
    bool LoggedIn() const { return m_loggedIn; }

    // Asks `ports` in order. A port that fails is reported and the next one is
    // asked; the scan ends early only when the login is gone, or the switch is
    // gone in the middle of it (AfterPortFailure). `stop` is asked before each
    // port and after each failure.
    ScanOutcome Scan(const std::vector<int32_t>& ports, const std::function<bool()>& stop);

    // One port's state outside a scan (a watch after a restart).
    bool ReadPort(int32_t port, status::PORT_STATUS& status);
    // The port restart; true when the switch accepted it.
    bool RestartPort(int32_t port);

    // The failure of the last call that failed.
    const SwitchError& LastError() const { return m_client.LastError(); }
    // The client under the login, for a single command of the caller's own.
    CSwitchClient& Client() { return m_client; }

private:
    // After a failed command: a lost login is made again before the next one.
    void NoteFailure();

    CSwitchClient m_client;
    const SwitchLogin m_login;
    bool m_loggedIn = false;
};

// Ports 1 to `count`, the order of a full scan.
std::vector<int32_t> AllPorts(int count);

}  // namespace device
