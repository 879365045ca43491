#pragma once

// What the node controller knows of one controller or remote device.

#include "hardware/controller_network/net_records.h"

#include "lx_objects/value_records.h"
#include "tarnix_core/util/software_version.h"

#include <QMetaType>
#include <QNetworkAddressEntry>
#include <QString>
#include <QUrl>

#include <cstdint>

// A node's data as the cloud service reports it.
struct CloudNodeInfo
{
    QString siteId;
    QString deviceId;
    QString deviceName;
    uint8_t online = 0;
    // The node's own connection to the cloud service, 0-3.
    int32_t cloudStatus = 0;
    int64_t lastCloudReport = 0;
    int32_t cloudPermissions = -1;
};

struct NodeInfo
{
    enum Flag : uint32_t {
        NODE_OFF_SUBNET = 0x001,
        NODE_INCOMPATIBLE = 0x002,
        NODE_CONNECTING = 0x004,
        NODE_CONNECTED = 0x008,
        NODE_UPLOADING = 0x010,
        NODE_DOWNLOADING = 0x020,
        NODE_SELECT_PENDING = 0x040,
        NODE_REMOTE_DEVICE = 0x080,
        NODE_DIRECT = 0x100,
        NODE_UNINITIALISED = 0x200,
    };

    uint32_t flags = 0;
    SoftwareVersion version;
    uint8_t deviceType = 255;
    uint8_t variant = 0;
    int32_t revision = 0;
    QNetworkAddressEntry reportedAddress;
    QNetworkAddressEntry address;
    QString host;
    uint16_t wheelCount = 0;
    uint16_t port = 0;
    uint16_t httpPort = 0;
    uint16_t httpsPort = 0;
    int32_t interfaceIndex = -1;
    int64_t lastSeen = 0;
    int64_t lastConfigTime = 0;
    NodeConfig config;
    CloudNodeInfo cloud;
    RemoteDeviceSettings remoteSettings;

    // Reachable: an address, on the subnet, with compatible firmware. Usable: reachable and connected.
    bool isReachable() const;
    bool isUsable() const;
    QUrl webInterfaceUrl() const;
    // Bits: 0 known to the cloud, 1 online there, 2 a cloud connection state, 3 that state is 3.
    int cloudState() const;
};

Q_DECLARE_METATYPE(NodeKey)
