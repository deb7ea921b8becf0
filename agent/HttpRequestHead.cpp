#include "HttpRequestHead.h"

#include <cstdint>

#include "HttpToken.h"

namespace agent {

namespace {

bool IsToken(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!http_token::IsTokenChar(c))
            return false;
    return true;
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameWord(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

std::string_view TrimSpaces(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A field value holds visible characters, spaces and tabs only: a control
// character (a lone CR among them) could split the line for another reader.
bool IsFieldValue(std::string_view value)
{
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

RequestHead Refused(HeadState state, const char* problem)
{
    RequestHead head;
    head.state = state;
    head.problem = problem;
    return head;
}

// The request target: origin form (/path?query), absolute form
// (http://host/path, which a server must take) or the asterisk form. Only
// visible ASCII; the path is what comes before the query.
bool ReadTarget(std::string_view target, std::string& path)
{
    if (target.empty())
        return false;
    for (char c : target) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f)
            return false;
    }
    if (target == "*") {
        path = "*";
        return true;
    }
    if (target.front() != '/') {
        size_t scheme = target.find("://");
        if (scheme == std::string_view::npos ||
            !(SameWord(target.substr(0, scheme), "http") || SameWord(target.substr(0, scheme), "https")))
            return false;
        std::string_view rest = target.substr(scheme + 3);
        size_t slash = rest.find_first_of("/?");
        if (slash == 0 || rest.empty())
            return false;  // no host
        if (slash == std::string_view::npos || rest[slash] == '?') {
            path = "/";
            return true;
        }
        target = rest.substr(slash);
    }
    path.assign(target.substr(0, target.find('?')));
    return true;
}

// "HTTP/1.1" gives major 1 and minor 1; false when it is not an HTTP version.
bool ReadVersion(std::string_view text, int& major, int& minor)
{
    if (text.size() != 8 || text.substr(0, 5) != "HTTP/" || text[6] != '.' || text[5] < '0' || text[5] > '9' ||
        text[7] < '0' || text[7] > '9')
        return false;
    major = text[5] - '0';
    minor = text[7] - '0';
    return true;
}

// A Content-Length value: digits only, no sign, no list, small enough to be
// a length at all.
bool ReadContentLength(std::string_view text, uint64_t& length)
{
    if (text.empty() || text.size() > 18)
        return false;
    length = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        length = length * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

// Each token of a Connection list, compared without regard to case.
void ReadConnectionTokens(std::string_view value, bool& close, bool& keepAlive)
{
    while (!value.empty()) {
        size_t comma = value.find(',');
        std::string_view token = TrimSpaces(value.substr(0, comma));
        if (SameWord(token, "close"))
            close = true;
        else if (SameWord(token, "keep-alive"))
            keepAlive = true;
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
}

}  // namespace

RequestHead ReadRequestHead(std::string_view received, const HeadLimits& limits)
{
    // Empty lines before the request line are passed over (clients may send
    // one after a body); they count towards the size.
    size_t pos = 0;
    while (pos < received.size() && (received[pos] == '\r' || received[pos] == '\n'))
        ++pos;

    RequestHead head;
    int major = 0;
    int minor = 0;
    bool requestLineRead = false;
    size_t fields = 0;
    size_t contentLengths = 0;
    uint64_t contentLength = 0;
    bool transferEncoding = false;
    size_t hosts = 0;
    bool connectionClose = false;
    bool connectionKeepAlive = false;

    for (;;) {
        size_t end = received.find('\n', pos);
        if (end == std::string_view::npos || end >= limits.maxBytes) {
            if (received.size() >= limits.maxBytes)
                return Refused(HeadState::kTooLarge, "the request head is too large");
            return head;  // kIncomplete
        }
        std::string_view line = received.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos = end + 1;

        if (!requestLineRead) {
            // method SP target SP version, one space each.
            size_t first = line.find(' ');
            size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
            if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos)
                return Refused(HeadState::kBad, "the request line is not method, target and version");
            std::string_view method = line.substr(0, first);
            if (!IsToken(method))
                return Refused(HeadState::kBad, "the method is not a token");
            if (!ReadTarget(line.substr(first + 1, second - first - 1), head.path))
                return Refused(HeadState::kBad, "the request target is malformed");
            if (!ReadVersion(line.substr(second + 1), major, minor))
                return Refused(HeadState::kBad, "the version is not HTTP/x.y");
            if (major != 1)
                return Refused(HeadState::kVersionRefused, "only HTTP/1.x is served");
            head.method.assign(method);
            requestLineRead = true;
            continue;
        }

        if (line.empty())
            break;  // the end of the head
        if (line.front() == ' ' || line.front() == '\t')
            return Refused(HeadState::kBad, "a folded header line");
        if (++fields > limits.maxFields)
            return Refused(HeadState::kTooLarge, "too many header fields");
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon)))
            return Refused(HeadState::kBad, "a header line without a field name and colon");
        std::string_view name = line.substr(0, colon);
        std::string_view value = TrimSpaces(line.substr(colon + 1));
        if (!IsFieldValue(value))
            return Refused(HeadState::kBad, "a control character in a header value");

        if (SameWord(name, "Content-Length")) {
            if (++contentLengths > 1)
                return Refused(HeadState::kBad, "two Content-Length fields");
            if (!ReadContentLength(value, contentLength))
                return Refused(HeadState::kBad, "Content-Length is not a length");
        } else if (SameWord(name, "Transfer-Encoding")) {
            transferEncoding = true;
        } else if (SameWord(name, "Host")) {
            ++hosts;
        } else if (SameWord(name, "Connection")) {
            ReadConnectionTokens(value, connectionClose, connectionKeepAlive);
        }
    }

    // Framing: a length the two ends could read differently is refused, as
    // is a body where this endpoint reads none.
    if (transferEncoding && contentLengths > 0)
        return Refused(HeadState::kBad, "both Transfer-Encoding and Content-Length");
    if (hosts > 1 || (minor >= 1 && hosts == 0))
        return Refused(HeadState::kBad, "HTTP/1.1 needs exactly one Host field");
    const bool body = transferEncoding || contentLength > 0;
    if (body && (head.method == "GET" || head.method == "HEAD"))
        return Refused(HeadState::kBad, "a body on GET or HEAD");

    head.state = HeadState::kComplete;
    head.length = pos;
    // HTTP/1.1 keeps the connection unless told to close; HTTP/1.0 only when
    // asked. A body is never read: the connection closes after the answer.
    head.keepAlive = !connectionClose && (minor >= 1 || connectionKeepAlive) && !body;
    return head;
}

}  // namespace agent
