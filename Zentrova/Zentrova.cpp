#include "Zentrova.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "CodePage932.h"
#include "Trace.h"
#include "ZentrovaDlg.h"

namespace zentrova {

CZentrovaApp theApp;

namespace {

// The debug trace takes 8-bit text in the Japanese code page.
void TraceLine(const wchar_t* text)
{
    char line[512];
    if (!cp932::FromWide(text, line, sizeof(line) - 1))
        return;
    size_t length = strlen(line);
    line[length] = '\n';
    line[length + 1] = '\0';
    dlg::Trace(line);
}

}  // namespace

CZentrovaApp::CZentrovaApp() = default;

CZentrovaApp::~CZentrovaApp() = default;

BOOL CZentrovaApp::InitInstance()
{
    // The IP address control is outside the Windows 95 set; without it the
    // template cannot be created.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES | ICC_INTERNET_CLASSES};
    InitCommonControlsEx(&controls);

    {
        // Constructing the dialog starts the device library.
        CZentrovaDlg dialog;
        m_pMainWnd = &dialog;
        INT_PTR result = dialog.DoModal();
        if (result == -1) {
            TraceLine(L"警告: ダイアログの作成に失敗しました。アプリケーションは予期せずに終了します。");
            TraceLine(L"警告: ダイアログで MFC コントロールを使用している場合、#define "
                      L"_AFX_NO_MFC_CONTROLS_IN_DIALOGS を指定できません。");
        }
        m_pMainWnd = nullptr;
        // Leaving the scope destroys the dialog, which stops the device library.
    }
    // No message loop follows.
    return FALSE;
}

}  // namespace zentrova
