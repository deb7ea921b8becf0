// The one scan of several ports against the recording fake library: which
// ports are asked in which order, what each port and the scan report, and
// when the login is made again.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeSdk.h"
#include "SwitchLibrary.h"
#include "MessageBoxRecorder.h"
#include "SwitchScanner.h"

namespace {

// The scanner tests script the fake, run a scan and then read two records: the fake's calls,
// through Asked and Logins, and the scan's own report, through Readings. Both helpers on the calls
// start from an index taken with CallCount(), so that a test counts from a point of its choosing.
class SwitchScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.Loaded()) << "fake HCNetSDK.dll missing beside the test";
        ASSERT_TRUE(library.Start(startError));
        // By default a port answers with its link up, so a test scripts just the failures it
        // needs.
        fake.SetAnswer("<linkState>up</linkState>");
    }

    device::SwitchLogin Login() const
    {
        device::SwitchLogin login;
        login.address = L"127.0.0.1";
        login.user = L"admin";
        login.password = L"secret";
        return login;
    }

    // The ports of the status requests since `from`, "1 2 3 2".
    std::string Asked(size_t from) const
    {
        std::string asked;
        const std::string prefix = "GET /ISAPI/Transfers/Switches/workState/portState/";
        for (size_t i = from; i < fake.CallCount(); ++i)
            if (fake.Call(i).kind == FakeCallKind::StdXmlConfig) {
                // The port is whatever follows the last slash: a request ending in "portState/12"
                // adds "12".
                const std::string request = fake.Call(i).request;
                asked += (asked.empty() ? "" : " ") + request.substr(request.rfind('/') + 1);
            }
        return asked;
    }

    // Counts login attempts, whether they succeeded or not; each comparison adds 0 or 1.
    size_t Logins(size_t from) const
    {
        size_t logins = 0;
        for (size_t i = from; i < fake.CallCount(); ++i)
            logins += fake.Call(i).kind == FakeCallKind::Login;
        return logins;
    }

    FakeSdk fake;
    MessageBoxRecorder boxes;
    device::CSwitchLibrary library;
    device::SwitchError startError;
};

// Each port's reading as "port" when it answered, "port:code" when not.
std::string Readings(const device::ScanOutcome& outcome)
{
    // Ports 1 to 4 with port 2 refused give "1 2:6 3 4", in the order of the outcome's list.
    std::string text;
    for (const device::PortReading& reading : outcome.ports) {
        text += (text.empty() ? "" : " ") + std::to_string(reading.port);
        if (!reading.answered)
            text += ":" + std::to_string(reading.failure.code);
    }
    return text;
}

struct ScanCase {
    const char* name;
    // Changes the fake's script before the scan. portErrors is indexed from 0, so portErrors[1]
    // makes port 2 fail.
    std::function<void(FakeScript&)> script;
    int ports;
    std::string asked;     // the status requests, in order
    std::string readings;  // what the scan reports per port
    bool complete;
    bool ended;
    bool unreachable;
    // The port that was asked a second time, 0 when none was. It is no count: one repeat of port 2
    // gives 2.
    int32_t askedAgain;
    int32_t firstCode;  // 0: no failure
};

// The repeated question shows in asked but adds no reading. With the switch gone after two
// answers, ports 1 and 2 answer, port 3 times out and port 2 is asked again in vain: asked is "1 2
// 3 2", readings is "1 2 3:3", and ports 4 to 8 are left alone. When just port 3 times out, port 2
// answers the repeat and the scan goes on to port 4.
const ScanCase kScanCases[] = {
    {"EveryPortAnswers", [](FakeScript&) {}, 4, "1 2 3 4", "1 2 3 4", true, false, false, 0, 0},
    {"ARefusedPortIsReportedAndTheScanGoesOn", [](FakeScript& s) { s.portErrors[1] = sdk::kErrDeviceRefused; }, 4,
     "1 2 3 4", "1 2:6 3 4", false, false, false, 0, sdk::kErrDeviceRefused},
    {"APortTimingOutWhileThePortBeforeAnswersGoesOn", [](FakeScript& s) { s.portErrors[2] = sdk::kErrTimeout; }, 4,
     "1 2 3 2 4", "1 2 3:3 4", false, false, false, 2, sdk::kErrTimeout},
    {"ASwitchGoneMidScanEndsItAfterOneMoreQuestion",
     [](FakeScript& s) {
         s.goneError = sdk::kErrTimeout;
         s.answersBeforeGone = 2;
     },
     8, "1 2 3 2", "1 2 3:3", false, true, true, 2, sdk::kErrTimeout},
    {"TheFirstPortTimingOutEndsAtOnce", [](FakeScript& s) { s.portErrors[0] = sdk::kErrConnect; }, 4, "1", "1:2", false,
     true, true, 0, sdk::kErrConnect},
    {"ALostLoginEndsTheScanWithoutSayingUnreachable", [](FakeScript& s) { s.portErrors[1] = sdk::kErrNotLoggedIn; }, 4,
     "1 2", "1 2:5", false, true, false, 0, sdk::kErrNotLoggedIn},
    {"AFailedLoginAsksNoPort",
     [](FakeScript& s) {
         // The login fails before the first port, so both lists are empty, yet the scan still
         // counts as ended and carries the login's error.
         s.loginResult = -1;
         s.lastError = sdk::kErrConnect;
     },
     4, "", "", false, true, true, 0, sdk::kErrConnect},
};

