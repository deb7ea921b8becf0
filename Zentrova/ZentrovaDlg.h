// The tool's one working window: connection values, the port selector, the
// status list and the two requests; and the About box.
#pragma once

#include <windows.h>

#include <string>

#include "Controls.h"
#include "Dialog.h"
#include "Dpi.h"
#include "HubSession.h"
#include "IniSettings.h"
#include "PortMonitor.h"
#include "PortStatusList.h"
#include "ScopedHandle.h"
#include "resource.h"

namespace zentrova {

class CZentrovaDlg : public dlg::CDialog {
public:
    enum { IDD = IDD_ZENTROVA_DIALOG };

    explicit CZentrovaDlg(HWND parent = nullptr);
    ~CZentrovaDlg() override;

protected:
    const dlg::MessageTable& GetMessageTable() const override;
    bool AdjustTemplate(std::vector<uint8_t>& dialogTemplate) const override;
    void BindControls() override;
    BOOL OnInitDialog() override;
    // Enter gives the OK command, and there is no OK button: it must not end
    // the tool without the exit question, so it does nothing.
    void OnOK() override {}

private:
    static const dlg::MessageEntry kMessageEntries[];
    static const dlg::MessageTable kMessageTable;

    // Handlers of the message table.
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnCbnSelchangePortModel();
    HBRUSH OnCtlColor(HDC dc, HWND control, UINT kind);
    void OnBnClickedGetStatus();
    void OnBnClickedReboot();
    void OnBnClickedExit();

    void OpenMonitor();
    // The chosen model's number of ports.
    int ModelPortCount() const;

    bool ValidateInput();
    void ShowInputError(const wchar_t* text);
    void LoadConnectionValues();
    void SaveConnectionValues();

    // The port selector.
    void InitPortControls();
    void HideAllPorts();
    void PlacePort(int port, int x, int y);
    int LayoutPorts4(int x0, int pitch);
    int LayoutPortBlock8(int first, int x0, int pitch);
    int LayoutPorts16(int x0);
    int LayoutPorts24(int x0);
    void ResizeForPorts(int width);
    int GetSelectedPort();

    HWND m_portCtrl[26] = {};
    // The port selector's pixel figures at the dialog's DPI (OnInitDialog).
    dlg::CPixelScale m_pixels;
    dlg::CListViewCtrl m_statusList;
    std::wstring m_ipText;
    std::wstring m_idText;
    std::wstring m_passwordText;
    dlg::CButtonCtrl m_portButton[25];
    dlg::CComboBoxCtrl m_modelCombo;
    CHubSession m_session;
    status::CPortStatusList m_portStatus;
    settings::CIniSettings m_settings;
    HICON m_hIcon;
    dlg::CIpAddressCtrl m_ipAddress;
    dlg::CEditCtrl m_editId;
    dlg::CEditCtrl m_editPassword;
    // Handed out by OnCtlColor: it lives as long as the dialog.
    base::ScopedBrush m_modelBrush;
    // Closed and waited for in the destructor (bounded), before the session
    // stops the library; a worker that did not end keeps it loaded.
    monitor::CPortMonitor m_monitor;
};

class CAboutDlg : public dlg::CDialog {
public:
    enum { IDD = IDD_ABOUTBOX };
    CAboutDlg();
    ~CAboutDlg() override;
};

}  // namespace zentrova
