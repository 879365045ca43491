/*
 * Turns JSON action messages into typed parameter blocks and hands them to a table of callbacks.
 * The action name selects an ActionType, which indexes a table holding a parser, a caller and a
 * cleaner for that type. The parser hangs a heap block on the action through an untyped pointer,
 * the caller casts it back and unpacks it into callback arguments, and the cleaner deletes it. All
 * three must agree on the block type, which MetaOf fixes in one place. The manager functions
 * connect this chain to a subscription, where each message is parsed, dispatched and cleaned up
 * within one handler call.
 */
#include "agent/actions.h"

#include "agent/json_utils.h"

#include <rapidjson/error/en.h>

#include <cstring>
#include <utility>

namespace Cirrow {
namespace Actions {

namespace {

// The value is a plain int32_t so that one lookup can serve every enum here; read_named_member
// casts it back.
struct NameValue {
    const char* name;
    int32_t value;
};

// Row order is free because lookup compares names. The three names ending in "_filtered" are
// aliases of the names without the suffix; whether filtering happens depends on the flag in
// "meta", not on which name was used.
const NameValue kActionNames[] = {
    {"triggers", Triggers},
    {"triggers_cond", TriggersCond},
    {"format", Format},
    {"reset", Reset},
    {"rdm_discover", RdmDiscover},
    {"interface_poe_power_cycle", InterfacePoePowerCycle},
    {"set_zone_state", SetZoneState},
    {"fire_snapshot", FireSnapshot},
    {"reload_remote_device_firmware", ReloadRemoteDeviceFirmware},
    {"toggle_timeline", ToggleTimeline},
    {"toggle_timelines", ToggleTimelines},
    {"release_timelines", ReleaseTimelines},
    {"set_timelines_rate", SetTimelinesRate},
    {"set_timelines_position", SetTimelinesPosition},
    {"start_timelines", StartTimelines},
    {"pause_timelines", PauseTimelines},
    {"resume_timelines", ResumeTimelines},
    {"pause_all_timelines", PauseAllTimelines},
    {"resume_all_timelines", ResumeAllTimelines},
    {"start_scenes", StartScenes},
    {"toggle_scenes", ToggleScenes},
    {"release_scenes", ReleaseScenes},
    {"release_all", ReleaseAll},
    {"set_groups_intensity", SetGroupsIntensity},
    {"increase_groups_intensity", IncreaseGroupsIntensity},
    {"decrease_groups_intensity", DecreaseGroupsIntensity},
    {"set_content_target_intensity", SetContentTargetIntensity},
    {"set_content_target_intensity_filtered", SetContentTargetIntensity},
    {"increase_content_target_intensity", IncreaseContentTargetIntensity},
    {"increase_content_target_intensity_filtered", IncreaseContentTargetIntensity},
    {"decrease_content_target_intensity", DecreaseContentTargetIntensity},
    {"decrease_content_target_intensity_filtered", DecreaseContentTargetIntensity},
    {"set_rgb_override", SetRgbOverride},
    {"clear_rgb_override", ClearRgbOverride},
    {"start_orbisk_scenes", StartOrbiskScenes},
    {"activate_orbisk_tag", ActivateOrbiskTag},
    {"activate_orbisk_space_off", ActivateOrbiskSpaceOff},
    {"activate_set_space_intensity_master", ActivateSetSpaceIntensityMaster},
};
// 35 action types plus 3 aliases. This checks only the count, so a row paired with the wrong type
// would still compile.
static_assert(sizeof(kActionNames) / sizeof(kActionNames[0]) == 38, "38 action names");

// ReleaseNone is left out, so a message that asks for a release must choose a real filter.
const NameValue kReleaseFilterNames[] = {
    {"all", ReleaseAllContent}, {"timelines", ReleaseTimelinesOnly}, {"scenes", ReleaseScenesOnly}};
// "off" and "all" are synonyms: both mean no restriction by group.
const NameValue kGroupFilterNames[] = {{"all", GroupFilterAll},
                                       {"off", GroupFilterAll},
                                       {"only_group", GroupFilterOnlyGroup},
                                       {"except_group", GroupFilterExceptGroup},
                                       {"same_group", GroupFilterSameGroup}};
// ContentTargetNone has no entry, so a message that turns the filter on must name a real target.
const NameValue kContentTargetNames[] = {{"primary", ContentTargetPrimary}, {"secondary", ContentTargetSecondary}};
const NameValue kOverrideTargetNames[] = {{"fixture", OverrideFixture}, {"group", OverrideGroup}, {"space", OverrideSpace}};
// These strings are the accepted spelling in messages. They have to match exactly, including
// "bracked".
const NameValue kFadePathNames[] = {
    {"default", FadeDefault},          {"linear", FadeLinear},          {"start", FadeStart},
    {"end", FadeEnd},                  {"bracked", FadeBracked},        {"accelerated", FadeAccelerated},
    {"damped", FadeDamped},            {"overshoot", FadeOvershoot},    {"col_at_start", FadeColAtStart},
    {"col_at_end", FadeColAtEnd},      {"int_at_start", FadeIntAtStart}, {"int_at_end", FadeIntAtEnd},
    {"colour_first", FadeColourFirst}, {"intensity_first", FadeIntensityFirst}};
// The names contain a space where the enumerators have an underscore. RemoteDeviceTypeUnknown has
// no entry, so no message can select it by name.
const NameValue kRemoteDeviceTypeNames[] = {
    {"TEM 08", TEM_08}, {"TEM 80", TEM_80}, {"TEM 44", TEM_44}, {"TEM A", TEM_A},   {"TEM D", TEM_D}, {"WUD", WUD},
    {"WUX", WUX},       {"WVK 10", WVK_10}, {"WVK 20", WVK_20}, {"ZUN 5", ZUN_5}, {"ZUN 8", ZUN_8}};

// Taking the table by reference lets the compiler deduce its length, so no caller passes a count.
// The match is exact and case sensitive, and value is left untouched on a miss, which lets callers
// preset a fallback.
template <size_t N>
bool lookup(const NameValue (&table)[N], const std::string& name, int32_t& value)
{
    for (const NameValue& entry : table) {
        if (name == entry.name) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

// Reads a string member and maps it through a name table; an unknown name is a
// type error of the document.
template <typename Enum, size_t N>
Cirrow_ResponseCode_t read_named_member(const rapidjson::Value& meta, const char* member, const NameValue (&table)[N],
                                        Enum& out)
{
    // Failures to read the member are passed on unchanged, so a caller can tell them apart from an
    // unknown name.
    std::string name;
    Cirrow_ResponseCode_t rc = read_string_member(meta, member, name);
    if (rc != CIRROW_SUCCESS)
        return rc;
    int32_t value = 0;
    if (!lookup(table, name, value))
        return CIRROW_JSON_INVALID_TYPE;
    // The cast holds only if the table belongs to Enum. The compiler does not check that pairing,
    // because every table has the same row type.
    out = static_cast<Enum>(value);
    return CIRROW_SUCCESS;
}

// Leaves the enclosing function with the first code that is not success. The do/while wrapper
// makes it a single statement, which the unbraced if statements below rely on. The expression is
// evaluated once.
#define CIRROW_TRY(expr)                                                                                               \
    do {                                                                                                               \
        Cirrow_ResponseCode_t rc_ = (expr);                                                                            \
        if (rc_ != CIRROW_SUCCESS)                                                                                     \
            return rc_;                                                                                                \
    } while (0)

// Shared by release_all and by start actions that release others. It fills a local copy and
// assigns out only at the end, so a failure leaves the caller's value as it was.
Cirrow_ResponseCode_t parse_release_members(const rapidjson::Value& meta, ReleaseParams& out)
{
    ReleaseParams release;
    CIRROW_TRY(read_named_member(meta, "filter_by_type", kReleaseFilterNames, release.filter_by_type));
    // The group filter is optional; without it the default GroupFilterAll stays.
    if (meta.HasMember("filter_by_group")) {
        CIRROW_TRY(read_named_member(meta, "filter_by_group", kGroupFilterNames, release.filter_by_group));
        // Only these two filters compare against a named group. For the others a "playback_group"
        // member is not read and has_playback_group stays false.
        if (release.filter_by_group == GroupFilterOnlyGroup || release.filter_by_group == GroupFilterExceptGroup) {
            std::string group;
            CIRROW_TRY(read_string_member(meta, "playback_group", group));
            // Exactly one character is accepted, so an empty string and "AB" are both rejected.
            // The check also makes group[0] valid to read.
            if (group.size() != 1)
                return CIRROW_ERROR_INVALID_ARGUMENT;
            char letter = group[0];
            // Lower case is folded by hand for ASCII only, which keeps the result independent of
            // the locale.
            if (letter >= 'a' && letter <= 'z')
                letter = static_cast<char>(letter - 'a' + 'A');
            if (letter < 'A' || letter > 'Z')
                return CIRROW_ERROR_INVALID_ARGUMENT;
            release.has_playback_group = true;
            // Letters become zero-based numbers from 0 to 25. For example "c" is folded to 'C' and
            // stored as 2.
            release.playback_group = static_cast<uint8_t>(letter - 'A');
        }
    }
    // Read whichever group filter was chosen, and a failure here discards everything gathered
    // above.
    CIRROW_TRY(read_uint_member(meta, "release_milli_secs", release.release_milli_secs));
    out = release;
    return CIRROW_SUCCESS;
}

// The member holding the amount is named by the caller: "intensity" for set actions, "step" for
// increase and decrease. Fade and delay have the same names in both. As with the release members,
// out changes only on full success.
Cirrow_ResponseCode_t parse_intensity(const rapidjson::Value& meta, const char* value_name, IntensityParams& out)
{
    IntensityParams intensity;
    CIRROW_TRY(read_double_member(meta, value_name, intensity.value));
    CIRROW_TRY(read_uint_member(meta, "fade_milli_secs", intensity.fade_milli_secs));
    CIRROW_TRY(read_uint_member(meta, "delay_milli_secs", intensity.delay_milli_secs));
    out = intensity;
    return CIRROW_SUCCESS;
}

// The target decides which id array is read, so it has to be parsed first. A "group" target is
// value 1 and therefore reads "group_ids"; other id arrays in the message are ignored.
Cirrow_ResponseCode_t parse_override_target(const rapidjson::Value& meta, OverrideTarget& target, IdVector& ids)
{
    CIRROW_TRY(read_named_member(meta, "target", kOverrideTargetNames, target));
    // Ordered by OverrideTarget value. The index cannot run past the end because read_named_member
    // yields only targets from its table.
    static const char* const kIdMembers[] = {"fixture_ids", "group_ids", "space_ids"};
    return read_uint_array_member(meta, kIdMembers[target], ids);
}

// Parameter blocks, one per shape of "meta".
struct TriggerMeta {
    IdList trigger_ids;
    // Filled only for TriggersCond. Triggers shares this block, but its callback does not take the
    // flag.
    bool test_conditions = false;
};
struct UintMeta {
    // One id whose meaning depends on the action: a port, interface, snapshot or timeline.
    uint32_t value = 0;
};
struct ZoneStateMeta {
    uint32_t zone_id = 0;
    bool value = false;
};
struct RemoteDevicesMeta {
    RemoteDeviceSerials devices;
};
struct IdsMeta {
    IdVector ids;
};
struct IdsUintMeta {
    IdVector ids;
    // Carries release_milli_secs for the toggle and release actions that use this block.
    uint32_t value = 0;
};
struct IdsDoubleMeta {
    IdVector ids;
    // A rate, a position or an intensity, depending on the action.
    double value = 0.0;
};
struct StartMeta {
    IdVector ids;
    bool release_others = false;
    // Keeps its defaults unless release_others is true.
    ReleaseParams release;
};
struct ReleaseMeta {
    ReleaseParams release;
};
struct GroupIntensityMeta {
    bool filter_by_groups = false;
    // Filled only when filter_by_groups is true.
    IdVector group_ids;
    IntensityParams intensity;
};
struct ContentIntensityMeta {
    bool filter_by_content_target = false;
    // Stays ContentTargetNone unless filter_by_content_target is true.
    ContentTarget target = ContentTargetNone;
    IntensityParams intensity;
};
struct OverrideMeta {
    OverrideTarget target = OverrideFixture;
    IdVector ids;
    uint32_t fade_milli_secs = 0;
    // Filled only by SetRgbOverride; ClearRgbOverride shares the block and leaves the defaults.
    ColourOverrideParams colour;
};
struct TagMeta {
    uint32_t tagset_id = 0;
    uint32_t tag_id = 0;
};

// Per-type parsing of "meta": every member is read into a local block, which
// is allocated only once all members are good.
template <ActionType T> struct MetaOf;
// These specialisations are the single source for the type behind the untyped meta pointer. The
// general template has no definition, so using with_meta for an action without an entry here, such
// as Format, fails to compile. Changing an entry means changing that action's read_meta and
// do_typed_callback as well.
template <> struct MetaOf<Triggers> { using type = TriggerMeta; };
template <> struct MetaOf<TriggersCond> { using type = TriggerMeta; };
template <> struct MetaOf<RdmDiscover> { using type = UintMeta; };
template <> struct MetaOf<InterfacePoePowerCycle> { using type = UintMeta; };
template <> struct MetaOf<SetZoneState> { using type = ZoneStateMeta; };
template <> struct MetaOf<FireSnapshot> { using type = UintMeta; };
template <> struct MetaOf<ReloadRemoteDeviceFirmware> { using type = RemoteDevicesMeta; };
template <> struct MetaOf<ToggleTimeline> { using type = UintMeta; };
template <> struct MetaOf<ToggleTimelines> { using type = IdsUintMeta; };
template <> struct MetaOf<ReleaseTimelines> { using type = IdsUintMeta; };
template <> struct MetaOf<SetTimelinesRate> { using type = IdsDoubleMeta; };
template <> struct MetaOf<SetTimelinesPosition> { using type = IdsDoubleMeta; };
template <> struct MetaOf<StartTimelines> { using type = StartMeta; };
template <> struct MetaOf<PauseTimelines> { using type = IdsMeta; };
template <> struct MetaOf<ResumeTimelines> { using type = IdsMeta; };
template <> struct MetaOf<StartScenes> { using type = StartMeta; };
template <> struct MetaOf<ToggleScenes> { using type = IdsUintMeta; };
template <> struct MetaOf<ReleaseScenes> { using type = IdsUintMeta; };
template <> struct MetaOf<ReleaseAll> { using type = ReleaseMeta; };
template <> struct MetaOf<SetGroupsIntensity> { using type = GroupIntensityMeta; };
template <> struct MetaOf<IncreaseGroupsIntensity> { using type = GroupIntensityMeta; };
template <> struct MetaOf<DecreaseGroupsIntensity> { using type = GroupIntensityMeta; };
template <> struct MetaOf<SetContentTargetIntensity> { using type = ContentIntensityMeta; };
template <> struct MetaOf<IncreaseContentTargetIntensity> { using type = ContentIntensityMeta; };
template <> struct MetaOf<DecreaseContentTargetIntensity> { using type = ContentIntensityMeta; };
template <> struct MetaOf<SetRgbOverride> { using type = OverrideMeta; };
template <> struct MetaOf<ClearRgbOverride> { using type = OverrideMeta; };
template <> struct MetaOf<StartOrbiskScenes> { using type = IdsMeta; };
template <> struct MetaOf<ActivateOrbiskTag> { using type = TagMeta; };
template <> struct MetaOf<ActivateOrbiskSpaceOff> { using type = IdsMeta; };
template <> struct MetaOf<ActivateSetSpaceIntensityMaster> { using type = IdsDoubleMeta; };

template <ActionType T> using Meta = typename MetaOf<T>::type;

// Declared without a general body, so every action that uses with_meta must supply its own
// specialisation. An implementation may leave out half filled when it fails, because
// action_meta_parser then discards the block.
template <ActionType T> Cirrow_ResponseCode_t read_meta(const rapidjson::Value& meta, Meta<T>& out);

template <> Cirrow_ResponseCode_t read_meta<Triggers>(const rapidjson::Value& meta, TriggerMeta& out)
{
    // Goes through the Utils helper because trigger ids are kept in a std::list, unlike the
    // vectors filled by read_uint_array_member.
    return Utils::rapidjson_parse_array_member(meta, "trigger_ids", out.trigger_ids);
}
template <> Cirrow_ResponseCode_t read_meta<TriggersCond>(const rapidjson::Value& meta, TriggerMeta& out)
{
    // Unlike plain Triggers, this action reads the flag first and fails if that read fails.
    CIRROW_TRY(read_bool_member(meta, "test_conditions", out.test_conditions));
    return Utils::rapidjson_parse_array_member(meta, "trigger_ids", out.trigger_ids);
}
template <> Cirrow_ResponseCode_t read_meta<RdmDiscover>(const rapidjson::Value& meta, UintMeta& out)
{
    return read_uint_member(meta, "port_id", out.value);
}
template <> Cirrow_ResponseCode_t read_meta<InterfacePoePowerCycle>(const rapidjson::Value& meta, UintMeta& out)
{
    return read_uint_member(meta, "interface_id", out.value);
}
template <> Cirrow_ResponseCode_t read_meta<SetZoneState>(const rapidjson::Value& meta, ZoneStateMeta& out)
{
    CIRROW_TRY(read_uint_member(meta, "zone_id", out.zone_id));
    return read_bool_member(meta, "value", out.value);
}
template <> Cirrow_ResponseCode_t read_meta<FireSnapshot>(const rapidjson::Value& meta, UintMeta& out)
{
    return read_uint_member(meta, "snapshot_id", out.value);
}
// Tolerant about the content of an entry but strict about structure. The array must exist and hold
// only objects; an entry with an unrecognised type is dropped, and one with a faulty serial list
// is kept with an empty list.
template <>
Cirrow_ResponseCode_t read_meta<ReloadRemoteDeviceFirmware>(const rapidjson::Value& meta, RemoteDevicesMeta& out)
{
    auto it = meta.FindMember("remote_devices");
    if (it == meta.MemberEnd())
        return CIRROW_JSON_KEY_NOT_FOUND;
    if (!it->value.IsArray())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    // A separate pass over the whole array, so a single element that is not an object rejects the
    // message before any device is collected. The member lookups below also need each element to
    // be an object.
    for (const auto& element : it->value.GetArray()) {
        if (!element.IsObject())
            return CIRROW_JSON_INVALID_TYPE;
    }
    for (const auto& element : it->value.GetArray()) {
        // Starts as unknown and changes only if the name can be read and is in the table, so a
        // failure in either step does not abort the parse.
        RemoteDeviceType type = RemoteDeviceTypeUnknown;
        std::string name;
        int32_t value = 0;
        if (read_string_member(element, "remote_device_type", name) == CIRROW_SUCCESS &&
            lookup(kRemoteDeviceTypeNames, name, value))
            type = static_cast<RemoteDeviceType>(value);
        std::vector<std::string> serials;
        auto numbers = element.FindMember("serial_numbers");
        // A missing or non-array "serial_numbers" simply leaves the list empty.
        if (numbers != element.MemberEnd() && numbers->value.IsArray()) {
            for (const auto& serial : numbers->value.GetArray()) {
                if (!serial.IsString()) {
                    // One entry that is not a string voids the whole list instead of being
                    // skipped. For example, "A1", 5, "B2" gives an empty list, not A1 and B2.
                    serials.clear();
                    break;
                }
                serials.emplace_back(serial.GetString(), serial.GetStringLength());
            }
        }
        // emplace does not replace an existing key, so if two elements name the same type, the
        // first one's serials are kept.
        out.devices.emplace(type, std::move(serials));
    }
    // Removes whatever was collected under the placeholder key; erasing an absent key does
    // nothing. The map can end up empty, which still counts as success.
    out.devices.erase(RemoteDeviceTypeUnknown);
    return CIRROW_SUCCESS;
}
template <> Cirrow_ResponseCode_t read_meta<ToggleTimeline>(const rapidjson::Value& meta, UintMeta& out)
{
    return read_uint_member(meta, "timeline_id", out.value);
}

// Shared by the toggle and release actions for timelines and scenes, which differ only in the name
// of their id array.
Cirrow_ResponseCode_t read_ids_release_time(const rapidjson::Value& meta, const char* ids, IdsUintMeta& out)
{
    CIRROW_TRY(read_uint_array_member(meta, ids, out.ids));
    return read_uint_member(meta, "release_milli_secs", out.value);
}
// Serves rate, position and space intensity. The number is passed on as read, without limits being
// applied here.
Cirrow_ResponseCode_t read_ids_real(const rapidjson::Value& meta, const char* ids, const char* real, IdsDoubleMeta& out)
{
    CIRROW_TRY(read_uint_array_member(meta, ids, out.ids));
    return read_double_member(meta, real, out.value);
}
// Shared by StartTimelines and StartScenes. The ids and release_others are read in every case.
Cirrow_ResponseCode_t read_start(const rapidjson::Value& meta, const char* ids, StartMeta& out)
{
    CIRROW_TRY(read_uint_array_member(meta, ids, out.ids));
    CIRROW_TRY(read_bool_member(meta, "release_others", out.release_others));
    // The release members are looked at only when the flag is true. Otherwise the message may omit
    // them, and the callback receives a default ReleaseParams.
    if (out.release_others)
        return parse_release_members(meta, out.release);
    return CIRROW_SUCCESS;
}
Cirrow_ResponseCode_t read_group_intensity(const rapidjson::Value& meta, const char* value_name, GroupIntensityMeta& out)
{
    // A missing flag means no filtering, but a flag that is there and cannot be read is an error.
    if (meta.HasMember("filter_by_groups"))
        CIRROW_TRY(read_bool_member(meta, "filter_by_groups", out.filter_by_groups));
    // Ids in a message that does not enable the filter are ignored, not rejected.
    if (out.filter_by_groups)
        CIRROW_TRY(read_uint_array_member(meta, "group_ids", out.group_ids));
    return parse_intensity(meta, value_name, out.intensity);
}
// Same pattern as read_group_intensity: an optional flag, a target that is read only when the flag
// is true, then the amount with its timing.
Cirrow_ResponseCode_t read_content_intensity(const rapidjson::Value& meta, const char* value_name,
                                             ContentIntensityMeta& out)
{
    if (meta.HasMember("filter_by_content_target"))
        CIRROW_TRY(read_bool_member(meta, "filter_by_content_target", out.filter_by_content_target));
    if (out.filter_by_content_target)
        CIRROW_TRY(read_named_member(meta, "content_target", kContentTargetNames, out.target));
    return parse_intensity(meta, value_name, out.intensity);
}

template <> Cirrow_ResponseCode_t read_meta<ToggleTimelines>(const rapidjson::Value& meta, IdsUintMeta& out)
{
    return read_ids_release_time(meta, "timeline_ids", out);
}
template <> Cirrow_ResponseCode_t read_meta<ReleaseTimelines>(const rapidjson::Value& meta, IdsUintMeta& out)
{
    return read_ids_release_time(meta, "timeline_ids", out);
}
template <> Cirrow_ResponseCode_t read_meta<SetTimelinesRate>(const rapidjson::Value& meta, IdsDoubleMeta& out)
{
    return read_ids_real(meta, "timeline_ids", "rate", out);
}
template <> Cirrow_ResponseCode_t read_meta<SetTimelinesPosition>(const rapidjson::Value& meta, IdsDoubleMeta& out)
{
    return read_ids_real(meta, "timeline_ids", "position", out);
}
template <> Cirrow_ResponseCode_t read_meta<StartTimelines>(const rapidjson::Value& meta, StartMeta& out)
{
    return read_start(meta, "timeline_ids", out);
}
template <> Cirrow_ResponseCode_t read_meta<PauseTimelines>(const rapidjson::Value& meta, IdsMeta& out)
{
    return read_uint_array_member(meta, "timeline_ids", out.ids);
}
template <> Cirrow_ResponseCode_t read_meta<ResumeTimelines>(const rapidjson::Value& meta, IdsMeta& out)
{
    return read_uint_array_member(meta, "timeline_ids", out.ids);
}
template <> Cirrow_ResponseCode_t read_meta<StartScenes>(const rapidjson::Value& meta, StartMeta& out)
{
    return read_start(meta, "scene_ids", out);
}
template <> Cirrow_ResponseCode_t read_meta<ToggleScenes>(const rapidjson::Value& meta, IdsUintMeta& out)
{
    return read_ids_release_time(meta, "scene_ids", out);
}
template <> Cirrow_ResponseCode_t read_meta<ReleaseScenes>(const rapidjson::Value& meta, IdsUintMeta& out)
{
    return read_ids_release_time(meta, "scene_ids", out);
}
template <> Cirrow_ResponseCode_t read_meta<ReleaseAll>(const rapidjson::Value& meta, ReleaseMeta& out)
{
    return parse_release_members(meta, out.release);
}
template <> Cirrow_ResponseCode_t read_meta<SetGroupsIntensity>(const rapidjson::Value& meta, GroupIntensityMeta& out)
{
    // The set variant takes its amount from "intensity".
    return read_group_intensity(meta, "intensity", out);
}
template <>
Cirrow_ResponseCode_t read_meta<IncreaseGroupsIntensity>(const rapidjson::Value& meta, GroupIntensityMeta& out)
{
    // Changes are relative, so the amount comes from "step". The direction lies in the choice of
    // callback, not in the sign of the number.
    return read_group_intensity(meta, "step", out);
}
template <>
Cirrow_ResponseCode_t read_meta<DecreaseGroupsIntensity>(const rapidjson::Value& meta, GroupIntensityMeta& out)
{
    return read_group_intensity(meta, "step", out);
}
template <>
Cirrow_ResponseCode_t read_meta<SetContentTargetIntensity>(const rapidjson::Value& meta, ContentIntensityMeta& out)
{
    return read_content_intensity(meta, "intensity", out);
}
template <>
Cirrow_ResponseCode_t read_meta<IncreaseContentTargetIntensity>(const rapidjson::Value& meta, ContentIntensityMeta& out)
{
    return read_content_intensity(meta, "step", out);
}
template <>
Cirrow_ResponseCode_t read_meta<DecreaseContentTargetIntensity>(const rapidjson::Value& meta, ContentIntensityMeta& out)
{
    return read_content_intensity(meta, "step", out);
}
// Members are read in a fixed order and the first failure ends the parse, so a message with
// several faults reports only the first.
template <> Cirrow_ResponseCode_t read_meta<SetRgbOverride>(const rapidjson::Value& meta, OverrideMeta& out)
{
    CIRROW_TRY(parse_override_target(meta, out.target, out.ids));
    CIRROW_TRY(read_uint_member(meta, "fade_milli_secs", out.fade_milli_secs));
    // The path name must be in the table; an unknown one fails the action instead of falling back
    // to FadeDefault.
    CIRROW_TRY(read_named_member(meta, "path", kFadePathNames, out.colour.path));
    CIRROW_TRY(read_percent_member(meta, "intensity", out.colour.intensity));
    CIRROW_TRY(read_percent_member(meta, "red", out.colour.red));
    CIRROW_TRY(read_percent_member(meta, "green", out.colour.green));
    CIRROW_TRY(read_percent_member(meta, "blue", out.colour.blue));
    return read_percent_member(meta, "temperature", out.colour.temperature);
}
// Needs only the target, its ids and the fade time. Colour members in the message are not read.
template <> Cirrow_ResponseCode_t read_meta<ClearRgbOverride>(const rapidjson::Value& meta, OverrideMeta& out)
{
    CIRROW_TRY(parse_override_target(meta, out.target, out.ids));
    return read_uint_member(meta, "fade_milli_secs", out.fade_milli_secs);
}
template <> Cirrow_ResponseCode_t read_meta<StartOrbiskScenes>(const rapidjson::Value& meta, IdsMeta& out)
{
    return read_uint_array_member(meta, "scene_ids", out.ids);
}
template <> Cirrow_ResponseCode_t read_meta<ActivateOrbiskTag>(const rapidjson::Value& meta, TagMeta& out)
{
    CIRROW_TRY(read_uint_member(meta, "tagset_id", out.tagset_id));
    return read_uint_member(meta, "tag_id", out.tag_id);
}
template <> Cirrow_ResponseCode_t read_meta<ActivateOrbiskSpaceOff>(const rapidjson::Value& meta, IdsMeta& out)
{
    return read_uint_array_member(meta, "space_ids", out.ids);
}
template <>
Cirrow_ResponseCode_t read_meta<ActivateSetSpaceIntensityMaster>(const rapidjson::Value& meta, IdsDoubleMeta& out)
{
    return read_ids_real(meta, "space_ids", "intensity", out);
}

// Allocates nothing until the block is complete, so on failure action.meta keeps its earlier value
// and there is nothing to free.
template <ActionType T> Cirrow_ResponseCode_t action_meta_parser(const rapidjson::Value& meta, Action& action)
{
    Meta<T> block;
    CIRROW_TRY(read_meta<T>(meta, block));
    // Ownership passes to the action as an untyped pointer. Moving the block avoids copying its
    // lists. From here on, only action_meta_cleaner for the same action type may delete it.
    action.meta = new Meta<T>(std::move(block));
    return CIRROW_SUCCESS;
}

// The cast must restore the exact type that action_meta_parser allocated, since deleting through
// an untyped pointer would not run the destructors of the lists inside.
template <ActionType T> void action_meta_cleaner(Action& action)
{
    delete static_cast<Meta<T>*>(action.meta);
    // Clearing the pointer keeps a later cleanup from deleting the block twice.
    action.meta = nullptr;
}

// Requires that the action was parsed as this type and still owns its block. Neither condition is
// checked, so a null meta must not get here.
template <ActionType T> const Meta<T>& meta_of(const Action& action)
{
    return *static_cast<const Meta<T>*>(action.meta);
}

// Has no general body, so each action type in the function table needs a specialisation that
// unpacks its block in the order its callback slot expects.
template <ActionType T> void do_typed_callback(const Action& action, const ActionCallbacks& cb, void* context);

// An empty slot means the action is ignored without an error. The arguments are evaluated only
// when the slot is set. The macro expects the callback table to be in a variable named cb.
#define CIRROW_CALL(slot, ...)                                                                                         \
    do {                                                                                                               \
        if (cb.slot)                                                                                                   \
            cb.slot(__VA_ARGS__);                                                                                      \
    } while (0)

template <> void do_typed_callback<Triggers>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(triggers, meta_of<Triggers>(a).trigger_ids, ctx);
}
template <> void do_typed_callback<TriggersCond>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<TriggersCond>(a);
    CIRROW_CALL(triggers_cond, m.trigger_ids, m.test_conditions, ctx);
}
// The action parameter is unnamed because no block exists for this type. The same applies to
// Reset, PauseAllTimelines and ResumeAllTimelines.
template <> void do_typed_callback<Format>(const Action&, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(format, ctx);
}
template <> void do_typed_callback<Reset>(const Action&, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(reset, ctx);
}
template <> void do_typed_callback<RdmDiscover>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(rdm_discover, meta_of<RdmDiscover>(a).value, ctx);
}
template <> void do_typed_callback<InterfacePoePowerCycle>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(interface_poe_power_cycle, meta_of<InterfacePoePowerCycle>(a).value, ctx);
}
template <> void do_typed_callback<SetZoneState>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<SetZoneState>(a);
    CIRROW_CALL(set_zone_state, m.zone_id, m.value, ctx);
}
template <> void do_typed_callback<FireSnapshot>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(fire_snapshot, meta_of<FireSnapshot>(a).value, ctx);
}
template <> void do_typed_callback<ReloadRemoteDeviceFirmware>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(reload_remote_device_firmware, meta_of<ReloadRemoteDeviceFirmware>(a).devices, ctx);
}
template <> void do_typed_callback<ToggleTimeline>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(toggle_timeline, meta_of<ToggleTimeline>(a).value, ctx);
}
template <> void do_typed_callback<ToggleTimelines>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<ToggleTimelines>(a);
    CIRROW_CALL(toggle_timelines, m.ids, m.value, ctx);
}
template <> void do_typed_callback<ReleaseTimelines>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<ReleaseTimelines>(a);
    CIRROW_CALL(release_timelines, m.ids, m.value, ctx);
}
template <> void do_typed_callback<SetTimelinesRate>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<SetTimelinesRate>(a);
    CIRROW_CALL(set_timelines_rate, m.ids, m.value, ctx);
}
template <> void do_typed_callback<SetTimelinesPosition>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<SetTimelinesPosition>(a);
    CIRROW_CALL(set_timelines_position, m.ids, m.value, ctx);
}
template <> void do_typed_callback<StartTimelines>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<StartTimelines>(a);
    // The release settings are passed even when release_others is false, so the receiver has to
    // test the flag before using them.
    CIRROW_CALL(start_timelines, m.ids, m.release_others, m.release, ctx);
}
template <> void do_typed_callback<PauseTimelines>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(pause_timelines, meta_of<PauseTimelines>(a).ids, ctx);
}
template <> void do_typed_callback<ResumeTimelines>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(resume_timelines, meta_of<ResumeTimelines>(a).ids, ctx);
}
template <> void do_typed_callback<PauseAllTimelines>(const Action&, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(pause_all_timelines, ctx);
}
template <> void do_typed_callback<ResumeAllTimelines>(const Action&, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(resume_all_timelines, ctx);
}
template <> void do_typed_callback<StartScenes>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<StartScenes>(a);
    CIRROW_CALL(start_scenes, m.ids, m.release_others, m.release, ctx);
}
template <> void do_typed_callback<ToggleScenes>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<ToggleScenes>(a);
    CIRROW_CALL(toggle_scenes, m.ids, m.value, ctx);
}
template <> void do_typed_callback<ReleaseScenes>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<ReleaseScenes>(a);
    CIRROW_CALL(release_scenes, m.ids, m.value, ctx);
}
template <> void do_typed_callback<ReleaseAll>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(release_all, meta_of<ReleaseAll>(a).release, ctx);
}
template <> void do_typed_callback<SetGroupsIntensity>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<SetGroupsIntensity>(a);
    // The flag goes along with the ids so that the receiver can tell "no filter" from a filter
    // with an empty group list.
    CIRROW_CALL(set_groups_intensity, m.filter_by_groups, m.group_ids, m.intensity, ctx);
}
template <> void do_typed_callback<IncreaseGroupsIntensity>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<IncreaseGroupsIntensity>(a);
    CIRROW_CALL(increase_groups_intensity, m.filter_by_groups, m.group_ids, m.intensity, ctx);
}
template <> void do_typed_callback<DecreaseGroupsIntensity>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<DecreaseGroupsIntensity>(a);
    CIRROW_CALL(decrease_groups_intensity, m.filter_by_groups, m.group_ids, m.intensity, ctx);
}
template <> void do_typed_callback<SetContentTargetIntensity>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<SetContentTargetIntensity>(a);
    CIRROW_CALL(set_content_target_intensity, m.filter_by_content_target, m.target, m.intensity, ctx);
}
template <>
void do_typed_callback<IncreaseContentTargetIntensity>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<IncreaseContentTargetIntensity>(a);
    CIRROW_CALL(increase_content_target_intensity, m.filter_by_content_target, m.target, m.intensity, ctx);
}
template <>
void do_typed_callback<DecreaseContentTargetIntensity>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<DecreaseContentTargetIntensity>(a);
    CIRROW_CALL(decrease_content_target_intensity, m.filter_by_content_target, m.target, m.intensity, ctx);
}
template <> void do_typed_callback<SetRgbOverride>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<SetRgbOverride>(a);
    CIRROW_CALL(set_rgb_override, m.target, m.ids, m.fade_milli_secs, m.colour, ctx);
}
template <> void do_typed_callback<ClearRgbOverride>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<ClearRgbOverride>(a);
    CIRROW_CALL(clear_rgb_override, m.target, m.ids, m.fade_milli_secs, ctx);
}
template <> void do_typed_callback<StartOrbiskScenes>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(start_orbisk_scenes, meta_of<StartOrbiskScenes>(a).ids, ctx);
}
template <> void do_typed_callback<ActivateOrbiskTag>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<ActivateOrbiskTag>(a);
    CIRROW_CALL(activate_orbisk_tag, m.tagset_id, m.tag_id, ctx);
}
template <> void do_typed_callback<ActivateOrbiskSpaceOff>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    CIRROW_CALL(activate_orbisk_space_off, meta_of<ActivateOrbiskSpaceOff>(a).ids, ctx);
}
template <>
void do_typed_callback<ActivateSetSpaceIntensityMaster>(const Action& a, const ActionCallbacks& cb, void* ctx)
{
    const auto& m = meta_of<ActivateSetSpaceIntensityMaster>(a);
    CIRROW_CALL(activate_set_space_intensity_master, m.ids, m.value, ctx);
}

