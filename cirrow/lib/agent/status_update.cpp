#include "agent/status_update.h"

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>

namespace Cirrow {

using rapidjson::Value;
using Utils::PoolAllocator;

namespace {

// Writes a record's fields into new and delta where they differ from cur.
class Fields
{
public:
    Fields(const Value &cur, Value &out, Value &delta, StatusDom &store)
        : cur_(cur), out_(out), delta_(delta), new_allocator_(status_dom_new_allocator(store)),
          delta_allocator_(status_dom_delta_allocator(store))
    {}

    void uint(const char *name, uint64_t value)
    {
        if (Utils::rapidjson_uint64_member_exists_eq(cur_, name, value) != CIRROW_JSON_MEMBER_EQUAL)
            put(name, Value(value), Value(value));
    }
    void boolean(const char *name, bool value)
    {
        if (Utils::rapidjson_bool_member_exists_eq(cur_, name, value) != CIRROW_JSON_MEMBER_EQUAL)
            put(name, Value(value), Value(value));
    }
    void string(const char *name, const std::string &value)
    {
        if (Utils::rapidjson_string_member_exists_eq(cur_, name, value) != CIRROW_JSON_MEMBER_EQUAL)
            put(name, Utils::rapidjson_string_value(value, new_allocator_),
                Utils::rapidjson_string_value(value, delta_allocator_));
    }
    // Compared as a 32-bit float, written as a double.
    void real32(const char *name, float value)
    {
        if (Utils::rapidjson_float_member_exists_eq(cur_, name, value) != CIRROW_JSON_MEMBER_EQUAL)
            put(name, Value(static_cast<double>(value)), Value(static_cast<double>(value)));
    }
    void real64(const char *name, double value)
    {
        if (Utils::rapidjson_double_member_exists_eq(cur_, name, value) != CIRROW_JSON_MEMBER_EQUAL)
            put(name, Value(value), Value(value));
    }
    void strings(const char *name, const std::vector<std::string> &values)
    {
        put(name, string_array(values, new_allocator_), string_array(values, delta_allocator_));
    }
    void put(const char *name, Value &&out_value, Value &&delta_value)
    {
        Utils::rapidjson_upsert_value_in_object(name, out_value, out_, new_allocator_);
        Utils::rapidjson_upsert_value_in_object(name, delta_value, delta_, delta_allocator_);
    }

