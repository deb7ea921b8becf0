/*
 * Issues HTTP Digest challenges and checks the answers to them. Challenges records a fresh nonce
 * with its issue time; Verify parses the header, recomputes the response from the configured
 * credentials and only then looks the nonce up and advances its count. The mutex guards the nonce
 * table alone, because the configuration and the opaque value stay unchanged after construction.
 * The token source is called outside that lock, so it must bear concurrent calls if Challenges is
 * called from several threads.
 */
#include "digest_auth.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

namespace zentrova::sim {

namespace {

// High half of each byte first: 0x3f becomes "3f".
std::string ToHex(const unsigned char* data, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

std::string Lower(std::string s) {
  // The unsigned char parameter matters: tolower is undefined for the negative values that a
  // signed char can hold.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return s;
}

// tchar of RFC 7230.
bool IsTokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A user name outside plain ASCII comes as username*=UTF-8''<percent-encoded>.
std::optional<std::string> DecodeExtendedUser(const std::string& value) {
  const std::string prefix = "utf-8''";
  // The charset name is matched in any letter case, and the language part between the quotes must
  // be empty.
  if (value.size() < prefix.size() ||
      Lower(value.substr(0, prefix.size())) != prefix) {
    return std::nullopt;
  }
  std::string out;
  for (size_t i = prefix.size(); i < value.size(); ++i) {
    char c = value[i];
    if (c != '%') {
      out += c;
      continue;
    }
    // Both digits must exist before they are read; a value ending in "%4" is refused.
    if (i + 2 >= value.size() ||
        !std::isxdigit(static_cast<unsigned char>(value[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(value[i + 2]))) {
      return std::nullopt;
    }
    // Yields single bytes, so "%C3%A9" becomes the two bytes of one UTF-8 character.
    out += static_cast<char>(std::stoi(value.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  return out;
}

}  // namespace

std::string DigestHex(DigestAlgorithm alg, const std::string& text) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  const EVP_MD* type =
      alg == DigestAlgorithm::kSha256 ? EVP_sha256() : EVP_md5();
  if (EVP_Digest(text.data(), text.size(), md, &size, type, nullptr) != 1) {
    return std::string();  // never equal to a client's 32 or 64 hex digits
  }
  return ToHex(md, size);
}

std::string DigestResponse(const DigestInput& in) {
  // The inner hashes go into the outer one as lower-case hex text, not as raw bytes; the client
  // does the same, so neither the form nor the order of the fields can change.
  std::string ha1 =
      DigestHex(in.algorithm, in.user + ":" + in.realm + ":" + in.password);
  std::string ha2 = DigestHex(in.algorithm, in.method + ":" + in.uri);
  return DigestHex(in.algorithm, ha1 + ":" + in.nonce + ":" + in.nc + ":" +
                                     in.cnonce + ":" + in.qop + ":" + ha2);
}

std::optional<std::map<std::string, std::string>> ParseAuthParams(
    const std::string& text) {
  // The list realm="a, b", qop=auth gives realm as a, b and qop as auth. Extra commas are skipped,
  // and an empty list gives an empty map rather than a failure, so callers must check for the
  // names they need.
  std::map<std::string, std::string> params;
  size_t i = 0;
  const size_t n = text.size();
  while (true) {
    while (i < n && (IsSpace(text[i]) || text[i] == ',')) ++i;
    if (i == n) break;
    size_t nameStart = i;
    while (i < n && IsTokenChar(text[i])) ++i;
    if (i == nameStart) return std::nullopt;
    std::string name = Lower(text.substr(nameStart, i - nameStart));
    while (i < n && IsSpace(text[i])) ++i;
    if (i == n || text[i] != '=') return std::nullopt;
    ++i;
    while (i < n && IsSpace(text[i])) ++i;
    std::string value;
    if (i < n && text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        char c = text[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\') {
          // A backslash makes the next character literal, so an escaped quote does not end the
          // value; one at the very end is malformed.
          if (i == n) return std::nullopt;
          c = text[i++];
        }
        value += c;
      }
      if (!closed) return std::nullopt;
    } else {
      size_t valueStart = i;
      while (i < n && IsTokenChar(text[i])) ++i;
      // A bare name= is refused, whereas name="" is accepted as an empty value.
      if (i == valueStart) return std::nullopt;
      value = text.substr(valueStart, i - valueStart);
    }
    // emplace does not overwrite, so a repeated name is detected; names are already lower-cased,
    // which makes Realm and realm count as the same one.
    if (!params.emplace(name, value).second) return std::nullopt;
    while (i < n && IsSpace(text[i])) ++i;
    // Without this check, a=b c=d would pass as two parameters.
    if (i < n && text[i] != ',') return std::nullopt;
  }
  return params;
}

// The text is twice as long as the count: 24 bytes give 48 hex digits.
std::string RandomToken(size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  if (RAND_bytes(buf.data(), static_cast<int>(buf.size())) != 1) {
    // Without a working generator nonces would be guessable: better to stop.
    throw std::runtime_error("the OpenSSL random generator failed");
  }
  return ToHex(buf.data(), buf.size());
}

DigestAuth::DigestAuth(Config config, TokenSource tokens)
    : config_(std::move(config)), tokens_(std::move(tokens)) {
  opaque_ = tokens_();
}

DigestAuth::Outcome DigestAuth::Verify(const std::string& method,
                                       const std::string& target,
                                       const std::string& authorization,
                                       int64_t nowMs) {
  // Scheme name, case-insensitive, then the parameters.
  size_t schemeEnd = 0;
  while (schemeEnd < authorization.size() && !IsSpace(authorization[schemeEnd]))
    ++schemeEnd;
  // An empty header has an empty scheme and ends here too, so a request without credentials gets a
  // challenge rather than a 400.
  if (Lower(authorization.substr(0, schemeEnd)) != "digest") {
    return Outcome::kUnauthorized;
  }
  auto parsed = ParseAuthParams(authorization.substr(schemeEnd));
  if (!parsed) return Outcome::kBadRequest;
  const auto& p = *parsed;
  // The pointers lead into the parsed map and stay valid only as long as it does.
  auto get = [&](const char* name) -> const std::string* {
    auto it = p.find(name);
    return it == p.end() ? nullptr : &it->second;
  };
  const std::string* username = get("username");
  std::string extendedUser;
  if (const std::string* extended = get("username*")) {
    auto decoded = DecodeExtendedUser(*extended);
    // Sending both forms of the user name is ambiguous and refused.
    if (username || !decoded) return Outcome::kBadRequest;
    extendedUser = *decoded;
    username = &extendedUser;
  }
  const std::string* realm = get("realm");
  const std::string* nonce = get("nonce");
  const std::string* uri = get("uri");
  const std::string* response = get("response");
  if (!username || !realm || !nonce || !uri || !response) {
    return Outcome::kBadRequest;
  }
  // Only qop=auth is offered; the old form without qop is not accepted.
  const std::string* qop = get("qop");
  if (!qop || *qop != "auth") return Outcome::kUnauthorized;
  const std::string* nc = get("nc");
  const std::string* cnonce = get("cnonce");
  // Exactly eight hex digits, so the conversion below cannot throw and its largest value,
  // ffffffff, fits 32 bits.
  if (!nc || !cnonce || cnonce->empty() || nc->size() != 8 ||
      !std::all_of(nc->begin(), nc->end(),
                   [](unsigned char c) { return std::isxdigit(c); })) {
    return Outcome::kBadRequest;
  }
  // The hash covers the uri the client states; requiring it to equal the real target ties the
  // response to this request.
  if (*uri != target) return Outcome::kBadRequest;

  // RFC 7616 makes MD5 the meaning of a missing algorithm parameter.
  DigestAlgorithm algorithm = DigestAlgorithm::kMd5;
  if (const std::string* alg = get("algorithm")) {
    std::string a = Lower(*alg);
    if (a == "sha-256") {
      algorithm = DigestAlgorithm::kSha256;
    } else if (a != "md5") {
      return Outcome::kUnauthorized;
    }
  }
  if (const std::string* userhash = get("userhash")) {
    // A hashed user name could not match the plain comparison below.
    if (Lower(*userhash) != "false") return Outcome::kUnauthorized;
  }
  if (*username != config_.user || *realm != config_.realm) {
    return Outcome::kUnauthorized;
  }
  const std::string* opaque = get("opaque");
  if (!opaque || *opaque != opaque_) return Outcome::kUnauthorized;

  DigestInput in;
  in.algorithm = algorithm;
  in.user = config_.user;
  in.realm = config_.realm;
  in.password = config_.password;
  in.method = method;
  in.uri = *uri;
  in.nonce = *nonce;
  in.nc = *nc;
  in.cnonce = *cnonce;
  in.qop = *qop;
  const std::string expected = DigestResponse(in);
  const std::string given = Lower(*response);
  // The lengths are compared first because CRYPTO_memcmp reads that many bytes from both sides;
  // its running time does not reveal where they differ.
  if (expected.empty() || given.size() != expected.size() ||
      CRYPTO_memcmp(given.data(), expected.data(), expected.size()) != 0) {
    return Outcome::kUnauthorized;
  }

  // The credentials are right; now the nonce must be ours, young and its
  // count must go forward.
  const uint32_t count = static_cast<uint32_t>(std::stoul(*nc, nullptr, 16));
  std::lock_guard<std::mutex> lock(mutex_);
  // Looked up only after the response matched, so wrong credentials neither learn that a nonce is
  // stale nor use up its count.
  auto it = nonces_.find(*nonce);
  if (it == nonces_.end()) return Outcome::kStale;
  // With a lifetime of 60000, a nonce issued at 1000 works up to 60999 and is stale from 61000.
  if (nowMs - it->second.issuedMs >= config_.nonceLifetimeMs) {
    nonces_.erase(it);
    return Outcome::kStale;
  }
  // Counts may skip but not repeat or go back: after 1 and 5, both 5 and 3 are stale. As lastNc
  // starts at 0, a count of 00000000 is stale as well.
  if (count <= it->second.lastNc) return Outcome::kStale;
  it->second.lastNc = count;
  return Outcome::kOk;
}

std::vector<std::string> DigestAuth::Challenges(bool stale, int64_t nowMs) {
  std::string nonce = tokens_();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Expired nonces are cleared out only when the table is full, which spares the scan on
    // ordinary challenges.
    if (nonces_.size() >= kMaxNonces) {
      for (auto it = nonces_.begin(); it != nonces_.end();) {
        if (nowMs - it->second.issuedMs >= config_.nonceLifetimeMs) {
          it = nonces_.erase(it);
        } else {
          ++it;
        }
      }
    }
    if (nonces_.size() >= kMaxNonces) {
      // All remaining nonces are still young, so the oldest gives way; a client still using it
      // gets kStale and can continue with a new one.
      auto oldest = std::min_element(
          nonces_.begin(), nonces_.end(), [](const auto& a, const auto& b) {
            return a.second.issuedMs < b.second.issuedMs;
          });
      nonces_.erase(oldest);
    }
    nonces_[nonce] = NonceState{nowMs, 0};
  }
  std::vector<std::string> out;
  // The order states the server's preference, and a client answers just one of the two, so they
  // can share the nonce.
  for (const char* alg : {"SHA-256", "MD5"}) {
    std::string c = "Digest realm=\"" + config_.realm +
                    "\", qop=\"auth\", algorithm=" + alg + ", nonce=\"" +
                    nonce + "\", opaque=\"" + opaque_ + "\"";
    if (stale) c += ", stale=true";
    out.push_back(c);
  }
  return out;
}

}  // namespace zentrova::sim
