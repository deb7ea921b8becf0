// One HTTP/1.1 request and its answer over WinHTTP, with the library's
// time-outs. Knows nothing of authentication beyond carrying the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hcnetsdk {

// Time-outs in milliseconds: an unreachable or silent switch never holds the
// caller for long.
constexpr int kResolveTimeoutMs = 3000;
constexpr int kConnectTimeoutMs = 3000;
constexpr int kSendTimeoutMs = 5000;
constexpr int kReceiveTimeoutMs = 5000;

struct HttpRequest {
    std::wstring_view host;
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
    // Opens the WinHTTP session and sets the time-outs. False on failure.
    bool Open();
    // Closes the session; requests made afterwards fail.
    void Close();

    // Sends one request and reads the answer, keeping at most `bodyLimit`
    // bytes of its body. Returns an ErrorCode: kErrNone when an answer with
    // a status arrived (whatever the status), otherwise why not.
    uint32_t Send(const HttpRequest& request, size_t bodyLimit, HttpResponse& response);

private:
    void* session_ = nullptr;  // HINTERNET
};

}  // namespace hcnetsdk
