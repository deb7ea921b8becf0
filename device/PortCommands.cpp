// The two commands the operator can send for one port.
#include <cwchar>

#include "HubSession.h"
#include "SessionMessages.h"

const char* CHubSession::GetPortState(int32_t port)
{
    FormatStatusRequest(m_request, sizeof(m_request), port);
    Exchange(m_request, nullptr);
    return m_answer;
}

const char* CHubSession::RestartPort(int32_t port)
{
    FormatRestartRequest(m_request, sizeof(m_request), m_body, sizeof(m_body), port);

    // The outcome depends on the exchange alone; the answer is not examined.
    bool ok = Exchange(m_request, m_body);
    wchar_t message[64];
    swprintf(message, 64, ok ? L"%d 番ポートをリブートしました。" : L"%d 番ポートのリブートに失敗しました。",
             static_cast<int>(port));
    ShowSessionNotice(message);
    return m_answer;
}
