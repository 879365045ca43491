/*
 * Checks IPv4 address formatting, netmask arithmetic and the validation of an address, netmask and
 * gateway taken together. Addresses are built by one helper as host-order words, so expectations
 * read octet by octet. The validation is tested twice: against a hand-written table, and against
 * generated and chosen rows whose answers come from a python3 child process. All rows go to the
 * child at once and its answers come back in the same order, so writing and reading must walk the
 * same vector.
 */
#include "os/socket_address.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Puts the first octet in the top byte, so ipv4(1, 2, 3, 4) is 0x01020304 on every host, whatever
// its byte order.
constexpr uint32_t ipv4(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return (a << 24) | (b << 16) | (c << 8) | d;
}

TEST(SocketAddress, TextsPortsAndClasses)
{
    EXPECT_EQ(Tarnix::SocketAddress(ipv4(192, 168, 1, 20), 6038).toString(true), "192.168.1.20:6038");
    EXPECT_EQ(Tarnix::SocketAddress(ipv4(192, 168, 1, 20), 6038).toString(false), "192.168.1.20");
    // A port outside 0 to 65535 becomes 0. Plain truncation to 16 bits would have turned -1 into
    // 65535, so this row tells the two apart.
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
    // 255 marks a mask whose one bits are not a single run from the top. It cannot be confused
    // with a length, which is at most 32.
    EXPECT_EQ(Tarnix::netmaskPrefixLength(ipv4(255, 0, 255, 0)), 255);
    EXPECT_EQ(Tarnix::netmaskPrefixLength(ipv4(0, 0, 0, 255)), 255);
    EXPECT_EQ(Tarnix::prefixLengthToNetmask(24), ipv4(255, 255, 255, 0));
    // A length above 32 gives the full mask.
    EXPECT_EQ(Tarnix::prefixLengthToNetmask(40), 0xFFFFFFFFu);
    EXPECT_EQ(Tarnix::prefixLengthToNetmask(0), 0u);
    EXPECT_EQ(Tarnix::prefixLengthToNetmask(1), ipv4(128, 0, 0, 0));
    // Every valid length survives the way to a mask and back, including 0 and 32, where a plain
    // 32-bit shift would go wrong at one end.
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
        // The gateway is passed by reference and may be rewritten; this is the value expected
        // after the call.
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
        // The first call may have replaced the gateway, so it is restored before the call that
        // passes no place for the problem bits.
        gateway = c.gateway;
        EXPECT_EQ(Tarnix::checkIpv4Settings(c.address, netmask, gateway, nullptr), c.ok);
    }
}

// Python's ipaddress decides each row on its own terms: whether the mask is
// a contiguous prefix it accepts as a netmask, the subnet's network and
// broadcast addresses, and whether the gateway lies in the subnet.
const char *const IpaddressOracle = R"(
import ipaddress, sys
for line in sys.stdin:
    a, m, g = (int(v) for v in line.split())
    address, gateway = ipaddress.IPv4Address(a), ipaddress.IPv4Address(g)
    def say(ok, bits, gw):
        print(int(ok), bits, gw)
    if int(address) == 0:
        say(False, 0x01, g); continue
    if address.is_loopback:
        say(False, 0x02, g); continue
    try:
        net = ipaddress.IPv4Network((a, str(ipaddress.IPv4Address(m))), strict=False)
        # A mask such as 0.0.0.255 is taken as a host mask: not a netmask.
        if int(net.netmask) != m or net.prefixlen in (0, 32):
            net = None
    except ValueError:
        net = None
    if net is None:
        say(False, 0x04, g); continue
    if address == net.network_address:
        say(False, 0x08, g); continue
    if address == net.broadcast_address:
        say(False, 0x10, g); continue
    if int(gateway) == 0:
        say(True, 0, g); continue
    if gateway not in net:
        say(True, 0, a); continue
    if gateway in (net.network_address, net.broadcast_address):
        say(False, 0x20, g); continue
    say(True, 0, g)
)";

