// The printable form of a stored password: a marker followed by the Base64
// text of the data protection service's output. "DPAPI:" marks a value
// protected for the current user (Zentrova.ini); "DPAPI-MACHINE:" one
// protected for the computer (the agent's configuration, read by a service
// that runs under another account than the person who wrote it). The
// encoding is separate from the protection so that each can be tested alone.
#pragma once

#include <windows.h>

namespace settings {

// Whose key protects a value: the current user's, or the computer's (any
// account on the computer can unprotect it).
enum class ProtectionScope { User, Machine };

// Mark a value as protected; compared with exact letter case. Neither
// marker begins with the other.
constexpr wchar_t kProtectedMarker[] = L"DPAPI:";
constexpr wchar_t kMachineProtectedMarker[] = L"DPAPI-MACHINE:";

// Room for the printable form of a protected password of up to 511 units.
constexpr DWORD kProtectedTextSize = 4096;

// True when text begins with the scope's marker.
bool HasProtectedMarker(const wchar_t* text, ProtectionScope scope = ProtectionScope::User);

// Writes the scope's marker and the Base64 text of bytes (no line breaks)
// into out, zero-terminated. Returns the number of units written without the
// zero, or 0 when count is 0 or out (outSize units) is too small.
DWORD EncodeProtectedText(const BYTE* bytes, DWORD count, wchar_t* out, DWORD outSize,
                          ProtectionScope scope = ProtectionScope::User);

// Reads text of the form written by EncodeProtectedText for the same scope
// into out (outSize bytes) and stores the byte count in *count. False when
// the scope's marker is missing, the Base64 text is empty or invalid, or the
// bytes do not fit.
bool DecodeProtectedText(const wchar_t* text, BYTE* out, DWORD outSize, DWORD* count,
                         ProtectionScope scope = ProtectionScope::User);

// Protects the first units of password (at most maxUnits, without its zero)
// as UTF-16 bytes for the current user and writes its printable form into out.
// False (out empty) when the service or the encoding fails.
bool ProtectPassword(const wchar_t* password, DWORD maxUnits, wchar_t* out, DWORD outSize);

// Turns a printable protected form back into the password, cut to outSize - 1
// units. False (out empty) when text is not in the protected form or cannot
// be decoded or unprotected (damaged, or made by another user or computer).
bool UnprotectPassword(const wchar_t* text, wchar_t* out, DWORD outSize);

// As ProtectPassword, with the computer's key (CRYPTPROTECT_LOCAL_MACHINE)
// and the marker "DPAPI-MACHINE:".
bool ProtectPasswordForMachine(const wchar_t* password, DWORD maxUnits, wchar_t* out, DWORD outSize);

// As UnprotectPassword, for text in the form "DPAPI-MACHINE:"; a value
// protected for a user ("DPAPI:") is refused.
bool UnprotectMachinePassword(const wchar_t* text, wchar_t* out, DWORD outSize);

}  // namespace settings
