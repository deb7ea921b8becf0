// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include "MetricsServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "ConnectionGuard.h"
#include "MetricsText.h"
#include "ScopedSocket.h"

namespace agent {

namespace {

using base::ScopedSocket;

// Connections accepted in one round: a flood of connects cannot keep the
// loop from the requests already there.
constexpr int kAcceptsPerRound = 64;

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool SetNonBlocking(SOCKET s)
{
    u_long on = 1;
    return ioctlsocket(s, FIONBIO, &on) == 0;
}

struct Connection {
    Connection(ScopedSocket s, int64_t nowMs) : socket(std::move(s)), clock(nowMs) {}

    ScopedSocket socket;
    CConnectionClock clock;
    std::string in;   // the request head being read, never more than the head limit
    std::string out;  // the answer being written
    size_t written = 0;
    bool closeAfter = false;
    bool closed = false;
};

// Closes (by destroying) the connections `which` picks.
template <typename Which> void RemoveIf(std::vector<std::unique_ptr<Connection>>& connections, Which which)
{
    connections.erase(std::remove_if(connections.begin(), connections.end(),
                                     [&](const std::unique_ptr<Connection>& c) { return which(*c); }),
                      connections.end());
}

}  // namespace

struct CMetricsServer::Impl {
    std::vector<Page> pages;
    EndpointLimits limits;
    ScopedSocket listener;
    // A UDP socket on 127.0.0.1 that Stop() sends a byte to: it wakes the
    // loop's one wait, which otherwise lasts until the nearest deadline.
    ScopedSocket wake;
    sockaddr_in wakeAddress{};
    std::atomic<bool> stopping{false};
    std::vector<std::unique_ptr<Connection>> connections;

    bool Open(const std::string& address, int port);
    void Run();
    void Accept(int64_t now);
    void Read(Connection& c, int64_t now);
    void Write(Connection& c, int64_t now);
    void AnswerIfComplete(Connection& c, int64_t now);
    void StartAnswer(Connection& c, Answer answer, int64_t now);
    void Expire(Connection& c, int64_t now);
};

CMetricsServer::CMetricsServer(Source source)
    : CMetricsServer(std::vector<Page>{Page{"/metrics", kMetricsContentType, std::move(source), {}}})
{
}

CMetricsServer::CMetricsServer(std::vector<Page> pages) : m_impl(std::make_unique<Impl>())
{
    m_impl->pages = std::move(pages);
}

CMetricsServer::~CMetricsServer()
{
    Stop();
}

bool CMetricsServer::Start(const std::string& address, int port)
{
    if (!m_impl->Open(address, port))
        return false;
    m_thread = std::thread([this]() { m_impl->Run(); });
    return true;
}

void CMetricsServer::Stop()
{
    if (!m_thread.joinable())
        return;
    m_impl->stopping = true;
    const char byte = 0;
    sendto(m_impl->wake.get(), &byte, 1, 0, reinterpret_cast<const sockaddr*>(&m_impl->wakeAddress),
           sizeof(m_impl->wakeAddress));
    m_thread.join();
    m_impl->connections.clear();
    m_impl->listener.reset();
    m_impl->wake.reset();
}

bool CMetricsServer::Impl::Open(const std::string& address, int port)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<u_short>(port));
    if (port <= 0 || port > 65535 || inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1)
        return false;
    ScopedSocket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!s)
        return false;
    // No other program may bind the same address beside the agent.
    BOOL exclusive = TRUE;
    setsockopt(s.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof(exclusive));
    if (bind(s.get(), reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 ||
        listen(s.get(), SOMAXCONN) != 0 || !SetNonBlocking(s.get()))
        return false;

    ScopedSocket w(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(loopback);
    if (!w || bind(w.get(), reinterpret_cast<const sockaddr*>(&loopback), sizeof(loopback)) != 0 ||
        getsockname(w.get(), reinterpret_cast<sockaddr*>(&loopback), &length) != 0 || !SetNonBlocking(w.get()))
        return false;
    listener = std::move(s);
    wake = std::move(w);
    wakeAddress = loopback;
    return true;
}

void CMetricsServer::Impl::Run()
{
    std::vector<WSAPOLLFD> polled;
    while (!stopping) {
        int64_t now = NowMs();
        polled.clear();
        polled.push_back(WSAPOLLFD{listener.get(), POLLRDNORM, 0});
        polled.push_back(WSAPOLLFD{wake.get(), POLLRDNORM, 0});
        // The wait ends at the nearest deadline: an idle endpoint with no
        // connection waits until a client or Stop() wakes it.
        int64_t nearest = -1;
        for (const auto& c : connections) {
            const bool writing = c->clock.Phase() == ConnectionPhase::kWriting;
            polled.push_back(WSAPOLLFD{c->socket.get(), static_cast<SHORT>(writing ? POLLWRNORM : POLLRDNORM), 0});
            const int64_t deadline = c->clock.DeadlineMs(limits);
            if (nearest < 0 || deadline < nearest)
                nearest = deadline;
        }
        const int timeout = nearest < 0 ? -1 : static_cast<int>(nearest > now ? nearest - now : 0);
        if (WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), timeout) == SOCKET_ERROR) {
            // Not expected with valid sockets; a pause keeps a lasting
            // failure from spinning.
            Sleep(100);
            continue;
        }
        now = NowMs();
        if (polled[1].revents != 0) {
            char drained[16];
            while (recv(wake.get(), drained, sizeof(drained), 0) > 0) {
            }
        }
        for (size_t i = 0; i < connections.size(); ++i) {
            Connection& c = *connections[i];
            const SHORT events = polled[i + 2].revents;
            if (events == 0)
                continue;
            if (c.clock.Phase() == ConnectionPhase::kWriting)
                Write(c, now);
            else
                Read(c, now);
        }
        for (const auto& c : connections)
            if (!c->closed && now >= c->clock.DeadlineMs(limits))
                Expire(*c, now);
        RemoveIf(connections, [](const Connection& c) { return c.closed; });
        if (polled[0].revents != 0)
            Accept(now);
    }
}

