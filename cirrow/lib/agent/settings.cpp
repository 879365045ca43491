#include "agent/settings.h"

#include "agent/json_utils.h"

#include <cstring>

namespace Cirrow {
namespace Settings {

const char* const DMX_PORT_STATUS_NAMES[3] = {"enabled", "disabled", "hold"};

namespace {

const char* const kSettingNames[] = {
    "beacon",
    "watchdog",
    "log",
    "time_set",
    "port_dmx_status",
    "port_rdm_enabled",
    "port_rdm_background_discovery_enabled",
    "interface_poe_enabled",
    "interface_net_link_enabled",
    "timed_events_enabled",
    "device_name",
    "time_zone",
    "ntp_enabled",
    "device_location",
    "wifi_router",
    "remote_assistance",
    "use_input_closures",
    "release_input_closure_timelines_on_open",
    "use_relay_output",
};
constexpr int32_t kSettingCount = sizeof(kSettingNames) / sizeof(kSettingNames[0]);

template <typename T>
T& value_of(const Setting& setting)
{
    return *static_cast<T*>(setting.value);
}

template <typename T>
void store(Setting& setting, T value)
{
    setting.value = new T(std::move(value));
}

template <typename T>
void clean(Setting& setting)
{
    delete static_cast<T*>(setting.value);
    setting.value = nullptr;
}

// The member readers give their own codes; every shape fault of "meta" is -5.
bool ok(Cirrow_ResponseCode_t rc)
{
    return rc == CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t parse_uint_value(const rapidjson::Value& meta, Setting& setting)
{
    uint32_t value = 0;
    if (!meta.IsObject() || !ok(read_uint_member(meta, "value", value)))
        return CIRROW_ERROR_INVALID_ARGUMENT;
    store(setting, value);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t parse_string_value(const rapidjson::Value& meta, Setting& setting)
{
    std::string value;
    if (!meta.IsObject() || !ok(read_string_member(meta, "value", value)))
        return CIRROW_ERROR_INVALID_ARGUMENT;
    store(setting, std::move(value));
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t parse_id_bool(const rapidjson::Value& meta, const char* id_name, Setting& setting)
{
    IdBoolValue value;
    if (!meta.IsObject() || !ok(read_uint_member(meta, id_name, value.id)) ||
        !ok(read_bool_member(meta, "value", value.value)))
        return CIRROW_ERROR_INVALID_ARGUMENT;
    store(setting, value);
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t bool_setting_meta_parser(const rapidjson::Value& meta, Setting& setting)
{
    bool value = false;
    if (!meta.IsObject() || !ok(read_bool_member(meta, "value", value)))
        return CIRROW_ERROR_INVALID_ARGUMENT;
    store(setting, value);
    return CIRROW_SUCCESS;
}
void bool_setting_meta_cleaner(Setting& setting) { clean<bool>(setting); }

Cirrow_ResponseCode_t log_level_setting_meta_parser(const rapidjson::Value& meta, Setting& setting)
{
    return parse_uint_value(meta, setting);
}
void log_level_setting_meta_cleaner(Setting& setting) { clean<uint32_t>(setting); }

Cirrow_ResponseCode_t clock_setting_meta_parser(const rapidjson::Value& meta, Setting& setting)
{
    return parse_uint_value(meta, setting);
}
void clock_setting_meta_cleaner(Setting& setting) { clean<uint32_t>(setting); }

Cirrow_ResponseCode_t dmx_port_status_setting_meta_parser(const rapidjson::Value& meta, Setting& setting)
{
    IdStatusValue value;
    std::string status;
    if (!meta.IsObject() || !ok(read_uint_member(meta, "port_id", value.id)) ||
        !ok(read_string_member(meta, "value", status)))
        return CIRROW_ERROR_INVALID_ARGUMENT;
    for (int32_t i = 0; i < 3; ++i) {
        if (status == DMX_PORT_STATUS_NAMES[i]) {
            value.status = static_cast<DMXPortStatus_t>(i);
            store(setting, value);
            return CIRROW_SUCCESS;
        }
    }
    return CIRROW_ERROR_INVALID_ARGUMENT;
}
void dmx_port_status_setting_meta_cleaner(Setting& setting) { clean<IdStatusValue>(setting); }

Cirrow_ResponseCode_t dmx_port_rdm_enabled_setting_meta_parser(const rapidjson::Value& meta, Setting& setting)
{
    return parse_id_bool(meta, "port_id", setting);
}
void dmx_port_rdm_enabled_setting_meta_cleaner(Setting& setting) { clean<IdBoolValue>(setting); }

Cirrow_ResponseCode_t dmx_port_rdm_background_discovery_enabled_setting_meta_parser(const rapidjson::Value& meta,
                                                                                    Setting& setting)
{
    return parse_id_bool(meta, "port_id", setting);
}
void dmx_port_rdm_background_discovery_enabled_setting_meta_cleaner(Setting& setting)
{
    clean<IdBoolValue>(setting);
}

Cirrow_ResponseCode_t network_interface_poe_enabled_setting_meta_parser(const rapidjson::Value& meta,
                                                                        Setting& setting)
{
    return parse_id_bool(meta, "interface_id", setting);
}
void network_interface_poe_enabled_setting_meta_cleaner(Setting& setting) { clean<IdBoolValue>(setting); }

Cirrow_ResponseCode_t network_interface_link_enabled_setting_meta_parser(const rapidjson::Value& meta,
                                                                         Setting& setting)
{
    return parse_id_bool(meta, "interface_id", setting);
}
void network_interface_link_enabled_setting_meta_cleaner(Setting& setting) { clean<IdBoolValue>(setting); }

Cirrow_ResponseCode_t device_name_setting_meta_parser(const rapidjson::Value& meta, Setting& setting)
{
    return parse_string_value(meta, setting);
}
void device_name_setting_meta_cleaner(Setting& setting) { clean<std::string>(setting); }

Cirrow_ResponseCode_t time_zone_setting_meta_parser(const rapidjson::Value& meta, Setting& setting)
{
    return parse_string_value(meta, setting);
}
void time_zone_setting_meta_cleaner(Setting& setting) { clean<std::string>(setting); }

Cirrow_ResponseCode_t location_setting_meta_parser(const rapidjson::Value& meta, Setting& setting)
{
    if (!meta.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    auto it = meta.FindMember("value");
    LocationValue value;
    if (it == meta.MemberEnd() || !it->value.IsObject() || !ok(read_double_member(it->value, "latitude", value.latitude)) ||
        !ok(read_double_member(it->value, "longitude", value.longitude)))
        return CIRROW_ERROR_INVALID_ARGUMENT;
    store(setting, value);
    return CIRROW_SUCCESS;
}
void location_setting_meta_cleaner(Setting& setting) { clean<LocationValue>(setting); }

Cirrow_ResponseCode_t wifi_router_setting_meta_parser(const rapidjson::Value& meta, Setting& setting)
{
    if (!meta.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    auto it = meta.FindMember("value");
    if (it == meta.MemberEnd() || !it->value.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    WifiRouterValue value;
    if (!ok(read_string_member(it->value, "password", value.password)))
        return CIRROW_ERROR_INVALID_ARGUMENT;
    auto channel = it->value.FindMember("channel");
    if (channel == it->value.MemberEnd() || !channel->value.IsInt() || channel->value.GetInt() < 1 ||
        channel->value.GetInt() > 11)
        return CIRROW_ERROR_INVALID_ARGUMENT;
    value.channel = static_cast<uint32_t>(channel->value.GetInt());
    store(setting, std::move(value));
    return CIRROW_SUCCESS;
}
void wifi_router_setting_meta_cleaner(Setting& setting) { clean<WifiRouterValue>(setting); }

using BoolSlot = void (*SettingCallbacks::*)(bool, void*);

template <BoolSlot slot>
void do_bool(const Setting& setting, const SettingCallbacks& callbacks, void* context)
{
    if (callbacks.*slot)
        (callbacks.*slot)(value_of<bool>(setting), context);
}

void do_beacon_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    do_bool<&SettingCallbacks::beacon>(s, c, x);
}
void do_watchdog_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    do_bool<&SettingCallbacks::watchdog>(s, c, x);
}
void do_log_level_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    if (c.log_level)
        c.log_level(value_of<uint32_t>(s), x);
}
void do_clock_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    if (c.clock)
        c.clock(value_of<uint32_t>(s), x);
}
void do_dmx_port_status_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    if (c.dmx_port_status)
        c.dmx_port_status(value_of<IdStatusValue>(s).id, value_of<IdStatusValue>(s).status, x);
}

using IdBoolSlot = void (*SettingCallbacks::*)(uint32_t, bool, void*);

template <IdBoolSlot slot>
void do_id_bool(const Setting& setting, const SettingCallbacks& callbacks, void* context)
{
    if (callbacks.*slot)
        (callbacks.*slot)(value_of<IdBoolValue>(setting).id, value_of<IdBoolValue>(setting).value, context);
}

void do_dmx_port_rdm_enabled_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    do_id_bool<&SettingCallbacks::dmx_port_rdm_enabled>(s, c, x);
}
void do_dmx_port_rdm_background_discovery_enabled_setting_callback(const Setting& s, const SettingCallbacks& c,
                                                                   void* x)
{
    do_id_bool<&SettingCallbacks::dmx_port_rdm_background_discovery_enabled>(s, c, x);
}
void do_network_interface_poe_enabled_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    do_id_bool<&SettingCallbacks::network_interface_poe_enabled>(s, c, x);
}
void do_network_interface_link_enabled_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    do_id_bool<&SettingCallbacks::network_interface_link_enabled>(s, c, x);
}
void do_timed_events_enabled_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    do_bool<&SettingCallbacks::timed_events_enabled>(s, c, x);
}
void do_device_name_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    if (c.device_name)
        c.device_name(value_of<std::string>(s), x);
}
void do_time_zone_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    if (c.time_zone)
        c.time_zone(value_of<std::string>(s), x);
}
void do_ntp_enabled_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    do_bool<&SettingCallbacks::ntp_enabled>(s, c, x);
}
void do_location_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    if (c.location)
        c.location(value_of<LocationValue>(s).latitude, value_of<LocationValue>(s).longitude, x);
}
void do_wifi_router_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    if (c.wifi_router)
        c.wifi_router(value_of<WifiRouterValue>(s).password, value_of<WifiRouterValue>(s).channel, x);
}
void do_remote_assistance_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    do_bool<&SettingCallbacks::remote_assistance>(s, c, x);
}
void do_use_input_closures_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    do_bool<&SettingCallbacks::use_input_closures>(s, c, x);
}
void do_release_input_closure_timelines_on_open_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    do_bool<&SettingCallbacks::release_input_closure_timelines_on_open>(s, c, x);
}
void do_use_relay_output_setting_callback(const Setting& s, const SettingCallbacks& c, void* x)
{
    do_bool<&SettingCallbacks::use_relay_output>(s, c, x);
}

