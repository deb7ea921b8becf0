// Keeps the decoded status of the last query and shows it in the dialog's
// list view: 21 rows of number, caption and value.
#pragma once

#include "Controls.h"
#include "Dpi.h"
#include "PortStatus.h"

namespace status {

class CPortStatusList {
public:
    // Sets up full-row selection, grid lines and the three columns, their
    // 96-DPI widths scaled by `pixels`; once.
    void InitColumns(const dlg::CListViewCtrl& listView, const dlg::CPixelScale& pixels);
    // Replaces the rows by the 21 rows of the record as it stands.
    void ShowStatus();

    PORT_STATUS& Status() { return m_status; }

private:
    void AddRow(int row, const wchar_t* caption, const wchar_t* value);

    PORT_STATUS m_status;
    dlg::CListViewCtrl m_list;
};

}  // namespace status
