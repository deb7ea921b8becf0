// The HTTP side of the simulator: authentication, routing, the three ISAPI
// requests, the faults and the request log.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "devices.h"
#include "digest_auth.h"
#include "limited_server.h"
#include "options.h"
#include "port_model.h"

namespace zentrova::sim {

inline constexpr const char* kRealm = "PoE-HUB";

class SwitchServer {
 public:
  explicit SwitchServer(const Options& options);

  // Binds and listens on the configured address; on failure error says why.
  bool Bind(std::string& error);
  // Opens the listeners of the --device devices and starts following their
  // states; on failure error says why.
  bool StartDevices(std::string& error);
  // Serves on the thread pool until Stop(); false if it ended by failure.
  bool Run();
  // Safe from any thread.
  void Stop();

 private:
  int64_t NowMs() const;
  void Dispatch(const httplib::Request& req, httplib::Response& res);
  // Before any body is read: refuses bodies over the bound, and chunked
  // bodies (of unknown length) from clients that fail authentication.
  bool RefuseBody(const httplib::Request& req, httplib::Response& res);
  bool Authenticate(const httplib::Request& req, httplib::Response& res);
  void UserCheck(const httplib::Request& req, httplib::Response& res);
  void PortState(const httplib::Request& req, httplib::Response& res,
                 const std::string& portText);
  void PortControl(const httplib::Request& req, httplib::Response& res);
  void Answer(httplib::Response& res, const std::string& body,
              const char* contentType, bool mayDrop);
  void Log(const httplib::Request& req, const httplib::Response& res);
  void LogLine(const std::string& text);
  // Waits for the slow faults; ends early when the server stops.
  void Delay();

  Options options_;
  LimitedServer server_;
  DigestAuth auth_;
  PortModel model_;
  std::chrono::steady_clock::time_point start_;
  std::mutex logMutex_;
  Devices devices_;  // after model_ and logMutex_, which it uses
  std::mutex stopMutex_;
  std::condition_variable stopSignal_;
  bool stopping_ = false;
};

}  // namespace zentrova::sim