TEST(SocketAddress, CheckIpv4SettingsAgreesWithPythonsIpaddress)
{
    struct Row
    {
        uint32_t address, netmask, gateway;
    };
    std::vector<Row> rows;
    // Masks the existing table leaves out: the edges of the prefix range,
    // point-to-point /31, host masks and other holes.
    const uint32_t masks[] = {ipv4(128, 0, 0, 0),     ipv4(255, 255, 255, 254), ipv4(255, 255, 255, 252),
                              ipv4(255, 255, 0, 255), ipv4(0, 0, 0, 255),       ipv4(0, 255, 255, 255),
                              ipv4(255, 254, 0, 0),   ipv4(255, 255, 240, 0),   ipv4(255, 255, 255, 128),
                              ipv4(254, 255, 255, 0)};
    // A fixed seed and wrapping 32-bit arithmetic give the same rows on every run, so a failing
    // row can be reproduced.
    uint32_t seed = 0x9E3779B9u;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (const uint32_t mask : masks) {
        // Clearing bit 30 and setting bits 27 and 25 keeps the first octet from being 0 or 127.
        // Otherwise a row could end at the zero or loopback check and never reach its mask.
        const uint32_t address = (next() & 0xBFFFFFFFu) | 0x0A000000u;
        const uint32_t network = address & mask;
        // A host of the subnet, its network and broadcast as gateways, and one outside.
        rows.push_back({address, mask, network | (next() & ~mask)});
        rows.push_back({address, mask, network});
        // Setting all host bits gives the broadcast address.
        rows.push_back({address, mask, network | ~mask});
        // Flipping the top bit leaves the subnet for every mask here that is a real netmask, since
        // those all have that bit set: 10.x becomes 138.x.
        rows.push_back({address, mask, address ^ 0x80000000u});
    }
    // Addresses at the subnet's own ends and the reserved ones.
    const uint32_t m20 = ipv4(255, 255, 240, 0);
    for (const uint32_t address : {ipv4(172, 16, 16, 0), ipv4(172, 16, 31, 255), ipv4(172, 16, 31, 254),
                                   ipv4(127, 255, 255, 255), ipv4(128, 0, 0, 1), ipv4(0, 0, 0, 1),
                                   ipv4(255, 255, 255, 254), ipv4(10, 0, 0, 1)})
        rows.push_back({address, m20, ipv4(172, 16, 16, 1)});
    // Ten masks with four rows each, plus these eight, make 48.
    ASSERT_GE(rows.size(), 40u);

    std::ostringstream input;
    for (const Row& r : rows)
        input << r.address << ' ' << r.netmask << ' ' << r.gateway << '\n';
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(IpaddressOracle)});
    ASSERT_TRUE(python.waitForStarted(10000)) << "python3 is needed";
    python.write(QByteArray::fromStdString(input.str()));
    // The script reads until its input ends; without this it would keep waiting and the wait below
    // would time out.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::istringstream answers(python.readAllStandardOutput().toStdString());
    size_t agreed = 0;
    for (const Row& r : rows) {
        int ok = -1;
        uint32_t problems = 0, gatewayAfter = 0;
        // Answers are matched to rows by position alone, so one that is missing or unreadable ends
        // the test here.
        ASSERT_TRUE(answers >> ok >> problems >> gatewayAfter);
        SCOPED_TRACE(Tarnix::ipv4ToString(r.address) + " mask " + Tarnix::ipv4ToString(r.netmask) + " gw " +
                     Tarnix::ipv4ToString(r.gateway));
        uint32_t netmask = r.netmask, gateway = r.gateway, found = 0;
        EXPECT_EQ(Tarnix::checkIpv4Settings(r.address, netmask, gateway, &found), ok == 1);
        EXPECT_EQ(found, problems);
        EXPECT_EQ(gateway, gatewayAfter);
        agreed += found == problems && gateway == gatewayAfter;
    }
    EXPECT_EQ(agreed, rows.size());
}

} // namespace
