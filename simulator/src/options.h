// Command line of the switch simulator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zentrova::sim {

// Misbehaviours that tests switch on with --fault NAME.
enum class Fault {
  kSlow,         // command answers delayed by --slow-seconds
  kSlowLogin,    // login check answers delayed by --slow-seconds
  kDrop,         // command answers cut off halfway, then the connection closed
  kHuge,         // status answer longer than 4096 bytes
  kBadCp932,     // a status value with a byte sequence invalid in code page 932
  kAttrs,        // the 21 status elements carry attributes
  kDuplicates,   // the 21 status elements occur first inside another element
  kRefuseLogin,  // every ISAPI request answered 401, right credentials or not
  kPortFault,    // port 3 reports portFailure "fault"
  kFormulas,     // portMode and portFailure read as spreadsheet formulas
  kHostile,      // values not of their element's type, control characters
  kRestartNoAnswer,  // a restart is done, then the connection closed unanswered
};

struct FaultInfo {
  Fault fault;
  const char* name;
  const char* help;
};

// Every fault with its command-line name and description, in --help order.
const std::vector<FaultInfo>& AllFaults();

// A powered device behind a port: a TCP listener on a loopback address that
// accepts while the port has power and link and the device has booted.
struct Device {
  int port = 0;
  std::string address;  // 127.x.y.z
  int tcpPort = 0;
};

// --fault hang=PORT@SECONDS: the device on the port stops accepting at that
// moment (counted from the simulator's start) until the port's next restart.
struct Hang {
  int port = 0;
  double seconds = 0;
};

// --value PORT:ELEMENT=TEXT: the port answers TEXT for one of the 21 status
// elements (a counter past 2^64, a long text), whatever it simulates.
struct FixedValue {
  int port = 0;
  std::string element;
  std::string text;
};

// The longest TEXT --value takes.
inline constexpr size_t kFixedValueMax = 1024;

struct Options {
  std::string address = "127.0.0.1";
  int port = 8000;
  int portCount = 24;
  std::string user = "admin";
  std::string password;
  std::vector<Fault> faults;
  std::vector<Device> devices;
  std::vector<Hang> hangs;
  // --fault slow-port=N: that port's status answers come only after
  // --slow-seconds (one port's trouble while the others answer).
  std::vector<int> slowPorts;
  std::vector<FixedValue> values;
  double slowSeconds = 8;
  double restartSeconds = 3;
  double nonceSeconds = 60;
  double deviceBootSeconds = 2;
  uint64_t seed = 1;

  bool Has(Fault f) const;
};

enum class ParseOutcome { kRun, kHelp, kError };

struct ParseResult {
  ParseOutcome outcome = ParseOutcome::kError;
  Options options;
  std::string error;  // one line, for kError
};

ParseResult ParseOptions(const std::vector<std::string>& args);

std::string HelpText(const std::string& program);

}  // namespace zentrova::sim