const SettingFunctions kFunctions[kSettingCount] = {
    {bool_setting_meta_parser, do_beacon_setting_callback, bool_setting_meta_cleaner},
    {bool_setting_meta_parser, do_watchdog_setting_callback, bool_setting_meta_cleaner},
    {log_level_setting_meta_parser, do_log_level_setting_callback, log_level_setting_meta_cleaner},
    {clock_setting_meta_parser, do_clock_setting_callback, clock_setting_meta_cleaner},
    {dmx_port_status_setting_meta_parser, do_dmx_port_status_setting_callback, dmx_port_status_setting_meta_cleaner},
    {dmx_port_rdm_enabled_setting_meta_parser, do_dmx_port_rdm_enabled_setting_callback,
     dmx_port_rdm_enabled_setting_meta_cleaner},
    {dmx_port_rdm_background_discovery_enabled_setting_meta_parser,
     do_dmx_port_rdm_background_discovery_enabled_setting_callback,
     dmx_port_rdm_background_discovery_enabled_setting_meta_cleaner},
    {network_interface_poe_enabled_setting_meta_parser, do_network_interface_poe_enabled_setting_callback,
     network_interface_poe_enabled_setting_meta_cleaner},
    {network_interface_link_enabled_setting_meta_parser, do_network_interface_link_enabled_setting_callback,
     network_interface_link_enabled_setting_meta_cleaner},
    {bool_setting_meta_parser, do_timed_events_enabled_setting_callback, bool_setting_meta_cleaner},
    {device_name_setting_meta_parser, do_device_name_setting_callback, device_name_setting_meta_cleaner},
    {time_zone_setting_meta_parser, do_time_zone_setting_callback, time_zone_setting_meta_cleaner},
    {bool_setting_meta_parser, do_ntp_enabled_setting_callback, bool_setting_meta_cleaner},
    {location_setting_meta_parser, do_location_setting_callback, location_setting_meta_cleaner},
    {wifi_router_setting_meta_parser, do_wifi_router_setting_callback, wifi_router_setting_meta_cleaner},
    {bool_setting_meta_parser, do_remote_assistance_setting_callback, bool_setting_meta_cleaner},
    {bool_setting_meta_parser, do_use_input_closures_setting_callback, bool_setting_meta_cleaner},
    {bool_setting_meta_parser, do_release_input_closure_timelines_on_open_setting_callback, bool_setting_meta_cleaner},
    {bool_setting_meta_parser, do_use_relay_output_setting_callback, bool_setting_meta_cleaner},
};

