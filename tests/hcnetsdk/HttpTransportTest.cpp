// HttpSession against a small HTTP server in this process on
// 127.0.0.38:9100 (nothing listens on 127.0.0.38:9101): how many connections
// the requests take and how many client objects the session makes. A client
// object destroyed leaves a block of the heap behind (HttpTransport.cpp), so
// a session must make one per switch, however often connections close or
// requests fail.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ErrorTable.h"
#include "HttpTransport.h"

namespace {

constexpr const char* kServerAddress = "127.0.0.38";
constexpr uint16_t kServerPort = 9100;
constexpr uint16_t kNobodyPort = 9101;

// Answers every request "200 ok", keeping the connection open unless
// `closeEach`; counts the connections it accepted.
class TinyServer {
public:
    explicit TinyServer(bool closeEach) : closeEach_(closeEach)
    {
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(kServerPort);
        inet_pton(AF_INET, kServerAddress, &address.sin_addr);
        BOOL reuse = TRUE;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof(reuse));
        listening_ = bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                     listen(listener_, 16) == 0;
        if (listening_)
            thread_ = std::thread([this] { Serve(); });
    }
    ~TinyServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        for (auto& open : open_)
            closesocket(open.first);
        closesocket(listener_);
    }
    bool Listening() const { return listening_; }
    int Accepted() const { return accepted_; }

private:
    void Serve()
    {
        while (!stop_) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(listener_, &readable);
            for (auto& open : open_)
                FD_SET(open.first, &readable);
            timeval tick{0, 50 * 1000};
            if (select(0, &readable, nullptr, nullptr, &tick) <= 0)
                continue;
            if (FD_ISSET(listener_, &readable)) {
                SOCKET s = accept(listener_, nullptr, nullptr);
                if (s != INVALID_SOCKET) {
                    open_[s];
                    ++accepted_;
                }
            }
            std::vector<SOCKET> closed;
            for (auto& open : open_) {
                if (FD_ISSET(open.first, &readable) && !Read(open.first, open.second))
                    closed.push_back(open.first);
            }
            for (SOCKET s : closed) {
                closesocket(s);
                open_.erase(s);
            }
        }
    }

    // False when the connection is to be closed.
    bool Read(SOCKET s, std::string& pending)
    {
        char buffer[4096];
        const int got = recv(s, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return false;
        pending.append(buffer, static_cast<size_t>(got));
        for (;;) {
            const size_t end = pending.find("\r\n\r\n");
            if (end == std::string::npos)
                return true;
            size_t length = 0;
            const size_t field = pending.find("Content-Length: ");
            if (field != std::string::npos && field < end)
                length = std::stoul(pending.substr(field + 16));
            if (pending.size() < end + 4 + length)
                return true;
            pending.erase(0, end + 4 + length);
            const std::string answer = std::string("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n") +
                                       (closeEach_ ? "Connection: close\r\n" : "") + "\r\nok";
            send(s, answer.data(), static_cast<int>(answer.size()), 0);
            if (closeEach_)
                return false;
        }
    }

    const bool closeEach_;
    SOCKET listener_ = INVALID_SOCKET;
    bool listening_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::map<SOCKET, std::string> open_;  // the server thread's only
    std::thread thread_;
};

struct WinsockTest : testing::Test {
    void SetUp() override
    {
        WSADATA data{};
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override { WSACleanup(); }
};

// One request: method and the port it goes to.
struct Step {
    const char* method;
    uint16_t port;
};

struct SessionCase {
    const char* name;
    bool closeEach;           // the server closes the connection after each answer
    std::vector<Step> steps;  // sent in order, each repeated `repeat` times
    int repeat;
    int connections;  // the server accepted
    size_t clients;   // the session made
};

void PrintTo(const SessionCase& c, std::ostream* out)
{
    *out << c.name;
}

class SessionTest : public WinsockTest, public testing::WithParamInterface<SessionCase> {};

TEST_P(SessionTest, MakesOneClientPerSwitchWhateverItsConnectionsDo)
{
    const SessionCase& c = GetParam();
    TinyServer server(c.closeEach);
    ASSERT_TRUE(server.Listening()) << "cannot listen on " << kServerAddress << ":" << kServerPort;
    hcnetsdk::HttpSession session;
    ASSERT_TRUE(session.Open());
    for (const Step& step : c.steps) {
        for (int i = 0; i < c.repeat; ++i) {
            hcnetsdk::HttpRequest rq;
            rq.host = kServerAddress;
            rq.port = step.port;
            rq.method = step.method;
            rq.target = "/ISAPI/Transfers/Switches/workState/portState/1";
            rq.body = std::string(step.method) == "PUT" ? "{\"id\":1}" : "";
            hcnetsdk::HttpResponse response;
            const uint32_t code = session.Send(rq, 1024, hcnetsdk::Clock::now() + std::chrono::seconds(5), response);
            if (step.port == kServerPort) {
                ASSERT_EQ(code, sdk::kErrNone) << step.method << " #" << i;
                EXPECT_EQ(response.status, 200u);
                EXPECT_EQ(response.body, "ok");
            } else {
                EXPECT_EQ(code, sdk::kErrConnect) << step.method << " #" << i;
            }
        }
    }
    EXPECT_EQ(server.Accepted(), c.connections);
    EXPECT_EQ(session.ClientsMade(), c.clients);
}

const SessionCase kSessionCases[] = {
    {"KeptAliveConnectionServesEveryGet", false, {{"GET", kServerPort}}, 10, 1, 1},
    {"ClosedConnectionsStillOneClient", true, {{"GET", kServerPort}}, 10, 10, 1},
    // A PUT never goes out on a connection kept from before; the GET after
    // it takes the PUT's connection.
    {"PutOnAFreshConnectionSameClient",
     false,
     {{"GET", kServerPort}, {"PUT", kServerPort}, {"GET", kServerPort}},
     1,
     2,
     1},
    {"FailedRequestsStillOneClient", false, {{"GET", kNobodyPort}}, 5, 0, 1},
    {"TwoSwitchesTwoClients", false, {{"GET", kServerPort}, {"GET", kNobodyPort}, {"GET", kServerPort}}, 3, 1, 2},
};

INSTANTIATE_TEST_SUITE_P(Connections, SessionTest, testing::ValuesIn(kSessionCases),
                         [](const testing::TestParamInfo<SessionCase>& i) { return std::string(i.param.name); });

}  // namespace
