// One Digest-authenticated request to a switch: reuses the login's last
// nonce, answers a new challenge when the switch asks for one, and retries
// once on a stale nonce.
#pragma once

#include "HttpTransport.h"
#include "LoginTable.h"

#include <string>
#include <string_view>

namespace hcnetsdk {

struct ExchangeRequest {
    std::string_view method;
    std::string_view target;
    std::string_view body;
    size_t answerLimit = 0;  // bytes of the answer's body to keep
};

// Returns kErrNone when the switch answered (the caller judges the status in
// `response`), or the code of the transport failure, or kErrAuthUnsupported
// when a request that carried no credentials was answered 401 with no
// challenge this library can answer; `offered` then names what the switch
// asked for (see ParseDigestChallenges), possibly empty. `state` is the
// login's digest state on entry; on return it holds the challenge to reuse
// next. Every request it sends ends by `deadline`.
uint32_t AuthenticatedExchange(HttpSession& http, const DeviceTarget& target, DigestState& state,
                               const ExchangeRequest& request, Clock::time_point deadline, HttpResponse& response,
                               std::string& offered);

// The code for an answer's HTTP status: kErrNone for 2xx, kErrWrongLogin for
// 401, kErrDeviceRefused otherwise.
uint32_t StatusCode(uint32_t httpStatus);

}  // namespace hcnetsdk
