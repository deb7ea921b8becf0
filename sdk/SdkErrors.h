// The device library's error codes by name: what NET_DVR_GetLastError reports
// after a failed call. The project's own library returns exactly these; every
// caller tests a code through these names, never as a bare number.
#pragma once

#include <cstdint>

namespace sdk {

// Stable numbers: the tools show them to the operator as "message(code)".
enum SdkErrorCode : uint32_t {
    kErrNone = 0,              // no error
    kErrNotStarted = 1,        // NET_DVR_Init not called, or NET_DVR_Cleanup called
    kErrConnect = 2,           // the switch cannot be reached (refused, no route)
    kErrTimeout = 3,           // connect, send or receive took too long
    kErrWrongLogin = 4,        // the switch answered 401 to the digest answer: user name or password wrong
    kErrNotLoggedIn = 5,       // login ID unknown (or -1 after a failed login)
    kErrDeviceRefused = 6,     // the switch answered another 4xx/5xx status
    kErrAnswerTooLarge = 7,    // the answer did not fit the caller's buffer
    kErrAnswerMalformed = 8,   // the answer was unusable or the connection broke
    kErrBadParameter = 9,      // a record, pointer, length or text is not acceptable
    kErrInternal = 10,         // out of memory or a system call failed
    kErrAuthUnsupported = 11,  // the switch asked only for authentication this library cannot give
};

}  // namespace sdk
