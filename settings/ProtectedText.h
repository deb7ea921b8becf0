// The printable form of the stored password: the marker "DPAPI:" followed by
// the Base64 text of the data protection service's output. The encoding is
// separate from the protection so that each can be tested alone.
#pragma once

#include <windows.h>

namespace settings {

// Marks a value as protected; compared with exact letter case.
constexpr wchar_t kProtectedMarker[] = L"DPAPI:";

// Room for the printable form of a protected password of up to 511 units.
constexpr DWORD kProtectedTextSize = 4096;

// True when text begins with the marker.
bool HasProtectedMarker(const wchar_t* text);

// Writes the marker and the Base64 text of bytes (no line breaks) into out,
// zero-terminated. Returns the number of units written without the zero, or
// 0 when count is 0 or out (outSize units) is too small.
DWORD EncodeProtectedText(const BYTE* bytes, DWORD count, wchar_t* out, DWORD outSize);

// Reads text of the form written by EncodeProtectedText into out (outSize
// bytes) and stores the byte count in *count. False when the marker is
// missing, the Base64 text is empty or invalid, or the bytes do not fit.
bool DecodeProtectedText(const wchar_t* text, BYTE* out, DWORD outSize, DWORD* count);

// Protects the first units of password (at most maxUnits, without its zero)
// as UTF-16 bytes for the current user and writes its printable form into out.
// False (out empty) when the service or the encoding fails.
bool ProtectPassword(const wchar_t* password, DWORD maxUnits, wchar_t* out, DWORD outSize);

// Turns a printable protected form back into the password, cut to outSize - 1
// units. False (out empty) when text is not in the protected form or cannot
// be decoded or unprotected (damaged, or made by another user or computer).
bool UnprotectPassword(const wchar_t* text, wchar_t* out, DWORD outSize);

}  // namespace settings
