// The start-up benchmark's second yardstick: Zentrova's own main dialog
// template (resources/Zentrova.rc, linked in as it is) shown by a program that
// does nothing else: the same common control classes registered, then
// DialogBoxParamW with a procedure that only closes. What Zentrova.exe takes
// beyond this program is its own work at start-up.
#include "BareDialog.h"
#include "resource.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    return bench::ShowBareDialog(instance, IDD_ZENTROVA_DIALOG, ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES);
}
