#include "switch_server.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "documents.h"

namespace zentrova::sim {

namespace {

constexpr const char* kIsapiPrefix = "/ISAPI/";
constexpr const char* kUserCheckPath = "/ISAPI/Security/userCheck";
constexpr const char* kPortStatePrefix =
    "/ISAPI/Transfers/Switches/workState/portState/";
constexpr const char* kPortControlPath =
    "/ISAPI/Transfers/Switches/portCfg/portControl";
constexpr const char* kXml = "application/xml";
constexpr const char* kJson = "application/json";
// The largest body read, from any client. A body announced larger, or a
// chunked one from a client that fails authentication, is refused with 413
// before any of it is read.
constexpr size_t kMaxBody = 64 * 1024;
constexpr size_t kWorkers = 32;
constexpr size_t kConnectionsPerClient = 16;
constexpr size_t kMaxLoggedPath = 200;

// Per worker thread: when the current request's headers had been read, and
// how its answer is cut off on purpose (the log line's note). A worker serves
// one request at a time, and the logger runs on the same thread after the
// answer.
thread_local std::chrono::steady_clock::time_point tRequestStart;
thread_local bool tRequestStarted = false;
thread_local const char* tCutOff = nullptr;
// Whether the current request passed authentication before its body was
// read (a nonce count is good once, so it is not checked again).
thread_local bool tAuthenticated = false;

bool StartsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Paths come from the client: keep the log and the error documents to
// printable ASCII of a bounded length.
std::string Printable(const std::string& s) {
  std::string out;
  for (char c : s.substr(0, kMaxLoggedPath)) {
    out += (c >= 0x20 && c < 0x7f) ? c : '?';
  }
  if (s.size() > kMaxLoggedPath) out += "...";
  return out;
}

void Error(httplib::Response& res, int status, const httplib::Request& req,
           const ErrorStatus& error) {
  res.status = status;
  res.set_content(ErrorXml(Printable(req.path), error), kXml);
}

void MethodNotAllowed(httplib::Response& res, const httplib::Request& req,
                      const char* allowed) {
  Error(res, 405, req, kMethodNotAllowed);
  res.set_header("Allow", allowed);
}

bool IsGet(const httplib::Request& req) {
  return req.method == "GET" || req.method == "HEAD";
}

// Decimal digits only, no sign, no more than a port number needs.
int ParsePortNumber(const std::string& text) {
  if (text.empty() || text.size() > 6 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  return std::stoi(text);
}

}  // namespace

SwitchServer::SwitchServer(const Options& options)
    : options_(options),
      server_(ConnectionLimits{kConnectionsPerClient,
                               std::chrono::milliseconds(5000), 64 * 1024}),
      auth_(DigestAuth::Config{
          kRealm, options.user, options.password,
          static_cast<int64_t>(options.nonceSeconds * 1000)}),
      model_(options.portCount, options.seed,
             static_cast<int64_t>(options.restartSeconds * 1000)),
      start_(std::chrono::steady_clock::now()),
      devices_(
          options, model_, [this] { return NowMs(); },
          [this](const std::string& text) { LogLine(text); }) {
  if (options.Has(Fault::kPortFault)) model_.SetFaultyPort(kFaultyPort);
  for (const Device& d : options.devices) model_.PowerDevice(d.port);
  // A keep-alive connection holds its worker while it idles (up to 5 s), and
  // a slow answer holds it for --slow-seconds: more workers than the
  // library's default of 8 keep other clients from waiting behind them. One
  // client address holds at most kConnectionsPerClient of them.
  server_.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  server_.set_payload_max_length(kMaxBody);
  // A connection is closed after 5 s without a request, and a request's
  // line and headers must come within 5 s of its first byte, and within
  // 64 KB (LimitedServer).
  server_.set_keep_alive_timeout(5);
  server_.set_read_timeout(5);
  server_.set_header_limit_handler(
      [this](const httplib::Request& req, httplib::Response& res) {
        res.set_content(ErrorXml("-", kBadRequest), kXml);
        tRequestStarted = false;
        tCutOff = nullptr;
        Log(req, res);
      });
  // Headers and body go out in separate writes: without TCP_NODELAY the body
  // waits for the client's delayed acknowledgement (about 40 ms an answer).
  server_.set_tcp_nodelay(true);
  // The library's default adds SO_REUSEPORT, which would let a second
  // simulator bind the same address and port and share its clients.
  server_.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  server_.set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) {
        LimitedServer::HeadersComplete();
        tRequestStart = std::chrono::steady_clock::now();
        tRequestStarted = true;
        tCutOff = nullptr;
        tAuthenticated = false;
        if (RefuseBody(req, res)) {
          LimitedServer::CloseAfterAnswer();
          return httplib::Server::HandlerResponse::Handled;
        }
        // The library would read the body of a POST, PUT, PATCH or DELETE
        // without Content-Length until the client closes, although such a
        // request has none. Answer it at once.
        if ((req.method == "POST" || req.method == "PUT" ||
             req.method == "PATCH" || req.method == "DELETE") &&
            !req.has_header("Content-Length") &&
            !req.has_header("Transfer-Encoding")) {
          Dispatch(req, res);
          return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
      });
  // Every method that the library routes comes to one dispatcher, which
  // answers 404 and 405 itself.
  auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
    Dispatch(req, res);
  };
  server_.Get(".*", dispatch);
  server_.Post(".*", dispatch);
  server_.Put(".*", dispatch);
  server_.Patch(".*", dispatch);
  server_.Delete(".*", dispatch);
  server_.Options(".*", dispatch);
  // Answers the library makes by itself (malformed request 400, 413, 414,
  // methods it does not route) get an error document too.
  server_.set_error_handler(
      [](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return;
        const ErrorStatus& error = res.status == 404   ? kNotSupported
                                   : res.status == 405 ? kMethodNotAllowed
                                   : res.status >= 500 ? kDeviceError
                                                       : kBadRequest;
        res.set_content(ErrorXml(Printable(req.path), error), kXml);
      });
  server_.set_exception_handler(
      [](const httplib::Request& req, httplib::Response& res,
         std::exception_ptr) { Error(res, 500, req, kDeviceError); });
  server_.set_logger([this](const httplib::Request& req,
                            const httplib::Response& res) { Log(req, res); });
}