#undef CIRROW_CALL

// Ties the three functions to one action type, so the block allocated by the parser is the one the
// cleaner deletes.
template <ActionType T> constexpr ActionFunctions with_meta()
{
    return ActionFunctions{&action_meta_parser<T>, &do_typed_callback<T>, &action_meta_cleaner<T>};
}
// The null parser tells parse_json_action not to ask for "meta", and the null cleaner matches
// because no block is ever allocated.
template <ActionType T> constexpr ActionFunctions callback_only()
{
    return ActionFunctions{nullptr, &do_typed_callback<T>, nullptr};
}

// Indexed by action type; entry 0 is "no such action".
const ActionFunctions kActionFunctions[] = {
    ActionFunctions{},
    with_meta<Triggers>(),
    with_meta<TriggersCond>(),
    callback_only<Format>(),
    with_meta<RdmDiscover>(),
    with_meta<InterfacePoePowerCycle>(),
    with_meta<SetZoneState>(),
    with_meta<FireSnapshot>(),
    callback_only<Reset>(),
    with_meta<ReloadRemoteDeviceFirmware>(),
    with_meta<ToggleTimeline>(),
    with_meta<ToggleTimelines>(),
    with_meta<ReleaseTimelines>(),
    with_meta<SetTimelinesRate>(),
    with_meta<SetTimelinesPosition>(),
    with_meta<StartTimelines>(),
    with_meta<PauseTimelines>(),
    with_meta<ResumeTimelines>(),
    callback_only<PauseAllTimelines>(),
    callback_only<ResumeAllTimelines>(),
    with_meta<StartScenes>(),
    with_meta<ToggleScenes>(),
    with_meta<ReleaseScenes>(),
    with_meta<ReleaseAll>(),
    with_meta<SetGroupsIntensity>(),
    with_meta<IncreaseGroupsIntensity>(),
    with_meta<DecreaseGroupsIntensity>(),
    with_meta<SetContentTargetIntensity>(),
    with_meta<IncreaseContentTargetIntensity>(),
    with_meta<DecreaseContentTargetIntensity>(),
    with_meta<SetRgbOverride>(),
    with_meta<ClearRgbOverride>(),
    with_meta<StartOrbiskScenes>(),
    with_meta<ActivateOrbiskTag>(),
    with_meta<ActivateOrbiskSpaceOff>(),
    with_meta<ActivateSetSpaceIntensityMaster>(),
};
// NoAction plus 35 actions. Only the count is checked: rows placed in the wrong order would
// compile and run another action's functions, so a new row must sit at the index equal to its enum
// value.
static_assert(sizeof(kActionFunctions) / sizeof(kActionFunctions[0]) == 36, "one entry per action type");

} // namespace

