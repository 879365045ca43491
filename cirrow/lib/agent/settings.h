#pragma once

// Controller settings changed by the service: "settings/update" messages
// parsed into typed values and handed to the engine, one callback per setting.

#include "agent/core_api.h"
#include "agent/device_subscriber.h"
#include "agent/setting_callbacks.h"

#include <rapidjson/document.h>

#include <string>

namespace Cirrow {
namespace Settings {

enum SettingType : int32_t {
    NoSetting = 0,
    Beacon = 1,
    Watchdog = 2,
    LogLevel = 3,
    Clock = 4,
    DMXPortStatus = 5,
    DMXPortRDMEnabled = 6,
    DMXPortRDMBackgroundDiscoveryEnabled = 7,
    NetworkInterfacePoEEnabled = 8,
    NetworkInterfaceLinkEnabled = 9,
    TimedEventsEnabled = 10,
    DeviceName = 11,
    TimeZone = 12,
    NTPEnabled = 13,
    DeviceLocation = 14,
    WifiRouter = 15,
    RemoteAssistance = 16,
    UseInputClosures = 17,
    ReleaseInputClosureTimelinesOnOpen = 18,
    UseRelayOutput = 19,
};

struct IdStatusValue {
    uint32_t id = 0;
    DMXPortStatus_t status = DMXPortEnabled;
};

struct IdBoolValue {
    uint32_t id = 0;
    bool value = false;
};

struct LocationValue {
    double latitude = 0;
    double longitude = 0;
};

struct WifiRouterValue {
    std::string password;
    uint32_t channel = 0;
};

struct Setting {
    SettingType type = NoSetting;
    void* value = nullptr;
};

struct SettingFunctions {
    Cirrow_ResponseCode_t (*meta_parser)(const rapidjson::Value& meta, Setting& setting) = nullptr;
    void (*do_callback)(const Setting& setting, const SettingCallbacks& callbacks, void* context) = nullptr;
    void (*meta_cleaner)(Setting& setting) = nullptr;
};

struct SettingManager {
    DeviceSubscriber* device_subscriber = nullptr;
    const SettingCallbacks* callbacks = nullptr;
    void* const* context_slot = nullptr;
};

extern const char* const DMX_PORT_STATUS_NAMES[3];

Cirrow_ResponseCode_t manager_init(SettingManager* manager, const std::string& thing_name,
                                   const SettingCallbacks* callbacks, void* const* context_slot);
Cirrow_ResponseCode_t manager_start(SettingManager* manager, Cirrow_MQTT_Client* client);
Cirrow_ResponseCode_t manager_stop(SettingManager* manager);
void manager_cleanup(SettingManager* manager);
void manager_reset(SettingManager* manager);
Cirrow_ResponseCode_t manager_rx_callback_handler(const std::string& payload, SettingManager* manager);

Cirrow_ResponseCode_t parse_json_setting(const std::string& payload, Setting& setting);
SettingType str_to_setting_type(const std::string& name);
SettingFunctions get_setting_functions(SettingType type);
void do_setting_callback(const Setting& setting, const SettingCallbacks& callbacks, void* context);
Cirrow_ResponseCode_t cleanup_setting(Setting& setting);
void reset_setting(Setting& setting);

} // namespace Settings
} // namespace Cirrow
