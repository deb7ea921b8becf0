// The Digest computation against RFC 7616's worked example, and the reading
// of WWW-Authenticate challenges as a switch (or something worse) sends them.
#include "Digest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hcnetsdk {
namespace {

// RFC 7616 section 3.9.1.
constexpr const char* kRfcRealm = "http-auth@example.org";
constexpr const char* kRfcNonce = "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v";
constexpr const char* kRfcCnonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";
constexpr const char* kRfcOpaque = "FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS";

// Builds the server's half of the worked example. Only the algorithm varies between callers, so
// two different responses from the same input can come from nothing but the hash chosen.
DigestChallenge RfcChallenge(DigestAlgorithm algorithm)
{
    DigestChallenge c;
    c.algorithm = algorithm;
    c.realm = kRfcRealm;
    c.nonce = kRfcNonce;
    c.opaque = kRfcOpaque;
    // The flag, not the text, decides whether opaque is sent back: the escaping test clears only
    // this flag, leaves the text in place and expects no opaque in the header.
    c.hasOpaque = true;
    return c;
}

// Builds the client's half of the example. The count defaults to 1, a nonce's first use, which the
// header writes as nc=00000001; the response cases pass 42 as well.
DigestInput RfcInput(uint32_t nc = 1)
{
    DigestInput in;
    in.user = "Mufasa";
    in.password = "Circle of Life";
    in.method = "GET";
    in.uri = "/dir/index.html";
    // A fixed client nonce makes the response reproducible. With a value from NewClientNonce,
    // which changes from call to call, no reference value could match.
    in.cnonce = kRfcCnonce;
    in.nc = nc;
    return in;
}

// ---- Response values -------------------------------------------------------

struct ResponseCase {
    // Becomes the last part of the generated test's name, so it has to be unique within the table
    // and hold only letters, digits and underscores, or GoogleTest rejects it.
    const char* name;
    DigestAlgorithm algorithm;
    // The count enters the hash as eight hexadecimal digits: 42 is hashed as 0000002a. Hashing
    // 00000042 would give another response, which a count of 1 could not show, as it looks the
    // same in both bases.
    uint32_t nc;
    const char* response;
};

class DigestResponseTest : public testing::TestWithParam<ResponseCase> {};

// Realm, nonces, user and URI are the same for each row, so a failing row points to the hash, to
// the session variant's extra step, or to the way the count is written.
TEST_P(DigestResponseTest, MatchesReference)
{
    const ResponseCase& c = GetParam();
    EXPECT_EQ(DigestResponse(RfcChallenge(c.algorithm), RfcInput(c.nc)), c.response);
}

// The first two are the RFC's own; the others were computed from the RFC's
// formulas with an independent implementation (Python's hashlib).
const ResponseCase kResponseCases[] = {
    {"RfcMd5", DigestAlgorithm::Md5, 1, "8ca523f5e9506fed4657c9700eebdbec"},
    {"RfcSha256", DigestAlgorithm::Sha256, 1, "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"},
    {"Md5Sess", DigestAlgorithm::Md5Sess, 1, "e783283f46242139c486a698fec7211d"},
    {"Sha256Sess", DigestAlgorithm::Sha256Sess, 1, "2fd51b3a77ad75bad6afad6003e818d767133c46d9e2749e7f5232ae1ea3efd7"},
    {"Md5CountIsHex", DigestAlgorithm::Md5, 42, "6989a0691ad5f075a990ba8e8ccc2f89"},
    {"Sha256CountIsHex", DigestAlgorithm::Sha256, 42,
     "128f85797b2131f8fa0d00f7fbf153e837ccd38fec4fbca1e36755d311ad68c5"},
};

// The lambda turns the row's name into the test's name, for example
// Rfc7616/DigestResponseTest.MatchesReference/RfcMd5, which can then be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Rfc7616, DigestResponseTest, testing::ValuesIn(kResponseCases),
                         [](const testing::TestParamInfo<ResponseCase>& i) { return std::string(i.param.name); });

// ---- The Authorization header ----------------------------------------------

