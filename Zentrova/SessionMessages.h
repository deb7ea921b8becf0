// The session's message boxes. They have no owner window; they are task-modal
// so that no second command can start while one is open.
#pragma once

namespace zentrova {

// "message(code)" under the title "エラーメッセージ", error icon, OK.
void ShowSessionError(const wchar_t* text);
// The restart's outcome under the title "確認", OK only, no icon.
void ShowSessionNotice(const wchar_t* text);

}  // namespace zentrova
