// HTTP Digest access authentication, server side (RFC 7616): algorithms
// SHA-256 and MD5, qop=auth, random nonces with a lifetime and a nonce-count
// check against replays.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zentrova::sim {

enum class DigestAlgorithm { kMd5, kSha256 };

// Lower-case hex digest of text with the given algorithm.
std::string DigestHex(DigestAlgorithm alg, const std::string& text);

struct DigestInput {
  DigestAlgorithm algorithm = DigestAlgorithm::kMd5;
  std::string user, realm, password;
  std::string method, uri;
  std::string nonce, nc, cnonce, qop;
};

// The "response" value a client computes for qop=auth.
std::string DigestResponse(const DigestInput& in);

// Splits a comma-separated list of auth-params (name=token or
// name="quoted string") into lower-cased names and unquoted values.
// Returns nothing when the list is malformed or names a parameter twice.
std::optional<std::map<std::string, std::string>> ParseAuthParams(
    const std::string& text);

// Random hex text from the OpenSSL generator.
std::string RandomToken(size_t bytes);

class DigestAuth {
 public:
  struct Config {
    std::string realm;
    std::string user;
    std::string password;
    int64_t nonceLifetimeMs = 60000;
  };
  using TokenSource = std::function<std::string()>;

  enum class Outcome {
    kOk,
    kUnauthorized,  // no or wrong credentials: 401 with a fresh challenge
    kStale,         // right credentials, old or used nonce: 401, stale=true
    kBadRequest,    // malformed Authorization, or its uri is not the request's
  };

  // tokens gives the opaque value once, then one nonce per challenge.
  explicit DigestAuth(
      Config config, TokenSource tokens = [] { return RandomToken(24); });

  // Checks the Authorization header value of a request.
  Outcome Verify(const std::string& method, const std::string& target,
                 const std::string& authorization, int64_t nowMs);

  // WWW-Authenticate values for a 401 answer, SHA-256 first, then MD5, both
  // with one fresh nonce.
  std::vector<std::string> Challenges(bool stale, int64_t nowMs);

  const std::string& Realm() const { return config_.realm; }

 private:
  struct NonceState {
    int64_t issuedMs;
    uint32_t lastNc;
  };
  static constexpr size_t kMaxNonces = 4096;

  Config config_;
  TokenSource tokens_;
  std::string opaque_;
  std::mutex mutex_;
  std::map<std::string, NonceState> nonces_;
};

}  // namespace zentrova::sim