TEST(DigestAuthorizationTest, RfcExampleHeaderWordForWord)
{
    // Comparing the whole string fixes more than the values: the order of the parameters, the
    // separators, and that algorithm, nc and qop go without quotes while the others have them.
    EXPECT_EQ(DigestAuthorization(RfcChallenge(DigestAlgorithm::Md5), RfcInput()),
              "Digest username=\"Mufasa\", realm=\"http-auth@example.org\", uri=\"/dir/index.html\", "
              "algorithm=MD5, nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", nc=00000001, "
              "cnonce=\"f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ\", qop=auth, "
              "response=\"8ca523f5e9506fed4657c9700eebdbec\", "
              "opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"");
}

TEST(DigestAuthorizationTest, NeverCarriesThePassword)
{
    for (DigestAlgorithm a : {DigestAlgorithm::Md5, DigestAlgorithm::Sha256, DigestAlgorithm::Sha256Sess}) {
        const std::string h = DigestAuthorization(RfcChallenge(a), RfcInput());
        // An empty header would also lack the password, so the search below proves something only
        // once a header is known to exist.
        ASSERT_FALSE(h.empty());
        // The first word of the password is enough to search for: no other field of the example
        // contains it, so a match could only come from the password.
        EXPECT_EQ(h.find("Circle"), std::string::npos) << h;
    }
}

TEST(DigestAuthorizationTest, QuotesAndEscapesWhatTheServerSent)
{
    DigestChallenge c = RfcChallenge(DigestAlgorithm::Sha256);
    // In memory the realm is the nine characters sw"itch\1. Inside the header's quotes, both the
    // quote and the backslash need a backslash before them, which makes eleven: sw\"itch\\1.
    c.realm = "sw\"itch\\1";
    c.hasOpaque = false;
    const std::string h = DigestAuthorization(c, RfcInput());
    EXPECT_NE(h.find("realm=\"sw\\\"itch\\\\1\""), std::string::npos) << h;
    // The comma belongs to the search: it shows that the name ends after 256 and has no quotes, so
    // SHA-256-sess would not match.
    EXPECT_NE(h.find("algorithm=SHA-256,"), std::string::npos) << h;
    EXPECT_EQ(h.find("opaque"), std::string::npos) << h;
}

// A quoted username parameter is not used for a name outside ASCII; it travels as username* with
// its character set and percent-encoded bytes, while the hash is still taken over the plain UTF-8
// bytes.
TEST(DigestAuthorizationTest, NonAsciiUserGoesAsExtendedParameter)
{
    DigestChallenge c = RfcChallenge(DigestAlgorithm::Sha256);
    c.hasOpaque = false;
    DigestInput in = RfcInput();
    // Three characters of three bytes each. Each byte becomes one %XX group, so E7 AE A1 turns
    // into %E7%AE%A1 and the header holds nine groups.
    in.user = "\xE7\xAE\xA1\xE7\x90\x86\xE8\x80\x85";  // 管理者 in UTF-8
    // Method and URI, the query string included, are part of what is hashed, so the reference
    // response below is valid only for this pair.
    in.method = "PUT";
    in.uri = "/ISAPI/Transfers/Switches/portCfg/portControl?format=json";
    const std::string h = DigestAuthorization(c, in);
    // Searching backwards from position 0 is a prefix test: the result is 0 if the header begins
    // with this text and npos otherwise. The text runs on to realm, so nothing can stand between
    // the two parameters.
    EXPECT_EQ(h.rfind("Digest username*=UTF-8''%E7%AE%A1%E7%90%86%E8%80%85, realm=", 0), 0u) << h;
    // Reference from Python's hashlib over the UTF-8 user name.
    EXPECT_NE(h.find("response=\"8f416e2b9e3f2938c196a30b2bf7d4b3e76dc9f216b7dfca9fb8b7ef1fb797ac\""),
              std::string::npos)
        << h;
}

// When the server asks for a hashed user name, the username parameter carries the hash of name and
// realm joined by a colon, and the header says so with userhash=true.
TEST(DigestAuthorizationTest, UserHashReplacesTheName)
{
    DigestChallenge c = RfcChallenge(DigestAlgorithm::Sha256);
    c.userhash = true;
    const std::string h = DigestAuthorization(c, RfcInput());
    // SHA-256("Mufasa:http-auth@example.org"), from Python's hashlib.
    EXPECT_EQ(h.rfind("Digest username=\"a947aad205e80e429958a387394944c6b496301e79f89d35a4cc23b6ee12b5b6\"", 0), 0u)
        << h;
    // The hash must replace the name and not merely accompany it, so the whole header is searched,
    // not just its beginning.
    EXPECT_EQ(h.find("Mufasa"), std::string::npos) << h;
    EXPECT_NE(h.find(", userhash=true"), std::string::npos) << h;
}

// Checks form and freshness: 32 lower-case hexadecimal digits, and a different value on a second
// call. A repeated value would defeat the purpose of a client nonce.
TEST(DigestClientNonceTest, FreshHexEachTime)
{
    const std::string a = NewClientNonce();
    const std::string b = NewClientNonce();
    ASSERT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
    EXPECT_NE(a, b);
}

// ---- Reading challenges ----------------------------------------------------

struct ParseCase {
    const char* name;
    // A std::string because some rows are put together at run time from the long values below, and
    // because its length is passed on with it.
    std::string header;
    size_t count;  // usable Digest challenges found
    // The chosen one, when count > 0:
    DigestAlgorithm algorithm;
    // Null in the rows with count 0. The test returns before it compares realm, nonce or algorithm
    // for those, so their values there have no effect.
    const char* realm;
    const char* nonce;
    const char* opaque;  // null: none
    bool stale;
};

class DigestParseTest : public testing::TestWithParam<ParseCase> {};

// Takes each header through both steps, parsing and choosing. The count covers usable challenges
// only: a header with one unknown algorithm and one plain Digest challenge counts 1.
TEST_P(DigestParseTest, FindsTheUsableChallenges)
{
    const ParseCase& c = GetParam();
    std::vector<DigestChallenge> found;
    ParseDigestChallenges(c.header, found);
    // Stops here on a wrong count, because the comparisons below would otherwise describe a
    // challenge the row does not mean.
    ASSERT_EQ(found.size(), c.count);
    const DigestChallenge* chosen = ChooseDigestChallenge(found);
    // With nothing usable, the choice has to be a null pointer, so callers must test for null
    // before they use it.
    if (c.count == 0) {
        EXPECT_EQ(chosen, nullptr);
        return;
    }
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->algorithm, c.algorithm);
    EXPECT_EQ(chosen->realm, c.realm);
    EXPECT_EQ(chosen->nonce, c.nonce);
    EXPECT_EQ(chosen->hasOpaque, c.opaque != nullptr);
    // Guards the comparison: a null pointer must not be compared with a std::string as if it were
    // text. That opaque is absent has already been checked through the flag.
    if (c.opaque) {
        EXPECT_EQ(chosen->opaque, c.opaque);
    }
    EXPECT_EQ(chosen->stale, c.stale);
}

