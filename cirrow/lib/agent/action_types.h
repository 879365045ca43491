/*
 * Defines the vocabulary shared by the code that parses actions and the code that carries them
 * out: numeric action types, option enums, parameter structs and a table of plain function
 * pointers. A parsed action is identified by its ActionType, and its parameters reach the matching
 * callback slot as values or const references, followed by an untyped context pointer. The struct
 * defaults matter, because the parser leaves them in place when a message switches off or omits an
 * optional part.
 */
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace Cirrow {

// Key type of RemoteDeviceSerials, so the map iterates in this numeric order.
enum RemoteDeviceType : int32_t {
    TEM_08 = 0,
    TEM_80 = 1,
    TEM_44 = 2,
    TEM_A = 3,
    TEM_D = 4,
    WUD = 5,
    WUX = 6,
    WVK_10 = 7,
    WVK_20 = 8,
    ZUN_5 = 9,
    ZUN_8 = 10,
    // Stands in for a device type name the parser does not recognise. Such entries are erased
    // before a callback sees the map.
    RemoteDeviceTypeUnknown = 11,
};

namespace Actions {

enum ActionType : int32_t {
    // Also the lookup result for an unrecognised action name, so it can never name a runnable
    // action.
    NoAction = 0,
    Triggers = 1,
    TriggersCond = 2,
    Format = 3,
    RdmDiscover = 4,
    InterfacePoePowerCycle = 5,
    SetZoneState = 6,
    FireSnapshot = 7,
    Reset = 8,
    ReloadRemoteDeviceFirmware = 9,
    ToggleTimeline = 10,
    ToggleTimelines = 11,
    ReleaseTimelines = 12,
    SetTimelinesRate = 13,
    SetTimelinesPosition = 14,
    StartTimelines = 15,
    PauseTimelines = 16,
    ResumeTimelines = 17,
    PauseAllTimelines = 18,
    ResumeAllTimelines = 19,
    StartScenes = 20,
    ToggleScenes = 21,
    ReleaseScenes = 22,
    ReleaseAll = 23,
    SetGroupsIntensity = 24,
    IncreaseGroupsIntensity = 25,
    DecreaseGroupsIntensity = 26,
    SetContentTargetIntensity = 27,
    IncreaseContentTargetIntensity = 28,
    DecreaseContentTargetIntensity = 29,
    SetRgbOverride = 30,
    ClearRgbOverride = 31,
    StartOrbiskScenes = 32,
    ActivateOrbiskTag = 33,
    ActivateOrbiskSpaceOff = 34,
    ActivateSetSpaceIntensityMaster = 35,
};

// ContentTargetNone has no JSON name. A callback receives it when filtering by content target is
// off.
enum ContentTarget : int32_t { ContentTargetNone = 0, ContentTargetPrimary = 1, ContentTargetSecondary = 2 };

// The values double as indexes into the id member names in parse_override_target, so renumbering
// them would read the wrong id array.
enum OverrideTarget : int32_t { OverrideFixture = 0, OverrideGroup = 1, OverrideSpace = 2 };

// ReleaseNone cannot be requested by name. It is the default that remains when a start action does
// not release others.
enum ReleaseFilterType : int32_t { ReleaseNone = 0, ReleaseAllContent = 1, ReleaseTimelinesOnly = 2, ReleaseScenesOnly = 3 };

// OnlyGroup and ExceptGroup need a playback group letter in the message; the other two do not.
enum PlaybackGroupFilter : int32_t { GroupFilterAll = 0, GroupFilterOnlyGroup = 1, GroupFilterExceptGroup = 2, GroupFilterSameGroup = 3 };

enum FadePath : int32_t {
    FadeDefault = 0,
    FadeLinear = 1,
    FadeStart = 2,
    FadeEnd = 3,
    FadeBracked = 4,
    FadeAccelerated = 5,
    FadeDamped = 6,
    FadeOvershoot = 7,
    FadeColAtStart = 8,
    FadeColAtEnd = 9,
    FadeIntAtStart = 10,
    FadeIntAtEnd = 11,
    FadeColourFirst = 12,
    FadeIntensityFirst = 13,
};

struct IntensityParams {
    // An absolute level for the set actions and a step for the increase and decrease actions. The
    // parser applies no range check of its own.
    double value = 0.0;
    uint32_t fade_milli_secs = 0;
    uint32_t delay_milli_secs = 0;
};

struct ReleaseParams {
    ReleaseFilterType filter_by_type = ReleaseNone;
    PlaybackGroupFilter filter_by_group = GroupFilterAll;
    // Needed because playback_group 0 is a real group, the one for letter A, and so cannot mean
    // "no group".
    bool has_playback_group = false;
    uint8_t playback_group = 0;
    uint32_t release_milli_secs = 0;
};

// Keeps a level of 0 that was given apart from the default, which also has level 0 but present
// false.
struct PercentLevel {
    bool present = false;
    uint8_t level = 0;
};

struct ColourOverrideParams {
    FadePath path = FadeDefault;
    PercentLevel intensity;
    PercentLevel red;
    PercentLevel green;
    PercentLevel blue;
    PercentLevel temperature;
};

using IdList = std::list<uint32_t>;
using IdVector = std::vector<uint32_t>;
using RemoteDeviceSerials = std::map<RemoteDeviceType, std::vector<std::string>>;

// One slot per action type; the order (1, 2, 3, 8, 4, 5, 6, 7, 9..35) is part of
// the engine's table layout and must not change.
struct ActionCallbacks {
    // References passed to callbacks point into the parsed action. The manager frees that action
    // right after the callback returns, so a callback must copy whatever it wants to keep.
    void (*triggers)(const IdList& trigger_ids, void* context);
    void (*triggers_cond)(const IdList& trigger_ids, bool test_conditions, void* context);
    void (*format)(void* context);
    void (*reset)(void* context);
    void (*rdm_discover)(uint32_t port_id, void* context);
    void (*interface_poe_power_cycle)(uint32_t interface_id, void* context);
    void (*set_zone_state)(uint32_t zone_id, bool value, void* context);
    void (*fire_snapshot)(uint32_t snapshot_id, void* context);
    // The map may be empty, and a device type may have an empty serial list.
    void (*reload_remote_device_firmware)(const RemoteDeviceSerials& devices, void* context);
    void (*toggle_timeline)(uint32_t timeline_id, void* context);
    void (*toggle_timelines)(const IdVector& timeline_ids, uint32_t release_milli_secs, void* context);
    void (*release_timelines)(const IdVector& timeline_ids, uint32_t release_milli_secs, void* context);
    void (*set_timelines_rate)(const IdVector& timeline_ids, double rate, void* context);
    void (*set_timelines_position)(const IdVector& timeline_ids, double position, void* context);
    // When release_others is false, release holds only its defaults.
    void (*start_timelines)(const IdVector& timeline_ids, bool release_others, const ReleaseParams& release, void* context);
    void (*pause_timelines)(const IdVector& timeline_ids, void* context);
    void (*resume_timelines)(const IdVector& timeline_ids, void* context);
    void (*pause_all_timelines)(void* context);
    void (*resume_all_timelines)(void* context);
    void (*start_scenes)(const IdVector& scene_ids, bool release_others, const ReleaseParams& release, void* context);
    void (*toggle_scenes)(const IdVector& scene_ids, uint32_t release_milli_secs, void* context);
    void (*release_scenes)(const IdVector& scene_ids, uint32_t release_milli_secs, void* context);
    void (*release_all)(const ReleaseParams& release, void* context);
    // When filter_by_groups is false, group_ids is empty even if the message listed some.
    void (*set_groups_intensity)(bool filter_by_groups, const IdVector& group_ids, const IntensityParams& intensity, void* context);
    void (*increase_groups_intensity)(bool filter_by_groups, const IdVector& group_ids, const IntensityParams& intensity, void* context);
    void (*decrease_groups_intensity)(bool filter_by_groups, const IdVector& group_ids, const IntensityParams& intensity, void* context);
    void (*set_content_target_intensity)(bool filter_by_content_target, ContentTarget target, const IntensityParams& intensity, void* context);
    void (*increase_content_target_intensity)(bool filter_by_content_target, ContentTarget target, const IntensityParams& intensity, void* context);
    void (*decrease_content_target_intensity)(bool filter_by_content_target, ContentTarget target, const IntensityParams& intensity, void* context);
    void (*set_rgb_override)(OverrideTarget target, const IdVector& ids, uint32_t fade_milli_secs, const ColourOverrideParams& colour, void* context);
    void (*clear_rgb_override)(OverrideTarget target, const IdVector& ids, uint32_t fade_milli_secs, void* context);
    void (*start_orbisk_scenes)(const IdVector& scene_ids, void* context);
    void (*activate_orbisk_tag)(uint32_t tagset_id, uint32_t tag_id, void* context);
    void (*activate_orbisk_space_off)(const IdVector& space_ids, void* context);
    void (*activate_set_space_intensity_master)(const IdVector& space_ids, double intensity, void* context);
};

// Catches an added or removed slot, but not two slots that have been swapped.
static_assert(sizeof(ActionCallbacks) == 35 * sizeof(void (*)()), "ActionCallbacks has 35 slots");

} // namespace Actions
} // namespace Cirrow
