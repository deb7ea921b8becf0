#include "limited_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zentrova::sim {

namespace {

using Clock = std::chrono::steady_clock;

// What a connection that is closed with unsent input still takes in, so
// that its answer reaches the client before the close resets the line.
constexpr size_t kLingerBytes = 1024 * 1024;
constexpr std::chrono::milliseconds kLingerTime{1000};
// How often a wait looks whether the server is stopping.
constexpr int kSliceMs = 50;

// Writes ip and port only on success; a failed lookup or another address family leaves both as
// they were.
bool Address(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  auto* sa = reinterpret_cast<sockaddr*>(&addr);
  if ((peer ? getpeername(sock, sa, &len) : getsockname(sock, sa, &len)) != 0)
    return false;
  char text[INET6_ADDRSTRLEN] = "";
  if (addr.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<sockaddr_in6*>(&addr);
    inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    port = ntohs(in6->sin6_port);
  } else {
    return false;
  }
  ip = text;
  return true;
}

// poll() for one event, at most timeoutMs; true when it is there.
bool WaitFor(socket_t sock, short event, int timeoutMs) {
  pollfd pfd{sock, event, 0};
  for (;;) {
    // poll() takes a negative timeout as "wait forever", so a deadline already past is clamped to
    // 0 and becomes a single check.
    const int n = poll(&pfd, 1, std::max(timeoutMs, 0));
    // poll() also reports hang-ups and errors unasked, so true can mean the connection ended; the
    // recv or send that follows finds out.
    if (n >= 0) return n > 0;
    if (errno != EINTR) return false;
  }
}

// Negative once the deadline has passed, and 0 during its last millisecond because the cast
// truncates.
int MsUntil(Clock::time_point deadline) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - Clock::now())
                              .count());
}

}  // namespace

// The library reads a request through this stream: buffered reads from the
// socket with the library's read and write timeouts, and while a request's
// line and headers come in, a bound on their bytes and on their time.
class LimitedServer::BoundedStream final : public httplib::Stream {
 public:
  BoundedStream(socket_t sock, int readTimeoutMs, int writeTimeoutMs,
                size_t headerBytes)
      : sock_(sock),
        readTimeoutMs_(readTimeoutMs),
        writeTimeoutMs_(writeTimeoutMs),
        headerBytes_(headerBytes) {}

  void StartRequest(Clock::time_point headerDeadline) {
    inHeaders_ = true;
    headerDeadline_ = headerDeadline;
    headerCount_ = 0;
    closeAfterAnswer_ = false;
    silent_ = false;
  }
  // 431 past the bytes, 408 past the time, 0 within both.
  int Cut() const { return cut_; }
  void HeadersComplete() { inHeaders_ = false; }
  void CloseAfterAnswer() { closeAfterAnswer_ = true; }
  void CloseWithoutAnswer() {
    silent_ = true;
    closeAfterAnswer_ = true;
  }
  bool ClosesAfterAnswer() const { return closeAfterAnswer_; }
  bool HasBuffered() const { return pos_ < end_; }

  bool is_readable() const override {
    // Bytes already taken into the buffer are invisible to poll(), so they must be checked first.
    return HasBuffered() || WaitFor(sock_, POLLIN, ReadWaitMs());
  }
  bool is_writable() const override {
    return WaitFor(sock_, POLLOUT, writeTimeoutMs_);
  }

