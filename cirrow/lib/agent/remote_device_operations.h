#pragma once

#include "agent/operation_payload.h"
#include "agent/reported_objects.h"

#include <map>

namespace Cirrow {

const char *remote_device_type_to_string(int32_t type);
rapidjson::Value remote_device_type_json_value(int32_t type, DeviceStatus::JsonAllocator &allocator);
rapidjson::Value remote_device_firmware_json_value(const RemoteDeviceFirmwareParams &firmware,
                                                   DeviceStatus::JsonAllocator &allocator);

namespace DeviceStatus {

class SetRemoteDevicesOperation
    : public ListSetOperation<SetRemoteDevicesOperation, std::map<uint32_t, SetRemoteDeviceParams>>
{
public:
    static const OperationType TYPE;
    using ListSetOperation::ListSetOperation;
    rapidjson::Document payload() const override;
};

class SetUnjoinedRemoteDevicesOperation
    : public ListSetOperation<SetUnjoinedRemoteDevicesOperation,
                              std::map<uint32_t, SetUnjoinedRemoteDeviceParams>>
{
public:
    static const OperationType TYPE;
    using ListSetOperation::ListSetOperation;
    rapidjson::Document payload() const override;
};

} // namespace DeviceStatus
} // namespace Cirrow
