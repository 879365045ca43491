#include "orbisk/cloud/cloud_device_status.h"

#include "hardware/controller_network/node_info.h"

namespace Cloud {

DeviceStatus deviceStatusOf(const NodeInfo &info)
{
    return DeviceStatus(QFlag(info.cloudState() & 0xF));
}

void registerDeviceStatusMetaType()
{
    static const int registered = qRegisterMetaType<DeviceStatus>("Cloud::DeviceStatus");
    Q_UNUSED(registered);
}

} // namespace Cloud
