// The request text of NET_DVR_STDXMLConfig, "METHOD /path?query", split into
// what goes on the HTTP request line.
#pragma once

#include <cstddef>
#include <string_view>

namespace hcnetsdk {

constexpr size_t kMaxRequestText = 2048;  // bytes
constexpr size_t kMaxRequestBody = 1024 * 1024;

struct RequestLine {
    std::string_view method;  // GET, PUT, POST or DELETE
    std::string_view target;  // starts with '/'
};

// Accepts exactly: one of the four methods, one space, then a target of
// printable ASCII without spaces, quotes, backslashes or '#', starting with
// '/', the whole at most kMaxRequestText bytes. False otherwise.
bool ParseRequestLine(std::string_view text, RequestLine& out);

}  // namespace hcnetsdk
