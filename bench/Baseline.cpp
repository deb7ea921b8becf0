// The start-up benchmark's yardstick: the smallest dialog program built the
// way Zentrova.exe is (statically linked, same flags, same manifest): one
// dialog template with a report list view, the common controls registered,
// DialogBoxParamW. It stays open until it is closed or ended from outside.
#include "BareDialog.h"
#include "BaselineResource.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    return bench::ShowBareDialog(instance, IDD_BASELINE, ICC_LISTVIEW_CLASSES);
}
