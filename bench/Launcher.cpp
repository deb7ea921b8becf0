// zentrova_bench: starts Zentrova.exe (or the baseline dialog) as a child
// process and drives its main window from outside, for the package check and
// the benchmark. A console program; it prints ASCII lines "name value" and
// returns 0 when everything it was asked to do worked.
//
//   zentrova_bench check   TOOL_EXE
//       start the tool, wait for its main window, run one status query of
//       port 1, end the tool through its exit question (exit code 0 expected)
//   zentrova_bench startup TOOL_EXE BASELINE_EXE RUNS [POLL_MS]
//       alternately start the tool and the baseline dialog RUNS times each
//       (after one warm-up pair) and time process start to visible window
//   zentrova_bench query   TOOL_EXE RUNS [HOLD_MS]
//       start the tool once and time RUNS status queries (click to 21 rows
//       painted); the memory figures are taken after the tenth query. With
//       HOLD_MS the tool stays alive that long after "holding" is printed.
//   zentrova_bench library DLL ADDRESS DEFAULTS_INI RUNS
//       call the device library directly: Init once, then RUNS times
//       Login_V40 + STDXMLConfig (status of port 1); the password is the
//       Login_Passwd of DEFAULTS_INI's [PoE_HUB] section, never printed.
//
// Every time is taken with QueryPerformanceCounter, in milliseconds.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "HCNetSDK.h"
#include "resource.h"

