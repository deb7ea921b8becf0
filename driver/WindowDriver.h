// Drives the windows of another process from outside, the way an operator
// would: finds its top-level windows and message boxes, fills fields, clicks
// controls, reads texts and list views. Everything goes through window
// messages; messages whose argument is a pointer (list items, the IP address
// control) go through memory lent in the other process, because only
// messages with plain texts are carried across processes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ScopedHandle.h"

namespace driver {

constexpr wchar_t kDialogClass[] = L"#32770";
constexpr DWORD kSendMs = 2000;  // longest wait for one sent message

// What a top-level window must be; unset fields match any window.
struct WindowMatch {
    DWORD pid = 0;                   // 0: any process
    const wchar_t* title = nullptr;  // the title starts with this
    bool wholeTitle = false;         // ... and is exactly this
    const wchar_t* className = nullptr;
    HWND owner = nullptr;   // owned by this window
    HWND except = nullptr;  // never this window
    bool shownOnly = true;  // false: hidden ones count too
};

HWND FindTopWindow(const WindowMatch& match);
// Polls every `pollMs` (0: without pause) until a window matches; nullptr
// after `timeoutMs`, or as soon as `process` (when given) has ended.
HWND WaitForTopWindow(const WindowMatch& match, DWORD timeoutMs, DWORD pollMs = 50, HANDLE process = nullptr);

// A message box (or other dialog box) as the operator sees it.
struct Box {
    HWND hwnd = nullptr;
    std::wstring title;
    std::wstring text;         // its message text (control 0xFFFF)
    std::vector<int> buttons;  // IDs of its shown push buttons, in window order
};

// A dialog box of process `pid` other than `except`, owned by `owner` when
// given; hidden ones count, since a box exists, and may already run its
// modal loop, before it is first shown.
HWND FindBox(DWORD pid, HWND except, HWND owner = nullptr);
// The same with several windows that are not boxes.
HWND FindBox(DWORD pid, const std::vector<HWND>& except, HWND owner = nullptr);
// Waits until the box is shown, then reads it.
bool ReadBox(HWND hwnd, Box& box);
// Waits until `hwnd` no longer exists; false after `timeoutMs`.
bool WaitForWindowGone(HWND hwnd, DWORD timeoutMs);
// Clicks a button of the box and waits until the box has gone.
bool PressBoxButton(const Box& box, int buttonId, DWORD timeoutMs = 5000);

// The text of any window or control, with a time limit; false when it gives
// no answer (`text` is then empty).
bool ReadWindowText(HWND hwnd, std::wstring& text, DWORD timeoutMs = kSendMs);

// Where a command started by a posted click has got to.
struct Outcome {
    // kGone: the window no longer exists.
    enum Kind { kDone, kBox, kTimedOut, kGone } kind = kTimedOut;
    Box box;  // for kBox
};

// One top-level window of another process and its controls, addressed by
// control ID.
class Window {
public:
    explicit Window(HWND hwnd);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const { return m_hwnd; }
    DWORD ProcessId() const { return m_pid; }
    HWND Control(int id) const { return GetDlgItem(m_hwnd, id); }
    // False when the process could not be opened for lending memory.
    bool CanReadMemory() const { return static_cast<bool>(m_process); }

    // Sends a message to control `id` and waits for its answer.
    bool Send(int id, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result = nullptr,
              DWORD timeoutMs = kSendMs);

    bool SetText(int id, const std::wstring& text);
    bool ReadText(int id, std::wstring& text);
    // An IP address control, in dotted form.
    bool SetIpAddress(int id, const wchar_t* dotted);
    bool ReadIpAddress(int id, std::wstring& dotted);
    // Chooses an item of a combo box and tells its parent, as a choice in the
    // dropped-down list would (a selection set by message notifies nobody).
    bool ChooseComboItem(int id, int item);
    bool IsChecked(int id);

    // Clicks a control and returns once its handler has returned; blocks up
    // to `timeoutMs` when the handler opens a box. For controls that open none.
    bool ClickNow(int id, DWORD timeoutMs = kSendMs);
    // Posts a click and returns at once; Settle tells where it has got to.
    void Click(int id);
    // Waits until the command under way has run to its end or waits in a
    // box. `markerList` is a list view of this window (see the .cpp).
    Outcome Settle(int markerList, DWORD timeoutMs);
    // The marker of Settle on its own: posted to the list view `markerList`;
    // handled once the window's thread has taken every message posted before it.
    DWORD PostMarker(int markerList);
    bool MarkerHandled(int markerList, DWORD token, DWORD timeoutMs = 200);
    // A box of this window's process, other than this window and those
    // named by NotABox; nullptr if none. Only boxes owned by this window
    // count once OwnBoxesOnly() is set (a second window of a process whose
    // main dialog is open).
    HWND FindOwnBox() const;
    void OwnBoxesOnly() { m_boxOwner = m_hwnd; }
    // Another window of the process that is open beside this one (the port
    // monitor), which the search for boxes passes over.
    void NotABox(HWND other) { m_notBoxes.push_back(other); }

    // List views: rows and cells of any report-view list, by control ID.
    int ListRowCount(int id);
    int ListColumnCount(int id);
    bool ReadListCell(int id, int row, int column, std::wstring& text);
    // Every row with every column.
    bool ReadListRows(int id, std::vector<std::vector<std::wstring>>& rows);
    // Selects and focuses one row (the others lose the selection).
    bool SelectListRow(int id, int row);

    // Status bars: the text of one part.
    bool ReadStatusPart(int id, int part, std::wstring& text);

private:
    HWND m_hwnd;
    DWORD m_pid = 0;
    base::ScopedHandle m_process;
    DWORD m_marker = 0;
    HWND m_boxOwner = nullptr;
    std::vector<HWND> m_notBoxes;
};

}  // namespace driver
