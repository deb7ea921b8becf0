// The library's error codes and their Japanese messages, and the per-thread
// record of the last failure that NET_DVR_GetLastError reports.
#pragma once

#include <cstdint>

#include "SdkErrors.h"

namespace hcnetsdk {

// The codes themselves are the boundary's (SdkErrors.h).
using ErrorCode = SdkErrorCode;

// Japanese message for a code (UTF-16); a fixed text for unknown codes.
const wchar_t* ErrorMessage(uint32_t code);

// English meaning of a code (ASCII), used where code page 932 is unavailable.
const char* ErrorMeaning(uint32_t code);

// The last failure of the calling thread.
uint32_t LastFailure();
void SetLastFailure(uint32_t code);

// Helper for the exports: records the code and returns the given result.
template <typename T> T Fail(uint32_t code, T result)
{
    SetLastFailure(code);
    return result;
}

}  // namespace hcnetsdk
