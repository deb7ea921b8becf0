// zentrova_memory_probe: repeats one part of the agent's work as fast as it
// goes and prints the process's own memory and handle figures every STEP
// rounds, so that a growth of a few bytes a round shows within minutes
// instead of a day. Not a test: figures for docs/benchmark.md.
//
//   zentrova_memory_probe PART ROUNDS STEP [DLL ADDRESS PASSWORD_FILE]
//
// PART is one of
//   scan       a CSwitchScanner's scan of 24 ports on one kept login (the
//              agent's worker without its snapshot), through DLL
//   exchange   one port's status over the same login, through DLL
//   http       the project's HTTP transport alone (hcnetsdk/HttpTransport):
//              an unauthenticated GET of one port's status, answered 401,
//              to the switch on ADDRESS (DLL and PASSWORD_FILE unused)
//   digest     the Digest answer of one request (three hashes and a client
//              nonce), in this process, no network
//   localtime  LocalTimeNow, as every port reading stamps it
//   thread     a thread started and joined (the worker's start, for scale)
//
// Lines: "round N working_set_kb W handles H threads T heap_busy_bytes B
// heap_busy_blocks K heap_committed_kb C" (Wine reports no private bytes;
// the heaps are walked instead). The password
// file's first line is the switches' password, never printed.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "DeviceExchange.h"
#include "Digest.h"
#include "HttpTransport.h"
#include "ProcessFigures.h"
#include "SwitchLibrary.h"
#include "SwitchScanner.h"
#include "Utf8.h"
#include "WindowsTime.h"

namespace {

// Bytes and blocks in use, and bytes committed, over all the process's heaps
// (HeapWalk): a leak grows the blocks in use, fragmentation only the
// committed bytes.
struct HeapFigures {
    unsigned long long busyBytes = 0, busyBlocks = 0, committedBytes = 0;
};

HeapFigures WalkHeaps()
{
    HeapFigures figures;
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    for (DWORD i = 0; i < count && i < 64; ++i) {
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                figures.busyBytes += entry.cbData;
                ++figures.busyBlocks;
            } else if (entry.wFlags & PROCESS_HEAP_REGION) {
                figures.committedBytes += entry.Region.dwCommittedSize;
            }
        }
        HeapUnlock(heaps[i]);
    }
    return figures;
}

void Report(long long round)
{
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
    const unsigned long handles = bench::HandleCount(GetCurrentProcessId()).value_or(0);
    const unsigned long threads = bench::ThreadCount(GetCurrentProcessId()).value_or(0);
    const HeapFigures heap = WalkHeaps();
    std::printf("round %lld working_set_kb %llu handles %lu threads %lu heap_busy_bytes %llu heap_busy_blocks %llu "
                "heap_committed_kb %llu\n",
                round, static_cast<unsigned long long>(counters.WorkingSetSize / 1024), handles, threads,
                heap.busyBytes, heap.busyBlocks, heap.committedBytes / 1024);
    std::fflush(stdout);
}

int Usage()
{
    std::fprintf(stderr, "usage: zentrova_memory_probe scan|exchange|http|digest|localtime|thread ROUNDS STEP "
                         "[DLL ADDRESS PASSWORD_FILE]\n");
    return 2;
}

// Runs `round` ROUNDS times, reporting every STEP rounds; false when a round
// failed (then its number is said).
template <typename Round> bool Repeat(long long rounds, long long step, Round round)
{
    Report(0);
    for (long long n = 1; n <= rounds; ++n) {
        if (!round()) {
            std::fprintf(stderr, "round %lld failed\n", n);
            return false;
        }
        if (n % step == 0)
            Report(n);
    }
    return true;
}

bool DigestRound()
{
    hcnetsdk::DigestChallenge challenge;
    challenge.realm = "PoE-HUB";
    challenge.nonce = "0123456789abcdef0123456789abcdef";
    hcnetsdk::DigestInput in;
    in.user = "admin";
    in.password = "probe";
    in.method = "GET";
    in.uri = "/ISAPI/Transfers/Switches/workState/portState/1";
    const std::string cnonce = hcnetsdk::NewClientNonce();
    in.cnonce = cnonce;
    in.nc = 1;
    return !cnonce.empty() && !hcnetsdk::DigestAuthorization(challenge, in).empty();
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4 && argc != 7)
        return Usage();
    const std::wstring part = argv[1];
    const long long rounds = std::wcstoll(argv[2], nullptr, 10);
    const long long step = std::wcstoll(argv[3], nullptr, 10);
    if (rounds < 1 || step < 1)
        return Usage();

    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
    if (part == L"digest")
        return Repeat(rounds, step, DigestRound) ? 0 : 1;
    if (part == L"localtime")
        return Repeat(rounds, step, [] { return LocalTimeNow().localSeconds > 0; }) ? 0 : 1;
    if (part == L"thread") {
        return Repeat(rounds, step,
                      [] {
                          bool ran = false;
                          std::thread([&ran] { ran = true; }).join();
                          return ran;
                      })
                   ? 0
                   : 1;
    }
    if (part == L"http" && argc == 7) {
        // The transport alone: an unauthenticated GET answered 401.
        hcnetsdk::HttpSession http;
        http.Open();
        const std::string host = utf8::FromWide(argv[5]);
        return Repeat(rounds, step,
                      [&] {
                          hcnetsdk::HttpRequest rq;
                          rq.host = host;
                          rq.port = 8000;
                          rq.method = "GET";
                          rq.target = "/ISAPI/Transfers/Switches/workState/portState/1";
                          hcnetsdk::HttpResponse response;
                          return http.Send(rq, 64 * 1024, hcnetsdk::Clock::now() + std::chrono::seconds(10),
                                           response) == 0 &&
                                 response.status == 401;
                      })
                   ? 0
                   : 1;
    }
    if ((part != L"scan" && part != L"exchange") || argc != 7)
        return Usage();

    const std::wstring dll = argv[4];
    const size_t slash = dll.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return Usage();
    // The loader keeps the pointer: the folder lives until the end.
    const std::wstring folder = dll.substr(0, slash + 1);
    sdk::CSdkLibrary::SetFolderForTesting(folder.c_str());
    std::string password;
    {
        std::ifstream file(argv[6]);
        std::getline(file, password);
    }
    if (password.empty()) {
        std::fprintf(stderr, "no password in the password file\n");
        return 1;
    }
    device::CSwitchLibrary library;
    device::SwitchError error;
    if (!library.Start(error)) {
        std::fprintf(stderr, "the library did not start (%d)\n", static_cast<int>(error.code));
        return 1;
    }
    device::SwitchLogin login;
    login.address = argv[5];
    login.user = L"admin";
    login.password = utf8::ToWide(password);
    SecureZeroMemory(&password[0], password.size());
    device::CSwitchScanner scanner(library.Api(), std::move(login));
    const std::vector<int32_t> ports = device::AllPorts(24);
    const auto never = [] { return false; };
    bool ok;
    if (part == L"scan") {
        ok = Repeat(rounds, step, [&] { return scanner.Scan(ports, never).complete; });
    } else {
        ok = Repeat(rounds, step, [&] {
            status::PORT_STATUS status{};
            return scanner.ReadPort(1, status);
        });
    }
    library.Stop(error);
    return ok ? 0 : 1;
}
