// A character of an HTTP token (RFC 9110, "tchar"): the request's method and
// field names the agent's endpoint reads, the authentication scheme and
// parameter names the device library reads. Header-only, no Windows.
#pragma once

namespace http_token {

inline bool IsTokenChar(char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
        return true;
    default:
        return false;
    }
}

}  // namespace http_token
