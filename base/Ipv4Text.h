// The one rule for an IPv4 address written by a person (a setting, an
// option): four decimal parts 0-255 joined by dots, no sign, no space, no
// leading zero (a "010" part could be read as octal elsewhere).
#pragma once

#include <cstdint>
#include <string_view>

namespace base {

// True when `text` is such an address; its value (the first part in the high
// byte) goes to *address when given.
bool ParseDottedIpv4(std::string_view text, uint32_t* address = nullptr);

}  // namespace base
