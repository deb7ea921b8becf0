// Recording fake of the device library for the session's tests.
#define HCNETSDK_BUILDING_DLL
#include "HCNetSDK.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "FakeSdkControl.h"

// C linkage keeps the exported names plain, so GetProcAddress finds them by the names used in
// FakeSdk.
#define FAKE_API extern "C" __declspec(dllexport)

namespace {
FakeScript g_script;
FakeCall g_calls[kFakeMaxCalls];
size_t g_callCount = 0;
// Counted with interlocked operations because a test thread reads it while another thread sits in
// the hold.
volatile LONG g_holding = 0;
// The code of the last StdXmlConfig's scripted port failure; 0: none.
uint32_t g_callError = 0;

// The port of a status query's request text, or 0.
int StatusPort(const char* request)
{
    const char* prefix = "GET /ISAPI/Transfers/Switches/workState/portState/";
    size_t length = strlen(prefix);
    // Reads the digits after the prefix: ".../portState/7" gives 7. With no digits there, atoi
    // gives 0, the same as for another request.
    return strncmp(request, prefix, length) == 0 ? atoi(request + length) : 0;
}

// Calls beyond the array share one spare record that Fake_Call cannot reach, while the count goes
// on rising. The record is cleared here because Fake_Reset merely rewinds the count and leaves old
// contents in place.
FakeCall* Record(FakeCallKind kind)
{
    static FakeCall overflow;
    FakeCall* call = g_callCount < kFakeMaxCalls ? &g_calls[g_callCount] : &overflow;
    ++g_callCount;
    memset(call, 0, sizeof(*call));
    call->kind = kind;
    call->tickMs = GetTickCount64();
    return call;
}

// Cuts the text to leave room for the terminator: at most 511 characters of a request are kept. A
// null source leaves the empty string from Record.
void CopyText(char* to, size_t size, const char* from, uint32_t length)
{
    if (!from)
        return;
    size_t n = length < size - 1 ? length : size - 1;
    memcpy(to, from, n);
    to[n] = '\0';
}
}  // namespace

// g_holding is left alone: a call still in its hold lowers it by itself, and zeroing it here would
// drive it to -1.
FAKE_API void Fake_Reset()
{
    g_script = FakeScript{};
    g_callCount = 0;
    g_callError = 0;
}

FAKE_API FakeScript* Fake_Script()
{
    return &g_script;
}
FAKE_API size_t Fake_CallCount()
{
    return g_callCount;
}
FAKE_API const FakeCall* Fake_Call(size_t index)
{
    return index < kFakeMaxCalls ? &g_calls[index] : nullptr;
}
FAKE_API long Fake_Holding()
{
    return g_holding;
}

HCNETSDK_API int HCNETSDK_CALL NET_DVR_Init(void)
{
    Record(FakeCallKind::Init);
    return g_script.initResult;
}

HCNETSDK_API int HCNETSDK_CALL NET_DVR_Cleanup(void)
{
    Record(FakeCallKind::Cleanup);
    return g_script.cleanupResult;
}

HCNETSDK_API int32_t HCNETSDK_CALL NET_DVR_Login_V40(void* loginRecord, void* deviceRecord)
{
    FakeCall* call = Record(FakeCallKind::Login);
    // Otherwise a port failure from before the login would still hide the scripted lastError.
    g_callError = 0;
    if (loginRecord)
        memcpy(call->loginRecord, loginRecord, sizeof(call->loginRecord));
    if (deviceRecord)
        memcpy(call->deviceRecord, deviceRecord, sizeof(call->deviceRecord));
    return g_script.loginResult;
}

HCNETSDK_API int HCNETSDK_CALL NET_DVR_STDXMLConfig(int32_t loginId, void* input, void* output)
{
    // The hold comes before Record, so a waiting call shows in Fake_Holding but not yet in the
    // call list, and its tickMs is the time after the hold.
    if (g_script.holdMs) {
        InterlockedIncrement(&g_holding);
        Sleep(g_script.holdMs);
        InterlockedDecrement(&g_holding);
    }
    FakeCall* call = Record(FakeCallKind::StdXmlConfig);
    call->loginId = loginId;
    auto* in = static_cast<SdkXmlInput*>(input);
    auto* out = static_cast<SdkXmlOutput*>(output);
    memcpy(call->xmlInput, in, sizeof(call->xmlInput));
    memcpy(call->xmlOutput, out, sizeof(call->xmlOutput));
    CopyText(call->request, sizeof(call->request), in->request, in->requestLength);
    CopyText(call->body, sizeof(call->body), in->body, in->bodyLength);

    // Has to run before the answer is copied in, which would overwrite what the caller offered. A
    // capacity of 0 leaves it true.
    call->answerZeroedOnEntry = true;
    for (uint32_t i = 0; i < out->answerCapacity; ++i)
        if (out->answer[i] != 0)
            call->answerZeroedOnEntry = false;

    // With answersBeforeGone at 2, two calls go on and bring it to 0; the third and later ones
    // fail here, as the counter then stays at 0.
    if (g_script.goneError) {
        if (g_script.answersBeforeGone == 0) {
            g_callError = g_script.goneError;
            return 0;
        }
        --g_script.answersBeforeGone;
    }
    const char* answer = g_script.answer;
    size_t length = g_script.answerLength;
    int port = StatusPort(call->request);
    if (port >= 1 && port <= 8 && g_script.portAnswerLengths[port - 1]) {
        answer = g_script.portAnswers[port - 1];
        length = g_script.portAnswerLengths[port - 1];
    }
    // A port's error wins over its answer and leaves the answer buffer untouched.
    if (port >= 1 && port <= 8 && g_script.portErrors[port - 1]) {
        g_callError = g_script.portErrors[port - 1];
        return 0;
    }
    g_callError = 0;
    // An answer longer than the buffer is cut, and no terminator is added.
    size_t n = length < out->answerCapacity ? length : out->answerCapacity;
    memcpy(out->answer, answer, n);
    return g_script.xmlResult;
}

HCNETSDK_API uint32_t HCNETSDK_CALL NET_DVR_GetLastError(void)
{
    Record(FakeCallKind::GetLastError);
    // A failure scripted for the last StdXmlConfig comes before the general lastError.
    return g_callError ? g_callError : g_script.lastError;
}

HCNETSDK_API char* HCNETSDK_CALL NET_DVR_GetErrorMsg(int32_t* errorCode)
{
    Record(FakeCallKind::GetErrorMsg);
    if (errorCode && g_script.rewriteCode)
        *errorCode = g_script.newCode;
    return g_script.errorMessage;
}
