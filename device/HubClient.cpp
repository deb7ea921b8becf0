/*
 * Carries login, status query and restart to the switch and hands each failure back as a HubError.
 * CHubLibrary::Start has to succeed first, since CHubClient only borrows the function table; Login
 * then supplies the ID the commands send. Both commands format their text into member buffers and
 * go through Exchange, which resets the last error and refills m_answer. The buffers are reused,
 * so one call's contents last only until the next.
 */
#include "HubClient.h"

#include <windows.h>

#include <cstring>

#include "CodePage932.h"

std::wstring HubError::Text() const
{
    if (kind != kLibrary)
        return message;
    wchar_t text[kErrorTextSize];
    FormatLibraryError(message.c_str(), code, text);
    return text;
}

CHubLibrary::~CHubLibrary()
{
    // Cleanup is paired with a successful Init; a failed Start leaves m_started false.
    if (m_started)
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
        int32_t code = static_cast<int32_t>(m_sdk.Api().GetLastError());
        wchar_t message[kErrorTextSize];
        // The code is passed by address and the call may change it, so the error is built from it
        // only afterwards.
        const char* text = m_sdk.Api().GetErrorMsg(&code);
        cp932::ToWide(text ? text : "", message, kErrorTextSize);
        error = HubError{HubError::kLibrary, code, message};
        return false;
    }
    m_started = true;
    return true;
}

CHubClient::~CHubClient()
{
    SecureZeroMemory(&m_loginRecord, sizeof(m_loginRecord));
}

bool CHubClient::Fail(HubError::Kind kind, int32_t code, const wchar_t* message)
{
    m_error = HubError{kind, code, message};
    // The constant false lets callers record the error and return in one statement.
    return false;
}

bool CHubClient::FailWithLibraryError()
{
    int32_t code = static_cast<int32_t>(m_api.GetLastError());
    const char* text = m_api.GetErrorMsg(&code);
    wchar_t message[kErrorTextSize];
    cp932::ToWide(text ? text : "", message, kErrorTextSize);
    return Fail(HubError::kLibrary, code, message);
}

bool CHubClient::FillField(char* field, size_t size, const wchar_t* text, const wchar_t* what)
{
    // Room for more than any field holds, so a value cut by the conversion
    // is always refused as too long, never sent cut.
    char converted[kRequestSize] = {};
    bool ok = cp932::FromWide(text, converted, sizeof(converted));
    LoginFieldProblem problem = FillLoginField(field, size, converted, ok);
    // Wiped before the result is tested, so a converted password is gone on both paths.
    SecureZeroMemory(converted, sizeof(converted));
    if (problem == LoginFieldProblem::kNone)
        return true;
    wchar_t message[kErrorTextSize];
    FormatLoginFieldProblem(problem, what, size, message, kErrorTextSize);
    return Fail(HubError::kInput, 0, message);
}

bool CHubClient::Login(const wchar_t* address, int32_t port, const wchar_t* user, const wchar_t* password)
{
    m_error = HubError{};
    m_loginId = -1;
    memset(&m_loginRecord, 0, sizeof(m_loginRecord));
    memset(&m_deviceRecord, 0, sizeof(m_deviceRecord));
    // Only the low 16 bits are kept: 65616 would become 80.
    m_loginRecord.port = static_cast<uint16_t>(port & 0xFFFF);
    // The && chain stops at the first refused value, so the error names that one and later fields
    // stay zero.
    bool filled = FillField(m_loginRecord.address, sizeof(m_loginRecord.address), address, L"IPアドレス") &&
                  FillField(m_loginRecord.userName, sizeof(m_loginRecord.userName), user, L"ID") &&
                  FillField(m_loginRecord.password, sizeof(m_loginRecord.password), password, L"パスワード");
    if (filled)
        m_loginId = m_api.Login(&m_loginRecord, &m_deviceRecord);
    // This comes before both returns, so the password leaves the record whether the login was sent
    // or not.
    SecureZeroMemory(m_loginRecord.password, sizeof(m_loginRecord.password));
    if (!filled)
        return false;
    // The library is asked for its error only when the ID is -1; a refused field has already set
    // m_error above.
    return m_loginId != -1 || FailWithLibraryError();
}

bool CHubClient::Exchange(const char* request, const char* body)
{
    m_error = HubError{};
    PrepareExchange(m_xmlInput, m_xmlOutput, request, body, m_answer, kAnswerCapacity);
    bool ok = m_api.StdXmlConfig(m_loginId, &m_xmlInput, &m_xmlOutput) != 0;
    m_answer[kAnswerCapacity] = '\0';
    return ok || FailWithLibraryError();
}

bool CHubClient::GetPortState(int32_t port, PORT_STATUS& status)
{
    FormatStatusRequest(m_request, sizeof(m_request), port);
    // The early return keeps a failed exchange's buffer from being decoded into status.
    if (!Exchange(m_request, nullptr))
        return false;
    DecodePortStatus(status, m_answer);
    return true;
}

bool CHubClient::RestartPort(int32_t port)
{
    FormatRestartRequest(m_request, sizeof(m_request), m_body, sizeof(m_body), port);
    return Exchange(m_request, m_body);
}
