#include "agent/reporting.h"

#include "agent/client.h"
#include "agent/status_update.h"

#include <utility>

namespace Cirrow {

namespace {

StatusPublisher &device_status_publisher(Client *client)
{
    return client->status_publishers[0];
}

template <typename Record> Cirrow_ResponseCode_t apply_status(Client *client, const Record &record)
{
    Status::update_properties(device_status_publisher(client).dom, record);
    return CIRROW_SUCCESS;
}

template <typename Operation, typename... Args> Cirrow_ResponseCode_t queue(const Args &...args)
{
    return client_update_device_status(global_client(), std::make_unique<Operation>(args...));
}

} // namespace

Cirrow_ResponseCode_t client_publish_orbisk_spaces(Client *client,
                                                   const std::vector<OrbiskSpaceProperties> &spaces)
{
    update_properties(client->status_publishers[1].dom, spaces);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t client_publish_orbisk_scenes(Client *client,
                                                   const std::vector<OrbiskSceneProperties> &scenes)
{
    update_properties(client->status_publishers[2].dom, scenes);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t client_publish_orbisk_tag_sets(Client *client,
                                                     const std::vector<OrbiskTagSetProperties> &tag_sets)
{
    update_properties(client->status_publishers[3].dom, tag_sets);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t client_publish_status_properties(Client *client, const Status::ClockProperties &record)
{
    return apply_status(client, record);
}
Cirrow_ResponseCode_t client_publish_status_properties(Client *client, const Status::ConfigProperties &record)
{
    return apply_status(client, record);
}
Cirrow_ResponseCode_t client_publish_status_properties(Client *client,
                                                       const Status::HardwareProperties &record)
{
    return apply_status(client, record);
}
Cirrow_ResponseCode_t client_publish_status_properties(Client *client,
                                                       const Status::InterfaceProperties &record)
{
    return apply_status(client, record);
}
Cirrow_ResponseCode_t client_publish_status_properties(Client *client, const Status::LogProperties &record)
{
    return apply_status(client, record);
}
Cirrow_ResponseCode_t client_publish_status_properties(Client *client,
                                                       const Status::PathwayProperties &record)
{
    return apply_status(client, record);
}
Cirrow_ResponseCode_t client_publish_status_properties(Client *client,
                                                       const Status::SettingsProperties &record)
{
    return apply_status(client, record);
}
Cirrow_ResponseCode_t client_publish_status_properties(Client *client,
                                                       const Status::SoftwareProperties &record)
{
    return apply_status(client, record);
}
Cirrow_ResponseCode_t client_publish_status_properties(Client *client,
                                                       const Status::NetworkInterfaceMap &record)
{
    return apply_status(client, record);
}
Cirrow_ResponseCode_t client_publish_status_properties(Client *client, const Status::SupportedFileMap &record)
{
    return apply_status(client, record);
}
Cirrow_ResponseCode_t client_publish_status_properties(Client *client, const Status::TemperatureMap &record)
{
    return apply_status(client, record);
}

Cirrow_ResponseCode_t client_alert_notify(Client *client, const Notifications::AlertNotifyParams &params)
{
    Notifications::client_alert_notify(&client->notifications, params);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t client_update_device_status(Client *client,
                                                  std::unique_ptr<DeviceStatus::Operation> operation)
{
    return DeviceStatus::operations_manager_queue_operation(&client->operations_manager,
                                                            std::move(operation));
}

} // namespace Cirrow

using namespace Cirrow;
using namespace Cirrow::DeviceStatus;

Cirrow_ResponseCode_t cirrow_alert_notify(const Notifications::AlertNotifyParams &params)
{
    client_alert_notify(global_client(), params);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t cirrow_publish_orbisk_spaces(const std::vector<OrbiskSpaceProperties> &spaces)
{
    return client_publish_orbisk_spaces(global_client(), spaces);
}

Cirrow_ResponseCode_t cirrow_publish_orbisk_scenes(const std::vector<OrbiskSceneProperties> &scenes)
{
    return client_publish_orbisk_scenes(global_client(), scenes);
}

Cirrow_ResponseCode_t cirrow_publish_orbisk_tag_sets(const std::vector<OrbiskTagSetProperties> &tag_sets)
{
    return client_publish_orbisk_tag_sets(global_client(), tag_sets);
}

Cirrow_ResponseCode_t cirrow_clear_orbisk_spaces()
{
    return cirrow_publish_orbisk_spaces({});
}

Cirrow_ResponseCode_t cirrow_clear_orbisk_scenes()
{
    return cirrow_publish_orbisk_scenes({});
}

Cirrow_ResponseCode_t cirrow_clear_orbisk_tag_sets()
{
    return cirrow_publish_orbisk_tag_sets({});
}

Cirrow_ResponseCode_t cirrow_publish_status_properties(const Status::ClockProperties &record)
{
    return client_publish_status_properties(global_client(), record);
}
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Status::ConfigProperties &record)
{
    return client_publish_status_properties(global_client(), record);
}
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Status::HardwareProperties &record)
{
    return client_publish_status_properties(global_client(), record);
}
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Status::InterfaceProperties &record)
{
    return client_publish_status_properties(global_client(), record);
}
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Status::LogProperties &record)
{
    return client_publish_status_properties(global_client(), record);
}
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Status::PathwayProperties &record)
{
    return client_publish_status_properties(global_client(), record);
}
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Status::SettingsProperties &record)
{
    return client_publish_status_properties(global_client(), record);
}
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Status::SoftwareProperties &record)
{
    return client_publish_status_properties(global_client(), record);
}
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Status::NetworkInterfaceMap &record)
{
    return client_publish_status_properties(global_client(), record);
}
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Status::SupportedFileMap &record)
{
    return client_publish_status_properties(global_client(), record);
}
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Status::TemperatureMap &record)
{
    return client_publish_status_properties(global_client(), record);
}

