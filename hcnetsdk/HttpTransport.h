// One HTTP/1.1 request and its answer over the platform's sockets, with
// cpp-httplib reading the answer and this library bounding it: one deadline
// for the whole call, a cap on the header block and on the body kept. Knows
// nothing of authentication beyond carrying the header.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace hcnetsdk {

using Clock = std::chrono::steady_clock;

// An unreachable, silent or hostile switch never holds the caller for long.
constexpr int kConnectTimeoutMs = 3000;
constexpr int kIdleTimeoutMs = 5000;    // sending or receiving without progress
constexpr int kCallDeadlineMs = 10000;  // one library call, all its requests
// The answer's status line and headers: a switch needs a few hundred bytes.
constexpr size_t kMaxHeaderBlock = 64 * 1024;
// An answer without a length (chunked or until close) that passed the
// caller's limit is read on this far to see whether it ends at all.
constexpr size_t kMaxOverrun = 1024 * 1024;

struct HttpRequest {
    std::string_view host;  // ASCII
    uint16_t port = 0;
    std::string_view method;         // ASCII
    std::string_view target;         // "/path?query", printable ASCII
    std::string_view body;           // may be empty
    std::string_view authorization;  // header value, ASCII; empty for none
};

struct HttpResponse {
    uint32_t status = 0;
    std::string body;                     // at most the limit given to Send
    bool bodyTooLarge = false;            // more bytes followed the limit
    std::vector<std::string> challenges;  // WWW-Authenticate values
};

class HttpSession {
public:
    HttpSession();
    ~HttpSession();

    // Starts accepting requests. False on failure.
    bool Open();
    // Closes kept-alive connections; requests made afterwards fail.
    void Close();

    // Sends one request and reads the answer, keeping at most `bodyLimit`
    // bytes of its body, and gives up at `deadline`. Returns an ErrorCode:
    // kErrNone when a whole answer arrived (whatever the status), otherwise
    // why not. A GET on a kept-alive connection that failed before any byte
    // of the answer is sent once more on a fresh connection; any other
    // method is sent once, on a fresh connection, and never again.
    uint32_t Send(const HttpRequest& request, size_t bodyLimit, Clock::time_point deadline, HttpResponse& response);

    // Client objects made since the session was constructed: one per switch
    // however often its connections close or fail (see HttpTransport.cpp).
    size_t ClientsMade() const;

private:
    struct Connection;
    // A kept client of host:port (its socket closed first unless
    // `keptAlive`), else a new one; null once closed.
    std::unique_ptr<Connection> Take(std::string_view host, uint16_t port, bool keptAlive);
    // Keeps the client for the next request, its socket open only when
    // `keepSocket` (a whole answer was read).
    void Give(std::unique_ptr<Connection> connection, bool keepSocket);

    mutable std::mutex mutex_;
    bool open_ = false;
    size_t clientsMade_ = 0;
    std::vector<std::unique_ptr<Connection>> idle_;  // clients between requests, least recently used first
};

}  // namespace hcnetsdk
