/*
 * Builds the request texts, fills the records and words the failures, all in buffers the caller
 * owns. For an exchange, one of the request formatters runs first and PrepareExchange second,
 * because it measures the finished texts with strlen. Login values pass through FillLoginField,
 * whose result FormatLoginFieldProblem turns into a message.
 */
#include "DeviceRecords.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace device {

void FormatStatusRequest(char* request, size_t size, int32_t port)
{
    memset(request, 0, size);
    snprintf(request, size, "GET /ISAPI/Transfers/Switches/workState/portState/%d", static_cast<int>(port));
}

void FormatRestartRequest(char* request, size_t size, char* body, size_t bodySize, int32_t port)
{
    memset(request, 0, size);
    snprintf(request, size, "%s", "PUT /ISAPI/Transfers/Switches/portCfg/portControl?format=json");
    // The body is not zeroed first; its terminator is enough, since PrepareExchange sends strlen
    // bytes.
    snprintf(body, bodySize,
             "{\"SwitchPortControlList\": [{\"SwitchPortControl\":{\"id\":%d,"
             "\"portRestartEnabled\" : true,\"cancelAlarm\" : true }}]}",
             static_cast<int>(port));
}

void PrepareExchange(SdkXmlInput& input, SdkXmlOutput& output, const char* request, const char* body, char* answer,
                     uint32_t capacity)
{
    // The records keep pointers, not copies: request, body and answer must stay alive and
    // unchanged until the library call returns.
    memset(&output, 0, sizeof(output));
    memset(answer, 0, capacity + 1);
    output.size = kSdkRecordSize;
    output.answer = answer;
    output.answerCapacity = capacity;

    memset(&input, 0, sizeof(input));
    input.size = kSdkRecordSize;
    input.request = request;
    input.requestLength = static_cast<uint32_t>(strlen(request));
    if (body) {
        input.body = body;
        input.bodyLength = static_cast<uint32_t>(strlen(body));
    }
}

LoginFieldProblem FillLoginField(char* field, size_t fieldSize, const char* value, bool converted)
{
    if (!converted)
        return LoginFieldProblem::kUnrepresentable;
    size_t length = strlen(value);
    // An equal length is refused too, as the terminator needs a byte: a 16-byte field takes 15. A
    // refused value leaves the field untouched.
    if (length >= fieldSize)
        return LoginFieldProblem::kTooLong;
    memcpy(field, value, length + 1);
    return LoginFieldProblem::kNone;
}

void FormatLoginFieldProblem(LoginFieldProblem problem, const wchar_t* what, size_t fieldSize, wchar_t* text,
                             size_t textSize)
{
    if (problem == LoginFieldProblem::kTooLong) {
        swprintf(text, textSize, L"%lsが長すぎます。%d バイト以内で指定してください。", what,
                 static_cast<int>(fieldSize - 1));
    } else if (problem == LoginFieldProblem::kUnrepresentable) {
        // The switch takes code page 932 text; a stand-in character would
        // send another value than the one typed.
        swprintf(text, textSize,
                 L"%lsに使えない文字が含まれています。シフト JIS（コードページ 932）で表せる文字だけを使ってください。",
                 what);
    } else if (textSize > 0) {
        text[0] = L'\0';
    }
}

void FormatLibraryError(const wchar_t* message, int32_t code, wchar_t* text)
{
    // The longest suffix, "(-2147483648)", has 13 units and fits with its terminator.
    wchar_t suffix[16];
    int suffixLength = swprintf(suffix, 16, L"(%d)", static_cast<int>(code));
    // Code 7 gives "(7)", 3 units, which leaves 256 - 1 - 3 = 252 for the message.
    size_t room = kErrorTextSize - 1 - static_cast<size_t>(suffixLength);
    size_t messageLength = wcslen(message);
    if (messageLength > room)
        messageLength = room;
    wmemcpy(text, message, messageLength);
    wmemcpy(text + messageLength, suffix, static_cast<size_t>(suffixLength) + 1);
}

}  // namespace device
