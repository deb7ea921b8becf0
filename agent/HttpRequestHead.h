// The head of one HTTP/1.x request read from the bytes a connection has
// received so far, and the endpoint's framing rules: what is answered, what
// is refused (400, 431, 505) and whether the connection may carry another
// request. Plain C++ without Windows headers: the native tree tests it under
// the sanitizers. How long a head may take is the connection guard's
// business, not this reader's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace agent {

struct HeadLimits {
    size_t maxBytes = 0;   // the whole head: leading empty lines, request line, fields, empty line
    size_t maxFields = 0;  // header fields
};

enum class HeadState {
    kIncomplete,      // the head has not ended yet, and is within the limits so far
    kComplete,        // a request to answer
    kBad,             // 400: malformed, or framing the endpoint does not take; close after the answer
    kTooLarge,        // 431: over the size or field limit; close after the answer
    kVersionRefused,  // 505: HTTP, but not 1.x; close after the answer
};

struct RequestHead {
    HeadState state = HeadState::kIncomplete;
    size_t length = 0;         // bytes of the head with its empty line (kComplete); what follows is the next request
    std::string method;        // as sent (methods are case-sensitive)
    std::string path;          // the target's path without its query ("*" for the asterisk form)
    bool keepAlive = false;    // the connection may carry another request after the answer
    const char* problem = "";  // why it is refused, in a few words (never a copy of the client's bytes)
};

// Reads `received` from its start. kIncomplete asks for more bytes; the
// caller never needs to hold more than limits.maxBytes of them.
RequestHead ReadRequestHead(std::string_view received, const HeadLimits& limits);

}  // namespace agent
