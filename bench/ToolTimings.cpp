// zentrova_timings: times Zentrova.exe (and the baseline dialog, and the
// device library alone) for the benchmark. The tool is started and driven
// through the driver (driver/); this program keeps only the clock and the
// figures. A console program; it prints ASCII lines "name value" and returns
// 0 when everything it was asked to do worked.
//
//   zentrova_timings startup TOOL_EXE BASELINE_EXE TEMPLATE_EXE RUNS [POLL_MS]
//       start the tool, the tool's own dialog template shown by a bare
//       program and the baseline dialog in turn, RUNS times each (after one
//       warm-up round), and time process start to visible window
//   zentrova_timings query   TOOL_EXE RUNS [HOLD_MS]
//       start the tool once and time RUNS status queries (click to 21 rows
//       painted); the memory figures are taken after the tenth query. With
//       HOLD_MS the tool stays alive that long after "holding" is printed.
//   zentrova_timings library DLL ADDRESS DEFAULTS_INI RUNS
//       call the device library through the device client (device/), as
//       the tools call it: Init once, then RUNS times
//       Login_V40 + STDXMLConfig (status of port 1), then on one login RUNS
//       times the 24 exchanges of a scan (ports 1 to 24) back to back, and
//       at least 20 times one second apart, as the monitor scans; the password is
//       the Login_Passwd of DEFAULTS_INI's [PoE_HUB] section, never printed.
//   zentrova_timings monitor TOOL_EXE SLOW_ADDRESS SCANS CPU_SECONDS MEMORY_MINUTES
//       start the tool, open the port monitor on its 24-port model and
//       measure: SCANS scans at 1 s (the monitor's own "所要 N ms"), then
//       SCANS more with the window's message delay probed every 10 ms; CPU time over CPU_SECONDS
//       at 2 s; working set after 1 and MEMORY_MINUTES minutes at 1 s; then
//       a monitor on SLOW_ADDRESS (a switch answering after 5 s), probed 12 s.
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
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "SwitchClient.h"
#include "SwitchLibrary.h"
#include "MonitorDriver.h"
#include "ScopedHandle.h"
#include "ToolWindow.h"
#include "Utf8.h"

