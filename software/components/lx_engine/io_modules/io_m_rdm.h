#pragma once

// RDM device ids and universe keys for IO modules, and the rdm entry points,
// which start no discovery or request here and answer nil.

#include "lx_engine/io/trigger_value.h"
#include "lx_engine/io_modules/io_m_net_class.h"

#include <QObject>

#include <cstdint>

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

// One device that a controller found on one of its universes.
struct DeviceInfo
{
    static constexpr uint16_t FLAG_PROXY = 0x1;
    static constexpr uint16_t FLAG_SUB_DEVICES = 0x2;
    static constexpr uint16_t FLAG_PROXIED = 0x8;

    UniverseKey universe;
    uint16_t manufacturerId = 0;
    uint16_t subDevice = 0;
    uint32_t deviceId = 0;
    uint16_t modelId = 0;
    uint8_t personality = 0;
    uint8_t personalityCount = 0;
    uint16_t footprint = 0;
    uint16_t startAddress = 0;
    uint16_t flags = 0;

    DeviceId id() const
    {
        DeviceId d;
        d.manufacturer = manufacturerId;
        d.subDevice = subDevice;
        d.device = deviceId;
        return d;
    }
};

} // namespace Rdm

Q_DECLARE_METATYPE(Rdm::DeviceInfo)

// The runtime's home of the rdm entry points; it has no state of its own.
class IoMRdm : public QObject
{
};

namespace IoMRdmLua {

constexpr char DEVICE_ID_CLASS[] = "IoM.DeviceId";
constexpr char UNIVERSE_KEY_CLASS[] = "IoM.UniverseKey";

void pushDeviceId(lua_State *state, const Rdm::DeviceId &id);
void pushUniverseKey(lua_State *state, const Rdm::UniverseKey &key);

void registerDeviceId(lua_State *state, int table, const char *name, const SoftwareVersion &version);
void registerUniverseKey(lua_State *state, int table, const char *name, const SoftwareVersion &version);
// DeviceInfo, DiscoveryResponse and Response: no Lua code ever receives one here.
void registerPlainClass(lua_State *state, int table, const char *name, const SoftwareVersion &version);
// The rdm functions and constants, into the rdm table itself.
void registerFunctions(lua_State *state, int table, const char *name, const SoftwareVersion &version);

} // namespace IoMRdmLua
