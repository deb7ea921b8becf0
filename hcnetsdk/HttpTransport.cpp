#include "HttpTransport.h"

#include "ErrorTable.h"

#include <httplib.h>  // brings the platform's socket headers

#include <algorithm>
#include <cstring>
#include <iterator>

namespace hcnetsdk {
namespace {

// cpp-httplib's client objects are kept and used again, one per switch, with
// or without an open socket: it connects again by itself. Under MinGW-w64's
// threads a mutex takes a small heap block at its first lock that the
// standard library's destructor never gives back (24 bytes, seen with
// HeapWalk), so a client object made for every connection, as a switch
// closes its connections every few requests, grew the agent by megabytes a
// day. A client object is destroyed only when more than kMaxClients are
// kept, or at Cleanup.
constexpr size_t kMaxClients = 1024;
// Open kept-alive sockets among them at a time (the agent talks to every
// switch of a site; a switch closes an idle one after a few seconds anyway).
constexpr size_t kMaxIdleSockets = 32;
constexpr size_t kSendSlice = 4096;

// What one attempt saw of the answer, shared by the stream and the callbacks.
struct Watch {
    Clock::time_point deadline;
    bool inBody = false;    // the header block has been read
    size_t handedOut = 0;   // answer bytes given to the parser
    bool timedOut = false;  // deadline or idle time-out reached
    bool headerTooLarge = false;
    char tail[3] = {};  // the last bytes given to the parser
};

// Milliseconds to wait for the socket: the idle time-out, cut at the deadline.
int WaitMs(const Watch& w)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(w.deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(0, std::min<long long>(left, kIdleTimeoutMs)));
}

bool WaitSocket(socket_t s, bool forWrite, int ms)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval tv;
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    return select(static_cast<int>(s + 1), forWrite ? nullptr : &set, forWrite ? &set : nullptr, nullptr, &tv) > 0;
}

// The socket as cpp-httplib's parser sees it: every wait ends at the call's
// deadline, and the header block may not grow past kMaxHeaderBlock.
class GuardedStream : public httplib::Stream {
public:
    GuardedStream(socket_t s, Watch& w) : sock_(s), watch_(w) {}

    bool is_readable() const override { return pos_ < len_ || WaitSocket(sock_, false, WaitMs(watch_)); }
    bool is_writable() const override { return WaitSocket(sock_, true, WaitMs(watch_)); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (pos_ == len_) {
            const ssize_t got = Fill();
            if (got <= 0)
                return got;
        }
        size_t n = std::min(size, len_ - pos_);
        if (!watch_.inBody) {
            if (watch_.handedOut >= kMaxHeaderBlock) {
                watch_.headerTooLarge = true;
                return -1;
            }
            n = std::min(n, kMaxHeaderBlock - watch_.handedOut);
        }
        std::memcpy(ptr, buf_ + pos_, n);
        pos_ += n;
        watch_.handedOut += n;
        for (size_t i = n > 3 ? n - 3 : 0; i < n; ++i) {
            std::memmove(watch_.tail, watch_.tail + 1, 2);
            watch_.tail[2] = ptr[i];
        }
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable()) {
            watch_.timedOut = true;
            return -1;
        }
        const int n = send(sock_, ptr, static_cast<int>(std::min(size, kSendSlice)), 0);
        return n < 0 ? -1 : n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip.clear();
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip.clear();
        port = 0;
    }
    socket_t socket() const override { return sock_; }

    // Bytes received after the answer: the switch is out of step.
    bool Unread() const { return pos_ < len_; }

private:
    ssize_t Fill()
    {
        if (!WaitSocket(sock_, false, WaitMs(watch_))) {
            watch_.timedOut = true;
            return -1;
        }
        const int got = recv(sock_, buf_, sizeof buf_, 0);
        if (got <= 0)
            return got < 0 ? -1 : 0;
        pos_ = 0;
        len_ = static_cast<size_t>(got);
        return got;
    }

    socket_t sock_;
    Watch& watch_;
    char buf_[4096];
    size_t pos_ = 0, len_ = 0;
};

