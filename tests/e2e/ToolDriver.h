// Drives the running Zentrova.exe from another process, the way an operator
// would: fills its fields, presses its buttons, answers its message boxes and
// reads its status list. Everything goes through window messages; the list's
// items and the address are read through memory lent in the tool's process.
//
// A click is posted, never sent, so the driver does not block while the tool
// sits in one of its modal message boxes; Settle then tells when the command
// has run to its end or is waiting on a box.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The main dialog's control IDs (IDC_...).
#include "resource.h"

namespace e2e {


constexpr int kStatusRows = 21;
extern const wchar_t kMainCaption[];

// A message box of the tool as the operator sees it.
struct Box {
    HWND hwnd = nullptr;
    std::wstring title;
    std::wstring text;
    std::vector<int> buttons;  // IDs of its push buttons, in window order
};

// Where a command has got to.
struct Outcome {
    // kGone: the main window no longer exists (the tool has ended).
    enum Kind { kDone, kBox, kTimedOut, kGone } kind = kTimedOut;
    Box box;  // for kBox
};

// One row of the status list: its three columns.
struct Row {
    std::wstring number, caption, value;
};

// The main window of process `pid` (any process when 0), once it exists;
// nullptr after `timeoutMs` without it.
HWND WaitForMainWindow(DWORD pid, DWORD timeoutMs);

class ToolWindow {
public:
    explicit ToolWindow(HWND main);
    ~ToolWindow();
    ToolWindow(const ToolWindow&) = delete;
    ToolWindow& operator=(const ToolWindow&) = delete;

    HWND Handle() const { return m_main; }
    DWORD ProcessId() const { return m_pid; }
    // False when the tool's process could not be opened for reading its memory.
    bool CanReadMemory() const { return m_process != nullptr; }

    // The three connection fields.
    bool SetAddress(const wchar_t* dotted);
    bool ReadAddress(std::wstring& dotted);
    bool SetText(int controlId, const std::wstring& text);
    // False when the control gives no answer; `text` then is empty.
    bool ReadText(int controlId, std::wstring& text);

    // Chooses a model list item (0: 4 ports ... 3: 24 ports) as the operator
    // would, then clicks a port button; both run no request.
    bool ChooseModel(int item);
    bool ChoosePort(int port);
    int CheckedPort();

    // Posts a click on a button of the main dialog.
    void Click(int controlId);
    // Waits until the command under way has run to its end, or shows a box.
    Outcome Settle(DWORD timeoutMs);
    Outcome ClickAndSettle(int controlId, DWORD timeoutMs);
    // Presses a button of `box` and waits until the box has gone.
    bool Press(const Box& box, int buttonId, DWORD timeoutMs = 5000);

    int RowCount();
    bool ReadRows(std::vector<Row>& rows);

    // Saves the window's picture as a 24-bit BMP file.
    bool SaveBitmap(const std::wstring& path);

    // Asks to end the tool and answers the exit question with OK; true once
    // the question was seen, answered and the main window has gone.
    bool Exit(DWORD timeoutMs, std::wstring& problem);

private:
    bool FindBox(Box& box);
    bool Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result, DWORD timeoutMs = 2000);

    HWND m_main;
    HWND m_list;
    DWORD m_pid = 0;
    HANDLE m_process = nullptr;
    DWORD m_marker = 0;
};

}  // namespace e2e