namespace {

constexpr wchar_t kToolCaption[] = L"Velmora PoE HUB ツール";
constexpr wchar_t kBaselineCaption[] = L"Zentrova baseline";
constexpr wchar_t kConfirmTitle[] = L"確 認";
constexpr wchar_t kExitQuestion[] = L"アプリケーションを終了しますか？";
constexpr wchar_t kDialogClass[] = L"#32770";

constexpr int kMessageTextId = 0xFFFF;  // the message box's text control
constexpr int kStatusRows = 21;
constexpr int kMemoryAfterQueries = 10;
constexpr int kMinRuns = 1;
constexpr int kMaxRuns = 1000;

constexpr DWORD kWindowTimeoutMs = 60000;
constexpr DWORD kQueryTimeoutMs = 10000;
constexpr DWORD kExitTimeoutMs = 20000;
constexpr DWORD kTextTimeoutMs = 2000;

// ---------------------------------------------------------------------------
// Output

void Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

void Fail(const char* format, ...)
{
    std::fputs("FAIL ", stdout);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// UTF-8 of a window text, for messages only (the console may not be UTF-8,
// but the scripts read these lines from a file).
std::string Utf8(const std::wstring& text)
{
    if (text.empty()) return std::string();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string("?");
    std::string result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &result[0], bytes,
                        nullptr, nullptr);
    return result;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

void PrintSeries(const char* name, const std::vector<double>& values)
{
    std::string line;
    char number[32];
    for (double value : values) {
        std::snprintf(number, sizeof(number), " %.2f", value);
        line += number;
    }
    Print("%s_runs%s\n", name, line.c_str());
    Print("%s_median_ms %.2f\n", name, Median(values));
}

bool ParseCount(const wchar_t* text, int low, int high, int* value)
{
    wchar_t* end = nullptr;
    const long parsed = std::wcstol(text, &end, 10);
    if (end == text || *end != L'\0' || parsed < low || parsed > high) return false;
    *value = static_cast<int>(parsed);
    return true;
}

// ---------------------------------------------------------------------------
// Clock

class CClock {
public:
    CClock() : m_frequency{} { QueryPerformanceFrequency(&m_frequency); }
    double Now() const
    {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(m_frequency.QuadPart);
    }

private:
    LARGE_INTEGER m_frequency;
};

// ---------------------------------------------------------------------------
// The child process: terminated when the object goes unless it has ended.

class CChild {
public:
    CChild() : m_info{} {}
    ~CChild()
    {
        if (m_info.hProcess) {
            if (!HasExited()) Terminate();
            CloseHandle(m_info.hProcess);
            CloseHandle(m_info.hThread);
        }
    }
    CChild(const CChild&) = delete;
    CChild& operator=(const CChild&) = delete;

    bool Start(const std::wstring& exe)
    {
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (!CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &m_info)) {
            m_info = PROCESS_INFORMATION{};
            return false;
        }
        return true;
    }
    bool HasExited() const { return WaitForSingleObject(m_info.hProcess, 0) == WAIT_OBJECT_0; }
    void Terminate()
    {
        TerminateProcess(m_info.hProcess, 1);
        WaitForSingleObject(m_info.hProcess, kExitTimeoutMs);
    }
    bool WaitExit(DWORD timeoutMs, DWORD* exitCode) const
    {
        if (WaitForSingleObject(m_info.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
        return GetExitCodeProcess(m_info.hProcess, exitCode) != FALSE;
    }
    HANDLE Process() const { return m_info.hProcess; }
    DWORD Id() const { return m_info.dwProcessId; }

private:
    PROCESS_INFORMATION m_info;
};

// ---------------------------------------------------------------------------
// Windows of the child

DWORD OwnerOf(HWND window)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner;
}

// A visible top-level window of process pid with this exact caption.
HWND FindShownWindow(DWORD pid, const wchar_t* caption)
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, nullptr, caption)) != nullptr) {
        if (OwnerOf(window) == pid && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

// Polls for the child's window; pollMs 0 is a tight loop. On success *seenAt
// is the clock time of the first poll that found it.
HWND WaitForWindow(const CChild& child, const wchar_t* caption, const CClock& clock, DWORD pollMs,
                   double* seenAt)
{
    const double deadline = clock.Now() + kWindowTimeoutMs;
    for (unsigned polls = 0;; ++polls) {
        HWND window = FindShownWindow(child.Id(), caption);
        const double now = clock.Now();
        if (window) {
            *seenAt = now;
            return window;
        }
        // The exit check costs a server call too: not on every turn.
        if (polls % 64 == 0 && child.HasExited()) return nullptr;
        if (now > deadline) return nullptr;
        if (pollMs) Sleep(pollMs);
    }
}

std::wstring WindowText(HWND window)
{
    // WM_GETTEXT is carried across processes; a timeout keeps a hung child from hanging us.
    wchar_t text[512] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, sizeof(text) / sizeof(text[0]),
                             reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, kTextTimeoutMs, &copied)) {
        return std::wstring();
    }
    text[sizeof(text) / sizeof(text[0]) - 1] = L'\0';
    return text;
}

struct BoxSearch {
    DWORD pid;
    const wchar_t* title;  // nullptr: any
    HWND found;
};

BOOL CALLBACK FindBoxProc(HWND window, LPARAM parameter)
{
    BoxSearch* search = reinterpret_cast<BoxSearch*>(parameter);
    wchar_t className[16] = {};
    if (OwnerOf(window) != search->pid || !IsWindowVisible(window)) return TRUE;
    if (!GetClassNameW(window, className, 16) || std::wcscmp(className, kDialogClass) != 0) return TRUE;
    if (search->title && WindowText(window) != search->title) return TRUE;
    search->found = window;
    return FALSE;
}

