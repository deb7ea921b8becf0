// The start-up benchmark's yardstick: the smallest dialog program built the
// way Zentrova.exe is (statically linked, same flags, same manifest): one
// dialog template with a report list view, the common controls registered,
// DialogBoxParamW. It stays open until it is closed or ended from outside.
#include <windows.h>
#include <commctrl.h>

#include "BaselineResource.h"

namespace {

INT_PTR CALLBACK BaselineProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_LISTVIEW_CLASSES;
    InitCommonControlsEx(&controls);
    return static_cast<int>(DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_BASELINE), nullptr, BaselineProc, 0));
}
