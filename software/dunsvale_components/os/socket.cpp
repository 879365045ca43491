/*
 * Wraps the system's IPv4 stream and datagram calls. A socket gets its descriptor from open(), and
 * the other methods read that descriptor from the state shared by its copies, so open() comes
 * first and close() ends the use for every copy. Addresses and ports stay in host byte order up to
 * the system call, where they are swapped. Failed system calls leave their errno in a per-thread
 * variable, and a transfer that would block counts as 0 bytes rather than as an error.
 */
#include "os/socket.h"

#include "os/network_interfaces.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace Tarnix {

namespace {

// Kept per thread, so a failure in one thread does not overwrite what another is about to read.
// Success does not reset it: it is meaningful only right after a failure.
thread_local int t_lastError = 0;

// Saves errno at once, before a later call can change it, and passes the result through so that a
// failing path stays a single return statement.
template <typename T>
T remember(T result)
{
    t_lastError = errno;
    return result;
}

bool setInt(int fd, int level, int name, int value)
{
    if (::setsockopt(fd, level, name, &value, sizeof value) == 0)
        return true;
    return remember(false);
}

bool setTimeout(int fd, int name, int32_t ms)
{
    timeval tv{};
    // Whole seconds and the rest in microseconds: 1500 ms becomes 1 s and 500000 us. For the
    // system, 0 means no timeout at all.
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    if (::setsockopt(fd, SOL_SOCKET, name, &tv, sizeof tv) == 0)
        return true;
    return remember(false);
}

bool setNonBlocking(int fd, bool on)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return remember(false);
    // The other status flags are read first and written back, since F_SETFL replaces the whole
    // set.
    const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (::fcntl(fd, F_SETFL, wanted) < 0)
        return remember(false);
    return true;
}

// Keep-alive after `value` seconds of silence; probes every second (the shortest the system
// offers), ten of them before the connection counts as lost.
bool setKeepAlive(int fd, int32_t value)
{
    if (!setInt(fd, SOL_SOCKET, SO_KEEPALIVE, value != 0 ? 1 : 0))
        return false;
    if (value == 0)
        return true;
    // With value 30, a silent peer counts as lost after about 30 + 10 * 1 = 40 seconds. The system
    // refuses an idle time below 1, hence the lower bound for negative values.
    return setInt(fd, IPPROTO_TCP, TCP_KEEPIDLE, std::max(1, value)) && setInt(fd, IPPROTO_TCP, TCP_KEEPINTVL, 1) &&
           setInt(fd, IPPROTO_TCP, TCP_KEEPCNT, 10);
}

sockaddr_in toNative(const SocketAddress& a)
{
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = a.networkPort();
    sin.sin_addr.s_addr = a.networkAddress();
    return sin;
}

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

Socket::Socket() : m_data(std::make_shared<SocketData>()) {}

int Socket::lastError()
{
    return t_lastError;
}

bool Socket::open(bool stream, uint32_t options)
{
    const int fd = ::socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return remember(false);
    m_data->handle.store(fd);
    // Each requested option gets the value 1: that switches a flag on, but means 1 ms for a
    // timeout and one hop for the multicast TTL. Other values need a later setOptions() call.
    setOptions(options, 1);
    return true;
}

// Applies one value to all options whose bits are set, in the fixed order below. The first failure
// ends the call, and options set before it stay in force. On/off options take any nonzero value as
// on; timeouts, TTL, keep-alive and buffer size use the number itself.
bool Socket::setOptions(uint32_t options, int32_t value)
{
    const int fd = handle();
    const bool on = value != 0;
    if ((options & OPT_BROADCAST) && !setInt(fd, SOL_SOCKET, SO_BROADCAST, on))
        return false;
    if ((options & OPT_NON_BLOCKING) && !setNonBlocking(fd, on))
        return false;
    if ((options & OPT_REUSE_ADDRESS) && !setInt(fd, SOL_SOCKET, SO_REUSEADDR, on))
        return false;
    if ((options & OPT_MULTICAST_TTL) && !setInt(fd, IPPROTO_IP, IP_MULTICAST_TTL, value))
        return false;
    if ((options & OPT_MULTICAST_LOOP) && !setInt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, on))
        return false;
    if ((options & OPT_SEND_TIMEOUT) && !setTimeout(fd, SO_SNDTIMEO, value))
        return false;
    if ((options & OPT_RECEIVE_TIMEOUT) && !setTimeout(fd, SO_RCVTIMEO, value))
        return false;
    if ((options & OPT_TCP_NO_DELAY) && !setInt(fd, IPPROTO_TCP, TCP_NODELAY, on))
        return false;
    if ((options & OPT_KEEP_ALIVE) && !setKeepAlive(fd, value))
        return false;
    // The system caps an ordinary request at net.core.rmem_max; a privileged process may
    // ask for more.
    if ((options & OPT_RECEIVE_BUFFER) && ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &value, sizeof value) != 0 &&
        !setInt(fd, SOL_SOCKET, SO_RCVBUF, value))
        return false;
    return true;
}

bool Socket::bind(const SocketAddress& address, int32_t interfacePosition)
{
    const int fd = handle();
    SocketAddress local = address;
    if (address.isMulticast()) {
        // The system delivers group datagrams only to sockets bound to the group or to any
        // address, so bind to the group and send through the chosen adapter instead.
        const uint32_t adapter = interfaceAddress(interfacePosition);
        // By default Linux hands a socket the datagrams of groups that other sockets on the host
        // have joined too. With 0 it gets only those of its own memberships, so joinMulticast() is
        // needed to receive.
        if (!setInt(fd, IPPROTO_IP, IP_MULTICAST_ALL, 0))
            return false;
        if (adapter != 0 && !setMulticastInterface(adapter))
            return false;
    }
    const sockaddr_in sin = toNative(local);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&sin), sizeof sin) == 0)
        return true;
    return remember(false);
}

