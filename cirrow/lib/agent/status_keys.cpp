#include "agent/status_properties.h"

#include <map>

namespace Cirrow {

namespace {

using KeyTable = std::map<int32_t, const char *>;

const char *look_up(const KeyTable &table, int32_t value)
{
    auto it = table.find(value);
    return it == table.end() ? "UNKNOWN" : it->second;
}

} // namespace

const char *Status::property_category_key(int32_t value)
{
    static const KeyTable kTable{{0, "hw"},  {1, "sw"}, {2, "clk"},  {3, "log"},     {4, "net"}, {5, "if"},
                                 {6, "cfg"}, {7, "sf"}, {8, "temp"}, {9, "pathway"}, {10, "set"}};
    return look_up(kTable, value);
}

const char *Status::hardware_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "mf"},   {1, "md"},  {2, "sn"},   {3, "memt"},  {4, "memu"},
                                 {5, "memf"}, {6, "sd"},  {7, "sdup"}, {8, "br"},    {9, "bl"},
                                 {10, "up"},  {11, "wd"}, {12, "bc"},  {13, "poe_u"}};
    return look_up(kTable, value);
}

const char *Status::software_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "fw"}, {1, "bl"}};
    return look_up(kTable, value);
}

const char *Status::clock_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "now"}, {1, "tz"}, {2, "ntp"}, {3, "astro"}, {4, "tzNm"}};
    return look_up(kTable, value);
}

const char *Status::astro_clock_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "sunr"}, {1, "suns"}};
    return look_up(kTable, value);
}

const char *Status::ntp_server_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "on"}, {1, "addr"}};
    return look_up(kTable, value);
}

const char *Status::interface_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "dmx"}, {1, "cc"}};
    return look_up(kTable, value);
}

const char *Status::dmx_if_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "ccmax"}, {1, "ccuse"}};
    return look_up(kTable, value);
}

const char *Status::contact_closure_group_key(int32_t value)
{
    static const KeyTable kTable{{0, "in"}, {1, "out"}};
    return look_up(kTable, value);
}

const char *Status::contact_closure_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "nm"}, {1, "sts"}};
    return look_up(kTable, value);
}

const char *Status::log_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "lvl"}, {1, "sys"}};
    return look_up(kTable, value);
}

const char *Status::syslog_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "on"}, {1, "addr"}};
    return look_up(kTable, value);
}

const char *Status::config_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "nm"}, {1, "fn"}, {2, "sz"},    {3, "id"},
                                 {4, "au"}, {5, "up"}, {6, "ldnum"}, {7, "ldnm"}};
    return look_up(kTable, value);
}

const char *Status::net_if_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "nm"},       {1, "idx"}, {2, "mac"}, {3, "ipv6"}, {4, "ipv4"},
                                 {5, "sub"},      {6, "gw"},  {7, "ns"},  {8, "http"}, {9, "https"},
                                 {10, "ip_mode"}, {11, "pw"}, {12, "ch"}};
    return look_up(kTable, value);
}

const char *Status::net_if_name_key(int32_t value)
{
    static const KeyTable kTable{{0, "mgmt"}, {1, "prot"}, {2, "wifi"}};
    return look_up(kTable, value);
}

const char *Status::supported_file_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "nm"}, {1, "type"}, {2, "ex"}};
    return look_up(kTable, value);
}

const char *Status::supported_file_type_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "cf"}, {1, "fw"}};
    return look_up(kTable, value);
}

const char *Status::temperature_type_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "amb"},  {1, "cc"},  {2, "core"}, {3, "cpu1"},
                                 {4, "cpu2"}, {5, "gpu"}, {6, "sys"}};
    return look_up(kTable, value);
}

const char *Status::pathway_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "lldp_nm"}, {1, "vlan"}, {2, "dmx_p"}, {3, "net_p"}};
    return look_up(kTable, value);
}

const char *Status::dmx_port_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "nm"},  {1, "patch_nm"},    {2, "dmx_sts"}, {3, "dir"},
                                 {4, "rdm"}, {5, "rdm_bg_dcvr"}, {6, "rdm_devs"}};
    return look_up(kTable, value);
}

const char *Status::network_port_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "nm"},   {1, "lldp_nm"}, {2, "up"},    {3, "sts"},    {4, "link"},
                                 {5, "bw_u"}, {6, "poe"},     {7, "poe_u"}, {8, "vlan_nm"}};
    return look_up(kTable, value);
}

const char *Status::device_location_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "lat"}, {1, "long"}};
    return look_up(kTable, value);
}

const char *Status::settings_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "nm"},         {1, "timed_ev"},         {2, "remAss"},   {3, "loc"},
                                 {4, "useInClsrs"}, {5, "relInClsrsOnOpen"}, {6, "useRlyOut"}};
    return look_up(kTable, value);
}

const char *orbisk_spaces_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "parent_id"},  {1, "name"},     {2, "scene"},
                                 {3, "int_master"}, {4, "modified"}, {5, "overridden"}};
    return look_up(kTable, value);
}

const char *orbisk_scenes_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "parent_space_id"}, {1, "name"}};
    return look_up(kTable, value);
}

const char *orbisk_tag_sets_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "name"}, {1, "values"}, {2, "value_id"}, {3, "hidden_value_id"}};
    return look_up(kTable, value);
}

const char *orbisk_tag_set_value_property_key(int32_t value)
{
    static const KeyTable kTable{{0, "id"}, {1, "name"}};
    return look_up(kTable, value);
}

} // namespace Cirrow
