/*
 * Two thin wrappers around the shared message box that differ in title and icon and discard its
 * result.
 */
#include "SessionMessages.h"

#include "MessageBox.h"

namespace zentrova {

void ShowSessionError(const wchar_t* text)
{
    dlg::ShowMessageBox(nullptr, text, L"エラーメッセージ", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void ShowSessionNotice(const wchar_t* text)
{
    dlg::ShowMessageBox(nullptr, text, L"確認", MB_OK | MB_TASKMODAL);
}

}  // namespace zentrova