// cpp-httplib's client with the guarded stream in place of its own.
class GuardedClient : public httplib::ClientImpl {
public:
    GuardedClient(const std::string& host, int port) : ClientImpl(host, port)
    {
        set_keep_alive(true);
        set_url_encode(false);       // the Digest answer covers the target as sent
        set_follow_location(false);  // a switch's answer is taken as it is
    }
    Watch* watch = nullptr;

private:
    bool process_socket(const Socket& socket, std::function<bool(httplib::Stream&)> callback) override
    {
        GuardedStream stream(socket.sock, *watch);
        const bool ok = callback(stream);
        // Extra bytes would be taken for the next answer: drop the connection.
        if (stream.Unread())
            shutdown(socket.sock, SD_BOTH);
        return ok;
    }
};

bool AllDigits(const std::string& s)
{
    return !s.empty() && s.size() <= 18 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Framing headers cpp-httplib would read leniently: one Content-Length value
// (repeats must agree), and no transfer coding other than chunked.
bool FramingUsable(const httplib::Response& res)
{
    const auto lengths = res.headers.equal_range("Content-Length");
    for (auto it = lengths.first; it != lengths.second; ++it) {
        if (!AllDigits(it->second) || it->second != lengths.first->second)
            return false;
    }
    const size_t codings = res.headers.count("Transfer-Encoding");
    return codings == 0 || (codings == 1 && httplib::detail::is_chunked_transfer_encoding(res.headers));
}

}  // namespace

struct HttpSession::Connection {
    Connection(std::string_view h, uint16_t p) : host(h), port(p), client(host, p) {}
    std::string host;
    uint16_t port;
    GuardedClient client;
};

HttpSession::HttpSession() = default;
HttpSession::~HttpSession() = default;

bool HttpSession::Open()
{
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    return true;
}

void HttpSession::Close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    idle_.clear();
}

std::unique_ptr<HttpSession::Connection> HttpSession::Take(std::string_view host, uint16_t port, bool keptAlive)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_)
        return nullptr;
    // The most recently used client of this switch: its socket is the likeliest to be open still.
    for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
        if ((*it)->host == host && (*it)->port == port) {
            std::unique_ptr<Connection> c = std::move(*it);
            idle_.erase(std::next(it).base());
            if (!keptAlive)
                c->client.stop();  // a fresh connection for this request
            return c;
        }
    }
    ++clientsMade_;
    return std::make_unique<Connection>(host, port);
}

void HttpSession::Give(std::unique_ptr<Connection> connection, bool keepSocket)
{
    if (!keepSocket)
        connection->client.stop();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_)
        return;
    if (idle_.size() >= kMaxClients)
        idle_.erase(idle_.begin());
    size_t open = connection->client.is_socket_open() ? 1 : 0;
    for (const auto& kept : idle_)
        open += kept->client.is_socket_open() ? 1 : 0;
    // Too many open: the least recently used socket is closed, its client kept.
    for (auto it = idle_.begin(); open > kMaxIdleSockets && it != idle_.end(); ++it) {
        if ((*it)->client.is_socket_open()) {
            (*it)->client.stop();
            --open;
        }
    }
    idle_.push_back(std::move(connection));
}

size_t HttpSession::ClientsMade() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return clientsMade_;
}

