#include "Digest.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdio>

#include "HttpToken.h"

namespace hcnetsdk {
namespace {

// ---- Reading challenges -------------------------------------------------

bool IsToken68Char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '+' || c == '/';
}

// Changes ASCII letters only, so comparisons do not depend on the process's locale.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

bool IsPrintableAscii(std::string_view s)
{
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u > 0x7E)
            return false;
    }
    return true;
}

// A value the switch sent that may be echoed in the Authorization header:
// no control character (they could end the header line early), but bytes
// 0x80-0xFF are allowed, as HTTP's quoted-string allows them (obs-text), and
// are kept and hashed exactly as sent.
bool HasNoControl(std::string_view s)
{
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return false;
    }
    return true;
}

// Appends `name` to the list of what could not be answered, as printable
// ASCII only, and only while the whole list stays within kMaxOfferedText.
void AppendOffered(std::string& list, std::string_view name)
{
    std::string clean;
    for (char c : name.substr(0, kMaxOfferedText)) {
        if (c >= 0x20 && c <= 0x7E)
            clean.push_back(c);
    }
    if (clean.empty())
        return;
    // The separator's two bytes count towards the limit. A name that does not fit is left out
    // whole, never cut, and a shorter one may still be added later.
    const size_t sep = list.empty() ? 0 : 2;
    if (list.size() + sep + clean.size() > kMaxOfferedText)
        return;
    if (sep)
        list += ", ";
    list += clean;
}

// A cursor over one header value. Every read is bounded by the value's size.
class Cursor {
public:
    explicit Cursor(std::string_view s) : s_(s) {}

    bool AtEnd() const { return i_ >= s_.size(); }
    // Gives '\0' at the end, so a caller can compare with '=' or '"' without testing AtEnd first.
    char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
    size_t Pos() const { return i_; }
    void Seek(size_t pos) { i_ = pos; }
    void Next() { ++i_; }

    // Skips spaces and tabs; true if at least one was skipped.
    bool SkipSpace()
    {
        size_t start = i_;
        while (!AtEnd() && (s_[i_] == ' ' || s_[i_] == '\t'))
            ++i_;
        return i_ != start;
    }

    void SkipSpaceAndCommas()
    {
        while (!AtEnd() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == ','))
            ++i_;
    }

    std::string_view Token()
    {
        size_t start = i_;
        while (!AtEnd() && http_token::IsTokenChar(s_[i_]))
            ++i_;
        return s_.substr(start, i_ - start);
    }

    // A quoted-string starting at the opening quote. The unescaped text goes
    // to `out`, cut at kMaxParamValue + 1 bytes so that over-long values are
    // still recognised as such. False when the closing quote is missing.
    bool Quoted(std::string& out)
    {
        out.clear();
        ++i_;  // opening quote
        while (!AtEnd()) {
            char c = s_[i_++];
            if (c == '"')
                return true;
            if (c == '\\') {
                if (AtEnd())
                    return false;
                c = s_[i_++];
            }
            // Bytes past the cut are still consumed, so the cursor ends behind the closing quote
            // and the next parameter is read from the right place.
            if (out.size() <= kMaxParamValue)
                out.push_back(c);
        }
        return false;
    }

    // A token68 that fills the rest of the challenge (up to the end or a
    // comma). Leaves the cursor unchanged and returns false otherwise.
    bool Token68()
    {
        size_t start = i_;
        while (!AtEnd() && IsToken68Char(s_[i_]))
            ++i_;
        if (i_ == start)
            return false;
        // With "abc==" the padding is taken and the end follows, so it is a token68. With
        // "realm=x" the '=' is taken too, but 'x' follows, so the cursor goes back and the text is
        // read as parameters.
        while (!AtEnd() && s_[i_] == '=')
            ++i_;
        SkipSpace();
        if (AtEnd() || Peek() == ',')
            return true;
        i_ = start;
        return false;
    }

private:
    std::string_view s_;
    size_t i_ = 0;
};

// The parameters of one challenge as they are read.
struct ChallengeBuilder {
    // Points into the header being parsed, so the builder must not outlive it.
    std::string_view scheme;
    bool isDigest = false;
    // Once set it stays set: Add ignores the remaining parameters, while the parser still reads
    // them to find where the next challenge starts.
    bool unusable = false;
    size_t count = 0;
    std::vector<std::string> seen;  // parameter names, lower case
    bool hasRealm = false, hasNonce = false, hasQopAuth = false;
    std::string unknownAlgorithm;
    DigestChallenge c;