    static Value string_array(const std::vector<std::string> &values, PoolAllocator &allocator)
    {
        Value array(rapidjson::kArrayType);
        for (const auto &value : values)
            array.PushBack(Utils::rapidjson_string_value(value, allocator), allocator);
        return array;
    }

private:
    const Value &cur_;
    Value &out_;
    Value &delta_;
    PoolAllocator &new_allocator_;
    PoolAllocator &delta_allocator_;
};

// An object's new value starts from the current one, so unchanged members stay.
void seed(const Value &cur, Value &out, StatusDom &store)
{
    if (cur.IsObject() && out.IsNull())
        out.CopyFrom(cur, status_dom_new_allocator(store));
}

template <typename Fill> Cirrow_ResponseCode_t apply_category(StatusDom &store, const char *key, Fill fill)
{
    const Value &cur = status_dom_get_current_value(store, key);
    Value out = status_dom_copy_new_value(store, key);
    Value delta = status_dom_copy_delta_value(store, key);
    fill(cur, out, delta);
    return update_status_dom(store, key, out, delta);
}

Cirrow_ResponseCode_t apply_null(StatusDom &store, const char *key)
{
    Value out;
    Value delta;
    return update_status_dom(store, key, out, delta);
}

bool key_as_id(const char *text, uint32_t &id)
{
    if (!text || *text < '0' || *text > '9')
        return false;
    errno = 0;
    char *end = nullptr;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > UINT32_MAX)
        return false;
    id = static_cast<uint32_t>(value);
    return true;
}

// Members of a keyed collection that the record no longer holds: the cloud's
// copy is nulled; one it never received is simply forgotten.
template <typename Keep>
void drop_missing(const Value &cur, Value &out, Value &delta, StatusDom &store, Keep keep)
{
    if (cur.IsObject()) {
        for (auto it = cur.MemberBegin(); it != cur.MemberEnd(); ++it) {
            if (keep(it->name.GetString()))
                continue;
            Value null_value;
            Utils::rapidjson_upsert_value_in_object(it->name.GetString(), null_value, delta,
                                                    status_dom_delta_allocator(store));
        }
    }
    if (out.IsObject()) {
        for (auto it = out.MemberBegin(); it != out.MemberEnd();) {
            if (keep(it->name.GetString()))
                ++it;
            else
                it = out.EraseMember(it);
        }
    }
    if (delta.IsObject()) {
        for (auto it = delta.MemberBegin(); it != delta.MemberEnd();) {
            if (keep(it->name.GetString()) || (cur.IsObject() && cur.HasMember(it->name)))
                ++it;
            else
                it = delta.EraseMember(it);
        }
    }
}

template <typename Ids> auto keep_ids(const Ids &ids)
{
    return [&ids](const char *name) {
        uint32_t id = 0;
        return key_as_id(name, id) && ids.count(id) != 0;
    };
}

template <typename Record, typename DeltaFunction>
void id_collection(const std::vector<Record> &list, const Value &cur, Value &out, Value &delta,
                   StatusDom &store, DeltaFunction delta_function)
{
    std::set<uint32_t> ids;
    for (const Record &record : list) {
        ids.insert(record.id);
        check_update_member_object(cur, out, delta, std::to_string(record.id).c_str(), record, store,
                                   delta_function);
    }
    drop_missing(cur, out, delta, store, keep_ids(ids));
}

template <typename Record, typename DeltaFunction>
Cirrow_ResponseCode_t apply_list(StatusDom &store, const char *key, const std::vector<Record> &list,
                                 DeltaFunction delta_function)
{
    if (list.empty())
        return apply_null(store, key);
    return apply_category(store, key, [&](const Value &cur, Value &out, Value &delta) {
        id_collection(list, cur, out, delta, store, delta_function);
    });
}

// "dmx_p" and "net_p": rebuilt from the record's ports every time.
template <typename Port, typename DeltaFunction>
void port_map(const char *name, const std::map<uint32_t, Port> &ports, const Value &cur_parent,
              Value &out_parent, Value &delta_parent, StatusDom &store, DeltaFunction delta_function)
{
    static const Value kNull;
    const Value *cur = &kNull;
    if (cur_parent.IsObject() && cur_parent.HasMember(name))
        cur = &cur_parent[name];
    Value out(rapidjson::kObjectType);
    Value delta;
    if (delta_parent.IsObject() && delta_parent.HasMember(name))
        delta.CopyFrom(delta_parent[name], status_dom_delta_allocator(store));
    std::set<uint32_t> numbers;
    for (const auto &port : ports) {
        numbers.insert(port.first);
        check_update_member_object(*cur, out, delta, std::to_string(port.first).c_str(), port.second, store,
                                   delta_function);
    }
    drop_missing(*cur, out, delta, store, keep_ids(numbers));
    if (ports.empty())
        out.SetNull();
    Utils::rapidjson_upsert_value_in_object(name, out, out_parent, status_dom_new_allocator(store));
    if (!delta.IsNull())
        Utils::rapidjson_upsert_value_in_object(name, delta, delta_parent, status_dom_delta_allocator(store));
}

void contact_closures_json_delta(const Status::ContactClosureMap &record, const Value &cur, Value &out,
                                 Value &delta, StatusDom &store)
{
    seed(cur, out, store);
    std::set<uint32_t> numbers;
    for (const auto &closure : record) {
        numbers.insert(closure.first);
        check_update_member_object(cur, out, delta, std::to_string(closure.first).c_str(), closure.second,
                                   store, Status::contact_closure_json_delta);
    }
    drop_missing(cur, out, delta, store, keep_ids(numbers));
}

void contact_closure_groups_json_delta(const Status::ContactClosureGroupMap &record, const Value &cur,
                                       Value &out, Value &delta, StatusDom &store)
{
    seed(cur, out, store);
    for (Status::ContactClosureGroup_t group : {Status::ClosuresOut, Status::ClosuresIn}) {
        auto it = record.find(group);
        if (it != record.end())
            check_update_member_object(cur, out, delta, Status::contact_closure_group_key(group), it->second,
                                       store, contact_closures_json_delta);
    }
    drop_missing(cur, out, delta, store, [&record](const char *name) {
        for (const auto &group : record) {
            if (std::string(Status::contact_closure_group_key(group.first)) == name)
                return true;
        }
        return false;
    });
}

bool tag_values_differ(const OrbiskTagSetProperties &record, const Value &cur)
{
    if (!cur.IsObject() || !cur.HasMember("values"))
        return true;
    const Value &values = cur["values"];
    if (!values.IsArray() || values.Size() != record.values.size())
        return true;
    for (rapidjson::SizeType i = 0; i < values.Size(); ++i) {
        const auto &value = record.values[i];
        if (Utils::rapidjson_string_member_exists_eq(values[i], "name", value.name) !=
                CIRROW_JSON_MEMBER_EQUAL ||
            Utils::rapidjson_uint64_member_exists_eq(values[i], "id", value.id) != CIRROW_JSON_MEMBER_EQUAL)
            return true;
    }
    return false;
}

} // namespace

