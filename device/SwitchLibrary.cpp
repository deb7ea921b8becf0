#include "SwitchLibrary.h"

namespace device {

CSwitchLibrary::~CSwitchLibrary()
{
    if (m_started && !m_stopped)
        m_sdk.Api().Cleanup();
}

bool CSwitchLibrary::Start(SwitchError& error)
{
    error = SwitchError{};
    if (!m_sdk.Load()) {
        error.kind = SwitchError::kNotLoaded;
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

void CSwitchLibrary::LeaveLoaded()
{
    m_stopped = true;
    m_sdk.LeaveLoaded();
}

bool CSwitchLibrary::Stop(SwitchError& error)
{
    error = SwitchError{};
    if (m_stopped)
        return true;
    m_stopped = true;
    if (m_sdk.Api().Cleanup() == 1)
        return true;
    error = LastLibraryError(m_sdk.Api());
    return false;
}

}  // namespace device