    void Add(std::string_view name, const std::string& value)
    {
        // Parameters of other schemes are read past but not kept; Finish needs only the scheme's
        // name.
        if (!isDigest)
            return;
        std::string lower;
        for (char ch : name)
            lower.push_back(Lower(ch));
        for (const std::string& s : seen) {
            if (s == lower)
                unusable = true;  // each parameter at most once
        }
        // Unknown parameter names count too, which also bounds the size of `seen`.
        if (++count > kMaxParams)
            unusable = true;
        if (unusable)
            return;
        seen.push_back(lower);
        // The parser cuts values at kMaxParamValue + 1 bytes, so one byte over the limit is what
        // marks a value as too long here.
        if (value.size() > kMaxParamValue) {
            unusable = true;
            return;
        }
        if (lower == "realm") {
            hasRealm = true;
            c.realm = value;
            if (!HasNoControl(value))
                unusable = true;
        } else if (lower == "nonce") {
            // An empty nonce counts as a missing one, whereas an empty realm is accepted.
            hasNonce = !value.empty();
            c.nonce = value;
            if (!HasNoControl(value))
                unusable = true;
        } else if (lower == "opaque") {
            c.hasOpaque = true;
            c.opaque = value;
            if (!HasNoControl(value))
                unusable = true;
        } else if (lower == "algorithm") {
            if (EqualsNoCase(value, "MD5"))
                c.algorithm = DigestAlgorithm::Md5;
            else if (EqualsNoCase(value, "MD5-sess"))
                c.algorithm = DigestAlgorithm::Md5Sess;
            else if (EqualsNoCase(value, "SHA-256"))
                c.algorithm = DigestAlgorithm::Sha256;
            else if (EqualsNoCase(value, "SHA-256-sess"))
                c.algorithm = DigestAlgorithm::Sha256Sess;
            else {
                unusable = true;
                // Kept for Finish, which reports the scheme together with the algorithm that could
                // not be answered.
                unknownAlgorithm = value;
            }
        } else if (lower == "qop") {
            // The value is a comma-separated list: "auth-int, auth" gives the items "auth-int"
            // and, once trimmed, "auth", and the second sets hasQopAuth. Whole items are compared,
            // so "auth-int" alone does not count.
            std::string_view list(value);
            while (!list.empty()) {
                size_t comma = list.find(',');
                std::string_view item = list.substr(0, comma);
                while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
                    item.remove_prefix(1);
                while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
                    item.remove_suffix(1);
                if (EqualsNoCase(item, "auth"))
                    hasQopAuth = true;
                if (comma == std::string_view::npos)
                    break;
                list.remove_prefix(comma + 1);
            }
        } else if (lower == "stale") {
            c.stale = EqualsNoCase(value, "true");
        } else if (lower == "userhash") {
            c.userhash = EqualsNoCase(value, "true");
        }
    }

    void Finish(std::vector<DigestChallenge>& out, std::string* offered)
    {
        // qop "auth" is required because DigestResponse knows only that form of the calculation.
        // Everything else, including schemes other than Digest, ends up in the list of what was
        // offered.
        if (isDigest && !unusable && hasRealm && hasNonce && hasQopAuth) {
            out.push_back(c);
        } else if (offered) {
            AppendOffered(*offered, unknownAlgorithm.empty() ? std::string(scheme)
                                                             : std::string(scheme) + " " + unknownAlgorithm);
        }
    }
};

// ---- Hashing ------------------------------------------------------------

bool IsSha256(DigestAlgorithm a)
{
    return a == DigestAlgorithm::Sha256 || a == DigestAlgorithm::Sha256Sess;
}

bool IsSess(DigestAlgorithm a)
{
    return a == DigestAlgorithm::Md5Sess || a == DigestAlgorithm::Sha256Sess;
}

const char* AlgorithmName(DigestAlgorithm a)
{
    switch (a) {
    case DigestAlgorithm::Md5:
        return "MD5";
    case DigestAlgorithm::Md5Sess:
        return "MD5-sess";
    case DigestAlgorithm::Sha256:
        return "SHA-256";
    case DigestAlgorithm::Sha256Sess:
        return "SHA-256-sess";
    }
    return "MD5";
}

// Lower case matters: these digits are themselves hashed again in DigestResponse, so "3F" instead
// of "3f" would change the result.
std::string ToHex(const unsigned char* bytes, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        hex.push_back(kDigits[bytes[i] >> 4]);
        hex.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return hex;
}

