#include "RestartQuestion.h"

#include <cwchar>

#include "MessageBox.h"

bool AskRestartQuestion(HWND owner, const wchar_t* address, int port)
{
    wchar_t question[256];
    swprintf(question, 256, L"%ls の %d 番ポートをリブートしますか？", address, port);
    return dlg::ShowMessageBox(owner, question, L"確 認", MB_OKCANCEL | MB_DEFBUTTON1) != IDCANCEL;
}
