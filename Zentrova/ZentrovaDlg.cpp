/*
 * Runs the main dialog: it loads the saved connection values into the controls, checks them when a
 * request is made, and passes them to the device session or the monitor. OnInitDialog fills the
 * controls and lays out the first model; from then on the message table routes messages to their
 * handlers. The two port commands share one path: ValidateInput copies the controls into m_ipText,
 * m_idText and m_passwordText, the session logs in with them, SaveConnectionValues stores them,
 * and the command is sent. The destructor closes the monitor before the session can stop the
 * library.
 */
#include "ZentrovaDlg.h"

#include <cwchar>

#include "Application.h"
#include "ConnectionSettings.h"
#include "MessageBox.h"
#include "RestartQuestion.h"
#include "TemplateStyles.h"

namespace zentrova {

namespace {

const wchar_t* const kConfirmTitle = L"確 認";
// The model list's background.
constexpr COLORREF kYellow = RGB(255, 255, 0);

// The order must match the port counts in ModelPortCount, which go by index, and the texts must
// match those OnCbnSelchangePortModel compares, full-width digits included.
const wchar_t* const kModelItems[] = {L"４ポート", L"８ポート", L"１６ポート", L"２４ポート"};

// clear() alone would set the length to zero and leave the characters in the buffer.
// SecureZeroMemory is used because a plain memset could be optimised away.
void WipeString(std::wstring& text)
{
    if (!text.empty())
        SecureZeroMemory(&text[0], text.size() * sizeof(wchar_t));
    text.clear();
}

}  // namespace

const dlg::MessageEntry CZentrovaDlg::kMessageEntries[] = {
    dlg::OnMessage<&CZentrovaDlg::OnSysCommand>(WM_SYSCOMMAND),
    dlg::OnMessage<&CZentrovaDlg::OnPaint>(WM_PAINT),
    dlg::OnMessage<&CZentrovaDlg::OnQueryDragIcon>(WM_QUERYDRAGICON),
    dlg::OnCommand<&CZentrovaDlg::OnCbnSelchangePortModel>(CBN_SELCHANGE, IDC_PORT_MODEL),
    dlg::OnCtlColor<&CZentrovaDlg::OnCtlColor>(),
    dlg::OnCommand<&CZentrovaDlg::OnBnClickedGetStatus>(BN_CLICKED, IDC_GET_STATUS),
    dlg::OnCommand<&CZentrovaDlg::OnBnClickedReboot>(BN_CLICKED, IDC_REBOOT),
    dlg::OnCommand<&CZentrovaDlg::OnBnClickedExit>(BN_CLICKED, IDCANCEL),
};

const dlg::MessageTable CZentrovaDlg::kMessageTable = dlg::MakeTable(CZentrovaDlg::kMessageEntries);

CZentrovaDlg::CZentrovaDlg(HWND parent)
    : dlg::CDialog(IDD, parent),
      m_hIcon(LoadIconW(dlg::CApplication::ResourceInstance(), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_modelBrush(CreateSolidBrush(kYellow))
{
}

CZentrovaDlg::~CZentrovaDlg()
{
    WipeString(m_passwordText);
    // Before the session stops the library: the monitor's workers get their
    // bound (CPortMonitor::kExitWaitMs); one still inside the library after
    // it keeps the library loaded, since unloading it would pull the code
    // from under that thread.
    if (!m_monitor.CloseAndWait())
        m_session.LeaveLibraryLoaded();
}

const dlg::MessageTable& CZentrovaDlg::GetMessageTable() const
{
    return kMessageTable;
}

bool CZentrovaDlg::AdjustTemplate(std::vector<uint8_t>& dialogTemplate) const
{
    // The port buttons are made hidden: the dialog shows the ones its model
    // has as it initialises, and hiding 24 visible buttons one by one took
    // about 6 ms of each start under Wine. The template itself stays as it is.
    return dlg::ClearItemStyles(dialogTemplate, IDC_PORT1, IDC_PORT24, WS_VISIBLE);
}

void CZentrovaDlg::BindControls()
{
    Bind(IDC_STATUS_LIST, m_statusList);
    Bind(IDC_IP_ADDRESS, m_ipAddress);
    Bind(IDC_LOGIN_ID, m_editId);
    Bind(IDC_PASSWORD, m_editPassword);
    // m_portButton is indexed by port number, so entry 0 stays unbound: control IDC_PORT1 + 0 goes
    // to entry 1, IDC_PORT1 + 23 to entry 24.
    for (int k = 0; k < 24; ++k)
        Bind(IDC_PORT1 + k, m_portButton[k + 1]);
    Bind(IDC_PORT_MODEL, m_modelCombo);
}

BOOL CZentrovaDlg::OnInitDialog()
{
    // A dialog template cannot hold a combo box's items.
    for (const wchar_t* item : kModelItems)
        m_modelCombo.AddString(item);

    // The About entry of the window menu.
    HMENU systemMenu = GetSystemMenu(Handle(), FALSE);
    if (systemMenu) {
        const wchar_t* text = nullptr;
        // With a buffer size of 0 LoadStringW stores a pointer to the resource text itself, which
        // need not end in a zero; the returned length is what bounds the copy.
        int length =
            LoadStringW(dlg::CApplication::ResourceInstance(), IDS_ABOUTBOX, reinterpret_cast<LPWSTR>(&text), 0);
        if (length > 0 && text) {
            std::wstring item(text, static_cast<size_t>(length));
            AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, item.c_str());
        }
        length = LoadStringW(dlg::CApplication::ResourceInstance(), IDS_MONITOR, reinterpret_cast<LPWSTR>(&text), 0);
        if (length > 0 && text) {
            std::wstring item(text, static_cast<size_t>(length));
            AppendMenuW(systemMenu, MF_STRING, IDM_MONITOR, item.c_str());
        }
    }

    SetIcon(m_hIcon);

    // The order counts: m_pixels must be set before anything is scaled, and InitPortControls fills
    // the m_portCtrl entries that LayoutPorts4 moves. SetCurSel sends no CBN_SELCHANGE, so the
    // first model is laid out here directly: LayoutPorts4(40, 70) returns 40 + 4 * 70 = 320, and
    // ResizeForPorts asks for 320 + 290 = 610 pixels at 96 DPI.
    m_pixels = dlg::CPixelScale::ForDialog(Handle());
    InitPortControls();
    m_modelCombo.SetCurSel(0);
    int width = LayoutPorts4(40, 70);

    m_portStatus.InitColumns(m_statusList, m_pixels);
    LoadConnectionValues();
    ResizeForPorts(width);
    return TRUE;
}

void CZentrovaDlg::LoadConnectionValues()
{
    // Value() is picked up straight after each ReadString, so a read and its control must stay
    // paired.
    m_settings.ReadString(switch_settings::kSection, switch_settings::kAddressKey, switch_settings::kDefaultAddress);
    m_ipAddress.SetAddressText(m_settings.Value());
    m_settings.ReadString(switch_settings::kSection, switch_settings::kUserKey, switch_settings::kDefaultUser);
    m_editId.SetText(m_settings.Value());
    // The default password is the installation's, from its defaults file.
    std::wstring defaultPassword = m_settings.DefaultPassword();
    m_settings.ReadString(switch_settings::kSection, switch_settings::kPasswordKey, defaultPassword.c_str());
    WipeString(defaultPassword);
    m_editPassword.SetText(m_settings.Value());
}

// Stores the copies ValidateInput made, not the controls' present text, so it must run after a
// successful ValidateInput.
void CZentrovaDlg::SaveConnectionValues()
{
    m_settings.WriteString(switch_settings::kSection, switch_settings::kAddressKey, m_ipText.c_str());
    m_settings.WriteString(switch_settings::kSection, switch_settings::kUserKey, m_idText.c_str());
    m_settings.WriteString(switch_settings::kSection, switch_settings::kPasswordKey, m_passwordText.c_str());
}

void CZentrovaDlg::ShowInputError(const wchar_t* text)
{
    dlg::ShowMessageBox(Handle(), text, L"エラー", MB_OK | MB_ICONERROR);
}

bool CZentrovaDlg::ValidateInput()
{
    m_ipText = m_ipAddress.GetAddressText();
    if (m_ipText == L"0.0.0.0") {
        ShowInputError(L"IPアドレスを指定してください。");
        return false;
    }
    m_idText = m_editId.GetText();
    if (m_idText.empty()) {
        ShowInputError(L"IDを指定してください。");
        return false;
    }
    // Wiped before the assignment, which may drop the old buffer with the previous password still
    // in it.
    WipeString(m_passwordText);
    m_passwordText = m_editPassword.GetText();
    if (m_passwordText.empty()) {
        ShowInputError(L"パスワードを指定してください。");
        return false;
    }
    return true;
}

void CZentrovaDlg::OnBnClickedGetStatus()
{
    if (!ValidateInput())
        return;
    int port = GetSelectedPort();
    // A failed login has been shown by the session; the query goes on.
    m_session.Login(m_ipText.c_str(), device::kSwitchTcpPort, m_idText.c_str(), m_passwordText.c_str());
    SaveConnectionValues();
    const char* answer = m_session.GetPortState(port);
    status::ParsePortStatus(&m_portStatus.Status(), answer, m_session.AnswerLength());
    m_portStatus.ShowStatus();
}

void CZentrovaDlg::OnBnClickedReboot()
{
    if (!ValidateInput())
        return;
    int port = GetSelectedPort();

    // Asked after validation so that the question can name the address just read; a refusal
    // returns before anything is logged in, saved or sent.
    if (!monitor::AskRestartQuestion(Handle(), m_ipText.c_str(), port))
        return;

    m_session.Login(m_ipText.c_str(), device::kSwitchTcpPort, m_idText.c_str(), m_passwordText.c_str());
    SaveConnectionValues();
    m_session.RestartPort(port);
}

void CZentrovaDlg::OnBnClickedExit()
{
    // Any answer but IDCANCEL ends the tool. The monitor is told to close here; the bounded wait
    // for its workers comes in the destructor.
    if (dlg::ShowMessageBox(Handle(), L"アプリケーションを終了しますか？", kConfirmTitle,
                            MB_OKCANCEL | MB_DEFBUTTON1) != IDCANCEL) {
        m_monitor.Close();
        CDialog::OnCancel();
    }
}

HBRUSH CZentrovaDlg::OnCtlColor(HDC dc, HWND control, UINT)
{
    HBRUSH base = reinterpret_cast<HBRUSH>(DefaultAnswer());
    if (GetDlgCtrlID(control) != IDC_PORT_MODEL)
        return base;
    // Yellow background; the text keeps the window text colour, since yellow
    // on yellow could not be read.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, kYellow);
    return m_modelBrush.get();
}

void CZentrovaDlg::OnSysCommand(UINT id, LPARAM)
{
    // Windows uses the low four bits of a WM_SYSCOMMAND id itself, so they are masked off before
    // comparing. Everything but the two added entries, such as move or close, must reach Default()
    // to keep working.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    if ((id & 0xFFF0) == IDM_MONITOR) {
        OpenMonitor();
        return;
    }
    Default();
}

// A monitor that can be brought forward is left as it is, without reading the inputs again.
// Otherwise the values are checked and handed over; they are not saved, and m_session does not log
// in here.
void CZentrovaDlg::OpenMonitor()
{
    if (m_monitor.BringForward())
        return;
    if (!ValidateInput())
        return;
    monitor::MonitorConnection connection;
    connection.address = m_ipText;
    connection.tcpPort = device::kSwitchTcpPort;
    connection.user = m_idText;
    connection.password = m_passwordText;
    connection.ports = ModelPortCount();
    m_monitor.Open(Handle(), m_session.Api(), connection);
}

void CZentrovaDlg::OnPaint()
{
    if (!IsIconic(Handle())) {
        Default();
        return;
    }
    PaintMinimizedIcon(m_hIcon);
}

HCURSOR CZentrovaDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

CAboutDlg::CAboutDlg() : dlg::CDialog(IDD, nullptr) {}

CAboutDlg::~CAboutDlg() = default;

}  // namespace zentrova
