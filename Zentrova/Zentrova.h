// The application: prepares the common controls, runs the main dialog as the
// main window, and ends when it closes.
#pragma once

#include "Application.h"

namespace zentrova {

class CZentrovaApp : public dlg::CApplication {
public:
    CZentrovaApp();
    ~CZentrovaApp() override;

protected:
    BOOL InitInstance() override;
};

extern CZentrovaApp theApp;

}  // namespace zentrova
