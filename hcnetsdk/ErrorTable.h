// The library's error codes and their Japanese messages, and the per-thread
// record of the last failure that NET_DVR_GetLastError reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "SdkErrors.h"

namespace hcnetsdk {

// The codes themselves are the boundary's (SdkErrors.h).
using ErrorCode = sdk::SdkErrorCode;

// Japanese message for a code (UTF-16); a fixed text for unknown codes.
const wchar_t* ErrorMessage(uint32_t code);

// English meaning of a code (ASCII), used where code page 932 is unavailable.
const char* ErrorMeaning(uint32_t code);

// The longest detail kept with a failure, bytes.
constexpr size_t kMaxFailureDetail = 48;

// The last failure of the calling thread, with an optional detail: a short
// name the switch sent (such as the authentication it asked for). Only its
// printable ASCII is kept, at most kMaxFailureDetail bytes; never a secret.
uint32_t LastFailure();
void SetLastFailure(uint32_t code, std::string_view detail = {});

// The detail recorded with `code` when it is the calling thread's last
// failure; otherwise empty.
const char* FailureDetail(uint32_t code);

// The Japanese message for `code` with that detail, if any, in brackets
// before the closing "。" ("…（Basic）。"); the plain ErrorMessage otherwise.
// Valid until the thread's next call.
const wchar_t* FailureMessage(uint32_t code);

// Helper for the exports: records the code and returns the given result.
template <typename T> T Fail(uint32_t code, T result, std::string_view detail = {})
{
    SetLastFailure(code, detail);
    return result;
}

}  // namespace hcnetsdk
