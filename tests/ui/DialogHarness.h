// Runs the real main dialog modally and drives it from inside its own modal
// loop: a thread timer fires once the dialog is up and runs the test's
// script, which talks to the controls with window messages.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace uitest {

using Script = std::function<void(HWND dialog)>;

// Runs `script` once `dialog` is shown; returns the modal result. Unless the
// script ends the dialog itself (endsItself), the harness ends it afterwards.
template <typename Dialog> INT_PTR RunDialog(Dialog& dialog, Script script, bool endsItself = false);

// Pumps the thread's messages for up to `ms` milliseconds, or until `done`.
void Pump(DWORD ms, const std::function<bool()>& done = nullptr);

// Presses a button the way a click does.
void Click(HWND dialog, int controlId);

// Chooses a model list item and notifies the dialog as the list would.
void ChooseModel(HWND dialog, int item);

// Calls `inspect` with the first other dialog window of this thread that
// appears within `ms` (for boxes opened by the dialog), after `trigger` has run.
void WithPopup(const std::function<void()>& trigger, const std::function<void(HWND popup)>& inspect, HWND except,
               DWORD ms = 3000);

// The window's rectangle in the client coordinates of its parent.
RECT ChildRect(HWND child);

std::wstring WindowText(HWND hwnd);

// This test program's path with its extension replaced by `extension`.
std::wstring ExeSibling(const wchar_t* extension);
// A file's whole content; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);

namespace detail {
struct Run {
    HWND (*handle)(void* dialog);
    void* dialog;
    Script script;
    bool endsItself;
    bool ran;
};
INT_PTR RunModal(Run& run, INT_PTR (*doModal)(void* dialog));
}  // namespace detail

template <typename Dialog> INT_PTR RunDialog(Dialog& dialog, Script script, bool endsItself)
{
    detail::Run run{[](void* d) { return static_cast<Dialog*>(d)->Handle(); }, &dialog, std::move(script), endsItself,
                    false};
    return detail::RunModal(run, [](void* d) { return static_cast<Dialog*>(d)->DoModal(); });
}

}  // namespace uitest
