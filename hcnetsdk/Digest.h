// HTTP Digest access authentication (RFC 7616, qop "auth"): reading the
// switch's WWW-Authenticate challenges and computing the Authorization header.
// Free of any HTTP transport, so it can be tested on its own; hashes and
// random numbers come from CNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hcnetsdk {

enum class DigestAlgorithm { Md5, Md5Sess, Sha256, Sha256Sess };

struct DigestChallenge {
    DigestAlgorithm algorithm = DigestAlgorithm::Md5;
    std::string realm;
    std::string nonce;
    std::string opaque;
    bool hasOpaque = false;
    bool stale = false;
    bool userhash = false;
};

// Bounds on what the parser accepts from the network.
constexpr size_t kMaxChallengeHeader = 8192;  // one header value, bytes
constexpr size_t kMaxParamValue = 512;        // one parameter value, bytes
constexpr size_t kMaxParams = 32;             // parameters in one challenge
constexpr size_t kMaxOfferedText = 48;        // the list of unusable challenges, bytes

// Reads one WWW-Authenticate header value, which may hold several challenges,
// and appends every usable Digest challenge to `out`: qop offering "auth", a
// known algorithm, realm and nonce present, no duplicated parameter, values
// within kMaxParamValue and free of control characters (bytes 0x80-0xFF are
// kept as sent). Other schemes are skipped. Parsing stops at the first syntax
// error, keeping the challenges read before it.
// When `offered` is given, every challenge that cannot be answered adds its
// name to it: the scheme ("Basic"), or for Digest with an unknown algorithm
// "Digest" and the algorithm ("Digest SHA-512-256"); separated by ", ",
// printable ASCII only, whole names while the list fits kMaxOfferedText.
void ParseDigestChallenges(std::string_view header, std::vector<DigestChallenge>& out, std::string* offered = nullptr);

// The challenge to answer: SHA-256 before MD5, otherwise the first one.
// Null when the list is empty.
const DigestChallenge* ChooseDigestChallenge(const std::vector<DigestChallenge>& challenges);

// What the client adds to a challenge. User and password are UTF-8.
struct DigestInput {
    std::string_view user;
    std::string_view password;
    std::string_view method;  // "GET", "PUT", ...
    std::string_view uri;     // request target as sent: "/path?query"
    std::string_view cnonce;
    uint32_t nc = 1;
};

// The "response" value in lower-case hex; empty if hashing failed.
std::string DigestResponse(const DigestChallenge& challenge, const DigestInput& input);

// The whole Authorization header value ("Digest username=..., ..."), plain
// ASCII; empty if hashing failed.
std::string DigestAuthorization(const DigestChallenge& challenge, const DigestInput& input);

// A fresh client nonce: 32 hex digits from the system's random generator;
// empty on failure.
std::string NewClientNonce();

// Overwrites a string's bytes before it is released (for secrets).
void WipeString(std::string& s);

}  // namespace hcnetsdk