Cirrow_ResponseCode_t cirrow_set_triggers(const std::vector<TriggerParams> &triggers)
{
    return queue<SetTriggersOperation>(triggers);
}
Cirrow_ResponseCode_t cirrow_set_timelines(const std::map<uint32_t, SetTimelineParams> &timelines)
{
    return queue<SetTimelinesOperation>(timelines);
}
Cirrow_ResponseCode_t cirrow_update_timelines(const std::map<uint32_t, UpdateTimelineParams> &timelines)
{
    return queue<UpdateTimelinesOperation>(timelines);
}
Cirrow_ResponseCode_t cirrow_set_timelines(const std::map<uint32_t, TimelineV2Params> &timelines)
{
    return queue<SetTimelinesV2Operation>(timelines);
}
Cirrow_ResponseCode_t cirrow_update_timelines(const std::map<uint32_t, TimelineV2Update> &timelines)
{
    return queue<UpdateTimelinesV2Operation>(timelines);
}
Cirrow_ResponseCode_t cirrow_set_fixture_groups(const std::map<uint32_t, SetFixtureGroupParams> &groups)
{
    return queue<SetFixtureGroupsOperation>(groups);
}
Cirrow_ResponseCode_t cirrow_update_fixture_groups(const std::map<uint32_t, UpdateFixtureGroupParams> &groups)
{
    return queue<UpdateFixtureGroupsOperation>(groups);
}
Cirrow_ResponseCode_t cirrow_set_static_scenes(const std::map<uint32_t, SetStaticSceneParams> &scenes)
{
    return queue<SetStaticScenesOperation>(scenes);
}
Cirrow_ResponseCode_t cirrow_update_static_scenes(const std::map<uint32_t, UpdateStaticSceneParams> &scenes)
{
    return queue<UpdateStaticScenesOperation>(scenes);
}
Cirrow_ResponseCode_t cirrow_set_patch(const std::map<uint32_t, ProtocolPatch> &patch)
{
    return queue<SetPatchOperation>(patch);
}
Cirrow_ResponseCode_t cirrow_set_dmx_output(const DMXUniverseKey &universe,
                                            const std::map<uint16_t, DMXChannelOutput> &channels)
{
    return queue<SetDMXOutputOperation>(universe, channels);
}
Cirrow_ResponseCode_t cirrow_set_log_messages(uint32_t lines, const std::map<uint32_t, LogMessage> &messages)
{
    return queue<SetLogMessagesOperation>(lines, messages);
}
Cirrow_ResponseCode_t cirrow_set_io_modules(const std::map<uint32_t, std::string> &modules,
                                            const std::map<uint32_t, SetIOModuleInstanceParams> &instances)
{
    return queue<SetIOModulesOperation>(modules, instances);
}
Cirrow_ResponseCode_t
cirrow_update_io_modules(const std::map<uint32_t, UpdateIOModuleInstanceParams> &instances)
{
    return queue<UpdateIOModulesOperation>(instances);
}
Cirrow_ResponseCode_t cirrow_set_zones(const std::map<uint32_t, SetZoneParams> &zones)
{
    return queue<SetZonesOperation>(zones);
}
Cirrow_ResponseCode_t cirrow_update_zones(const std::map<uint32_t, UpdateZoneParams> &zones)
{
    return queue<UpdateZonesOperation>(zones);
}
Cirrow_ResponseCode_t cirrow_set_snapshots(const std::map<uint32_t, SetSnapshotParams> &snapshots)
{
    return queue<SetSnapshotsOperation>(snapshots);
}
Cirrow_ResponseCode_t cirrow_update_snapshots(const std::map<uint32_t, UpdateSnapshotParams> &snapshots)
{
    return queue<UpdateSnapshotsOperation>(snapshots);
}
Cirrow_ResponseCode_t cirrow_set_remote_devices(const std::map<uint32_t, SetRemoteDeviceParams> &devices)
{
    return queue<SetRemoteDevicesOperation>(devices);
}
Cirrow_ResponseCode_t
cirrow_update_remote_devices(const std::map<uint32_t, UpdateRemoteDeviceParams> &devices)
{
    return queue<UpdateRemoteDevicesOperation>(devices);
}
Cirrow_ResponseCode_t
cirrow_set_unjoined_remote_devices(const std::map<uint32_t, SetUnjoinedRemoteDeviceParams> &devices)
{
    return queue<SetUnjoinedRemoteDevicesOperation>(devices);
}
