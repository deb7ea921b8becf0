/*
 * Shows message boxes through one replaceable function pointer, shared by all threads; a handler's
 * return value stands for the button pressed.
 */
#include "MessageBox.h"

namespace dlg {
namespace {
MessageBoxHandler g_handler = nullptr;
}

int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* title, UINT type)
{
    if (g_handler)
        return g_handler(owner, text, title, type);
    return MessageBoxW(owner, text, title, type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = g_handler;
    g_handler = handler;
    return previous;
}

}  // namespace dlg
