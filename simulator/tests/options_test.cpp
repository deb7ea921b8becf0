#include "options.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>

namespace zentrova::sim {
namespace {

struct OptionsCase {
  const char* name;
  std::vector<std::string> args;
  ParseOutcome outcome;
  const char* errorPart;  // text the error must contain
  void (*check)(const Options&);
};

const OptionsCase kOptionsCases[] = {
    {"Defaults",
     {"--password", "pw"},
     ParseOutcome::kRun,
     "",
     [](const Options& o) {
       EXPECT_EQ(o.address, "127.0.0.1");
       EXPECT_EQ(o.port, 8000);
       EXPECT_EQ(o.portCount, 24);
       EXPECT_EQ(o.user, "admin");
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
       EXPECT_EQ(o.address, "127.0.0.21");
       EXPECT_EQ(o.port, 8001);
       EXPECT_EQ(o.portCount, 8);
       EXPECT_EQ(o.user, "operator");
       EXPECT_EQ(o.password, "p w");
       EXPECT_TRUE(o.Has(Fault::kSlow));
       EXPECT_TRUE(o.Has(Fault::kDrop));
       EXPECT_FALSE(o.Has(Fault::kHuge));
       EXPECT_EQ(o.slowSeconds, 1.5);
       EXPECT_EQ(o.restartSeconds, 0);
       EXPECT_EQ(o.nonceSeconds, 5);
       EXPECT_EQ(o.seed, 99u);
     }},
    {"AddressWithoutPort",
     {"--listen", "127.1.2.3", "--password", "pw"},
     ParseOutcome::kRun,
     "",
     [](const Options& o) {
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
};

class CommandLine : public testing::TestWithParam<OptionsCase> {};

TEST_P(CommandLine, Parses) {
  const OptionsCase& c = GetParam();
  const ParseResult r = ParseOptions(c.args);
  ASSERT_EQ(r.outcome, c.outcome) << r.error;
  EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
  if (c.check) c.check(r.options);
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLine, testing::ValuesIn(kOptionsCases),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST(Options, PasswordFileGivesItsFirstLine) {
  char path[] = "/tmp/zentrova-sim-pwXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  { std::ofstream(path) << "s3cret pw\r\nsecond line\n"; }
  ParseResult r = ParseOptions({"--password-file", path});
  ASSERT_EQ(r.outcome, ParseOutcome::kRun) << r.error;
  EXPECT_EQ(r.options.password, "s3cret pw");
  { std::ofstream(path) << "\n"; }
  r = ParseOptions({"--password-file", path});
  EXPECT_EQ(r.outcome, ParseOutcome::kError);
  EXPECT_NE(r.error.find("must not be empty"), std::string::npos) << r.error;
  std::remove(path);
  r = ParseOptions({"--password-file", path});
  EXPECT_EQ(r.outcome, ParseOutcome::kError);
  EXPECT_NE(r.error.find("cannot read"), std::string::npos) << r.error;
}

TEST(Options, HelpNamesEveryOptionAndFault) {
  const std::string help = HelpText("sim");
  for (const char* option :
       {"--listen", "--ports", "--user", "--password", "--password-file",
        "--fault", "--slow-seconds", "--restart-seconds", "--nonce-seconds",
        "--seed", "--help"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  for (const auto& f : AllFaults()) {
    EXPECT_NE(help.find(std::string("  ") + f.name + " "), std::string::npos)
        << f.name;
    const ParseResult r = ParseOptions({"--password", "pw", "--fault", f.name});
    ASSERT_EQ(r.outcome, ParseOutcome::kRun) << f.name;
    EXPECT_TRUE(r.options.Has(f.fault)) << f.name;
  }
}

}  // namespace
}  // namespace zentrova::sim
