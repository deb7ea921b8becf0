#include "Controls.h"

#include <cwchar>
#include <vector>

namespace dlg {

std::wstring CControl::GetText() const
{
    int length = GetWindowTextLengthW(m_hWnd);
    if (length <= 0)
        return std::wstring();
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    // The length asked for beforehand may be larger than the real text, so the string is built
    // from the count copied here.
    int got = GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    return std::wstring(buffer.data(), static_cast<size_t>(got > 0 ? got : 0));
}

std::wstring CIpAddressCtrl::GetAddressText() const
{
    DWORD address = 0;
    Send(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    wchar_t text[16];
    swprintf(text, 16, L"%u.%u.%u.%u", FIRST_IPADDRESS(address), SECOND_IPADDRESS(address), THIRD_IPADDRESS(address),
             FOURTH_IPADDRESS(address));
    return text;
}

void CButtonCtrl::CheckInUncheckedGroup() const
{
    const LONG style = GetWindowLongW(Handle(), GWL_STYLE);
    if ((style & BS_TYPEMASK) != BS_AUTORADIOBUTTON) {
        SetCheck(true);
        return;
    }
    // A plain radio button takes the check alone; then the button is an
    // automatic one again, with what BM_SETCHECK changed in its style kept.
    SetWindowLongW(Handle(), GWL_STYLE, (style & ~BS_TYPEMASK) | BS_RADIOBUTTON);
    SetCheck(true);
    const LONG checked = GetWindowLongW(Handle(), GWL_STYLE);
    SetWindowLongW(Handle(), GWL_STYLE, (checked & ~BS_TYPEMASK) | BS_AUTORADIOBUTTON);
}

void CIpAddressCtrl::SetAddressText(const wchar_t* text) const
{
    unsigned parts[4];
    wchar_t rest;
    if (text && swscanf(text, L"%u.%u.%u.%u%lc", &parts[0], &parts[1], &parts[2], &parts[3], &rest) == 4 &&
        parts[0] < 256 && parts[1] < 256 && parts[2] < 256 && parts[3] < 256) {
        Send(IPM_SETADDRESS, 0, MAKEIPADDRESS(parts[0], parts[1], parts[2], parts[3]));
    } else {
        Send(IPM_CLEARADDRESS);
    }
}

void CListViewCtrl::AddExtendedStyle(DWORD styles) const
{
    DWORD style = static_cast<DWORD>(Send(LVM_GETEXTENDEDLISTVIEWSTYLE));
    // A zero mask (wParam) replaces the whole set of extended styles, so the current ones are read
    // first and merged in.
    Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style | styles);
}

void CListViewCtrl::InsertColumn(int column, const wchar_t* header, int format, int width) const
{
    LVCOLUMNW lvc{};
    lvc.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    lvc.fmt = format;
    lvc.cx = width;
    lvc.pszText = const_cast<wchar_t*>(header);
    Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&lvc));
}

void CListViewCtrl::InsertItem(int item, const wchar_t* text) const
{
    LVITEMW lvi{};
    lvi.mask = LVIF_TEXT;
    lvi.iItem = item;
    lvi.pszText = const_cast<wchar_t*>(text);
    Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lvi));
}

void CListViewCtrl::InsertItem(int item, const wchar_t* text, LPARAM param) const
{
    LVITEMW lvi{};
    lvi.mask = LVIF_TEXT | LVIF_PARAM;
    lvi.iItem = item;
    lvi.pszText = const_cast<wchar_t*>(text);
    lvi.lParam = param;
    Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lvi));
}

int CListViewCtrl::FindItemByParam(LPARAM param) const
{
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = param;
    // Starting at -1 searches from the first row; no match gives -1.
    return static_cast<int>(Send(LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

LPARAM CListViewCtrl::GetItemParam(int item) const
{
    LVITEMW lvi{};
    lvi.mask = LVIF_PARAM;
    lvi.iItem = item;
    // A row that cannot be read gives 0, which looks the same as a stored value of 0.
    return Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lvi)) ? lvi.lParam : 0;
}

std::vector<int> CListViewCtrl::GetSelectedItems() const
{
    std::vector<int> items;
    int item = -1;
    // Bounded by the row count: a list never yields more selected rows than rows.
    const int count = GetItemCount();
    // The search starts after the row it is given, so -1 begins at the top. With rows 1 and 3
    // selected it yields 1, then 3, then -1, which ends the loop.
    while (static_cast<int>(items.size()) < count &&
           (item = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(item), LVNI_SELECTED))) >= 0)
        items.push_back(item);
    return items;
}

void CListViewCtrl::SetSortArrow(int column, bool ascending) const
{
    HWND header = reinterpret_cast<HWND>(Send(LVM_GETHEADER));
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        // Both arrow bits are cleared before one is set, so a column never carries two; the other
        // format bits, such as alignment, are written back as read.
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == column)
            item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
}

void CListViewCtrl::SetItemText(int item, int subItem, const wchar_t* text) const
{
    LVITEMW lvi{};
    lvi.mask = LVIF_TEXT;
    lvi.iItem = item;
    lvi.iSubItem = subItem;
    lvi.pszText = const_cast<wchar_t*>(text);
    Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&lvi));
}

void CListViewCtrl::SetRedraw(bool redraw) const
{
    Send(WM_SETREDRAW, redraw ? TRUE : FALSE);
    // Turning drawing back on does not repaint what changed in the meantime, so the whole control
    // is invalidated.
    if (redraw)
        InvalidateRect(m_hWnd, nullptr, TRUE);
}

std::wstring CListViewCtrl::GetItemText(int item, int subItem) const
{
    // Text longer than 511 characters is cut; the zeroed buffer gives an empty string when nothing
    // is written.
    wchar_t buffer[512] = {};
    LVITEMW lvi{};
    lvi.iSubItem = subItem;
    lvi.pszText = buffer;
    lvi.cchTextMax = 512;
    Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lvi));
    return buffer;
}

void CListViewCtrl::SelectItem(int item) const
{
    LVITEMW lvi{};
    lvi.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    lvi.state = 0;
    // Item -1 means every row: selection and focus are taken from all of them first, since a list
    // that allows several selected rows would otherwise keep the old ones.
    Send(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&lvi));
    lvi.state = LVIS_SELECTED | LVIS_FOCUSED;
    Send(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lvi));
    Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), FALSE);
}

RECT CListViewCtrl::GetItemRect(int item) const
{
    RECT rect{};
    // The message reads from `left` which rectangle is wanted, then overwrites it with the result;
    // LVIR_BOUNDS asks for the entire row.
    rect.left = LVIR_BOUNDS;
    Send(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect));
    return rect;
}

void CStatusBarCtrl::SetParts(const int* rightEdges, int count) const
{
    Send(SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rightEdges));
}

void CStatusBarCtrl::SetPartText(int part, const wchar_t* text) const
{
    Send(SB_SETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
}

std::wstring CStatusBarCtrl::GetPartText(int part) const
{
    // Only the low word is the length; the high word holds the drawing style. The length leaves
    // out the closing zero, hence the extra element below.
    LRESULT length = LOWORD(Send(SB_GETTEXTLENGTHW, static_cast<WPARAM>(part)));
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    Send(SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(buffer.data()));
    return buffer.data();
}

int CStatusBarCtrl::Height() const
{
    RECT rect{};
    GetWindowRect(m_hWnd, &rect);
    return rect.bottom - rect.top;
}

}  // namespace dlg
