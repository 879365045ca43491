// Registration of the trigger-script interface, version by version.

#include "lx_engine/io/script_api_internal.h"

#include <string>

namespace {

using namespace ScriptApiLua;

// Versions from..to inclusive; 0xFFFF is open-ended.
struct SapiFunction
{
    // Name the script sees. A name may fill several rows if their version ranges do not overlap:
    // get_dmx_input answers zero in versions 0 to 3 and nil from version 4 on, so one row matches
    // whichever version is asked for.
    const char *name;
    uint16_t from;
    uint16_t to;
    // Entry point handed to Lua. Several names may share one, as stop_all (version 0 only) and
    // release_all (from version 1) both reach releaseAll.
    lua_CFunction function;
};

// One integer that scripts read by name, with the versions that have it. Different names may carry
// the same number, so a value means something only to the function it is passed to.
struct SapiConstant
{
    const char *name;
    uint16_t from;
    uint16_t to;
    // Signed, because the priority constants run from -10 to 10.
    int32_t value;
};

// Largest uint16_t, so as an upper bound it can never exclude a version and sapiInVersion needs no
// special case for it.
constexpr uint16_t SAPI_ANY = 0xFFFF;

// Walked from top to bottom by registerApi, which adds each row whose range holds the requested
// version. Version 0, for example, gets inject_trigger and stop_all but not get_location, which
// starts at 3. A row bound to one of the answer functions or to nothing keeps the name callable,
// so a script that uses it still runs and gets a fixed result.
const SapiFunction sapiFunctions[] = {
    {"reset", 7, SAPI_ANY, nothing},
    {"get_remote_devices", 7, SAPI_ANY, getRemoteDevices},
    {"get_input_count", 7, SAPI_ANY, answerZero},
    {"get_output_count", 7, SAPI_ANY, answerZero},
    {"get_input_type", 7, SAPI_ANY, answerNil},
    {"get_input_threshold", 7, SAPI_ANY, answerNil},
    {"hash_string", 7, SAPI_ANY, hashString},
    {"hash_table", 7, SAPI_ANY, hashTable},
    {"get_trigger_number", 5, SAPI_ANY, getTriggerNumber},
    {"enqueue_local_trigger", 5, SAPI_ANY, enqueueLocalTrigger},
    {"force_local_trigger", 5, SAPI_ANY, forceLocalTrigger},
    {"get_network_primary", 4, SAPI_ANY, answerNil},
    {"get_dmx_input", 4, SAPI_ANY, answerNil},
    {"get_dmx_input", 0, 3, answerZero},
    {"get_log_level", 4, SAPI_ANY, answerLogDebug},
    {"set_log_level", 4, SAPI_ANY, nothing},
    {"get_syslog_enabled", 4, SAPI_ANY, answerFalse},
    {"get_ntp_enabled", 4, SAPI_ANY, answerFalse},
    {"get_syslog_ip_address", 4, SAPI_ANY, answerEmptyText},
    {"get_ntp_ip_address", 4, SAPI_ANY, answerEmptyText},
    {"force_trigger", 4, SAPI_ANY, forceTrigger},
    {"format_raw_data", 4, SAPI_ANY, formatRawData},
    {"get_wvk_universe", 4, SAPI_ANY, getWvkUniverse},
    {"get_location", 3, SAPI_ANY, getLocation},
    {"set_volume", 3, SAPI_ANY, setVolume},
    {"get_adjustment", 3, SAPI_ANY, answerNil},
    {"set_interface_page", 0, SAPI_ANY, nothing},
    {"get_temperature", 0, SAPI_ANY, answerNil},
    {"digital_input_to_string", 1, SAPI_ANY, digitalInputToString},
    {"button_state_to_string", 1, SAPI_ANY, buttonStateToString},
    {"get_input", 0, SAPI_ANY, getInput},
    {"get_fan_speed", 1, SAPI_ANY, answerNil},
    {"pause_all", 1, SAPI_ANY, pauseAll},
    {"resume_all", 1, SAPI_ANY, resumeAll},
    {"release_all", 1, SAPI_ANY, releaseAll},
    {"release_all_timelines", 1, SAPI_ANY, releaseAllTimelines},
    {"release_all_scenes", 1, SAPI_ANY, releaseAllScenes},
    {"enable_output", 1, SAPI_ANY, enableOutput},
    {"disable_output", 1, SAPI_ANY, disableOutput},
    {"inject_trigger", 0, 0, enqueueTrigger},
    {"stop_all", 0, 0, releaseAll},
    {"stop_all_timelines", 0, 0, releaseAllTimelines},
    {"stop_all_scenes", 0, 0, releaseAllScenes},
    {"log", 0, SAPI_ANY, log},
    {"enqueue_trigger", 0, SAPI_ANY, enqueueTrigger},
    {"push_to_web", 0, SAPI_ANY, pushToWeb},
    {"is_controller_online", 0, SAPI_ANY, answerFalse},
    {"get_resource_path", 0, SAPI_ANY, answerUnknown},
    {"get_text_slot", 0, SAPI_ANY, getTextSlot},
    {"set_text_slot", 0, SAPI_ANY, setTextSlot},
    {"set_timecode_bus_enabled", 0, SAPI_ANY, nothing},
    {"clear_all_overrides", 0, SAPI_ANY, clearAllOverrides},
    {"set_interface_locked", 0, SAPI_ANY, nothing},
    {"set_interface_enabled", 0, SAPI_ANY, nothing},
    {"set_control_caption", 0, SAPI_ANY, nothing},
    {"set_control_state", 0, SAPI_ANY, nothing},
    {"set_touch_button_pressed", 0, SAPI_ANY, nothing},
    {"set_control_value", 0, SAPI_ANY, nothing},
    {"is_touch_button_pressed", 0, SAPI_ANY, answerTrue},
    {"get_timeline", 0, SAPI_ANY, getTimeline},
    {"get_scene", 0, SAPI_ANY, getScene},
    {"get_group", 0, SAPI_ANY, getGroup},
    {"get_fixture_override", 0, SAPI_ANY, getFixtureOverride},
    {"get_group_override", 0, SAPI_ANY, getGroupOverride},
    {"get_dmx_universe", 0, SAPI_ANY, getDmxUniverse},
    {"get_artnet_universe", 0, SAPI_ANY, getArtnetUniverse},
    {"get_pathport_universe", 0, SAPI_ANY, getPathportUniverse},
    {"get_sacn_universe", 0, SAPI_ANY, getSacnUniverse},
    {"get_kinet_universe", 0, SAPI_ANY, getKinetUniverse},
    {"get_content_target", 0, SAPI_ANY, answerNil},
    {"get_tem", 0, SAPI_ANY, getTem},
    {"get_wud", 0, SAPI_ANY, getWud},
    {"get_current_project", 0, SAPI_ANY, getCurrentProject},
    {"get_current_controller", 0, SAPI_ANY, answerNil},
};

// Filtered by version like the functions. From version 7 on, WVK10 and WVK20 match two rows each;
// the rows carry equal values (110 and 109), so keep them equal when editing. The HASH values 0 to
// 6 are cast straight to QCryptographicHash::Algorithm by the hash functions and must follow that
// enumeration. OVERLAY_1 ends at version 2 with the value 2, which TARGET_3 takes over from
// version 3. LOG_DEBUG is 5, the number answerLogDebug returns for get_log_level.
const SapiConstant sapiConstants[] = {
    {"ANALOG", 7, SAPI_ANY, 0},
    {"DIGITAL", 7, SAPI_ANY, 1},
    {"CONTACT_CLOSURE", 7, SAPI_ANY, 2},
    {"WUD", 7, SAPI_ANY, 104},
    {"TEMA", 7, SAPI_ANY, 105},
    {"TEMD", 7, SAPI_ANY, 106},
    {"WUX", 7, SAPI_ANY, 107},
    {"VYR", 7, SAPI_ANY, 108},
    {"WVK20", 7, SAPI_ANY, 109},
    {"WVK10", 7, SAPI_ANY, 110},
    {"ZUN5", 7, SAPI_ANY, 111},
    {"ZUN8", 7, SAPI_ANY, 112},
    {"ZUNA", 7, SAPI_ANY, 113},
    {"HASH_MD4", 7, SAPI_ANY, 0},
    {"HASH_MD5", 7, SAPI_ANY, 1},
    {"HASH_SHA1", 7, SAPI_ANY, 2},
    {"HASH_SHA224", 7, SAPI_ANY, 3},
    {"HASH_SHA256", 7, SAPI_ANY, 4},
    {"HASH_SHA384", 7, SAPI_ANY, 5},
    {"HASH_SHA512", 7, SAPI_ANY, 6},
    {"WVK_DMX", 4, SAPI_ANY, 128},
    {"WVK_SPI", 4, SAPI_ANY, 256},
    {"WVK10", 4, SAPI_ANY, 110},
    {"WVK20", 4, SAPI_ANY, 109},
    {"WVK", 4, 4, 128},
    {"TARGET_3", 3, SAPI_ANY, 2},
    {"TARGET_4", 3, SAPI_ANY, 3},
    {"TARGET_5", 3, SAPI_ANY, 4},
    {"TARGET_6", 3, SAPI_ANY, 5},
    {"TARGET_7", 3, SAPI_ANY, 6},
    {"TARGET_8", 3, SAPI_ANY, 7},
    {"OVERLAY_1", 0, 2, 2},
    {"OVERLAY_2", 0, 2, 3},
    {"OVERLAY_3", 2, 2, 4},
    {"OVERLAY_4", 2, 2, 5},
    {"SNAP", 2, SAPI_ANY, 0},
    {"PAN_LEFT", 2, SAPI_ANY, 1},
    {"PAN_RIGHT", 2, SAPI_ANY, 2},
    {"LOG_DEBUG", 1, SAPI_ANY, 5},
    {"LOG_TERSE", 1, SAPI_ANY, 1},
    {"LOG_NORMAL", 1, SAPI_ANY, 2},
    {"LOG_EXTENDED", 1, SAPI_ANY, 3},
    {"LOG_VERBOSE", 1, SAPI_ANY, 4},
    {"LOG_CRITICAL", 1, SAPI_ANY, 0},
    {"HIGH", 1, SAPI_ANY, 1},
    {"LOW", 1, SAPI_ANY, 0},
    {"REAL_TIME", 1, SAPI_ANY, 1},
    {"DMX", 1, SAPI_ANY, 1},
    {"PATHPORT", 1, SAPI_ANY, 2},
    {"ARTNET", 1, SAPI_ANY, 4},
    {"KINET", 1, SAPI_ANY, 8},
    {"SACN", 1, SAPI_ANY, 16},
    {"DVI", 1, SAPI_ANY, 32},
    {"TEM_DMX", 1, SAPI_ANY, 64},
    {"TEM80", 0, SAPI_ANY, 101},
    {"TEM44", 0, SAPI_ANY, 102},
    {"TEM08", 0, SAPI_ANY, 103},
    {"RELEASED", 0, SAPI_ANY, 3},
    {"PRESSED", 0, SAPI_ANY, 0},
    {"HELD", 0, SAPI_ANY, 1},
    {"REPEAT", 0, SAPI_ANY, 2},
    {"OFF", 0, SAPI_ANY, 0},
    {"ON", 0, SAPI_ANY, 1},
    {"SLOW_FLASH", 0, SAPI_ANY, 2},
    {"FAST_FLASH", 0, SAPI_ANY, 3},
    {"DOUBLE_FLASH", 0, SAPI_ANY, 4},
    {"BLINK", 0, SAPI_ANY, 5},
    {"PULSE", 0, SAPI_ANY, 6},
    {"SINGLE", 0, SAPI_ANY, 7},
    {"RAMP_ON", 0, SAPI_ANY, 8},
    {"RAMP_OFF", 0, SAPI_ANY, 9},
    {"DEFAULT", 0, SAPI_ANY, 0},
    {"TCODE_1", 0, SAPI_ANY, 100},
    {"TCODE_2", 0, SAPI_ANY, 101},
    {"TCODE_3", 0, SAPI_ANY, 102},
    {"TCODE_4", 0, SAPI_ANY, 103},
    {"TCODE_5", 0, SAPI_ANY, 104},
    {"TCODE_6", 0, SAPI_ANY, 105},
    {"AUDIO_1", 0, SAPI_ANY, 200},
    {"AUDIO_2", 0, SAPI_ANY, 201},
    {"AUDIO_3", 0, SAPI_ANY, 202},
    {"AUDIO_4", 0, SAPI_ANY, 203},
    {"VOLUME", 0, SAPI_ANY, 0},
    {"LEFT", 0, SAPI_ANY, 0},
    {"RIGHT", 0, SAPI_ANY, 1},
    {"COMBINED", 0, SAPI_ANY, 2},
    {"HIGH_PRIORITY", 0, SAPI_ANY, 10},
    {"ABOVE_NORMAL_PRIORITY", 0, SAPI_ANY, 5},
    {"NORMAL_PRIORITY", 0, SAPI_ANY, 0},
    {"BELOW_NORMAL_PRIORITY", 0, SAPI_ANY, -5},
    {"LOW_PRIORITY", 0, SAPI_ANY, -10},
    {"PRIMARY", 0, SAPI_ANY, 0},
    {"SECONDARY", 0, SAPI_ANY, 1},
};

// Both ends count: version 3 lies inside 0..3 and outside 4..0xFFFF.
bool sapiInVersion(uint16_t version, uint16_t from, uint16_t to)
{
    return version >= from && version <= to;
}

// Adds the nested tables whose presence depends on the version. The tests are cumulative, so
// version 7 passes all three, while version 0 passes none and gets the hardware table from the
// else branch.
void sapiRegisterNamespaces(LuaBind::Namespace &space, uint16_t version)
{
    // The temporary Namespace is used only to attach the properties to its table inside space;
    // nothing needs to hold it afterwards.
    if (version >= 7)
        LuaBind::Namespace(space, "web_server")
            .addProperty("is_enabled", answerFalse)
            .addProperty("http_port", answerZero)
            .addProperty("https_port", answerZero);
    if (version >= 3) {
        // The version is passed on so that the register function can vary its members too.
        registerAdjustment(space, version);
        LuaBind::Namespace(space, "protocol_interface")
            .addProperty("has_interface", answerFalse)
            .addProperty("is_up", answerFalse)
            .addProperty("ip_address", ipAddressText)
            .addProperty("subnet_mask", subnetMaskText)
            .addProperty("gateway", gatewayText)
            .addProperty("broadcast_address", broadcastText);
    }
    // Exactly one side runs: either system and replication, or hardware. A script written for
    // version 0 therefore finds its network values under hardware, where the gateway is called
    // default_gateway.
    if (version >= 1) {
        registerSystem(space, version);
        registerReplication(space, version);
        // Present from version 1 so that scripts may call it; the result is always nil.
        space.addFunction("get_current_replication", answerNil);
    } else {
        LuaBind::Namespace(space, "hardware")
            .addFunction("get_last_power_on", answerUnsetDateTime)
            .addProperty("type", answerUnknown)
            .addProperty("reset_reason", answerUnknown)
            .addProperty("channel_capacity", answerZero)
            .addProperty("serial_number", answerEmptyText)
            .addProperty("memory_total", answerUnknown)
            .addProperty("memory_used", answerUnknown)
            .addProperty("memory_free", answerUnknown)
            .addProperty("memory_card_size", answerUnknown)
            .addProperty("bootloader_version", answerUnknown)
            .addProperty("firmware_version", softwareVersion)
            .addProperty("ip_address", ipAddressText)
            .addProperty("subnet_mask", subnetMaskText)
            .addProperty("default_gateway", gatewayText);
    }
}

// Accepts any arguments and returns no results, so a script that calls it carries on.
int sapiForceSacnOutput(lua_State *)
{
    return 0;
}

} // namespace

