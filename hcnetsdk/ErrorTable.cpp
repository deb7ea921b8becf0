#include "ErrorTable.h"

#include <cstddef>

namespace hcnetsdk {
namespace {

struct ErrorEntry {
    uint32_t code;
    const wchar_t* message;  // shown to the operator
    const char* meaning;     // English, for code page fallbacks
};

// The one table of codes: keep it in step with ErrorCode.
constexpr ErrorEntry kErrors[] = {
    {kErrNone, L"エラーはありません。", "no error"},
    {kErrNotStarted, L"ライブラリが開始されていません。", "library not started"},
    {kErrConnect, L"スイッチに接続できません。", "cannot connect to the switch"},
    {kErrTimeout, L"スイッチの応答がタイムアウトしました。", "the switch did not answer in time"},
    {kErrWrongLogin, L"ユーザー名またはパスワードが違います。", "wrong user name or password"},
    {kErrNotLoggedIn, L"ログインしていません。", "not logged in"},
    {kErrDeviceRefused, L"スイッチが要求を拒否しました。", "the switch refused the request"},
    {kErrAnswerTooLarge, L"応答が大きすぎます。", "answer too large for the buffer"},
    {kErrAnswerMalformed, L"応答が不正か、接続が切断されました。", "answer malformed or connection broken"},
    {kErrBadParameter, L"パラメーターが不正です。", "bad parameter"},
    {kErrInternal, L"内部エラーです（メモリ不足など）。", "internal error (out of memory)"},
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

thread_local uint32_t t_lastError = kErrNone;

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

void SetLastFailure(uint32_t code)
{
    t_lastError = code;
}

}  // namespace hcnetsdk