namespace Status {

const char *const kLibraryVersion = "1.0.6";

void astro_clock_json_delta(const AstroClockProperties &record, const Value &cur, Value &out, Value &delta,
                            StatusDom &store)
{
    if (!record.valid)
        return;
    seed(cur, out, store);
    Fields fields(cur, out, delta, store);
    fields.uint(astro_clock_property_key(AstroSunrise), record.sunr);
    fields.uint(astro_clock_property_key(AstroSunset), record.suns);
}

void ntp_server_json_delta(const NtpServerProperties &record, const Value &cur, Value &out, Value &delta,
                           StatusDom &store)
{
    seed(cur, out, store);
    Fields fields(cur, out, delta, store);
    fields.boolean(ntp_server_property_key(NtpOn), record.on);
    fields.string(ntp_server_property_key(NtpAddress), record.addr);
}

void dmx_interface_json_delta(const DmxInterfaceProperties &record, const Value &cur, Value &out,
                              Value &delta, StatusDom &store)
{
    seed(cur, out, store);
    Fields fields(cur, out, delta, store);
    fields.uint(dmx_if_property_key(DmxIfMax), record.ccmax);
    fields.uint(dmx_if_property_key(DmxIfUsed), record.ccuse);
}

void contact_closure_json_delta(const ContactClosureProperties &record, const Value &cur, Value &out,
                                Value &delta, StatusDom &store)
{
    seed(cur, out, store);
    Fields fields(cur, out, delta, store);
    fields.string(contact_closure_property_key(ClosureName), record.nm);
    fields.boolean(contact_closure_property_key(ClosureState), record.sts);
}

void syslog_json_delta(const SyslogProperties &record, const Value &cur, Value &out, Value &delta,
                       StatusDom &store)
{
    seed(cur, out, store);
    Fields fields(cur, out, delta, store);
    fields.boolean(syslog_property_key(SyslogOn), record.on);
    fields.string(syslog_property_key(SyslogAddress), record.addr);
}

void net_if_json_delta(const NetworkInterfaceProperties &record, const Value &cur, Value &out, Value &delta,
                       StatusDom &store)
{
    seed(cur, out, store);
    Fields fields(cur, out, delta, store);
    for (NetIfProperty_t property : record.present) {
        const char *key = net_if_property_key(property);
        switch (property) {
        case NetIfIndex:
            fields.uint(key, record.idx);
            break;
        case NetIfMac:
            fields.string(key, record.mac);
            break;
        case NetIfIpv6:
            fields.string(key, record.ipv6);
            break;
        case NetIfIpv4:
            fields.string(key, record.ipv4);
            break;
        case NetIfSubnet:
            fields.string(key, record.sub);
            break;
        case NetIfGateway:
            fields.string(key, record.gw);
            break;
        case NetIfNameServers:
            fields.strings(key, record.ns);
            break;
        case NetIfHttp:
            fields.uint(key, record.http);
            break;
        case NetIfHttps:
            fields.uint(key, record.https);
            break;
        case NetIfIpMode:
            fields.string(key, record.ip_mode);
            break;
        case NetIfPassword:
            fields.string(key, record.pw);
            break;
        case NetIfChannel:
            fields.uint(key, record.ch);
            break;
        default:
            break; // the interface's name is its member name
        }
    }
}

void device_location_json_delta(const DeviceLocation &record, const Value &cur, Value &out, Value &delta,
                                StatusDom &store)
{
    seed(cur, out, store);
    Fields fields(cur, out, delta, store);
    fields.real64(device_location_property_key(LocationLatitude), record.lat);
    fields.real64(device_location_property_key(LocationLongitude), record.lon);
}

void dmx_port_json_delta(const DMXPortProperties &record, const Value &cur, Value &out, Value &delta,
                         StatusDom &store)
{
    seed(cur, out, store);
    Fields fields(cur, out, delta, store);
    fields.string(dmx_port_property_key(DmxPortName), record.nm);
    fields.string(dmx_port_property_key(DmxPortPatchName), record.patch_nm);
    fields.string(dmx_port_property_key(DmxPortStatus), record.dmx_sts);
    fields.string(dmx_port_property_key(DmxPortDirection), record.dir);
    fields.boolean(dmx_port_property_key(DmxPortRdm), record.rdm);
    fields.boolean(dmx_port_property_key(DmxPortRdmDiscovery), record.rdm_bg_dcvr);
    fields.uint(dmx_port_property_key(DmxPortRdmDevices), record.rdm_devs);
}

void net_port_json_delta(const NetPortProperties &record, const Value &cur, Value &out, Value &delta,
                         StatusDom &store)
{
    seed(cur, out, store);
    Fields fields(cur, out, delta, store);
    fields.string(network_port_property_key(NetPortName), record.nm);
    fields.string(network_port_property_key(NetPortLldpName), record.lldp_nm);
    fields.uint(network_port_property_key(NetPortUp), record.up);
    fields.string(network_port_property_key(NetPortStatus), record.sts);
    fields.boolean(network_port_property_key(NetPortLink), record.link);
    fields.uint(network_port_property_key(NetPortBandwidth), record.bw_u);
    fields.boolean(network_port_property_key(NetPortPoe), record.poe);
    fields.uint(network_port_property_key(NetPortPoeUsage), record.poe_u);
    fields.string(network_port_property_key(NetPortVlanName), record.vlan_nm);
}

rapidjson::Value supported_file_params_to_json(const SupportedFileParams &params, PoolAllocator &allocator)
{
    Value object(rapidjson::kObjectType);
    object.AddMember(rapidjson::StringRef(supported_file_property_key(FileName)),
                     Utils::rapidjson_string_value(params.nm, allocator), allocator);
    object.AddMember(rapidjson::StringRef(supported_file_property_key(FileType)),
                     Utils::rapidjson_string_ref(supported_file_type_property_key(params.type)), allocator);
    object.AddMember(rapidjson::StringRef(supported_file_property_key(FileExtensions)),
                     Fields::string_array(params.ex, allocator), allocator);
    return object;
}

void supported_files_json_delta(const SupportedFileMap &record, const Value &cur, Value &out, Value &delta,
                                StatusDom &store)
{
    PoolAllocator &new_allocator = status_dom_new_allocator(store);
    PoolAllocator &delta_allocator = status_dom_delta_allocator(store);
    out.SetObject();
    delta.SetObject();
    for (const auto &file : record) {
        const char *key = file.first.c_str();
        Value entry(rapidjson::kObjectType);
        if (cur.IsObject() && cur.HasMember(key) && cur[key].IsObject())
            entry.CopyFrom(cur[key], new_allocator);
        Value fresh = supported_file_params_to_json(file.second, new_allocator);
        for (auto it = fresh.MemberBegin(); it != fresh.MemberEnd(); ++it)
            Utils::rapidjson_upsert_value_in_object(it->name.GetString(), it->value, entry, new_allocator);
        Utils::rapidjson_upsert_value_in_object(key, entry, out, new_allocator);
        Value delta_entry = supported_file_params_to_json(file.second, delta_allocator);
        Utils::rapidjson_upsert_value_in_object(key, delta_entry, delta, delta_allocator);
    }
    if (cur.IsObject()) {
        for (auto it = cur.MemberBegin(); it != cur.MemberEnd(); ++it) {
            if (record.count(std::string(it->name.GetString(), it->name.GetStringLength())) == 0) {
                Value null_value;
                Utils::rapidjson_upsert_value_in_object(it->name.GetString(), null_value, delta,
                                                        delta_allocator);
            }
        }
    }
}

Cirrow_ResponseCode_t update_properties(StatusDom &store, const HardwareProperties &record)
{
    return apply_category(store, property_category_key(CategoryHardware),
                          [&](const Value &cur, Value &out, Value &delta) {
                              Fields fields(cur, out, delta, store);
                              for (HardwareProperty_t property : record.present) {
                                  const char *key = hardware_property_key(property);
                                  switch (property) {
                                  case HwManufacturer:
                                      fields.string(key, record.mf);
                                      break;
                                  case HwModel:
                                      fields.string(key, record.md);
                                      break;
                                  case HwSerialNumber:
                                      fields.string(key, record.sn);
                                      break;
                                  case HwMemoryTotal:
                                      fields.string(key, record.memt);
                                      break;
                                  case HwMemoryUsed:
                                      fields.string(key, record.memu);
                                      break;
                                  case HwMemoryFree:
                                      fields.string(key, record.memf);
                                      break;
                                  case HwSdCard:
                                      fields.string(key, record.sd);
                                      break;
                                  case HwSdCardUp:
                                      fields.uint(key, record.sdup);
                                      break;
                                  case HwBootReason:
                                      fields.string(key, record.br);
                                      break;
                                  case HwBootloader:
                                      fields.uint(key, record.bl);
                                      break;
                                  case HwUptime:
                                      fields.uint(key, record.up);
                                      break;
                                  case HwWatchdog:
                                      fields.boolean(key, record.wd);
                                      break;
                                  case HwBootCount:
                                      fields.boolean(key, record.bc);
                                      break;
                                  case HwPoeUsage:
                                      fields.uint(key, record.poe_u);
                                      break;
                                  }
                              }
                          });
}

Cirrow_ResponseCode_t update_properties(StatusDom &store, const SoftwareProperties &record)
{
    return apply_category(store, property_category_key(CategorySoftware),
                          [&](const Value &cur, Value &out, Value &delta) {
                              Fields fields(cur, out, delta, store);
                              fields.string(software_property_key(SwFirmware), record.fw);
                              fields.string(software_property_key(SwBootloader), record.bl);
                          });
}

Cirrow_ResponseCode_t update_properties(StatusDom &store, const ClockProperties &record)
{
    return apply_category(store, property_category_key(CategoryClock),
                          [&](const Value &cur, Value &out, Value &delta) {
                              Fields fields(cur, out, delta, store);
                              fields.uint(clock_property_key(ClkNow), record.now);
                              fields.real32(clock_property_key(ClkTimeZone), record.tz);
                              fields.string(clock_property_key(ClkTimeZoneName), record.tzNm);
                              check_update_member_object(cur, out, delta, clock_property_key(ClkAstro),
                                                         record.astro, store, astro_clock_json_delta);
                              check_update_member_object(cur, out, delta, clock_property_key(ClkNtp),
                                                         record.ntp, store, ntp_server_json_delta);
                          });
}

Cirrow_ResponseCode_t update_properties(StatusDom &store, const InterfaceProperties &record)
{
    return apply_category(
        store, property_category_key(CategoryInterface), [&](const Value &cur, Value &out, Value &delta) {
            check_update_member_object(cur, out, delta, interface_property_key(IfDmx), record.dmx, store,
                                       dmx_interface_json_delta);
            check_update_member_object(cur, out, delta, interface_property_key(IfContactClosures), record.cc,
                                       store, contact_closure_groups_json_delta);
        });
}

Cirrow_ResponseCode_t update_properties(StatusDom &store, const LogProperties &record)
{
    return apply_category(store, property_category_key(CategoryLog),
                          [&](const Value &cur, Value &out, Value &delta) {
                              Fields fields(cur, out, delta, store);
                              fields.uint(log_property_key(LogLevel), record.lvl);
                              check_update_member_object(cur, out, delta, log_property_key(LogSyslog),
                                                         record.sys, store, syslog_json_delta);
                          });
}

Cirrow_ResponseCode_t update_properties(StatusDom &store, const ConfigProperties &record)
{
    const char *key = property_category_key(CategoryConfig);
    if (!record.present)
        return apply_null(store, key);
    return apply_category(store, key, [&](const Value &cur, Value &out, Value &delta) {
        Fields fields(cur, out, delta, store);
        fields.string(config_property_key(CfgName), record.nm);
        fields.string(config_property_key(CfgFileName), record.fn);
        fields.string(config_property_key(CfgSize), record.sz);
        fields.string(config_property_key(CfgId), record.id);
        fields.string(config_property_key(CfgAuthor), record.au);
        fields.uint(config_property_key(CfgUploaded), record.up);
        fields.uint(config_property_key(CfgLogicalDeviceNumber), record.ldnum);
        fields.string(config_property_key(CfgLogicalDeviceName), record.ldnm);
    });
}

Cirrow_ResponseCode_t update_properties(StatusDom &store, const NetworkInterfaceMap &record)
{
    return apply_category(
        store, property_category_key(CategoryNetwork), [&](const Value &cur, Value &out, Value &delta) {
            for (const auto &interface : record)
                check_update_member_object(cur, out, delta, net_if_name_key(interface.first),
                                           interface.second, store, net_if_json_delta);
        });
}

Cirrow_ResponseCode_t update_properties(StatusDom &store, const SupportedFileMap &record)
{
    return apply_category(store, property_category_key(CategorySupportedFiles),
                          [&](const Value &cur, Value &out, Value &delta) {
                              supported_files_json_delta(record, cur, out, delta, store);
                          });
}

Cirrow_ResponseCode_t update_properties(StatusDom &store, const TemperatureMap &record)
{
    const char *key = property_category_key(CategoryTemperature);
    if (record.empty())
        return apply_null(store, key);
    return apply_category(store, key, [&](const Value &cur, Value &out, Value &delta) {
        Fields fields(cur, out, delta, store);
        for (const auto &temperature : record)
            fields.uint(temperature_type_property_key(temperature.first), temperature.second);
    });
}

Cirrow_ResponseCode_t update_properties(StatusDom &store, const PathwayProperties &record)
{
    return apply_category(store, property_category_key(CategoryPathway),
                          [&](const Value &cur, Value &out, Value &delta) {
                              Fields fields(cur, out, delta, store);
                              fields.string(pathway_property_key(PathLldpName), record.lldp_nm);
                              fields.boolean(pathway_property_key(PathVlan), record.vlan);
                              port_map(pathway_property_key(PathDmxPorts), record.dmx_p, cur, out, delta,
                                       store, dmx_port_json_delta);
                              port_map(pathway_property_key(PathNetPorts), record.net_p, cur, out, delta,
                                       store, net_port_json_delta);
                          });
}

Cirrow_ResponseCode_t update_properties(StatusDom &store, const SettingsProperties &record)
{
    return apply_category(store, property_category_key(CategorySettings),
                          [&](const Value &cur, Value &out, Value &delta) {
                              Fields fields(cur, out, delta, store);
                              for (SettingsProperty_t property : record.present) {
                                  const char *key = settings_property_key(property);
                                  switch (property) {
                                  case SetName:
                                      fields.string(key, record.nm);
                                      break;
                                  case SetTimedEvents:
                                      fields.boolean(key, record.timed_ev);
                                      break;
                                  case SetRemoteAssistance:
                                      fields.boolean(key, record.remAss);
                                      break;
                                  case SetLocation:
                                      check_update_member_object(cur, out, delta, key, record.loc, store,
                                                                 device_location_json_delta);
                                      break;
                                  case SetUseInputClosures:
                                      fields.boolean(key, record.useInClsrs);
                                      break;
                                  case SetReleaseInputClosuresOnOpen:
                                      fields.boolean(key, record.relInClsrsOnOpen);
                                      break;
                                  case SetUseRelayOutput:
                                      fields.boolean(key, record.useRlyOut);
                                      break;
                                  }
                              }
                          });
}

Cirrow_ResponseCode_t set_version(StatusDom &store)
{
    static const char *const kKey = "libcirrow_version";
    const Value &cur = status_dom_current(store);
    if (Utils::rapidjson_string_member_exists_eq(cur, kKey, kLibraryVersion) == CIRROW_JSON_MEMBER_EQUAL)
        return CIRROW_SUCCESS;
    Value out = Utils::rapidjson_string_ref(kLibraryVersion);
    Value delta = Utils::rapidjson_string_ref(kLibraryVersion);
    return update_status_dom(store, kKey, out, delta);
}

} // namespace Status

