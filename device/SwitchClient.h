// The one code that talks to the switch through the device library: login,
// the status query and the port restart, with the records and request texts
// of DeviceRecords. Every failure comes back as a value (SwitchError); the
// programs decide how to show it. One client belongs to one thread at a time:
// it keeps no shared buffers and makes no window calls.
#pragma once

#include <cstdint>

#include "DeviceRecords.h"
#include "SwitchError.h"
#include "PortStatus.h"
#include "SdkLibrary.h"

namespace device {

// The switch's login port; the programs offer no other.
constexpr int32_t kSwitchTcpPort = 8000;

// A login value converted to code page 932 into its zero-terminated field of
// `size` bytes; never cut or replaced: a value that does not fit or has a
// character the code page cannot hold is refused.
LoginFieldProblem ConvertLoginField(char* field, size_t size, const wchar_t* text);
// The same check without a record, for a program that refuses a value before
// it loads the library; `size` is the field's (sizeof of the record member).
LoginFieldProblem CheckLoginField(const wchar_t* text, size_t size);

class CSwitchClient {
public:
    // `api` belongs to a started library that outlives the client.
    explicit CSwitchClient(const sdk::SdkApi& api) : m_api(api) {}
    ~CSwitchClient();
    CSwitchClient(const CSwitchClient&) = delete;
    CSwitchClient& operator=(const CSwitchClient&) = delete;

    // Logs in and keeps the login ID for the commands; false (ID -1) on
    // failure. A value that does not fit its field, or has a character code
    // page 932 cannot hold, is refused before any call: never cut or replaced.
    bool Login(const wchar_t* address, int32_t port, const wchar_t* user, const wchar_t* password);
    int32_t LoginId() const { return m_loginId; }

    // The status query under the current login ID (-1 included). Its answer
    // stays in Answer() whether it succeeded or not.
    bool QueryPortState(int32_t port);
    // The status query, decoded with every value whole (a value too long for
    // its field ends in status::kCutMark); `status` is left as it was when it
    // fails.
    bool GetPortState(int32_t port, status::PORT_STATUS& status);
    // The port restart; true when the switch accepted it. The answer is not examined.
    bool RestartPort(int32_t port);

    // The last answer: code page 932 text as the switch wrote it, zeroed before
    // each exchange, always zero-terminated, valid until the next exchange.
    const char* Answer() const { return m_answer; }
    // The answer's length up to its last non-zero byte: the buffer is zeroed
    // before each exchange, so zero bytes inside the answer are kept.
    size_t AnswerLength() const;
    const SwitchError& LastError() const { return m_error; }

private:
    bool Exchange(const char* request, const char* body);
    bool FillField(char* field, size_t size, const wchar_t* text, const wchar_t* what);

    const sdk::SdkApi& m_api;
    int32_t m_loginId = -1;
    SwitchError m_error;

    SdkLoginRecord m_loginRecord{};
    SdkDeviceRecord m_deviceRecord{};
    SdkXmlInput m_xmlInput{};
    SdkXmlOutput m_xmlOutput{};
    char m_request[kRequestSize] = {};
    char m_body[kBodySize] = {};
    // The answer plus one byte that always stays zero.
    char m_answer[kAnswerCapacity + 1] = {};
};

}  // namespace device
