#pragma once

// What the cloud service knows of a device, as the controller network reports
// it: a flag set carried in QVariants.

#include <QFlags>
#include <QMetaType>

struct NodeInfo;

namespace Cloud {

enum DeviceStatusFlag : quint32 {
    HasCloudDeviceId = 0x1,
    CloudLinkUp = 0x2,
    CloudStateSet = 0x4,
    CloudConnected = 0x8,
};
Q_DECLARE_FLAGS(DeviceStatus, DeviceStatusFlag)

// The node's status bits (NodeInfo::cloudState).
DeviceStatus deviceStatusOf(const NodeInfo &info);
// Registers the type under the name "Cloud::DeviceStatus"; once is enough.
void registerDeviceStatusMetaType();

} // namespace Cloud

Q_DECLARE_OPERATORS_FOR_FLAGS(Cloud::DeviceStatus)
Q_DECLARE_METATYPE(Cloud::DeviceStatus)
