// The device network library's boundary: the records the tool exchanges with
// HCNetSDK.dll and the six exports it uses. Written from the project's own
// record tables; every byte not named here is zero.
//
// Numbers are little-endian, addresses 8 bytes (x64 only).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define HCNETSDK_CALL __stdcall
#else
#define HCNETSDK_CALL
#endif

#if defined(HCNETSDK_BUILDING_DLL)
#define HCNETSDK_API extern "C" __declspec(dllexport)
#else
#define HCNETSDK_API extern "C"
#endif

// Login record handed to NET_DVR_Login_V40: 416 bytes.
struct SdkLoginRecord {
    char address[129];       // 0-128: switch address, 8-bit text, zero-terminated
    uint8_t reserved1;       // 129
    uint16_t port;           // 130-131: TCP port
    char userName[64];       // 132-195: login ID, 8-bit text, zero-terminated
    char password[64];       // 196-259: password, 8-bit text, zero-terminated
    uint8_t reserved2[156];  // 260-415
};

// Device description filled in by the library on login; the tool reads nothing of it.
struct SdkDeviceRecord {
    uint8_t bytes[344];
};

// Exchange input record of NET_DVR_STDXMLConfig: 72 bytes.
struct SdkXmlInput {
    uint32_t size;           // 0-3: 72
    uint32_t reserved1;      // 4-7
    const char* request;     // 8-15: "METHOD /path?query"
    uint32_t requestLength;  // 16-19: bytes, without the terminating zero
    uint32_t reserved2;      // 20-23
    const char* body;        // 24-31: null when there is no body
    uint32_t bodyLength;     // 32-35: zero when there is no body
    uint8_t reserved3[36];   // 36-71
};

// Exchange output record of NET_DVR_STDXMLConfig: 72 bytes.
struct SdkXmlOutput {
    uint32_t size;            // 0-3: 72
    uint32_t reserved1;       // 4-7
    char* answer;             // 8-15: answer buffer
    uint32_t answerCapacity;  // 16-19: bytes the library may write
    uint8_t reserved2[52];    // 20-71
};

static_assert(sizeof(void*) == 8, "the library boundary is x64 only");
static_assert(sizeof(SdkLoginRecord) == 416, "login record is 416 bytes");
static_assert(offsetof(SdkLoginRecord, port) == 130, "port at bytes 130-131");
static_assert(offsetof(SdkLoginRecord, userName) == 132, "user at byte 132");
static_assert(offsetof(SdkLoginRecord, password) == 196, "password at byte 196");
static_assert(offsetof(SdkLoginRecord, reserved2) == 260, "tail at byte 260");
static_assert(sizeof(SdkDeviceRecord) == 344, "device record is 344 bytes");
static_assert(sizeof(SdkXmlInput) == 72, "exchange input record is 72 bytes");
static_assert(offsetof(SdkXmlInput, request) == 8, "request address at byte 8");
static_assert(offsetof(SdkXmlInput, requestLength) == 16, "request length at byte 16");
static_assert(offsetof(SdkXmlInput, body) == 24, "body address at byte 24");
static_assert(offsetof(SdkXmlInput, bodyLength) == 32, "body length at byte 32");
static_assert(sizeof(SdkXmlOutput) == 72, "exchange output record is 72 bytes");
static_assert(offsetof(SdkXmlOutput, answer) == 8, "answer address at byte 8");
static_assert(offsetof(SdkXmlOutput, answerCapacity) == 16, "capacity at byte 16");

constexpr uint32_t kSdkRecordSize = 72;

// The six exports (C linkage, undecorated names).
HCNETSDK_API int HCNETSDK_CALL NET_DVR_Init(void);
HCNETSDK_API int HCNETSDK_CALL NET_DVR_Cleanup(void);
HCNETSDK_API int32_t HCNETSDK_CALL NET_DVR_Login_V40(void* loginRecord, void* deviceRecord);
HCNETSDK_API int HCNETSDK_CALL NET_DVR_STDXMLConfig(int32_t loginId, void* input, void* output);
HCNETSDK_API uint32_t HCNETSDK_CALL NET_DVR_GetLastError(void);
HCNETSDK_API char* HCNETSDK_CALL NET_DVR_GetErrorMsg(int32_t* errorCode);

// Pointer types for run-time loading.
using PFN_NET_DVR_Init = int(HCNETSDK_CALL*)(void);
using PFN_NET_DVR_Cleanup = int(HCNETSDK_CALL*)(void);
using PFN_NET_DVR_Login_V40 = int32_t(HCNETSDK_CALL*)(void*, void*);
using PFN_NET_DVR_STDXMLConfig = int(HCNETSDK_CALL*)(int32_t, void*, void*);
using PFN_NET_DVR_GetLastError = uint32_t(HCNETSDK_CALL*)(void);
using PFN_NET_DVR_GetErrorMsg = char*(HCNETSDK_CALL*)(int32_t*);
