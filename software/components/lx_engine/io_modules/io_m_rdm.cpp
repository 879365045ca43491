#include "lx_engine/io_modules/io_m_rdm.h"

#include "lx_engine/io/lua_guard.h"

#include "lx_objects/remote_device.h"
#include "lx_objects/universe.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstring>
#include <new>

namespace {

Rdm::DeviceId &ioMRdmId(lua_State *state, int index)
{
    if (lua_isnoneornil(state, index))
        luaL_error(state, "nil passed to reference (argument %d, DeviceId expected)", index);
    return *static_cast<Rdm::DeviceId *>(luaL_checkudata(state, index, IoMRdmLua::DEVICE_ID_CLASS));
}

Rdm::UniverseKey &ioMRdmKey(lua_State *state, int index)
{
    if (lua_isnoneornil(state, index))
        luaL_error(state, "nil passed to reference (argument %d, UniverseKey expected)", index);
    return *static_cast<Rdm::UniverseKey *>(luaL_checkudata(state, index, IoMRdmLua::UNIVERSE_KEY_CLASS));
}

void ioMRdmSetParts(lua_State *state, Rdm::DeviceId &id, int first)
{
    const lua_Integer manufacturer = IoMNetClass::checkInteger(state, first);
    const lua_Integer device = IoMNetClass::checkInteger(state, first + 1);
    const lua_Integer subDevice = IoMNetClass::checkInteger(state, first + 2);
    id.manufacturer = uint16_t(manufacturer);
    id.device = uint32_t(device);
    id.subDevice = uint16_t(subDevice);
}

// --- DeviceId

int ioMRdmIdNewInParts(lua_State *state)
{
    Rdm::DeviceId id;
    ioMRdmSetParts(state, id, 1);
    IoMRdmLua::pushDeviceId(state, id);
    return 1;
}

int ioMRdmIdNewWhole(lua_State *state)
{
    Rdm::DeviceId id;
    id.setWhole(IoMNetClass::checkInteger(state, 1));
    IoMRdmLua::pushDeviceId(state, id);
    return 1;
}

int ioMRdmIdSetParts(lua_State *state)
{
    ioMRdmSetParts(state, ioMRdmId(state, 1), 2);
    return 0;
}

int ioMRdmIdSetWhole(lua_State *state)
{
    Rdm::DeviceId &id = ioMRdmId(state, 1);
    id.setWhole(IoMNetClass::checkInteger(state, 2));
    return 0;
}

int ioMRdmIdSetBroadcast(lua_State *state)
{
    Rdm::DeviceId &id = ioMRdmId(state, 1);
    id.manufacturer = uint16_t(IoMNetClass::checkInteger(state, 2));
    id.device = 0xFFFFFFFFu;
    return 0;
}

int ioMRdmIdBroadcast(lua_State *state)
{
    lua_pushboolean(state, ioMRdmId(state, 1).isBroadcast());
    return 1;
}

int ioMRdmIdToString(lua_State *state)
{
    const std::string text = rdmUidToString(ioMRdmId(state, 1));
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

int ioMRdmIdEq(lua_State *state)
{
    lua_pushboolean(state, ioMRdmId(state, 1) == ioMRdmId(state, 2));
    return 1;
}

int ioMRdmIdLt(lua_State *state)
{
    lua_pushboolean(state, ioMRdmId(state, 1) < ioMRdmId(state, 2));
    return 1;
}

void ioMRdmIdMetatable(lua_State *state)
{
    static const std::vector<IoMNetMember> members{{"set_id_parts", &ioMRdmIdSetParts},
                                                   {"set_id_whole", &ioMRdmIdSetWhole},
                                                   {"set_broadcast", &ioMRdmIdSetBroadcast},
                                                   {"broadcast", nullptr, &ioMRdmIdBroadcast}};
    IoMNetClass::pushValueMetatable(state, IoMRdmLua::DEVICE_ID_CLASS, "DeviceId", members,
                                    {{"__tostring", &ioMRdmIdToString}, {"__eq", &ioMRdmIdEq}, {"__lt", &ioMRdmIdLt}});
}

// --- UniverseKey

template <uint16_t Kind> int ioMRdmKeyNewNumbered(lua_State *state)
{
    Rdm::UniverseKey key;
    key.kind = Kind;
    key.universe = uint32_t(IoMNetClass::checkInteger(state, 1));
    IoMRdmLua::pushUniverseKey(state, key);
    return 1;
}

template <uint16_t ModelCode> int ioMRdmKeyNewWvk(lua_State *state)
{
    Rdm::UniverseKey key;
    key.kind = 128;
    key.modelCode = ModelCode;
    key.deviceNumber = uint8_t(IoMNetClass::checkInteger(state, 1));
    key.outputIndex = uint8_t(IoMNetClass::checkInteger(state, 2));
    IoMRdmLua::pushUniverseKey(state, key);
    return 1;
}

int ioMRdmKeyPort(lua_State *state)
{
    lua_pushinteger(state, lua_Integer(int32_t(ioMRdmKey(state, 1).number())));
    return 1;
}

int ioMRdmKeySetPort(lua_State *state)
{
    Rdm::UniverseKey &key = ioMRdmKey(state, 1);
    key.setPort(uint32_t(IoMNetClass::checkInteger(state, 2)));
    return 0;
}

int ioMRdmKeyToString(lua_State *state)
{
    const std::string text = ioMRdmKey(state, 1).toText();
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

int ioMRdmKeyEq(lua_State *state)
{
    lua_pushboolean(state, ioMRdmKey(state, 1) == ioMRdmKey(state, 2));
    return 1;
}

int ioMRdmKeyLt(lua_State *state)
{
    lua_pushboolean(state, ioMRdmKey(state, 1) < ioMRdmKey(state, 2));
    return 1;
}

void ioMRdmKeyMetatable(lua_State *state)
{
    static const std::vector<IoMNetMember> members{{"port", nullptr, &ioMRdmKeyPort, &ioMRdmKeySetPort}};
    IoMNetClass::pushValueMetatable(
        state, IoMRdmLua::UNIVERSE_KEY_CLASS, "UniverseKey", members,
        {{"__tostring", &ioMRdmKeyToString}, {"__eq", &ioMRdmKeyEq}, {"__lt", &ioMRdmKeyLt}});
}

// --- DeviceInfo: read-only

constexpr char IOM_RDM_DEVICE_INFO_CLASS[] = "IoM.DeviceInfo";

const Rdm::DeviceInfo &ioMRdmInfo(lua_State *state)
{
    return *static_cast<Rdm::DeviceInfo *>(luaL_checkudata(state, 1, IOM_RDM_DEVICE_INFO_CLASS));
}

template <class T, T Rdm::DeviceInfo::*Field> int ioMRdmInfoNumber(lua_State *state)
{
    lua_pushinteger(state, lua_Integer(ioMRdmInfo(state).*Field));
    return 1;
}

int ioMRdmInfoOutputDevice(lua_State *state)
{
    const std::string text = ioMRdmInfo(state).universe.toText();
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

int ioMRdmInfoPort(lua_State *state)
{
    lua_pushinteger(state, lua_Integer(int32_t(ioMRdmInfo(state).universe.number())));
    return 1;
}

int ioMRdmInfoUid(lua_State *state)
{
    IoMRdmLua::pushDeviceId(state, ioMRdmInfo(state).id);
    return 1;
}

void ioMRdmInfoMetatable(lua_State *state)
{
    using I = Rdm::DeviceInfo;
    static const std::vector<IoMNetMember> members{
        {"output_device", nullptr, &ioMRdmInfoOutputDevice},
        {"port", nullptr, &ioMRdmInfoPort},
        {"rdm_uid", nullptr, &ioMRdmInfoUid},
        {"rdm_protocol_version", nullptr, &ioMRdmInfoNumber<uint16_t, &I::protocolVersion>},
        {"model_id", nullptr, &ioMRdmInfoNumber<uint16_t, &I::modelId>},
        {"product_category", nullptr, &ioMRdmInfoNumber<uint16_t, &I::productCategory>},
        {"software_version", nullptr, &ioMRdmInfoNumber<uint32_t, &I::softwareVersion>},
        {"footprint", nullptr, &ioMRdmInfoNumber<uint16_t, &I::footprint>},
        {"address", nullptr, &ioMRdmInfoNumber<uint16_t, &I::startAddress>},
        {"current_personality", nullptr, &ioMRdmInfoNumber<uint8_t, &I::currentPersonality>},
        {"personality_count", nullptr, &ioMRdmInfoNumber<uint8_t, &I::personalityCount>},
        {"sub_device_count", nullptr, &ioMRdmInfoNumber<uint16_t, &I::subDeviceCount>},
        {"sensor_count", nullptr, &ioMRdmInfoNumber<uint8_t, &I::sensorCount>},
        {"fixture_number", nullptr, &ioMRdmInfoNumber<int32_t, &I::fixtureNumber>}};
    IoMNetClass::pushValueMetatable(state, IOM_RDM_DEVICE_INFO_CLASS, "DeviceInfo", members, {});
}

// --- DiscoveryResponse and Response: handler slots only

const IoMClass IOM_RDM_DISCOVERY_RESPONSE_CLASS{
    "IoM.DiscoveryResponse",
    "DiscoveryResponse",
    {ioMHandlerMember("started_handler", IoMRdmDiscoveryResponse::STARTED),
     ioMHandlerMember("device_found_handler", IoMRdmDiscoveryResponse::DEVICE_FOUND),
     ioMHandlerMember("finished_handler", IoMRdmDiscoveryResponse::FINISHED),
     ioMHandlerMember("error_handler", IoMRdmDiscoveryResponse::ERROR)}};

const IoMClass IOM_RDM_RESPONSE_CLASS{"IoM.Response",
                                      "Response",
                                      {ioMHandlerMember("started_handler", IoMRdmResponse::STARTED),
                                       ioMHandlerMember("rx_handler", IoMRdmResponse::RX),
                                       ioMHandlerMember("finished_handler", IoMRdmResponse::FINISHED),
                                       ioMHandlerMember("error_handler", IoMRdmResponse::ERROR)}};

void ioMRdmDiscoveryResponseMetatable(lua_State *state)
{
    IoMNetClass::pushMetatable(state, IOM_RDM_DISCOVERY_RESPONSE_CLASS);
}

void ioMRdmResponseMetatable(lua_State *state)
{
    IoMNetClass::pushMetatable(state, IOM_RDM_RESPONSE_CLASS);
}

// --- rdm functions: arguments are checked, nothing is started.

int ioMRdmDiscover(lua_State *state)
{
    IoMNetClass::checkText(state, 1);
    ioMRdmKey(state, 2);
    lua_pushnil(state);
    return 1;
}

int ioMRdmRequest(lua_State *state)
{
    ioMRdmId(state, 1);
    ioMRdmKey(state, 2);
    IoMNetClass::checkInteger(state, 3);
    lua_pushnil(state);
    return 1;
}

int ioMRdmDeviceInfo(lua_State *state)
{
    ioMRdmKey(state, 2);
    lua_pushnil(state);
    return 1;
}

int ioMRdmReadOnly(lua_State *state)
{
    lua_pushvalue(state, 2);
    if (lua_rawget(state, lua_upvalueindex(1)) != LUA_TNIL) {
        const char *key = lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : "?";
        return luaL_error(state, "'%s' of rdm is read-only", key);
    }
    lua_settop(state, 3);
    lua_rawset(state, 1);
    return 0;
}

const IoMClassConstant IOM_RDM_CONSTANTS[] = {
    {"TIMEOUT", 1},
    {"COLLISION", 2},
    {"INTERNAL_ERROR", 3},
    {"USER_CANCELLED", 4},
    {"LENGTH_INVALID", 5},
    {"CHECKSUM_INVALID", 6},
    {"STATUS_NONE", 0},
    {"STATUS_GET_LAST_MESSAGE", 1},
    {"STATUS_ADVISORY", 2},
    {"STATUS_WARNING", 3},
    {"STATUS_ERROR", 4},
    {"DISC_UNIQUE_BRANCH", 0x0001},
    {"DISC_MUTE", 0x0002},
    {"DISC_UN_MUTE", 0x0003},
    {"PROXIED_DEVICES", 0x0010},
    {"PROXIED_DEVICE_COUNT", 0x0011},
    {"QUEUED_MESSAGE", 0x0020},
    {"STATUS_MESSAGES", 0x0030},
    {"STATUS_ID_DESCRIPTION", 0x0031},
    {"CLEAR_STATUS_ID", 0x0032},
    {"SUB_DEVICE_STATUS_REPORT_THRESHOLD", 0x0033},
    {"SUPPORTED_PARAMETERS", 0x0050},
    {"PARAMETER_DESCRIPTION", 0x0051},
    {"DEVICE_INFO", 0x0060},
    {"PRODUCT_DETAIL_ID_LIST", 0x0070},
    {"DEVICE_MODEL_DESCRIPTION", 0x0080},
    {"MANUFACTURER_LABEL", 0x0081},
    {"DEVICE_LABEL", 0x0082},
    {"FACTORY_DEFAULTS", 0x0090},
    {"LANGUAGE_CAPABILITES", 0x00A0},
    {"LANGUAGE", 0x00B0},
    {"SOFTWARE_VERSION_LABEL", 0x00C0},
    {"BOOT_SOFTWARE_VERSION_ID", 0x00C1},
    {"BOOT_SOFTWARE_VERSION_LABEL", 0x00C2},
    {"DMX_PERSONALITY", 0x00E0},
    {"DMX_PERSONALITY_DESCRIPTION", 0x00E1},
    {"DMX_START_ADDRESS", 0x00F0},
    {"SLOT_INFO", 0x0120},
    {"SLOT_DESCRIPTION", 0x0121},
    {"DEFAULT_SLOT_VALUE", 0x0122},
    {"SENSOR_DEFINITION", 0x0200},
    {"SENSOR_VALUE", 0x0201},
    {"RECORD_SENSORS", 0x0202},
    {"DEVICE_HOURS", 0x0400},
    {"LAMP_HOURS", 0x0401},
    {"LAMP_STRIKES", 0x0402},
    {"LAMP_STATE", 0x0403},
    {"LAMP_ON_MODE", 0x0404},
    {"DEVICE_POWER_CYCLES", 0x0405},
    {"DISPLAY_INVERT", 0x0500},
    {"DISPLAY_LEVEL", 0x0501},
    {"PAN_INVERT", 0x0600},
    {"TILT_INVERT", 0x0601},
    {"PAN_TILT_SWAP", 0x0602},
    {"REAL_TIME_CLOCK", 0x0603},
    {"IDENTIFY_DEVICE", 0x1000},
    {"RESET_DEVICE", 0x1001},
    {"POWER_STATE", 0x1010},
    {"PERFORM_SELFTEST", 0x1020},
    {"SELF_TEST_DESCRIPTION", 0x1021},
    {"CAPTURE_PRESET", 0x1030},
    {"PRESET_PLAYBACK", 0x1031},
};

} // namespace

namespace Rdm {

void DeviceId::setWhole(int64_t uid)
{
    device = uint32_t(uint64_t(uid));
    manufacturer = uint16_t(uint64_t(uid) >> 32);
    subDevice = 0;
}

uint32_t UniverseKey::payload() const
{
    if (kind == 128)
        return uint32_t(modelCode) | uint32_t(deviceNumber) << 16 | uint32_t(outputIndex) << 24;
    return universe;
}

void UniverseKey::setPayload(uint32_t value)
{
    if (kind == 128) {
        modelCode = uint16_t(value);
        deviceNumber = uint8_t(value >> 16);
        outputIndex = uint8_t(value >> 24);
    } else {
        universe = value;
    }
}

UniverseKey rdmUniverseKey(const UniverseAddress &universe)
{
    UniverseKey key;
    key.kind = 0xFFFF;
    if (universe.kind == 1 || universe.kind == 4) {
        key.kind = universe.kind;
        key.universe = universe.universe;
    } else if (universe.kind == 128) {
        key.kind = 128;
        key.modelCode = universe.modelCode;
        key.deviceNumber = universe.deviceNumber;
        key.outputIndex = universe.outputIndex;
    }
    return key;
}

UniverseKey rdmUniverseKey(const ::UniverseKey &projectKey, const RemoteDevice *device)
{
    UniverseKey key;
    key.kind = 0xFFFF;
    if (projectKey.kind == ::UniverseKey::Dmx || projectKey.kind == ::UniverseKey::ArtNet) {
        key.kind = projectKey.kind;
        key.universe = quint16(projectKey.number);
    } else if (projectKey.kind == ::UniverseKey::WvkDmx && device) {
        key.kind = projectKey.kind;
        key.modelCode = device->key().type;
        key.deviceNumber = device->key().variant;
        key.outputIndex = uint8_t(projectKey.port);
    }
    return key;
}

void UniverseKey::setPort(uint32_t port)
{
    if (kind == 1 || kind == 4)
        universe = port;
    else if (kind == 128)
        outputIndex = uint8_t(port);
}

} // namespace Rdm

void registerRdmMetaTypes()
{
    static const bool once = [] {
        qRegisterMetaType<Rdm::DeviceId>("Rdm::DeviceId");
        qRegisterMetaType<RdmKey>("RdmKey");
        qRegisterMetaType<RdmPersonality>("RdmPersonality");
        return true;
    }();
    (void)once;
}

IoMRdmHandlerSet::IoMRdmHandlerSet(lua_State *state)
{
    for (IoMLuaHandler &handler : m_handlers)
        handler = IoMLuaHandler(state, IoMLuaHandler::NONE);
}

namespace IoMRdmLua {

void pushDeviceId(lua_State *state, const Rdm::DeviceId &id)
{
    new (lua_newuserdata(state, sizeof(Rdm::DeviceId))) Rdm::DeviceId(id);
    ioMRdmIdMetatable(state);
    lua_setmetatable(state, -2);
}

void pushUniverseKey(lua_State *state, const Rdm::UniverseKey &key)
{
    new (lua_newuserdata(state, sizeof(Rdm::UniverseKey))) Rdm::UniverseKey(key);
    ioMRdmKeyMetatable(state);
    lua_setmetatable(state, -2);
}

void registerDeviceId(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMNetClass::setClassTable(state, table, name, {},
                               {{"new_in_parts", &ioMRdmIdNewInParts}, {"new_whole", &ioMRdmIdNewWhole}}, nullptr,
                               &ioMRdmIdMetatable);
}

void registerUniverseKey(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMNetClass::setClassTable(state, table, name, {},
                               {{"new_dmx", &ioMRdmKeyNewNumbered<1>},
                                {"new_artnet", &ioMRdmKeyNewNumbered<4>},
                                {"new_wvk10", &ioMRdmKeyNewWvk<110>},
                                {"new_wvk20", &ioMRdmKeyNewWvk<109>}},
                               nullptr, &ioMRdmKeyMetatable);
}

void pushDeviceInfo(lua_State *state, const Rdm::DeviceInfo &info)
{
    new (lua_newuserdata(state, sizeof(Rdm::DeviceInfo))) Rdm::DeviceInfo(info);
    ioMRdmInfoMetatable(state);
    lua_setmetatable(state, -2);
}

void pushDiscoveryResponse(lua_State *state, IoMRdmDiscoveryResponse *response)
{
    IoMNetClass::pushCounted(state, response, IOM_RDM_DISCOVERY_RESPONSE_CLASS);
}

void pushResponse(lua_State *state, IoMRdmResponse *response)
{
    IoMNetClass::pushCounted(state, response, IOM_RDM_RESPONSE_CLASS);
}

void registerDeviceInfo(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMNetClass::setClassTable(state, table, name, {}, {}, nullptr, &ioMRdmInfoMetatable);
}

void registerDiscoveryResponse(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMNetClass::setClassTable(state, table, name, {}, {}, nullptr, &ioMRdmDiscoveryResponseMetatable);
}

void registerResponse(lua_State *state, int table, const char *name, const SoftwareVersion &)
{
    IoMNetClass::setClassTable(state, table, name, {}, {}, nullptr, &ioMRdmResponseMetatable);
}

void registerFunctions(lua_State *state, int table, const char *, const SoftwareVersion &)
{
    table = lua_absindex(state, table);
    // The functions and constants sit behind the table, so that assigning to
    // one of them fails while the classes stay plain entries.
    lua_createtable(state, 0, int(sizeof IOM_RDM_CONSTANTS / sizeof IOM_RDM_CONSTANTS[0]) + 4);
    for (const IoMClassConstant &constant : IOM_RDM_CONSTANTS) {
        lua_pushinteger(state, lua_Integer(constant.value));
        lua_setfield(state, -2, constant.name);
    }
    const IoMNetStatic functions[] = {{"discover", &ioMRdmDiscover},
                                      {"get", &ioMRdmRequest},
                                      {"set", &ioMRdmRequest},
                                      {"device_info", &ioMRdmDeviceInfo}};
    for (const IoMNetStatic &function : functions) {
        LuaGuard::pushFunction(state, function.function);
        lua_setfield(state, -2, function.name);
    }
    lua_createtable(state, 0, 3);
    lua_pushvalue(state, -2);
    lua_setfield(state, -2, "__index");
    lua_pushvalue(state, -2);
    LuaGuard::pushFunction(state, &ioMRdmReadOnly, 1);
    lua_setfield(state, -2, "__newindex");
    lua_pushliteral(state, "rdm");
    lua_setfield(state, -2, "__metatable");
    lua_setmetatable(state, table);
    lua_pop(state, 1);
}

} // namespace IoMRdmLua
