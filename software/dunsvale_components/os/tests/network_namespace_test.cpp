// Adapter table and multicast membership against real interfaces: the test re-runs itself
// inside a private user and network namespace with a veth pair, so nothing leaves the machine.
#include "os/network_interfaces.h"
#include "os/socket.h"

#include "network_namespace.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using NetNamespace::insideNamespace;
using NetNamespace::rerunInNamespace;
using NetNamespace::run;

// Packs four octets into one host-order word, the first in the top byte: ip(10, 9, 8, 7) is
// 0x0A090807. Arguments must stay within 0 to 255, or they spill into the neighbouring octet.
constexpr uint32_t ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

// Searches a snapshot taken at the call, so the result follows the table as it is now. -1 means no
// adapter has that name; callers that index with the result assert on it first.
int32_t positionOf(const std::string& name)
{
    const auto table = Tarnix::interfaceSnapshot();
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name)
            return int32_t(i);
    return -1;
}

// The veth link comes up a moment after it is set up.
bool waitUntilUp(int32_t position)
{
    // 100 tries with 20 ms between them bound the wait to roughly two seconds.
    for (int i = 0; i < 100; ++i) {
        if (Tarnix::interfaceIsUp(position))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

const char* const SETUP = "ip link set lo up && ip link set lo multicast on"
                          " && ip link add v0 type veth peer name v1"
                          " && ip addr add 10.9.8.7/24 dev v0 && ip addr add 10.9.7.9/24 dev v1"
                          " && ip link set v0 up && ip link set v1 up"
                          " && ip route add default via 10.9.8.1 dev v0";

TEST(NetworkNamespace, AdapterTableFillsRefreshesAndAppends)
{
    // In the outer process the test ends with this return, so everything below runs only inside
    // the namespace, where SETUP has created the links.
    if (!insideNamespace())
        return rerunInNamespace(SETUP);

    ASSERT_TRUE(Tarnix::initNetworking(false));
    ASSERT_EQ(Tarnix::interfaceCount(), 2); // loopback is left out
    const int32_t v0 = positionOf("v0");
    ASSERT_GE(v0, 0);
    // A copy of the entry, which keeps its values while the table changes further down.
    const auto entry = Tarnix::interfaceSnapshot()[size_t(v0)];
    EXPECT_EQ(entry.adapterId, "v0");
    EXPECT_EQ(Tarnix::interfacePosition(entry.interfaceIndex), v0);
    // An all-zero array would mean the hardware address was never filled in.
    EXPECT_NE(entry.hardwareAddress, (std::array<uint8_t, 6>{}));
    EXPECT_EQ(Tarnix::interfaceAddress(v0), ip(10, 9, 8, 7));
    EXPECT_EQ(Tarnix::interfaceNetmask(v0), ip(255, 255, 255, 0));
    EXPECT_EQ(Tarnix::interfaceGateway(v0), ip(10, 9, 8, 1));
    EXPECT_EQ(Tarnix::interfaceBroadcast(v0), ip(10, 9, 8, 255));
    // SETUP's only default route goes through v0, so v1 has no gateway and reads as 0.
    EXPECT_EQ(Tarnix::interfaceGateway(positionOf("v1")), 0u);
    EXPECT_TRUE(waitUntilUp(v0));
    std::string name;
    ASSERT_TRUE(Tarnix::interfaceDisplayName(v0, name));
    EXPECT_EQ(name, "[10.9.8.7] v0");

    // A changed address shows on the next access; a link taken down reads as down.
    run("ip addr flush dev v0 && ip addr add 10.20.30.40/16 dev v0 && ip link set v1 down");
    // No initNetworking call stands between the change and this read; the accessor itself has to
    // notice it. The /16 also moves the netmask to 255.255.0.0.
    EXPECT_EQ(Tarnix::interfaceAddress(v0), ip(10, 20, 30, 40));
    EXPECT_EQ(Tarnix::interfaceNetmask(v0), ip(255, 255, 0, 0));
    // Removing v0's last address also removed the routes through it, and the commands above add no
    // default route again.
    EXPECT_EQ(Tarnix::interfaceGateway(v0), 0u);
    EXPECT_FALSE(Tarnix::interfaceIsUp(positionOf("v1")));

    // New adapters are appended only on a refresh; positions stay.
    run("ip link add v2 type veth peer name v3");
    // Without a refresh the existing table is kept: the count stays at 2 although v2 and v3 exist
    // by now.
    EXPECT_TRUE(Tarnix::initNetworking(false));
    EXPECT_EQ(Tarnix::interfaceCount(), 2);
    // The refresh appends both ends of the new pair, 2 + 2 = 4.
    EXPECT_TRUE(Tarnix::initNetworking(true));
    EXPECT_EQ(Tarnix::interfaceCount(), 4);
    EXPECT_EQ(positionOf("v0"), v0);
    EXPECT_EQ(Tarnix::interfaceAddress(positionOf("v2")), 0u);
    // A second refresh with nothing new must not append the known adapters again.
    EXPECT_TRUE(Tarnix::initNetworking(true));
    EXPECT_EQ(Tarnix::interfaceCount(), 4);
}

TEST(NetworkNamespace, MulticastBindJoinSendAndDrop)
{
    if (!insideNamespace())
        return rerunInNamespace(SETUP);

    ASSERT_TRUE(Tarnix::initNetworking(false));
    const int32_t v0 = positionOf("v0");
    ASSERT_GE(v0, 0);
    ASSERT_TRUE(waitUntilUp(v0));
    const Tarnix::SocketAddress group(ip(239, 192, 38, 7), 6038);

    Tarnix::Socket rx;
    ASSERT_TRUE(rx.open(false, Tarnix::Socket::OPT_REUSE_ADDRESS | Tarnix::Socket::OPT_NON_BLOCKING));
    // Binding to the group address instead of the wildcard makes Linux deliver only datagrams sent
    // to that group, which keeps rx and other apart on their shared port. The getsockopt below
    // shows that bind also selected v0 for outgoing multicast.
    ASSERT_TRUE(rx.bind(group, v0)) << rx.lastError();
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    getsockname(rx.handle(), reinterpret_cast<sockaddr*>(&bound), &len);
    EXPECT_EQ(ntohl(bound.sin_addr.s_addr), group.address);
    EXPECT_EQ(ntohs(bound.sin_port), 6038);
    in_addr outgoing{};
    // getsockname wrote the length of the socket address here, so it is set again for the smaller
    // in_addr.
    len = sizeof outgoing;
    getsockopt(rx.handle(), IPPROTO_IP, IP_MULTICAST_IF, &outgoing, &len);
    EXPECT_EQ(ntohl(outgoing.s_addr), ip(10, 9, 8, 7));

    ASSERT_TRUE(rx.joinMulticast(group, true, v0)) << rx.lastError();
    EXPECT_NE(run("ip maddr show dev v0").find("239.192.38.7"), std::string::npos);
    EXPECT_NE(run("ss -uln").find("239.192.38.7:6038"), std::string::npos);

    // A socket in another group on the same port sees nothing of ours.
    Tarnix::Socket other;
    ASSERT_TRUE(other.open(false, Tarnix::Socket::OPT_REUSE_ADDRESS | Tarnix::Socket::OPT_NON_BLOCKING));
    ASSERT_TRUE(other.bind(Tarnix::SocketAddress(ip(239, 192, 38, 8), 6038), v0));
    ASSERT_TRUE(other.joinMulticast(Tarnix::SocketAddress(ip(239, 192, 38, 8), 6038), true, v0));

    Tarnix::Socket tx;
    ASSERT_TRUE(tx.open(false, 0));
    // One value serves both options: looping on, and a TTL of 1. rx is joined on the interface tx
    // sends from, so it needs the looped copy, while the TTL keeps the datagram on the link.
    ASSERT_TRUE(tx.setOptions(Tarnix::Socket::OPT_MULTICAST_LOOP | Tarnix::Socket::OPT_MULTICAST_TTL, 1));
    ASSERT_TRUE(tx.setMulticastInterface(ip(10, 9, 8, 7)));
    ASSERT_EQ(tx.sendTo("disc", 4, group), 4);
    ASSERT_EQ(rx.waitReadable(2000), 1);
    char buffer[16];
    Tarnix::SocketAddress from;
    ASSERT_EQ(rx.receiveFrom(buffer, sizeof buffer, from), 4);
    EXPECT_EQ(from.address, ip(10, 9, 8, 7));
    // rx has its copy already, so a short wait is enough to show that other was given none.
    EXPECT_EQ(other.waitReadable(50), 0);

    ASSERT_TRUE(rx.joinMulticast(group, false, v0));
    EXPECT_EQ(run("ip maddr show dev v0").find("239.192.38.7"), std::string::npos);
    EXPECT_FALSE(rx.joinMulticast(group, false, v0)); // not a member any more
    rx.close();
    other.close();
    tx.close();
}

TEST(NetworkNamespace, QtSocketJoinsOnTheInterfaceAddress)
{
    // The extra pair gets no addresses; the last check needs such an interface.
    if (!insideNamespace())
        return rerunInNamespace(std::string(SETUP) + " && ip link add v2 type veth peer name v3");

    // QCoreApplication keeps references to argc and argv, so both are declared before it and
    // outlive it.
    int argc = 1;
    char arg0[] = "test";
    char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    QUdpSocket socket;
    // AnyIPv4 rather than Any, because Qt cannot join an IPv4 group on a socket bound for IPv6.
    ASSERT_TRUE(socket.bind(QHostAddress::AnyIPv4, 6040, QUdpSocket::ShareAddress));
    const QNetworkInterface v0 = QNetworkInterface::interfaceFromName("v0");
    ASSERT_TRUE(v0.isValid());
    EXPECT_TRUE(Tarnix::joinMulticastGroup(socket, QHostAddress("239.192.38.9"), v0));
    EXPECT_NE(run("ip maddr show dev v0").find("239.192.38.9"), std::string::npos);
    // A default-constructed QNetworkInterface is invalid, and the join must refuse it instead of
    // falling back to some other interface.
    EXPECT_FALSE(Tarnix::joinMulticastGroup(socket, QHostAddress("239.192.38.9"), QNetworkInterface()));
    EXPECT_FALSE(Tarnix::joinMulticastGroup(socket, QHostAddress("239.192.38.10"),
                                            QNetworkInterface::interfaceFromName("v2"))); // no IPv4 address
}

} // namespace
