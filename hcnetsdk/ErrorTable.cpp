#include "ErrorTable.h"

#include <cstddef>
#include <cwchar>

namespace hcnetsdk {
namespace {

struct ErrorEntry {
    uint32_t code;
    const wchar_t* message;  // shown to the operator
    const char* meaning;     // English, for code page fallbacks
};

// The one table of codes: keep it in step with ErrorCode.
constexpr ErrorEntry kErrors[] = {
    {sdk::kErrNone, L"エラーはありません。", "no error"},
    {sdk::kErrNotStarted, L"ライブラリが開始されていません。", "library not started"},
    {sdk::kErrConnect, L"スイッチに接続できません。", "cannot connect to the switch"},
    {sdk::kErrTimeout, L"スイッチの応答がタイムアウトしました。", "the switch did not answer in time"},
    {sdk::kErrWrongLogin, L"ユーザー名またはパスワードが違います。", "wrong user name or password"},
    {sdk::kErrNotLoggedIn, L"ログインしていません。", "not logged in"},
    {sdk::kErrDeviceRefused, L"スイッチが要求を拒否しました。", "the switch refused the request"},
    {sdk::kErrAnswerTooLarge, L"応答が大きすぎます。", "answer too large for the buffer"},
    {sdk::kErrAnswerMalformed, L"応答が不正か、接続が切断されました。", "answer malformed or connection broken"},
    {sdk::kErrBadParameter, L"パラメーターが不正です。", "bad parameter"},
    {sdk::kErrInternal, L"内部エラーです（メモリ不足など）。", "internal error (out of memory)"},
    {sdk::kErrAuthUnsupported, L"スイッチが対応していない認証方式を求めています。",
     "the switch asks for an authentication this library does not support"},
};

constexpr const wchar_t* kUnknownMessage = L"不明なエラーです。";
constexpr const char* kUnknownMeaning = "unknown error";

const ErrorEntry* Find(uint32_t code)
{
    for (const ErrorEntry& e : kErrors) {
        if (e.code == code)
            return &e;
    }
    return nullptr;
}

thread_local uint32_t t_lastError = sdk::kErrNone;
// What the switch named with the last failure (printable ASCII), or empty.
thread_local char t_lastDetail[kMaxFailureDetail + 1] = {};
// The message of the last failure with its detail, built when asked for.
constexpr size_t kMaxMessage = 64;
// Worst case is 63 units of message, two brackets, 48 of detail, the closing "。" and the zero: 115
// of 116.
thread_local wchar_t t_message[kMaxMessage + kMaxFailureDetail + 4] = {};

}  // namespace

const wchar_t* ErrorMessage(uint32_t code)
{
    const ErrorEntry* e = Find(code);
    return e ? e->message : kUnknownMessage;
}

const char* ErrorMeaning(uint32_t code)
{
    const ErrorEntry* e = Find(code);
    return e ? e->meaning : kUnknownMeaning;
}

uint32_t LastFailure()
{
    return t_lastError;
}

// Replaces code and detail together; an empty detail clears the old one, so it cannot attach to a
// later failure.
void SetLastFailure(uint32_t code, std::string_view detail)
{
    t_lastError = code;
    size_t n = 0;
    for (char c : detail) {
        if (n == kMaxFailureDetail)
            break;
        // Bytes from 0x80 up fail this test whether char is signed or unsigned. Dropped bytes do
        // not count towards the limit.
        if (c >= 0x20 && c <= 0x7E)
            t_lastDetail[n++] = c;
    }
    t_lastDetail[n] = '\0';
}

const char* FailureDetail(uint32_t code)
{
    return code == t_lastError ? t_lastDetail : "";
}

const wchar_t* FailureMessage(uint32_t code)
{
    const wchar_t* message = ErrorMessage(code);
    const char* detail = FailureDetail(code);
    const size_t length = std::wcslen(message);
    // The length test keeps the copy within t_message and must precede the look at the last
    // character, which an empty message lacks.
    if (detail[0] == '\0' || length == 0 || length > kMaxMessage || message[length - 1] != L'。')
        return message;
    // "…です。" becomes "…です（detail）。"
    size_t n = 0;
    // Stops before the closing "。", which is added again after the bracket.
    for (size_t i = 0; i + 1 < length; ++i)
        t_message[n++] = message[i];
    t_message[n++] = L'（';
    // Widening by cast is correct because the stored detail is ASCII only.
    for (const char* p = detail; *p; ++p)
        t_message[n++] = static_cast<wchar_t>(*p);
    t_message[n++] = L'）';
    t_message[n++] = L'。';
    t_message[n] = L'\0';
    return t_message;
}

}  // namespace hcnetsdk
