#include "agent/remote_device_operations.h"

namespace Cirrow {

const char *remote_device_type_to_string(int32_t type)
{
    static const char *const kTypes[] = {"TEM 08", "TEM 80", "TEM 44", "TEM A", "TEM D", "WUD",
                                         "WUX",    "WVK 10", "WVK 20", "ZUN 5", "ZUN 8"};
    return DeviceStatus::enum_text(type, kTypes);
}

rapidjson::Value remote_device_type_json_value(int32_t type, DeviceStatus::JsonAllocator &allocator)
{
    return rapidjson::Value(remote_device_type_to_string(type), allocator);
}

rapidjson::Value remote_device_firmware_json_value(const RemoteDeviceFirmwareParams &firmware,
                                                   DeviceStatus::JsonAllocator &allocator)
{
    rapidjson::Value object(rapidjson::kObjectType);
    object.AddMember("correct", rapidjson::Value(firmware.correct), allocator);
    object.AddMember("reloading", rapidjson::Value(firmware.reloading), allocator);
    object.AddMember("reload_progress", rapidjson::Value(unsigned(firmware.reload_progress)), allocator);
    return object;
}

namespace DeviceStatus {

const OperationType SetRemoteDevicesOperation::TYPE{"remote_devices", "set"};
const OperationType SetUnjoinedRemoteDevicesOperation::TYPE{"unjoined_remote_devices", "set"};

rapidjson::Document SetRemoteDevicesOperation::payload() const
{
    return array_payload(
        "remote_devices", list_, [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
            entry.AddMember("id", rapidjson::Value(item.first), allocator);
            entry.AddMember("num", rapidjson::Value(unsigned(item.second.num)), allocator);
            entry.AddMember("type", remote_device_type_json_value(item.second.type, allocator), allocator);
            entry.AddMember("name", json_string(item.second.name, allocator), allocator);
        });
}

rapidjson::Document SetUnjoinedRemoteDevicesOperation::payload() const
{
    return array_payload(
        "unjoined_remote_devices", list_,
        [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
            entry.AddMember("id", rapidjson::Value(item.first), allocator);
            entry.AddMember("serial", json_string(item.second.serial, allocator), allocator);
            entry.AddMember("type", remote_device_type_json_value(item.second.type, allocator), allocator);
            entry.AddMember("address", rapidjson::Value(unsigned(item.second.address)), allocator);
            entry.AddMember("firmware", remote_device_firmware_json_value(item.second.firmware, allocator),
                            allocator);
        });
}

} // namespace DeviceStatus
} // namespace Cirrow