// Builds the registry key under which one interface's class tables are kept. Registration,
// lockClassMetatables and pushVariantOf must all use this function, or they would look in
// different tables. A null name and an empty name give the same key.
std::string ScriptApi::contextKey(const char *namespaceName)
{
    return std::string("script api ") + (namespaceName ? namespaceName : "");
}

// Gives each class metatable a __metatable field holding its own class name. Lua's getmetatable
// then returns that name instead of the table, and setmetatable raises an error, so scripts cannot
// reach the methods through an object. The C calls ignore the field, which is why sapiTestVariant
// still works. Run it after registerApi with the same name.
void ScriptApi::lockClassMetatables(lua_State *state, const char *namespaceName)
{
    const std::string key = contextKey(namespaceName);
    // Without a table under this key there is nothing to lock; the value found is popped and the
    // stack is as before.
    if (lua_getfield(state, LUA_REGISTRYINDEX, key.c_str()) != LUA_TTABLE) {
        lua_pop(state, 1);
        return;
    }
    lua_pushnil(state);
    // Only the inner tables are changed, never the one being walked, because lua_next does not
    // allow new keys in the table it traverses.
    while (lua_next(state, -2)) {
        if (lua_type(state, -1) == LUA_TTABLE) {
            // The name is now on top with the class table below it; lua_setfield stores it there
            // and pops it. The other branch has to pop it by hand so that both leave the same
            // stack.
            if (lua_getfield(state, -1, "__name") == LUA_TSTRING)
                lua_setfield(state, -2, "__metatable");
            else
                lua_pop(state, 1);
        }
        // Drops the value and leaves the key, which the next lua_next call needs.
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
}

// Builds one complete interface of the given version in the state. It can be called several times
// for one state with different names, since each name has its own context key; Variants are
// recognised across all of them. For version 2, as an example, scripts get OVERLAY_1 to OVERLAY_4
// but no TARGET constants.
void ScriptApi::registerApi(lua_State *state, uint16_t version, const char *namespaceName)
{
    const std::string key = contextKey(namespaceName);
    LuaBind::Namespace space(state, key.c_str(), namespaceName);
    sapiRegisterNamespaces(space, version);

    // Each register call receives the version and decides on its own members, apart from
    // registerVariant, which ignores it.
    registerVariant(space, version);
    registerController(space, version);
    registerScene(space, version);
    registerTimeline(space, version);
    registerGroup(space, version);
    registerOverride(space, version);
    registerUniverse(space, version);
    registerContentTarget(space, version);
    registerTem(space, version);
    registerWud(space, version);
    registerProject(space, version);
    registerDateTime(space, version);
    registerTime(space, version);
    LuaBind::Namespace(space, "output").addFunction("force_sacn_output", sapiForceSacnOutput);

    for (const SapiFunction &function : sapiFunctions)
        if (sapiInVersion(version, function.from, function.to))
            space.addFunction(function.name, function.function);

    for (const SapiConstant &constant : sapiConstants) {
        if (!sapiInVersion(version, constant.from, constant.to))
            continue;
        // Global constants are plain integers, while those in a named space go through
        // addConstant.
        if (space.isGlobal())
            space.setInteger(constant.name, constant.value);
        else
            space.addConstant(constant.name, constant.value);
    }

    // Bound to the unnamed interface only, in every version. It reads the event of the trigger
    // running on the calling thread.
    if (!namespaceName)
        space.addFunction("get_trigger_variable", getTriggerVariable);
}
