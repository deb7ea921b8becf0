// The application object: one global instance of a derived class, found by
// the program's entry point, which calls InitInstance once. InitInstance runs
// the main dialog modally and returns false, so no message loop follows.
#pragma once

#include <windows.h>

namespace dlg {

class CDialog;

class CApplication {
public:
    CApplication();
    virtual ~CApplication();
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // The start-up and exit of the process: InitInstance, then the exit code.
    int Start(HINSTANCE instance);

    static CApplication* Current();
    static HINSTANCE ResourceInstance();
    // The main window's handle, or nullptr while there is none.
    static HWND MainWindow();

protected:
    virtual BOOL InitInstance() = 0;

    // The main window of the application while it runs (owner of dialogs
    // opened without a parent).
    CDialog* m_pMainWnd = nullptr;
};

}  // namespace dlg
