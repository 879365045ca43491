#include "agent/update_operations.h"

#include "agent/remote_device_operations.h"
#include "agent/timeline_v2_payload.h"

#include <string>

namespace Cirrow {
namespace DeviceStatus {

const OperationType UpdateFixtureGroupsOperation::TYPE{"fixture_groups", "update"};
const OperationType UpdateIOModulesOperation::TYPE{"io_modules", "update"};
const OperationType UpdateRemoteDevicesOperation::TYPE{"remote_devices", "update"};
const OperationType UpdateSnapshotsOperation::TYPE{"snapshots", "update"};
const OperationType UpdateStaticScenesOperation::TYPE{"static_scenes", "update"};
const OperationType UpdateTimelinesOperation::TYPE{"timelines", "update"};
const OperationType UpdateTimelinesV2Operation::TYPE{"timelines", "update"};
const OperationType UpdateZonesOperation::TYPE{"zones", "update"};

namespace {

template <typename Params>
void fill_status(rapidjson::Value &entry, const Params &params, JsonAllocator &allocator)
{
    entry.AddMember("id", rapidjson::Value(params.id), allocator);
    entry.AddMember("status", json_string(params.status, allocator), allocator);
}

// Output and input members are named "1", "2", ... in decimal.
rapidjson::Value number_name(size_t index, JsonAllocator &allocator)
{
    return rapidjson::Value(std::to_string(index + 1).c_str(), allocator);
}

rapidjson::Value outputs_object(const bool *outputs, size_t count, JsonAllocator &allocator)
{
    rapidjson::Value object(rapidjson::kObjectType);
    for (size_t i = 0; i < count; ++i)
        object.AddMember(number_name(i, allocator), rapidjson::Value(outputs[i]), allocator);
    return object;
}

rapidjson::Value inputs_object(const RemoteDeviceStatusInput *inputs, size_t count, JsonAllocator &allocator)
{
    static const char *const kKinds[] = {"digital", "analog", "cc"};
    rapidjson::Value object(rapidjson::kObjectType);
    for (size_t i = 0; i < count; ++i) {
        rapidjson::Value input(rapidjson::kObjectType);
        input.AddMember("type", rapidjson::StringRef(enum_text(inputs[i].kind, kKinds)), allocator);
        if (inputs[i].kind == InputAnalog)
            input.AddMember("value", rapidjson::Value(unsigned(inputs[i].value.to_uint())), allocator);
        else
            input.AddMember("value", rapidjson::Value(inputs[i].value.to_bool()), allocator);
        object.AddMember(number_name(i, allocator), input, allocator);
    }
    return object;
}

} // namespace

rapidjson::Value remote_device_status_json_value(const RemoteDeviceStatusParams &status,
                                                 JsonAllocator &allocator)
{
    rapidjson::Value object(rapidjson::kObjectType);
    switch (status.get_type()) {
    case 1: {
        const auto &tem08 = static_cast<const RemoteDeviceTEM08StatusParams &>(status);
        object.AddMember("outputs", outputs_object(tem08.outputs, 8, allocator), allocator);
        break;
    }
    case 2: {
        const auto &tem80 = static_cast<const RemoteDeviceTEM80StatusParams &>(status);
        object.AddMember("inputs", inputs_object(tem80.inputs, 8, allocator), allocator);
        break;
    }
    case 3: {
        const auto &tem44 = static_cast<const RemoteDeviceTEM44StatusParams &>(status);
        object.AddMember("inputs", inputs_object(tem44.inputs, 4, allocator), allocator);
        object.AddMember("outputs", outputs_object(tem44.outputs, 4, allocator), allocator);
        break;
    }
    default:
        break;
    }
    return object;
}

rapidjson::Document UpdateFixtureGroupsOperation::payload() const
{
    return array_payload("fixture_groups", updates_,
                         [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
                             fill_status(entry, item.second, allocator);
                         });
}

rapidjson::Document UpdateStaticScenesOperation::payload() const
{
    return array_payload("static_scenes", updates_,
                         [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
                             fill_status(entry, item.second, allocator);
                         });
}

rapidjson::Document UpdateSnapshotsOperation::payload() const
{
    return array_payload("snapshots", updates_,
                         [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
                             entry.AddMember("id", rapidjson::Value(item.second.id), allocator);
                             entry.AddMember("active", rapidjson::Value(item.second.active), allocator);
                         });
}

rapidjson::Document UpdateZonesOperation::payload() const
{
    return array_payload(
        "zones", updates_, [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
            entry.AddMember("id", rapidjson::Value(item.second.id), allocator);
            entry.AddMember("level", rapidjson::Value(unsigned(item.second.level)), allocator);
        });
}

rapidjson::Document UpdateTimelinesOperation::payload() const
{
    return array_payload("timelines", updates_,
                         [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
                             const UpdateTimelineParams &timeline = item.second;
                             entry.AddMember("id", rapidjson::Value(timeline.id), allocator);
                             if (timeline.has_time)
                                 entry.AddMember("time", rapidjson::Value(timeline.time), allocator);
                             else
                                 entry.AddMember("time", rapidjson::Value(), allocator);
                             entry.AddMember("status", json_string(timeline.status, allocator), allocator);
                         });
}

rapidjson::Document UpdateRemoteDevicesOperation::payload() const
{
    return array_payload(
        "remote_devices", updates_, [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
            const UpdateRemoteDeviceParams &device = item.second;
            entry.AddMember("id", rapidjson::Value(item.first), allocator);
            if (device.has_devices_params()) {
                rapidjson::Value devices(rapidjson::kArrayType);
                for (const auto &found : device.get_devices_params()) {
                    rapidjson::Value d(rapidjson::kObjectType);
                    d.AddMember("serial", json_string(found.serial, allocator), allocator);
                    d.AddMember("firmware", remote_device_firmware_json_value(found.firmware, allocator),
                                allocator);
                    devices.PushBack(d, allocator);
                }
                entry.AddMember("devices", devices, allocator);
            }
            if (device.has_status_params())
                entry.AddMember("status",
                                remote_device_status_json_value(*device.get_status_params(), allocator),
                                allocator);
        });
}

void UpdateTimelinesV2Operation::merge(Operation &newer)
{
    if (&newer == this)
        return;
    for (const auto &entry : static_cast<const UpdateTimelinesV2Operation &>(newer).updates_) {
        TimelineV2Update &queued = updates_[entry.first];
        queued.active = entry.second.active;
        if (entry.second.has_new_params())
            queued.set_new_params(entry.second.get_new_params());
    }
}

rapidjson::Document UpdateTimelinesV2Operation::payload() const
{
    return array_payload("timelines", updates_,
                         [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
                             entry = TimelineV2ParamsPayload::build(item.first, item.second, allocator);
                         });
}

void UpdateIOModulesOperation::merge(Operation &newer)
{
    if (&newer == this)
        return;
    for (const auto &entry : static_cast<const UpdateIOModulesOperation &>(newer).updates_) {
        UpdateIOModuleInstanceParams &queued = updates_[entry.first];
        queued.module_id = entry.second.module_id;
        for (const auto &attribute : entry.second.attributes)
            queued.attributes[attribute.first] = attribute.second;
    }
}

rapidjson::Document UpdateIOModulesOperation::payload() const
{
    return array_payload("io_modules", updates_,
                         [](rapidjson::Value &entry, const auto &item, JsonAllocator &allocator) {
                             entry.AddMember("instance_id", rapidjson::Value(item.first), allocator);
                             entry.AddMember("module_id", rapidjson::Value(item.second.module_id), allocator);
                             rapidjson::Value attributes(rapidjson::kArrayType);
                             for (const auto &attribute : item.second.attributes) {
                                 rapidjson::Value a(rapidjson::kObjectType);
                                 a.AddMember("key", json_string(attribute.first, allocator), allocator);
                                 a.AddMember("value", json_string(attribute.second, allocator), allocator);
                                 attributes.PushBack(a, allocator);
                             }
                             entry.AddMember("attributes", attributes, allocator);
                         });
}

} // namespace DeviceStatus
} // namespace Cirrow