// A shown message box (or other standard dialog) of the child.
HWND FindBox(DWORD pid, const wchar_t* title)
{
    BoxSearch search{pid, title, nullptr};
    EnumWindows(FindBoxProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Names the message box that the child shows, if any: the usual reason why a
// command did not come back.
void ReportBox(DWORD pid)
{
    HWND box = FindBox(pid, nullptr);
    if (!box) {
        Fail("the tool shows no message box");
        return;
    }
    Fail("the tool shows a message box: title \"%s\", text \"%s\"", Utf8(WindowText(box)).c_str(),
         Utf8(WindowText(GetDlgItem(box, kMessageTextId))).c_str());
}

// The text of one cell of the child's list view. The list view's messages
// are not carried across processes: the record and the text buffer are put
// into the child's memory.
std::wstring ListCellText(HANDLE process, HWND list, int row, int column)
{
    constexpr size_t kUnits = 64;
    const SIZE_T size = sizeof(LVITEMW) + kUnits * sizeof(wchar_t);
    char* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE,
                                                     PAGE_READWRITE));
    if (!remote) return L"<no memory in the child>";
    wchar_t* remoteText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = remoteText;
    item.cchTextMax = static_cast<int>(kUnits);
    wchar_t text[kUnits] = {};
    std::wstring result = L"<unreadable>";
    if (WriteProcessMemory(process, remote, &item, sizeof(item), nullptr)) {
        DWORD_PTR units = 0;
        if (SendMessageTimeoutW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote),
                                SMTO_ABORTIFHUNG, kTextTimeoutMs, &units) &&
            ReadProcessMemory(process, remoteText, text, sizeof(text), nullptr)) {
            text[kUnits - 1] = L'\0';
            result = text;
        }
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return result;
}

// ---------------------------------------------------------------------------
// The tool's main window

struct ToolWindow {
    HWND dialog;
    HWND list;
    HWND getStatus;
    HWND exitButton;
};

bool StartTool(CChild& child, const std::wstring& exe, const CClock& clock, ToolWindow* window)
{
    if (!child.Start(exe)) {
        Fail("cannot start the tool (error %lu)", GetLastError());
        return false;
    }
    double seenAt = 0;
    window->dialog = WaitForWindow(child, kToolCaption, clock, 1, &seenAt);
    if (!window->dialog) {
        if (child.HasExited()) {
            DWORD code = 0;
            child.WaitExit(0, &code);
            Fail("the tool ended (exit code %lu) without showing its main window", code);
        } else {
            Fail("no main window within %lu ms", kWindowTimeoutMs);
            ReportBox(child.Id());
        }
        return false;
    }
    window->list = GetDlgItem(window->dialog, IDC_STATUS_LIST);
    window->getStatus = GetDlgItem(window->dialog, IDC_GET_STATUS);
    window->exitButton = GetDlgItem(window->dialog, IDCANCEL);
    if (!window->list || !window->getStatus || !window->exitButton) {
        Fail("the main window lacks the status list, the status button or the exit button");
        return false;
    }
    return true;
}

struct QueryTiming {
    double handlerMs;  // click until the button's handler has returned
    double shownMs;    // click until the list has painted its rows
};

// One status query: the list is emptied first, so that 21 rows afterwards
// come from this query. BM_CLICK is sent, so the whole handler (login,
// settings, exchange, list) runs before the call returns.
bool RunQuery(const CChild& child, const ToolWindow& window, const CClock& clock, QueryTiming* timing)
{
    SendMessageW(window.list, LVM_DELETEALLITEMS, 0, 0);
    UpdateWindow(window.list);

    const double start = clock.Now();
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window.getStatus, BM_CLICK, 0, 0, SMTO_NORMAL, kQueryTimeoutMs, &result)) {
        Fail("the status query did not return within %lu ms", kQueryTimeoutMs);
        ReportBox(child.Id());
        return false;
    }
    const double handled = clock.Now();
    // WM_PAINT is sent to the list's thread and painted before this returns.
    UpdateWindow(window.list);
    const double shown = clock.Now();

    const LRESULT rows = SendMessageW(window.list, LVM_GETITEMCOUNT, 0, 0);
    if (rows != kStatusRows) {
        Fail("the status list has %ld rows after the query, not %d", static_cast<long>(rows), kStatusRows);
        return false;
    }
    timing->handlerMs = handled - start;
    timing->shownMs = shown - start;
    return true;
}

