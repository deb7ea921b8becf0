// The main window of Zentrova.exe, driven from another process: what an
// operator does with it, on top of the general window driver.
#pragma once

#include "WindowDriver.h"

#include <string>
#include <vector>

// The main dialog's control IDs (IDC_...).
#include "resource.h"

namespace driver {

extern const wchar_t kToolCaption[];
constexpr int kStatusRows = 21;
constexpr int kPorts = 24;

// The tool's shown main window in process `pid` (any process when 0);
// nullptr after `timeoutMs`, or once `process` (when given) has ended.
HWND WaitForToolWindow(DWORD pid, DWORD timeoutMs, DWORD pollMs = 50, HANDLE process = nullptr);

// One row of the status list: its three columns.
struct Row {
    std::wstring number, caption, value;
};

class ToolWindow : public Window {
public:
    explicit ToolWindow(HWND main) : Window(main) {}

    // The address field.
    bool SetAddress(const wchar_t* dotted) { return SetIpAddress(IDC_IP_ADDRESS, dotted); }
    bool ReadAddress(std::wstring& dotted) { return ReadIpAddress(IDC_IP_ADDRESS, dotted); }

    // Chooses a model list item (0: 4 ports ... 3: 24 ports), or a model
    // that has `port` and then that port's button; neither runs a request.
    bool ChooseModel(int item) { return ChooseComboItem(IDC_PORT_MODEL, item); }
    bool ChoosePort(int port);
    bool ChooseModelAndPort(int port);
    int CheckedPort();

    // Waits until the command under way has run to its end or shows a box.
    using Window::Settle;
    Outcome Settle(DWORD timeoutMs) { return Settle(IDC_STATUS_LIST, timeoutMs); }
    Outcome ClickAndSettle(int id, DWORD timeoutMs);

    bool ReadRows(std::vector<Row>& rows);

    // Saves the window's picture as a 24-bit BMP file.
    bool SaveBitmap(const std::wstring& path);

    // Presses 終 了 and answers the exit question with OK; true once the
    // question was seen, answered and the main window has gone. `problem`
    // says what went otherwise.
    bool Exit(DWORD timeoutMs, std::wstring& problem);
};

}  // namespace driver