// The longest value still accepted. It must be defined above the table, which joins it into a
// header and keeps a pointer to its text; objects in one source file are initialized from top to
// bottom.
const std::string kLongValue(kMaxParamValue, 'n');
// One character over the limit. Together the two values fix the boundary: kMaxParamValue passes,
// kMaxParamValue + 1 makes the challenge unusable.
const std::string kTooLongValue(kMaxParamValue + 1, 'n');

// Usable headers come first, headers without a usable challenge after the blank line. Where no
// algorithm is given, MD5 is expected. In UnterminatedQuote the quote opened before r is closed by
// the one meant to open the nonce, so the realm reads as "r, nonce=" and an n follows with no
// comma. DuplicateNonce is refused as a whole instead of taking the first or last value, and
// GarbageAfterChallengeKeepsIt shows that junk after a complete challenge does not spoil it.
const ParseCase kParseCases[] = {
    // RFC 7616 section 3.9.1: two challenges in one header, SHA-256 first.
    {"RfcPairPrefersSha256",
     "Digest realm=\"http-auth@example.org\", qop=\"auth, auth-int\", algorithm=SHA-256, "
     "nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", "
     "opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\", "
     "Digest realm=\"http-auth@example.org\", qop=\"auth, auth-int\", algorithm=MD5, "
     "nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", "
     "opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"",
     2, DigestAlgorithm::Sha256, kRfcRealm, kRfcNonce, kRfcOpaque, false},
    {"Sha256AfterMd5StillPreferred",
     "Digest realm=\"r\", nonce=\"n1\", qop=\"auth\", Digest realm=\"r\", nonce=\"n2\", qop=\"auth\", "
     "algorithm=SHA-256",
     2, DigestAlgorithm::Sha256, "r", "n2", nullptr, false},
    {"UnquotedTokens", "Digest realm=switch, nonce=abc123, qop=auth, algorithm=md5", 1, DigestAlgorithm::Md5, "switch",
     "abc123", nullptr, false},
    {"SpacesAroundEquals", "Digest realm = \"r\" ,  nonce\t=\t\"n\" , qop = auth", 1, DigestAlgorithm::Md5, "r", "n",
     nullptr, false},
    {"SchemeAnyCase", "DIGEST REALM=\"r\", Nonce=\"n\", QOP=\"AUTH\"", 1, DigestAlgorithm::Md5, "r", "n", nullptr,
     false},
    {"BasicBeforeDigest", "Basic realm=\"b\", charset=\"UTF-8\", Digest realm=\"r\", nonce=\"n\", qop=\"auth\"", 1,
     DigestAlgorithm::Md5, "r", "n", nullptr, false},
    {"Token68SchemeBeforeDigest", "Negotiate YII+abc/d==, Digest realm=\"r\", nonce=\"n\", qop=\"auth\"", 1,
     DigestAlgorithm::Md5, "r", "n", nullptr, false},
    {"StaleAnyCase", "Digest realm=\"r\", nonce=\"n2\", qop=\"auth\", stale=TRUE", 1, DigestAlgorithm::Md5, "r", "n2",
     nullptr, true},
    {"StaleFalse", "Digest realm=\"r\", nonce=\"n\", qop=\"auth\", stale=false", 1, DigestAlgorithm::Md5, "r", "n",
     nullptr, false},
    {"EscapedQuoteInRealm", "Digest realm=\"a\\\"b\\\\c\", nonce=\"n\", qop=\"auth\"", 1, DigestAlgorithm::Md5,
     "a\"b\\c", "n", nullptr, false},
    {"QopListWithAuth", "Digest realm=\"r\", nonce=\"n\", qop=\"auth-int,auth\", algorithm=SHA-256-sess", 1,
     DigestAlgorithm::Sha256Sess, "r", "n", nullptr, false},
    {"EmptyRealmAllowed", "Digest realm=\"\", nonce=\"n\", qop=auth", 1, DigestAlgorithm::Md5, "", "n", nullptr, false},
    {"LongestNonceAccepted", "Digest realm=\"r\", nonce=\"" + kLongValue + "\", qop=auth", 1, DigestAlgorithm::Md5, "r",
     kLongValue.c_str(), nullptr, false},
    {"UnknownAlgorithmSkipped",
     "Digest realm=\"r\", nonce=\"a\", qop=auth, algorithm=SHA-512-256, Digest realm=\"r\", nonce=\"b\", qop=auth", 1,
     DigestAlgorithm::Md5, "r", "b", nullptr, false},
    // Bytes 0x80-0xFF (HTTP's obs-text) are kept exactly as sent.
    {"Utf8RealmKeptAsSent", "Digest realm=\"PoE-HUB \xE3\x82\xB9\", nonce=\"n\", qop=auth", 1, DigestAlgorithm::Md5,
     "PoE-HUB \xE3\x82\xB9", "n", nullptr, false},
    {"EightBitInOpaqueKept", "Digest realm=\"r\", nonce=\"n\", opaque=\"\x82\xa0\", qop=auth", 1, DigestAlgorithm::Md5,
     "r", "n", "\x82\xa0", false},
    {"EightBitInNonceKept", "Digest realm=\"r\", nonce=\"\xFFn\x80\", qop=auth", 1, DigestAlgorithm::Md5, "r",
     "\xFFn\x80", nullptr, false},
    {"GarbageAfterChallengeKeepsIt", "Digest realm=\"r\", nonce=\"n\", qop=auth, =junk", 1, DigestAlgorithm::Md5, "r",
     "n", nullptr, false},

    {"Empty", "", 0, {}, nullptr, nullptr, nullptr, false},
    {"BasicOnly", "Basic realm=\"r\"", 0, {}, nullptr, nullptr, nullptr, false},
    {"MissingNonce", "Digest realm=\"r\", qop=\"auth\"", 0, {}, nullptr, nullptr, nullptr, false},
    {"EmptyNonce", "Digest realm=\"r\", nonce=\"\", qop=\"auth\"", 0, {}, nullptr, nullptr, nullptr, false},
    {"MissingRealm", "Digest nonce=\"n\", qop=\"auth\"", 0, {}, nullptr, nullptr, nullptr, false},
    {"MissingQop", "Digest realm=\"r\", nonce=\"n\"", 0, {}, nullptr, nullptr, nullptr, false},
    {"OnlyAuthInt", "Digest realm=\"r\", nonce=\"n\", qop=\"auth-int\"", 0, {}, nullptr, nullptr, nullptr, false},
    {"DuplicateNonce",
     "Digest realm=\"r\", nonce=\"a\", nonce=\"b\", qop=auth",
     0,
     {},
     nullptr,
     nullptr,
     nullptr,
     false},
    {"OverlongNonce",
     "Digest realm=\"r\", nonce=\"" + kTooLongValue + "\", qop=auth",
     0,
     {},
     nullptr,
     nullptr,
     nullptr,
     false},
    {"OverlongUnquotedRealm",
     "Digest realm=" + kTooLongValue + ", nonce=n, qop=auth",
     0,
     {},
     nullptr,
     nullptr,
     nullptr,
     false},
    {"OverlongHeader",
     "Digest realm=\"r\", nonce=\"n\", qop=auth, x=\"" + std::string(kMaxChallengeHeader, 'x') + "\"",
     0,
     {},
     nullptr,
     nullptr,
     nullptr,
     false},
    {"UnterminatedQuote", "Digest realm=\"r, nonce=\"n\", qop=auth", 0, {}, nullptr, nullptr, nullptr, false},
    {"MissingComma", "Digest realm=\"r\" nonce=\"n\" qop=auth", 0, {}, nullptr, nullptr, nullptr, false},
    {"ControlCharInNonce", "Digest realm=\"r\", nonce=\"a\rb\", qop=auth", 0, {}, nullptr, nullptr, nullptr, false},
    {"ControlCharInRealm",
     "Digest realm=\"a\x01\xE3\x82\xB9\", nonce=\"n\", qop=auth",
     0,
     {},
     nullptr,
     nullptr,
     nullptr,
     false},
    {"TabInRealm", "Digest realm=\"a\tb\", nonce=\"n\", qop=auth", 0, {}, nullptr, nullptr, nullptr, false},
    {"DeleteInOpaque",
     "Digest realm=\"r\", nonce=\"n\", opaque=\"a\x7F\", qop=auth",
     0,
     {},
     nullptr,
     nullptr,
     nullptr,
     false},
    {"SchemeWithoutSpace", "Digest,realm=\"r\", nonce=\"n\", qop=auth", 0, {}, nullptr, nullptr, nullptr, false},
};