void subscriber_handler(const std::string& payload, void* context)
{
    manager_rx_callback_handler(payload, static_cast<SettingManager*>(context));
}

} // namespace

SettingType str_to_setting_type(const std::string& name)
{
    for (int32_t i = 0; i < kSettingCount; ++i) {
        if (name == kSettingNames[i])
            return static_cast<SettingType>(i + 1);
    }
    return NoSetting;
}

SettingFunctions get_setting_functions(SettingType type)
{
    if (type < 1 || type > kSettingCount)
        return SettingFunctions{};
    return kFunctions[type - 1];
}

void reset_setting(Setting& setting)
{
    setting.type = NoSetting;
    setting.value = nullptr;
}

Cirrow_ResponseCode_t cleanup_setting(Setting& setting)
{
    if (setting.value) {
        SettingFunctions functions = get_setting_functions(setting.type);
        if (!functions.meta_cleaner)
            return CIRROW_ERROR;
        functions.meta_cleaner(setting);
    }
    reset_setting(setting);
    return CIRROW_SUCCESS;
}

void do_setting_callback(const Setting& setting, const SettingCallbacks& callbacks, void* context)
{
    SettingFunctions functions = get_setting_functions(setting.type);
    if (functions.do_callback && setting.value)
        functions.do_callback(setting, callbacks, context);
}

