/*
 * Keeps one process-wide pointer to the application object, set as it is constructed, so that the
 * entry point and the dialogs can reach it without being handed it.
 */
#include "Application.h"

#include "Dialog.h"

namespace dlg {

namespace {
CApplication* g_application = nullptr;
HINSTANCE g_instance = nullptr;
}  // namespace

CApplication::CApplication()
{
    g_application = this;
}

CApplication::~CApplication()
{
    if (g_application == this)
        g_application = nullptr;
}

int CApplication::Start(HINSTANCE instance)
{
    // Stored before InitInstance, because dialogs opened in there may ask ResourceInstance for it.
    g_instance = instance;
    InitInstance();
    return 0;
}

CApplication* CApplication::Current()
{
    return g_application;
}

HINSTANCE CApplication::ResourceInstance()
{
    return g_instance ? g_instance : GetModuleHandleW(nullptr);
}

HWND CApplication::MainWindow()
{
    if (!g_application || !g_application->m_pMainWnd)
        return nullptr;
    return g_application->m_pMainWnd->Handle();
}

}  // namespace dlg
