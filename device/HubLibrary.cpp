/*
 * Takes the library through load, Init and Cleanup, with m_stopped as the latch that keeps Stop
 * and the destructor from cleaning up twice.
 */
#include "HubLibrary.h"

CHubLibrary::~CHubLibrary()
{
    if (m_started && !m_stopped)
        m_sdk.Api().Cleanup();
}

bool CHubLibrary::Start(HubError& error)
{
    error = HubError{};
    if (!m_sdk.Load()) {
        error.kind = HubError::kNotLoaded;
        error.code = static_cast<int32_t>(m_sdk.Api().GetLastError());
        error.message = m_sdk.FailureText();
        return false;
    }
    if (m_sdk.Api().Init() != 1) {
        error = LastLibraryError(m_sdk.Api());
        return false;
    }
    m_started = true;
    return true;
}

void CHubLibrary::LeaveLoaded()
{
    m_stopped = true;
    m_sdk.LeaveLoaded();
}

bool CHubLibrary::Stop(HubError& error)
{
    error = HubError{};
    if (m_stopped)
        return true;
    // Set before the call, so a Cleanup that fails is reported once and not tried again by the
    // destructor.
    m_stopped = true;
    if (m_sdk.Api().Cleanup() == 1)
        return true;
    error = LastLibraryError(m_sdk.Api());
    return false;
}