INSTANTIATE_TEST_SUITE_P(Headers, DigestParseTest, testing::ValuesIn(kParseCases),
                         [](const testing::TestParamInfo<ParseCase>& i) { return std::string(i.param.name); });

// What a header offered that cannot be answered, as the library names it to
// the operator.
struct OfferedCase {
    const char* name;
    std::string header;
    // The expected names, joined by a comma and a space. A Digest challenge with an unknown
    // algorithm is named together with it; one refused for its qop is just Digest.
    const char* offered;
};

class DigestOfferedTest : public testing::TestWithParam<OfferedCase> {};

// Uses the parser's optional third argument, which collects what could not be answered. Usable
// challenges do not appear there, so the text can be empty although the header was not.
TEST_P(DigestOfferedTest, NamesWhatCannotBeAnswered)
{
    const OfferedCase& c = GetParam();
    std::vector<DigestChallenge> found;
    std::string offered;
    ParseDigestChallenges(c.header, found, &offered);
    EXPECT_EQ(offered, c.offered);
    // Checked for each row, not just the long ones, because the text comes from the switch and
    // must stay bounded whatever the header holds.
    EXPECT_LE(offered.size(), kMaxOfferedText);
}

// Much longer than the bound on the offered text, so the name has to be cut and no room is left
// for the Basic that follows it in that row.
const std::string kLongAlgorithm(200, 'x');

