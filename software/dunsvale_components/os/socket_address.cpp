/*
 * Converts IPv4 addresses and netmasks between number, text and prefix length, and checks settings
 * entered by a user. The arithmetic works in host byte order, with the first octet in the top
 * byte; only networkAddress() and networkPort() swap for the system calls.
 */
#include "os/socket_address.h"

#include <arpa/inet.h>

#include <cstdio>

namespace Tarnix {

uint32_t SocketAddress::networkAddress() const
{
    return htonl(address);
}

uint16_t SocketAddress::networkPort() const
{
    return htons(port);
}

std::string SocketAddress::toString(bool withPort) const
{
    std::string text = ipv4ToString(address);
    if (withPort)
        text += ':' + std::to_string(port);
    return text;
}

std::string ipv4ToString(uint32_t a)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d.%d.%d.%d", int(a >> 24), int((a >> 16) & 0xFF), int((a >> 8) & 0xFF),
                  int(a & 0xFF));
    return buffer;
}

uint8_t netmaskPrefixLength(uint32_t mask)
{
    if (mask == 0)
        return 0;
    // For 0xFFFFFF00 the lowest set bit is 0x100; the sum wraps to 0 and 8 trailing zeros give 32
    // - 8 = 24. For 0xFF00FF00 the sum is 0xFF010000, so the answer is 255, no valid prefix.
    const uint32_t lowest = mask & (~mask + 1);
    // Contiguous leading ones: adding the lowest set bit carries out of the top.
    if (mask + lowest != 0)
        return 255;
    return static_cast<uint8_t>(32 - __builtin_ctz(mask));
}

uint32_t prefixLengthToNetmask(uint8_t length)
{
    // Lengths 0 and 32 are handled apart, since shifting a 32-bit value by 32 is undefined.
    if (length >= 32)
        return 0xFFFFFFFFu;
    if (length == 0)
        return 0;
    return 0xFFFFFFFFu << (32 - length);
}

uint32_t classfulHostPart(uint32_t address)
{
    if ((address & 0x80000000u) == 0)
        return address & 0x00FFFFFFu;
    if ((address & 0xC0000000u) == 0x80000000u)
        return address & 0x0000FFFFu;
    if ((address & 0xE0000000u) == 0xC0000000u)
        return address & 0x000000FFu;
    return address;
}

bool checkIpv4Settings(uint32_t address, uint32_t& netmask, uint32_t& gateway, uint32_t* problems)
{
    auto fail = [problems](uint32_t bit) {
        if (problems)
            *problems |= bit;
        return false;
    };
    if (address == 0)
        return fail(IPV4_ADDRESS_ZERO);
    if ((address >> 24) == 127)
        return fail(IPV4_ADDRESS_LOOPBACK);
    if (netmask == 0 || netmask == 0xFFFFFFFFu || netmaskPrefixLength(netmask) == 255)
        return fail(IPV4_NETMASK_INVALID);
    const uint32_t host = address & ~netmask;
    if (host == 0)
        return fail(IPV4_ADDRESS_IS_NETWORK);
    if (host == ~netmask)
        return fail(IPV4_ADDRESS_IS_BROADCAST);
    // 0 means that no gateway is set, which is valid.
    if (gateway == 0)
        return true;
    if ((gateway & netmask) != (address & netmask)) {
        gateway = address;
        return true;
    }
    const uint32_t gatewayHost = gateway & ~netmask;
    if (gatewayHost == 0 || gatewayHost == ~netmask)
        return fail(IPV4_GATEWAY_INVALID);
    return true;
}

} // namespace Tarnix
