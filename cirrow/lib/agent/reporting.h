#pragma once

// The engine's reporting functions: each hands a copy of its records to the
// client that sends them at a later pump.

#include "agent/cirrow.h"
#include "agent/dmx_log_operations.h"
#include "agent/io_patch_operations.h"
#include "agent/notifications.h"
#include "agent/object_list_operations.h"
#include "agent/remote_device_operations.h"
#include "agent/status_properties.h"
#include "agent/update_operations.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Cirrow {

struct Client;

Cirrow_ResponseCode_t client_publish_orbisk_spaces(Client *client,
                                                   const std::vector<OrbiskSpaceProperties> &spaces);
Cirrow_ResponseCode_t client_publish_orbisk_scenes(Client *client,
                                                   const std::vector<OrbiskSceneProperties> &scenes);
Cirrow_ResponseCode_t client_publish_orbisk_tag_sets(Client *client,
                                                     const std::vector<OrbiskTagSetProperties> &tag_sets);
Cirrow_ResponseCode_t client_publish_status_properties(Client *client, const Status::ClockProperties &record);
Cirrow_ResponseCode_t client_publish_status_properties(Client *client,
                                                       const Status::ConfigProperties &record);
Cirrow_ResponseCode_t client_publish_status_properties(Client *client,
                                                       const Status::HardwareProperties &record);
Cirrow_ResponseCode_t client_publish_status_properties(Client *client,
                                                       const Status::InterfaceProperties &record);
Cirrow_ResponseCode_t client_publish_status_properties(Client *client, const Status::LogProperties &record);
Cirrow_ResponseCode_t client_publish_status_properties(Client *client,
                                                       const Status::PathwayProperties &record);
Cirrow_ResponseCode_t client_publish_status_properties(Client *client,
                                                       const Status::SettingsProperties &record);
Cirrow_ResponseCode_t client_publish_status_properties(Client *client,
                                                       const Status::SoftwareProperties &record);
Cirrow_ResponseCode_t client_publish_status_properties(Client *client,
                                                       const Status::NetworkInterfaceMap &record);
Cirrow_ResponseCode_t client_publish_status_properties(Client *client,
                                                       const Status::SupportedFileMap &record);
Cirrow_ResponseCode_t client_publish_status_properties(Client *client, const Status::TemperatureMap &record);
Cirrow_ResponseCode_t client_alert_notify(Client *client, const Notifications::AlertNotifyParams &params);
// Takes the operation; destroys it when the manager does not.
Cirrow_ResponseCode_t client_update_device_status(Client *client,
                                                  std::unique_ptr<DeviceStatus::Operation> operation);

} // namespace Cirrow

Cirrow_ResponseCode_t cirrow_alert_notify(const Cirrow::Notifications::AlertNotifyParams &params);
Cirrow_ResponseCode_t cirrow_publish_orbisk_spaces(const std::vector<Cirrow::OrbiskSpaceProperties> &spaces);
Cirrow_ResponseCode_t cirrow_publish_orbisk_scenes(const std::vector<Cirrow::OrbiskSceneProperties> &scenes);
Cirrow_ResponseCode_t
cirrow_publish_orbisk_tag_sets(const std::vector<Cirrow::OrbiskTagSetProperties> &tag_sets);
Cirrow_ResponseCode_t cirrow_clear_orbisk_spaces();
Cirrow_ResponseCode_t cirrow_clear_orbisk_scenes();
Cirrow_ResponseCode_t cirrow_clear_orbisk_tag_sets();

Cirrow_ResponseCode_t cirrow_publish_status_properties(const Cirrow::Status::ClockProperties &record);
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Cirrow::Status::ConfigProperties &record);
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Cirrow::Status::HardwareProperties &record);
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Cirrow::Status::InterfaceProperties &record);
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Cirrow::Status::LogProperties &record);
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Cirrow::Status::PathwayProperties &record);
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Cirrow::Status::SettingsProperties &record);
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Cirrow::Status::SoftwareProperties &record);
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Cirrow::Status::NetworkInterfaceMap &record);
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Cirrow::Status::SupportedFileMap &record);
Cirrow_ResponseCode_t cirrow_publish_status_properties(const Cirrow::Status::TemperatureMap &record);

Cirrow_ResponseCode_t cirrow_set_triggers(const std::vector<Cirrow::TriggerParams> &triggers);
Cirrow_ResponseCode_t cirrow_set_timelines(const std::map<uint32_t, Cirrow::SetTimelineParams> &timelines);
Cirrow_ResponseCode_t
cirrow_update_timelines(const std::map<uint32_t, Cirrow::UpdateTimelineParams> &timelines);
Cirrow_ResponseCode_t cirrow_set_timelines(const std::map<uint32_t, Cirrow::TimelineV2Params> &timelines);
Cirrow_ResponseCode_t cirrow_update_timelines(const std::map<uint32_t, Cirrow::TimelineV2Update> &timelines);
Cirrow_ResponseCode_t
cirrow_set_fixture_groups(const std::map<uint32_t, Cirrow::SetFixtureGroupParams> &groups);
Cirrow_ResponseCode_t
cirrow_update_fixture_groups(const std::map<uint32_t, Cirrow::UpdateFixtureGroupParams> &groups);
Cirrow_ResponseCode_t
cirrow_set_static_scenes(const std::map<uint32_t, Cirrow::SetStaticSceneParams> &scenes);
Cirrow_ResponseCode_t
cirrow_update_static_scenes(const std::map<uint32_t, Cirrow::UpdateStaticSceneParams> &scenes);
Cirrow_ResponseCode_t cirrow_set_patch(const std::map<uint32_t, Cirrow::ProtocolPatch> &patch);
Cirrow_ResponseCode_t cirrow_set_dmx_output(const Cirrow::DMXUniverseKey &universe,
                                            const std::map<uint16_t, Cirrow::DMXChannelOutput> &channels);
Cirrow_ResponseCode_t cirrow_set_log_messages(uint32_t lines,
                                              const std::map<uint32_t, Cirrow::LogMessage> &messages);
Cirrow_ResponseCode_t
cirrow_set_io_modules(const std::map<uint32_t, std::string> &modules,
                      const std::map<uint32_t, Cirrow::SetIOModuleInstanceParams> &instances);
Cirrow_ResponseCode_t
cirrow_update_io_modules(const std::map<uint32_t, Cirrow::UpdateIOModuleInstanceParams> &instances);
Cirrow_ResponseCode_t cirrow_set_zones(const std::map<uint32_t, Cirrow::SetZoneParams> &zones);
Cirrow_ResponseCode_t cirrow_update_zones(const std::map<uint32_t, Cirrow::UpdateZoneParams> &zones);
Cirrow_ResponseCode_t cirrow_set_snapshots(const std::map<uint32_t, Cirrow::SetSnapshotParams> &snapshots);
Cirrow_ResponseCode_t
cirrow_update_snapshots(const std::map<uint32_t, Cirrow::UpdateSnapshotParams> &snapshots);
Cirrow_ResponseCode_t
cirrow_set_remote_devices(const std::map<uint32_t, Cirrow::SetRemoteDeviceParams> &devices);
Cirrow_ResponseCode_t
cirrow_update_remote_devices(const std::map<uint32_t, Cirrow::UpdateRemoteDeviceParams> &devices);
Cirrow_ResponseCode_t
cirrow_set_unjoined_remote_devices(const std::map<uint32_t, Cirrow::SetUnjoinedRemoteDeviceParams> &devices);
