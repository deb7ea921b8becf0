// zentrova_process_watch: starts one program and reports its handle and
// thread counts as Windows (Wine's server) keeps them, every SECONDS, until
// it ends; then exits with its exit code. The benchmark starts the agent
// through it, since from Linux a Wine process's handles cannot be counted.
//
//   zentrova_process_watch SECONDS PROGRAM [ARGUMENT]...
//
// Lines on standard output (the program's own output goes there too):
//   "watch started pid P"          the program's Windows process ID
//   "watch figures handles H threads T"
//   "watch ended code C"
// Arguments with spaces or quotes are not supported (refused).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "ProcessFigures.h"
#include "ScopedHandle.h"

namespace {

int Usage(const char* why)
{
    std::fprintf(stderr, "zentrova_process_watch: %s\nusage: zentrova_process_watch SECONDS PROGRAM [ARGUMENT]...\n",
                 why);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return Usage("too few arguments");
    wchar_t* end = nullptr;
    const long seconds = std::wcstol(argv[1], &end, 10);
    if (!end || *end != L'\0' || seconds < 1 || seconds > 3600)
        return Usage("SECONDS must be 1 to 3600");
    std::wstring commandLine;
    for (int i = 2; i < argc; ++i) {
        if (!argv[i][0] || std::wcspbrk(argv[i], L" \t\""))
            return Usage("an argument is empty or holds a space or a quote");
        commandLine += (i > 2 ? L" " : L"") + std::wstring(argv[i]);
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(argv[2], &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
        std::fprintf(stderr, "zentrova_process_watch: cannot start the program (Windows error %lu)\n", GetLastError());
        return 1;
    }
    base::ScopedHandle process(started.hProcess);
    base::ScopedHandle thread(started.hThread);
    std::printf("watch started pid %lu\n", started.dwProcessId);
    std::fflush(stdout);
    for (;;) {
        // The counts first, so that a program that ends at once still has one line.
        const std::optional<unsigned long> handles = bench::HandleCount(started.dwProcessId);
        const std::optional<unsigned long> threads = bench::ThreadCount(started.dwProcessId);
        if (handles && threads) {
            std::printf("watch figures handles %lu threads %lu\n", *handles, *threads);
            std::fflush(stdout);
        }
        if (WaitForSingleObject(process.get(), static_cast<DWORD>(seconds) * 1000) != WAIT_TIMEOUT)
            break;
    }
    DWORD code = 1;
    GetExitCodeProcess(process.get(), &code);
    std::printf("watch ended code %lu\n", code);
    std::fflush(stdout);
    return static_cast<int>(code);
}
