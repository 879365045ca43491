#pragma once

#include "os/socket_address.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tarnix {

using NativeSocket = int;
constexpr NativeSocket INVALID_NATIVE_SOCKET = -1;

// The shared state of a socket. It does not close the socket when destroyed: owners close.
struct SocketData
{
    std::atomic<NativeSocket> handle{INVALID_NATIVE_SOCKET};
};

// Thin IPv4 socket: copies share one handle, and closing through one closes it for all.
// Failures answer false or -1 and keep the system error (errno) for lastError().
class Socket
{
public:
    enum Option : uint32_t {
        OPT_NON_BLOCKING = 0x001,
        OPT_BROADCAST = 0x002,
        OPT_REUSE_ADDRESS = 0x004,
        OPT_MULTICAST_TTL = 0x008,
        OPT_MULTICAST_LOOP = 0x010,
        OPT_SEND_TIMEOUT = 0x020,
        OPT_RECEIVE_TIMEOUT = 0x040,
        OPT_TCP_NO_DELAY = 0x080,
        OPT_KEEP_ALIVE = 0x100,
        OPT_RECEIVE_BUFFER = 0x200,
    };
    static constexpr int32_t WAIT_FOREVER = 2147483647;

    Socket();

    bool open(bool stream, uint32_t options);
    bool setOptions(uint32_t options, int32_t value);
    bool bind(const SocketAddress& address, int32_t interfacePosition);
    bool joinMulticast(const SocketAddress& group, bool join, int32_t interfacePosition);
    bool setMulticastInterface(uint32_t address);
    int32_t sendTo(const void* data, int32_t length, const SocketAddress& destination);
    int32_t receiveFrom(void* buffer, int32_t size, SocketAddress& sender);
    int32_t waitReadable(int32_t timeoutMs);
    bool close();
    // The receive buffer the system granted, in bytes; -1 on error.
    int32_t receiveBufferSize() const;

    NativeSocket handle() const { return m_data->handle.load(); }
    bool isOpen() const { return handle() != INVALID_NATIVE_SOCKET; }
    static int lastError();

private:
    std::shared_ptr<SocketData> m_data;
};

// Keeps only the readable handles, in their order; -1 at once when any handle is invalid.
int selectReadable(std::vector<NativeSocket>& handles, int32_t timeoutMs);

// The desktop program installs no destination table: no unicast destination is known.
bool isKnownDestination(uint32_t address);

} // namespace Tarnix
