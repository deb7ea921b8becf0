// The six exports of HCNetSDK.dll: start and stop, login, the request/answer
// exchange and the error report. Each checks the caller's records, records
// its outcome for NET_DVR_GetLastError and lets nothing escape as an
// exception.
#include "HCNetSDK.h"

#include "CodePage932.h"
#include "DeviceExchange.h"
#include "ErrorTable.h"
#include "HttpTransport.h"
#include "LoginTable.h"
#include "RequestText.h"
#include "Utf8.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <shared_mutex>
#include <string>

namespace hcnetsdk {
namespace {

constexpr const char* kUserCheckPath = "/ISAPI/Security/userCheck";
constexpr size_t kUserCheckAnswerLimit = 64 * 1024;

struct Library {
    // Init and Cleanup hold it exclusively; every call that talks to a
    // switch holds it shared, so Cleanup waits for requests in flight.
    std::shared_mutex lifecycle;
    bool started = false;
    HttpSession http;
    LoginTable logins;
};

Library& Lib()
{
    static Library lib;
    return lib;
}

// A zero-terminated field of `size` bytes; false when the zero is missing.
bool FieldText(const char* field, size_t size, std::string_view& out)
{
    const void* zero = std::memchr(field, 0, size);
    if (!zero)
        return false;
    out = std::string_view(field, static_cast<size_t>(static_cast<const char*>(zero) - field));
    return true;
}

// Host names and addresses: letters, digits, '.', '-', '_', ':' and brackets.
bool ValidHost(std::string_view host)
{
    if (host.empty())
        return false;
    for (char c : host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
        if (!ok)
            return false;
    }
    return true;
}

// Code page 932 text to UTF-8 into a wiped buffer; false when the bytes are
// not valid code page 932 or the result does not fit. `text` ends at a zero
// (a record's field).
bool Cp932ToUtf8(std::string_view text, SecretText& out)
{
    out.Wipe();
    if (text.empty())
        return true;
    // A field of the login record holds at most 63 bytes: as many units at most.
    wchar_t wide[128];
    char utf8[SecretText::kCapacity];
    const bool ok = text.size() < std::size(wide) && cp932::ToWide(text.data(), wide, std::size(wide)) &&
                    utf8::FromWide(wide, utf8, sizeof utf8) && out.Assign(utf8);
    WipeBytes(utf8, sizeof utf8);
    WipeBytes(wide, sizeof wide);
    return ok;
}

// The target of a login record; false (bad parameter) when a field is not
// terminated within its size or not acceptable.
bool ReadLoginRecord(const SdkLoginRecord& rec, DeviceTarget& target)
{
    std::string_view address, user, password;
    if (!FieldText(rec.address, sizeof rec.address, address) || !FieldText(rec.userName, sizeof rec.userName, user) ||
        !FieldText(rec.password, sizeof rec.password, password)) {
        return false;
    }
    if (!ValidHost(address) || rec.port == 0)
        return false;
    target.host.assign(address.begin(), address.end());
    target.port = rec.port;
    SecretText utf8User;  // the user is no secret, but the conversion is shared
    if (!Cp932ToUtf8(user, utf8User) || !Cp932ToUtf8(password, target.password))
        return false;
    target.user.assign(utf8User.View());
    return true;
}

// The parts of an exchange's input and output records; false (bad
// parameter) when they are not acceptable.
bool ReadExchangeRecords(const SdkXmlInput& in, const SdkXmlOutput& out, RequestLine& line, std::string_view& body)
{
    if (in.size != kSdkRecordSize || out.size != kSdkRecordSize)
        return false;
    if (!in.request || in.requestLength == 0 || in.requestLength > kMaxRequestText)
        return false;
    if (!out.answer || out.answerCapacity == 0)
        return false;
    if ((in.body == nullptr) != (in.bodyLength == 0) || in.bodyLength > kMaxRequestBody)
        return false;
    const std::string_view request(in.request, in.requestLength);
    if (!ParseRequestLine(request, line))
        return false;
    body = in.body ? std::string_view(in.body, in.bodyLength) : std::string_view();
    if (body.find('\0') != std::string_view::npos)
        return false;
    return true;
}

int Init()
{
    Library& lib = Lib();
    std::unique_lock<std::shared_mutex> lock(lib.lifecycle);
    if (!lib.started) {
        if (!lib.http.Open())
            return Fail(sdk::kErrInternal, 0);
        lib.started = true;
    }
    SetLastFailure(sdk::kErrNone);
    return 1;
}

int Cleanup()
{
    Library& lib = Lib();
    std::unique_lock<std::shared_mutex> lock(lib.lifecycle);
    if (!lib.started)
        return Fail(sdk::kErrNotStarted, 0);
    lib.logins.Clear();
    lib.http.Close();
    lib.started = false;
    SetLastFailure(sdk::kErrNone);
    return 1;
}

int32_t Login(void* loginRecord, void* deviceRecord)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kCallDeadlineMs);
    Library& lib = Lib();
    std::shared_lock<std::shared_mutex> lock(lib.lifecycle);
    if (!lib.started)
        return Fail(sdk::kErrNotStarted, -1);
    if (!loginRecord || !deviceRecord)
        return Fail(sdk::kErrBadParameter, -1);
    DeviceTarget target;
    if (!ReadLoginRecord(*static_cast<const SdkLoginRecord*>(loginRecord), target)) {
        return Fail(sdk::kErrBadParameter, -1);
    }

