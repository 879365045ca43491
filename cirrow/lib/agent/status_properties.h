#pragma once

// The engine's records of device status, and the keys of the status documents.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Cirrow {
namespace Status {

enum PropertyCategory_t : int32_t
{
    CategoryHardware = 0,
    CategorySoftware,
    CategoryClock,
    CategoryLog,
    CategoryNetwork,
    CategoryInterface,
    CategoryConfig,
    CategorySupportedFiles,
    CategoryTemperature,
    CategoryPathway,
    CategorySettings,
};
enum HardwareProperty_t : int32_t
{
    HwManufacturer = 0,
    HwModel,
    HwSerialNumber,
    HwMemoryTotal,
    HwMemoryUsed,
    HwMemoryFree,
    HwSdCard,
    HwSdCardUp,
    HwBootReason,
    HwBootloader,
    HwUptime,
    HwWatchdog,
    HwBootCount,
    HwPoeUsage,
};
enum SoftwareProperty_t : int32_t
{
    SwFirmware = 0,
    SwBootloader
};
enum ClockProperty_t : int32_t
{
    ClkNow = 0,
    ClkTimeZone,
    ClkNtp,
    ClkAstro,
    ClkTimeZoneName
};
enum AstroClockProperty_t : int32_t
{
    AstroSunrise = 0,
    AstroSunset
};
enum NtpServerProperty_t : int32_t
{
    NtpOn = 0,
    NtpAddress
};
enum InterfaceProperty_t : int32_t
{
    IfDmx = 0,
    IfContactClosures
};
enum DmxInterfaceProperty_t : int32_t
{
    DmxIfMax = 0,
    DmxIfUsed
};
enum ContactClosureGroup_t : int32_t
{
    ClosuresIn = 0,
    ClosuresOut
};
enum ContactClosureProperty_t : int32_t
{
    ClosureName = 0,
    ClosureState
};
enum LogProperty_t : int32_t
{
    LogLevel = 0,
    LogSyslog
};
enum SyslogProperty_t : int32_t
{
    SyslogOn = 0,
    SyslogAddress
};
enum ConfigProperty_t : int32_t
{
    CfgName = 0,
    CfgFileName,
    CfgSize,
    CfgId,
    CfgAuthor,
    CfgUploaded,
    CfgLogicalDeviceNumber,
    CfgLogicalDeviceName,
};
enum NetIfProperty_t : int32_t
{
    NetIfName = 0,
    NetIfIndex,
    NetIfMac,
    NetIfIpv6,
    NetIfIpv4,
    NetIfSubnet,
    NetIfGateway,
    NetIfNameServers,
    NetIfHttp,
    NetIfHttps,
    NetIfIpMode,
    NetIfPassword,
    NetIfChannel,
};
enum NetIfName_t : int32_t
{
    NetManagement = 0,
    NetProtocol,
    NetWifi
};
enum SupportedFileProperty_t : int32_t
{
    FileName = 0,
    FileType,
    FileExtensions
};
enum SupportedFileType_t : int32_t
{
    FileConfig = 0,
    FileFirmware
};
enum TemperatureType_t : int32_t
{
    TempAmbient = 0,
    TempClosures,
    TempCore,
    TempCpu1,
    TempCpu2,
    TempGpu,
    TempSystem
};
enum PathwayProperty_t : int32_t
{
    PathLldpName = 0,
    PathVlan,
    PathDmxPorts,
    PathNetPorts
};
enum DMXPortProperty_t : int32_t
{
    DmxPortName = 0,
    DmxPortPatchName,
    DmxPortStatus,
    DmxPortDirection,
    DmxPortRdm,
    DmxPortRdmDiscovery,
    DmxPortRdmDevices,
};
enum NetworkPortProperty_t : int32_t
{
    NetPortName = 0,
    NetPortLldpName,
    NetPortUp,
    NetPortStatus,
    NetPortLink,
    NetPortBandwidth,
    NetPortPoe,
    NetPortPoeUsage,
    NetPortVlanName,
};
enum DeviceLocationProperty_t : int32_t
{
    LocationLatitude = 0,
    LocationLongitude
};
enum SettingsProperty_t : int32_t
{
    SetName = 0,
    SetTimedEvents,
    SetRemoteAssistance,
    SetLocation,
    SetUseInputClosures,
    SetReleaseInputClosuresOnOpen,
    SetUseRelayOutput,
};

// A value missing from a table gives "UNKNOWN".
const char *property_category_key(int32_t value);
const char *hardware_property_key(int32_t value);
const char *software_property_key(int32_t value);
const char *clock_property_key(int32_t value);
const char *astro_clock_property_key(int32_t value);
const char *ntp_server_property_key(int32_t value);
const char *interface_property_key(int32_t value);
const char *dmx_if_property_key(int32_t value);
const char *contact_closure_group_key(int32_t value);
const char *contact_closure_property_key(int32_t value);
const char *log_property_key(int32_t value);
const char *syslog_property_key(int32_t value);
const char *config_property_key(int32_t value);
const char *net_if_property_key(int32_t value);
const char *net_if_name_key(int32_t value);
const char *supported_file_property_key(int32_t value);
const char *supported_file_type_property_key(int32_t value);
const char *temperature_type_property_key(int32_t value);
const char *pathway_property_key(int32_t value);
const char *dmx_port_property_key(int32_t value);
const char *network_port_property_key(int32_t value);
const char *device_location_property_key(int32_t value);
const char *settings_property_key(int32_t value);

struct HardwareProperties
{
    std::set<HardwareProperty_t> present;
    std::string mf, md, sn, memt, memu, memf, sd;
    uint32_t sdup = 0;
    std::string br;
    uint32_t bl = 0;
    uint32_t up = 0;
    bool wd = false;
    bool bc = false;
    uint32_t poe_u = 0;
};

struct SoftwareProperties
{
    std::string fw, bl;
};

struct AstroClockProperties
{
    bool valid = false;
    uint32_t sunr = 0;
    uint32_t suns = 0;
};

struct NtpServerProperties
{
    bool on = false;
    std::string addr;
};

struct ClockProperties
{
    uint32_t now = 0;
    float tz = 0;
    std::string tzNm;
    AstroClockProperties astro;
    NtpServerProperties ntp;
};

struct DmxInterfaceProperties
{
    uint32_t ccmax = 0;
    uint32_t ccuse = 0;
};

struct ContactClosureProperties
{
    std::string nm;
    bool sts = false;
};

using ContactClosureMap = std::map<uint32_t, ContactClosureProperties>;
using ContactClosureGroupMap = std::map<ContactClosureGroup_t, ContactClosureMap>;

struct InterfaceProperties
{
    DmxInterfaceProperties dmx;
    ContactClosureGroupMap cc;
};

struct SyslogProperties
{
    bool on = false;
    std::string addr;
};

struct LogProperties
{
    uint32_t lvl = 0;
    SyslogProperties sys;
};

struct ConfigProperties
{
    bool present = false;
    std::string nm, fn, sz, id, au;
    uint32_t up = 0;
    uint32_t ldnum = 0;
    std::string ldnm;
};

struct NetworkInterfaceProperties
{
    std::set<NetIfProperty_t> present;
    uint32_t idx = 0;
    std::string mac, ipv6, ipv4, sub, gw;
    std::vector<std::string> ns;
    uint32_t http = 0;
    uint32_t https = 0;
    std::string ip_mode;
    uint32_t ch = 0;
    // The Wi-Fi pass phrase as the engine supplies it; the service reads it from the shadow.
    std::string pw;
};

using NetworkInterfaceMap = std::map<NetIfName_t, NetworkInterfaceProperties>;

struct SupportedFileParams
{
    std::string nm;
    SupportedFileType_t type = FileConfig;
    std::vector<std::string> ex;
};

using SupportedFileMap = std::map<std::string, SupportedFileParams>;
using TemperatureMap = std::map<TemperatureType_t, uint32_t>;

struct DMXPortProperties
{
    std::string nm, patch_nm, dmx_sts, dir;
    bool rdm = false;
    bool rdm_bg_dcvr = false;
    uint32_t rdm_devs = 0;
};

struct NetPortProperties
{
    std::string nm, lldp_nm;
    uint32_t up = 0;
    std::string sts;
    bool link = false;
    uint32_t bw_u = 0;
    bool poe = false;
    uint32_t poe_u = 0;
    std::string vlan_nm;
};

struct PathwayProperties
{
    std::string lldp_nm;
    bool vlan = false;
    std::map<uint32_t, DMXPortProperties> dmx_p;
    std::map<uint32_t, NetPortProperties> net_p;
};

struct DeviceLocation
{
    double lat = 0;
    double lon = 0;
};

struct SettingsProperties
{
    std::set<SettingsProperty_t> present;
    std::string nm;
    bool timed_ev = false;
    bool remAss = false;
    DeviceLocation loc;
    bool useInClsrs = false;
    bool relInClsrsOnOpen = false;
    bool useRlyOut = false;
};

} // namespace Status

