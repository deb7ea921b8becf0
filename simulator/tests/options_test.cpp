/*
 * Checks the simulator's command-line parser by handing it argument lists and looking at the
 * outcome, the error text and the resulting options. Most checks are rows of one table, which a
 * single parameterized test runs one by one: outcome first, then a part of the error, then the
 * row's own check of the options. Two separate tests cover what does not fit a row: a password
 * read from a file, which needs a real file on disk, and the help text, which is compared with the
 * parser's own list of faults. No state passes from one test to the next.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>

namespace zentrova::sim {
namespace {

// One row of the table: the arguments to parse and what must come of them. Rows expecting an error
// leave `check` null, since only the outcome and the error text matter there.
struct OptionsCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, or GoogleTest refuses the suite.
  const char* name;
  std::vector<std::string> args;
  ParseOutcome outcome;
  // An empty string is found at position 0 of any text, so rows with "" accept whatever the error
  // holds.
  const char* errorPart;  // text the error must contain
  // A plain function pointer, so the lambdas in the table cannot capture anything; null means
  // there are no options to check.
  void (*check)(const Options&);
};

// The limit in "1..1024" is written out in the rows for fixed values, while the lengths of the
// long values come from kFixedValueMax. A changed limit therefore needs those strings edited too.
const OptionsCase kOptionsCases[] = {
    {"Defaults",
     {"--password", "pw"},
     ParseOutcome::kRun,
     "",
     [](const Options& o) {
       EXPECT_EQ(o.address, "127.0.0.1");
       EXPECT_EQ(o.port, 8000);
       // The rows that give no --ports rely on this default: "DeviceDefaults" puts a device on
       // port 24 without naming a model.
       EXPECT_EQ(o.portCount, 24);
       EXPECT_EQ(o.user, "admin");
       // The password has no default: the row "NoPassword" shows that leaving it out is an error,
       // which is why nearly every other row passes one.
       EXPECT_EQ(o.password, "pw");
       EXPECT_TRUE(o.faults.empty());
       EXPECT_EQ(o.slowSeconds, 8);
       EXPECT_EQ(o.restartSeconds, 3);
     }},
    {"Everything",
     {"--listen", "127.0.0.21:8001", "--ports=8", "--user", "operator",
      "--password", "p w", "--fault", "slow", "--fault=drop", "--slow-seconds",
      "1.5", "--restart-seconds", "0", "--nonce-seconds", "5", "--seed", "99"},
     ParseOutcome::kRun,
     "",
     [](const Options& o) {
       // The row mixes the two spellings, "--ports=8" and "--user operator", so both ways of
       // giving a value are covered. The address and port come from one argument, split at the
       // colon.
       EXPECT_EQ(o.address, "127.0.0.21");
       EXPECT_EQ(o.port, 8001);
       EXPECT_EQ(o.portCount, 8);
       EXPECT_EQ(o.user, "operator");
       // The arguments arrive already separated, so a space inside a value belongs to it.
       EXPECT_EQ(o.password, "p w");
       // --fault may be repeated and adds up: the later "drop" does not replace "slow".
       EXPECT_TRUE(o.Has(Fault::kSlow));
       EXPECT_TRUE(o.Has(Fault::kDrop));
       // A fault that was not asked for must stay off; without this line a Has() that is true for
       // everything would pass.
       EXPECT_FALSE(o.Has(Fault::kHuge));
       // 1.5 has an exact binary form, so comparing for equality is sound here; the same goes for
       // 7.5 and 0.5 further down.
       EXPECT_EQ(o.slowSeconds, 1.5);
       // Zero is a valid delay and not the same as leaving the option out, which gives 3.
       EXPECT_EQ(o.restartSeconds, 0);
       EXPECT_EQ(o.nonceSeconds, 5);
       EXPECT_EQ(o.seed, 99u);
     }},
    {"AddressWithoutPort",
     {"--listen", "127.1.2.3", "--password", "pw"},
     ParseOutcome::kRun,
     "",
     [](const Options& o) {
       // Any address in 127.x.y.z will do, not just 127.0.0.1.
       EXPECT_EQ(o.address, "127.1.2.3");
       EXPECT_EQ(o.port, 8000);
     }},
    {"Help", {"--password", "pw", "--help"}, ParseOutcome::kHelp, "", nullptr},
    {"NoPassword",
     {"--listen", "127.0.0.1:8000"},
     ParseOutcome::kError,
     "no password",
     nullptr},
    {"EmptyPassword",
     {"--password", ""},
     ParseOutcome::kError,
     "must not be empty",
     nullptr},
    {"NotLoopback",
     {"--listen", "192.168.0.232:8000", "--password", "pw"},
     ParseOutcome::kError,
     "not a loopback address",
     nullptr},
    {"AnyAddress",
     {"--listen", "0.0.0.0:8000", "--password", "pw"},
     ParseOutcome::kError,
     "not a loopback address",
     nullptr},
    {"HostName",
     {"--listen", "localhost:8000", "--password", "pw"},
     ParseOutcome::kError,
     "not a dotted IPv4 address",
     nullptr},
    {"PortZero",
     {"--listen", "127.0.0.1:0", "--password", "pw"},
     ParseOutcome::kError,
     "1..65535",
     nullptr},
    {"PortTooBig",
     {"--listen", "127.0.0.1:65536", "--password", "pw"},
     ParseOutcome::kError,
     "1..65535",
     nullptr},
    {"TwelvePorts",
     {"--ports", "12", "--password", "pw"},
     ParseOutcome::kError,
     "4, 8, 16, 24",
     nullptr},
    {"UnknownFault",
     {"--fault", "flaky", "--password", "pw"},
     ParseOutcome::kError,
     "unknown fault 'flaky'",
     nullptr},
    {"NegativeDelay",
     {"--slow-seconds", "-1", "--password", "pw"},
     ParseOutcome::kError,
     "--slow-seconds",
     nullptr},
    {"UnknownOption",
     {"--verbose", "--password", "pw"},
     ParseOutcome::kError,
     "unknown option '--verbose'",
     nullptr},
    {"ValueMissing",
     {"--password"},
     ParseOutcome::kError,
     "needs a value",
     nullptr},
    // Devices and hangs; the ports are checked against --ports wherever it
    // stands.
    {"Devices",
     {"--device", "5=127.0.0.28:8554", "--device=2=127.1.0.29:80", "--fault",
      "hang=5@2", "--fault=hang=5@7.5", "--fault", "slow",
      "--device-boot-seconds", "0.5", "--ports", "8", "--password", "pw"},
     ParseOutcome::kRun,
     "",
     [](const Options& o) {
       // ASSERT rather than EXPECT: the lines below index the vector, and a failure here leaves
       // the lambda before they read past its end.
       ASSERT_EQ(o.devices.size(), 2u);
       // Devices keep the order of the command line and are not sorted by port: 5 was given before
       // 2.
       EXPECT_EQ(o.devices[0].port, 5);
       EXPECT_EQ(o.devices[0].address, "127.0.0.28");
       EXPECT_EQ(o.devices[0].tcpPort, 8554);
       EXPECT_EQ(o.devices[1].port, 2);
       EXPECT_EQ(o.devices[1].address, "127.1.0.29");
       EXPECT_EQ(o.devices[1].tcpPort, 80);
       // Two hangs on the same port are both kept, whereas a second device on a port is an error.
       ASSERT_EQ(o.hangs.size(), 2u);
       EXPECT_EQ(o.hangs[0].port, 5);
       EXPECT_EQ(o.hangs[0].seconds, 2);
       EXPECT_EQ(o.hangs[1].port, 5);
       EXPECT_EQ(o.hangs[1].seconds, 7.5);
       // A hang is stored in `hangs` with its port and time and leaves no entry among the plain
       // faults, so only "slow" is here.
       EXPECT_EQ(o.faults, std::vector<Fault>{Fault::kSlow});
       EXPECT_EQ(o.deviceBootSeconds, 0.5);
     }},
    {"DeviceDefaults",
     {"--device", "24=127.0.0.28:65535", "--password", "pw"},
     ParseOutcome::kRun,
     "",
     [](const Options& o) {
       ASSERT_EQ(o.devices.size(), 1u);
       // Both numbers of this row sit at their upper bound: 24 is the last port of the default
       // model and 65535 the highest TCP port.
       EXPECT_EQ(o.devices[0].port, 24);
       EXPECT_TRUE(o.hangs.empty());
       EXPECT_EQ(o.deviceBootSeconds, 2);
     }},
    {"DeviceNotLoopback",
     {"--device", "5=192.168.0.64:554", "--password", "pw"},
     ParseOutcome::kError,
     "--device: 192.168.0.64 is not a loopback address",
     nullptr},
    {"DeviceHostName",
     {"--device", "5=localhost:554", "--password", "pw"},
     ParseOutcome::kError,
     "not a dotted IPv4 address",
     nullptr},
    {"DeviceWithoutTcpPort",
     {"--device", "5=127.0.0.28", "--password", "pw"},
     ParseOutcome::kError,
     "is not PORT=127.x.y.z:TCPPORT",
     nullptr},
    {"DeviceWithoutPort",
     {"--device", "127.0.0.28:554", "--password", "pw"},
     ParseOutcome::kError,
     "is not PORT=127.x.y.z:TCPPORT",
     nullptr},
    {"DevicePortNotANumber",
     {"--device", "five=127.0.0.28:554", "--password", "pw"},
     ParseOutcome::kError,
     "'five' is not a port number",
     nullptr},
    {"DeviceTcpPortZero",
     {"--device", "5=127.0.0.28:0", "--password", "pw"},
     ParseOutcome::kError,
     "--device: port '0' is not a number in 1..65535",
     nullptr},
    {"DeviceTcpPortTooBig",
     {"--device", "5=127.0.0.28:65536", "--password", "pw"},
     ParseOutcome::kError,
     "1..65535",
     nullptr},
    {"DeviceOnUplink",
     {"--device", "1=127.0.0.28:554", "--password", "pw"},
     ParseOutcome::kError,
     "port 1 is the uplink",
     nullptr},
    {"DevicePortBeyondModel",
     {"--device", "5=127.0.0.28:554", "--ports", "4", "--password", "pw"},
     ParseOutcome::kError,
     "port 5 is not a port of the 4-port model",
     nullptr},
    {"DevicePortZero",
     {"--device", "0=127.0.0.28:554", "--password", "pw"},
     ParseOutcome::kError,
     "'0' is not a port number",
     nullptr},
    {"TwoDevicesOnOnePort",
     {"--device", "5=127.0.0.28:554", "--device", "5=127.0.0.29:554",
      "--password", "pw"},
     ParseOutcome::kError,
     "port 5 has a device already",
     nullptr},
    {"TwoDevicesOnOneAddress",
     {"--device", "5=127.0.0.28:554", "--device", "6=127.0.0.28:554",
      "--password", "pw"},
     ParseOutcome::kError,
     "127.0.0.28:554 is taken by the device on port 5",
     nullptr},
    {"DeviceOnTheSwitchAddress",
     {"--listen", "127.0.0.26:8000", "--device", "5=127.0.0.26:8000",
      "--password", "pw"},
     ParseOutcome::kError,
     "the simulator's own --listen address",
     nullptr},
    {"SlowPorts",
     {"--fault", "slow-port=3", "--fault=slow-port=8", "--ports", "8",
      "--password", "pw"},
     ParseOutcome::kRun,
     "",
     [](const Options& o) {
       // Port 8 is the last one of the 8-port model and still allowed; the order given is kept.
       EXPECT_EQ(o.slowPorts, (std::vector<int>{3, 8}));
       // "slow-port=3" is a fault of one port and must not switch on the plain fault "slow".
       EXPECT_TRUE(o.faults.empty());
     }},
    {"SlowPortOutsideTheModel",
     {"--fault", "slow-port=5", "--ports", "4", "--password", "pw"},
     ParseOutcome::kError,
     "port 5 is not a port of the 4-port model",
     nullptr},
    {"SlowPortNotANumber",
     {"--fault", "slow-port=x", "--password", "pw"},
     ParseOutcome::kError,
     "'slow-port=x' is not slow-port=PORT",
     nullptr},
    {"FixedValues",
     {"--value", "2:sendBytes=18446744073709551616", "--value=3:portMode=a b=c",
      "--ports", "4", "--password", "pw"},
     ParseOutcome::kRun,
     "",
     [](const Options& o) {
       ASSERT_EQ(o.values.size(), 2u);
       EXPECT_EQ(o.values[0].port, 2);
       EXPECT_EQ(o.values[0].element, "sendBytes");
       // This is 2 to the power of 64, one more than an unsigned 64-bit integer holds. It must
       // come through digit for digit, so the value has to stay text.
       EXPECT_EQ(o.values[0].text, "18446744073709551616");
       EXPECT_EQ(o.values[1].port, 3);
       EXPECT_EQ(o.values[1].element, "portMode");
       // Only the first equals sign after the element's name separates; later ones and spaces
       // belong to the text.
       EXPECT_EQ(o.values[1].text, "a b=c");
     }},
    {"FixedValueOfTheLongestText",
     {"--value", "1:recvBytes=" + std::string(kFixedValueMax, '9'),
      "--password", "pw"},
     ParseOutcome::kRun,
     "",
     [](const Options& o) {
       ASSERT_EQ(o.values.size(), 1u);
       // Exactly the longest text allowed; the next row adds one character and must fail.
       EXPECT_EQ(o.values[0].text.size(), kFixedValueMax);
     }},
    {"FixedValueTooLong",
     {"--value", "1:recvBytes=" + std::string(kFixedValueMax + 1, '9'),
      "--password", "pw"},
     ParseOutcome::kError,
     "1..1024 printable ASCII characters",
     nullptr},
    {"FixedValueEmpty",
     {"--value", "1:recvBytes=", "--password", "pw"},
     ParseOutcome::kError,
     "1..1024 printable ASCII characters",
     nullptr},
    {"FixedValueWithAControlCharacter",
     {"--value", "1:portMode=a\nb", "--password", "pw"},
     ParseOutcome::kError,
     "1..1024 printable ASCII characters",
     nullptr},
    {"FixedValueOfAnUnknownElement",
     {"--value", "1:vlanId=5", "--password", "pw"},
     ParseOutcome::kError,
     "'vlanId' is not one of the 21 status elements",
     nullptr},
    {"FixedValueWithoutPort",
     {"--value", "sendBytes=5", "--password", "pw"},
     ParseOutcome::kError,
     "'sendBytes=5' is not PORT:ELEMENT=TEXT",
     nullptr},
    {"FixedValueOutsideTheModel",
     {"--value", "5:sendBytes=1", "--ports", "4", "--password", "pw"},
     ParseOutcome::kError,
     "--value: port 5 is not a port of the 4-port model",
     nullptr},
    {"FixedValueTwice",
     {"--value", "2:sendBytes=1", "--value", "2:sendBytes=2", "--password",
      "pw"},
     ParseOutcome::kError,
     "port 2 has a sendBytes value already",
     nullptr},
    {"HangWithoutDevice",
     {"--device", "5=127.0.0.28:554", "--fault", "hang=6@2", "--password",
      "pw"},
     ParseOutcome::kError,
     "port 6 has no --device",
     nullptr},
    {"HangWithoutTime",
     {"--device", "5=127.0.0.28:554", "--fault", "hang=5", "--password", "pw"},
     ParseOutcome::kError,
     "'hang=5' is not hang=PORT@SECONDS",
     nullptr},
    {"HangWithoutPort",
     {"--device", "5=127.0.0.28:554", "--fault", "hang=@2", "--password", "pw"},
     ParseOutcome::kError,
     "is not hang=PORT@SECONDS",
     nullptr},
    {"HangNegativeTime",
     {"--device", "5=127.0.0.28:554", "--fault", "hang=5@-1", "--password",
      "pw"},
     ParseOutcome::kError,
     "--fault hang: '-1' is not a number of seconds",
     nullptr},
    {"HangIsNotAPlainFault",
     {"--fault", "hang", "--password", "pw"},
     ParseOutcome::kError,
     "unknown fault 'hang'",
     nullptr},
    {"NegativeBootTime",
     {"--device-boot-seconds", "-1", "--password", "pw"},
     ParseOutcome::kError,
     "--device-boot-seconds",
     nullptr},
};

// Holds nothing of its own; it only ties the parameter type to the test.
class CommandLine : public testing::TestWithParam<OptionsCase> {};

TEST_P(CommandLine, Parses) {
  const OptionsCase& c = GetParam();
  const ParseResult r = ParseOptions(c.args);
  // A wrong outcome ends the test here, as the options would mean nothing; the parser's error is
  // printed to show why.
  ASSERT_EQ(r.outcome, c.outcome) << r.error;
  EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
  if (c.check) c.check(r.options);
}

// The prefix, suite, test and row name make up the full name, for example
// Options/CommandLine.Parses/Defaults, which can be used to run a single row.
INSTANTIATE_TEST_SUITE_P(Options, CommandLine, testing::ValuesIn(kOptionsCases),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST(Options, PasswordFileGivesItsFirstLine) {
  // An array and not a pointer to a literal, because mkstemp writes the chosen name over the six X
  // characters.
  char path[] = "/tmp/zentrova-sim-pwXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // Only the name is needed from here on: the file is written and read again through its path.
  close(fd);
  { std::ofstream(path) << "s3cret pw\r\nsecond line\n"; }
  // The stream above is a temporary, so its text is flushed and the file closed before the parser
  // opens it.
  ParseResult r = ParseOptions({"--password-file", path});
  ASSERT_EQ(r.outcome, ParseOutcome::kRun) << r.error;
  // The carriage return and line feed are both dropped, the space inside stays, and the second
  // line is ignored.
  EXPECT_EQ(r.options.password, "s3cret pw");
  { std::ofstream(path) << "\n"; }
  // The file now holds just a line feed, so its first line is empty and is refused with the same
  // words as an empty --password.
  r = ParseOptions({"--password-file", path});
  EXPECT_EQ(r.outcome, ParseOutcome::kError);
  EXPECT_NE(r.error.find("must not be empty"), std::string::npos) << r.error;
  // Cleans up and also sets up the last check, which needs a path that no longer exists.
  std::remove(path);
  r = ParseOptions({"--password-file", path});
  EXPECT_EQ(r.outcome, ParseOutcome::kError);
  EXPECT_NE(r.error.find("cannot read"), std::string::npos) << r.error;
}

// The options are listed by hand, so a new one must be added here; the faults come from
// AllFaults() and are covered without an edit.
TEST(Options, HelpNamesEveryOptionAndFault) {
  const std::string help = HelpText("sim");
  for (const char* option :
       {"--listen", "--ports", "--user", "--password", "--password-file",
        "--fault", "--slow-seconds", "--restart-seconds", "--nonce-seconds",
        "--seed", "--device", "--device-boot-seconds", "hang=PORT@S",
        "--help"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // Each entry must work as a bare --fault name. "hang" cannot be one of them, since the table
  // expects it to be refused without a port and time.
  for (const auto& f : AllFaults()) {
    // A name too long for its column stands on a line of its own.
    const std::string name = std::string("  ") + f.name;
    // The two spaces before and the space or line feed after make this a match of the whole name:
    // "slow" is not satisfied by a line for "slow-port".
    EXPECT_TRUE(help.find(name + " ") != std::string::npos ||
                help.find(name + "\n") != std::string::npos)
        << f.name;
    // Feeds the listed name back to the parser, so the list, the help and the parser cannot drift
    // apart, and each name must switch on its own fault.
    const ParseResult r = ParseOptions({"--password", "pw", "--fault", f.name});
    ASSERT_EQ(r.outcome, ParseOutcome::kRun) << f.name;
    EXPECT_TRUE(r.options.Has(f.fault)) << f.name;
  }
}

}  // namespace
}  // namespace zentrova::sim