void orbisk_space_json_delta(const OrbiskSpaceProperties &record, const Value &cur, Value &out, Value &delta,
                             StatusDom &store)
{
    seed(cur, out, store);
    Fields fields(cur, out, delta, store);
    fields.uint(orbisk_spaces_property_key(SpaceParentId), record.parent_id);
    fields.string(orbisk_spaces_property_key(SpaceName), record.name);
    fields.uint(orbisk_spaces_property_key(SpaceScene), record.scene);
    fields.uint(orbisk_spaces_property_key(SpaceIntensityMaster), record.int_master);
    fields.boolean(orbisk_spaces_property_key(SpaceModified), record.modified);
    fields.boolean(orbisk_spaces_property_key(SpaceOverridden), record.overridden);
}

void orbisk_scene_json_delta(const OrbiskSceneProperties &record, const Value &cur, Value &out, Value &delta,
                             StatusDom &store)
{
    seed(cur, out, store);
    Fields fields(cur, out, delta, store);
    fields.uint(orbisk_scenes_property_key(SceneParentSpaceId), record.parent_space_id);
    fields.string(orbisk_scenes_property_key(SceneName), record.name);
}

void orbisk_tag_set_value_json_delta(const OrbiskTagSetProperties::Value &record, const Value &, Value &out,
                                     Value &delta, StatusDom &store)
{
    PoolAllocator &new_allocator = status_dom_new_allocator(store);
    PoolAllocator &delta_allocator = status_dom_delta_allocator(store);
    out.SetObject();
    delta.SetObject();
    const char *name = orbisk_tag_set_value_property_key(TagValueName);
    const char *id = orbisk_tag_set_value_property_key(TagValueId);
    out.AddMember(rapidjson::StringRef(name), Utils::rapidjson_string_value(record.name, new_allocator),
                  new_allocator);
    out.AddMember(rapidjson::StringRef(id), Value(record.id), new_allocator);
    delta.AddMember(rapidjson::StringRef(name), Utils::rapidjson_string_value(record.name, delta_allocator),
                    delta_allocator);
    delta.AddMember(rapidjson::StringRef(id), Value(record.id), delta_allocator);
}

