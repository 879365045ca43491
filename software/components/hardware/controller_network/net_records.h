#pragma once

// The records that controller network messages carry, apart from the
// messages themselves.

#include "hardware/device_records.h"
#include "tarnix_core/util/software_version.h"

#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <vector>

// Rights of a controller's user account or of its guest access.
namespace SecurityGroups {
constexpr uint32_t STATUS = 0x1;
constexpr uint32_t CONTROL = 0x2;
constexpr uint32_t ADMIN = 0x4;
} // namespace SecurityGroups

using LoginDigest = std::array<uint8_t, 32>;

// A controller bus: the device type that carries it and its number.
struct NodeBus
{
    uint8_t deviceType = 255;
    uint8_t number = 0;

    bool operator==(const NodeBus &o) const { return deviceType == o.deviceType && number == o.number; }
    bool operator!=(const NodeBus &o) const { return !(*this == o); }
    bool operator<(const NodeBus &o) const
    {
        return deviceType != o.deviceType ? deviceType < o.deviceType : number < o.number;
    }
};

struct NodeUser
{
    QString name;
    uint32_t groups = 0;

    bool operator==(const NodeUser &o) const { return name == o.name && groups == o.groups; }
};

// A controller's configuration report.
struct NodeConfig
{
    static constexpr uint32_t FLAG_DHCP = 0x1;
    static constexpr uint32_t FLAG_WATCHDOG = 0x2;
    static constexpr uint32_t FLAG_SNTP = 0x8;

    uint32_t flags = 0;
    uint32_t patchCapacity = 0;
    uint64_t opaqueWordA = 0;
    uint8_t opaqueByteA = 0;
    uint8_t opaqueByteB = 0;
    int16_t utcOffsetMinutes = 0;
    int64_t clockSeconds = 0;
    uint32_t gateway = 0;
    uint8_t logLevel = 2;
    uint32_t extraSetting = 0;
    uint32_t sntpServer = 0;
    uint32_t sntpInterval = 0;
    uint32_t dnsServer1 = 0;
    uint32_t dnsServer2 = 0;
    QUuid uuid;
    QString name;
    uint32_t opaqueValueA = 0;
    uint64_t opaqueWordB = 0;
    uint32_t guestGroups = 0;
    uint64_t opaqueValueB = 0;
    std::vector<NodeBus> buses;
    std::vector<NodeUser> users;

    bool operator==(const NodeConfig &o) const;
    bool operator!=(const NodeConfig &o) const { return !(*this == o); }
};

// What a directly connected node says of itself.
struct NodeIdentity
{
    uint8_t deviceType = 0;
    uint8_t variant = 0;
    QString serial;
    SoftwareVersion version;
    uint16_t prefixLength = 0;
    uint16_t httpPort = 0;
    uint16_t httpsPort = 0;
    int32_t revision = 1;
    bool initialised = true;
};

// The network settings block that a controller is sent.
struct NodeNetworkConfig
{
    // Set while the network fields are untouched.
    static constexpr uint32_t FLAG_UNTOUCHED = 0x40000;

    uint32_t flags = 0;
    uint32_t address = 0;
    uint32_t netmask = 0;
    uint32_t gateway = 0;
    uint8_t logLevel = 0;
    uint32_t extraSetting = 0;
    uint32_t sntpServer = 0;
    uint32_t sntpInterval = 0;
    uint16_t httpPort = 0;
    uint16_t httpsPort = 0;
    uint32_t dnsServer1 = 0;
    uint32_t dnsServer2 = 0;
    uint32_t reservedA = 0;
    uint32_t reservedB = 0;

    bool operator==(const NodeNetworkConfig &o) const;
    bool operator!=(const NodeNetworkConfig &o) const { return !(*this == o); }
};
