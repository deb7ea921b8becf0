/*
 * Checks and converts login values, logs in, and runs the status query and the restart, leaving
 * each failure in m_error. Login comes first, as its ID goes into each exchange. Both commands
 * build their text in member buffers and pass through Exchange, which clears the old error and
 * zeroes the old answer before calling the library. GetPortState then decodes m_answer, using
 * AnswerLength for its extent.
 */
#include "SwitchClient.h"

#include <windows.h>

#include <cstring>

#include "CodePage932.h"

namespace device {

CSwitchClient::~CSwitchClient()
{
    SecureZeroMemory(&m_loginRecord, sizeof(m_loginRecord));
}

LoginFieldProblem ConvertLoginField(char* field, size_t size, const wchar_t* text)
{
    // Room for more than any field holds, so a value cut by the conversion
    // is always refused as too long, never sent cut.
    char converted[kRequestSize] = {};
    // A null text counts as empty and is accepted as such.
    bool ok = cp932::FromWide(text ? text : L"", converted, sizeof(converted));
    LoginFieldProblem problem = FillLoginField(field, size, converted, ok);
    SecureZeroMemory(converted, sizeof(converted));
    return problem;
}

LoginFieldProblem CheckLoginField(const wchar_t* text, size_t size)
{
    char field[kRequestSize] = {};
    // The size is capped at the local buffer, so FillLoginField is not told of more room than
    // there is; sizes above 256 are checked as 256.
    LoginFieldProblem problem = ConvertLoginField(field, size < sizeof(field) ? size : sizeof(field), text);
    SecureZeroMemory(field, sizeof(field));
    return problem;
}

bool CSwitchClient::FillField(char* field, size_t size, const wchar_t* text, const wchar_t* what)
{
    LoginFieldProblem problem = ConvertLoginField(field, size, text);
    if (problem == LoginFieldProblem::kNone)
        return true;
    wchar_t message[kErrorTextSize];
    FormatLoginFieldProblem(problem, what, size, message, kErrorTextSize);
    // The error carries code 0, because no library call was involved.
    m_error = SwitchError{SwitchError::kInput, 0, message};
    return false;
}

bool CSwitchClient::Login(const wchar_t* address, int32_t port, const wchar_t* user, const wchar_t* password)
{
    m_error = SwitchError{};
    m_loginId = -1;
    memset(&m_loginRecord, 0, sizeof(m_loginRecord));
    memset(&m_deviceRecord, 0, sizeof(m_deviceRecord));
    m_loginRecord.port = static_cast<uint16_t>(port & 0xFFFF);
    // Evaluation stops at the first refused value, whose message is then the one left in m_error.
    bool filled = FillField(m_loginRecord.address, sizeof(m_loginRecord.address), address, L"IPアドレス") &&
                  FillField(m_loginRecord.userName, sizeof(m_loginRecord.userName), user, L"ID") &&
                  FillField(m_loginRecord.password, sizeof(m_loginRecord.password), password, L"パスワード");
    if (filled)
        m_loginId = m_api.Login(&m_loginRecord, &m_deviceRecord);
    // The password stays in the record only for the call.
    SecureZeroMemory(m_loginRecord.password, sizeof(m_loginRecord.password));
    if (!filled)
        return false;
    if (m_loginId != -1)
        return true;
    // Read straight after the failed login, with no other library call between that could replace
    // the last error.
    m_error = LastLibraryError(m_api);
    return false;
}

bool CSwitchClient::Exchange(const char* request, const char* body)
{
    m_error = SwitchError{};
    PrepareExchange(m_xmlInput, m_xmlOutput, request, body, m_answer, kAnswerCapacity);
    bool ok = m_api.StdXmlConfig(m_loginId, &m_xmlInput, &m_xmlOutput) != 0;
    // Whatever the library did, the answer stays zero-terminated.
    m_answer[kAnswerCapacity] = '\0';
    if (!ok)
        m_error = LastLibraryError(m_api);
    return ok;
}

bool CSwitchClient::QueryPortState(int32_t port)
{
    FormatStatusRequest(m_request, sizeof(m_request), port);
    return Exchange(m_request, nullptr);
}

bool CSwitchClient::GetPortState(int32_t port, status::PORT_STATUS& status)
{
    if (!QueryPortState(port))
        return false;
    // The length is passed along so that a zero byte inside the answer does not end the text
    // early.
    status::ParseWholePortStatus(&status, m_answer, AnswerLength());
    return true;
}

size_t CSwitchClient::AnswerLength() const
{
    // Counts back from the end: an answer of A, zero, B gives 3 where strlen would give 1, and an
    // untouched buffer gives 0.
    size_t length = kAnswerCapacity;
    while (length > 0 && m_answer[length - 1] == '\0')
        --length;
    return length;
}

bool CSwitchClient::RestartPort(int32_t port)
{
    // Both texts live in members, so the pointers stored in m_xmlInput stay valid throughout the
    // exchange.
    FormatRestartRequest(m_request, sizeof(m_request), m_body, sizeof(m_body), port);
    return Exchange(m_request, m_body);
}

}  // namespace device
