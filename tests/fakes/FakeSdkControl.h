// The recording fake of HCNetSDK.dll: every call and every record's bytes are
// captured, and results are scripted. Tests reach the control block through
// the fake's extra exports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

enum class FakeCallKind { Init, Cleanup, Login, StdXmlConfig, GetLastError, GetErrorMsg };

// Test failures name the calls rather than print their numbers.
inline void PrintTo(FakeCallKind kind, std::ostream* os)
{
    static const char* const kNames[] = {"Init", "Cleanup", "Login", "StdXmlConfig", "GetLastError", "GetErrorMsg"};
    *os << kNames[static_cast<int>(kind)];
}

struct FakeCall {
    FakeCallKind kind;
    int32_t loginId;            // StdXmlConfig
    uint8_t loginRecord[416];   // Login: the record as received
    uint8_t deviceRecord[344];  // Login
    uint8_t xmlInput[72];       // StdXmlConfig
    uint8_t xmlOutput[72];      // StdXmlConfig
    char request[512];          // copy of the request text (bounded by its length field)
    char body[2048];            // copy of the body text
    bool answerZeroedOnEntry;   // every byte of the offered answer buffer was zero
    uint64_t tickMs;            // GetTickCount64 as the call came in
};

struct FakeScript {
    int initResult = 1;
    int cleanupResult = 1;
    int32_t loginResult = 0;
    int xmlResult = 1;
    // Bytes written into the answer buffer on each StdXmlConfig (bounded by
    // the capacity the caller offers).
    char answer[8192] = {};
    size_t answerLength = 0;
    uint32_t lastError = 0;
    char errorMessage[1024] = {};  // code page 932 bytes
    bool rewriteCode = false;      // GetErrorMsg replaces *code by newCode
    int32_t newCode = 0;
    // For the port monitor's worker: a status query of port n (1-8) answers
    // portAnswers[n - 1] when its length is set, and every StdXmlConfig first
    // waits holdMs milliseconds.
    char portAnswers[8][1024] = {};
    size_t portAnswerLengths[8] = {};
    uint32_t holdMs = 0;
    // A status query of port n (1-8) fails with portErrors[n - 1] when it is
    // set: the call returns 0 and GetLastError gives that code (the others
    // keep xmlResult and lastError).
    uint32_t portErrors[8] = {};
    // A switch that goes away in the middle of a scan: once goneError is set,
    // the next answersBeforeGone StdXmlConfig calls go on as scripted and
    // every one after them fails with goneError.
    uint32_t answersBeforeGone = 0;
    uint32_t goneError = 0;
};

// Room for a monitor's scans of several seconds.
constexpr size_t kFakeMaxCalls = 1024;

using PFN_Fake_Reset = void (*)();
using PFN_Fake_Script = FakeScript* (*)();
using PFN_Fake_CallCount = size_t (*)();
using PFN_Fake_Call = const FakeCall* (*)(size_t index);
// How many StdXmlConfig calls are inside their hold right now.
using PFN_Fake_Holding = long (*)();
