// The one point of contact with the switch: starts and stops the device
// library, logs in, carries the request/answer exchange and shows every
// library failure to the operator at once.
#pragma once

#include <cstdint>

#include "DeviceRecords.h"
#include "HCNetSDK.h"
#include "SdkLibrary.h"

class CHubSession {
public:
    CHubSession();   // starts the library (a failure is shown)
    ~CHubSession();  // stops it (a failure is shown)
    CHubSession(const CHubSession&) = delete;
    CHubSession& operator=(const CHubSession&) = delete;

    // Returns the new login ID, or -1 after the failure has been shown.
    int32_t Login(const wchar_t* address, int32_t port, const wchar_t* user, const wchar_t* password);

    // The two port commands. Both return the answer text (code page 932, as the
    // switch wrote it), valid until the next exchange.
    const char* GetPortState(int32_t port);
    const char* RestartPort(int32_t port);

    // Shows the library's last error as "message(code)".
    void ShowLastError();

    int32_t LoginId() const { return m_lLoginID; }
    // The loaded library (or its stand-ins), for a box-free client on another thread.
    const SdkApi& Api() const { return m_sdk.Api(); }

private:
    bool Exchange(const char* request, const char* body);
    bool CopyLoginField(char* field, size_t fieldSize, const wchar_t* text, const wchar_t* what);

    CSdkLibrary m_sdk;
    int32_t m_lLoginID = -1;

    SdkLoginRecord m_loginRecord{};
    SdkDeviceRecord m_deviceRecord{};
    SdkXmlInput m_xmlInput{};
    SdkXmlOutput m_xmlOutput{};

    char m_request[kRequestSize] = {};
    char m_body[kBodySize] = {};
    // The answer plus one byte that always stays zero.
    char m_answer[kAnswerCapacity + 1] = {};
};