bool SwitchServer::Bind(std::string& error) {
  errno = 0;
  if (server_.bind_to_port(options_.address, options_.port)) return true;
  const int err = errno;
  error = "cannot listen on " + options_.address + ":" +
          std::to_string(options_.port) + ": " +
          (err == EADDRINUSE
               ? std::string("the address and port are already in use")
           : err != 0 ? std::string(std::strerror(err))
                      : std::string("the address is not available"));
  return false;
}

bool SwitchServer::StartDevices(std::string& error) {
  return devices_.Start(error);
}

bool SwitchServer::Run() { return server_.listen_after_bind(); }

void SwitchServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(stopMutex_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  devices_.Stop();
  server_.stop();
}

int64_t SwitchServer::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - start_)
      .count();
}

void SwitchServer::Delay() {
  std::unique_lock<std::mutex> lock(stopMutex_);
  stopSignal_.wait_for(lock,
                       std::chrono::milliseconds(
                           static_cast<int64_t>(options_.slowSeconds * 1000)),
                       [this] { return stopping_; });
}

void SwitchServer::Dispatch(const httplib::Request& req,
                            httplib::Response& res) {
  const std::string& path = req.path;
  if (!StartsWith(path, kIsapiPrefix)) {
    Error(res, 404, req, kNotSupported);
    return;
  }
  if (!Authenticate(req, res)) return;

  if (path == kUserCheckPath) {
    if (!IsGet(req)) return MethodNotAllowed(res, req, "GET, HEAD");
    UserCheck(req, res);
  } else if (StartsWith(path, kPortStatePrefix)) {
    const std::string rest = path.substr(std::strlen(kPortStatePrefix));
    if (rest.find('/') != std::string::npos)
      return Error(res, 404, req, kNotSupported);
    if (!IsGet(req)) return MethodNotAllowed(res, req, "GET, HEAD");
    PortState(req, res, rest);
  } else if (path == kPortControlPath) {
    if (req.method != "PUT") return MethodNotAllowed(res, req, "PUT");
    PortControl(req, res);
  } else {
    Error(res, 404, req, kNotSupported);
  }
}

bool SwitchServer::RefuseBody(const httplib::Request& req,
                              httplib::Response& res) {
  bool refuse = false;
  if (req.has_header("Content-Length")) {
    // The library would read and drop all of a body over the bound.
    const std::string length = req.get_header_value("Content-Length");
    const size_t digits = length.find_first_not_of('0');
    refuse = length.find_first_not_of("0123456789") == std::string::npos &&
             digits != std::string::npos &&
             (length.size() - digits > 10 ||
              std::stoull(length.substr(digits)) > kMaxBody);
  } else if (req.has_header("Transfer-Encoding")) {
    // The library reads a chunked body whole, without a bound: only from a
    // client that authenticates.
    refuse = options_.Has(Fault::kRefuseLogin) ||
             auth_.Verify(req.method, req.target,
                          req.get_header_value("Authorization"),
                          NowMs()) != DigestAuth::Outcome::kOk;
    tAuthenticated = !refuse;
  }
  if (!refuse) return false;
  Error(res, 413, req, kBadRequest);
  res.set_header("Connection", "close");
  return true;
}

