#include "HubSession.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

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
    size_t length = strlen(converted);
    bool fits = length < fieldSize;
    if (fits)
        memcpy(field, converted, length + 1);
    // The shared buffer may hold the password: leave nothing of it behind.
    SecureZeroMemory(const_cast<char*>(converted), length);
    if (!fits) {
        wchar_t message[256];
        swprintf(message, 256, L"%lsが長すぎます。%d バイト以内で指定してください。", what,
                 static_cast<int>(fieldSize - 1));
        ShowSessionError(message);
    }
    return fits;
}

int32_t CHubSession::Login(const wchar_t* address, int32_t port, const wchar_t* user,
                           const wchar_t* password)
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
    memset(&m_xmlOutput, 0, sizeof(m_xmlOutput));
    memset(m_answer, 0, sizeof(m_answer));
    m_xmlOutput.size = kSdkRecordSize;
    m_xmlOutput.answer = m_answer;
    m_xmlOutput.answerCapacity = kAnswerCapacity;

    memset(&m_xmlInput, 0, sizeof(m_xmlInput));
    m_xmlInput.size = kSdkRecordSize;
    m_xmlInput.request = request;
    m_xmlInput.requestLength = static_cast<uint32_t>(strlen(request));
    if (body) {
        m_xmlInput.body = body;
        m_xmlInput.bodyLength = static_cast<uint32_t>(strlen(body));
    }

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

    // "message(code)" in 256 units; a message too long for the box is cut so
    // that the code still shows.
    wchar_t suffix[16];
    int suffixLength = swprintf(suffix, 16, L"(%d)", static_cast<int>(code));
    wchar_t text[256];
    size_t room = 255 - static_cast<size_t>(suffixLength);
    size_t messageLength = wcslen(wideMessage);
    if (messageLength > room)
        messageLength = room;
    wmemcpy(text, wideMessage, messageLength);
    wmemcpy(text + messageLength, suffix, static_cast<size_t>(suffixLength) + 1);
    ShowSessionError(text);
}