// Returns NoAction for a name that is not in the table, which callers treat as an error.
ActionType str_to_action_type(const std::string& name)
{
    int32_t value = NoAction;
    return lookup(kActionNames, name, value) ? static_cast<ActionType>(value) : NoAction;
}

// Returns the entry by value. For NoAction and out-of-range types the result is an empty set, so
// callers test the individual pointers before use.
ActionFunctions get_action_functions(ActionType type)
{
    // Guards the array index at both ends, since an Action's type is an ordinary field that could
    // hold some other number. 36, for example, gives an empty set.
    if (type <= NoAction || type > ActivateSetSpaceIntensityMaster)
        return ActionFunctions{};
    return kActionFunctions[type];
}

// Only forgets the block and does not free it. An action that may still own one has to go through
// cleanup_action instead.
void reset_action(Action& action)
{
    action.id.clear();
    action.type = NoAction;
    action.meta = nullptr;
}

// Fills action from a JSON object with a string "id", a string "action" and, for most types, an
// object "meta". For example, action "fire_snapshot" with a snapshot_id of 12 gives type 7 and a
// UintMeta holding 12. The action passed in must not own a block, because meta is overwritten
// without being freed. On success the caller owns the result and releases it with cleanup_action.
Cirrow_ResponseCode_t parse_json_action(const std::string& text, Action& action)
{
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError())
        return CIRROW_JSON_PARSE_ERROR;
    // FindMember may be called only on an object, so arrays and bare values are turned away first.
    if (!document.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    auto id = document.FindMember("id");
    auto name = document.FindMember("action");
    // The end checks come before the type checks because an end iterator must not be dereferenced.
    if (id == document.MemberEnd() || name == document.MemberEnd() || !id->value.IsString() ||
        !name->value.IsString())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    ActionType type = str_to_action_type(std::string(name->value.GetString(), name->value.GetStringLength()));
    if (type == NoAction)
        return CIRROW_ERROR_INVALID_ARGUMENT;
    // Up to this point a failure leaves action untouched. After it, a failure can leave id and
    // type set, but meta is null, so nothing leaks if the caller drops the action.
    action.id.assign(id->value.GetString(), id->value.GetStringLength());
    action.type = type;
    action.meta = nullptr;
    ActionFunctions functions = get_action_functions(type);
    // Format, Reset, PauseAllTimelines and ResumeAllTimelines finish here, and a "meta" member in
    // their messages is ignored.
    if (!functions.meta_parser)
        return CIRROW_SUCCESS;
    auto meta = document.FindMember("meta");
    // For the remaining types "meta" is mandatory, and the member readers depend on it being an
    // object.
    if (meta == document.MemberEnd() || !meta->value.IsObject())
        return CIRROW_ERROR_INVALID_ARGUMENT;
    // The document is destroyed on return, so the blocks hold their own strings and lists and do
    // not point into it.
    return functions.meta_parser(meta->value, action);
}

