#include "Dialog.h"

#include "Application.h"

#include <algorithm>
#include <vector>

namespace dlg {

namespace {

// The modeless dialogs of this thread. Whatever loop runs (the main dialog's
// modal loop calls IsDialogMessage for itself only), their keyboard messages
// pass through a message-filter hook that offers them to them, so Tab, the
// arrows and Escape work there too.
thread_local std::vector<HWND> t_modeless;
thread_local HHOOK t_filterHook = nullptr;
// IsDialogMessage calls the filter itself: no second round from inside it.
thread_local bool t_filtering = false;

LRESULT CALLBACK ModelessFilter(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    // A negative code has to be passed on untouched. Only keyboard messages are offered to the
    // dialogs; others go straight to the next hook.
    if (code >= 0 && !t_filtering && msg && msg->hwnd && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
        // A copy: handling the message may destroy a dialog.
        const std::vector<HWND> dialogs = t_modeless;
        for (HWND dialog : dialogs) {
            if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
                continue;
            t_filtering = true;
            BOOL handled = IsDialogMessageW(dialog, msg);
            t_filtering = false;
            if (handled)
                return TRUE;
        }
    }
    return CallNextHookEx(t_filterHook, code, wParam, lParam);
}

void AddModeless(HWND dialog)
{
    t_modeless.push_back(dialog);
    // The first dialog installs the hook and later ones share it; the null module is allowed
    // because the hook covers only a thread of this process.
    if (!t_filterHook)
        t_filterHook = SetWindowsHookExW(WH_MSGFILTER, &ModelessFilter, nullptr, GetCurrentThreadId());
}

void RemoveModeless(HWND dialog)
{
    auto it = std::find(t_modeless.begin(), t_modeless.end(), dialog);
    // StaticProc calls this for modal dialogs too, which were never added.
    if (it == t_modeless.end())
        return;
    t_modeless.erase(it);
    if (t_modeless.empty() && t_filterHook) {
        UnhookWindowsHookEx(t_filterHook);
        t_filterHook = nullptr;
    }
}

const MessageTable kEmptyTable = {nullptr, 0};

bool IsCtlColor(UINT message)
{
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

// Messages whose result a dialog procedure returns itself rather than
// through DWLP_MSGRESULT.
bool ReturnsDirectly(UINT message)
{
    return IsCtlColor(message) || message == WM_INITDIALOG || message == WM_QUERYDRAGICON ||
           message == WM_COMPAREITEM || message == WM_VKEYTOITEM || message == WM_CHARTOITEM;
}

}  // namespace

CDialog::CDialog(UINT templateId, HWND parent) : m_templateId(templateId), m_parent(parent) {}

CDialog::~CDialog() = default;

const MessageTable& CDialog::GetMessageTable() const
{
    return kEmptyTable;
}

INT_PTR CDialog::DoModal()
{
    // Without a parent, the application's main window owns the dialog, or
    // else the thread's active window.
    HWND owner = m_parent ? m_parent : CApplication::MainWindow();
    if (!owner)
        owner = GetActiveWindow();
    const std::vector<uint8_t> adjusted = AdjustedTemplate();
    if (!adjusted.empty())
        return DialogBoxIndirectParamW(CApplication::ResourceInstance(),
                                       reinterpret_cast<LPCDLGTEMPLATEW>(adjusted.data()), owner, &CDialog::StaticProc,
                                       reinterpret_cast<LPARAM>(this));
    return DialogBoxParamW(CApplication::ResourceInstance(), MAKEINTRESOURCEW(m_templateId), owner,
                           &CDialog::StaticProc, reinterpret_cast<LPARAM>(this));
}

HWND CDialog::Create(HWND owner)
{
    const std::vector<uint8_t> adjusted = AdjustedTemplate();
    HWND hwnd = adjusted.empty() ? CreateDialogParamW(CApplication::ResourceInstance(), MAKEINTRESOURCEW(m_templateId),
                                                      owner, &CDialog::StaticProc, reinterpret_cast<LPARAM>(this))
                                 : CreateDialogIndirectParamW(CApplication::ResourceInstance(),
                                                              reinterpret_cast<LPCDLGTEMPLATEW>(adjusted.data()), owner,
                                                              &CDialog::StaticProc, reinterpret_cast<LPARAM>(this));
    if (hwnd)
        AddModeless(hwnd);
    return hwnd;
}

std::vector<uint8_t> CDialog::AdjustedTemplate() const
{
    HINSTANCE instance = CApplication::ResourceInstance();
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(m_templateId), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = found ? SizeofResource(instance, found) : 0;
    if (!bytes || size == 0)
        return {};
    const auto* first = static_cast<const uint8_t*>(bytes);
    // The system reads the items at DWORD boundaries of the template: a
    // vector's storage starts at least that aligned.
    std::vector<uint8_t> copy(first, first + size);
    if (!AdjustTemplate(copy))
        return {};
    return copy;
}

void CDialog::DestroyWindow()
{
    // StaticProc clears the handle at WM_NCDESTROY, so a call after that does nothing.
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
}

HFONT CDialog::Font() const
{
    return reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
}

void CDialog::EndDialog(INT_PTR result)
{
    ::EndDialog(m_hWnd, result);
}

void CDialog::Bind(int controlId, CControl& control) const
{
    control.Attach(GetDlgItem(m_hWnd, controlId));
}

LRESULT CDialog::DefaultAnswer()
{
    // Uses what Dispatch stored, so the answer has a meaning only while a handler runs.
    return DefWindowProcW(m_hWnd, m_currentMessage, m_currentWParam, m_currentLParam);
}

// Walks the table in order and returns the first match, so a Message entry for WM_COMMAND placed
// before the Command entries would take all their notifications.
const MessageEntry* CDialog::Find(UINT message, WPARAM wParam, LPARAM lParam) const
{
    const MessageTable& table = GetMessageTable();
    for (size_t i = 0; i < table.count; ++i) {
        const MessageEntry& entry = table.entries[i];
        switch (entry.kind) {
        case MessageEntry::Kind::Message:
            if (entry.message == message)
                return &entry;
            break;
        case MessageEntry::Kind::Command:
            // A click on the OK button carries IDOK (1) in the low word and BN_CLICKED (0) in the
            // high word; both must match.
            if (message == WM_COMMAND && entry.id == LOWORD(wParam) && entry.code == HIWORD(wParam))
                return &entry;
            break;
        case MessageEntry::Kind::CtlColor:
            if (IsCtlColor(message))
                return &entry;
            break;
        case MessageEntry::Kind::Notify:
            if (message == WM_NOTIFY && lParam) {
                const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
                if (header->idFrom == entry.id && header->code == entry.notifyCode)
                    return &entry;
            }
            break;
        }
    }
    return nullptr;
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled before the table is searched, so a table entry for WM_INITDIALOG is never reached.
    // The controls are attached first because OnInitDialog may use them.
    if (message == WM_INITDIALOG) {
        BindControls();
        return OnInitDialog();
    }

    const MessageEntry* entry = Find(message, wParam, lParam);
    if (!entry) {
        // Menu commands, Enter and Escape also arrive with a zero high word, the value of
        // BN_CLICKED. A table entry for IDOK or IDCANCEL with that code takes the place of OnOK or
        // OnCancel.
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
            if (LOWORD(wParam) == IDOK) {
                OnOK();
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                OnCancel();
                return TRUE;
            }
        }
        return FALSE;
    }

