// The library's error codes and their Japanese messages, and the per-thread
// record of the last failure that NET_DVR_GetLastError reports.
#pragma once

#include <cstdint>

namespace hcnetsdk {

// Stable numbers: the tool shows them to the operator as "message(code)".
enum ErrorCode : uint32_t {
    kErrNone = 0,             // no error
    kErrNotStarted = 1,       // NET_DVR_Init not called, or NET_DVR_Cleanup called
    kErrConnect = 2,          // the switch cannot be reached (refused, no route)
    kErrTimeout = 3,          // connect, send or receive took too long
    kErrWrongLogin = 4,       // the switch answered 401: user name or password wrong
    kErrNotLoggedIn = 5,      // login ID unknown (or -1 after a failed login)
    kErrDeviceRefused = 6,    // the switch answered another 4xx/5xx status
    kErrAnswerTooLarge = 7,   // the answer did not fit the caller's buffer
    kErrAnswerMalformed = 8,  // the answer was unusable or the connection broke
    kErrBadParameter = 9,     // a record, pointer, length or text is not acceptable
    kErrInternal = 10,        // out of memory or a system call failed
};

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