// Row 1 is the port's ID: "1" only when port 1's status answer was decoded.
bool CheckPortOneShown(const CChild& child, const ToolWindow& window)
{
    const std::wstring id = ListCellText(child.Process(), window.list, 0, 2);
    if (id != L"1") {
        Fail("the status list shows ID \"%s\", not \"1\": the switch's answer did not arrive",
             Utf8(id).c_str());
        return false;
    }
    const std::wstring link = ListCellText(child.Process(), window.list, 2, 2);
    Print("status_id %s\n", Utf8(id).c_str());
    Print("status_linkState %s\n", Utf8(link).c_str());
    return true;
}

// The exit button asks first; its handler waits in the box, so the click is
// posted, then the box's OK is pressed.
bool ExitThroughQuestion(const CChild& child, const ToolWindow& window, const CClock& clock)
{
    PostMessageW(window.exitButton, BM_CLICK, 0, 0);
    HWND box = nullptr;
    const double deadline = clock.Now() + kWindowTimeoutMs;
    while (!(box = FindBox(child.Id(), kConfirmTitle))) {
        if (child.HasExited()) {
            Fail("the tool ended without asking first");
            return false;
        }
        if (clock.Now() > deadline) {
            Fail("no exit question within %lu ms", kWindowTimeoutMs);
            return false;
        }
        Sleep(10);
    }
    // Wine positions the box before it sets its text: wait for the text.
    std::wstring question;
    for (int tries = 0; tries < 200 && question.empty(); ++tries) {
        question = WindowText(GetDlgItem(box, kMessageTextId));
        if (question.empty()) Sleep(10);
    }
    if (question != kExitQuestion) {
        Fail("the exit question reads \"%s\"", Utf8(question).c_str());
        return false;
    }
    Print("exit_question ok\n");
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    DWORD code = 0;
    if (!child.WaitExit(kExitTimeoutMs, &code)) {
        Fail("the tool did not end within %lu ms after OK", kExitTimeoutMs);
        return false;
    }
    Print("exit_code %lu\n", code);
    if (code != 0) {
        Fail("the tool ended with exit code %lu", code);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Commands

int Check(const std::wstring& tool)
{
    CClock clock;
    CChild child;
    ToolWindow window{};
    const double start = clock.Now();
    if (!StartTool(child, tool, clock, &window)) return 1;
    Print("main_window_ms %.1f\n", clock.Now() - start);

    QueryTiming timing{};
    if (!RunQuery(child, window, clock, &timing)) return 1;
    Print("status_rows %d\n", kStatusRows);
    Print("query_ms %.1f\n", timing.shownMs);
    if (!CheckPortOneShown(child, window)) return 1;
    if (!ExitThroughQuestion(child, window, clock)) return 1;
    Print("check ok\n");
    return 0;
}

// One start: process start until its window is visible, then it is ended.
// Zentrova writes its settings only after a command, never at start-up, so
// ending it this way loses nothing.
bool TimeStart(const std::wstring& exe, const wchar_t* caption, DWORD pollMs, const CClock& clock, double* ms)
{
    CChild child;
    const double start = clock.Now();
    if (!child.Start(exe)) {
        Fail("cannot start %s (error %lu)", Utf8(exe).c_str(), GetLastError());
        return false;
    }
    double seenAt = 0;
    if (!WaitForWindow(child, caption, clock, pollMs, &seenAt)) {
        Fail("%s showed no window \"%s\"", Utf8(exe).c_str(), Utf8(caption).c_str());
        ReportBox(child.Id());
        return false;
    }
    *ms = seenAt - start;
    child.Terminate();
    return true;
}

int Startup(const std::wstring& tool, const std::wstring& baseline, int runs, DWORD pollMs)
{
    CClock clock;
    std::vector<double> toolTimes;
    std::vector<double> baselineTimes;
    double ms = 0;
    // One warm-up pair: the first starts fill the caches of Wine and the system.
    if (!TimeStart(tool, kToolCaption, pollMs, clock, &ms)) return 1;
    Print("startup_warmup_tool_ms %.2f\n", ms);
    if (!TimeStart(baseline, kBaselineCaption, pollMs, clock, &ms)) return 1;
    Print("startup_warmup_baseline_ms %.2f\n", ms);
    for (int run = 0; run < runs; ++run) {
        if (!TimeStart(tool, kToolCaption, pollMs, clock, &ms)) return 1;
        toolTimes.push_back(ms);
        if (!TimeStart(baseline, kBaselineCaption, pollMs, clock, &ms)) return 1;
        baselineTimes.push_back(ms);
    }
    PrintSeries("startup_tool", toolTimes);
    PrintSeries("startup_baseline", baselineTimes);
    Print("startup_ratio %.3f\n", Median(toolTimes) / Median(baselineTimes));
    return 0;
}

bool PrintMemory(HANDLE process, const char* label)
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters))) {
        Fail("GetProcessMemoryInfo failed (error %lu)", GetLastError());
        return false;
    }
    Print("%s_peak_working_set_bytes %llu\n", label, static_cast<unsigned long long>(counters.PeakWorkingSetSize));
    Print("%s_working_set_bytes %llu\n", label, static_cast<unsigned long long>(counters.WorkingSetSize));
    Print("%s_private_bytes %llu\n", label, static_cast<unsigned long long>(counters.PrivateUsage));
    return true;
}