enum OrbiskSpacesProperty_t : int32_t
{
    SpaceParentId = 0,
    SpaceName,
    SpaceScene,
    SpaceIntensityMaster,
    SpaceModified,
    SpaceOverridden,
};
enum OrbiskScenesProperty_t : int32_t
{
    SceneParentSpaceId = 0,
    SceneName
};
enum OrbiskTagSetsProperty_t : int32_t
{
    TagSetName = 0,
    TagSetValues,
    TagSetValueId,
    TagSetHiddenValueId
};
enum OrbiskTagSetValueProperty_t : int32_t
{
    TagValueId = 0,
    TagValueName
};

const char *orbisk_spaces_property_key(int32_t value);
const char *orbisk_scenes_property_key(int32_t value);
const char *orbisk_tag_sets_property_key(int32_t value);
const char *orbisk_tag_set_value_property_key(int32_t value);

struct OrbiskSpaceProperties
{
    uint32_t id = 0;
    uint32_t parent_id = 0;
    std::string name;
    uint32_t scene = 0;
    uint8_t int_master = 0;
    bool modified = false;
    bool overridden = false;
};

struct OrbiskSceneProperties
{
    uint32_t id = 0;
    uint32_t parent_space_id = 0;
    std::string name;
};

struct OrbiskTagSetProperties
{
    struct Value
    {
        uint32_t id = 0;
        std::string name;
    };
    uint32_t id = 0;
    std::string name;
    std::vector<Value> values;
    uint32_t value_id = 0;
    uint32_t hidden_value_id = 0;
};

} // namespace Cirrow
