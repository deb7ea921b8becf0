/*
 * Splits a request text at its first space into a method and a target. Both results are views into
 * the caller's characters, so that text must outlive them, and a refused text leaves `out` as it
 * was.
 */
#include "RequestText.h"

namespace hcnetsdk {

bool ParseRequestLine(std::string_view text, RequestLine& out)
{
    if (text.empty() || text.size() > kMaxRequestText)
        return false;
    const size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return false;
    const std::string_view method = text.substr(0, space);
    if (method != "GET" && method != "PUT" && method != "POST" && method != "DELETE")
        return false;
    const std::string_view target = text.substr(space + 1);
    if (target.empty() || target.front() != '/')
        return false;
    // 0x20 is in the refused range, so a second space fails here.
    for (char ch : target) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\\' || c == '#')
            return false;
    }
    out.method = method;
    out.target = target;
    return true;
}

}  // namespace hcnetsdk