// Two rows show how the bound works. A single overlong name is cut in the middle. Of a list, only
// whole names are kept: the six names up to Other take 45 characters, and Last with its separator
// would make 51, so it is left out. Bytes outside printable ASCII are dropped, which turns the odd
// algorithm name into SHA-X.
const OfferedCase kOfferedCases[] = {
    {"BasicOnly", "Basic realm=\"r\", charset=\"UTF-8\"", "Basic"},
    {"UnknownAlgorithm", "Digest realm=\"r\", nonce=\"n\", qop=auth, algorithm=SHA-512-256", "Digest SHA-512-256"},
    {"QuotedUnknownAlgorithm", "Digest realm=\"r\", nonce=\"n\", qop=auth, algorithm=\"SHA-512-256-sess\"",
     "Digest SHA-512-256-sess"},
    {"BasicAndUnknownDigest", "Basic realm=\"r\", Digest realm=\"r\", nonce=\"n\", qop=auth, algorithm=SHA-512-256",
     "Basic, Digest SHA-512-256"},
    {"Token68Scheme", "Negotiate YII+abc/d==", "Negotiate"},
    {"DigestWithoutAuthQop", "Digest realm=\"r\", nonce=\"n\", qop=auth-int", "Digest"},
    {"UsableChallengeNotNamed", "Digest realm=\"r\", nonce=\"n\", qop=auth, Basic realm=\"b\"", "Basic"},
    {"OnlyPrintableAsciiOfTheName", "Digest realm=\"r\", nonce=\"n\", qop=auth, algorithm=\"SHA\xE3\x82\xB9-\x01X\"",
     "Digest SHA-X"},
    {"LongNameCutAtTheBound",
     "Digest realm=\"r\", nonce=\"n\", qop=auth, algorithm=" + kLongAlgorithm + ", Basic realm=\"b\"",
     "Digest xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    {"NamesPastTheBoundLeftOut",
     "Basic realm=\"b\", Negotiate YII, Bearer realm=\"c\", Mutual realm=\"d\", Hoba realm=\"e\", Other x=y, Last x=y",
     "Basic, Negotiate, Bearer, Mutual, Hoba, Other"},
    {"NothingOffered", "", ""},
};

