#pragma once

#include <cstdint>
#include <string>

namespace Tarnix {

// IPv4 address and port, both in host byte order (first octet in the top byte).
struct SocketAddress
{
    SocketAddress() = default;
    SocketAddress(uint32_t address, int32_t port) : port(static_cast<uint16_t>(port == -1 ? 0 : port)), address(address) {}

    void clear()
    {
        port = 0;
        address = 0;
    }
    uint32_t networkAddress() const;
    uint16_t networkPort() const;
    bool isMulticast() const { return (address & 0xF0000000u) == 0xE0000000u; }
    std::string toString(bool withPort) const;

    bool operator==(const SocketAddress& o) const { return port == o.port && address == o.address; }

    uint16_t port = 0;
    uint32_t address = 0;
};

std::string ipv4ToString(uint32_t address);
uint8_t netmaskPrefixLength(uint32_t mask);
uint32_t prefixLengthToNetmask(uint8_t length);
uint32_t classfulHostPart(uint32_t address);

// Problems of user-entered IPv4 settings, ORed into checkIpv4Settings' problems.
enum Ipv4Problem : uint32_t {
    IPV4_ADDRESS_ZERO = 0x01,
    IPV4_ADDRESS_LOOPBACK = 0x02,
    IPV4_NETMASK_INVALID = 0x04,
    IPV4_ADDRESS_IS_NETWORK = 0x08,
    IPV4_ADDRESS_IS_BROADCAST = 0x10,
    IPV4_GATEWAY_INVALID = 0x20,
};

// Stops at the first problem. A gateway outside the subnet is replaced by the address itself.
bool checkIpv4Settings(uint32_t address, uint32_t& netmask, uint32_t& gateway, uint32_t* problems);

} // namespace Tarnix