void orbisk_tag_set_json_delta(const OrbiskTagSetProperties &record, const Value &cur, Value &out,
                               Value &delta, StatusDom &store)
{
    seed(cur, out, store);
    Fields fields(cur, out, delta, store);
    fields.uint(orbisk_tag_sets_property_key(TagSetValueId), record.value_id);
    fields.uint(orbisk_tag_sets_property_key(TagSetHiddenValueId), record.hidden_value_id);
    fields.string(orbisk_tag_sets_property_key(TagSetName), record.name);
    if (!tag_values_differ(record, cur))
        return;
    Value out_values(rapidjson::kArrayType);
    Value delta_values(rapidjson::kArrayType);
    static const Value kNull;
    for (const auto &value : record.values) {
        Value out_value;
        Value delta_value;
        orbisk_tag_set_value_json_delta(value, kNull, out_value, delta_value, store);
        out_values.PushBack(out_value, status_dom_new_allocator(store));
        delta_values.PushBack(delta_value, status_dom_delta_allocator(store));
    }
    fields.put(orbisk_tag_sets_property_key(TagSetValues), std::move(out_values), std::move(delta_values));
}

Cirrow_ResponseCode_t update_properties(StatusDom &store, const std::vector<OrbiskSpaceProperties> &list)
{
    return apply_list(store, "spaces", list, orbisk_space_json_delta);
}

Cirrow_ResponseCode_t update_properties(StatusDom &store, const std::vector<OrbiskSceneProperties> &list)
{
    return apply_list(store, "scenes", list, orbisk_scene_json_delta);
}

Cirrow_ResponseCode_t update_properties(StatusDom &store, const std::vector<OrbiskTagSetProperties> &list)
{
    return apply_list(store, "tag_sets", list, orbisk_tag_set_json_delta);
}

} // namespace Cirrow
