// The library's HTTP server with the connection limits it lacks: a bound on
// connections per client address, on the time and bytes of a request's line
// and headers (answered 408 or 431, then closed), and on the wait for a
// request.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>

namespace zentrova::sim {

struct ConnectionLimits {
  // Open connections of one client address. Loopback clients all come from
  // the same few addresses, so a newcomer over the bound closes the oldest
  // of that address's connections that waits for a request, if one does.
  size_t perClient = 16;
  // From a request's first byte to the end of its headers.
  std::chrono::milliseconds headerTime{5000};
  // The request line and headers together, final blank line included.
  size_t headerBytes = 64 * 1024;
};

// The library (Debian's 0.11) serves each connection on one worker thread
// for as long as it is open, caps only each header line (8192 bytes, compiled
// into the shared library, answered 400 after the whole line is read), and
// has no per-client bound nor a deadline for the headers. This class keeps
// the library's parsing, routing, body reading and answers, and replaces
// only the per-connection loop around them (process_and_close_socket) with
// one that reads through a bounded stream. The waits for a request and the
// single reads and writes keep the library's settings (keep-alive timeout,
// read and write timeouts, keep-alive count).
class LimitedServer : public httplib::Server {
 public:
  explicit LimitedServer(ConnectionLimits limits) : limits_(limits) {}

  // Fills the answer (status set: 431 past the bytes, 408 past the time)
  // for a request whose line and headers went past a bound; the server
  // sends it and closes the connection. req carries only the client's
  // address and port.
  void set_header_limit_handler(Handler handler) {
    limitHandler_ = std::move(handler);
  }

  // For handlers on the serving thread: the current request's headers are
  // all in (call first thing in the pre-routing handler).
  static void HeadersComplete();
  // For handlers on the serving thread: close the connection after this
  // answer, without reading what the client still sends.
  static void CloseAfterAnswer();
  // For handlers on the serving thread: send nothing of this answer and
  // close the connection after it.
  static void CloseWithoutAnswer();
  // True when the current request's headers went past a bound (the library
  // then logs a 400 that is never sent).
  static bool HeadersCut();

 private:
  struct Connection {
    socket_t sock;
    std::string client;
    bool waiting = false;  // for a request's first byte
    bool evicted = false;
  };
  class BoundedStream;

  bool process_and_close_socket(socket_t sock) override;
  bool Admit(Connection& conn);
  void SetWaiting(Connection& conn, bool waiting);
  void Remove(Connection& conn);
  bool WaitForRequest(const Connection& conn, const BoundedStream& stream);
  void SendHeaderLimit(BoundedStream& stream);

  ConnectionLimits limits_;
  Handler limitHandler_;
  std::mutex mutex_;
  std::list<Connection*> open_;  // oldest first
};

}  // namespace zentrova::sim