int Query(const std::wstring& tool, int runs, DWORD holdMs)
{
    CClock clock;
    CChild child;
    ToolWindow window{};
    if (!StartTool(child, tool, clock, &window)) return 1;
    if (!PrintMemory(child.Process(), "memory_at_start")) return 1;

    std::vector<double> handled;
    std::vector<double> shown;
    for (int run = 1; run <= runs; ++run) {
        QueryTiming timing{};
        if (!RunQuery(child, window, clock, &timing)) return 1;
        // The first and the last answer are checked for content, the others by their row count.
        if ((run == 1 || run == runs) && !CheckPortOneShown(child, window)) return 1;
        handled.push_back(timing.handlerMs);
        shown.push_back(timing.shownMs);
        if (run == kMemoryAfterQueries && !PrintMemory(child.Process(), "memory_after_10")) return 1;
    }
    PrintSeries("query_handler", handled);
    PrintSeries("query_shown", shown);
    if (holdMs) {
        Print("holding %lu\n", holdMs);
        Sleep(holdMs);
    }
    child.Terminate();
    return 0;
}

template <typename T>
bool Export(HMODULE library, const char* name, T* function)
{
    *function = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    if (!*function) Fail("the library lacks %s", name);
    return *function != nullptr;
}

int Library(const std::wstring& dll, const std::wstring& address, const std::wstring& defaultsIni, int runs)
{
    // The exchange's records take 8-bit text in the Japanese code page, as the tool sends them.
    SdkLoginRecord login{};
    wchar_t password[128] = {};
    GetPrivateProfileStringW(L"PoE_HUB", L"Login_Passwd", L"", password, 128, defaultsIni.c_str());
    const int passwordBytes = WideCharToMultiByte(932, 0, password, -1, login.password, sizeof(login.password),
                                                  nullptr, nullptr);
    SecureZeroMemory(password, sizeof(password));
    if (passwordBytes <= 1) {
        Fail("no usable Login_Passwd in the defaults file");
        return 1;
    }
    if (WideCharToMultiByte(932, 0, address.c_str(), -1, login.address, sizeof(login.address), nullptr,
                            nullptr) <= 1) {
        Fail("the address does not fit the login record");
        return 1;
    }
    std::strcpy(login.userName, "admin");
    login.port = 8000;

    HMODULE library = LoadLibraryW(dll.c_str());
    if (!library) {
        Fail("cannot load %s (error %lu)", Utf8(dll).c_str(), GetLastError());
        return 1;
    }
    PFN_NET_DVR_Init init = nullptr;
    PFN_NET_DVR_Cleanup cleanup = nullptr;
    PFN_NET_DVR_Login_V40 loginV40 = nullptr;
    PFN_NET_DVR_STDXMLConfig exchange = nullptr;
    PFN_NET_DVR_GetLastError lastError = nullptr;
    if (!Export(library, "NET_DVR_Init", &init) || !Export(library, "NET_DVR_Cleanup", &cleanup) ||
        !Export(library, "NET_DVR_Login_V40", &loginV40) || !Export(library, "NET_DVR_STDXMLConfig", &exchange) ||
        !Export(library, "NET_DVR_GetLastError", &lastError)) {
        FreeLibrary(library);
        return 1;
    }

    CClock clock;
    const double initStart = clock.Now();
    if (!init()) {
        Fail("NET_DVR_Init failed (%lu)", static_cast<unsigned long>(lastError()));
        FreeLibrary(library);
        return 1;
    }
    Print("library_init_ms %.2f\n", clock.Now() - initStart);

    static char answer[4096];
    const char request[] = "GET /ISAPI/Transfers/Switches/workState/portState/1";
    std::vector<double> times;
    int result = 0;
    for (int run = 0; run < runs && result == 0; ++run) {
        SdkDeviceRecord device{};
        SdkXmlInput input{};
        input.size = kSdkRecordSize;
        input.request = request;
        input.requestLength = static_cast<uint32_t>(std::strlen(request));
        SdkXmlOutput output{};
        output.size = kSdkRecordSize;
        output.answer = answer;
        output.answerCapacity = sizeof(answer);
        std::memset(answer, 0, sizeof(answer));

        const double start = clock.Now();
        const int32_t loginId = loginV40(&login, &device);
        const int exchanged = loginId >= 0 ? exchange(loginId, &input, &output) : 0;
        const double end = clock.Now();
        if (loginId < 0) {
            Fail("NET_DVR_Login_V40 failed (%lu)", static_cast<unsigned long>(lastError()));
            result = 1;
        } else if (!exchanged) {
            Fail("NET_DVR_STDXMLConfig failed (%lu)", static_cast<unsigned long>(lastError()));
            result = 1;
        } else if (!std::strstr(answer, "<id>1</id>") && !std::strstr(answer, "<id type=\"int\">1</id>")) {
            Fail("the answer holds no status of port 1");
            result = 1;
        } else {
            times.push_back(end - start);
        }
    }
    SecureZeroMemory(login.password, sizeof(login.password));
    cleanup();
    FreeLibrary(library);
    if (result != 0) return result;
    PrintSeries("library_query", times);
    return 0;
}

