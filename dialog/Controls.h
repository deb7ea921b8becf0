// Thin typed wrappers over the common controls' messages, so that dialog
// code never spells out raw SendMessage calls. Each object is bound to a
// control of its dialog; the dialog owns the window.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace dlg {

class CControl {
public:
    void Attach(HWND hwnd) { m_hWnd = hwnd; }
    HWND Handle() const { return m_hWnd; }
    std::wstring GetText() const;
    void SetText(const wchar_t* text) const { SetWindowTextW(m_hWnd, text); }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return SendMessageW(m_hWnd, message, wParam, lParam);
    }

protected:
    HWND m_hWnd = nullptr;
};

class CEditCtrl : public CControl {};

class CButtonCtrl : public CControl {
public:
    bool IsChecked() const { return Send(BM_GETCHECK) == BST_CHECKED; }
    void SetCheck(bool checked) const { Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED); }
    // Checks an automatic radio button whose group is all unchecked, without
    // the walk over the group that Wine's button makes on BM_SETCHECK (each
    // step lists the dialog's children: about 5 ms of the main dialog's
    // start). Any other button is checked as SetCheck does.
    void CheckInUncheckedGroup() const;
};

class CComboBoxCtrl : public CControl {
public:
    void AddString(const wchar_t* text) const { Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
    void SetCurSel(int index) const { Send(CB_SETCURSEL, static_cast<WPARAM>(index)); }
    // The chosen item's index, or -1 (CB_ERR) when none is chosen.
    int GetCurSel() const { return static_cast<int>(Send(CB_GETCURSEL)); }
};

class CIpAddressCtrl : public CControl {
public:
    // The dotted form, as the control shows it ("0.0.0.0" when blank).
    std::wstring GetAddressText() const;
    // Takes dotted text; anything that is not four numbers 0-255 clears it.
    void SetAddressText(const wchar_t* text) const;
};

class CListViewCtrl : public CControl {
public:
    // Adds `styles` (LVS_EX_...) to the extended styles the control has.
    void AddExtendedStyle(DWORD styles) const;
    void InsertColumn(int column, const wchar_t* header, int format, int width) const;
    int GetItemCount() const { return static_cast<int>(Send(LVM_GETITEMCOUNT)); }
    void DeleteAllItems() const { Send(LVM_DELETEALLITEMS); }
    // Appends a row at `item` with the first column's text.
    void InsertItem(int item, const wchar_t* text) const;
    // The same, with `param` kept as the row's own value (it follows the
    // row through every sort).
    void InsertItem(int item, const wchar_t* text, LPARAM param) const;
    // The row whose own value is `param`, or -1.
    int FindItemByParam(LPARAM param) const;
    LPARAM GetItemParam(int item) const;
    // Every selected row, top to bottom.
    std::vector<int> GetSelectedItems() const;
    // Sorts the rows by `compare`, which gets two rows' own values.
    void SortItems(PFNLVCOMPARE compare, LPARAM context) const
    {
        Send(LVM_SORTITEMS, static_cast<WPARAM>(context), reinterpret_cast<LPARAM>(compare));
    }
    // The sort arrow in the column titles: up or down on `column`, none on
    // the others; `column` -1 clears them all.
    void SetSortArrow(int column, bool ascending) const;
    int GetColumnWidth(int column) const
    {
        return static_cast<int>(Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
    }
    void SetItemText(int item, int subItem, const wchar_t* text) const;
    std::wstring GetItemText(int item, int subItem) const;
    // Off while many rows change, so the control lays out and paints once.
    void SetRedraw(bool redraw) const;
    // The first selected row, or -1.
    int GetSelectedItem() const
    {
        return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
    // Selects and focuses one row (the others lose the selection).
    void SelectItem(int item) const;
    // Sets the `mask` bits of a row's state (LVIS_...) to those of `state`.
    void SetItemState(int item, UINT state, UINT mask) const
    {
        LVITEMW lvi{};
        lvi.state = state;
        lvi.stateMask = mask;
        Send(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lvi));
    }
    // The row's rectangle in the control's client coordinates.
    RECT GetItemRect(int item) const;
    void SetColumnWidth(int column, int width) const { Send(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width); }
};

// A status bar: parts of fixed right edges, each with its text.
class CStatusBarCtrl : public CControl {
public:
    // Right edges in pixels, -1 for the last part reaching the end.
    void SetParts(const int* rightEdges, int count) const;
    void SetPartText(int part, const wchar_t* text) const;
    std::wstring GetPartText(int part) const;
    // Follows its parent's new size (a status bar places itself at the bottom).
    void FollowParent() const { Send(WM_SIZE); }
    int Height() const;
};

}  // namespace dlg
