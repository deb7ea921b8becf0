// The printable protected form alone: marker and Base64 both ways, and the
// password's protection with the data protection service.
#include "ProtectedText.h"

#include "SettingsFiles.h"

#include <gtest/gtest.h>

#include <wincrypt.h>
#include <dpapi.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

using settings::DecodeProtectedText;
using settings::EncodeProtectedText;
using settings::HasProtectedMarker;
using settings::kProtectedTextSize;
using settings::ProtectionScope;
using settings::ProtectPassword;
using settings::ProtectPasswordForMachine;
using settings::UnprotectMachinePassword;
using settings::UnprotectPassword;
using settings_test::Contains;
using settings_test::Utf16Bytes;

// Byte i is (i * 7 + 3) mod 256, so the run starts 3, 10, 17. As 7 is odd, 256 bytes in a row are
// all different, which is what lets Sequence(256) stand for all byte values.
std::vector<BYTE> Sequence(size_t count)
{
    std::vector<BYTE> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<BYTE>((i * 7 + 3) & 0xFF);
    return bytes;
}

// ---- Encoding: bytes -> "DPAPI:" + Base64 -> the same bytes -----------------

struct BytesCase {
    // The generator at the end of the instantiation turns this into the test's suffix, so it must
    // be unique within the suite and hold only characters that GoogleTest accepts in test names.
    const char* name;
    std::vector<BYTE> bytes;
};

class ProtectedTextRoundTrip : public testing::TestWithParam<BytesCase> {};

