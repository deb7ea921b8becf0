// The two commands the operator can send for one port.
#include <cwchar>

#include "HubSession.h"
#include "SessionMessages.h"

namespace zentrova {

const char* CHubSession::GetPortState(int32_t port)
{
    if (!m_client.QueryPortState(port))
        ShowLastError();
    return m_client.Answer();
}

const char* CHubSession::RestartPort(int32_t port)
{
    // The outcome depends on the exchange alone; the answer is not examined.
    bool ok = m_client.RestartPort(port);
    if (!ok)
        ShowLastError();
    wchar_t message[64];
    swprintf(message, 64, ok ? L"%d 番ポートをリブートしました。" : L"%d 番ポートのリブートに失敗しました。",
             static_cast<int>(port));
    ShowSessionNotice(message);
    return m_client.Answer();
}

}  // namespace zentrova
