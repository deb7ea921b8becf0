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
    int got = GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    return std::wstring(buffer.data(), static_cast<size_t>(got > 0 ? got : 0));
}

std::wstring CIpAddressCtrl::GetAddressText() const
{
    DWORD address = 0;
    Send(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    wchar_t text[16];
    swprintf(text, 16, L"%u.%u.%u.%u", FIRST_IPADDRESS(address), SECOND_IPADDRESS(address),
             THIRD_IPADDRESS(address), FOURTH_IPADDRESS(address));
    return text;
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

std::wstring CListViewCtrl::GetItemText(int item, int subItem) const
{
    wchar_t buffer[512] = {};
    LVITEMW lvi{};
    lvi.iSubItem = subItem;
    lvi.pszText = buffer;
    lvi.cchTextMax = 512;
    Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lvi));
    return buffer;
}

}  // namespace dlg
