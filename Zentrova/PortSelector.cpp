// The port selector of the main dialog: which model is connected and which
// port a request is for. Positions and sizes are pixels of the client area
// at 96 DPI; m_pixels scales them as they are set, as the template's
// controls around them grow.
#include "ZentrovaDlg.h"

namespace zentrova {

namespace {

constexpr int kPortPitch = 70;        // between two columns of port buttons
constexpr int kPortGroupHeight = 90;  // group box around two rows
constexpr int kGroupEntry = 25;       // m_portCtrl entry of the group box

}  // namespace

void CZentrovaDlg::InitPortControls()
{
    m_portCtrl[0] = nullptr;
    m_portCtrl[1] = Item(IDC_PORT1);
    // Every button is made unchecked.
    m_portButton[1].CheckInUncheckedGroup();
    for (int port = 2; port <= 24; ++port)
        m_portCtrl[port] = Item(IDC_PORT1 + port - 1);
    m_portCtrl[kGroupEntry] = Item(IDC_PORT_GROUP);
    HideAllPorts();
}

void CZentrovaDlg::HideAllPorts()
{
    // Entry 0 holds no window; the group box stays.
    for (int port = 0; port <= 24; ++port)
        if (m_portCtrl[port])
            ShowWindow(m_portCtrl[port], SW_HIDE);
}

void CZentrovaDlg::PlacePort(int port, int x, int y)
{
    m_pixels.MoveWindow(m_portCtrl[port], x, y, 63, 15);
    ShowWindow(m_portCtrl[port], SW_SHOWNORMAL);
}

int CZentrovaDlg::LayoutPorts4(int x0, int pitch)
{
    for (int k = 1; k <= 4; ++k)
        PlacePort(k, x0 + (k - 1) * pitch, 70);
    m_pixels.MoveWindow(m_portCtrl[kGroupEntry], 20, 40, x0 + 4 * pitch - 20, 65);
    return x0 + 4 * pitch;
}

int CZentrovaDlg::LayoutPortBlock8(int first, int x0, int pitch)
{
    // Odd ports in the lower row, the even ones above them.
    for (int c = 0; c <= 3; ++c) {
        PlacePort(first + 2 * c, x0 + c * pitch, 95);
        PlacePort(first + 2 * c + 1, x0 + c * pitch, 65);
    }
    m_pixels.MoveWindow(m_portCtrl[kGroupEntry], 20, 40, x0 + 4 * pitch - 20, kPortGroupHeight);
    return x0 + 4 * pitch;
}

int CZentrovaDlg::LayoutPorts16(int x0)
{
    int b = LayoutPortBlock8(1, x0, kPortPitch) + 20;
    LayoutPortBlock8(9, b, kPortPitch);
    m_pixels.MoveWindow(m_portCtrl[kGroupEntry], 20, 40, x0 + b + 220, kPortGroupHeight);
    // x0 counts twice here (b already holds it): 380 for x0 = 40.
    return x0 + b;
}

int CZentrovaDlg::LayoutPorts24(int x0)
{
    int c = LayoutPortBlock8(1, x0, kPortPitch) + 20;
    c = LayoutPortBlock8(9, c, kPortPitch) + 20;
    LayoutPortBlock8(17, c, kPortPitch);
    m_pixels.MoveWindow(m_portCtrl[kGroupEntry], 20, 40, x0 + c + 220, kPortGroupHeight);
    return x0 + c;
}

void CZentrovaDlg::ResizeForPorts(int width)
{
    SetWindowPos(Handle(), nullptr, 0, 0, m_pixels.X(width + 290), m_pixels.Y(470),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CZentrovaDlg::GetSelectedPort()
{
    // Hidden buttons count like shown ones.
    for (int port = 1; port <= 24; ++port)
        if (m_portButton[port].IsChecked())
            return port;
    return 0;
}

int CZentrovaDlg::ModelPortCount() const
{
    const int ports[] = {4, 8, 16, 24};
    int item = m_modelCombo.GetCurSel();
    return item >= 0 && item < 4 ? ports[item] : 4;
}

void CZentrovaDlg::OnCbnSelchangePortModel()
{
    std::wstring model = m_modelCombo.GetText();
    int width;
    if (model == L"４ポート") {
        HideAllPorts();
        width = LayoutPorts4(40, 70);
    } else if (model == L"８ポート") {
        HideAllPorts();
        width = LayoutPortBlock8(1, 40, 70);
    } else if (model == L"１６ポート") {
        HideAllPorts();
        width = LayoutPorts16(40);
    } else if (model == L"２４ポート") {
        HideAllPorts();
        width = LayoutPorts24(40);
    } else {
        // Not one of the four models: the layout and size stay as they are.
        return;
    }
    ResizeForPorts(width);
    // The group box and the buttons moved: what they uncovered is drawn anew.
    RepaintAll();
}

}  // namespace zentrova
