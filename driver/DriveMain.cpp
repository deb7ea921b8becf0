// zentrova-drive: drives Zentrova.exe from the command line, as an operator
// would, for scripts (./run without a display, the package check):
//
//   zentrova-drive.exe [start EXE] [wait SECONDS] [status PORT] [screenshot FILE.bmp]
//                      [monitor PORTS FILE.bmp [outage SIGNAL]] [exit]
//
// "start" starts EXE as a child process and drives its window; without it,
// the tool's window of any process. The commands run in the order given.
// "status" chooses the model that has the port, the port, presses
// ステータス獲得, answers any box with OK (and reports it), prints the list
// and checks that it shows 21 rows for that port. "monitor" chooses the
// model with PORTS ports, opens the port monitor from the window menu, waits
// for two scans, prints its rows and status bar, checks one row per port and
// no box, and saves the monitor's picture. With "outage SIGNAL" it first
// checks 問題を先に表示, writes "stop" into the file SIGNAL (whoever runs the
// switch stops it), waits until the switch is said not to answer, writes
// "start", and waits for the outage's span among the notices and one more
// scan: the picture then shows the problems-first view after an outage.
// "exit" ends the tool
// through its exit question; a started tool must then end with code 0 (one
// started but not ended through "exit" is stopped at the end). Exit code 0
// when every command went as an operator would want, 1 when a box reported a
// failure or a command could not be done, 2 for a wrong command line.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "MonitorDriver.h"
#include "ScopedHandle.h"
#include "ToolWindow.h"
#include "Utf8.h"
#include "WindowPicture.h"