  ssize_t read(char* ptr, size_t size) override {
    if (inHeaders_) {
      if (headerCount_ >= headerBytes_) {
        cut_ = 431;
        return -1;
      }
      // With a bound of 65536 and 65530 bytes counted, a read gets at most 6; the next one, if the
      // headers are still not complete, sets 431.
      size = std::min(size, headerBytes_ - headerCount_);
    }
    if (!HasBuffered()) {
      if (!WaitFor(sock_, POLLIN, ReadWaitMs())) {
        // Either the read timeout or the header deadline may have run out; both count as 408 while
        // headers come in.
        if (inHeaders_) cut_ = 408;
        return -1;
      }
      ssize_t n;
      do {
        n = recv(sock_, buffer_, sizeof buffer_, 0);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return n;
      pos_ = 0;
      end_ = static_cast<size_t>(n);
    }
    const size_t n = std::min(size, end_ - pos_);
    std::memcpy(ptr, buffer_ + pos_, n);
    pos_ += n;
    // Counts bytes handed to the library, not bytes received, so body data that arrived in the
    // same recv is not charged to the headers.
    if (inHeaders_) headerCount_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    // Past a bound the library answers 400; the 408 or 431 goes instead.
    if (cut_ != 0 || silent_ || !is_writable()) return -1;
    ssize_t n;
    do {
      n = send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    Address(sock_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    Address(sock_, false, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  int ReadWaitMs() const {
    // With a read timeout of 5000 ms and 1200 ms left for the headers, the wait is 1200 ms.
    return inHeaders_ ? std::min(readTimeoutMs_, MsUntil(headerDeadline_))
                      : readTimeoutMs_;
  }

  socket_t sock_;
  int readTimeoutMs_;
  int writeTimeoutMs_;
  size_t headerBytes_;
  bool inHeaders_ = false;
  Clock::time_point headerDeadline_;
  size_t headerCount_ = 0;
  int cut_ = 0;
  bool closeAfterAnswer_ = false;
  bool silent_ = false;  // the answer is not sent
  char buffer_[4096];
  size_t pos_ = 0;
  size_t end_ = 0;
};

namespace {
// The stream of the connection that the current thread serves.
thread_local void* tStream = nullptr;
}  // namespace

// Lifts both header bounds. Until it is called, body reads would still count against the header
// bytes and deadline.
void LimitedServer::HeadersComplete() {
  if (tStream) static_cast<BoundedStream*>(tStream)->HeadersComplete();
}

void LimitedServer::CloseAfterAnswer() {
  if (tStream) static_cast<BoundedStream*>(tStream)->CloseAfterAnswer();
}

void LimitedServer::CloseWithoutAnswer() {
  if (tStream) static_cast<BoundedStream*>(tStream)->CloseWithoutAnswer();
}

bool LimitedServer::HeadersCut() {
  return tStream && static_cast<BoundedStream*>(tStream)->Cut() != 0;
}

bool LimitedServer::Admit(Connection& conn) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t count = 0;
  Connection* oldestWaiting = nullptr;
  for (Connection* other : open_) {
    // An evicted connection stays in the list until its worker removes it, but no longer counts
    // against its client.
    if (other->evicted || other->client != conn.client) continue;
    ++count;
    if (other->waiting && !oldestWaiting) oldestWaiting = other;
  }
  if (count >= limits_.perClient) {
    if (!oldestWaiting) return false;
    // Its worker sees the end of input at once and closes it.
    oldestWaiting->evicted = true;
    // Only shut down here: the descriptor belongs to the other worker, which closes it. The lock
    // keeps it valid, as that worker must pass Remove before closing.
    shutdown(oldestWaiting->sock, SHUT_RDWR);
  }
  open_.push_back(&conn);
  return true;
}

void LimitedServer::SetWaiting(Connection& conn, bool waiting) {
  std::lock_guard<std::mutex> lock(mutex_);
  conn.waiting = waiting;
}

void LimitedServer::Remove(Connection& conn) {
  std::lock_guard<std::mutex> lock(mutex_);
  open_.remove(&conn);
}

bool LimitedServer::WaitForRequest(const Connection& conn,
                                   const BoundedStream& stream) {
  // A client may send its next request along with the previous one; the socket itself would then
  // show nothing to read.
  if (stream.HasBuffered()) return true;
  const auto deadline =
      Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
  for (;;) {
    if (svr_sock_ == INVALID_SOCKET) return false;  // stopping
    const int left = MsUntil(deadline);
    if (left <= 0) return false;
    if (WaitFor(conn.sock, POLLIN, std::min(left, kSliceMs))) return true;
  }
}

// Writes to the socket directly because the stream's write refuses everything once a bound was
// passed.
void LimitedServer::SendHeaderLimit(BoundedStream& stream) {
  httplib::Request req;
  httplib::Response res;
  stream.get_remote_ip_and_port(req.remote_addr, req.remote_port);
  res.status = stream.Cut();
  if (limitHandler_) limitHandler_(req, res);
  std::string text = "HTTP/1.1 " + std::to_string(res.status) +
                     (res.status == 408 ? " Request Timeout"
                                        : " Request Header Fields Too Large") +
                     "\r\nConnection: close\r\n";
  if (!res.body.empty()) {
    text += "Content-Type: " + res.get_header_value("Content-Type") + "\r\n";
  }
  text += "Content-Length: " + std::to_string(res.body.size()) + "\r\n\r\n";
  text += res.body;
  const int sock = stream.socket();
  size_t sent = 0;
  // The 5000 ms apply to each wait for room, not to the whole answer.
  while (sent < text.size() && WaitFor(sock, POLLOUT, 5000)) {
    const ssize_t n =
        send(sock, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
}

bool LimitedServer::process_and_close_socket(socket_t sock) {
  Connection conn{sock, {}};
  int port = 0;
  Address(sock, true, conn.client, port);
  bool ret = false;
  bool linger = false;
  if (Admit(conn)) {
    BoundedStream stream(
        sock,
        static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000),
        static_cast<int>(write_timeout_sec_ * 1000 +
                         write_timeout_usec_ / 1000),
        limits_.headerBytes);
    tStream = &stream;
    for (size_t count = keep_alive_max_count_; count > 0; --count) {
      SetWaiting(conn, true);
      const bool ready = WaitForRequest(conn, stream);
      // Cleared before the request is handled, so that a newcomer cannot evict a connection in the
      // middle of an answer.
      SetWaiting(conn, false);
      if (!ready) break;
      stream.StartRequest(Clock::now() + limits_.headerTime);
      bool closed = false;
      // On the last allowed pass, count == 1 tells the library to close after this answer.
      ret = process_request(stream, count == 1, closed, nullptr);
      if (stream.Cut() != 0) {
        SendHeaderLimit(stream);
        linger = true;
        break;
      }
      if (stream.ClosesAfterAnswer()) {
        linger = true;
        break;
      }
      if (!ret || closed) break;
    }
    // The stream ends with this block, so the pointer must not outlive it on a thread that will
    // serve other connections.
    tStream = nullptr;
    // Must come before the close below; otherwise Admit could shut down a descriptor number that
    // the system has already given to another socket.
    Remove(conn);
  }
  if (linger) {
    // Input is left unread: end the output, then take in and drop what the
    // client still sends for a bounded time and amount, so that the answer
    // is read before the close resets the connection.
    shutdown(sock, SHUT_WR);
    const auto until = Clock::now() + kLingerTime;
    char scratch[4096];
    size_t dropped = 0;
    while (dropped < kLingerBytes && WaitFor(sock, POLLIN, MsUntil(until))) {
      const ssize_t n = recv(sock, scratch, sizeof scratch, 0);
      if (n <= 0) break;
      dropped += static_cast<size_t>(n);
    }
  }
  // Reached on every path, including a refused connection, which is closed without an answer.
  shutdown(sock, SHUT_RDWR);
  close(sock);
  return ret;
}

}  // namespace zentrova::sim