namespace {

// Scans one second apart that the library's figure takes, as many as the
// monitor's own figure (run-bench.sh's MONITOR_SCANS).
constexpr int kSpacedScans = 20;

using driver::ChildProcess;
using driver::ToolWindow;

constexpr wchar_t kBaselineCaption[] = L"Zentrova baseline";
constexpr int kMemoryAfterQueries = 10;
constexpr int kMinRuns = 1;
constexpr int kMaxRuns = 1000;

constexpr DWORD kWindowTimeoutMs = 60000;
constexpr DWORD kQueryTimeoutMs = 10000;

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

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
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
    if (end == text || *end != L'\0' || parsed < low || parsed > high)
        return false;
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
// The tool under the clock

// Names the message box that the child shows, if any: the usual reason why a
// command did not come back.
void ReportBox(DWORD pid, HWND main)
{
    driver::Box box;
    HWND found = driver::FindBox(pid, main);
    if (!found || !driver::ReadBox(found, box)) {
        Fail("the tool shows no message box");
        return;
    }
    Fail("the tool shows a message box: title \"%s\", text \"%s\"", utf8::FromWide(box.title).c_str(),
         utf8::FromWide(box.text).c_str());
}

// Starts `exe` and waits for its shown window titled `caption` (the tool's
// own search when caption is nullptr); *seenAt is the clock time of the poll
// that found it.
HWND StartAndWait(ChildProcess& child, const std::wstring& exe, const wchar_t* caption, DWORD pollMs,
                  const CClock& clock, double* startedAt, double* seenAt)
{
    *startedAt = clock.Now();
    if (!child.Start(exe)) {
        Fail("cannot start %s (error %lu)", utf8::FromWide(exe).c_str(), GetLastError());
        return nullptr;
    }
    HWND window = nullptr;
    if (caption) {
        driver::WindowMatch match;
        match.pid = child.Id();
        match.title = caption;
        match.wholeTitle = true;
        window = driver::WaitForTopWindow(match, kWindowTimeoutMs, pollMs, child.Handle());
    } else {
        window = driver::WaitForToolWindow(child.Id(), kWindowTimeoutMs, pollMs, child.Handle());
    }
    *seenAt = clock.Now();
    if (!window) {
        DWORD code = 0;
        if (child.WaitForEnd(0, code)) {
            Fail("%s ended (exit code %lu) without showing its window", utf8::FromWide(exe).c_str(), code);
        } else {
            Fail("%s showed no window within %lu ms", utf8::FromWide(exe).c_str(), kWindowTimeoutMs);
            ReportBox(child.Id(), nullptr);
        }
    }
    return window;
}

struct QueryTiming {
    double handlerMs;  // click until the button's handler has returned
    double shownMs;    // click until the list has painted its rows
};

// One status query: the list is emptied first, so that 21 rows afterwards
// come from this query. The click is sent, so the whole handler (login,
// settings, exchange, list) runs before the call returns.
bool RunQuery(ToolWindow& tool, const CClock& clock, QueryTiming* timing)
{
    HWND list = tool.Control(IDC_STATUS_LIST);
    tool.Send(IDC_STATUS_LIST, LVM_DELETEALLITEMS, 0, 0);
    UpdateWindow(list);

    const double start = clock.Now();
    if (!tool.ClickNow(IDC_GET_STATUS, kQueryTimeoutMs)) {
        Fail("the status query did not return within %lu ms", kQueryTimeoutMs);
        ReportBox(tool.ProcessId(), tool.Handle());
        return false;
    }
    const double handled = clock.Now();
    // WM_PAINT is sent to the list's thread and painted before this returns.
    UpdateWindow(list);
    const double shown = clock.Now();

    const int rows = tool.ListRowCount(IDC_STATUS_LIST);
    if (rows != driver::kStatusRows) {
        Fail("the status list has %d rows after the query, not %d", rows, driver::kStatusRows);
        return false;
    }
    timing->handlerMs = handled - start;
    timing->shownMs = shown - start;
    return true;
}

// Row 1 is the port's ID: "1" only when port 1's status answer was decoded.
bool CheckPortOneShown(ToolWindow& tool)
{
    std::wstring id, link;
    tool.ReadListCell(IDC_STATUS_LIST, 0, 2, id);
    if (id != L"1") {
        Fail("the status list shows ID \"%s\", not \"1\": the switch's answer did not arrive",
             utf8::FromWide(id).c_str());
        return false;
    }
    tool.ReadListCell(IDC_STATUS_LIST, 2, 2, link);
    Print("status_id %s\n", utf8::FromWide(id).c_str());
    Print("status_linkState %s\n", utf8::FromWide(link).c_str());
    return true;
}

// ---------------------------------------------------------------------------
// Commands

// One start: process start until its window is visible, then it is ended.
// Zentrova writes its settings only after a command, never at start-up, so
// ending it this way loses nothing.
bool TimeStart(const std::wstring& exe, const wchar_t* caption, DWORD pollMs, const CClock& clock, double* ms)
{
    ChildProcess child;
    double startedAt = 0, seenAt = 0;
    if (!StartAndWait(child, exe, caption, pollMs, clock, &startedAt, &seenAt))
        return false;
    *ms = seenAt - startedAt;
    child.Terminate();
    return true;
}

// The tool, its own template shown by a bare program and the baseline dialog
// are started in turn, so that all three see the same state of the machine.
// The template program shows the tool's caption, so it is found as the tool.
int Startup(const std::wstring& tool, const std::wstring& baseline, const std::wstring& templateAlone, int runs,
            DWORD pollMs)
{
    struct Program {
        const char* name;
        const std::wstring& exe;
        const wchar_t* caption;
        std::vector<double> times;
    };
    Program programs[] = {{"tool", tool, nullptr, {}},
                          {"template", templateAlone, nullptr, {}},
                          {"baseline", baseline, kBaselineCaption, {}}};
    CClock clock;
    double ms = 0;
    // One warm-up round: the first starts fill the caches of Wine and the system.
    for (const Program& program : programs) {
        if (!TimeStart(program.exe, program.caption, pollMs, clock, &ms))
            return 1;
        Print("startup_warmup_%s_ms %.2f\n", program.name, ms);
    }
    for (int run = 0; run < runs; ++run) {
        for (Program& program : programs) {
            if (!TimeStart(program.exe, program.caption, pollMs, clock, &ms))
                return 1;
            program.times.push_back(ms);
        }
    }
    for (const Program& program : programs)
        PrintSeries((std::string("startup_") + program.name).c_str(), program.times);
    Print("startup_ratio %.3f\n", Median(programs[0].times) / Median(programs[2].times));
    Print("startup_template_ratio %.3f\n", Median(programs[0].times) / Median(programs[1].times));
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

// The tool started and its main window seen, for a measurement that begins
// once the tool is up.
struct StartedTool {
    CClock clock;
    ChildProcess child;
    HWND main = nullptr;

    bool Start(const std::wstring& exe)
    {
        double startedAt = 0, seenAt = 0;
        main = StartAndWait(child, exe, nullptr, 1, clock, &startedAt, &seenAt);
        return main != nullptr;
    }
};

int Query(const std::wstring& exe, int runs, DWORD holdMs)
{
    StartedTool started;
    if (!started.Start(exe))
        return 1;
    ToolWindow tool(started.main);
    if (!PrintMemory(started.child.Handle(), "memory_at_start"))
        return 1;

    std::vector<double> handled;
    std::vector<double> shown;
    for (int run = 1; run <= runs; ++run) {
        QueryTiming timing{};
        if (!RunQuery(tool, started.clock, &timing))
            return 1;
        // The first and the last answer are checked for content, the others by their row count.
        if ((run == 1 || run == runs) && !CheckPortOneShown(tool))
            return 1;
        handled.push_back(timing.handlerMs);
        shown.push_back(timing.shownMs);
        if (run == kMemoryAfterQueries && !PrintMemory(started.child.Handle(), "memory_after_10"))
            return 1;
    }
    PrintSeries("query_handler", handled);
    PrintSeries("query_shown", shown);
    if (holdMs) {
        Print("holding %lu\n", holdMs);
        Sleep(holdMs);
    }
    started.child.Terminate();
    return 0;
}

int Library(const std::wstring& dll, const std::wstring& address, const std::wstring& defaultsIni, int runs)
{
    // The library is loaded and called as the tools do it: through the
    // device client, from the folder of DLL.
    const size_t slash = dll.find_last_of(L"\\/");
    if (slash == std::wstring::npos || dll.compare(slash + 1, std::wstring::npos, sdk::CSdkLibrary::kFileName) != 0) {
        Fail("DLL must be a path ending in HCNetSDK.dll");
        return 1;
    }
    const std::wstring folder = dll.substr(0, slash + 1);
    sdk::CSdkLibrary::SetFolderForTesting(folder.c_str());

    wchar_t password[128] = {};
    GetPrivateProfileStringW(L"PoE_HUB", L"Login_Passwd", L"", password, 128, defaultsIni.c_str());
    if (!password[0]) {
        Fail("no usable Login_Passwd in the defaults file");
        return 1;
    }

    CClock clock;
    device::CSwitchLibrary library;
    device::SwitchError error;
    const double initStart = clock.Now();
    if (!library.Start(error)) {
        SecureZeroMemory(password, sizeof(password));
        Fail("the library did not start (%d)", static_cast<int>(error.code));
        return 1;
    }
    Print("library_init_ms %.2f\n", clock.Now() - initStart);

    device::CSwitchClient client(library.Api());
    auto failed = [&](const char* what) {
        Fail("%s failed (%d)", what, static_cast<int>(client.LastError().code));
        return 1;
    };
    std::vector<double> times;
    int result = 0;
    for (int run = 0; run < runs && result == 0; ++run) {
        const double start = clock.Now();
        const bool loggedIn = client.Login(address.c_str(), device::kSwitchTcpPort, L"admin", password);
        const bool answered = loggedIn && client.QueryPortState(1);
        const double end = clock.Now();
        if (!loggedIn) {
            result = failed("NET_DVR_Login_V40");
        } else if (!answered) {
            result = failed("NET_DVR_STDXMLConfig");
        } else if (!std::strstr(client.Answer(), "<id>1</id>") &&
                   !std::strstr(client.Answer(), "<id type=\"int\">1</id>")) {
            Fail("the answer holds no status of port 1");
            result = 1;
        } else {
            times.push_back(end - start);
        }
    }
    // A scan as the monitor makes it: one login, then ports 1 to 24 in order.
    std::vector<double> scans;
    if (result == 0 && !client.Login(address.c_str(), device::kSwitchTcpPort, L"admin", password))
        result = failed("NET_DVR_Login_V40");
    SecureZeroMemory(password, sizeof(password));
    // Back to back, then a second apart: under Wine a scan after a second's
    // rest measured about three times the back-to-back figure.
    // As many spaced scans as the monitor's figure takes (20), so that both
    // medians come from samples of one size: single scans spread widely.
    std::vector<double> spacedScans;
    const int spacedRuns = std::max(runs, kSpacedScans);
    for (int run = 0; run < runs + spacedRuns && result == 0; ++run) {
        const bool spaced = run >= runs;
        if (spaced)
            Sleep(1000);
        const double start = clock.Now();
        for (int port = 1; port <= 24 && result == 0; ++port) {
            if (!client.QueryPortState(port)) {
                Fail("NET_DVR_STDXMLConfig of port %d failed (%d)", port, static_cast<int>(client.LastError().code));
                result = 1;
            }
        }
        (spaced ? spacedScans : scans).push_back(clock.Now() - start);
    }
    if (result != 0)
        return result;
    PrintSeries("library_query", times);
    PrintSeries("library_scan24", scans);
    PrintSeries("library_scan24_spaced", spacedScans);
    return 0;
}

// ---------------------------------------------------------------------------
// The port monitor

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void PrintDelays(const char* name, const std::vector<double>& delays)
{
    Print("%s_samples %u\n", name, static_cast<unsigned>(delays.size()));
    Print("%s_median_ms %.2f\n", name, Percentile(delays, 0.5));
    Print("%s_p99_ms %.2f\n", name, Percentile(delays, 0.99));
    Print("%s_max_ms %.2f\n", name, Percentile(delays, 1.0));
}

// The window's message delay: every 10 ms a marker is posted to the
// monitor's port table (a hover time, which changes nothing shown) and this
// program asks the table for it every millisecond; the delay is from the
// post until the marker is seen. A posted message waits behind whatever
// the window's thread is handling and everything posted before it, which is
// what an operator's click would wait for. The asking adds one round trip
// (under 1 ms) and the 1 ms granularity.
class CDelayProbe {
public:
    CDelayProbe(driver::MonitorWindow& monitor, const CClock& clock) : m_monitor(monitor), m_clock(clock) {}

    // One probe, at most every 10 ms; false when the window did not take
    // the marker within 10 s.
    bool Probe()
    {
        const double now = m_clock.Now();
        if (now < m_next)
            Sleep(static_cast<DWORD>(m_next - now));
        const double posted = m_clock.Now();
        m_next = posted + 10.0;
        const DWORD token = m_monitor.PostMarker(IDC_MONITOR_PORTS);
        while (!m_monitor.MarkerHandled(IDC_MONITOR_PORTS, token, 10000)) {
            if (m_clock.Now() - posted > 10000.0)
                return false;
            Sleep(1);
        }
        m_delays.push_back(m_clock.Now() - posted);
        return true;
    }
    std::vector<double>& Delays() { return m_delays; }

private:
    driver::MonitorWindow& m_monitor;
    const CClock& m_clock;
    double m_next = 0;
    std::vector<double> m_delays;
};

bool ProcessCpuMs(HANDLE process, double* ms)
{
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(process, &created, &ended, &kernel, &user))
        return false;
    auto quad = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    *ms = static_cast<double>(quad(kernel) + quad(user)) / 10000.0;
    return true;
}

bool WorkingSet(HANDLE process, SIZE_T* bytes, SIZE_T* privateBytes)
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters)))
        return false;
    *bytes = counters.WorkingSetSize;
    *privateBytes = counters.PrivateUsage;
    return true;
}

