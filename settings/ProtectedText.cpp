#include "ProtectedText.h"

#include <wincrypt.h>
#include <dpapi.h>

#include <cstring>
#include <cwchar>

#include "ScopedHandle.h"

namespace settings {

namespace {

constexpr DWORD kMarkerLength = sizeof(kProtectedMarker) / sizeof(kProtectedMarker[0]) - 1;
constexpr DWORD kBase64Flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
// The most bytes that a printable form of kProtectedTextSize units can carry.
constexpr DWORD kMaxBlobSize = kProtectedTextSize / 4 * 3;
// Stored in clear inside the blob; names the data, never holds any of it.
constexpr wchar_t kBlobDescription[] = L"Zentrova connection password";

}  // namespace

bool HasProtectedMarker(const wchar_t* text)
{
    return text != nullptr && std::wcsncmp(text, kProtectedMarker, kMarkerLength) == 0;
}

DWORD EncodeProtectedText(const BYTE* bytes, DWORD count, wchar_t* out, DWORD outSize)
{
    if (out == nullptr || outSize == 0)
        return 0;
    out[0] = L'\0';
    if (bytes == nullptr || count == 0 || outSize <= kMarkerLength)
        return 0;

    DWORD needed = 0;  // units including the terminating zero
    if (!CryptBinaryToStringW(bytes, count, kBase64Flags, nullptr, &needed) || needed == 0)
        return 0;
    if (needed > outSize - kMarkerLength)
        return 0;

    std::wmemcpy(out, kProtectedMarker, kMarkerLength);
    DWORD written = outSize - kMarkerLength;
    if (!CryptBinaryToStringW(bytes, count, kBase64Flags, out + kMarkerLength, &written)) {
        out[0] = L'\0';
        return 0;
    }
    out[kMarkerLength + written] = L'\0';
    return kMarkerLength + written;
}

bool DecodeProtectedText(const wchar_t* text, BYTE* out, DWORD outSize, DWORD* count)
{
    if (count == nullptr)
        return false;
    *count = 0;
    if (out == nullptr || !HasProtectedMarker(text))
        return false;

    const wchar_t* base64 = text + kMarkerLength;
    const size_t length = std::wcslen(base64);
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

bool ProtectPassword(const wchar_t* password, DWORD maxUnits, wchar_t* out, DWORD outSize)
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

    DATA_BLOB sealed = {0, nullptr};
    if (!CryptProtectData(&clear, kBlobDescription, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &sealed)) {
        return false;
    }
    const dlg::ScopedLocalMemory sealedMemory(sealed.pbData);
    return EncodeProtectedText(sealed.pbData, sealed.cbData, out, outSize) != 0;
}

bool UnprotectPassword(const wchar_t* text, wchar_t* out, DWORD outSize)
{
    if (out == nullptr || outSize == 0)
        return false;
    out[0] = L'\0';

    BYTE blob[kMaxBlobSize];
    DWORD blobSize = 0;
    if (!DecodeProtectedText(text, blob, sizeof(blob), &blobSize))
        return false;

    DATA_BLOB sealed;
    sealed.cbData = blobSize;
    sealed.pbData = blob;
    DATA_BLOB clear = {0, nullptr};
    if (!CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &clear)) {
        return false;
    }
    // Freed on return, after the wipe below.
    const dlg::ScopedLocalMemory clearMemory(clear.pbData);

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

}  // namespace settings
