// A process's handle and thread counts as Windows (or Wine) keeps them, for
// the benchmark's helpers. Under Wine GetProcessHandleCount reports 0 and
// PrivateUsage 0 (measured), so the handles are counted in the system's
// handle table, which Wine's server does fill.
#pragma once

#include <windows.h>

#include <optional>

namespace bench {

// Open handles of process `pid`; nothing when the table cannot be read.
std::optional<unsigned long> HandleCount(DWORD pid);

// Threads of process `pid`; nothing when it is not found.
std::optional<unsigned long> ThreadCount(DWORD pid);

}  // namespace bench