// Runs the callback synchronously and leaves the action's ownership alone, so the caller still has
// to clean up. An action of type NoAction does nothing.
void do_action_callback(const Action& action, const ActionCallbacks& callbacks, void* context)
{
    ActionFunctions functions = get_action_functions(action.type);
    if (functions.do_callback)
        functions.do_callback(action, callbacks, context);
}

// Frees the block if there is one, then empties the action. Calling it again is harmless, because
// meta is null by then and only the reset runs.
Cirrow_ResponseCode_t cleanup_action(Action& action)
{
    if (action.meta) {
        // The type selects the cleaner, so it must not have changed since parsing.
        ActionFunctions functions = get_action_functions(action.type);
        // A block whose type has no cleaner cannot be deleted correctly, so the function reports
        // an error and leaves the action as it is.
        if (!functions.meta_cleaner)
            return CIRROW_ERROR;
        functions.meta_cleaner(action);
    }
    reset_action(action);
    return CIRROW_SUCCESS;
}

// Entry point for received messages. The context must be the ActionManager itself, as it is cast
// back without a check. Messages that cannot be parsed are dropped, and no result is reported to
// the sender from here.
void manager_rx_callback_handler(const std::string& payload, void* context)
{
    auto* manager = static_cast<ActionManager*>(context);
    // Without a callback table there is nobody to serve, so the payload is not even parsed.
    if (!manager || !manager->callbacks)
        return;
    Action action;
    // Returning without cleanup is enough here, because a failed parse leaves no block behind.
    if (parse_json_action(payload, action) != CIRROW_SUCCESS)
        return;
    // The slot is a pointer to the context pointer and is read anew for each message, so its owner
    // can change the context later without initialising the manager again. A missing slot gives
    // the callbacks a null context.
    do_action_callback(action, *manager->callbacks, manager->context_slot ? *manager->context_slot : nullptr);
    // Must follow the callback, whose reference arguments point into the block freed here.
    cleanup_action(action);
}

