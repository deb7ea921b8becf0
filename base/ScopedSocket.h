// The owner of one Winsock socket (closesocket), as the handles of
// ScopedHandle.h. Winsock's header comes first: it must precede windows.h.
#pragma once

// clang-format off
#include <winsock2.h>
#include "ScopedHandle.h"
// clang-format on

namespace base {

struct SocketTraits {
    using Type = SOCKET;
    static Type Invalid() { return INVALID_SOCKET; }
    static bool IsValid(Type value) { return value != INVALID_SOCKET; }
    static bool Close(Type value) { return closesocket(value) == 0; }
};
using ScopedSocket = CScopedHandle<SocketTraits>;

}  // namespace base
