#include "os/socket_address.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t ipv4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

TEST(SocketAddress, TextsPortsAndClasses)
{
    EXPECT_EQ(Tarnix::SocketAddress(ipv4(192, 168, 1, 20), 6038).toString(true), "192.168.1.20:6038");
    EXPECT_EQ(Tarnix::SocketAddress(ipv4(192, 168, 1, 20), 6038).toString(false), "192.168.1.20");
    EXPECT_EQ(Tarnix::SocketAddress(ipv4(10, 0, 0, 1), -1).toString(true), "10.0.0.1:0");
    EXPECT_EQ(Tarnix::SocketAddress(ipv4(10, 0, 0, 1), 65535).port, 65535);
    EXPECT_EQ(Tarnix::SocketAddress(ipv4(10, 0, 0, 1), 65536).port, 0);
    EXPECT_EQ(Tarnix::ipv4ToString(ipv4(255, 0, 127, 1)), "255.0.127.1");

    Tarnix::SocketAddress a(ipv4(1, 2, 3, 4), 0x1234);
    const uint32_t net = a.networkAddress();
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&net)[0], 1);
    const uint16_t port = a.networkPort();
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&port)[0], 0x12);
    a.clear();
    EXPECT_EQ(a, Tarnix::SocketAddress());

    EXPECT_TRUE(Tarnix::SocketAddress(ipv4(224, 0, 0, 0), 0).isMulticast());
    EXPECT_TRUE(Tarnix::SocketAddress(ipv4(239, 255, 255, 255), 0).isMulticast());
    EXPECT_FALSE(Tarnix::SocketAddress(ipv4(223, 255, 255, 255), 0).isMulticast());
    EXPECT_FALSE(Tarnix::SocketAddress(ipv4(240, 0, 0, 0), 0).isMulticast());
}

TEST(SocketAddress, MaskArithmetic)
{
    EXPECT_EQ(Tarnix::netmaskPrefixLength(ipv4(255, 255, 255, 0)), 24);
    EXPECT_EQ(Tarnix::netmaskPrefixLength(0), 0);
    EXPECT_EQ(Tarnix::netmaskPrefixLength(0xFFFFFFFFu), 32);
    EXPECT_EQ(Tarnix::netmaskPrefixLength(ipv4(128, 0, 0, 0)), 1);
    EXPECT_EQ(Tarnix::netmaskPrefixLength(ipv4(255, 0, 255, 0)), 255);
    EXPECT_EQ(Tarnix::netmaskPrefixLength(ipv4(0, 0, 0, 255)), 255);
    EXPECT_EQ(Tarnix::prefixLengthToNetmask(24), ipv4(255, 255, 255, 0));
    EXPECT_EQ(Tarnix::prefixLengthToNetmask(40), 0xFFFFFFFFu);
    EXPECT_EQ(Tarnix::prefixLengthToNetmask(0), 0u);
    EXPECT_EQ(Tarnix::prefixLengthToNetmask(1), ipv4(128, 0, 0, 0));
    for (uint8_t n = 0; n <= 32; ++n)
        EXPECT_EQ(Tarnix::netmaskPrefixLength(Tarnix::prefixLengthToNetmask(n)), n);

    EXPECT_EQ(Tarnix::classfulHostPart(ipv4(10, 1, 2, 3)), ipv4(0, 1, 2, 3));
    EXPECT_EQ(Tarnix::classfulHostPart(ipv4(172, 16, 1, 2)), ipv4(0, 0, 1, 2));
    EXPECT_EQ(Tarnix::classfulHostPart(ipv4(192, 168, 1, 2)), ipv4(0, 0, 0, 2));
    EXPECT_EQ(Tarnix::classfulHostPart(ipv4(224, 0, 0, 1)), ipv4(224, 0, 0, 1));
}

TEST(SocketAddress, CheckIpv4Settings)
{
    struct Case
    {
        uint32_t address, netmask, gateway;
        bool ok;
        uint32_t problems;
        uint32_t gatewayAfter;
    };
    const uint32_t m24 = ipv4(255, 255, 255, 0);
    const Case cases[] = {
        {0, m24, 0, false, 0x01, 0},
        {ipv4(127, 0, 0, 5), m24, 0, false, 0x02, 0},
        {ipv4(192, 168, 1, 20), 0, 0, false, 0x04, 0},
        {ipv4(192, 168, 1, 20), 0xFFFFFFFFu, 0, false, 0x04, 0},
        {ipv4(192, 168, 1, 20), ipv4(255, 0, 255, 0), 0, false, 0x04, 0},
        {ipv4(192, 168, 1, 0), m24, 0, false, 0x08, 0},
        {ipv4(192, 168, 1, 255), m24, 0, false, 0x10, 0},
        {ipv4(192, 168, 1, 20), m24, 0, true, 0, 0},
        {ipv4(192, 168, 1, 20), m24, ipv4(10, 0, 0, 1), true, 0, ipv4(192, 168, 1, 20)},
        {ipv4(192, 168, 1, 20), m24, ipv4(192, 168, 1, 255), false, 0x20, ipv4(192, 168, 1, 255)},
        {ipv4(192, 168, 1, 20), m24, ipv4(192, 168, 1, 0), false, 0x20, ipv4(192, 168, 1, 0)},
        {ipv4(192, 168, 1, 20), m24, ipv4(192, 168, 1, 1), true, 0, ipv4(192, 168, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Tarnix::ipv4ToString(c.address) + " gw " + Tarnix::ipv4ToString(c.gateway));
        uint32_t netmask = c.netmask;
        uint32_t gateway = c.gateway;
        uint32_t problems = 0x100; // bits already set stay
        EXPECT_EQ(Tarnix::checkIpv4Settings(c.address, netmask, gateway, &problems), c.ok);
        EXPECT_EQ(problems, 0x100 | c.problems);
        EXPECT_EQ(gateway, c.gatewayAfter);
        EXPECT_EQ(netmask, c.netmask);
        gateway = c.gateway;
        EXPECT_EQ(Tarnix::checkIpv4Settings(c.address, netmask, gateway, nullptr), c.ok);
    }
}

} // namespace