// Prepares the manager to receive messages under "action/do"; subscribing is a separate step, done
// by manager_start.
Cirrow_ResponseCode_t manager_init(ActionManager* manager, const std::string& device_id,
                                   const ActionCallbacks* callbacks, void* const* context_slot)
{
    if (!manager)
        return CIRROW_ERROR_NULL_ARGUMENT;
    // Both pointers are stored as given, not copied, so the table and the slot must outlive the
    // manager's use of them. They are set before the subscriber is created so that they are in
    // place whenever the handler runs. A null table is accepted and makes the handler ignore
    // messages.
    manager->callbacks = callbacks;
    manager->context_slot = context_slot;
    return owned_subscriber_init(manager, device_id, "action/do", manager_rx_callback_handler);
}

// Needs a manager that manager_init has already set up. The helper's result is returned unchanged.
Cirrow_ResponseCode_t manager_start(ActionManager* manager, Cirrow_MQTT_Client* client)
{
    return owned_subscriber_subscribe(manager, client);
}

// Leaves the callbacks and the context slot in place; manager_cleanup is what clears them.
Cirrow_ResponseCode_t manager_stop(ActionManager* manager)
{
    return owned_subscriber_unsubscribe(manager);
}

// Accepts null, so it can be called without checking whether a manager exists.
void manager_cleanup(ActionManager* manager)
{
    if (!manager)
        return;
    // Has to run before the reset, which would otherwise overwrite the only handle to the
    // subscriber held here.
    device_subscriber_destroy(&manager->device_subscriber);
    manager_reset(manager);
}

// Clears the fields without destroying anything. On a manager that still holds a subscriber the
// handle would be lost, so manager_cleanup is the call for that case.
void manager_reset(ActionManager* manager)
{
    if (!manager)
        return;
    manager->device_subscriber = nullptr;
    manager->callbacks = nullptr;
    manager->context_slot = nullptr;
}

} // namespace Actions
} // namespace Cirrow

#undef CIRROW_TRY