// The prefix Headers is used twice in this file without a clash, since GoogleTest joins it with
// the fixture's name.
INSTANTIATE_TEST_SUITE_P(Headers, DigestOfferedTest, testing::ValuesIn(kOfferedCases),
                         [](const testing::TestParamInfo<OfferedCase>& i) { return std::string(i.param.name); });

// A plain test next to the parameterized ones of the same name. Those run under
// Headers/DigestParseTest, this one under DigestParseTest, so the two kinds stay separate suites.
TEST(DigestParseTest, TooManyParametersMakeTheChallengeUnusable)
{
    std::string header = "Digest realm=\"r\", nonce=\"n\", qop=auth";
    std::vector<DigestChallenge> found;
    // Starts at 3 because realm, nonce and qop are already there. The loop adds kMaxParams - 3
    // more, which makes exactly kMaxParams.
    for (size_t i = 3; i < kMaxParams; ++i)
        header += ", p" + std::to_string(i) + "=x";
    ParseDigestChallenges(header, found);
    EXPECT_EQ(found.size(), 1u) << "exactly kMaxParams parameters are fine";
    // Emptied so that the next count comes from the second header alone.
    found.clear();
    // One parameter over the limit loses the whole challenge; it is not used with the surplus cut
    // off.
    ParseDigestChallenges(header + ", one=more", found);
    EXPECT_EQ(found.size(), 0u);
}

}  // namespace
}  // namespace hcnetsdk
