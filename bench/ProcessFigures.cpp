/*
 * Answers two questions about a process by taking a system-wide snapshot and picking out the
 * entries with its pid. Handles are tallied one by one from the system's handle table, while the
 * thread count is read ready-made from the process list. The two functions share no state and can
 * be called in any order.
 */
#include "ProcessFigures.h"

#include <tlhelp32.h>

#include <cstddef>
#include <vector>

#include "ScopedHandle.h"

namespace bench {

namespace {

// SystemHandleInformation (class 16) of NtQuerySystemInformation: a count
// followed by one entry per open handle of the system.
constexpr ULONG kSystemHandleInformation = 16;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
constexpr size_t kMaxTableBytes = 256u << 20;

struct HandleEntry {
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ACCESS_MASK access;
};

struct HandleTable {
    ULONG count;
    // Really count entries long; declared as one so that offsetof gives where they begin, padding
    // included.
    HandleEntry entries[1];
};

using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

}  // namespace

std::optional<unsigned long> HandleCount(DWORD pid)
{
    const auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query)
        return std::nullopt;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch && buffer.size() < kMaxTableBytes) {
            // Doubles from 64 KiB; a length mismatch at 256 MiB falls through to the failure
            // return below.
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status != 0 || buffer.size() < sizeof(ULONG))
            return std::nullopt;
        const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
        // The count is the system's word: never read past the buffer for it.
        const size_t room = (buffer.size() - offsetof(HandleTable, entries)) / sizeof(HandleEntry);
        // In a 64-bit build 65536 bytes hold (65536 - 8) / 24 = 2730 entries, so a larger count is
        // cut to that.
        const size_t count = table->count < room ? table->count : room;
        unsigned long owned = 0;
        for (size_t i = 0; i < count; ++i)
            owned += table->entries[i].ownerPid == pid;
        // A pid that owns no entry gives 0, not nullopt.
        return owned;
    }
}

std::optional<unsigned long> ThreadCount(DWORD pid)
{
    base::ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return std::nullopt;
    PROCESSENTRY32W entry{};
    // Process32FirstW fails unless dwSize is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == pid)
            return entry.cntThreads;
    }
    return std::nullopt;
}

}  // namespace bench