TEST_P(ProtectedTextRoundTrip, DecodesToTheEncodedBytes)
{
    const std::vector<BYTE>& bytes = GetParam().bytes;
    // The buffer starts full of '#' with no zero in it, so the terminator that wcslen finds below
    // must have been written by the call.
    std::vector<wchar_t> text(kProtectedTextSize, L'#');
    const DWORD length =
        EncodeProtectedText(bytes.data(), static_cast<DWORD>(bytes.size()), text.data(), kProtectedTextSize);

    // An assertion that stops the test, because the checks below skip the six marker units. The
    // returned length leaves out the terminator.
    ASSERT_GT(length, 6u);
    EXPECT_EQ(std::wcslen(text.data()), length);
    EXPECT_TRUE(HasProtectedMarker(text.data()));
    EXPECT_EQ(0, std::wcsncmp(text.data(), L"DPAPI:", 6));
    // One line of Base64 after the marker: no line breaks, no other characters.
    const wchar_t* base64 = text.data() + 6;
    // wcsspn gives the length of the leading run made of the listed characters, so it equals the
    // full length only when no other character occurs.
    EXPECT_EQ(std::wcslen(base64),
              std::wcsspn(base64, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="));
    // Each group of up to three bytes becomes four characters, with '=' filling a short last
    // group: the single byte 0x00 gives "AA==", and 0xFF 0x01 gives "/wE=".
    EXPECT_EQ(std::wcslen(base64) % 4, 0u);

    std::vector<BYTE> decoded(4096, 0xCC);
    DWORD count = 0;
    ASSERT_TRUE(DecodeProtectedText(text.data(), decoded.data(), static_cast<DWORD>(decoded.size()), &count));
    // Checked before the comparison, since count sets the end of the range taken from decoded. The
    // 0xCC filling beyond it is left out.
    ASSERT_EQ(bytes.size(), count);
    EXPECT_EQ(bytes, std::vector<BYTE>(decoded.begin(), decoded.begin() + count));
}

// The sizes cover each remainder of a division by three: 1 and 256 leave one byte over, 2 and 1400
// leave two, 3 leaves none. The three-byte case encodes to "++++", so it also brings in a
// character outside letters and digits. 1400 bytes need 467 groups, or 1868 characters, plus the
// marker and terminator within kProtectedTextSize.
INSTANTIATE_TEST_SUITE_P(Sizes, ProtectedTextRoundTrip,
                         testing::Values(BytesCase{"OneByte", {0x00}}, BytesCase{"TwoBytes", {0xFF, 0x01}},
                                         BytesCase{"ThreeBytes", {0xFB, 0xEF, 0xBE}},
                                         BytesCase{"AllByteValues", Sequence(256)},
                                         BytesCase{"BlobOfLongestPassword", Sequence(1400)}),
                         [](const testing::TestParamInfo<BytesCase>& info) { return std::string(info.param.name); });

TEST(ProtectedTextEncode, RefusesNoBytesAndTooSmallRoom)
{
    const std::vector<BYTE> bytes = Sequence(30);  // 40 Base64 units + 6 of marker + zero = 47
    wchar_t text[64];
    // A visible first unit, so that the zero expected after the refused call proves that the call
    // itself emptied the text.
    text[0] = L'#';
    EXPECT_EQ(0u, EncodeProtectedText(bytes.data(), 0, text, 64));
    EXPECT_EQ(L'\0', text[0]);

    text[0] = L'#';
    EXPECT_EQ(0u, EncodeProtectedText(bytes.data(), 30, text, 46));
    EXPECT_EQ(L'\0', text[0]);

    // The exact fit: 47 units are enough, while the 46 tried above would hold the characters but
    // not the terminator. The return value is again the length without it.
    EXPECT_EQ(46u, EncodeProtectedText(bytes.data(), 30, text, 47));
    EXPECT_EQ(46u, std::wcslen(text));
}

struct RejectCase {
    const char* name;
    const wchar_t* text;
};

class ProtectedTextDecodeRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(ProtectedTextDecodeRejects, DeliversNothing)
{
    BYTE out[64];
    // Starts at a value that no case expects, so that the zero below shows a refusal resets the
    // count instead of leaving it alone.
    DWORD count = 99;
    EXPECT_FALSE(DecodeProtectedText(GetParam().text, out, sizeof(out), &count));
    EXPECT_EQ(0u, count);
}

// "QUJD" is valid Base64, so in the first three cases only the marker can be the reason for the
// refusal. The later ones have the right marker with nothing usable behind it, and the last passes
// a null pointer.
INSTANTIATE_TEST_SUITE_P(Texts, ProtectedTextDecodeRejects,
                         testing::Values(RejectCase{"NoMarker", L"QUJD"},
                                         RejectCase{"MarkerInOtherCase", L"dpapi:QUJD"},
                                         RejectCase{"MarkerNotAtStart", L" DPAPI:QUJD"},
                                         RejectCase{"MarkerOnly", L"DPAPI:"}, RejectCase{"NotBase64", L"DPAPI:QU!D"},
                                         RejectCase{"PaddingOnly", L"DPAPI:===="}, RejectCase{"NoText", nullptr}),
                         [](const testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

// Three bytes fill the buffer exactly and are accepted. Four are refused as a whole and the count
// falls from 3 to 0: decoding does not deliver a part, unlike UnprotectPassword, which cuts a
// password to its buffer.
TEST(ProtectedTextDecode, RefusesBytesThatDoNotFit)
{
    BYTE out[3];
    DWORD count = 0;
    EXPECT_TRUE(DecodeProtectedText(L"DPAPI:QUJD", out, 3, &count));  // "ABC"
    EXPECT_EQ(3u, count);
    EXPECT_EQ('A', out[0]);
    EXPECT_FALSE(DecodeProtectedText(L"DPAPI:QUJDRA==", out, 3, &count));  // "ABCD"
    EXPECT_EQ(0u, count);
}

// ---- Protection: password -> protected form -> password --------------------

struct PasswordCase {
    const char* name;
    std::wstring password;
    std::wstring delivered;  // what a 512-unit buffer receives back
};

class PasswordProtection : public testing::TestWithParam<PasswordCase> {};

TEST_P(PasswordProtection, RoundTripsWithoutShowingThePassword)
{
    const PasswordCase& c = GetParam();
    std::vector<wchar_t> sealed(kProtectedTextSize);
    // The 511 passed here and the 512-unit buffer below, less its terminator, give the same bound.
    // The 600-unit case therefore comes back as 500 'a' and 11 'b'.
    ASSERT_TRUE(ProtectPassword(c.password.c_str(), 511, sealed.data(), kProtectedTextSize));
    const std::wstring text(sealed.data());
    EXPECT_TRUE(HasProtectedMarker(text.c_str()));

    // The protected bytes hold the password neither as UTF-16 nor as 8-bit text.
    std::vector<BYTE> blob(kProtectedTextSize);
    DWORD blobSize = 0;
    ASSERT_TRUE(DecodeProtectedText(text.c_str(), blob.data(), kProtectedTextSize, &blobSize));
    // Built from a range and not from a pointer, so zero bytes inside the blob do not end the
    // string early and the search covers all blobSize bytes.
    const std::string blobBytes(blob.begin(), blob.begin() + blobSize);
    // An empty string is part of every other one, so searching for it would say nothing.
    if (!c.password.empty()) {
        EXPECT_FALSE(Contains(blobBytes, Utf16Bytes(c.password)));
        // The 8-bit search copies each unit into one char, which keeps the value only for plain
        // ASCII such as these characters. The Japanese password would lose its upper bits, so it
        // is searched for as UTF-16 alone.
        if (c.password.find_first_not_of(L"0123456789#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") ==
            std::wstring::npos) {
            EXPECT_FALSE(Contains(blobBytes, std::string(c.password.begin(), c.password.end())));
        }
    }

    wchar_t out[512];
    std::wmemset(out, L'#', 512);
    ASSERT_TRUE(UnprotectPassword(text.c_str(), out, 512));
    EXPECT_EQ(c.delivered, std::wstring(out));
}

// The empty password is a case of its own: it still yields a marked text that unprotects to an
// empty string, so it stays distinct from having no protected form.
INSTANTIATE_TEST_SUITE_P(Passwords, PasswordProtection,
                         testing::Values(PasswordCase{"Ascii", L"Rt4082#ke", L"Rt4082#ke"},
                                         PasswordCase{"Empty", L"", L""},
                                         PasswordCase{"Japanese", L"管理者パスワード", L"管理者パスワード"},
                                         PasswordCase{"Longest", std::wstring(511, L'p'), std::wstring(511, L'p')},
                                         PasswordCase{"LongerThanKept",
                                                      std::wstring(500, L'a') + std::wstring(100, L'b'),
                                                      std::wstring(500, L'a') + std::wstring(11, L'b')}),
                         [](const testing::TestParamInfo<PasswordCase>& info) { return std::string(info.param.name); });

// A plain TEST does not use the parameterised fixture of the same name. The instantiated tests run
// under "Passwords/PasswordProtection", so the two kinds do not clash in one suite.
TEST(PasswordProtection, DeliveryIsCutToTheBuffer)
{
    std::vector<wchar_t> sealed(kProtectedTextSize);
    const std::wstring password(600, L'q');
    // The limit of 600 covers the whole password here, so the cut to seven units and a terminator
    // comes from the eight-unit buffer below. Cutting still counts as success.
    ASSERT_TRUE(ProtectPassword(password.c_str(), 600, sealed.data(), kProtectedTextSize));
    wchar_t out[8];
    ASSERT_TRUE(UnprotectPassword(sealed.data(), out, 8));
    EXPECT_EQ(std::wstring(7, L'q'), std::wstring(out));
}

// Re-encodes the blob of a protected text after changing it, in the same scope's form.
template <typename Change>
std::wstring Tampered(const std::wstring& text, Change change, ProtectionScope scope = ProtectionScope::User)
{
    std::vector<BYTE> blob(kProtectedTextSize);
    DWORD blobSize = 0;
    // The scope must match the marker of the text, or decoding fails and the result is empty. The
    // callers notice that when they assert the marker.
    if (!DecodeProtectedText(text.c_str(), blob.data(), kProtectedTextSize, &blobSize, scope))
        return L"";
    // Drops the unused rest of the buffer, so that b.size() in the change is the real blob size.
    // The changes count back from the end and would otherwise touch only the filling.
    blob.resize(blobSize);
    change(blob);
    std::vector<wchar_t> out(kProtectedTextSize);
    // Encoding again gives the changed bytes a valid marker and valid Base64. A refusal then has
    // to come from unprotecting the blob, not from reading the text.
    EncodeProtectedText(blob.data(), static_cast<DWORD>(blob.size()), out.data(), kProtectedTextSize, scope);
    return std::wstring(out.data());
}

TEST(PasswordProtection, DamagedOrForeignBlobsAreNotUnprotected)
{
    std::vector<wchar_t> sealed(kProtectedTextSize);
    ASSERT_TRUE(ProtectPassword(L"Rt4082#ke", 511, sealed.data(), kProtectedTextSize));
    const std::wstring good(sealed.data());

    // The encrypted part and its check value sit at the end of the blob: Wine
    // checks only those (a changed header or description still unprotects there).
    const std::wstring damaged = Tampered(good, [](std::vector<BYTE>& b) { b[b.size() - 8] ^= 0x5A; });
    const std::wstring shortened = Tampered(good, [](std::vector<BYTE>& b) { b.resize(b.size() - 4); });
    // Keeps the length but replaces every byte with a computed pattern (7, 38, 69 and so on), so
    // nothing the protection service wrote remains.
    const std::wstring foreign = Tampered(good, [](std::vector<BYTE>& b) {
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<BYTE>(i * 31 + 7);
    });

    const std::wstring cases[] = {damaged, shortened, foreign};
    for (const std::wstring& text : cases) {
        SCOPED_TRACE(testing::Message() << "protected text of " << text.size() << " units");
        // Confirms that the text still has the protected form, so the refusal below is not just a
        // missing marker. It also stops the test if Tampered returned an empty text.
        ASSERT_TRUE(HasProtectedMarker(text.c_str()));
        wchar_t out[512];
        out[0] = L'#';
        EXPECT_FALSE(UnprotectPassword(text.c_str(), out, 512));
        EXPECT_EQ(L'\0', out[0]);
    }

    // The unchanged text must still unprotect. Without this, the refusals above could also come
    // from a call that fails for everything.
    wchar_t out[512];
    ASSERT_TRUE(UnprotectPassword(good.c_str(), out, 512));
    EXPECT_STREQ(L"Rt4082#ke", out);
}

TEST(PasswordProtection, AnOddNumberOfProtectedBytesIsNoPassword)
{
    BYTE three[3] = {'a', 'b', 'c'};
    // Three bytes are one and a half UTF-16 units. ProtectPassword takes wide characters, so the
    // test calls the service directly to protect an odd byte count.
    DATA_BLOB clear = {3, three};
    DATA_BLOB blob = {0, nullptr};
    ASSERT_TRUE(CryptProtectData(&clear, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &blob));
    std::vector<wchar_t> text(kProtectedTextSize);
    ASSERT_NE(0u, EncodeProtectedText(blob.pbData, blob.cbData, text.data(), kProtectedTextSize));
    // CryptProtectData allocates the output, and the caller releases it with LocalFree. The
    // encoded text is a separate copy, so the blob is no longer needed.
    LocalFree(blob.pbData);

    wchar_t out[512];
    EXPECT_FALSE(UnprotectPassword(text.data(), out, 512));
    EXPECT_EQ(L'\0', out[0]);
}

TEST(PasswordProtection, PlainTextIsNotTakenForAProtectedForm)
{
    wchar_t out[512];
    EXPECT_FALSE(UnprotectPassword(L"Rt4082#ke", out, 512));
    EXPECT_FALSE(UnprotectPassword(nullptr, out, 512));
    // After the six marker units and the terminator, nine units remain, enough for two Base64
    // groups or six bytes. The password alone takes 18 bytes before protection.
    wchar_t sealed[16];
    EXPECT_FALSE(ProtectPassword(L"Rt4082#ke", 511, sealed, 16));  // no room for the form
    EXPECT_EQ(L'\0', sealed[0]);
}

// ---- The computer's scope: "DPAPI-MACHINE:" + Base64 ----------------------

struct MarkerCase {
    const char* name;
    const wchar_t* text;
    bool user;
    bool machine;
};

class ProtectedMarkers : public testing::TestWithParam<MarkerCase> {};

TEST_P(ProtectedMarkers, NameTheirScopeOnly)
{
    const MarkerCase& c = GetParam();
    EXPECT_EQ(c.user, HasProtectedMarker(c.text, ProtectionScope::User));
    EXPECT_EQ(c.machine, HasProtectedMarker(c.text, ProtectionScope::Machine));
    EXPECT_EQ(c.user, HasProtectedMarker(c.text)) << "the user's scope is the default";
}

// Neither marker is the start of the other: the sixth character is ':' in one and '-' in the
// other. A machine text is therefore not mistaken for a user text with odd contents, and no row
// expects both scopes.
INSTANTIATE_TEST_SUITE_P(Texts, ProtectedMarkers,
                         testing::Values(MarkerCase{"User", L"DPAPI:QUJD", true, false},
                                         MarkerCase{"Machine", L"DPAPI-MACHINE:QUJD", false, true},
                                         MarkerCase{"MachineInOtherCase", L"dpapi-machine:QUJD", false, false},
                                         MarkerCase{"MachineWithoutColon", L"DPAPI-MACHINEQUJD", false, false},
                                         MarkerCase{"MachineNotAtStart", L" DPAPI-MACHINE:QUJD", false, false},
                                         MarkerCase{"Plain", L"Rt4082#ke", false, false},
                                         MarkerCase{"NoText", nullptr, false, false}),
                         [](const testing::TestParamInfo<MarkerCase>& info) { return std::string(info.param.name); });

TEST(MachineProtectedText, EncodesWithItsMarkerAndDecodesInItsScopeOnly)
{
    const std::vector<BYTE> bytes = Sequence(30);
    std::vector<wchar_t> text(kProtectedTextSize, L'#');
    const DWORD length =
        EncodeProtectedText(bytes.data(), 30, text.data(), kProtectedTextSize, ProtectionScope::Machine);
    // Thirty bytes make ten full groups, so 40 characters without padding, after a marker of 14.
    ASSERT_EQ(14u + 40u, length);
    EXPECT_EQ(0, std::wcsncmp(text.data(), L"DPAPI-MACHINE:", 14));

    std::vector<wchar_t> user(kProtectedTextSize);
    ASSERT_EQ(6u + 40u, EncodeProtectedText(bytes.data(), 30, user.data(), kProtectedTextSize));
    EXPECT_STREQ(user.data() + 6, text.data() + 14) << "one Base64 encoding for both scopes";

    std::vector<BYTE> decoded(64);
    DWORD count = 0;
    ASSERT_TRUE(DecodeProtectedText(text.data(), decoded.data(), 64, &count, ProtectionScope::Machine));
    EXPECT_EQ(bytes, std::vector<BYTE>(decoded.begin(), decoded.begin() + count));

    // Set again before each refused call, so that the zero is the work of that call and not left
    // from the one before.
    count = 99;
    EXPECT_FALSE(DecodeProtectedText(text.data(), decoded.data(), 64, &count, ProtectionScope::User));
    EXPECT_EQ(0u, count);
    count = 99;
    EXPECT_FALSE(DecodeProtectedText(user.data(), decoded.data(), 64, &count, ProtectionScope::Machine));
    EXPECT_EQ(0u, count);
    EXPECT_FALSE(DecodeProtectedText(L"DPAPI-MACHINE:", decoded.data(), 64, &count, ProtectionScope::Machine));
    EXPECT_FALSE(DecodeProtectedText(L"DPAPI-MACHINE:QU!D", decoded.data(), 64, &count, ProtectionScope::Machine));

    // Room for the longer marker is counted: 14 + 40 + zero = 55 units.
    EXPECT_EQ(0u, EncodeProtectedText(bytes.data(), 30, text.data(), 54, ProtectionScope::Machine));
    // The buffer still held the complete text from the first call, so a zero here shows that a
    // refused encoding clears earlier contents.
    EXPECT_EQ(L'\0', text[0]);
    EXPECT_EQ(54u, EncodeProtectedText(bytes.data(), 30, text.data(), 55, ProtectionScope::Machine));
}

class MachinePasswordProtection : public testing::TestWithParam<PasswordCase> {};

TEST_P(MachinePasswordProtection, RoundTripsWithItsMarker)
{
    const PasswordCase& c = GetParam();
    std::vector<wchar_t> sealed(kProtectedTextSize);
    ASSERT_TRUE(ProtectPasswordForMachine(c.password.c_str(), 511, sealed.data(), kProtectedTextSize));
    const std::wstring text(sealed.data());
    EXPECT_EQ(0u, text.find(L"DPAPI-MACHINE:"));
    // Without a scope argument the check is for the user's marker, which this text must not
    // satisfy.
    EXPECT_FALSE(HasProtectedMarker(text.c_str()));

    std::vector<BYTE> blob(kProtectedTextSize);
    DWORD blobSize = 0;
    ASSERT_TRUE(
        DecodeProtectedText(text.c_str(), blob.data(), kProtectedTextSize, &blobSize, ProtectionScope::Machine));
    if (!c.password.empty()) {
        EXPECT_FALSE(Contains(std::string(blob.begin(), blob.begin() + blobSize), Utf16Bytes(c.password)));
    }

    wchar_t out[512];
    std::wmemset(out, L'#', 512);
    ASSERT_TRUE(UnprotectMachinePassword(text.c_str(), out, 512));
    EXPECT_EQ(c.delivered, std::wstring(out));

    // The user's reader does not take the computer's form.
    std::wmemset(out, L'#', 512);
    EXPECT_FALSE(UnprotectPassword(text.c_str(), out, 512));
    // The buffer was refilled with '#' after the successful read, so the refusal itself has to
    // write this zero.
    EXPECT_EQ(L'\0', out[0]);
}

INSTANTIATE_TEST_SUITE_P(Passwords, MachinePasswordProtection,
                         testing::Values(PasswordCase{"Ascii", L"Rt4082#ke", L"Rt4082#ke"},
                                         PasswordCase{"Empty", L"", L""},
                                         PasswordCase{"Japanese", L"管理者パスワード", L"管理者パスワード"},
                                         PasswordCase{"Longest", std::wstring(511, L'p'), std::wstring(511, L'p')}),
                         [](const testing::TestParamInfo<PasswordCase>& info) { return std::string(info.param.name); });

TEST(MachinePasswordProtection, TheUsersFormIsRefused)
{
    // The reverse of the check in the round trip above: a valid user form goes to the computer's
    // reader, which must refuse it and empty the buffer.
    std::vector<wchar_t> sealed(kProtectedTextSize);
    ASSERT_TRUE(ProtectPassword(L"Rt4082#ke", 511, sealed.data(), kProtectedTextSize));
    wchar_t out[512];
    out[0] = L'#';
    EXPECT_FALSE(UnprotectMachinePassword(sealed.data(), out, 512));
    EXPECT_EQ(L'\0', out[0]);
    EXPECT_FALSE(UnprotectMachinePassword(L"Rt4082#ke", out, 512));
    EXPECT_FALSE(UnprotectMachinePassword(nullptr, out, 512));
}

TEST(MachinePasswordProtection, DamagedBlobsAreNotUnprotected)
{
    std::vector<wchar_t> sealed(kProtectedTextSize);
    ASSERT_TRUE(ProtectPasswordForMachine(L"Rt4082#ke", 511, sealed.data(), kProtectedTextSize));
    const std::wstring good(sealed.data());

    const ProtectionScope machine = ProtectionScope::Machine;
    const std::wstring damaged = Tampered(
        good, [](std::vector<BYTE>& b) { b[b.size() - 8] ^= 0x5A; }, machine);
    // The scope is passed on to Tampered because its default is the user's. With that default,
    // decoding a machine text would fail and nothing would be left to test.
    const std::wstring shortened = Tampered(
        good, [](std::vector<BYTE>& b) { b.resize(b.size() - 4); }, machine);
    const std::wstring foreign = Tampered(
        good,
        [](std::vector<BYTE>& b) {
            for (size_t i = 0; i < b.size(); ++i)
                b[i] = static_cast<BYTE>(i * 31 + 7);
        },
        machine);

    const std::wstring cases[] = {damaged, shortened, foreign};
    for (const std::wstring& text : cases) {
        // Adds the text's length to a failure message, to tell which of the three cases failed
        // without printing the protected text.
        SCOPED_TRACE(testing::Message() << "protected text of " << text.size() << " units");
        ASSERT_TRUE(HasProtectedMarker(text.c_str(), machine));
        wchar_t out[512];
        out[0] = L'#';
        EXPECT_FALSE(UnprotectMachinePassword(text.c_str(), out, 512));
        EXPECT_EQ(L'\0', out[0]);
    }

    wchar_t out[512];
    ASSERT_TRUE(UnprotectMachinePassword(good.c_str(), out, 512));
    EXPECT_STREQ(L"Rt4082#ke", out);
}

}  // namespace
