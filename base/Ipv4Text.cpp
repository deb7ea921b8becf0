/*
 * Parses strict dotted IPv4 text from left to right, cutting off each part once it is read.
 */
#include "Ipv4Text.h"

namespace base {

bool ParseDottedIpv4(std::string_view text, uint32_t* address)
{
    uint32_t value = 0;
    for (int part = 0; part < 4; ++part) {
        const size_t dot = text.find('.');
        // Parts 0 to 2 need a dot after them, and part 3 must have none.
        if ((part < 3) == (dot == std::string_view::npos))
            return false;  // three dots, no more and no fewer
        const std::string_view digits = text.substr(0, dot);
        if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == '0'))
            return false;
        uint32_t number = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return false;
            number = number * 10 + static_cast<uint32_t>(c - '0');
        }
        if (number > 255)
            return false;
        value = value << 8 | number;
        if (part < 3)
            text.remove_prefix(dot + 1);
    }
    if (address)
        *address = value;
    return true;
}

}  // namespace base