uint32_t HttpSession::Send(const HttpRequest& rq, size_t bodyLimit, Clock::time_point deadline, HttpResponse& response)
{
    // Only a GET may be sent twice. Anything else (a port restart) goes out
    // once, on a fresh connection: a kept-alive one may have been closed by
    // the switch, and an answer that does not come is the caller's failure,
    // since the switch may have acted on the request before it closed.
    const bool resendable = rq.method == "GET";
    // Whatever the outcome, the client goes back to the session; its socket
    // only after a whole answer.
    struct Lease {
        HttpSession& session;
        std::unique_ptr<Connection> connection;
        bool keepSocket = false;
        ~Lease()
        {
            if (connection)
                session.Give(std::move(connection), keepSocket);
        }
    } lease{*this, Take(rq.host, rq.port, resendable)};
    if (!lease.connection)
        return sdk::kErrNotStarted;
    GuardedClient& client = lease.connection->client;

    for (int attempt = 0;; ++attempt) {
        response = HttpResponse{};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return sdk::kErrTimeout;
        const long long connectMs = std::min<long long>(left, kConnectTimeoutMs);
        client.set_connection_timeout(static_cast<time_t>(connectMs / 1000),
                                      static_cast<time_t>(connectMs % 1000) * 1000);
        const bool reused = client.is_socket_open();
        Watch watch;
        watch.deadline = deadline;
        client.watch = &watch;

        httplib::Request req;
        req.method.assign(rq.method);
        req.path.assign(rq.target);
        req.headers.emplace("User-Agent", "Zentrova-HCNetSDK/1.0");
        if (!rq.authorization.empty())
            req.headers.emplace("Authorization", std::string(rq.authorization));
        if (!rq.body.empty()) {
            req.body.assign(rq.body);
            req.headers.emplace("Content-Type", rq.body.front() == '{' ? "application/json" : "application/xml");
        }
        bool unusable = false;  // framing this library will not read
        bool chunked = false;
        bool lengthKnown = false;
        size_t received = 0;
        req.response_handler = [&](const httplib::Response& res) {
            watch.inBody = true;
            if (!FramingUsable(res)) {
                unusable = true;
                return false;
            }
            chunked = httplib::detail::is_chunked_transfer_encoding(res.headers);
            lengthKnown = !chunked && res.has_header("Content-Length");
            return true;
        };
        req.content_receiver = [&](const char* data, size_t n, uint64_t, uint64_t) {
            received += n;
            const size_t room = bodyLimit - response.body.size();
            response.body.append(data, std::min(n, room));
            if (n <= room)
                return true;
            response.bodyTooLarge = true;
            // A known length is enough; otherwise see whether the answer ends.
            if (lengthKnown)
                return false;
            if (received - bodyLimit > kMaxOverrun) {
                unusable = true;
                return false;
            }
            return true;
        };

        httplib::Response res;
        httplib::Error error = httplib::Error::Success;
        const bool ok = client.send(req, res, error);
        client.watch = nullptr;
        response.status = static_cast<uint32_t>(std::max(0, res.status));

        if (watch.timedOut)
            return sdk::kErrTimeout;
        if (watch.headerTooLarge || unusable)
            return sdk::kErrAnswerMalformed;
        if (ok) {
            if (res.status < 100)
                return sdk::kErrAnswerMalformed;
            // cpp-httplib takes a chunk followed by anything but CRLF as the
            // end of the body; a whole chunked body ends "0\r\n\r\n".
            if (chunked && std::memcmp(watch.tail, "\n\r\n", 3) != 0)
                return sdk::kErrAnswerMalformed;
            if (res.status == 401) {
                const auto range = res.headers.equal_range("WWW-Authenticate");
                for (auto it = range.first; it != range.second; ++it)
                    response.challenges.push_back(it->second);
            }
            lease.keepSocket = true;
            return sdk::kErrNone;
        }
        switch (error) {
        case httplib::Error::Canceled:
            // Stopped at the caller's limit, the answer's length known.
            return response.bodyTooLarge ? sdk::kErrNone : sdk::kErrAnswerMalformed;
        case httplib::Error::Connection:
            return sdk::kErrConnect;
        case httplib::Error::ConnectionTimeout:
            return sdk::kErrTimeout;
        case httplib::Error::Read:
        case httplib::Error::Write:
            // A kept-alive connection the switch had closed: once more, fresh.
            if (resendable && reused && attempt == 0 && watch.handedOut == 0)
                continue;
            return error == httplib::Error::Write ? sdk::kErrConnect : sdk::kErrAnswerMalformed;
        default:
            return sdk::kErrAnswerMalformed;
        }
    }
}

}  // namespace hcnetsdk
