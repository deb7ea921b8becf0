#include "PortNameDialog.h"

#include "MessageBox.h"
#include "PortNameText.h"

namespace monitor {

CPortNameDialog::CPortNameDialog(HWND parent, int port, const std::wstring& name)
    : dlg::CDialog(IDD, parent), m_port(port), m_name(name)
{
}

void CPortNameDialog::BindControls()
{
    Bind(IDC_PORT_NAME_LABEL, m_label);
    Bind(IDC_PORT_NAME_EDIT, m_edit);
}

BOOL CPortNameDialog::OnInitDialog()
{
    std::wstring label = std::to_wstring(m_port) + L" 番ポートの名前（空にすると名前を消します）：";
    m_label.SetText(label.c_str());
    m_edit.SetText(m_name.c_str());
    // Room for the longest name in surrogate pairs; a longer one is refused at OK.
    m_edit.Send(EM_SETLIMITTEXT, settings::kMaxPortNameLength * 2);
    // Selects the whole name, so that typing replaces it at once.
    m_edit.Send(EM_SETSEL, 0, -1);
    return TRUE;
}

void CPortNameDialog::OnOK()
{
    std::wstring typed = m_edit.GetText();
    if (const wchar_t* problem = settings::PortNameProblem(typed)) {
        dlg::ShowMessageBox(Handle(), problem, L"エラー", MB_OK | MB_ICONERROR);
        return;
    }
    // The only write after construction: a refused text leaves the earlier name in m_name.
    m_name = typed;
    EndDialog(IDOK);
}

}  // namespace monitor