// Joins the fixture to the table, so each row runs as a test of its own with a newly set up fake.
class ScanTable : public SwitchScannerTest, public testing::WithParamInterface<ScanCase> {};

TEST_P(ScanTable, AsksReportsAndEndsByTheRule)
{
    const ScanCase& c = GetParam();
    c.script(fake.Script());
    device::CSwitchScanner scanner(library.Api(), Login());
    const size_t from = fake.CallCount();

    // The callback is the scan's question whether to stop; answering false throughout leaves the
    // ending to the ports.
    const device::ScanOutcome outcome = scanner.Scan(device::AllPorts(c.ports), []() { return false; });

    EXPECT_EQ(c.asked, Asked(from));
    EXPECT_EQ(c.readings, Readings(outcome));
    EXPECT_EQ(c.complete, outcome.complete);
    EXPECT_EQ(c.ended, outcome.ended);
    EXPECT_EQ(!c.ended, outcome.Reached());
    // An ended scan also gives up its login, so that the next one starts with a new login; a scan
    // with failed ports that ran through keeps it.
    EXPECT_EQ(!c.ended, scanner.LoggedIn());
    EXPECT_EQ(c.unreachable, outcome.unreachable);
    EXPECT_EQ(c.askedAgain, outcome.askedAgain);
    // The first failure is kept even when the scan goes on, so an incomplete scan can say why.
    // With no failure the code is 0 and the kind kNone.
    EXPECT_EQ(c.firstCode, outcome.firstFailure.code);
    EXPECT_EQ(c.firstCode == 0 ? device::SwitchError::kNone : device::SwitchError::kLibrary, outcome.firstFailure.kind);
    EXPECT_FALSE(outcome.stopped);
    for (const device::PortReading& reading : outcome.ports)
        if (reading.answered) {
            EXPECT_STREQ(L"up", reading.status.linkState) << reading.port;
            EXPECT_NE(0u, reading.steadyMs);
        }
    EXPECT_TRUE(boxes.boxes.empty());
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ScanTable, testing::ValuesIn(kScanCases),
                         [](const testing::TestParamInfo<ScanCase>& info) { return info.param.name; });

// One login for many scans; a scan or a command that lost it logs in again
// before the next one, and only then.
TEST_F(SwitchScannerTest, KeepsOneLoginAndMakesItAgainOnlyAfterItWasLost)
{
    device::CSwitchScanner scanner(library.Api(), Login());
    const auto never = []() { return false; };
    // Taken after the scanner is made, and still one login is counted after two scans: the login
    // is made by the first scan and used again by the second.
    const size_t from = fake.CallCount();
    EXPECT_TRUE(scanner.Scan(device::AllPorts(2), never).complete);
    EXPECT_TRUE(scanner.Scan(device::AllPorts(2), never).complete);
    EXPECT_EQ(1u, Logins(from));

    // Port 1 reports the lost login, which ends this scan without a new attempt inside it. The
    // next scan logs in first, the second login in all.
    fake.Script().portErrors[0] = sdk::kErrNotLoggedIn;
    EXPECT_TRUE(scanner.Scan(device::AllPorts(2), never).ended);
    fake.Script().portErrors[0] = 0;
    EXPECT_TRUE(scanner.Scan(device::AllPorts(2), never).complete);
    EXPECT_EQ(2u, Logins(from));

    // A refused restart keeps the login; a timed-out read loses it.
    fake.Script().xmlResult = 0;
    // With the request result at 0, this is the error the restart reports: the switch answered and
    // said no, so the login is still good.
    fake.Script().lastError = sdk::kErrDeviceRefused;
    EXPECT_FALSE(scanner.RestartPort(3));
    EXPECT_TRUE(scanner.LoggedIn());
    // Port 4 gets an error of its own, which the read must report instead of the refusal still set
    // as lastError.
    fake.Script().portErrors[3] = sdk::kErrTimeout;
    status::PORT_STATUS status{};
    EXPECT_FALSE(scanner.ReadPort(4, status));
    EXPECT_EQ(sdk::kErrTimeout, static_cast<uint32_t>(scanner.LastError().code));
    EXPECT_FALSE(scanner.LoggedIn());
    fake.Script().portErrors[3] = 0;
    fake.Script().xmlResult = 1;
    // A single read makes the lost login again just as a scan does. The total of three is the
    // first scan, the scan after the lost login and this read; the refused restart added none.
    EXPECT_TRUE(scanner.ReadPort(4, status));
    EXPECT_STREQ(L"up", status.linkState);
    EXPECT_EQ(3u, Logins(from));
}

// Asked to stop, the scan asks no further port and says it is partial.
TEST_F(SwitchScannerTest, StopsBeforeTheNextPort)
{
    device::CSwitchScanner scanner(library.Api(), Login());
    const size_t from = fake.CallCount();
    int asked = 0;
    // The callback says no to its first three questions and yes to the fourth, so ports 1 to 3 are
    // asked and port 4 is not. This relies on one question before each port, the first included,
    // and on the scan ending at the first yes, since a fifth question would get a no again.
    const device::ScanOutcome outcome = scanner.Scan(device::AllPorts(8), [&]() { return asked++ == 3; });
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.complete);
    EXPECT_EQ("1 2 3", Asked(from));
    // The ports read before the stop stay in the report, and those not asked are left out rather
    // than listed as failed.
    EXPECT_EQ("1 2 3", Readings(outcome));
}

}  // namespace