bool SwitchServer::Authenticate(const httplib::Request& req,
                                httplib::Response& res) {
  if (tAuthenticated) {
    tAuthenticated = false;
    return true;
  }
  const int64_t now = NowMs();
  auto outcome = DigestAuth::Outcome::kUnauthorized;
  if (!options_.Has(Fault::kRefuseLogin)) {
    outcome = auth_.Verify(req.method, req.target,
                           req.get_header_value("Authorization"), now);
  }
  switch (outcome) {
    case DigestAuth::Outcome::kOk:
      return true;
    case DigestAuth::Outcome::kBadRequest:
      Error(res, 400, req, kBadRequest);
      return false;
    case DigestAuth::Outcome::kUnauthorized:
    case DigestAuth::Outcome::kStale:
      Error(res, 401, req, kUnauthorized);
      for (const auto& challenge :
           auth_.Challenges(outcome == DigestAuth::Outcome::kStale, now)) {
        res.set_header("WWW-Authenticate", challenge);
      }
      return false;
  }
  return false;
}

void SwitchServer::UserCheck(const httplib::Request&, httplib::Response& res) {
  if (options_.Has(Fault::kSlowLogin)) Delay();
  res.set_content(UserCheckXml(), kXml);
}

void SwitchServer::PortState(const httplib::Request& req,
                             httplib::Response& res,
                             const std::string& portText) {
  const int port = ParsePortNumber(portText);
  const auto status = model_.Status(port, NowMs());
  if (!status) return Error(res, 400, req, kBadParameters);
  StatusFaults faults;
  faults.huge = options_.Has(Fault::kHuge);
  faults.badCp932 = options_.Has(Fault::kBadCp932);
  faults.attrs = options_.Has(Fault::kAttrs);
  faults.duplicates = options_.Has(Fault::kDuplicates);
  faults.formulas = options_.Has(Fault::kFormulas);
  faults.hostile = options_.Has(Fault::kHostile);
  for (const FixedValue& fixed : options_.values)
    if (fixed.port == port) faults.fixed.push_back({fixed.element, fixed.text});
  const bool slowPort =
      std::find(options_.slowPorts.begin(), options_.slowPorts.end(), port) !=
      options_.slowPorts.end();
  if (options_.Has(Fault::kSlow) || slowPort) Delay();
  Answer(res, StatusXml(*status, faults), kXml, true);
}

void SwitchServer::PortControl(const httplib::Request& req,
                               httplib::Response& res) {
  const RestartRequest request = ParseRestartBody(req.body, model_.PortCount());
  if (!request.valid) {
    res.status = 400;
    res.set_content(
        JsonError(request.subStatusCode, request.errorCode, request.message),
        kJson);
    return;
  }
  const int64_t now = NowMs();
  std::vector<int> restarted;  // a port named twice restarts once
  for (int port : request.portsToRestart) {
    if (std::find(restarted.begin(), restarted.end(), port) != restarted.end())
      continue;
    restarted.push_back(port);
    model_.Restart(port, now);
    LogLine("restart port " + std::to_string(port));
  }
  // The devices behind those ports are down before the answer goes out.
  if (!request.portsToRestart.empty()) devices_.Restarted();
  if (options_.Has(Fault::kRestartNoAnswer)) {
    tCutOff = " (not answered)";
    LimitedServer::CloseWithoutAnswer();
  }
  if (options_.Has(Fault::kSlow)) Delay();
  Answer(res, JsonOk(), kJson, true);
}

void SwitchServer::Answer(httplib::Response& res, const std::string& body,
                          const char* contentType, bool mayDrop) {
  if (!mayDrop || !options_.Has(Fault::kDrop)) {
    res.set_content(body, contentType);
    return;
  }
  // Headers announce the whole body; half of it goes out, then the provider
  // fails, which makes the library close the connection.
  tCutOff = " (cut off)";
  auto text = std::make_shared<std::string>(body);
  res.set_content_provider(
      text->size(), contentType,
      [text](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) sink.write(text->data(), text->size() / 2);
        return false;
      });
}

void SwitchServer::Log(const httplib::Request& req,
                       const httplib::Response& res) {
  long long ms = 0;
  if (tRequestStarted) {
    ms = std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - tRequestStart)
             .count();
  }
  tRequestStarted = false;
  // A request whose headers went past a bound is logged with its 408 or 431.
  if (LimitedServer::HeadersCut() && res.status != 408 && res.status != 431)
    return;
  // Never the Authorization header, the body or the query.
  const std::string client =
      req.remote_addr.empty()
          ? "-"
          : req.remote_addr + ":" + std::to_string(req.remote_port);
  std::string line =
      client + " " + Printable(req.method.empty() ? "-" : req.method) + " " +
      Printable(req.path.empty() ? "-" : req.path) + " " +
      std::to_string(res.status) + " " + std::to_string(ms) + " ms";
  if (tCutOff) line += tCutOff;
  tCutOff = nullptr;
  LogLine(line);
}

void SwitchServer::LogLine(const std::string& text) {
  const std::string line = text + "\n";
  std::lock_guard<std::mutex> lock(logMutex_);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace zentrova::sim