void CMetricsServer::Impl::Accept(int64_t now)
{
    for (int i = 0; i < kAcceptsPerRound; ++i) {
        ScopedSocket s(accept(listener.get(), nullptr, nullptr));
        if (!s)
            return;  // none waiting (or a failed one: the listener stays)
        if (!SetNonBlocking(s.get()))
            continue;
        if (connections.size() >= limits.maxConnections) {
            // Full: the connection that has waited longest gives way; when
            // every one is being answered, the newcomer is turned away.
            Connection* victim = nullptr;
            for (const auto& c : connections)
                if (c->clock.Evictable() && (victim == nullptr || c->clock.EvictBefore(victim->clock)))
                    victim = c.get();
            if (victim == nullptr)
                continue;
            RemoveIf(connections, [victim](const Connection& c) { return &c == victim; });
        }
        connections.push_back(std::make_unique<Connection>(std::move(s), now));
    }
}

void CMetricsServer::Impl::Read(Connection& c, int64_t now)
{
    char buffer[4096];
    const bool dropping = c.clock.Phase() == ConnectionPhase::kClosing;
    // The head is read only up to its limit: what a client sends beyond it
    // stays with the system until the head is answered.
    const size_t room = dropping ? sizeof(buffer) : limits.head.maxBytes - std::min(c.in.size(), limits.head.maxBytes);
    if (room == 0) {
        AnswerIfComplete(c, now);  // a full head is answered before anything more is read
        return;
    }
    const int got = recv(c.socket.get(), buffer, static_cast<int>(room < sizeof(buffer) ? room : sizeof(buffer)), 0);
    if (got == 0 || (got < 0 && WSAGetLastError() != WSAEWOULDBLOCK)) {
        c.closed = true;  // the client closed or reset
        return;
    }
    if (got < 0 || dropping)
        return;
    c.in.append(buffer, static_cast<size_t>(got));
    c.clock.BytesArrived(now);
    // A head can only have ended, or gone over its limit, with a line end or
    // at the limit: most trickled bytes need no reading of the head.
    const std::string_view added(buffer, static_cast<size_t>(got));
    if (added.find('\n') != std::string_view::npos || c.in.size() >= limits.head.maxBytes)
        AnswerIfComplete(c, now);
}

void CMetricsServer::Impl::AnswerIfComplete(Connection& c, int64_t now)
{
    const RequestHead head = ReadRequestHead(c.in, limits.head);
    if (head.state == HeadState::kIncomplete)
        return;
    if (head.state == HeadState::kComplete)
        c.in.erase(0, head.length);  // a next request sent at once stays for later
    else
        c.in.clear();
    StartAnswer(c, AnswerRequest(head, pages), now);
}

void CMetricsServer::Impl::StartAnswer(Connection& c, Answer answer, int64_t now)
{
    c.out = std::move(answer.bytes);
    c.written = 0;
    c.closeAfter = answer.close;
    c.clock.AnswerStarted(now);
    Write(c, now);  // most answers fit in the socket's buffer at once
}

void CMetricsServer::Impl::Write(Connection& c, int64_t now)
{
    while (c.written < c.out.size()) {
        const size_t left = c.out.size() - c.written;
        const int sent =
            send(c.socket.get(), c.out.data() + c.written, static_cast<int>(left < 65536 ? left : 65536), 0);
        if (sent < 0) {
            if (WSAGetLastError() != WSAEWOULDBLOCK)
                c.closed = true;
            return;
        }
        c.written += static_cast<size_t>(sent);
    }
    std::string().swap(c.out);  // an idle connection keeps no copy of the text
    if (c.closeAfter) {
        // Closed for sending, then the client's bytes dropped for a while: a
        // close with unread bytes would reset the connection, and the client
        // could lose the answer before reading it.
        shutdown(c.socket.get(), SD_SEND);
        std::string().swap(c.in);
        c.clock.AnswerWritten(false, now);
        return;
    }
    c.clock.AnswerWritten(true, now);
    if (c.in.empty()) {
        std::string().swap(c.in);
        return;
    }
    c.clock.BytesArrived(now);
    AnswerIfComplete(c, now);
}

void CMetricsServer::Impl::Expire(Connection& c, int64_t now)
{
    // A head begun and not ended in time is told so; a connection that said
    // nothing, an answer not taken or a linger over is just closed.
    if (c.clock.Phase() == ConnectionPhase::kHead && !c.in.empty()) {
        c.in.clear();
        StartAnswer(c, TimedOutAnswer(), now);
        return;
    }
    c.closed = true;
}

}  // namespace agent