// Lower-case hex digest of `data`; empty on failure.
std::string Hash(DigestAlgorithm a, std::string_view data)
{
    const wchar_t* id = IsSha256(a) ? BCRYPT_SHA256_ALGORITHM : BCRYPT_MD5_ALGORITHM;
    // BCryptFinishHash wants exactly the algorithm's digest length; the buffer below has room for
    // the longer of the two.
    const ULONG size = IsSha256(a) ? 32 : 16;
    BCRYPT_ALG_HANDLE alg = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&alg, id, nullptr, 0)))
        return {};
    // Stays empty unless every step succeeds, so that all paths after the open share the same
    // clean-up.
    std::string hex;
    BCRYPT_HASH_HANDLE hash = nullptr;
    unsigned char digest[32] = {};
    if (BCRYPT_SUCCESS(BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0))) {
        // BCryptHashData takes a non-const pointer but does not write through it.
        PUCHAR p = reinterpret_cast<PUCHAR>(const_cast<char*>(data.data()));
        if (data.size() <= 0xFFFFFFFFu && BCRYPT_SUCCESS(BCryptHashData(hash, p, static_cast<ULONG>(data.size()), 0)) &&
            BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, size, 0))) {
            hex = ToHex(digest, size);
        }
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(alg, 0);
    // The digest may be that of user, realm and password, which is enough to compute answers
    // without the password.
    SecureZeroMemory(digest, sizeof digest);
    return hex;
}

// Appends `s` as a quoted-string.
void AppendQuoted(std::string& out, std::string_view s)
{
    out.push_back('"');
    for (char c : s) {
        // Puts back the escapes that Cursor::Quoted removed. The hashes use the unescaped text, so
        // escaping belongs only here, where the header is written.
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

// Appends the user for a user name that is not plain printable ASCII, as
// username*=UTF-8''<percent-encoded> (RFC 7616 section 3.4.4, RFC 5987).
void AppendExtendedUser(std::string& out, std::string_view user)
{
    static const char kDigits[] = "0123456789ABCDEF";
    out += "username*=UTF-8''";
    // Works byte by byte: the two bytes C3 A9 become "%C3%A9".
    for (char ch : user) {
        unsigned char c = static_cast<unsigned char>(ch);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kDigits[c >> 4]);
            out.push_back(kDigits[c & 0x0F]);
        }
    }
}

std::string NcText(uint32_t nc)
{
    // Eight hex digits and the terminator: a count of 1 gives "00000001". The same text must go
    // into both the hash and the header.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(nc));
    return buf;
}

}  // namespace

void WipeString(std::string& s)
{
    // Clearing alone would leave the characters in the buffer, and SecureZeroMemory is not
    // optimised away as a plain memset could be. Only the current buffer is reached, not one the
    // string gave up earlier when it grew.
    if (!s.empty())
        SecureZeroMemory(&s[0], s.size());
    s.clear();
}

// Appends to `out`, so several headers can be collected into one list. Malformed text ends the
// parse: challenges finished before it stay in the list, the one being read is dropped.
void ParseDigestChallenges(std::string_view header, std::vector<DigestChallenge>& out, std::string* offered)
{
    if (header.size() > kMaxChallengeHeader)
        return;
    Cursor cur(header);
    std::string value;
    for (;;) {
        cur.SkipSpaceAndCommas();
        if (cur.AtEnd())
            return;
        std::string_view scheme = cur.Token();
        if (scheme.empty())
            return;
        ChallengeBuilder b;
        b.scheme = scheme;
        b.isDigest = EqualsNoCase(scheme, "Digest");
        bool spaced = cur.SkipSpace();
        // A scheme with nothing after it, such as a bare "Negotiate", skips the parameters and
        // goes straight to Finish.
        if (!cur.AtEnd() && cur.Peek() != ',') {
            if (!spaced)
                return;
            // Tried before the parameters, since a token68 could otherwise be mistaken for a
            // parameter name. It fills the whole challenge, so no parameter loop follows.
            if (cur.Token68()) {
                b.unusable = true;  // no parameters to answer
                b.Finish(out, offered);
                continue;
            }
            for (;;) {
                std::string_view name = cur.Token();
                if (name.empty())
                    return;
                cur.SkipSpace();
                if (cur.Peek() != '=')
                    return;
                cur.Next();
                cur.SkipSpace();
                if (cur.Peek() == '"') {
                    if (!cur.Quoted(value))
                        return;
                } else {
                    std::string_view token = cur.Token();
                    if (token.empty())
                        return;
                    value.assign(token.substr(0, kMaxParamValue + 1));
                }
                b.Add(name, value);
                cur.SkipSpace();
                if (cur.AtEnd())
                    break;
                if (cur.Peek() != ',')
                    return;
                cur.SkipSpaceAndCommas();
                if (cur.AtEnd())
                    break;
                // Another parameter of this challenge, or the next challenge?
                size_t save = cur.Pos();
                // A comma separates both parameters and challenges, so this looks ahead for a name
                // followed by '='. In `Digest nonce="b", Basic realm="c"` the name "Basic" is
                // followed by "realm" instead, which ends the Digest challenge. The cursor then
                // goes back, and the text is read again by whichever loop takes it.
                bool isParam = !cur.Token().empty();
                cur.SkipSpace();
                isParam = isParam && cur.Peek() == '=';
                cur.Seek(save);
                if (!isParam)
                    break;
            }
        }
        b.Finish(out, offered);
    }
}

