#pragma once

// Applying the engine's records to a status document: only what differs from
// the current document goes into the delta.

#include "agent/status_dom.h"
#include "agent/status_properties.h"

#include <vector>

namespace Cirrow {
namespace Status {

Cirrow_ResponseCode_t update_properties(StatusDom &store, const HardwareProperties &record);
Cirrow_ResponseCode_t update_properties(StatusDom &store, const SoftwareProperties &record);
Cirrow_ResponseCode_t update_properties(StatusDom &store, const ClockProperties &record);
Cirrow_ResponseCode_t update_properties(StatusDom &store, const InterfaceProperties &record);
Cirrow_ResponseCode_t update_properties(StatusDom &store, const LogProperties &record);
Cirrow_ResponseCode_t update_properties(StatusDom &store, const ConfigProperties &record);
Cirrow_ResponseCode_t update_properties(StatusDom &store, const NetworkInterfaceMap &record);
Cirrow_ResponseCode_t update_properties(StatusDom &store, const SupportedFileMap &record);
Cirrow_ResponseCode_t update_properties(StatusDom &store, const TemperatureMap &record);
Cirrow_ResponseCode_t update_properties(StatusDom &store, const PathwayProperties &record);
Cirrow_ResponseCode_t update_properties(StatusDom &store, const SettingsProperties &record);
Cirrow_ResponseCode_t set_version(StatusDom &store);

extern const char *const kLibraryVersion;

// Per-object delta functions: (record, current value, new value out, delta value out, store).
void astro_clock_json_delta(const AstroClockProperties &record, const rapidjson::Value &cur,
                            rapidjson::Value &out, rapidjson::Value &delta, StatusDom &store);
void ntp_server_json_delta(const NtpServerProperties &record, const rapidjson::Value &cur,
                           rapidjson::Value &out, rapidjson::Value &delta, StatusDom &store);
void dmx_interface_json_delta(const DmxInterfaceProperties &record, const rapidjson::Value &cur,
                              rapidjson::Value &out, rapidjson::Value &delta, StatusDom &store);
void contact_closure_json_delta(const ContactClosureProperties &record, const rapidjson::Value &cur,
                                rapidjson::Value &out, rapidjson::Value &delta, StatusDom &store);
void syslog_json_delta(const SyslogProperties &record, const rapidjson::Value &cur, rapidjson::Value &out,
                       rapidjson::Value &delta, StatusDom &store);
void net_if_json_delta(const NetworkInterfaceProperties &record, const rapidjson::Value &cur,
                       rapidjson::Value &out, rapidjson::Value &delta, StatusDom &store);
void device_location_json_delta(const DeviceLocation &record, const rapidjson::Value &cur,
                                rapidjson::Value &out, rapidjson::Value &delta, StatusDom &store);
void dmx_port_json_delta(const DMXPortProperties &record, const rapidjson::Value &cur, rapidjson::Value &out,
                         rapidjson::Value &delta, StatusDom &store);
void net_port_json_delta(const NetPortProperties &record, const rapidjson::Value &cur, rapidjson::Value &out,
                         rapidjson::Value &delta, StatusDom &store);
void supported_files_json_delta(const SupportedFileMap &record, const rapidjson::Value &cur,
                                rapidjson::Value &out, rapidjson::Value &delta, StatusDom &store);
rapidjson::Value supported_file_params_to_json(const SupportedFileParams &params,
                                               Utils::PoolAllocator &allocator);

} // namespace Status

Cirrow_ResponseCode_t update_properties(StatusDom &store, const std::vector<OrbiskSpaceProperties> &list);
Cirrow_ResponseCode_t update_properties(StatusDom &store, const std::vector<OrbiskSceneProperties> &list);
Cirrow_ResponseCode_t update_properties(StatusDom &store, const std::vector<OrbiskTagSetProperties> &list);

void orbisk_space_json_delta(const OrbiskSpaceProperties &record, const rapidjson::Value &cur,
                             rapidjson::Value &out, rapidjson::Value &delta, StatusDom &store);
void orbisk_scene_json_delta(const OrbiskSceneProperties &record, const rapidjson::Value &cur,
                             rapidjson::Value &out, rapidjson::Value &delta, StatusDom &store);
void orbisk_tag_set_json_delta(const OrbiskTagSetProperties &record, const rapidjson::Value &cur,
                               rapidjson::Value &out, rapidjson::Value &delta, StatusDom &store);
void orbisk_tag_set_value_json_delta(const OrbiskTagSetProperties::Value &record, const rapidjson::Value &cur,
                                     rapidjson::Value &out, rapidjson::Value &delta, StatusDom &store);

// new[name] and delta[name] through the delta function, against cur[name].
template <typename Record, typename DeltaFunction>
void check_update_member_object(const rapidjson::Value &cur_parent, rapidjson::Value &new_parent,
                                rapidjson::Value &delta_parent, const char *name, const Record &record,
                                StatusDom &store, DeltaFunction delta_function)
{
    static const rapidjson::Value kNull;
    rapidjson::Value new_child;
    if (new_parent.IsObject()) {
        auto it = new_parent.FindMember(name);
        if (it != new_parent.MemberEnd())
            new_child.CopyFrom(it->value, status_dom_new_allocator(store));
    }
    rapidjson::Value delta_child;
    if (delta_parent.IsObject()) {
        auto it = delta_parent.FindMember(name);
        if (it != delta_parent.MemberEnd())
            delta_child.CopyFrom(it->value, status_dom_delta_allocator(store));
    }
    const rapidjson::Value *cur_child = &kNull;
    if (cur_parent.IsObject()) {
        auto it = cur_parent.FindMember(name);
        if (it != cur_parent.MemberEnd())
            cur_child = &it->value;
    }
    delta_function(record, *cur_child, new_child, delta_child, store);
    Utils::rapidjson_upsert_value_in_object(name, new_child, new_parent, status_dom_new_allocator(store));
    if (!delta_child.IsNull())
        Utils::rapidjson_upsert_value_in_object(name, delta_child, delta_parent,
                                                status_dom_delta_allocator(store));
}

} // namespace Cirrow