HWND OpenMonitorOn(ToolWindow& tool, const wchar_t* address)
{
    if (address && !tool.SetAddress(address)) {
        Fail("cannot type the address");
        return nullptr;
    }
    if (!tool.ChooseModel(3)) {
        Fail("cannot choose the 24-port model");
        return nullptr;
    }
    HWND monitor = driver::OpenMonitor(tool, kWindowTimeoutMs);
    if (!monitor) {
        Fail("the port monitor did not open");
        ReportBox(tool.ProcessId(), tool.Handle());
    }
    return monitor;
}

int Monitor(const std::wstring& exe, const std::wstring& slowAddress, int scans, int cpuSeconds, int memoryMinutes)
{
    StartedTool started;
    if (!started.Start(exe))
        return 1;
    ToolWindow tool(started.main);
    HWND hwnd = OpenMonitorOn(tool, nullptr);
    if (!hwnd)
        return 1;
    auto monitor = std::make_unique<driver::MonitorWindow>(hwnd);
    if (!monitor->ChooseInterval(1) || !monitor->WaitForNextScan(kWindowTimeoutMs)) {
        Fail("no scan at 1 s");
        return 1;
    }

    // Scans at 1 s: first timed alone (the status bar read every 100 ms),
    // then as many again with the probe running throughout.
    std::vector<double> durations;
    std::wstring scan, failure;
    monitor->ReadStatus(driver::kScanPart, scan);
    CDelayProbe probe(*monitor, started.clock);
    const double deadline = started.clock.Now() + 10000.0 + 6000.0 * scans;
    double nextLook = 0;
    while (static_cast<int>(durations.size()) < 2 * scans) {
        const bool probing = static_cast<int>(durations.size()) >= scans;
        if (probing && !probe.Probe()) {
            Fail("the monitor did not take a posted message within 10 s");
            return 1;
        }
        if (!probing)
            Sleep(10);
        if (started.clock.Now() < nextLook)
            continue;
        nextLook = started.clock.Now() + 100.0;
        std::wstring now, duration;
        if (!monitor->ReadStatus(driver::kScanPart, now) || now == scan) {
            if (started.clock.Now() > deadline) {
                Fail("only %u scans in time", static_cast<unsigned>(durations.size()));
                return 1;
            }
            continue;
        }
        scan = now;
        unsigned long ms = 0;
        if (!monitor->ReadStatus(driver::kDurationPart, duration) ||
            std::swscanf(duration.c_str(), L"所要 %lu ms", &ms) != 1 ||
            !monitor->ReadStatus(driver::kFailurePart, failure) || !failure.empty()) {
            Fail("a scan failed: \"%s\" \"%s\"", utf8::FromWide(duration).c_str(), utf8::FromWide(failure).c_str());
            return 1;
        }
        durations.push_back(static_cast<double>(ms));
    }
    PrintSeries("monitor_scan", std::vector<double>(durations.begin(), durations.begin() + scans));
    PrintSeries("monitor_scan_probed", std::vector<double>(durations.begin() + scans, durations.end()));
    PrintDelays("monitor_delay_scanning", probe.Delays());

    // CPU time at 2 s, nothing probing.
    if (!monitor->ChooseInterval(2) || !monitor->WaitForNextScan(kWindowTimeoutMs)) {
        Fail("no scan at 2 s");
        return 1;
    }
    double cpuStart = 0, cpuEnd = 0;
    const double wallStart = started.clock.Now();
    if (!ProcessCpuMs(started.child.Handle(), &cpuStart)) {
        Fail("GetProcessTimes failed (error %lu)", GetLastError());
        return 1;
    }
    Print("cpu_window_start\n");
    Sleep(static_cast<DWORD>(cpuSeconds) * 1000);
    ProcessCpuMs(started.child.Handle(), &cpuEnd);
    Print("cpu_window_end\n");
    const double wall = started.clock.Now() - wallStart;
    Print("monitor_cpu_wall_ms %.1f\n", wall);
    Print("monitor_cpu_ms %.1f\n", cpuEnd - cpuStart);
    Print("monitor_cpu_total_ms %.1f\n", cpuEnd);

    // Working set at 1 s scans.
    if (!monitor->ChooseInterval(1)) {
        Fail("cannot choose 1 s");
        return 1;
    }
    SIZE_T set1 = 0, private1 = 0, set2 = 0, private2 = 0;
    Sleep(60000);
    WorkingSet(started.child.Handle(), &set1, &private1);
    Sleep(static_cast<DWORD>(memoryMinutes - 1) * 60000);
    if (!WorkingSet(started.child.Handle(), &set2, &private2) || !monitor->WaitForNextScan(kWindowTimeoutMs) ||
        !monitor->ReadStatus(driver::kFailurePart, failure) || !failure.empty()) {
        Fail("the scans at 1 s did not go on: \"%s\"", utf8::FromWide(failure).c_str());
        return 1;
    }
    Print("monitor_memory_minutes %d\n", memoryMinutes);
    Print("monitor_working_set_1min_bytes %llu\n", static_cast<unsigned long long>(set1));
    Print("monitor_working_set_end_bytes %llu\n", static_cast<unsigned long long>(set2));
    Print("monitor_private_1min_bytes %llu\n", static_cast<unsigned long long>(private1));
    Print("monitor_private_end_bytes %llu\n", static_cast<unsigned long long>(private2));

    // A switch answering after 5 s: a monitor of its own.
    if (!monitor->Close(kQueryTimeoutMs)) {
        Fail("the monitor did not close");
        return 1;
    }
    monitor.reset();
    hwnd = OpenMonitorOn(tool, slowAddress.c_str());
    if (!hwnd)
        return 1;
    monitor = std::make_unique<driver::MonitorWindow>(hwnd);
    CDelayProbe slowProbe(*monitor, started.clock);
    const double slowEnd = started.clock.Now() + 12000.0;
    while (started.clock.Now() < slowEnd) {
        if (!slowProbe.Probe()) {
            Fail("the monitor did not take a posted message within 10 s");
            return 1;
        }
    }
    PrintDelays("monitor_delay_slow", slowProbe.Delays());
    std::wstring scanned;
    monitor->ReadStatus(driver::kScanPart, scanned);
    Print("slow_scan_reported %s\n", scanned.empty() ? "no" : "yes");
    // The worker waits on the slow switch: ended from outside.
    started.child.Terminate();
    return 0;
}

