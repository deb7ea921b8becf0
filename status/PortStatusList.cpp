#include "PortStatusList.h"

#include <cwchar>

namespace status {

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

}  // namespace

void CPortStatusList::InitColumns(const dlg::CListViewCtrl& listView, const dlg::CPixelScale& pixels)
{
    m_list = listView;
    m_list.AddExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int i = 0; i < 3; ++i)
        m_list.InsertColumn(i, kColumns[i].header, kColumns[i].format, pixels.X(kColumns[i].width));
}

void CPortStatusList::ShowStatus()
{
    // One repaint for the whole refill: otherwise every row re-lays out the
    // scroll bar as it is added.
    m_list.SetRedraw(false);
    m_list.DeleteAllItems();
    for (size_t row = 0; row < kPortStatusFieldCount; ++row)
        AddRow(static_cast<int>(row), kPortStatusFields[row].caption, FieldOf(m_status, row));
    m_list.SetRedraw(true);
}

void CPortStatusList::AddRow(int row, const wchar_t* caption, const wchar_t* value)
{
    wchar_t number[36];
    swprintf(number, 36, L"%d", row + 1);
    m_list.InsertItem(row, number);
    m_list.SetItemText(row, 1, caption);
    m_list.SetItemText(row, 2, value);
}

}  // namespace status
