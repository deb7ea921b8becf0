// Picks one element's text out of the switch's status answer by a plain byte
// search for "<name>" and "</name>". No Windows headers: built natively too,
// for the sanitizer and fuzz tests.
#pragma once

#include <cstddef>

namespace status {

constexpr size_t kTagValueSize = 16;  // at most 15 bytes and a zero

// Returns the calling thread's value buffer, overwritten by its next call. The
// value is empty when either tag is missing; it is the bytes between the first
// opening tag and the first closing tag, unchanged, cut to 15 bytes (14 when
// the 15th is the lead byte of a double-byte character in code page 932).
const char* GetTagValue(const char* answer, const char* name);

// The same search over the first `length` bytes of `answer`, which may hold
// zero bytes: a value with a zero byte in it is invalid and comes back empty,
// and the elements after it are found as usual.
const char* GetTagValue(const char* answer, size_t length, const char* name);

// The same search with the caller's cap: the value goes into `out`, `size`
// bytes, cut to `size - 1` bytes by the rule above and zero-terminated.
// Returns false when the value had to be cut (or `size` is 0); a missing or
// invalid value leaves `out` empty and is no cut. GetTagValue is this with
// the thread's buffer of kTagValueSize bytes.
bool CopyTagValue(const char* answer, size_t length, const char* name, char* out, size_t size);

}  // namespace status