    // Keep the message at hand for Default() and DefaultAnswer(); a nested
    // message (a box opened by the handler) saves and restores it.
    UINT savedMessage = m_currentMessage;
    WPARAM savedWParam = m_currentWParam;
    LPARAM savedLParam = m_currentLParam;
    bool savedDefault = m_wantDefault;
    m_currentMessage = message;
    m_currentWParam = wParam;
    m_currentLParam = lParam;
    m_wantDefault = false;

    LRESULT result = entry->invoke(this, message, wParam, lParam);
    // Read before the restore below puts back the outer message's flag.
    bool wantDefault = m_wantDefault;

    m_currentMessage = savedMessage;
    m_currentWParam = savedWParam;
    m_currentLParam = savedLParam;
    m_wantDefault = savedDefault;

    if (wantDefault)
        return FALSE;
    if (ReturnsDirectly(message))
        return static_cast<INT_PTR>(result);
    // Set after the handler has returned, since messages this window handled meanwhile may have
    // written the same slot.
    SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR CALLBACK CDialog::StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* self;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        self->m_hWnd = hwnd;
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    } else {
        // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find a null pointer here and are
        // left to the dialog manager.
        self = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (!self)
        return FALSE;
    // Nothing may cross the window procedure.
    try {
        INT_PTR result = self->Dispatch(message, wParam, lParam);
        // The window's last message: the handle is cleared only after Dispatch, so a handler for
        // it can still use m_hWnd.
        if (message == WM_NCDESTROY) {
            RemoveModeless(hwnd);
            self->m_hWnd = nullptr;
        }
        return result;
    } catch (...) {
        return FALSE;
    }
}

void CDialog::SetIcon(HICON icon) const
{
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void CDialog::RepaintAll() const
{
    // Only marks the areas as invalid; the painting follows with WM_PAINT.
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void CDialog::PaintMinimizedIcon(HICON icon) const
{
    PAINTSTRUCT paint;
    // BeginPaint also validates the update region, so this belongs in the answer to WM_PAINT.
    HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    int iconWidth = GetSystemMetrics(SM_CXICON);
    int iconHeight = GetSystemMetrics(SM_CYICON);
    RECT client;
    GetClientRect(m_hWnd, &client);
    // Integer division truncates toward zero: -3 / 2 is -1.
    int x = (client.right - client.left - iconWidth + 1) / 2;
    // A client area 28 high with an icon 32 high gives (28 - 32 + 1) / 2 = -3 / 2 = -1.
    int y = (client.bottom - client.top - iconHeight + 1) / 2;
    DrawIcon(dc, x, y, icon);
    EndPaint(m_hWnd, &paint);
}

}  // namespace dlg
