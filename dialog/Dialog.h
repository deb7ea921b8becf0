// A modal dialog run from a template. A derived class names its template,
// declares its message table, binds its controls and initialises itself; the
// base routes the OK and cancel commands (Enter, Escape, the close box,
// Alt+F4) to OnOK and OnCancel, and sets the dialog's message results in one
// place.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "Controls.h"
#include "MessageTable.h"

namespace dlg {

class CDialog {
public:
    // parent nullptr: the application's main window (or the active window) owns it.
    CDialog(UINT templateId, HWND parent);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Creates the window and runs it until EndDialog; returns its result, or
    // -1 when the window could not be created.
    INT_PTR DoModal();

    // Creates the window modeless, owned by `owner` (a top-level window of its
    // own when the template has no WS_CHILD); nullptr when it could not be made.
    // The window lives until DestroyWindow; EndDialog must not be used for it.
    HWND Create(HWND owner);
    void DestroyWindow();

    HWND Handle() const { return m_hWnd; }
    // The font the template gave the window.
    HFONT Font() const;

protected:
    virtual const MessageTable& GetMessageTable() const;
    // May change a copy of the template's bytes before the window is made
    // from it; true when it did (the window is then made from the copy).
    virtual bool AdjustTemplate(std::vector<uint8_t>& /*dialogTemplate*/) const { return false; }
    // Attaches controls to member objects; runs before OnInitDialog.
    virtual void BindControls() {}
    // Return true to let the system give the focus to the first tab stop.
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    void EndDialog(INT_PTR result);
    // The window's big and small icon (a dialog has none of its own).
    void SetIcon(HICON icon) const;
    // Repaints the whole window and every control, for after a change of
    // layout: moved controls leave their old pictures behind otherwise.
    void RepaintAll() const;
    // Paints `icon` centred on the minimised window, on the icon background.
    void PaintMinimizedIcon(HICON icon) const;
    void Bind(int controlId, CControl& control) const;
    HWND Item(int controlId) const { return GetDlgItem(m_hWnd, controlId); }

    // From a handler: let the system's default dialog handling have the
    // current message as well (the base class's handling).
    void Default() { m_wantDefault = true; }
    // The system's default answer to the current message, computed now.
    LRESULT DefaultAnswer();

private:
    // The template's bytes as AdjustTemplate left them; empty when it
    // changed nothing or the template could not be read (the window is then
    // made from the resource itself, which reports a missing one).
    std::vector<uint8_t> AdjustedTemplate() const;
    static INT_PTR CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    const MessageEntry* Find(UINT message, WPARAM wParam, LPARAM lParam) const;

    UINT m_templateId;
    HWND m_parent;
    HWND m_hWnd = nullptr;
    bool m_wantDefault = false;
    UINT m_currentMessage = 0;
    WPARAM m_currentWParam = 0;
    LPARAM m_currentLParam = 0;
};

}  // namespace dlg
