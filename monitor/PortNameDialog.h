// The port monitor's small dialog for one port's name: an edit with the name
// as it is, OK and キャンセル. A name with control characters or too long is
// refused with a box and the dialog stays open.
#pragma once

#include <windows.h>

#include <string>

#include "Controls.h"
#include "Dialog.h"
#include "resource.h"

namespace monitor {

class CPortNameDialog : public dlg::CDialog {
public:
    enum { IDD = IDD_PORT_NAME };
    CPortNameDialog(HWND parent, int port, const std::wstring& name);

    // The name typed, after OK.
    const std::wstring& Name() const { return m_name; }

protected:
    void BindControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int m_port;
    std::wstring m_name;
    dlg::CControl m_label;
    dlg::CEditCtrl m_edit;
};

}  // namespace monitor
