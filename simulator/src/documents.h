// The documents the simulator answers with (status XML, error documents in
// XML and JSON), and the check of the port restart's JSON body.
#pragma once

#include <string>
#include <vector>

#include "port_model.h"

namespace zentrova::sim {

// Status answer variants that the faults ask for.
struct StatusFaults {
  bool huge = false;      // over 4096 bytes: traffic history after the elements
  bool badCp932 = false;  // portFailure ends in a lone lead byte 0x81
  bool attrs = false;     // the 21 elements carry attributes
  bool duplicates = false;  // the 21 elements first occur in <previousState>
  bool formulas = false;    // portMode and portFailure are spreadsheet formulas
  bool hostile = false;     // values that are not of their element's type
  // Elements answered with a fixed text (--value), after every fault.
  std::vector<Element> fixed;
};

// The values of the formulas fault: a function call with a comma, and a sum.
inline constexpr char kFormulaPortMode[] = "@SUM(A1,A2)";
inline constexpr char kFormulaFailure[] = "=1+1";

// The values of the hostile fault, each at most 15 bytes (what a client
// keeps of a value): numbers that are not plain decimals, a boolean that is
// neither true nor false, control characters and backslashes in text.
struct HostileValue {
  const char* element;
  const char* value;
};
inline constexpr HostileValue kHostileValues[] = {
    {"enabled", "yes"},           {"portMode", "a\tb\r\nc\x01\\n"},
    {"sendBytes", "1e400"},       {"recvBytes", "-05"},
    {"sendSpeedUseRatio", "nan"}, {"poePower", "12W"},
    {"portFailure", "x\\ty"},
};

std::string StatusXml(const PortStatus& status, const StatusFaults& faults);

std::string UserCheckXml();

struct ErrorStatus {
  int statusCode;
  const char* statusString;
  const char* subStatusCode;
};

inline constexpr ErrorStatus kBadParameters{4, "Invalid Content",
                                            "badParameters"};
inline constexpr ErrorStatus kBadRequest{4, "Invalid Content", "badRequest"};
inline constexpr ErrorStatus kNotSupported{4, "Invalid Operation",
                                           "notSupport"};
inline constexpr ErrorStatus kMethodNotAllowed{4, "Invalid Operation",
                                               "methodNotAllowed"};
inline constexpr ErrorStatus kUnauthorized{4, "Invalid Operation",
                                           "unauthorized"};
inline constexpr ErrorStatus kDeviceError{3, "Device Error", "deviceError"};

// <ResponseStatus> with the request's path and the status.
std::string ErrorXml(const std::string& requestUrl, const ErrorStatus& status);

// JSON answers of the port restart.
std::string JsonOk();
std::string JsonError(const std::string& subStatusCode, int errorCode,
                      const std::string& message);

inline constexpr int kErrorBadJsonContent = 4001;
inline constexpr int kErrorBadParameters = 4002;

struct RestartRequest {
  bool valid = false;
  // When not valid: "badJsonContent" (not JSON, or members missing or of the
  // wrong type) or "badParameters" (a port outside the switch).
  std::string subStatusCode;
  int errorCode = 0;
  std::string message;
  std::vector<int> portsToRestart;  // ids whose portRestartEnabled is true
};

// Checks a body of the form
// {"SwitchPortControlList":[{"SwitchPortControl":{"id":3,
//   "portRestartEnabled":true,"cancelAlarm":true}}]}
// with one or more entries; members beyond these are ignored.
RestartRequest ParseRestartBody(const std::string& body, int portCount);

}  // namespace zentrova::sim
