#include "ProtectedText.h"

#include <wincrypt.h>
#include <dpapi.h>

#include <cstring>
#include <cwchar>

#include "ScopedHandle.h"

namespace settings {

namespace {

// The array size is deduced from the argument, so the length follows the marker text: L"DPAPI:" is
// an array of 7 units and gives 6.
template <size_t N> constexpr DWORD LengthOf(const wchar_t (&)[N])
{
    return static_cast<DWORD>(N - 1);
}

const wchar_t* MarkerOf(ProtectionScope scope)
{
    return scope == ProtectionScope::Machine ? kMachineProtectedMarker : kProtectedMarker;
}

DWORD MarkerLengthOf(ProtectionScope scope)
{
    return scope == ProtectionScope::Machine ? LengthOf(kMachineProtectedMarker) : LengthOf(kProtectedMarker);
}

// Without CRYPT_STRING_NOCRLF the encoder would add line breaks, and the value must stay on one
// line.
constexpr DWORD kBase64Flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
// The most bytes that a printable form of kProtectedTextSize units can carry.
constexpr DWORD kMaxBlobSize = kProtectedTextSize / 4 * 3;
// Stored in clear inside the blob; names the data, never holds any of it.
constexpr wchar_t kBlobDescription[] = L"Zentrova connection password";

}  // namespace

bool HasProtectedMarker(const wchar_t* text, ProtectionScope scope)
{
    // wcsncmp stops at a terminating zero, so text shorter than the marker compares unequal
    // without being read past its end.
    return text != nullptr && std::wcsncmp(text, MarkerOf(scope), MarkerLengthOf(scope)) == 0;
}

DWORD EncodeProtectedText(const BYTE* bytes, DWORD count, wchar_t* out, DWORD outSize, ProtectionScope scope)
{
    const DWORD markerLength = MarkerLengthOf(scope);
    if (out == nullptr || outSize == 0)
        return 0;
    out[0] = L'\0';
    // A buffer no longer than the marker is refused here, which also keeps outSize - markerLength
    // below from wrapping around.
    if (bytes == nullptr || count == 0 || outSize <= markerLength)
        return 0;

    DWORD needed = 0;  // units including the terminating zero
    if (!CryptBinaryToStringW(bytes, count, kBase64Flags, nullptr, &needed) || needed == 0)
        return 0;
    // Three bytes become 4 Base64 units, so needed is 5; with the 6-unit user marker, outSize must
    // be at least 11.
    if (needed > outSize - markerLength)
        return 0;

    std::wmemcpy(out, MarkerOf(scope), markerLength);
    // Goes in as the room left after the marker and comes back as the units written, without the
    // zero.
    DWORD written = outSize - markerLength;
    if (!CryptBinaryToStringW(bytes, count, kBase64Flags, out + markerLength, &written)) {
        // The marker is already in the buffer, so it is removed to avoid leaving a marked but
        // empty value.
        out[0] = L'\0';
        return 0;
    }
    out[markerLength + written] = L'\0';
    return markerLength + written;
}

bool DecodeProtectedText(const wchar_t* text, BYTE* out, DWORD outSize, DWORD* count, ProtectionScope scope)
{
    if (count == nullptr)
        return false;
    *count = 0;
    if (out == nullptr || !HasProtectedMarker(text, scope))
        return false;

    const wchar_t* base64 = text + MarkerLengthOf(scope);
    const size_t length = std::wcslen(base64);
    // The upper bound also makes the casts of length to DWORD below lossless.
    if (length == 0 || length >= kProtectedTextSize)
        return false;

    DWORD needed = 0;
    if (!CryptStringToBinaryW(base64, static_cast<DWORD>(length), CRYPT_STRING_BASE64, nullptr, &needed, nullptr,
                              nullptr)) {
        return false;
    }
    if (needed == 0 || needed > outSize)
        return false;

    DWORD decoded = outSize;
    if (!CryptStringToBinaryW(base64, static_cast<DWORD>(length), CRYPT_STRING_BASE64, out, &decoded, nullptr,
                              nullptr)) {
        return false;
    }
    *count = decoded;
    return decoded != 0;
}

namespace {

bool Protect(const wchar_t* password, DWORD maxUnits, wchar_t* out, DWORD outSize, ProtectionScope scope)
{
    if (out == nullptr || outSize == 0)
        return false;
    out[0] = L'\0';
    if (password == nullptr)
        return false;

    // The caller's buffer is handed to the service as it is: no clear copy is made.
    const size_t units = wcsnlen(password, maxUnits);
    DATA_BLOB clear;
    clear.cbData = static_cast<DWORD>(units * sizeof(wchar_t));
    clear.pbData = reinterpret_cast<BYTE*>(const_cast<wchar_t*>(password));

    DWORD flags = CRYPTPROTECT_UI_FORBIDDEN;
    if (scope == ProtectionScope::Machine)
        flags |= CRYPTPROTECT_LOCAL_MACHINE;
    DATA_BLOB sealed = {0, nullptr};
    if (!CryptProtectData(&clear, kBlobDescription, nullptr, nullptr, nullptr, flags, &sealed))
        return false;
    const base::ScopedLocalMemory sealedMemory(sealed.pbData);
    return EncodeProtectedText(sealed.pbData, sealed.cbData, out, outSize, scope) != 0;
}

// The blob itself says which key sealed it; the marker only decides which
// form this reader accepts.
bool Unprotect(const wchar_t* text, wchar_t* out, DWORD outSize, ProtectionScope scope)
{
    if (out == nullptr || outSize == 0)
        return false;
    out[0] = L'\0';

    BYTE blob[kMaxBlobSize];
    DWORD blobSize = 0;
    if (!DecodeProtectedText(text, blob, sizeof(blob), &blobSize, scope))
        return false;

    DATA_BLOB sealed;
    sealed.cbData = blobSize;
    sealed.pbData = blob;
    DATA_BLOB clear = {0, nullptr};
    if (!CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &clear)) {
        return false;
    }
    // Freed on return, after the wipe below.
    const base::ScopedLocalMemory clearMemory(clear.pbData);

    // The password was protected as whole UTF-16 units; anything else is not ours.
    bool ok = clear.pbData != nullptr && clear.cbData % sizeof(wchar_t) == 0;
    if (ok) {
        DWORD units = clear.cbData / sizeof(wchar_t);
        if (units > outSize - 1)
            units = outSize - 1;
        std::memcpy(out, clear.pbData, units * sizeof(wchar_t));
        out[units] = L'\0';
    }
    if (clear.pbData != nullptr)
        SecureZeroMemory(clear.pbData, clear.cbData);
    return ok;
}

}  // namespace

bool ProtectPassword(const wchar_t* password, DWORD maxUnits, wchar_t* out, DWORD outSize)
{
    return Protect(password, maxUnits, out, outSize, ProtectionScope::User);
}

bool UnprotectPassword(const wchar_t* text, wchar_t* out, DWORD outSize)
{
    return Unprotect(text, out, outSize, ProtectionScope::User);
}

bool ProtectPasswordForMachine(const wchar_t* password, DWORD maxUnits, wchar_t* out, DWORD outSize)
{
    return Protect(password, maxUnits, out, outSize, ProtectionScope::Machine);
}

bool UnprotectMachinePassword(const wchar_t* text, wchar_t* out, DWORD outSize)
{
    return Unprotect(text, out, outSize, ProtectionScope::Machine);
}

}  // namespace settings
