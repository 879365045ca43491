#pragma once

#include <cstdint>
#include <string>

namespace Cirrow {
namespace Settings {

enum DMXPortStatus_t : int32_t { DMXPortEnabled = 0, DMXPortDisabled = 1, DMXPortHold = 2 };

// One slot per setting type, beacon (1) first and use relay output (19) last;
// the order is part of the engine's table layout.
struct SettingCallbacks {
    void (*beacon)(bool value, void* context);
    void (*watchdog)(bool value, void* context);
    void (*log_level)(uint32_t level, void* context);
    void (*clock)(uint32_t time, void* context);
    void (*dmx_port_status)(uint32_t port_id, DMXPortStatus_t status, void* context);
    void (*dmx_port_rdm_enabled)(uint32_t port_id, bool value, void* context);
    void (*dmx_port_rdm_background_discovery_enabled)(uint32_t port_id, bool value, void* context);
    void (*network_interface_poe_enabled)(uint32_t interface_id, bool value, void* context);
    void (*network_interface_link_enabled)(uint32_t interface_id, bool value, void* context);
    void (*timed_events_enabled)(bool value, void* context);
    void (*device_name)(const std::string& name, void* context);
    void (*time_zone)(const std::string& zone, void* context);
    void (*ntp_enabled)(bool value, void* context);
    void (*location)(double latitude, double longitude, void* context);
    void (*wifi_router)(const std::string& password, uint32_t channel, void* context);
    void (*remote_assistance)(bool value, void* context);
    void (*use_input_closures)(bool value, void* context);
    void (*release_input_closure_timelines_on_open)(bool value, void* context);
    void (*use_relay_output)(bool value, void* context);
};

static_assert(sizeof(SettingCallbacks) == 19 * sizeof(void (*)()), "SettingCallbacks has 19 slots");

} // namespace Settings
} // namespace Cirrow
