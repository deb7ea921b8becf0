#include "HubSession.h"

#include <windows.h>

#include <cstring>

#include "SessionMessages.h"
#include "TextConversion.h"

CHubSession::CHubSession()
{
    if (!m_sdk.Load()) {
        // Shown where the library would have started; the stand-ins then make
        // every later call fail with its own clear message.
        ShowSessionError(m_sdk.FailureText());
        return;
    }
    if (m_sdk.Api().Init() != 1)
        ShowLastError();
}

CHubSession::~CHubSession()
{
    if (m_sdk.Api().Cleanup() != 1)
        ShowLastError();
    SecureZeroMemory(m_loginRecord.password, sizeof(m_loginRecord.password));
}

bool CHubSession::CopyLoginField(char* field, size_t fieldSize, const wchar_t* text, const wchar_t* what)
{
    const char* converted = WideToAnsi(text);
    // The conversion gives empty text only for empty input or a character
    // that code page 932 cannot hold.
    bool representable = converted[0] != '\0' || !text || text[0] == L'\0';
    LoginFieldProblem problem = FillLoginField(field, fieldSize, converted, representable);
    // The shared buffer may hold the password: leave nothing of it behind.
    SecureZeroMemory(const_cast<char*>(converted), strlen(converted));
    if (problem == LoginFieldProblem::kNone)
        return true;
    wchar_t message[kErrorTextSize];
    FormatLoginFieldProblem(problem, what, fieldSize, message, kErrorTextSize);
    ShowSessionError(message);
    return false;
}

int32_t CHubSession::Login(const wchar_t* address, int32_t port, const wchar_t* user, const wchar_t* password)
{
    memset(&m_loginRecord, 0, sizeof(m_loginRecord));
    memset(&m_deviceRecord, 0, sizeof(m_deviceRecord));
    m_loginRecord.port = static_cast<uint16_t>(port & 0xFFFF);

    // A value that does not fit its field is refused, not cut: a cut password
    // would only fail at the switch with a misleading message.
    if (!CopyLoginField(m_loginRecord.address, sizeof(m_loginRecord.address), address, L"IPアドレス") ||
        !CopyLoginField(m_loginRecord.userName, sizeof(m_loginRecord.userName), user, L"ID") ||
        !CopyLoginField(m_loginRecord.password, sizeof(m_loginRecord.password), password, L"パスワード")) {
        SecureZeroMemory(&m_loginRecord, sizeof(m_loginRecord));
        m_lLoginID = -1;
        return m_lLoginID;
    }

    m_lLoginID = m_sdk.Api().Login(&m_loginRecord, &m_deviceRecord);
    SecureZeroMemory(m_loginRecord.password, sizeof(m_loginRecord.password));
    if (m_lLoginID == -1)
        ShowLastError();
    return m_lLoginID;
}

bool CHubSession::Exchange(const char* request, const char* body)
{
    PrepareExchange(m_xmlInput, m_xmlOutput, request, body, m_answer, kAnswerCapacity);
    bool ok = m_sdk.Api().StdXmlConfig(m_lLoginID, &m_xmlInput, &m_xmlOutput) != 0;
    // Whatever the library did, the answer stays zero-terminated.
    m_answer[kAnswerCapacity] = '\0';
    if (!ok)
        ShowLastError();
    return ok;
}

void CHubSession::ShowLastError()
{
    int32_t code = static_cast<int32_t>(m_sdk.Api().GetLastError());
    const char* message = m_sdk.Api().GetErrorMsg(&code);
    const wchar_t* wideMessage = AnsiToWide(message ? message : "");

    wchar_t text[kErrorTextSize];
    FormatLibraryError(wideMessage, code, text);
    ShowSessionError(text);
}
