// What the start-up benchmark's two yardsticks share: a dialog template shown
// modally by a program that does nothing else, with the given common control
// classes registered; the dialog only closes (Escape, the close box, or ended
// from outside).
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace bench {

inline INT_PTR CALLBACK BareDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

inline int ShowBareDialog(HINSTANCE instance, int templateId, DWORD controlClasses)
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), controlClasses};
    InitCommonControlsEx(&controls);
    return static_cast<int>(DialogBoxParamW(instance, MAKEINTRESOURCEW(templateId), nullptr, BareDialogProc, 0));
}

}  // namespace bench