int Usage()
{
    std::fputs("usage: zentrova_timings startup TOOL_EXE BASELINE_EXE TEMPLATE_EXE RUNS [POLL_MS]\n"
               "       zentrova_timings query TOOL_EXE RUNS [HOLD_MS]\n"
               "       zentrova_timings library DLL ADDRESS DEFAULTS_INI RUNS\n"
               "       zentrova_timings monitor TOOL_EXE SLOW_ADDRESS SCANS CPU_SECONDS MEMORY_MINUTES\n",
               stderr);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return Usage();
    const std::wstring command = argv[1];
    int runs = 0;
    int extra = 0;
    if (command == L"startup" && (argc == 6 || argc == 7) && ParseCount(argv[5], kMinRuns, kMaxRuns, &runs) &&
        (argc == 6 || ParseCount(argv[6], 0, 1000, &extra))) {
        return Startup(argv[2], argv[3], argv[4], runs, static_cast<DWORD>(extra));
    }
    if (command == L"query" && (argc == 4 || argc == 5) && ParseCount(argv[3], kMemoryAfterQueries, kMaxRuns, &runs) &&
        (argc == 4 || ParseCount(argv[4], 0, 600000, &extra))) {
        return Query(argv[2], runs, static_cast<DWORD>(extra));
    }
    if (command == L"library" && argc == 6 && ParseCount(argv[5], kMinRuns, kMaxRuns, &runs)) {
        return Library(argv[2], argv[3], argv[4], runs);
    }
    int cpuSeconds = 0;
    int minutes = 0;
    if (command == L"monitor" && argc == 7 && ParseCount(argv[4], kMinRuns, kMaxRuns, &runs) &&
        ParseCount(argv[5], 1, 3600, &cpuSeconds) && ParseCount(argv[6], 2, 120, &minutes)) {
        return Monitor(argv[2], argv[3], runs, cpuSeconds, minutes);
    }
    return Usage();
}
