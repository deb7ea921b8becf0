#include "HttpTransport.h"

#include "ErrorTable.h"

#include <windows.h>
#include <winhttp.h>

namespace hcnetsdk {
namespace {

// At most this many WWW-Authenticate headers are read from one answer.
constexpr DWORD kMaxChallengeHeaders = 8;
constexpr DWORD kReadChunk = 8192;

class Handle {
public:
    explicit Handle(HINTERNET h) : h_(h) {}
    ~Handle()
    {
        if (h_) WinHttpCloseHandle(h_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HINTERNET get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HINTERNET h_;
};

std::wstring Widen(std::string_view ascii)
{
    std::wstring w;
    w.reserve(ascii.size());
    for (char c : ascii) w.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return w;
}

// What a WinHTTP failure means for the caller. Before an answer has started
// to arrive a failure means the switch could not be reached; afterwards that
// the answer broke off.
uint32_t MapError(DWORD error, bool answerStarted)
{
    switch (error) {
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:  // Wine passes the socket's own code on
        return kErrTimeout;
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        return kErrConnect;
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
    case ERROR_WINHTTP_HEADER_NOT_FOUND:
        return kErrAnswerMalformed;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return kErrInternal;
    default:
        return answerStarted ? kErrAnswerMalformed : kErrConnect;
    }
}

bool QueryNumber(HINTERNET request, DWORD query, DWORD& value)
{
    DWORD size = sizeof value;
    return WinHttpQueryHeaders(request, query | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                               &value, &size, WINHTTP_NO_HEADER_INDEX) != FALSE;
}

// Every WWW-Authenticate header, as ASCII bytes; over-long ones are skipped.
void ReadChallenges(HINTERNET request, std::vector<std::string>& out)
{
    for (DWORD index = 0; index < kMaxChallengeHeaders;) {
        DWORD current = index;
        DWORD size = 0;
        WinHttpQueryHeaders(request, WINHTTP_QUERY_WWW_AUTHENTICATE, WINHTTP_HEADER_NAME_BY_INDEX,
                            WINHTTP_NO_OUTPUT_BUFFER, &size, &current);
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return;  // no (more) such header
        std::wstring value;
        if (size / sizeof(wchar_t) <= 2 * 8192) {  // the parser takes 8 KB; leave room
            value.resize(size / sizeof(wchar_t) + 1);
            current = index;
            DWORD got = static_cast<DWORD>(value.size() * sizeof(wchar_t));
            if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_WWW_AUTHENTICATE, WINHTTP_HEADER_NAME_BY_INDEX,
                                     &value[0], &got, &current)) {
                return;
            }
            value.resize(got / sizeof(wchar_t));
            std::string bytes;
            bytes.reserve(value.size());
            for (wchar_t c : value) bytes.push_back(c < 0x80 ? static_cast<char>(c) : '\x7F');
            out.push_back(std::move(bytes));
        }
        ++index;
    }
}

}  // namespace

bool HttpSession::Open()
{
    if (session_) return true;
    HINTERNET s = WinHttpOpen(L"Zentrova-HCNetSDK/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0);
    if (!s) return false;
    if (!WinHttpSetTimeouts(s, kResolveTimeoutMs, kConnectTimeoutMs, kSendTimeoutMs, kReceiveTimeoutMs)) {
        WinHttpCloseHandle(s);
        return false;
    }
    session_ = s;
    return true;
}

void HttpSession::Close()
{
    if (session_) WinHttpCloseHandle(static_cast<HINTERNET>(session_));
    session_ = nullptr;
}

uint32_t HttpSession::Send(const HttpRequest& rq, size_t bodyLimit, HttpResponse& response)
{
    response = HttpResponse{};
    if (!session_) return kErrNotStarted;
    const std::wstring host(rq.host);
    Handle connection(WinHttpConnect(static_cast<HINTERNET>(session_), host.c_str(), rq.port, 0));
    if (!connection) return MapError(GetLastError(), false);

    // The target goes out exactly as given: the Digest response covers it.
    const std::wstring method = Widen(rq.method);
    const std::wstring target = Widen(rq.target);
    Handle request(WinHttpOpenRequest(connection.get(), method.c_str(), target.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY));
    if (!request) return MapError(GetLastError(), false);

    // A switch's answer is taken as it is: no redirects, no cookies, no
    // credentials of WinHTTP's own.
    DWORD features = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features);
    // The wait for the answer's headers has a time-out of its own (90 s by
    // default on Windows, 21 s in Wine); WinHttpSetTimeouts does not set it.
    DWORD headerTimeout = kReceiveTimeoutMs;
    if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headerTimeout,
                          sizeof headerTimeout)) {
        return kErrInternal;
    }

    std::wstring headers;
    if (!rq.authorization.empty()) headers += L"Authorization: " + Widen(rq.authorization) + L"\r\n";
    if (!rq.body.empty()) {
        headers += rq.body.front() == '{' ? L"Content-Type: application/json\r\n"
                                          : L"Content-Type: application/xml\r\n";
    }
    if (!headers.empty() &&
        !WinHttpAddRequestHeaders(request.get(), headers.c_str(), static_cast<DWORD>(-1),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
        return kErrInternal;
    }

    const DWORD bodySize = static_cast<DWORD>(rq.body.size());
    LPVOID bodyData = rq.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(rq.body.data());
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, bodyData, bodySize, bodySize, 0)) {
        return MapError(GetLastError(), false);
    }
    if (!WinHttpReceiveResponse(request.get(), nullptr)) return MapError(GetLastError(), false);

    DWORD status = 0;
    if (!QueryNumber(request.get(), WINHTTP_QUERY_STATUS_CODE, status)) return kErrAnswerMalformed;
    response.status = status;
    if (status == 401) ReadChallenges(request.get(), response.challenges);

    DWORD contentLength = 0;
    const bool hasLength = QueryNumber(request.get(), WINHTTP_QUERY_CONTENT_LENGTH, contentLength);

    char chunk[kReadChunk];
    size_t received = 0;
    for (;;) {
        DWORD got = 0;
        if (!WinHttpReadData(request.get(), chunk, sizeof chunk, &got)) return MapError(GetLastError(), true);
        if (got == 0) break;
        received += got;
        const size_t room = bodyLimit - response.body.size();
        if (got > room) {
            response.body.append(chunk, room);
            response.bodyTooLarge = true;
            break;  // closing the request drops the rest
        }
        response.body.append(chunk, got);
    }
    // An answer that ends before its announced length broke off on the way
    // (Wine's WinHttpReadData reports such an end as a normal one).
    if (!response.bodyTooLarge && hasLength && received != contentLength) return kErrAnswerMalformed;
    return kErrNone;
}

}  // namespace hcnetsdk
