#include "HubSession.h"

#include "SessionMessages.h"

namespace zentrova {

CHubSession::CHubSession()
{
    // A library that cannot be loaded is shown where it would have started;
    // its stand-ins then make every later call fail with its own clear message.
    device::SwitchError error;
    if (!m_library.Start(error))
        ShowSessionError(error.Text().c_str());
}

CHubSession::~CHubSession()
{
    // After LeaveLibraryLoaded Stop does nothing and succeeds.
    device::SwitchError error;
    if (!m_library.Stop(error))
        ShowSessionError(error.Text().c_str());
}

int32_t CHubSession::Login(const wchar_t* address, int32_t port, const wchar_t* user, const wchar_t* password)
{
    if (!m_client.Login(address, port, user, password))
        ShowLastError();
    m_lLoginID = m_client.LoginId();
    return m_lLoginID;
}

void CHubSession::ShowLastError()
{
    ShowSessionError(m_client.LastError().Text().c_str());
}

}  // namespace zentrova
