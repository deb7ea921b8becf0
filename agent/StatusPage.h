// GET /: the agent's status as one HTML page in Japanese, self-contained (no
// file, font or script from anywhere else: sites are often offline), which
// fetches itself again every Interval seconds and puts the new body in place,
// so that the reader's scroll position stays. Problems come first, marked by
// a sign and words as well as colour. Read-only. Plain C++.
#pragma once

#include <string>

#include "StatusReport.h"

namespace agent {

std::string StatusPage(const StatusInput& input);

// The page's Content-Security-Policy: nothing may be loaded from anywhere,
// the page itself may only fetch itself.
constexpr char kStatusPagePolicy[] =
    "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; connect-src 'self'; "
    "img-src data:; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

}  // namespace agent
