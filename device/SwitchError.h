// A failure of the device client as a value: what the library said (its code
// and message), a login value refused before any call, or a library that could
// not be loaded. Each program turns it into its own report: a box, a status
// line, an exit code.
#pragma once

#include <cstdint>
#include <string>

#include "SdkErrors.h"

namespace sdk {
struct SdkApi;
}  // namespace sdk

namespace device {

struct SwitchError {
    enum Kind {
        kNone,
        kLibrary,    // the library failed a call: its code and message
        kInput,      // a login value was refused before any call
        kNotLoaded,  // the library could not be loaded: `code` is the Windows error
    };
    Kind kind = kNone;
    int32_t code = 0;
    std::wstring message;

    // True for a library failure with this code.
    bool Is(sdk::SdkErrorCode library) const { return kind == kLibrary && code == static_cast<int32_t>(library); }

    // What the operator sees: "message(code)" for a library failure, as the
    // library's errors are shown everywhere; the message alone otherwise.
    std::wstring Text() const;
};

// True when the switch was not reached: no connection, or a time-out.
bool SwitchNotReached(const SwitchError& error);

// True when the login no longer holds after this failure: not logged in, or
// the switch unreachable (no connection, time-out), or no library call at
// all. A program that keeps one login logs in again before its next command.
bool LoginLost(const SwitchError& error);

// The library's last failure on the calling thread, with its message.
SwitchError LastLibraryError(const sdk::SdkApi& api);

}  // namespace device