int Usage()
{
    std::fputs("usage: zentrova_bench check TOOL_EXE\n"
               "       zentrova_bench startup TOOL_EXE BASELINE_EXE RUNS [POLL_MS]\n"
               "       zentrova_bench query TOOL_EXE RUNS [HOLD_MS]\n"
               "       zentrova_bench library DLL ADDRESS DEFAULTS_INI RUNS\n",
               stderr);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) return Usage();
    const std::wstring command = argv[1];
    int runs = 0;
    int extra = 0;
    if (command == L"check" && argc == 3) return Check(argv[2]);
    if (command == L"startup" && (argc == 5 || argc == 6) && ParseCount(argv[4], kMinRuns, kMaxRuns, &runs) &&
        (argc == 5 || ParseCount(argv[5], 0, 1000, &extra))) {
        return Startup(argv[2], argv[3], runs, static_cast<DWORD>(extra));
    }
    if (command == L"query" && (argc == 4 || argc == 5) && ParseCount(argv[3], kMemoryAfterQueries, kMaxRuns, &runs) &&
        (argc == 4 || ParseCount(argv[4], 0, 600000, &extra))) {
        return Query(argv[2], runs, static_cast<DWORD>(extra));
    }
    if (command == L"library" && argc == 6 && ParseCount(argv[5], kMinRuns, kMaxRuns, &runs)) {
        return Library(argv[2], argv[3], argv[4], runs);
    }
    return Usage();
}