const DigestChallenge* ChooseDigestChallenge(const std::vector<DigestChallenge>& challenges)
{
    // The first SHA-256 challenge wins wherever it stands in the list; otherwise the first one of
    // all is taken. The pointer refers into the vector and is valid only while that is left
    // unchanged.
    for (const DigestChallenge& c : challenges) {
        if (IsSha256(c.algorithm))
            return &c;
    }
    return challenges.empty() ? nullptr : &challenges.front();
}

// Computes H(HA1:nonce:nc:cnonce:auth:HA2), where HA1 is H(user:realm:password) and HA2 is
// H(method:uri). Method and URI must be exactly those of the request sent, or the server arrives
// at another value.
std::string DigestResponse(const DigestChallenge& c, const DigestInput& in)
{
    const DigestAlgorithm a = c.algorithm;
    std::string a1;
    // Room for all parts and the two colons, so that appending never reallocates and leaves a
    // piece of the password in freed memory.
    a1.reserve(in.user.size() + c.realm.size() + in.password.size() + 2);
    a1.append(in.user).append(":").append(c.realm).append(":").append(in.password);
    std::string ha1 = Hash(a, a1);
    WipeString(a1);
    if (ha1.empty())
        return {};
    if (IsSess(a)) {
        // The "-sess" algorithms hash HA1 again with both nonces, using its hex text and not the
        // raw bytes.
        std::string sess = ha1 + ":" + c.nonce + ":" + std::string(in.cnonce);
        WipeString(ha1);
        ha1 = Hash(a, sess);
        WipeString(sess);
        if (ha1.empty())
            return {};
    }
    std::string a2 = std::string(in.method) + ":" + std::string(in.uri);
    std::string ha2 = Hash(a, a2);
    if (ha2.empty()) {
        WipeString(ha1);
        return {};
    }
    std::string kd = ha1 + ":" + c.nonce + ":" + NcText(in.nc) + ":" + std::string(in.cnonce) + ":auth:" + ha2;
    WipeString(ha1);
    std::string response = Hash(a, kd);
    WipeString(kd);
    return response;
}

std::string DigestAuthorization(const DigestChallenge& c, const DigestInput& in)
{
    std::string response = DigestResponse(c, in);
    if (response.empty())
        return {};
    std::string h = "Digest ";
    // With userhash the header carries a hash of user and realm in place of the name, while
    // DigestResponse still works with the plain name. The hash is hex, so the extended form is not
    // needed even for a name outside ASCII.
    if (c.userhash) {
        std::string userHash = Hash(c.algorithm, std::string(in.user) + ":" + c.realm);
        if (userHash.empty())
            return {};
        h += "username=";
        AppendQuoted(h, userHash);
    } else if (IsPrintableAscii(in.user)) {
        h += "username=";
        AppendQuoted(h, in.user);
    } else {
        AppendExtendedUser(h, in.user);
    }
    h += ", realm=";
    AppendQuoted(h, c.realm);
    h += ", uri=";
    AppendQuoted(h, in.uri);
    h += ", algorithm=";
    h += AlgorithmName(c.algorithm);
    h += ", nonce=";
    AppendQuoted(h, c.nonce);
    h += ", nc=" + NcText(in.nc);
    h += ", cnonce=";
    AppendQuoted(h, in.cnonce);
    // Must agree with the ":auth:" hashed in DigestResponse. Like algorithm and nc, qop is written
    // without quotes.
    h += ", qop=auth, response=";
    AppendQuoted(h, response);
    // Decided by presence and not by content, so an empty opaque value is sent back as well.
    if (c.hasOpaque) {
        h += ", opaque=";
        AppendQuoted(h, c.opaque);
    }
    if (c.userhash)
        h += ", userhash=true";
    return h;
}

// Sixteen random bytes give 32 hex characters, which need no escaping in the header.
// AuthenticatedExchange takes a new one for each attempt and stops with kErrInternal when this
// returns an empty string.
std::string NewClientNonce()
{
    unsigned char bytes[16];
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        return {};
    }
    return ToHex(bytes, sizeof bytes);
}

}  // namespace hcnetsdk
