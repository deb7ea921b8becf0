/*
 * Checks one device with either a TCP connection or an ICMP echo and reports the outcome as a
 * CheckResult. CheckDevice parses the address and picks the check by the target's kind. Each check
 * blocks its caller until there is an answer, a failure or the time-out.
 */
#include "DeviceCheck.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include "ScopedHandle.h"
#include "ScopedSocket.h"

namespace agent {

namespace {

using base::ScopedSocket;

// IcmpCreateFile fails with INVALID_HANDLE_VALUE, and null is refused as well. The handle has its
// own closing call, IcmpCloseHandle, so it needs traits of its own.
struct IcmpTraits {
    using Type = HANDLE;
    static Type Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(Type value) { return value != INVALID_HANDLE_VALUE && value != nullptr; }
    static bool Close(Type value) { return IcmpCloseHandle(value) != FALSE; }
};
using ScopedIcmp = base::CScopedHandle<IcmpTraits>;

CheckResult Failed(int port, std::string reason)
{
    return CheckResult{port, false, std::move(reason)};
}

CheckResult CheckTcp(int port, const sockaddr_in& address)
{
    ScopedSocket s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!s)
        return Failed(port, "no socket (" + std::to_string(WSAGetLastError()) + ")");
    // A blocking connect would wait for the system's own time-out; non-blocking, it returns at
    // once and the select below sets the limit.
    u_long nonBlocking = 1;
    ioctlsocket(s.get(), FIONBIO, &nonBlocking);
    if (connect(s.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        return CheckResult{port, true, ""};
    int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK && error != WSAEINPROGRESS)
        return Failed(port, "connection failed (" + std::to_string(error) + ")");
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s.get(), &writable);
    // Winsock reports a failed connection attempt in the exception set, not the writable one, so
    // without this a refusal would look like a time-out.
    FD_SET(s.get(), &failed);
    // The limit splits into seconds and microseconds: 2500 ms would give 2 and 500000.
    timeval timeout{static_cast<long>(kCheckTimeoutMs / 1000), static_cast<long>(kCheckTimeoutMs % 1000) * 1000};
    int ready = select(0, nullptr, &writable, &failed, &timeout);
    if (ready == 0)
        return Failed(port, "no answer to the connection within " + std::to_string(kCheckTimeoutMs / 1000) + " s");
    int soError = 0;
    int length = sizeof(soError);
    getsockopt(s.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &length);
    if (ready < 0 || FD_ISSET(s.get(), &failed) || soError != 0)
        return Failed(port, soError == WSAECONNREFUSED ? "connection refused"
                                                       : "connection failed (" + std::to_string(soError) + ")");
    return CheckResult{port, true, ""};
}

CheckResult CheckIcmp(int port, const sockaddr_in& address)
{
    ScopedIcmp icmp(IcmpCreateFile());
    if (!icmp)
        return Failed(port, "no ICMP handle (" + std::to_string(GetLastError()) + ")");
    char data[8] = "zentrov";
    // IcmpSendEcho wants room for one reply, the echoed data and 8 bytes for an ICMP error.
    char reply[sizeof(ICMP_ECHO_REPLY) + sizeof(data) + 8 + 64];
    DWORD count = IcmpSendEcho(icmp.get(), address.sin_addr.s_addr, data, sizeof(data), nullptr, reply, sizeof(reply),
                               kCheckTimeoutMs);
    if (count == 0)
        return Failed(port, "no echo reply (" + std::to_string(GetLastError()) + ")");
    const auto* answer = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply);
    // A reply can also be an error a router sent back, so a count above zero alone does not prove
    // the device answered.
    if (answer->Status != IP_SUCCESS)
        return Failed(port, "echo failed (" + std::to_string(answer->Status) + ")");
    return CheckResult{port, true, ""};
}

}  // namespace

CheckResult CheckDevice(int port, const WatchTarget& target)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Only a dotted IPv4 address passes; host names are not resolved.
    if (inet_pton(AF_INET, target.address.c_str(), &address.sin_addr) != 1)
        return Failed(port, "bad address");
    if (target.kind == WatchTarget::kIcmp)
        return CheckIcmp(port, address);
    address.sin_port = htons(static_cast<u_short>(target.tcpPort));
    return CheckTcp(port, address);
}

}  // namespace agent
