// The device library's life in a program: loaded from the executable's folder
// and started, stopped at the end. One per program; its clients borrow Api().
#pragma once

#include "SwitchError.h"
#include "SdkLibrary.h"

namespace device {

class CSwitchLibrary {
public:
    CSwitchLibrary() = default;
    // Stops a started library that was not stopped with Stop().
    ~CSwitchLibrary();
    CSwitchLibrary(const CSwitchLibrary&) = delete;
    CSwitchLibrary& operator=(const CSwitchLibrary&) = delete;

    // Loads and starts the library. When loading fails, every later call fails
    // through stand-ins with a clear message, so callers need no special case.
    bool Start(SwitchError& error);
    // Stops the library once, whether Start succeeded or not: a start that
    // failed half-way may still hold what it started.
    bool Stop(SwitchError& error);
    // When a thread may still be inside the library (a worker that did not end
    // within its bound): neither Stop nor the destructor cleans it up, and it
    // is never freed, so that thread can return into it.
    void LeaveLoaded();

    const sdk::SdkApi& Api() const { return m_sdk.Api(); }

private:
    sdk::CSdkLibrary m_sdk;
    bool m_started = false;
    bool m_stopped = false;
};

}  // namespace device
