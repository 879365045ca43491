#include "agent/remote_device_params.h"

namespace Cirrow {

UpdateRemoteDeviceParams::UpdateRemoteDeviceParams(const UpdateRemoteDeviceParams &other)
    : devices_unset_(other.devices_unset_), devices_(other.devices_),
      status_(other.status_ ? other.status_->clone() : nullptr)
{}

UpdateRemoteDeviceParams &UpdateRemoteDeviceParams::operator=(const UpdateRemoteDeviceParams &other)
{
    if (this == &other)
        return *this;
    devices_unset_ = other.devices_unset_;
    devices_ = other.devices_;
    status_.reset(other.status_ ? other.status_->clone() : nullptr);
    return *this;
}

void UpdateRemoteDeviceParams::set_devices_params(
    const std::vector<RemoteDeviceDiscoveredDeviceParams> &devices)
{
    devices_ = devices;
    devices_unset_ = false;
}

void UpdateRemoteDeviceParams::set_status_params(const RemoteDeviceStatusParams &status)
{
    status_.reset(status.clone());
}

} // namespace Cirrow
