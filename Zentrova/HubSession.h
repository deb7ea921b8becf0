// The main dialog's device session: the device client with the operator's
// message boxes. It starts the library when created and stops it when
// destroyed, logs in before each command, and shows every failure at once
// ("message(code)" under "エラーメッセージ") and the restart's outcome.
#pragma once

#include <cstdint>

#include "SwitchClient.h"
#include "SwitchLibrary.h"

namespace zentrova {

class CHubSession {
public:
    CHubSession();   // starts the library (a failure is shown)
    ~CHubSession();  // stops it (a failure is shown)
    CHubSession(const CHubSession&) = delete;
    CHubSession& operator=(const CHubSession&) = delete;

    // Returns the new login ID, or -1 after the failure has been shown.
    int32_t Login(const wchar_t* address, int32_t port, const wchar_t* user, const wchar_t* password);

    // The two port commands, sent under the last login ID whatever it holds.
    // Both return the answer text (code page 932, as the switch wrote it),
    // valid until the next exchange.
    const char* GetPortState(int32_t port);
    const char* RestartPort(int32_t port);
    // The last answer's length; zero bytes inside it are part of it.
    size_t AnswerLength() const { return m_client.AnswerLength(); }

    int32_t LoginId() const { return m_lLoginID; }
    // The started library, for a client of its own on another thread.
    const sdk::SdkApi& Api() const { return m_library.Api(); }
    // A thread is still inside the library: the destructor then neither stops
    // nor frees it (CSwitchLibrary::LeaveLoaded).
    void LeaveLibraryLoaded() { m_library.LeaveLoaded(); }

private:
    // Shows the client's last failure.
    void ShowLastError();

    device::CSwitchLibrary m_library;
    device::CSwitchClient m_client{m_library.Api()};
    int32_t m_lLoginID = -1;
};

}  // namespace zentrova
