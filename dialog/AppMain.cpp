// The program's entry point: hands over to the one application object.
#include <windows.h>

#include "Application.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    dlg::CApplication* application = dlg::CApplication::Current();
    return application ? application->Start(instance) : 1;
}
