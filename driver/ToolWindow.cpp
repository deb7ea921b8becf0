/*
 * Turns an operator's acts on the tool's main window into calls of the general window driver. A
 * port button is clicked by a sent message and the choice is then read back, while ClickAndSettle
 * posts its click and follows it with Settle. Exit builds on that: it clicks, checks the question
 * word for word, answers it and waits until the window is destroyed.
 */
#include "ToolWindow.h"

#include "WindowPicture.h"

namespace driver {

const wchar_t kToolCaption[] = L"Velmora PoE HUB ツール";

namespace {

constexpr wchar_t kExitTitle[] = L"確 認";
constexpr wchar_t kExitQuestion[] = L"アプリケーションを終了しますか？";

}  // namespace

HWND WaitForToolWindow(DWORD pid, DWORD timeoutMs, DWORD pollMs, HANDLE process)
{
    WindowMatch match;
    match.pid = pid;
    match.title = kToolCaption;
    match.wholeTitle = true;
    match.className = kDialogClass;
    return WaitForTopWindow(match, timeoutMs, pollMs, process);
}

bool ToolWindow::ChoosePort(int port)
{
    if (port < 1 || port > kPorts)
        return false;
    // A port button's click opens nothing, so it can be sent.
    return ClickNow(IDC_PORT1 + port - 1) && CheckedPort() == port;
}

bool ToolWindow::ChooseModelAndPort(int port)
{
    // Picks the smallest model that has the port: port 8 fails `<= 4`, passes `<= 8` and gives
    // item 1. A port outside 1 to 24 is refused only by ChoosePort, after the model has been
    // chosen.
    const int model = port <= 4 ? 0 : port <= 8 ? 1 : port <= 16 ? 2 : 3;
    return ChooseModel(model) && ChoosePort(port);
}

int ToolWindow::CheckedPort()
{
    for (int port = 1; port <= kPorts; ++port)
        if (IsChecked(IDC_PORT1 + port - 1))
            return port;
    return 0;
}

Outcome ToolWindow::ClickAndSettle(int id, DWORD timeoutMs)
{
    // Posted, not sent: a sent click would not return while a box it opened is still waiting for
    // its answer.
    Click(id);
    return Settle(timeoutMs);
}

bool ToolWindow::ReadRows(std::vector<Row>& rows)
{
    rows.clear();
    std::vector<std::vector<std::wstring>> cells;
    if (!ReadListRows(IDC_STATUS_LIST, cells))
        return false;
    for (const auto& row : cells) {
        if (row.size() != 3)
            return false;
        // Cells are taken by position, hence the size test above. A failure leaves the rows read
        // so far in `rows`.
        rows.push_back(Row{row[0], row[1], row[2]});
    }
    return true;
}

bool ToolWindow::SaveBitmap(const std::wstring& path)
{
    return SaveWindowBitmap(Handle(), path);
}

bool ToolWindow::Exit(DWORD timeoutMs, std::wstring& problem)
{
    problem.clear();
    Outcome question = ClickAndSettle(IDCANCEL, timeoutMs);
    if (question.kind != Outcome::kBox) {
        problem = L"no exit question appeared";
        return false;
    }
    if (question.box.title != kExitTitle || question.box.text != kExitQuestion) {
        problem = L"unexpected box: [" + question.box.title + L"] " + question.box.text;
        return false;
    }
    if (!PressBoxButton(question.box, IDOK, timeoutMs)) {
        problem = L"the exit question did not close";
        return false;
    }
    if (!WaitForWindowGone(Handle(), timeoutMs)) {
        problem = L"the main window stayed after the exit question";
        return false;
    }
    return true;
}

}  // namespace driver