namespace {

constexpr DWORD kRequestMs = 20000;

// Wine hands a Windows program's output bytes to the terminal unchanged, so
// UTF-8 shows as the terminal's own text.
void Print(const std::wstring& text)
{
    const std::string bytes = utf8::FromWide(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

int Usage()
{
    Print(L"usage: zentrova-drive.exe [start EXE] [wait SECONDS] [status PORT] [screenshot FILE.bmp]\n"
          L"                          [monitor PORTS FILE.bmp [outage SIGNAL]] [exit]\n");
    return 2;
}

bool ParseNumber(const wchar_t* text, int low, int high, int& value)
{
    wchar_t* end = nullptr;
    long number = std::wcstol(text, &end, 10);
    if (end == text || *end != L'\0' || number < low || number > high)
        return false;
    value = static_cast<int>(number);
    return true;
}

// Runs the status query for `port`; false when the tool reported a failure.
bool Status(driver::ToolWindow& tool, int port)
{
    if (!tool.ChooseModelAndPort(port)) {
        Print(L"    could not choose port " + std::to_wstring(port) + L"\n");
        return false;
    }
    Print(L"    Port" + std::to_wstring(port) + L" chosen, pressing ステータス獲得\n");
    bool ok = true;
    driver::Outcome outcome = tool.ClickAndSettle(IDC_GET_STATUS, kRequestMs);
    while (outcome.kind == driver::Outcome::kBox) {
        Print(L"    the tool says [" + outcome.box.title + L"] " + outcome.box.text + L" (answered OK)\n");
        ok = false;
        if (!driver::PressBoxButton(outcome.box, IDOK)) {
            Print(L"    the box did not close\n");
            return false;
        }
        outcome = tool.Settle(kRequestMs);
    }
    if (outcome.kind != driver::Outcome::kDone) {
        Print(L"    the query did not end within 20 s\n");
        return false;
    }
    std::vector<driver::Row> rows;
    if (!tool.ReadRows(rows)) {
        Print(L"    could not read the status list\n");
        return false;
    }
    Print(L"    the list shows " + std::to_wstring(rows.size()) + L" rows:\n");
    for (const driver::Row& row : rows) {
        wchar_t line[600];
        std::swprintf(line, 600, L"      %2ls  %-18ls %ls\n", row.number.c_str(), row.caption.c_str(),
                      row.value.c_str());
        Print(line);
    }
    if (rows.size() != static_cast<size_t>(driver::kStatusRows) || rows[0].value != std::to_wstring(port)) {
        Print(L"    the list does not show the 21 values of port " + std::to_wstring(port) + L"\n");
        return false;
    }
    return ok;
}

// Opens the port monitor on the model with `ports` ports and shows what two
// scans give; false when it did not open, a scan failed or a box appeared.
// Asks whoever runs the switch to stop or start it, through a file.
bool Signal(const std::wstring& path, const char* word)
{
    base::ScopedFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    const DWORD length = static_cast<DWORD>(strlen(word));
    return file && WriteFile(file.get(), word, length, &written, nullptr) && written == length;
}

// Polls `done` every 200 ms for at most `ms`.
template <typename Done> bool WaitUntil(DWORD ms, Done done)
{
    const ULONGLONG deadline = GetTickCount64() + ms;
    while (!done()) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(200);
    }
    return true;
}

// 問題を先に表示 checked, the switch stopped until the monitor says so, then
// started until the outage's span is among the notices and a scan follows.
bool Outage(driver::MonitorWindow& monitor, const std::wstring& signal)
{
    if (!monitor.ClickNow(IDC_MONITOR_PROBLEMS_FIRST) || !monitor.IsChecked(IDC_MONITOR_PROBLEMS_FIRST)) {
        Print(L"    could not check 問題を先に表示\n");
        return false;
    }
    Print(L"    問題を先に表示 checked; asking for the switch to be stopped\n");
    std::wstring scan;
    if (!Signal(signal, "stop") || !WaitUntil(40000, [&] {
            return monitor.ReadStatus(driver::kScanPart, scan) && scan.find(L"から応答なし") != std::wstring::npos;
        })) {
        Print(L"    the monitor did not say that the switch stopped answering\n");
        return false;
    }
    Print(L"    " + scan + L"; asking for the switch to be started again\n");
    std::vector<std::wstring> notices;
    if (!Signal(signal, "start") || !WaitUntil(40000, [&] {
            if (!monitor.ReadNotices(notices))
                return false;
            for (const std::wstring& line : notices)
                if (line.find(L"応答なし (") != std::wstring::npos)
                    return true;
            return false;
        })) {
        Print(L"    the outage's span did not appear among the notices\n");
        return false;
    }
    for (const std::wstring& line : notices)
        Print(L"    notice: " + line + L"\n");
    return monitor.WaitForNextScan(kRequestMs);
}

bool Monitor(driver::ToolWindow& tool, int ports, const std::wstring& picture, const std::wstring& outageSignal)
{
    const int model = ports == 4 ? 0 : ports == 8 ? 1 : ports == 16 ? 2 : 3;
    std::wstring modelName;
    if (!tool.ChooseModel(model) || !tool.ReadText(IDC_PORT_MODEL, modelName)) {
        Print(L"    could not choose the model with " + std::to_wstring(ports) + L" ports\n");
        return false;
    }
    Print(L"    " + modelName + L" chosen, opening the port monitor from the window menu\n");
    HWND hwnd = driver::OpenMonitor(tool, kRequestMs);
    if (!hwnd) {
        Print(L"    the port monitor did not open\n");
        return false;
    }
    driver::MonitorWindow monitor(hwnd);
    // Tall enough for 24 rows in the picture (the window's own size shows 19).
    monitor.Resize(900, 860);
    std::wstring scan;
    for (int i = 1; i <= 2; ++i) {
        if (!monitor.WaitForScan(scan, kRequestMs, scan)) {
            Print(L"    no scan reported within 20 s\n");
            return false;
        }
        Print(L"    scan " + std::to_wstring(i) + L": " + scan + L"\n");
    }
    if (!outageSignal.empty() && !Outage(monitor, outageSignal))
        return false;
    std::vector<std::vector<std::wstring>> rows;
    if (!monitor.ReadRows(rows)) {
        Print(L"    could not read the port table\n");
        return false;
    }
    for (const auto& row : rows) {
        std::wstring line = L"     ";
        for (const std::wstring& cell : row)
            line += L" " + (cell.empty() ? std::wstring(L"-") : cell);
        Print(line + L"\n");
    }
    std::wstring parts;
    for (int part = driver::kScanPart; part <= driver::kRestartPart; ++part) {
        std::wstring text;
        monitor.ReadStatus(static_cast<driver::MonitorPart>(part), text);
        if (!text.empty())
            parts += L" [" + text + L"]";
    }
    Print(L"    status bar:" + parts + L"\n");
    bool ok = true;
    std::wstring failure;
    if (monitor.ReadStatus(driver::kFailurePart, failure) && !failure.empty()) {
        Print(L"    the last scan failed: " + failure + L"\n");
        ok = false;
    }
    if (rows.size() != static_cast<size_t>(ports)) {
        Print(L"    the table shows " + std::to_wstring(rows.size()) + L" rows, not " + std::to_wstring(ports) + L"\n");
        ok = false;
    }
    if (HWND box = monitor.FindAnyBox(tool.Handle())) {
        driver::Box shown;
        driver::ReadBox(box, shown);
        Print(L"    a box appeared: [" + shown.title + L"] " + shown.text + L"\n");
        ok = false;
    }
    Sleep(300);  // let the chart repaint after the last scan
    if (!SaveWindowBitmap(hwnd, picture)) {
        Print(L"    could not save the monitor's picture\n");
        ok = false;
    }
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int waitSeconds = 30;
    int next = 1;
    std::wstring exe;
    if (next + 1 < argc && std::wcscmp(argv[next], L"start") == 0) {
        exe = argv[next + 1];
        next += 2;
    }
    if (next + 1 < argc && std::wcscmp(argv[next], L"wait") == 0) {
        if (!ParseNumber(argv[next + 1], 1, 600, waitSeconds))
            return Usage();
        next += 2;
    }
    if (next >= argc && exe.empty())
        return Usage();

    driver::ChildProcess child;
    if (!exe.empty()) {
        if (!child.Start(exe)) {
            Print(L"    could not start " + exe + L" (Windows error " + std::to_wstring(GetLastError()) + L")\n");
            return 1;
        }
    }
    const DWORD waitMs = static_cast<DWORD>(waitSeconds) * 1000;
    HWND main = driver::WaitForToolWindow(child.Id(), waitMs, 50, child.Handle());
    if (!main) {
        DWORD code = 0;
        if (!exe.empty() && child.WaitForEnd(0, code))
            Print(L"    the tool ended (exit code " + std::to_wstring(code) + L") without showing its window\n");
        else
            Print(L"    the tool's window did not appear within " + std::to_wstring(waitSeconds) + L" s\n");
        return 1;
    }
    driver::ToolWindow tool(main);
    int result = 0;
    bool ended = false;
    for (int i = next; i < argc; ++i) {
        const std::wstring command = argv[i];
        if (command == L"status" && i + 1 < argc) {
            int port = 0;
            if (!ParseNumber(argv[++i], 1, driver::kPorts, port))
                return Usage();
            if (!Status(tool, port))
                result = 1;
        } else if (command == L"screenshot" && i + 1 < argc) {
            const std::wstring path = argv[++i];
            Sleep(300);  // let the window repaint after the last box
            if (!tool.SaveBitmap(path)) {
                Print(L"    could not save the screenshot\n");
                result = 1;
            }
        } else if (command == L"monitor" && i + 2 < argc) {
            int ports = 0;
            if (!ParseNumber(argv[++i], 4, driver::kPorts, ports) || (ports != 4 && ports % 8 != 0))
                return Usage();
            const std::wstring picture = argv[++i];
            std::wstring signal;
            if (i + 2 < argc && std::wstring(argv[i + 1]) == L"outage") {
                signal = argv[i + 2];
                i += 2;
            }
            if (!Monitor(tool, ports, picture, signal))
                result = 1;
        } else if (command == L"exit") {
            std::wstring problem;
            Print(L"    pressing 終 了 and answering the exit question with OK\n");
            if (!tool.Exit(kRequestMs, problem)) {
                Print(L"    " + problem + L"\n");
                result = 1;
            } else {
                ended = true;
            }
        } else {
            return Usage();
        }
    }
    if (!exe.empty() && ended) {
        DWORD code = 0;
        if (!child.WaitForEnd(kRequestMs, code)) {
            Print(L"    the tool's process did not end after its window had gone\n");
            return 1;
        }
        Print(L"    the tool ended with exit code " + std::to_wstring(code) + L"\n");
        if (code != 0)
            result = 1;
    }
    return result;
}