    DigestState state;
    ExchangeRequest rq;
    rq.method = "GET";
    rq.target = kUserCheckPath;
    rq.answerLimit = kUserCheckAnswerLimit;
    HttpResponse response;
    std::string offered;
    uint32_t code = AuthenticatedExchange(lib.http, target, state, rq, deadline, response, offered);
    if (code == sdk::kErrNone)
        code = StatusCode(response.status);
    if (code != sdk::kErrNone)
        return Fail(code, -1, offered);

    const int32_t id = lib.logins.Add(target, state);
    std::memset(deviceRecord, 0, sizeof(SdkDeviceRecord));
    SetLastFailure(sdk::kErrNone);
    return id;
}

int Exchange(int32_t loginId, void* input, void* output)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kCallDeadlineMs);
    Library& lib = Lib();
    std::shared_lock<std::shared_mutex> lock(lib.lifecycle);
    if (!lib.started)
        return Fail(sdk::kErrNotStarted, 0);
    if (!input || !output)
        return Fail(sdk::kErrBadParameter, 0);
    const SdkXmlInput& in = *static_cast<const SdkXmlInput*>(input);
    const SdkXmlOutput& out = *static_cast<const SdkXmlOutput*>(output);
    RequestLine line;
    std::string_view body;
    if (!ReadExchangeRecords(in, out, line, body))
        return Fail(sdk::kErrBadParameter, 0);

    DeviceTarget target;
    DigestState state;
    if (!lib.logins.Acquire(loginId, target, state))
        return Fail(sdk::kErrNotLoggedIn, 0);

    ExchangeRequest rq;
    rq.method = line.method;
    rq.target = line.target;
    rq.body = body;
    rq.answerLimit = out.answerCapacity;
    HttpResponse response;
    std::string offered;
    uint32_t code = AuthenticatedExchange(lib.http, target, state, rq, deadline, response, offered);
    lib.logins.Store(loginId, state);
    if (code != sdk::kErrNone)
        return Fail(code, 0, offered);

    // The body goes to the caller whatever the status; a terminating zero
    // follows it when there is room.
    const size_t n = response.body.size();
    if (n > 0)
        std::memcpy(out.answer, response.body.data(), n);
    if (n < out.answerCapacity)
        out.answer[n] = '\0';
    code = StatusCode(response.status);
    if (code == sdk::kErrNone && response.bodyTooLarge)
        code = sdk::kErrAnswerTooLarge;
    if (code != sdk::kErrNone)
        return Fail(code, 0);
    SetLastFailure(sdk::kErrNone);
    return 1;
}

char* ErrorMsg(int32_t* errorCode)
{
    constexpr size_t kSize = 256;
    thread_local char text[kSize];
    const uint32_t code = errorCode ? static_cast<uint32_t>(*errorCode) : LastFailure();
    // The message carries the failure's detail when asked about the calling
    // thread's last failure (the tool asks right after the failed call).
    if (!cp932::FromWide(FailureMessage(code), text, kSize)) {
        // No code page 932 on this system: the English meaning, in ASCII.
        const char* detail = FailureDetail(code);
        if (detail[0])
            std::snprintf(text, kSize, "%s (%s)", ErrorMeaning(code), detail);
        else
            std::snprintf(text, kSize, "%s", ErrorMeaning(code));
    }
    text[kSize - 1] = '\0';
    return text;
}

}  // namespace
}  // namespace hcnetsdk

using namespace hcnetsdk;

// Nothing may unwind into the caller: an allocation failure (or anything
// else thrown) becomes kErrInternal.
HCNETSDK_API int HCNETSDK_CALL NET_DVR_Init(void)
{
    try {
        return Init();
    } catch (...) {
        return Fail(sdk::kErrInternal, 0);
    }
}

HCNETSDK_API int HCNETSDK_CALL NET_DVR_Cleanup(void)
{
    try {
        return Cleanup();
    } catch (...) {
        return Fail(sdk::kErrInternal, 0);
    }
}

HCNETSDK_API int32_t HCNETSDK_CALL NET_DVR_Login_V40(void* loginRecord, void* deviceRecord)
{
    try {
        return Login(loginRecord, deviceRecord);
    } catch (...) {
        return Fail(sdk::kErrInternal, -1);
    }
}

HCNETSDK_API int HCNETSDK_CALL NET_DVR_STDXMLConfig(int32_t loginId, void* input, void* output)
{
    try {
        return Exchange(loginId, input, output);
    } catch (...) {
        return Fail(sdk::kErrInternal, 0);
    }
}

HCNETSDK_API uint32_t HCNETSDK_CALL NET_DVR_GetLastError(void)
{
    return LastFailure();
}

HCNETSDK_API char* HCNETSDK_CALL NET_DVR_GetErrorMsg(int32_t* errorCode)
{
    return ErrorMsg(errorCode);
}
