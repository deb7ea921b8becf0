#include "RestartQuestion.h"

#include "MessageBox.h"

namespace monitor {

bool AskRestartQuestion(HWND owner, const wchar_t* address, int port)
{
    return AskRestartQuestion(owner, address, {porttable::PortLabel{port, L""}});
}

bool AskRestartQuestion(HWND owner, const wchar_t* address, const std::vector<porttable::PortLabel>& ports)
{
    const std::wstring question = porttable::RestartQuestionText(address, ports);
    return dlg::ShowMessageBox(owner, question.c_str(), L"確 認", MB_OKCANCEL | MB_DEFBUTTON1) != IDCANCEL;
}

}  // namespace monitor