bool Socket::joinMulticast(const SocketAddress& group, bool join, int32_t interfacePosition)
{
    ip_mreq request{};
    request.imr_multiaddr.s_addr = group.networkAddress();
    // An interface address of 0 lets the system pick the adapter. Leaving a group should name the
    // same interface position as joining it, since a membership belongs to one adapter.
    request.imr_interface.s_addr = htonl(interfaceAddress(interfacePosition));
    if (::setsockopt(handle(), IPPROTO_IP, join ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP, &request, sizeof request) == 0)
        return true;
    return remember(false);
}

bool Socket::setMulticastInterface(uint32_t address)
{
    in_addr a{};
    a.s_addr = htonl(address);
    if (::setsockopt(handle(), IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof a) == 0)
        return true;
    return remember(false);
}

int32_t Socket::sendTo(const void* data, int32_t length, const SocketAddress& destination)
{
    if (length < 0)
        return -1;
    const sockaddr_in sin = toNative(destination);
    // MSG_NOSIGNAL makes a stream whose peer has gone fail with EPIPE instead of ending the
    // process with SIGPIPE.
    const ssize_t sent = ::sendto(handle(), data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sin),
                                  sizeof sin);
    if (sent >= 0)
        return int32_t(sent);
    t_lastError = errno;
    return wouldBlock(t_lastError) ? 0 : -1;
}

int32_t Socket::receiveFrom(void* buffer, int32_t size, SocketAddress& sender)
{
    if (size < 0)
        return -1;
    sockaddr_in sin{};
    socklen_t length = sizeof sin;
    const ssize_t received = ::recvfrom(handle(), buffer, size_t(size), 0, reinterpret_cast<sockaddr*>(&sin), &length);
    if (received < 0) {
        t_lastError = errno;
        // 0 stands for nothing waiting, or a receive timeout that ran out; an empty datagram and
        // the end of a stream give 0 below as well.
        return wouldBlock(t_lastError) ? 0 : -1;
    }
    sender.address = ntohl(sin.sin_addr.s_addr);
    sender.port = ntohs(sin.sin_port);
    return int32_t(received);
}

int32_t Socket::waitReadable(int32_t timeoutMs)
{
    pollfd p{handle(), POLLIN, 0};
    // WAIT_FOREVER becomes poll's -1. Other negative values are raised to 0, which checks once
    // without waiting, as poll would take them for endless too.
    const int timeout = timeoutMs == WAIT_FOREVER ? -1 : std::max(0, timeoutMs);
    int result;
    do {
        result = ::poll(&p, 1, timeout);
    } while (result < 0 && errno == EINTR);
    if (result < 0)
        return remember(-1);
    // poll reports a descriptor that is not open through revents and not as a failure, so errno
    // says nothing here and the matching code is set by hand.
    if (result > 0 && (p.revents & POLLNVAL)) {
        t_lastError = EBADF;
        return -1;
    }
    return result > 0 ? 1 : 0;
}

int32_t Socket::receiveBufferSize() const
{
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(handle(), SOL_SOCKET, SO_RCVBUF, &value, &length) != 0)
        return remember(-1);
    // The system reports twice what was asked for, the other half being its own bookkeeping.
    return value / 2;
}

bool Socket::close()
{
    // The exchange hands the descriptor to exactly one caller. If two copies close at once, the
    // second finds the invalid value and answers true, and the number, which the system may
    // already have given to a new file, is not closed twice.
    const int fd = m_data->handle.exchange(INVALID_NATIVE_SOCKET);
    if (fd == INVALID_NATIVE_SOCKET)
        return true;
    if (::close(fd) == 0)
        return true;
    return remember(false);
}

int selectReadable(std::vector<NativeSocket>& handles, int32_t timeoutMs)
{
    constexpr size_t MAX_WATCHED = 256;
    std::vector<pollfd> watched;
    for (NativeSocket h : handles) {
        if (h < 0)
            return -1;
        // A handle listed twice is polled once. Handles beyond the first 256 distinct ones are not
        // watched and so drop out of the result.
        const bool seen = std::any_of(watched.begin(), watched.end(), [h](const pollfd& p) { return p.fd == h; });
        if (!seen && watched.size() < MAX_WATCHED)
            watched.push_back(pollfd{h, POLLIN, 0});
    }
    const int timeout = timeoutMs == Socket::WAIT_FOREVER ? -1 : std::max(0, timeoutMs);
    int result;
    do {
        result = ::poll(watched.data(), nfds_t(watched.size()), timeout);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        handles.clear();
        return -1;
    }
    std::vector<NativeSocket> readable;
    for (NativeSocket h : handles) {
        auto it = std::find_if(watched.begin(), watched.end(), [h](const pollfd& p) { return p.fd == h; });
        // Errors and hang-ups count as readable: a read will not block then, and it is how the
        // caller learns of them.
        if (it != watched.end() && (it->revents & (POLLIN | POLLERR | POLLHUP)))
            readable.push_back(h);
    }
    handles.swap(readable);
    // Counts distinct descriptors, while the list keeps repeats: {5, 5} with data on 5 returns 1
    // and stays {5, 5}.
    return result;
}

bool isKnownDestination(uint32_t)
{
    return false;
}

} // namespace Tarnix
