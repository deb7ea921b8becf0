#include "PortStatusList.h"

#include <cwchar>

namespace {

struct Column {
    const wchar_t* header;
    int format;
    int width;
};

// The spaces are part of the headers: U+3000 ideographic and U+0020.
const Column kColumns[] = {
    {L"No", LVCFMT_CENTER, 30},
    {L"\u3000\u3000\u3000\u3000名\u3000称", LVCFMT_LEFT, 120},
    {L"\u3000\u3000\u3000 \u3000値", LVCFMT_LEFT, 165},
};

// Row captions, in the record's order; the first is in capitals.
const wchar_t* const kCaptions[kPortStatusFieldCount] = {
    L"ID",
    L"enabled",
    L"linkState",
    L"speed",
    L"flowCtrlEnabled",
    L"portMode",
    L"portRunType",
    L"sendBytes",
    L"sendBytesSpeed",
    L"sendPackets",
    L"sendPacketsSpeed",
    L"recvBytes",
    L"recvBytesSpeed",
    L"recvPackets",
    L"recvPacketsSpeed",
    L"sendSpeedUseRatio",
    L"recvSpeedUseRatio",
    L"sendSpeedCrest",
    L"recvSpeedCrest",
    L"poePower",
    L"portFailure",
};

}  // namespace

void CPortStatusList::InitColumns(HWND listView)
{
    DWORD style = static_cast<DWORD>(SendMessageW(listView, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    SendMessageW(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 style | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    for (int i = 0; i < 3; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = kColumns[i].format;
        column.cx = kColumns[i].width;
        column.pszText = const_cast<wchar_t*>(kColumns[i].header);
        SendMessageW(listView, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
    m_hList = listView;
}

void CPortStatusList::ShowStatus()
{
    // One repaint for the whole refill: otherwise every row re-lays out the
    // scroll bar as it is added.
    SendMessageW(m_hList, WM_SETREDRAW, FALSE, 0);
    SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
    m_item.mask = LVIF_TEXT;
    for (size_t row = 0; row < kPortStatusFieldCount; ++row)
        AddRow(static_cast<int>(row), kCaptions[row], FieldOf(m_status, row));
    SendMessageW(m_hList, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(m_hList, nullptr, TRUE);
}

void CPortStatusList::AddRow(int row, const wchar_t* caption, const wchar_t* value)
{
    wchar_t number[36];
    swprintf(number, 36, L"%d", row + 1);

    m_item.iItem = row;
    m_item.iSubItem = 0;
    m_item.pszText = number;
    SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&m_item));

    m_item.iSubItem = 1;
    m_item.pszText = const_cast<wchar_t*>(caption);
    SendMessageW(m_hList, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&m_item));

    m_item.iSubItem = 2;
    m_item.pszText = const_cast<wchar_t*>(value);
    SendMessageW(m_hList, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&m_item));
}
