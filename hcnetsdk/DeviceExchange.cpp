#include "DeviceExchange.h"

#include "Digest.h"
#include "ErrorTable.h"

#include <string>
#include <vector>

namespace hcnetsdk {

uint32_t AuthenticatedExchange(HttpSession& http, const DeviceTarget& target, DigestState& state,
                               const ExchangeRequest& rq, Clock::time_point deadline, HttpResponse& response,
                               std::string& offered)
{
    offered.clear();
    // A stored challenge is tried first; a 401 to it asks for a fresh one.
    // A fresh challenge is retried once more only when the switch says its
    // nonce went stale. So at most three requests go out.
    bool usingStored = state.hasChallenge;
    bool staleRetried = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string authorization;
        if (state.hasChallenge) {
            const std::string cnonce = NewClientNonce();
            if (cnonce.empty())
                return sdk::kErrInternal;
            DigestInput in;
            in.user = target.user;
            in.password = target.password.View();
            in.method = rq.method;
            in.uri = rq.target;
            in.cnonce = cnonce;
            in.nc = state.nc;
            authorization = DigestAuthorization(state.challenge, in);
            if (authorization.empty())
                return sdk::kErrInternal;
        }

        HttpRequest hr;
        hr.host = target.host;
        hr.port = target.port;
        hr.method = rq.method;
        hr.target = rq.target;
        hr.body = rq.body;
        hr.authorization = authorization;
        const uint32_t sent = http.Send(hr, rq.answerLimit, deadline, response);
        if (sent != sdk::kErrNone)
            return sent;
        if (response.status != 401)
            return sdk::kErrNone;
        // Its end was not read, so its challenge is not answered either.
        if (response.bodyTooLarge)
            return sdk::kErrAnswerTooLarge;

        std::vector<DigestChallenge> challenges;
        std::string unusable;
        for (const std::string& header : response.challenges)
            ParseDigestChallenges(header, challenges, &unusable);
        const DigestChallenge* chosen = ChooseDigestChallenge(challenges);
        if (!chosen) {
            state.hasChallenge = false;
            state.changed = true;
            // Without credentials sent, the 401 says nothing about them: the
            // switch wants an authentication this library cannot give.
            if (authorization.empty()) {
                offered = unusable;
                return sdk::kErrAuthUnsupported;
            }
            // A digest answer was refused and nothing else can be tried: the
            // 401 stands.
            return sdk::kErrNone;
        }
        bool retry;
        if (!state.hasChallenge || usingStored) {
            retry = true;  // first challenge of this request, or the stored nonce was refused
        } else if (chosen->stale && !staleRetried) {
            staleRetried = true;
            retry = true;
        } else {
            retry = false;  // the credentials themselves were refused
        }
        state.hasChallenge = true;
        state.challenge = *chosen;
        state.nc = 1;
        state.changed = true;
        usingStored = false;
        if (!retry)
            return sdk::kErrNone;
    }
    return sdk::kErrNone;  // the last answer (a 401) stands
}

uint32_t StatusCode(uint32_t httpStatus)
{
    if (httpStatus >= 200 && httpStatus < 300)
        return sdk::kErrNone;
    if (httpStatus == 401)
        return sdk::kErrWrongLogin;
    return sdk::kErrDeviceRefused;
}

}  // namespace hcnetsdk
