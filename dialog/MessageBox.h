// Every message box of the tool goes through ShowMessageBox, so that tests can
// record the boxes (text, title, flags, owner) and answer them without a window.
#pragma once

#include <windows.h>

namespace dlg {

using MessageBoxHandler = int (*)(HWND owner, const wchar_t* text, const wchar_t* title, UINT type);

// Shows a message box (MessageBoxW unless a handler is installed); returns the button pressed.
int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* title, UINT type);

// Replaces the way boxes are shown; nullptr restores MessageBoxW. Returns the previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace dlg
