// zentrova-drive: drives a running Zentrova.exe from the command line, as an
// operator would, for scripts (./run without a display):
//
//   zentrova-drive.exe [wait SECONDS] [status PORT] [screenshot FILE.bmp] [exit]
//
// The commands run in the order given, against the one main window. "status"
// chooses the model that has the port, the port, presses ステータス獲得,
// answers any box with OK (and reports it) and prints the list. Exit code 0
// when every command went as an operator would want, 1 when a box reported
// a failure or a command could not be done, 2 for a wrong command line.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "ToolDriver.h"

namespace {

constexpr DWORD kRequestMs = 20000;

// Wine hands a Windows program's output bytes to the terminal unchanged, so
// UTF-8 shows as the terminal's own text.
void Print(const std::wstring& text)
{
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
    if (bytes <= 0) return;
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], bytes, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

int Usage()
{
    Print(L"usage: zentrova-drive.exe [wait SECONDS] [status PORT] [screenshot FILE.bmp] [exit]\n");
    return 2;
}

bool ParseNumber(const wchar_t* text, int low, int high, int& value)
{
    wchar_t* end = nullptr;
    long number = std::wcstol(text, &end, 10);
    if (end == text || *end != L'\0' || number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

// Runs the status query for `port`; false when the tool reported a failure.
bool Status(e2e::ToolWindow& tool, int port)
{
    const int model = port <= 4 ? 0 : port <= 8 ? 1 : port <= 16 ? 2 : 3;
    if (!tool.ChooseModel(model) || !tool.ChoosePort(port)) {
        Print(L"    could not choose port " + std::to_wstring(port) + L"\n");
        return false;
    }
    Print(L"    Port" + std::to_wstring(port) + L" chosen, pressing ステータス獲得\n");
    bool ok = true;
    e2e::Outcome outcome = tool.ClickAndSettle(IDC_GET_STATUS, kRequestMs);
    while (outcome.kind == e2e::Outcome::kBox) {
        Print(L"    the tool says [" + outcome.box.title + L"] " + outcome.box.text + L" (answered OK)\n");
        ok = false;
        if (!tool.Press(outcome.box, IDOK)) {
            Print(L"    the box did not close\n");
            return false;
        }
        outcome = tool.Settle(kRequestMs);
    }
    if (outcome.kind != e2e::Outcome::kDone) {
        Print(L"    the query did not end within 20 s\n");
        return false;
    }
    std::vector<e2e::Row> rows;
    if (!tool.ReadRows(rows)) {
        Print(L"    could not read the status list\n");
        return false;
    }
    Print(L"    the list shows " + std::to_wstring(rows.size()) + L" rows:\n");
    for (const e2e::Row& row : rows) {
        wchar_t line[600];
        std::swprintf(line, 600, L"      %2ls  %-18ls %ls\n", row.number.c_str(), row.caption.c_str(),
                      row.value.c_str());
        Print(line);
    }
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int waitSeconds = 30;
    int next = 1;
    if (next + 1 < argc && std::wcscmp(argv[next], L"wait") == 0) {
        if (!ParseNumber(argv[next + 1], 1, 600, waitSeconds)) return Usage();
        next += 2;
    }
    if (next >= argc) return Usage();

    HWND main = e2e::WaitForMainWindow(0, static_cast<DWORD>(waitSeconds) * 1000);
    if (!main) {
        Print(L"    the tool's window did not appear within " + std::to_wstring(waitSeconds) + L" s\n");
        return 1;
    }
    e2e::ToolWindow tool(main);
    int result = 0;
    for (int i = next; i < argc; ++i) {
        const std::wstring command = argv[i];
        if (command == L"status" && i + 1 < argc) {
            int port = 0;
            if (!ParseNumber(argv[++i], 1, 24, port)) return Usage();
            if (!Status(tool, port)) result = 1;
        } else if (command == L"screenshot" && i + 1 < argc) {
            const std::wstring path = argv[++i];
            Sleep(300);  // let the window repaint after the last box
            if (!tool.SaveBitmap(path)) {
                Print(L"    could not save the screenshot\n");
                result = 1;
            }
        } else if (command == L"exit") {
            std::wstring problem;
            Print(L"    pressing 終 了 and answering the exit question with OK\n");
            if (!tool.Exit(kRequestMs, problem)) {
                Print(L"    " + problem + L"\n");
                result = 1;
            }
        } else {
            return Usage();
        }
    }
    return result;
}