Cirrow_ResponseCode_t parse_json_setting(const std::string& payload, Setting& setting)
{
    rapidjson::Document document;
    document.Parse(payload.c_str(), payload.size());
    if (document.HasParseError())
        return CIRROW_JSON_PARSE_ERROR;
    if (!document.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    auto name = document.FindMember("setting");
    if (name == document.MemberEnd() || !name->value.IsString())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    const SettingType type = str_to_setting_type(std::string(name->value.GetString(), name->value.GetStringLength()));
    if (type == NoSetting)
        return CIRROW_ERROR_INVALID_ARGUMENT;
    auto meta = document.FindMember("meta");
    if (meta == document.MemberEnd())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    Setting parsed;
    parsed.type = type;
    Cirrow_ResponseCode_t rc = get_setting_functions(type).meta_parser(meta->value, parsed);
    if (rc != CIRROW_SUCCESS)
        return rc;
    setting = parsed;
    return CIRROW_SUCCESS;
}

Cirrow_ResponseCode_t manager_rx_callback_handler(const std::string& payload, SettingManager* manager)
{
    if (!manager || !manager->callbacks)
        return CIRROW_SUCCESS;
    Setting setting;
    Cirrow_ResponseCode_t rc = parse_json_setting(payload, setting);
    if (rc != CIRROW_SUCCESS)
        return rc;
    do_setting_callback(setting, *manager->callbacks, manager->context_slot ? *manager->context_slot : nullptr);
    return cleanup_setting(setting);
}

Cirrow_ResponseCode_t manager_init(SettingManager* manager, const std::string& thing_name,
                                   const SettingCallbacks* callbacks, void* const* context_slot)
{
    if (!manager)
        return CIRROW_ERROR_NULL_ARGUMENT;
    manager->callbacks = callbacks;
    manager->context_slot = context_slot;
    return owned_subscriber_init(manager, thing_name, "settings/update", subscriber_handler);
}

Cirrow_ResponseCode_t manager_start(SettingManager* manager, Cirrow_MQTT_Client* client)
{
    return owned_subscriber_subscribe(manager, client);
}

Cirrow_ResponseCode_t manager_stop(SettingManager* manager)
{
    return owned_subscriber_unsubscribe(manager);
}

void manager_cleanup(SettingManager* manager)
{
    if (!manager)
        return;
    device_subscriber_destroy(&manager->device_subscriber);
    manager_reset(manager);
}

void manager_reset(SettingManager* manager)
{
    if (!manager)
        return;
    manager->device_subscriber = nullptr;
    manager->callbacks = nullptr;
    manager->context_slot = nullptr;
}

} // namespace Settings
} // namespace Cirrow
