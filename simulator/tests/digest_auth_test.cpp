/*
 * Tests digest authentication from both ends: the hash alone, the parser of header parameters, and
 * the object that issues challenges and judges the answers to them. The flow tests play the
 * client: they take nonce and opaque from a challenge, compute the response with DigestResponse
 * and hand the finished header to Verify. A challenge has to come before Verify, because a nonce
 * that was never issued is stale at best. Time is passed in as milliseconds, so expiry is tested
 * without waiting.
 */
#include "digest_auth.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace zentrova::sim {
namespace {

using Outcome = DigestAuth::Outcome;

// RFC 7616 section 3.9.1.
constexpr const char* kRfcRealm = "http-auth@example.org";
constexpr const char* kRfcNonce =
    "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v";
constexpr const char* kRfcOpaque =
    "FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS";
constexpr const char* kRfcCnonce =
    "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";

struct RfcCase {
  const char* name;
  DigestAlgorithm algorithm;
  const char* algorithmName;
  const char* response;
};

const RfcCase kRfcCases[] = {
    {"Md5", DigestAlgorithm::kMd5, "MD5", "8ca523f5e9506fed4657c9700eebdbec"},
    {"Sha256", DigestAlgorithm::kSha256, "SHA-256",
     "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"},
};

class RfcExample : public testing::TestWithParam<RfcCase> {};

// Ties DigestResponse to published values. The flow tests use the same function for the client's
// half, so without this check they would show only that the code agrees with itself.
TEST_P(RfcExample, ResponseMatchesPublishedValue) {
  DigestInput in;
  in.algorithm = GetParam().algorithm;
  in.user = "Mufasa";
  in.realm = kRfcRealm;
  in.password = "Circle of Life";
  in.method = "GET";
  in.uri = "/dir/index.html";
  in.nonce = kRfcNonce;
  in.nc = "00000001";
  in.cnonce = kRfcCnonce;
  in.qop = "auth";
  EXPECT_EQ(DigestResponse(in), GetParam().response);
}

// The whole path: the server hands out the RFC's nonce and opaque, and the
// RFC's Authorization header, laid out over several lines as printed there,
// is accepted once; sent again with the same nonce count it is a replay.
TEST_P(RfcExample, PublishedHeaderIsAcceptedOnceThenStale) {
  // The order matters: the opaque is drawn first and the nonce second. The queue holds just these
  // two tokens, so a further draw would read an empty deque.
  std::deque<std::string> tokens = {kRfcOpaque, kRfcNonce};
  // The lambda refers to tokens, which is declared before auth and therefore outlives it.
  DigestAuth auth({kRfcRealm, "Mufasa", "Circle of Life", 60000}, [&tokens] {
    std::string t = tokens.front();
    tokens.pop_front();
    return t;
  });
  // The returned texts are not needed, but the call makes the nonce an issued one; the header
  // below could not be accepted otherwise.
  auth.Challenges(false, 0);
  const std::string header =
      std::string("Digest username=\"Mufasa\",\n       realm=\"") + kRfcRealm +
      "\",\n       uri=\"/dir/index.html\",\n       algorithm=" +
      GetParam().algorithmName + ",\n       nonce=\"" + kRfcNonce +
      "\",\n       nc=00000001,\n       cnonce=\"" + kRfcCnonce +
      "\",\n       qop=auth,\n       response=\"" + GetParam().response +
      "\",\n       opaque=\"" + kRfcOpaque + "\"";
  // Both calls are identical, the time included, so only the nonce count remembered from the first
  // can turn the second away. At 1000 the nonce is far from its lifetime of 60000.
  EXPECT_EQ(auth.Verify("GET", "/dir/index.html", header, 1000), Outcome::kOk);
  EXPECT_EQ(auth.Verify("GET", "/dir/index.html", header, 1000),
            Outcome::kStale);
}

INSTANTIATE_TEST_SUITE_P(Digest, RfcExample, testing::ValuesIn(kRfcCases),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

// One attempt by a client; cases change what they need.
struct Attempt {
  // The algorithm the client hashes with. It is kept apart from the name written into the header
  // so that a case can make the two disagree.
  DigestAlgorithm algorithm = DigestAlgorithm::kSha256;
  std::string algorithmName = "SHA-256";  // empty: parameter left out
  std::string user = "admin", realm = "PoE-HUB", password = "secret";
  std::string method = "GET";        // of the request
  std::string signedMethod = "GET";  // that the client put into its hash
  // Goes into both the hash and the header, while target is the path handed to Verify as the one
  // requested. They are equal unless a case wants a mismatch.
  std::string uri = "/ISAPI/Transfers/Switches/workState/portState/3";
  std::string target = "/ISAPI/Transfers/Switches/workState/portState/3";
  std::string nonce, opaque;  // from the challenge unless a case sets them
  std::string nc = "00000001", cnonce = "0a4f113b", qop = "auth";
  // The moment of Verify. VerifiesAttempt takes its challenge at 1000 too, so by default the nonce
  // has age 0.
  int64_t nowMs = 1000;
  // Names of parameters to leave out of the header; the response is computed before they are
  // dropped.
  std::set<std::string> omit;
  std::string raw;  // sent as it is when not empty
};

struct FlowCase {
  const char* name;
  // Runs after the challenge has been taken, so it can replace the nonce or extend the opaque. The
  // lambdas capture nothing and therefore convert to a plain function pointer.
  void (*change)(Attempt&);
  Outcome expected;
};

// Wrong credentials, opaque, qop or algorithm give kUnauthorized, as does a missing header or
// another scheme. A header that cannot be read, lacks its response or names another path gives
// kBadRequest. kStale is for a correct hash whose nonce is unknown, too old or used with a count
// that does not go forward. The lifetime is exclusive: issued at 1000, the nonce works at 60999,
// age 59999, and is stale at 61000, age 60000.
const FlowCase kFlowCases[] = {
    {"Sha256Accepted", [](Attempt&) {}, Outcome::kOk},
    {"Md5Accepted",
     [](Attempt& a) {
       // The nonce was read from the first challenge, the SHA-256 one. It serves for MD5 as well
       // because both challenges carry the same nonce.
       a.algorithm = DigestAlgorithm::kMd5;
       a.algorithmName = "MD5";
     },
     Outcome::kOk},
    {"NoAlgorithmMeansMd5",
     [](Attempt& a) {
       a.algorithm = DigestAlgorithm::kMd5;
       a.algorithmName = "";
     },
     Outcome::kOk},
    {"Md5HashUnderSha256Name",
     [](Attempt& a) { a.algorithm = DigestAlgorithm::kMd5; },
     Outcome::kUnauthorized},
    {"WrongPassword", [](Attempt& a) { a.password = "Secret"; },
     Outcome::kUnauthorized},
    {"WrongUser", [](Attempt& a) { a.user = "operator"; },
     Outcome::kUnauthorized},
    {"WrongRealm", [](Attempt& a) { a.realm = "other"; },
     Outcome::kUnauthorized},
    {"OtherMethodThanSigned", [](Attempt& a) { a.signedMethod = "PUT"; },
     Outcome::kUnauthorized},
    {"UnsupportedAlgorithm",
     [](Attempt& a) { a.algorithmName = "SHA-512-256"; },
     Outcome::kUnauthorized},
    {"QopAuthInt", [](Attempt& a) { a.qop = "auth-int"; },
     Outcome::kUnauthorized},
    {"OpaqueMissing", [](Attempt& a) { a.omit.insert("opaque"); },
     Outcome::kUnauthorized},
    {"OpaqueChanged", [](Attempt& a) { a.opaque += "x"; },
     Outcome::kUnauthorized},
    {"BasicScheme", [](Attempt& a) { a.raw = "Basic YWRtaW46c2VjcmV0"; },
     Outcome::kUnauthorized},
    {"NoHeader", [](Attempt& a) { a.raw = " "; }, Outcome::kUnauthorized},
    {"NonceNeverIssued", [](Attempt& a) { a.nonce = "0123456789abcdef"; },
     Outcome::kStale},
    {"NonceExpired", [](Attempt& a) { a.nowMs = 1000 + 60000; },
     Outcome::kStale},
    {"NonceYoungEnough", [](Attempt& a) { a.nowMs = 1000 + 59999; },
     Outcome::kOk},
    {"NonceCountZero", [](Attempt& a) { a.nc = "00000000"; }, Outcome::kStale},
    {"UriOfAnotherPath",
     [](Attempt& a) { a.uri = "/ISAPI/Security/userCheck"; },
     Outcome::kBadRequest},
    {"ResponseMissing", [](Attempt& a) { a.omit.insert("response"); },
     Outcome::kBadRequest},
    {"NonceCountNotHex", [](Attempt& a) { a.nc = "0000000g"; },
     Outcome::kBadRequest},
    {"NonceCountShort", [](Attempt& a) { a.nc = "1"; }, Outcome::kBadRequest},
    {"UnterminatedQuote",
     [](Attempt& a) { a.raw = "Digest username=\"admin, realm=x"; },
     Outcome::kBadRequest},
};

class DigestFlow : public testing::TestWithParam<FlowCase> {
 protected:
  // No token source is given here, unlike in the RFC test, so nonce and opaque are not known
  // beforehand and have to be read from a challenge.
  DigestFlow() : auth_({"PoE-HUB", "admin", "secret", 60000}) {}

  // The nonce and opaque of a fresh challenge.
  void TakeChallenge(Attempt& a, int64_t nowMs) {
    auto challenges = auth_.Challenges(false, nowMs);
    // A failing ASSERT returns from the function it stands in, which must be void for that; the
    // results therefore go back through the Attempt.
    ASSERT_EQ(challenges.size(), 2u);
    // ParseAuthParams expects the list without the scheme word. The blank left in front of the
    // first name does no harm.
    auto params =
        ParseAuthParams(challenges[0].substr(std::string("Digest").size()));
    ASSERT_TRUE(params);
    a.nonce = (*params)["nonce"];
    a.opaque = (*params)["opaque"];
  }

  static std::string Header(const Attempt& a) {
    // A single blank stands for no header at all, because an empty raw already means that the
    // header is to be built.
    if (!a.raw.empty()) return a.raw == " " ? std::string() : a.raw;
    // The hash takes signedMethod, whereas Verify is given method. With PUT signed and GET sent,
    // the two sides hash different texts and the attempt fails.
    DigestInput in{a.algorithm, a.user,  a.realm, a.password, a.signedMethod,
                   a.uri,       a.nonce, a.nc,    a.cnonce,   a.qop};
    // The values for algorithm, qop and nc go out bare, the others in quotes. A quoted value is
    // never empty, since it has at least its quotes, so only a bare one can be dropped for being
    // empty.
    const std::pair<std::string, std::string> params[] = {
        {"username", "\"" + a.user + "\""},
        {"realm", "\"" + a.realm + "\""},
        {"nonce", "\"" + a.nonce + "\""},
        {"uri", "\"" + a.uri + "\""},
        {"algorithm", a.algorithmName},
        {"response", "\"" + DigestResponse(in) + "\""},
        {"qop", a.qop},
        {"nc", a.nc},
        {"cnonce", "\"" + a.cnonce + "\""},
        {"opaque", "\"" + a.opaque + "\""},
    };
    std::string header = "Digest ";
    for (const auto& [name, value] : params) {
      if (a.omit.count(name) || value.empty()) continue;
      // Seven is the length of "Digest " with its blank, so the comma is left out before the first
      // parameter actually written, even if earlier ones were omitted.
      if (header.size() > 7) header += ", ";
      header += name + "=" + value;
    }
    return header;
  }

  // GoogleTest makes a new fixture for each test, so nonces and counts do not carry over from one
  // case to the next.
  DigestAuth auth_;
};

TEST_P(DigestFlow, VerifiesAttempt) {
  Attempt a;
  TakeChallenge(a, 1000);
  // Must follow TakeChallenge, which would otherwise overwrite the nonce and opaque that some
  // cases set.
  GetParam().change(a);
  EXPECT_EQ(auth_.Verify(a.method, a.target, Header(a), a.nowMs),
            GetParam().expected)
      << Header(a);
}

INSTANTIATE_TEST_SUITE_P(Digest, DigestFlow, testing::ValuesIn(kFlowCases),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

TEST_F(DigestFlow, NonceCountMustGoForward) {
  Attempt a;
  TakeChallenge(a, 0);
  // One nonce serves all steps. A count must exceed the highest one accepted, and gaps are
  // allowed: after 3, the unused 2 is stale. That refusal does not spoil the nonce, as 0000000a,
  // ten in hexadecimal, still passes.
  const char* const steps[][2] = {{"00000001", "ok"},
                                  {"00000001", "stale"},
                                  {"00000003", "ok"},
                                  {"00000002", "stale"},
                                  {"0000000a", "ok"}};
  for (const auto& step : steps) {
    a.nc = step[0];
    const Outcome expected =
        std::string(step[1]) == "ok" ? Outcome::kOk : Outcome::kStale;
    // Header computes the response anew for each count, because nc is part of the hash; a stale
    // outcome thus comes from the count and not from a wrong hash.
    EXPECT_EQ(auth_.Verify("GET", a.target, Header(a), 10), expected)
        << "nc " << step[0];
  }
}

TEST_F(DigestFlow, ChallengesOfferSha256ThenMd5WithOneFreshNonce) {
  auto first = auth_.Challenges(false, 0);
  auto again = auth_.Challenges(true, 0);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(again.size(), 2u);
  auto sha = ParseAuthParams(first[0].substr(6));
  auto md5 = ParseAuthParams(first[1].substr(6));
  auto staleSha = ParseAuthParams(again[0].substr(6));
  ASSERT_TRUE(sha && md5 && staleSha);
  EXPECT_EQ(first[0].rfind("Digest ", 0), 0u);
  EXPECT_EQ((*sha)["algorithm"], "SHA-256");
  EXPECT_EQ((*md5)["algorithm"], "MD5");
  EXPECT_EQ((*sha)["realm"], "PoE-HUB");
  EXPECT_EQ((*sha)["qop"], "auth");
  // Sharing the nonce lets a client answer whichever of the two offers it supports.
  EXPECT_EQ((*sha)["nonce"], (*md5)["nonce"]);
  EXPECT_GE((*sha)["nonce"].size(), 32u);
  // Both calls were made at time 0, so the nonce must not depend on the clock alone.
  EXPECT_NE((*sha)["nonce"], (*staleSha)["nonce"]);
  // When not asked for, the parameter is absent rather than sent as false.
  EXPECT_EQ(sha->count("stale"), 0u);
  EXPECT_EQ((*staleSha)["stale"], "true");
}

struct ParamsCase {
  const char* name;
  const char* text;
  bool valid;
  const char* name0;   // one parameter to look at
  const char* value0;  // and its expected value
};

// Names are compared after lower-casing, so a and A count as duplicates and the whole text is
// refused, not just the second value. Stray commas are skipped, but a name without a value is an
// error.
const ParamsCase kParamsCases[] = {
    {"TokenAndQuoted", "a=b, c=\"d e\"", true, "c", "d e"},
    {"EscapedQuote", "a=\"x\\\"y\"", true, "a", "x\"y"},
    {"NamesLowerCased", "UserName=\"u\"", true, "username", "u"},
    {"EmptyElementsSkipped", " , a=1 ,, b=2 ,", true, "b", "2"},
    {"DuplicateName", "a=1, A=2", false, "", ""},
    {"MissingValue", "a=, b=2", false, "", ""},
    {"MissingComma", "a=1 b=2", false, "", ""},
    {"NoEquals", "a", false, "", ""},
};

class AuthParams : public testing::TestWithParam<ParamsCase> {};

TEST_P(AuthParams, Parses) {
  const auto& c = GetParam();
  auto params = ParseAuthParams(c.text);
  ASSERT_EQ(params.has_value(), c.valid);
  // A refused text yields no map to look into, which is why those rows leave name0 and value0
  // empty.
  if (c.valid) EXPECT_EQ((*params)[c.name0], c.value0);
}

INSTANTIATE_TEST_SUITE_P(Digest, AuthParams, testing::ValuesIn(kParamsCases),
                         [](const auto& info) {
                           return std::string(info.param.name);
                         });

// A user name outside ASCII arrives as username*=UTF-8''<percent-encoded>.
TEST(DigestExtendedUser, PercentEncodedUtf8UserIsAccepted) {
  const std::string user =
      "\xE7\xAE\xA1\xE7\x90\x86\xE8\x80\x85";  // 管理者 in UTF-8
  DigestAuth auth({"PoE-HUB", user, "secret", 60000});
  auto challenges = auth.Challenges(false, 0);
  ASSERT_FALSE(challenges.empty());
  auto params =
      ParseAuthParams(challenges[0].substr(std::string("Digest").size()));
  ASSERT_TRUE(params);
  const std::string uri = "/ISAPI/Security/userCheck";
  // The hash is taken over the decoded UTF-8 name, while the header carries it percent-encoded;
  // Verify has to decode before it compares.
  DigestInput in{
      DigestAlgorithm::kSha256, user,       "PoE-HUB", "secret", "GET", uri,
      (*params)["nonce"],       "00000001", "c0ffee",  "auth"};
  // Starts with a comma so that it can follow any form of the user name.
  const std::string rest =
      ", realm=\"PoE-HUB\", nonce=\"" + (*params)["nonce"] + "\", uri=\"" +
      uri + "\", algorithm=SHA-256, response=\"" + DigestResponse(in) +
      "\", qop=auth, nc=00000001, cnonce=\"c0ffee\", opaque=\"" +
      (*params)["opaque"] + "\"";
  const std::string extended =
      "Digest username*=UTF-8''%E7%AE%A1%E7%90%86%E8%80%85";
  EXPECT_EQ(auth.Verify("GET", uri, extended + rest, 1),
            DigestAuth::Outcome::kOk);

  in.nc = "00000002";
  const std::string both =
      "Digest username=\"x\", username*=UTF-8''%E7%AE%A1" + rest;
  // The count in rest is already spent by the accepted header. Getting kBadRequest and not kStale
  // shows that the doubled user name is judged before the count.
  EXPECT_EQ(auth.Verify("GET", uri, both, 1), DigestAuth::Outcome::kBadRequest);
  // The last escape has one hex digit, as a comma follows the A.
  const std::string badEscape = "Digest username*=UTF-8''%E7%A" + rest;
  EXPECT_EQ(auth.Verify("GET", uri, badEscape, 1),
            DigestAuth::Outcome::kBadRequest);
}

}  // namespace
}  // namespace zentrova::sim
