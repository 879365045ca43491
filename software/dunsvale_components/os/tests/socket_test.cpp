/*
 * Exercises the socket wrapper, the readiness wait over several handles and the adapter table's
 * handling of bad positions. The datagram tests share a fixture with a bound, non-blocking
 * receiver and an unbound sender, and all their traffic stays on loopback. The option tests ask
 * the system through the raw handle, so they check what really took effect and not what the
 * wrapper remembers.
 */
#include "os/network_interfaces.h"
#include "os/socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>

namespace {

constexpr uint32_t LOOPBACK = 0x7F000001u;

// Asks the system for the local port, in host order. This is how a port chosen by the system
// becomes known.
uint16_t boundPort(const Tarnix::Socket& s)
{
    sockaddr_in sin{};
    socklen_t len = sizeof sin;
    getsockname(s.handle(), reinterpret_cast<sockaddr*>(&sin), &len);
    return ntohs(sin.sin_port);
}

int intOption(const Tarnix::Socket& s, int level, int name)
{
    // Starts at -1 so that a failed query does not read as an option that is off.
    int value = -1;
    socklen_t len = sizeof value;
    getsockopt(s.handle(), level, name, &value, &len);
    return value;
}

// gtest builds a fresh pair for each test. A failed assertion in SetUp skips the test's body, so
// the bodies can rely on both sockets being open.
struct UdpPair : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(receiver.open(false, Tarnix::Socket::OPT_NON_BLOCKING));
        // Port 0 lets the system pick a free one, so runs side by side do not collide. The target
        // below can be read only after this bind.
        ASSERT_TRUE(receiver.bind(Tarnix::SocketAddress(LOOPBACK, 0), -1));
        ASSERT_TRUE(sender.open(false, 0));
        target = Tarnix::SocketAddress(LOOPBACK, boundPort(receiver));
    }
    void TearDown() override
    {
        receiver.close();
        sender.close();
    }
    Tarnix::Socket receiver;
    Tarnix::Socket sender;
    Tarnix::SocketAddress target;
};

TEST_F(UdpPair, NonBlockingReceiveSendAndWait)
{
    char buffer[64];
    Tarnix::SocketAddress from(0x01020304u, 99);
    // With nothing to read, a non-blocking receive returns 0 instead of an error, and lastError()
    // then tells the reason, as the end of this test shows.
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof buffer, from), 0);
    EXPECT_EQ(from, Tarnix::SocketAddress(0x01020304u, 99)); // untouched
    EXPECT_EQ(receiver.waitReadable(20), 0);

    EXPECT_EQ(sender.sendTo("hello", 5, target), 5);
    EXPECT_EQ(receiver.waitReadable(2000), 1);
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof buffer, from), 5);
    EXPECT_EQ(std::memcmp(buffer, "hello", 5), 0);
    EXPECT_EQ(from.address, LOOPBACK);
    // The sender was never bound; the system gave it a port at its first send.
    EXPECT_EQ(from.port, boundPort(sender));

    // Nothing left: would block again.
    EXPECT_EQ(receiver.receiveFrom(buffer, sizeof buffer, from), 0);
    EXPECT_EQ(receiver.lastError(), EAGAIN);
}

TEST_F(UdpPair, SelectReadableKeepsReadableHandlesInOrder)
{
    Tarnix::Socket idle;
    ASSERT_TRUE(idle.open(false, 0));
    ASSERT_TRUE(idle.bind(Tarnix::SocketAddress(LOOPBACK, 0), -1));
    ASSERT_EQ(sender.sendTo("x", 1, target), 1);

    std::vector<Tarnix::NativeSocket> handles = {idle.handle(), receiver.handle(), idle.handle(), receiver.handle()};
    // The result counts ready sockets, here one, while the list keeps every entry that names it.
    // The four entries shrink to the receiver's two, in their old order.
    EXPECT_EQ(Tarnix::selectReadable(handles, 2000), 1);
    EXPECT_EQ(handles, std::vector<Tarnix::NativeSocket>({receiver.handle(), receiver.handle()}));

    handles = {idle.handle()};
    EXPECT_EQ(Tarnix::selectReadable(handles, 10), 0);
    EXPECT_TRUE(handles.empty());

    // An invalid handle fails the whole call, although the receiver still holds its unread
    // datagram. The time check makes sure that the endless timeout was not entered.
    handles = {receiver.handle(), Tarnix::INVALID_NATIVE_SOCKET};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Tarnix::selectReadable(handles, Tarnix::Socket::WAIT_FOREVER), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    handles.clear();
    // An empty list counts as nothing ready, not as a failure.
    EXPECT_EQ(Tarnix::selectReadable(handles, 10), 0);
    idle.close();
}

