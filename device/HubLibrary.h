// The device library's life in a program: loaded from the executable's folder
// and started, stopped at the end. One per program; its clients borrow Api().
#pragma once

#include "HubError.h"
#include "SdkLibrary.h"

class CHubLibrary {
public:
    CHubLibrary() = default;
    // Stops a started library that was not stopped with Stop().
    ~CHubLibrary();
    CHubLibrary(const CHubLibrary&) = delete;
    CHubLibrary& operator=(const CHubLibrary&) = delete;

    // Loads and starts the library. When loading fails, every later call fails
    // through stand-ins with a clear message, so callers need no special case.
    bool Start(HubError& error);
    // Stops the library once, whether Start succeeded or not: a start that
    // failed half-way may still hold what it started.
    bool Stop(HubError& error);
    // When a thread may still be inside the library (a worker that did not end
    // within its bound): neither Stop nor the destructor cleans it up, and it
    // is never freed, so that thread can return into it.
    void LeaveLoaded();

    const SdkApi& Api() const { return m_sdk.Api(); }

private:
    CSdkLibrary m_sdk;
    bool m_started = false;
    bool m_stopped = false;
};
