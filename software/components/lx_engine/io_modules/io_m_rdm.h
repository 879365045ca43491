#pragma once

// RDM device ids and universe keys for IO modules, and the rdm entry points,
// which start no discovery or request here and answer nil.

#include "lx_engine/io/trigger_value.h"
#include "lx_engine/io_modules/io_m_net_class.h"
#include "lx_objects/fixture_model.h"

#include <QObject>

#include <cstdint>

struct UniverseKey;
class RemoteDevice;

namespace Rdm {

struct DeviceId : RdmUid
{
    bool isBroadcast() const { return manufacturer == 0xFFFF && device == 0xFFFFFFFFu; }
    // Device first, then sub-device, then manufacturer.
    uint64_t orderKey() const
    {
        return uint64_t(manufacturer) | uint64_t(subDevice) << 16 | uint64_t(device) << 32;
    }
    // From one integer: device its low 32 bits, manufacturer its sign, sub-device 0.
    void setWhole(int64_t uid);
    friend bool operator==(const DeviceId &a, const DeviceId &b) { return a.orderKey() == b.orderKey(); }
    friend bool operator<(const DeviceId &a, const DeviceId &b) { return a.orderKey() < b.orderKey(); }
};

struct UniverseKey : UniverseAddress
{
    // The four bytes after the kind as one little-endian number.
    uint32_t payload() const;
    // The fields of this kind from such a number.
    void setPayload(uint32_t value);
    void setPort(uint32_t port);
    friend bool operator==(const UniverseKey &a, const UniverseKey &b)
    {
        return a.kind == b.kind && a.payload() == b.payload();
    }
    friend bool operator<(const UniverseKey &a, const UniverseKey &b)
    {
        return a.kind != b.kind ? a.kind < b.kind : a.payload() < b.payload();
    }
};

// One device that a controller found on one of its universes, as the
// controller network reports it and IO modules read it.
struct DeviceInfo
{
    static constexpr uint16_t FLAG_PROXY = 0x1;
    static constexpr uint16_t FLAG_SUB_DEVICES = 0x2;
    static constexpr uint16_t FLAG_PROXIED = 0x8;

    UniverseKey universe;
    DeviceId id;
    uint16_t protocolVersion = 0;
    uint16_t modelId = 0;
    uint16_t productCategory = 0;
    uint32_t softwareVersion = 0;
    uint8_t currentPersonality = 0;
    uint8_t personalityCount = 0;
    uint16_t footprint = 0;
    uint16_t startAddress = 0;
    uint16_t subDeviceCount = 0;
    uint8_t sensorCount = 0;
    int32_t fixtureNumber = 0;
    uint16_t flags = 0;
};

// The key of the universe chosen in the patch for RDM: kinds 1 and 4 with their port,
// a remote device's universe (kind 128) with its record's bytes; anything else none
// (kind 0xFFFF).
UniverseKey rdmUniverseKey(const UniverseAddress &universe);
// The key of a project universe: DMX and Art-Net by their universe number, a
// WVK DMX output by the remote device that its number names (null: none) and
// its port; every other kind, and a missing device, none.
UniverseKey rdmUniverseKey(const ::UniverseKey &projectKey, const RemoteDevice *device);

} // namespace Rdm

// A device's current personality and how many it offers.
struct RdmPersonality
{
    uint8_t current = 0;
    uint8_t count = 0;
};

Q_DECLARE_METATYPE(Rdm::DeviceInfo)
Q_DECLARE_METATYPE(Rdm::DeviceId)
Q_DECLARE_METATYPE(RdmKey)
Q_DECLARE_METATYPE(RdmPersonality)

// "Rdm::DeviceId", "RdmKey" and "RdmPersonality"; once per process.
void registerRdmMetaTypes();

// The runtime's home of the rdm entry points; it has no state of its own.
class IoMRdm : public QObject
{
};

// The handlers of a discovery and of a parameter request, four slots each
// named by the class's own enumeration. Nothing here starts either, so only
// the program hands such objects to module code.
class IoMRdmHandlerSet : public IoMNetCounted
{
public:
    static constexpr int HANDLER_COUNT = 4;
    explicit IoMRdmHandlerSet(lua_State *state);
    IoMLuaHandler *luaHandlers() override { return m_handlers; }

private:
    IoMLuaHandler m_handlers[HANDLER_COUNT];
};

class IoMRdmDiscoveryResponse : public IoMRdmHandlerSet
{
public:
    enum Handler
    {
        STARTED,
        DEVICE_FOUND,
        FINISHED,
        ERROR
    };
    using IoMRdmHandlerSet::IoMRdmHandlerSet;
};

class IoMRdmResponse : public IoMRdmHandlerSet
{
public:
    enum Handler
    {
        STARTED,
        RX,
        FINISHED,
        ERROR
    };
    using IoMRdmHandlerSet::IoMRdmHandlerSet;
};

namespace IoMRdmLua {

constexpr char DEVICE_ID_CLASS[] = "IoM.DeviceId";
constexpr char UNIVERSE_KEY_CLASS[] = "IoM.UniverseKey";

void pushDeviceId(lua_State *state, const Rdm::DeviceId &id);
void pushUniverseKey(lua_State *state, const Rdm::UniverseKey &key);
void pushDeviceInfo(lua_State *state, const Rdm::DeviceInfo &info);
// Each push holds one more count on the object.
void pushDiscoveryResponse(lua_State *state, IoMRdmDiscoveryResponse *response);
void pushResponse(lua_State *state, IoMRdmResponse *response);

void registerDeviceId(lua_State *state, int table, const char *name, const SoftwareVersion &version);
void registerUniverseKey(lua_State *state, int table, const char *name, const SoftwareVersion &version);
// No constructors: DeviceInfo, DiscoveryResponse and Response reach module
// code only from the program.
void registerDeviceInfo(lua_State *state, int table, const char *name, const SoftwareVersion &version);
void registerDiscoveryResponse(lua_State *state, int table, const char *name, const SoftwareVersion &version);
void registerResponse(lua_State *state, int table, const char *name, const SoftwareVersion &version);
// The rdm functions and constants, into the rdm table itself.
void registerFunctions(lua_State *state, int table, const char *name, const SoftwareVersion &version);

} // namespace IoMRdmLua
