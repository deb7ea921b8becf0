// The switch's port commands without message boxes, for the port monitor's
// worker thread and the command-line program. Same records, request texts and
// status decoding as the device session; every failure comes back as a value.
// One client belongs to one thread at a time: it keeps no shared buffers and
// makes no window calls.
#pragma once

#include <cstdint>
#include <string>

#include "DeviceRecords.h"
#include "PortStatus.h"
#include "SdkLibrary.h"

struct HubError {
    enum Kind {
        kNone,
        kLibrary,    // the library failed a call: its code and message
        kInput,      // a login value was refused before any call
        kNotLoaded,  // the library could not be loaded: `code` is the Windows error
    };
    Kind kind = kNone;
    int32_t code = 0;
    std::wstring message;

    // What the operator sees: "message(code)" for a library failure, as the
    // session's error box shows it; the message alone otherwise.
    std::wstring Text() const;
};

// Loads the library and starts it; stops it when destroyed. For a program
// that has no device session of its own (the command-line program).
class CHubLibrary {
public:
    CHubLibrary() = default;
    ~CHubLibrary();
    CHubLibrary(const CHubLibrary&) = delete;
    CHubLibrary& operator=(const CHubLibrary&) = delete;

    bool Start(HubError& error);
    const SdkApi& Api() const { return m_sdk.Api(); }

private:
    CSdkLibrary m_sdk;
    bool m_started = false;
};

class CHubClient {
public:
    // `api` belongs to a started library that outlives the client.
    explicit CHubClient(const SdkApi& api) : m_api(api) {}
    ~CHubClient();
    CHubClient(const CHubClient&) = delete;
    CHubClient& operator=(const CHubClient&) = delete;

    // Logs in and keeps the login ID for the commands; false (ID -1) on failure.
    bool Login(const wchar_t* address, int32_t port, const wchar_t* user, const wchar_t* password);
    int32_t LoginId() const { return m_loginId; }

    // The status query, decoded; `status` is left as it was when it fails.
    bool GetPortState(int32_t port, PORT_STATUS& status);
    // The port restart; true when the switch accepted it.
    bool RestartPort(int32_t port);

    const HubError& LastError() const { return m_error; }

private:
    bool Exchange(const char* request, const char* body);
    bool Fail(HubError::Kind kind, int32_t code, const wchar_t* message);
    bool FailWithLibraryError();
    bool FillField(char* field, size_t size, const wchar_t* text, const wchar_t* what);

    const SdkApi& m_api;
    int32_t m_loginId = -1;
    HubError m_error;

    SdkLoginRecord m_loginRecord{};
    SdkDeviceRecord m_deviceRecord{};
    SdkXmlInput m_xmlInput{};
    SdkXmlOutput m_xmlOutput{};
    char m_request[kRequestSize] = {};
    char m_body[kBodySize] = {};
    char m_answer[kAnswerCapacity + 1] = {};
};
