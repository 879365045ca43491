#pragma once

// The engine's records of its show objects, as the set and update functions take them.

#include "agent/data_poll_types.h"
#include "agent/remote_device_params.h"

#include <cstdint>
#include <map>
#include <string>

namespace Cirrow {

enum FixtureGroupType : int32_t
{
    FixtureGroupAuto = 0,
    FixtureGroupUser = 1
};

struct SetFixtureGroupParams
{
    uint32_t id = 0;
    bool hide_id = false;
    std::string name;
    int32_t type = FixtureGroupAuto;
};

struct SetSnapshotParams
{
    uint32_t id = 0;
    std::string name;
};

struct SetStaticSceneParams
{
    uint32_t id = 0;
    std::string name;
};

struct SetZoneParams
{
    uint32_t id = 0;
    std::string name;
};

struct SetTimelineParams
{
    uint32_t id = 0;
    std::string name;
    uint32_t length = 0;
};

struct TriggerParams
{
    uint32_t id = 0;
    std::string name;
    std::string description;
};

enum DMXChannelStatus : int32_t
{
    ChannelUnpatched = 0,
    ChannelActive = 1,
    ChannelParked = 2,
    ChannelLive = 3
};

struct DMXChannelOutput
{
    uint16_t id = 0;
    uint8_t level = 0;
    int32_t status = ChannelUnpatched;
};

struct LogMessage
{
    uint32_t id = 0;
    std::string category;
    uint32_t severity_level = 0;
    uint64_t timestamp = 0;
    std::string message;
};

enum IOModuleAttributeType : int32_t
{
    IOModuleAttributeString = 0
};

struct IOModuleInstanceAttributeParams
{
    std::string label;
    int32_t type = IOModuleAttributeString;
};

struct SetIOModuleInstanceParams
{
    uint32_t module_id = 0;
    std::string title;
    std::map<std::string, IOModuleInstanceAttributeParams> attributes;
};

enum PatchProtocol : int32_t
{
    ProtocolDMX = 0,
    ProtocolWVKDMX = 1,
    ProtocolWVKSDI = 2,
    ProtocolArtNet = 3,
    ProtocolNet2 = 4,
    ProtocolKiNET = 5,
    ProtocolPathport = 6,
    ProtocolSACN = 7,
};

struct DMXUniverse
{
    uint32_t id = 0;
    std::string name;
};

struct ProtocolPatch
{
    uint32_t id = 0;
    int32_t protocol = ProtocolDMX;
    std::map<uint32_t, DMXUniverse> universes;
};

struct SetRemoteDeviceParams
{
    uint16_t num = 0;
    int32_t type = TEM_08;
    std::string name;
};

struct SetUnjoinedRemoteDeviceParams
{
    std::string serial;
    int32_t type = TEM_08;
    RemoteDeviceFirmwareParams firmware;
    uint16_t address = 0;
};

struct UpdateFixtureGroupParams
{
    uint32_t id = 0;
    std::string status;
};

struct UpdateStaticSceneParams
{
    uint32_t id = 0;
    std::string status;
};

struct UpdateSnapshotParams
{
    uint32_t id = 0;
    bool active = false;
};

struct UpdateZoneParams
{
    uint32_t id = 0;
    uint16_t level = 0;
};

struct UpdateTimelineParams
{
    uint32_t id = 0;
    bool has_time = false;
    uint32_t time = 0;
    std::string status;
};

struct UpdateIOModuleInstanceParams
{
    uint32_t module_id = 0;
    std::map<std::string, std::string> attributes;
};

} // namespace Cirrow