TEST(Socket, CopiesShareTheHandleAndCloseOnce)
{
    Tarnix::Socket a;
    EXPECT_FALSE(a.isOpen());
    EXPECT_TRUE(a.close()); // closed already
    ASSERT_TRUE(a.open(false, 0));
    Tarnix::Socket b = a;
    EXPECT_EQ(b.handle(), a.handle());
    // Kept as a plain number, because after the close the wrapper no longer gives it out. fcntl
    // then shows that the descriptor itself is gone, not just marked closed.
    const int fd = a.handle();
    EXPECT_TRUE(b.close());
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
    EXPECT_TRUE(a.close());

    char buffer[4];
    Tarnix::SocketAddress from;
    EXPECT_EQ(a.receiveFrom(buffer, sizeof buffer, from), -1);
    EXPECT_EQ(a.lastError(), EBADF);
    EXPECT_EQ(a.sendTo("x", 1, Tarnix::SocketAddress(LOOPBACK, 9)), -1);
}

TEST(Socket, OptionsReachTheSystemInOrder)
{
    Tarnix::Socket udp;
    ASSERT_TRUE(udp.open(false, Tarnix::Socket::OPT_BROADCAST | Tarnix::Socket::OPT_REUSE_ADDRESS |
                                    Tarnix::Socket::OPT_NON_BLOCKING));
    EXPECT_EQ(intOption(udp, SOL_SOCKET, SO_BROADCAST), 1);
    EXPECT_EQ(intOption(udp, SOL_SOCKET, SO_REUSEADDR), 1);
    EXPECT_TRUE(fcntl(udp.handle(), F_GETFL) & O_NONBLOCK);
    // The one value argument applies to every option named in the call; here it is the TTL itself.
    EXPECT_TRUE(udp.setOptions(Tarnix::Socket::OPT_MULTICAST_TTL, 4));
    EXPECT_EQ(intOption(udp, IPPROTO_IP, IP_MULTICAST_TTL), 4);
    // Milliseconds, split for the system's timeval: 1500 becomes 1 s and 500000 µs.
    EXPECT_TRUE(udp.setOptions(Tarnix::Socket::OPT_RECEIVE_TIMEOUT | Tarnix::Socket::OPT_SEND_TIMEOUT, 1500));
    timeval tv{};
    socklen_t len = sizeof tv;
    getsockopt(udp.handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, &len);
    EXPECT_EQ(tv.tv_sec, 1);
    EXPECT_EQ(tv.tv_usec, 500000);
    // TCP no-delay on a datagram socket is refused, and the keep-alive after it is not set.
    EXPECT_FALSE(udp.setOptions(Tarnix::Socket::OPT_TCP_NO_DELAY | Tarnix::Socket::OPT_KEEP_ALIVE, 1));
    EXPECT_EQ(intOption(udp, SOL_SOCKET, SO_KEEPALIVE), 0);
    // With the value 0 the named options are switched off, both in one call.
    EXPECT_TRUE(udp.setOptions(Tarnix::Socket::OPT_NON_BLOCKING | Tarnix::Socket::OPT_BROADCAST, 0));
    EXPECT_FALSE(fcntl(udp.handle(), F_GETFL) & O_NONBLOCK);
    EXPECT_EQ(intOption(udp, SOL_SOCKET, SO_BROADCAST), 0);
    udp.close();

    Tarnix::Socket tcp;
    ASSERT_TRUE(tcp.open(true, Tarnix::Socket::OPT_TCP_NO_DELAY));
    EXPECT_NE(intOption(tcp, IPPROTO_TCP, TCP_NODELAY), 0);
    // For keep-alive a non-zero value switches it on and is also the idle time in seconds before
    // the first probe; the probe interval stays at 1.
    EXPECT_TRUE(tcp.setOptions(Tarnix::Socket::OPT_KEEP_ALIVE, 7));
    EXPECT_EQ(intOption(tcp, SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(intOption(tcp, IPPROTO_TCP, TCP_KEEPIDLE), 7);
    EXPECT_EQ(intOption(tcp, IPPROTO_TCP, TCP_KEEPINTVL), 1);
    EXPECT_TRUE(tcp.setOptions(Tarnix::Socket::OPT_KEEP_ALIVE, 0));
    EXPECT_EQ(intOption(tcp, SOL_SOCKET, SO_KEEPALIVE), 0);
    tcp.close();
}

TEST(AdapterTable, PositionsOutsideTheTable)
{
    EXPECT_TRUE(Tarnix::initNetworking(false));
    // Valid positions run from 0 to count - 1, so the count itself is the first one outside.
    const int32_t beyond = Tarnix::interfaceCount();
    std::string text = "unchanged";
    EXPECT_FALSE(Tarnix::interfaceDisplayName(beyond, text));
    EXPECT_FALSE(Tarnix::interfaceDisplayName(-1, text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(Tarnix::interfaceAddress(beyond), 0u);
    EXPECT_EQ(Tarnix::interfaceBroadcast(-1), 0u);
    EXPECT_FALSE(Tarnix::interfaceIsUp(beyond));
    EXPECT_EQ(Tarnix::interfacePosition(-12345), -1);
    EXPECT_FALSE(Tarnix::isKnownDestination(LOOPBACK));
}

} // namespace
