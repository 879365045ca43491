// Scenes, timelines, groups, overrides, content targets and adjustments.

#include "lx_engine/io/script_api_internal.h"

#include "lx_engine/io/trigger_actions.h"
#include "lx_engine/io/trigger_conditions.h"
#include "lx_engine/playback/playback_actions.h"

#include "lx_objects/display_names.h"
#include "lx_objects/programming/crossfade_path.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/log.h"

#include <algorithm>
#include <climits>

namespace {

using ScriptApiLua::AREA;

// These names tie three places together: registration of the class, the push of an object and the
// check of argument 1. All three have to use the same constant for one class.
constexpr const char *SAPI_SCENE = "Scene";
constexpr const char *SAPI_TIMELINE = "Timeline";
constexpr const char *SAPI_GROUP = "Group";
constexpr const char *SAPI_OVERRIDE = "Override";
constexpr const char *SAPI_CONTENT_TARGET = "ContentTarget";
constexpr const char *SAPI_ADJUSTMENT = "Adjustment";

// The name lives in the userdata's user value, so the userdata needs no
// finalizer; the text stays put while the userdata lives.
struct SapiNamed
{
    // The id the engine and the archive use, not the user number a script passes to the lookup.
    int32_t id;
    const char *name;
    // Kept beside the pointer so that the name property can return the text with its full length,
    // even with a zero byte inside.
    size_t length;
};

// Leaves the new object on top of the stack, ready for the caller to return 1. The name is a
// snapshot taken at lookup: an object the script keeps goes on showing the name it had then.
void sapiPushNamed(lua_State *state, const char *className, int32_t id, const QString &name)
{
    // The object starts with an empty literal as its name, so the pointer is valid even before the
    // real text has been attached.
    SapiNamed *named = LuaBind::push(state, className, SapiNamed{id, "", 0});
    ScriptApiLua::pushText(state, name);
    // The pointer refers to Lua's own copy of the string, which has to stay reachable for as long
    // as the pointer is used. Until the next call the stack keeps it alive.
    named->name = lua_tolstring(state, -1, &named->length);
    // Pops the string and anchors it to the userdata at -2. Popping it without this step would let
    // the collector free the text under the name pointer.
    lua_setuservalue(state, -2);
}

// Holds no name, unlike SapiNamed: the name property and the log line ask DisplayNames each time.
struct SapiGroup
{
    int32_t id;
};

struct SapiOverride
{
    // The id addresses the engine's override calls, while the number is the one the script gave
    // and serves only to name the target in the log line.
    int32_t id;
    int32_t number;
    uint8_t kind; // 0 fixture, 1 group
};

struct SapiContentTarget
{
    // Used to find the controller that becomes part of the fader key and to name the target in the
    // log line; the index is what goes into the key as the target's id.
    uint32_t compositionId;
    uint8_t index;
};

ScriptApi::Engine &sapiEngineCalls()
{
    return ScriptApi::engine();
}

// An archive_exception counts as absent, so a lookup answers nil and a group name comes out empty
// instead of the exception travelling up into the Lua call.
bool sapiObjectExists(uint32_t arrayId, int32_t id)
{
    try {
        return bool(Archive::getObject(arrayId, Archive::ObjectId(id), 0));
    } catch (const Archive::archive_exception &) {
        return false;
    }
}

// Every playback action a script takes is logged as the script's: the
// source's first alternative, built in place.
const ActionSource SAPI_SOURCE;

// Argument 1 is the object itself, for methods and properties alike, so what the script passes to
// a method starts at index 2.
SapiNamed &sapiScene(lua_State *state) { return LuaBind::check<SapiNamed>(state, 1, SAPI_SCENE); }
SapiNamed &sapiTimeline(lua_State *state) { return LuaBind::check<SapiNamed>(state, 1, SAPI_TIMELINE); }

// Scene.

int sapiSceneRelease(lua_State *state)
{
    const SapiNamed &scene = sapiScene(state);
    const int32_t fade = ScriptApiLua::optionalFade(state, 2);
    // The fade defaults to 0x7FFFFFFF when the script gives none, and that value goes to the
    // engine and to the log line as it is.
    sapiEngineCalls().actions().releaseStaticScene(scene.id, fade, ScriptApi::actionTime());
    PlaybackActions::Lines::releaseScene(scene.name, fade, SAPI_SOURCE);
    return 0;
}

int sapiSceneToggle(lua_State *state)
{
    const SapiNamed &scene = sapiScene(state);
    const int32_t fade = ScriptApiLua::optionalFade(state, 2);
    // The time comes before the fade here, the reverse of releaseStaticScene and toggleTimeline.
    // Both values are integers, so the compiler need not object if they are swapped.
    sapiEngineCalls().actions().toggleStaticScene(scene.id, ScriptApi::actionTime(), fade);
    PlaybackActions::Lines::toggleScene(scene.name, fade, SAPI_SOURCE);
    return 0;
}

int sapiSceneStart(lua_State *state)
{
    const SapiNamed &scene = sapiScene(state);
    sapiEngineCalls().actions().startStaticScene(scene.id, ScriptApi::actionTime());
    PlaybackActions::Lines::startScene(scene.name, SAPI_SOURCE);
    return 0;
}

int sapiSceneName(lua_State *state)
{
    const SapiNamed &scene = sapiScene(state);
    lua_pushlstring(state, scene.name, scene.length);
    return 1;
}

int sapiSceneState(lua_State *state)
{
    // The engine's number goes out unmapped, so it has to agree with the NONE, STARTED and
    // RELEASED constants in registerScene.
    lua_pushinteger(state, sapiEngineCalls().staticSceneState(sapiScene(state).id));
    return 1;
}

int sapiSceneOnstage(lua_State *state)
{
    lua_pushboolean(state, sapiEngineCalls().states().isStaticSceneOnstage(sapiScene(state).id));
    return 1;
}

int sapiSceneCustomProperties(lua_State *state)
{
    ScriptApiLua::pushCustomProperties(state, StaticScene::ARRAY_ID, sapiScene(state).id);
    return 1;
}

// The playback group's name: empty when the object is gone.
int sapiGroupName(lua_State *state, uint32_t arrayId, int32_t id, int32_t group)
{
    // A negative group number also gives the empty text, so a script gets a string in every case
    // and never nil.
    if (!sapiObjectExists(arrayId, id) || group < 0) {
        lua_pushliteral(state, "");
        return 1;
    }
    ScriptApiLua::pushText(state, DisplayNames::playbackGroupName(group));
    return 1;
}

int sapiSceneGroup(lua_State *state)
{
    const SapiNamed &scene = sapiScene(state);
    // The flag tells playbackGroup which kind of id follows: false for a scene, true for a
    // timeline.
    return sapiGroupName(state, StaticScene::ARRAY_ID, scene.id, ScriptApi::engine().playbackGroup(false, scene.id));
}

// Timeline.

int sapiTimelineRelease(lua_State *state)
{
    const SapiNamed &timeline = sapiTimeline(state);
    const int32_t fade = ScriptApiLua::optionalFade(state, 2);
    sapiEngineCalls().actions().releaseTimeline(timeline.id, fade, ScriptApi::actionTime());
    PlaybackActions::Lines::releaseTimeline(timeline.name, fade, SAPI_SOURCE);
    return 0;
}

int sapiTimelineToggle(lua_State *state)
{
    const SapiNamed &timeline = sapiTimeline(state);
    const int32_t fade = ScriptApiLua::optionalFade(state, 2);
    sapiEngineCalls().actions().toggleTimeline(timeline.id, fade, ScriptApi::actionTime());
    PlaybackActions::Lines::toggleTimeline(timeline.name, fade, SAPI_SOURCE);
    return 0;
}

int sapiTimelineSetRate(lua_State *state)
{
    // The rate has a lower bound only: negative values become 0, and values above 65536 pass
    // through, unlike a position.
    const SapiNamed &timeline = sapiTimeline(state);
    int32_t rate = ScriptApiLua::checkFraction(state, 2);
    if (rate < 1)
        rate = 0;
    sapiEngineCalls().actions().setTimelineRate(timeline.id, ScriptApi::actionTime(), rate);
    PlaybackActions::Lines::timelineRate(timeline.name, rate, SAPI_SOURCE);
    return 0;
}

int sapiTimelineSetPosition(lua_State *state)
{
    const SapiNamed &timeline = sapiTimeline(state);
    // Clamping keeps the position within the timeline: 70000 becomes 65536, -5 becomes 0, and
    // 32768 stays as the middle.
    const int32_t position = std::clamp(ScriptApiLua::checkFraction(state, 2), 0, 65536);
    sapiEngineCalls().actions().setTimelinePosition(timeline.id, ScriptApi::actionTime(), position);
    PlaybackActions::Lines::timelinePosition(timeline.name, position, SAPI_SOURCE);
    return 0;
}

// Folds the engine's flag bits into the one number that the constants in registerTimeline name.
// Bit 1 is tested first, then 2 before 4, so flags 5 give 1 (RUNNING), 3 and 7 give 2 (PAUSED),
// and 1 alone gives 3 (HOLDING_AT_END). Without bit 1, flags 16 give 4 (RELEASED) and 0 gives 0
// (NONE). Changing the order of the tests changes the answer wherever several bits are set.
int sapiTimelineState(lua_State *state)
{
    const uint32_t flags = sapiEngineCalls().timelineFlags(sapiTimeline(state).id);
    int result = 0;
    if (!(flags & 1))
        result = (flags & 16) ? 4 : 0;
    else if (flags & 2)
        result = 2;
    else if (flags & 4)
        result = 1;
    else
        result = 3;
    lua_pushinteger(state, result);
    return 1;
}

// Tests one bit without the precedence sapiTimelineState applies, so several of the version 0
// properties can be true at once: flags 3 make both is_active and is_halted true.
int sapiTimelineFlag(lua_State *state, uint32_t bit)
{
    lua_pushboolean(state, (sapiEngineCalls().timelineFlags(sapiTimeline(state).id) & bit) != 0);
    return 1;
}

int sapiTimelineIsActive(lua_State *state) { return sapiTimelineFlag(state, 1); }
int sapiTimelineIsHalted(lua_State *state) { return sapiTimelineFlag(state, 2); }
int sapiTimelineIsRunning(lua_State *state) { return sapiTimelineFlag(state, 4); }
int sapiTimelineIsReleased(lua_State *state) { return sapiTimelineFlag(state, 16); }

int sapiTimelineOnstage(lua_State *state)
{
    lua_pushboolean(state, sapiEngineCalls().states().isTimelineOnstage(sapiTimeline(state).id));
    return 1;
}

int sapiTimelineGroup(lua_State *state)
{
    const SapiNamed &timeline = sapiTimeline(state);
    return sapiGroupName(state, Timeline::ARRAY_ID, timeline.id, ScriptApi::engine().playbackGroup(true, timeline.id));
}

int sapiTimelineCustomProperties(lua_State *state)
{
    ScriptApiLua::pushCustomProperties(state, Timeline::ARRAY_ID, sapiTimeline(state).id);
    return 1;
}

// Shared body of the three calls that take no arguments beyond the timeline: 0 starts, 1 pauses,
// and any other value resumes.
int sapiTimelineSimple(lua_State *state, int which)
{
    const SapiNamed &timeline = sapiTimeline(state);
    TriggerActionEngine &actions = sapiEngineCalls().actions();
    const int64_t time = ScriptApi::actionTime();
    if (which == 0) {
        actions.startTimeline(timeline.id, time);
        PlaybackActions::Lines::startTimeline(timeline.name, SAPI_SOURCE);
    } else if (which == 1) {
        actions.pauseTimeline(timeline.id, time);
        PlaybackActions::Lines::pauseTimeline(timeline.name, SAPI_SOURCE);
    } else {
        actions.resumeTimeline(timeline.id, time);
        PlaybackActions::Lines::resumeTimeline(timeline.name, SAPI_SOURCE);
    }
    return 0;
}

int sapiTimelineStart(lua_State *state) { return sapiTimelineSimple(state, 0); }
int sapiTimelinePause(lua_State *state) { return sapiTimelineSimple(state, 1); }
int sapiTimelineResume(lua_State *state) { return sapiTimelineSimple(state, 2); }

int sapiTimelineDefaultSource(lua_State *state)
{
    const SapiNamed &timeline = sapiTimeline(state);
    // Bus 0 stands for the default source; the offset and the audio settings are passed as zero
    // along with it.
    sapiEngineCalls().setTimelineSource(timeline.id, 0, 0, 0, 0, false);
    PlaybackActions::Lines::timelineSource(timeline.name, 0, SAPI_SOURCE);
    return 0;
}

int sapiTimelineTimecodeSource(lua_State *state)
{
    const SapiNamed &timeline = sapiTimeline(state);
    const int32_t bus = ScriptApiLua::checkInteger(state, 2);
    // The offset is optional: absent or nil means 0, but any other value has to convert to an
    // integer.
    const int32_t offset = lua_isnoneornil(state, 3) ? 0 : ScriptApiLua::checkInteger(state, 3);
    // A bus outside 100..111 is logged and the source is left as it was; the script gets no Lua
    // error and carries on.
    if (bus < 100 || bus > 111) {
        engineLog(AREA, 2, "%sInvalid timecode bus passed to set_timecode_bus [%d]", ScriptApi::PREFIX, int(bus));
        return 0;
    }
    // The script's offset is ten times finer than the engine's, and the division drops the rest
    // toward zero: 1239 becomes 123 and -15 becomes -1. The time_offset property multiplies by ten
    // on the way back.
    sapiEngineCalls().setTimelineSource(timeline.id, bus, offset / 10, 0, 0, false);
    PlaybackActions::Lines::timelineTimecodeSource(timeline.name, bus, SAPI_SOURCE);
    return 0;
}

// All arguments are converted before the channel and bus are tested, so a failed integer
// conversion raises whatever the ranges are. A bus outside 200..203 or a channel above 2 only logs
// a message and leaves the source unchanged.
int sapiTimelineAudioSource(lua_State *state)
{
    const SapiNamed &timeline = sapiTimeline(state);
    const int32_t bus = ScriptApiLua::checkInteger(state, 2);
    const int32_t band = ScriptApiLua::checkInteger(state, 3);
    const int32_t channel = ScriptApiLua::checkInteger(state, 4);
    // The fifth argument is optional and counts as false when it gives no usable value.
    const bool flag = ScriptApi::valueAsBool(ScriptApi::toTriggerValue(state, 5), false);
    if (channel > 2) {
        engineLog(AREA, 2, "%sInvalid channel passed to set_audio_bus [%d]", ScriptApi::PREFIX, int(channel));
        return 0;
    }
    if (bus < 200 || bus > 203) {
        engineLog(AREA, 2, "%sInvalid audio bus passed to set_audio_bus [%d]", ScriptApi::PREFIX, int(bus));
        return 0;
    }
    sapiEngineCalls().setTimelineSource(timeline.id, bus, 0, uint16_t(band), channel, flag);
    PlaybackActions::Lines::timelineAudioSource(timeline.name, bus, SAPI_SOURCE);
    return 0;
}

// The timeline record's playback options; defaults when it is gone.
TimelineOptions sapiTimelineOptions(int32_t id)
{
    // Returns a copy, so the result stays valid after the object pointer is gone. The record is
    // fetched anew for each property read; nothing is cached between calls.
    try {
        const Archive::ObjectPtr<Timeline> timeline(Archive::getObject(Timeline::ARRAY_ID, Archive::ObjectId(id), 0));
        if (timeline)
            return timeline->options();
    } catch (const Archive::archive_exception &) {
    }
    return TimelineOptions();
}

int sapiTimelineName(lua_State *state)
{
    const SapiNamed &timeline = sapiTimeline(state);
    lua_pushlstring(state, timeline.name, timeline.length);
    return 1;
}

int sapiTimelineLength(lua_State *state)
{
    lua_pushinteger(state, sapiEngineCalls().timelineLength(sapiTimeline(state).id));
    return 1;
}

int sapiTimelineSourceBus(lua_State *state)
{
    // Like the audio, offset and priority properties below, this reads the archive record and not
    // the engine, whereas length and position come from the engine.
    lua_pushinteger(state, sapiTimelineOptions(sapiTimeline(state).id).sourceBus);
    return 1;
}

int sapiTimelineAudioBand(lua_State *state)
{
    lua_pushinteger(state, sapiTimelineOptions(sapiTimeline(state).id).audioBand);
    return 1;
}

int sapiTimelineAudioChannel(lua_State *state)
{
    lua_pushinteger(state, sapiTimelineOptions(sapiTimeline(state).id).audioChannel);
    return 1;
}

int sapiTimelineAudioPeak(lua_State *state)
{
    lua_pushboolean(state, sapiTimelineOptions(sapiTimeline(state).id).audioPeak);
    return 1;
}

int sapiTimelineTimeOffset(lua_State *state)
{
    // The record counts in steps of ten script units, so a stored 123 reads as 1230.
    lua_pushinteger(state, sapiTimelineOptions(sapiTimeline(state).id).timeOffset * 10);
    return 1;
}

int sapiTimelinePosition(lua_State *state)
{
    lua_pushinteger(state, sapiEngineCalls().timelinePosition(sapiTimeline(state).id));
    return 1;
}

int sapiTimelinePriority(lua_State *state)
{
    lua_pushinteger(state, sapiTimelineOptions(sapiTimeline(state).id).priority);
    return 1;
}

// Group and content-target masters.

// The level is converted by the caller before it builds the name.
int sapiSetMaster(lua_State *state, uint32_t key, int32_t level, const std::string &name)
{
    // Fade and delay default to 0 here, not to the 0x7FFFFFFF of optionalFade, so a call with only
    // a level passes no fade time and no delay.
    const int32_t fade = ScriptApi::valueAsHundredths(ScriptApi::toTriggerValue(state, 3), 0);
    const int32_t delay = ScriptApi::valueAsHundredths(ScriptApi::toTriggerValue(state, 4), 0);
    sapiEngineCalls().actions().setGroupFader(key, ScriptApi::actionTime(), level, fade, delay);
    PlaybackActions::Lines::intensityMaster(key, name, level, fade, delay, SAPI_SOURCE);
    return 0;
}

// Setter and getter both build the key here, which guarantees that a script reads back the same
// fader it moved.
uint32_t sapiGroupKey(int32_t groupId)
{
    ActionTarget target;
    target.kind = ActionTarget::Group;
    target.id = groupId;
    return TriggerActions::faderKey(target, 0);
}

uint32_t sapiContentKey(const SapiContentTarget &target)
{
    ActionTarget action;
    action.kind = ActionTarget::ContentTarget;
    action.id = target.index;
    // For a content target the second part of the key is the controller of its composition, where
    // a group passes 0. It is looked up on every call, so the key follows the engine's current
    // answer.
    return TriggerActions::faderKey(action, int32_t(ScriptApi::engine().compositionController(target.compositionId)));
}

int sapiGroupSetMaster(lua_State *state)
{
    const SapiGroup &group = LuaBind::check<SapiGroup>(state, 1, SAPI_GROUP);
    const int32_t level = std::clamp(ScriptApiLua::checkFraction(state, 2), 0, 65536);
    return sapiSetMaster(state, sapiGroupKey(group.id), level,
                         DisplayNames::groupName(group.id).toUtf8().toStdString());
}

int sapiGroupMaster(lua_State *state)
{
    const SapiGroup &group = LuaBind::check<SapiGroup>(state, 1, SAPI_GROUP);
    TriggerValue value;
    // The level goes in as a fraction of 65536 but comes out as a percentage, paired with 100 in
    // the variant.
    value.setInteger(sapiEngineCalls().groupFaderPercent(sapiGroupKey(group.id)), 100);
    ScriptApiLua::pushVariant(state, value);
    return 1;
}

int sapiGroupNameProperty(lua_State *state)
{
    ScriptApiLua::pushText(state, DisplayNames::groupName(LuaBind::check<SapiGroup>(state, 1, SAPI_GROUP).id));
    return 1;
}

int sapiContentSetMaster(lua_State *state)
{
    const SapiContentTarget &target = LuaBind::check<SapiContentTarget>(state, 1, SAPI_CONTENT_TARGET);
    const int32_t level = std::clamp(ScriptApiLua::checkFraction(state, 2), 0, 65536);
    // The level is converted and clamped above, before the name exists, because a Lua error would
    // skip the destructor of a string already built.
    return sapiSetMaster(state, sapiContentKey(target), level,
                         DisplayNames::compositionName(qint32(target.compositionId)).toUtf8().toStdString());
}

int sapiContentMaster(lua_State *state)
{
    const SapiContentTarget &target = LuaBind::check<SapiContentTarget>(state, 1, SAPI_CONTENT_TARGET);
    TriggerValue value;
    value.setInteger(sapiEngineCalls().groupFaderPercent(sapiContentKey(target)), 100);
    ScriptApiLua::pushVariant(state, value);
    return 1;
}

// The crossfade path whose name matches, without regard to case; 0 none.
uint16_t sapiCrossfadePath(const std::string &name)
{
    // An omitted path argument arrives here as empty text and means no path, without a walk
    // through the archive.
    if (name.empty())
        return 0;
    const QString wanted = QString::fromUtf8(name.c_str());
    try {
        // The first match wins when several paths share a name. An archive_exception during the
        // walk ends in 0, the same as no match.
        for (auto it = Archive::objects<CrossfadePath>(0); it.next();)
            if ((*it)->name().compare(wanted, Qt::CaseInsensitive) == 0)
                return uint16_t((*it)->objectId());
    } catch (const Archive::archive_exception &) {
    }
    return 0;
}

// Overrides: the record's components, -1 where unchanged.

int sapiOverrideSet(lua_State *state, int components)
{
    const SapiOverride &target = LuaBind::check<SapiOverride>(state, 1, SAPI_OVERRIDE);
    TriggerRgb colour;
    int argument = 2;
    // The position in this array is the bit number in the mask, so reordering it would send
    // set_red or set_temperature to another component.
    int32_t *fields[] = {&colour.intensity, &colour.red, &colour.green, &colour.blue, &colour.temperature};
    for (int bit = 0; bit < 5; ++bit) {
        if (components & (1 << bit))
            *fields[bit] = ScriptApiLua::checkInteger(state, argument++);
    }
    colour.fade = ScriptApiLua::optionalFade(state, argument);
    // The path is looked up by name only after the integers and the fade have been converted. A
    // name that matches nothing gives 0 and the override is still set.
    colour.further = sapiCrossfadePath(ScriptApi::valueAsText(ScriptApi::toTriggerValue(state, argument + 1), ""));
    TriggerActionEngine &actions = sapiEngineCalls().actions();
    const int result = target.kind == 0 ? actions.setFixtureRgb(target.id, colour) : actions.setGroupRgb(target.id, colour);
    // The levels are 8-bit; the line shows them through the 16.16 range.
    int32_t levels[5];
    // Adding 127 before dividing by 255 rounds to the nearest step: 255 becomes exactly 65536, 128
    // becomes 32897 and 0 stays 0. The product needs 64 bits, since a large script value times
    // 65536 would overflow 32. A component at -1 stays -1, so it is still recognisable as
    // unchanged.
    for (int bit = 0; bit < 5; ++bit)
        levels[bit] = *fields[bit] == -1 ? -1 : int32_t((int64_t(*fields[bit]) * 65536 + 127) / 255);
    PlaybackActions::Lines::setOverride(
        result, PlaybackActions::targetName(target.kind, uint32_t(target.number)), levels, colour.fade, SAPI_SOURCE);
    return 0;
}

int sapiOverrideIrgb(lua_State *state) { return sapiOverrideSet(state, 0x0F); }
int sapiOverrideIntensity(lua_State *state) { return sapiOverrideSet(state, 0x01); }
int sapiOverrideRed(lua_State *state) { return sapiOverrideSet(state, 0x02); }
int sapiOverrideGreen(lua_State *state) { return sapiOverrideSet(state, 0x04); }
int sapiOverrideBlue(lua_State *state) { return sapiOverrideSet(state, 0x08); }
int sapiOverrideTemperature(lua_State *state) { return sapiOverrideSet(state, 0x10); }

int sapiOverrideClear(lua_State *state)
{
    const SapiOverride &target = LuaBind::check<SapiOverride>(state, 1, SAPI_OVERRIDE);
    const int32_t fade = ScriptApiLua::optionalFade(state, 2);
    TriggerActionEngine &actions = sapiEngineCalls().actions();
    // Fixture and group ids are separate number spaces, so the kind decides which call the id may
    // go to.
    if (target.kind == 0)
        actions.clearFixtureRgb(target.id, fade);
    else
        actions.clearGroupRgb(target.id, fade);
    return 0;
}

// Transitions of content targets and adjustments: accepted, no effect.
int sapiTransition(lua_State *state)
{
    // The bound is read again on each pass, so the loop relies on toTriggerValue leaving the stack
    // at the height it found.
    for (int index = 2; index <= lua_gettop(state); ++index)
        (void)ScriptApi::valueAsReal(ScriptApi::toTriggerValue(state, index), 0.0f);
    return 0;
}

// Common end of a failed lookup: the script gets nil and no error, so it has to test the result
// before using it. The format must take the prefix as %s first and then the number as %d, since it
// is passed on as a plain pointer.
int sapiLookupFailed(lua_State *state, int level, const char *format, int32_t number)
{
    engineLog(AREA, level, format, ScriptApi::PREFIX, int(number));
    lua_pushnil(state);
    return 1;
}

int sapiOverrideLookup(lua_State *state, uint8_t kind)
{
    // A lookup is a plain function without an object, so its number is argument 1.
    const int32_t number = ScriptApiLua::checkInteger(state, 1);
    TriggerActionEngine &actions = sapiEngineCalls().actions();
    const int32_t id = kind == 0 ? actions.fixtureIdForNumber(uint32_t(number)) : actions.groupIdForNumber(uint32_t(number));
    if (id < 0)
        return sapiLookupFailed(state, 4,
                                kind == 0 ? "%sNo fixture found for user number %d" : "%sNo group found for user number %d",
                                number);
    // The object carries both id and number: the id for the engine, the number for the later log
    // line.
    LuaBind::push(state, SAPI_OVERRIDE, SapiOverride{id, number, kind});
    return 1;
}

// The fade is argument 1 and the optional group name argument 2. Timelines and scenes are chosen
// by the two flags, which the three public functions at the end set.
int sapiReleaseAll(lua_State *state, bool timelines, bool scenes)
{
    const int32_t fade = ScriptApiLua::optionalFade(state, 1);
    const std::string name = ScriptApi::valueAsText(ScriptApi::toTriggerValue(state, 2), std::string());
    const PlaybackActions::Lines::ReleaseGroup group =
        PlaybackActions::Lines::releaseGroup(QString::fromStdString(name), SAPI_SOURCE);
    // A name that does not give a valid group releases nothing at all; it must not fall through to
    // the unrestricted release below.
    if (!group.valid)
        return 0;
    // A given group limits the release to its members, or to everything outside it when notInGroup
    // is set. Without one, all playbacks of the chosen kinds are released.
    if (group.given)
        sapiEngineCalls().actions().releaseAllInGroup(ScriptApi::actionTime(), fade, group.index, group.notInGroup,
                                                       timelines, scenes);
    else
        sapiEngineCalls().actions().releaseAll(ScriptApi::actionTime(), fade, timelines, scenes);
    PlaybackActions::Lines::releaseAll(fade, timelines, scenes, group, SAPI_SOURCE);
    return 0;
}

} // namespace

// Version 0 knows the release as stop and the flag as is_onstage; from version 1 on they are
// release and onstage, backed by the same functions. Custom properties and the group need version
// 4.
void ScriptApiLua::registerScene(LuaBind::Namespace &space, uint16_t version)
{
    LuaBind::Class scene(space, SAPI_SCENE, nullptr);
    if (version >= 4)
        scene.addProperty("custom_properties", sapiSceneCustomProperties).addProperty("group", sapiSceneGroup);
    if (version >= 1)
        scene.addStaticConstant("NONE", 0)
            .addStaticConstant("STARTED", 1)
            .addStaticConstant("RELEASED", 2)
            .addMethod("release", sapiSceneRelease)
            .addProperty("name", sapiSceneName)
            .addProperty("state", sapiSceneState)
            .addProperty("onstage", sapiSceneOnstage);
    else
        scene.addMethod("stop", sapiSceneRelease).addProperty("is_onstage", sapiSceneOnstage);
    scene.addMethod("toggle", sapiSceneToggle).addMethod("start", sapiSceneStart);
}

void ScriptApiLua::registerTimeline(LuaBind::Namespace &space, uint16_t version)
{
    LuaBind::Class timeline(space, SAPI_TIMELINE, nullptr);
    if (version >= 4)
        timeline.addProperty("custom_properties", sapiTimelineCustomProperties);
    // The constants repeat the numbers sapiTimelineState returns, so the two have to change
    // together. The group property is already present from version 1 here, while a scene has it
    // only from version 4.
    if (version >= 1)
        timeline.addStaticConstant("NONE", 0)
            .addStaticConstant("RUNNING", 1)
            .addStaticConstant("PAUSED", 2)
            .addStaticConstant("HOLDING_AT_END", 3)
            .addStaticConstant("RELEASED", 4)
            .addMethod("release", sapiTimelineRelease)
            .addMethod("toggle", sapiTimelineToggle)
            .addMethod("set_rate", sapiTimelineSetRate)
            .addMethod("set_position", sapiTimelineSetPosition)
            .addProperty("state", sapiTimelineState)
            .addProperty("onstage", sapiTimelineOnstage)
            .addProperty("group", sapiTimelineGroup);
    else
        timeline.addMethod("stop", sapiTimelineRelease)
            .addProperty("is_active", sapiTimelineIsActive)
            .addProperty("is_running", sapiTimelineIsRunning)
            .addProperty("is_onstage", sapiTimelineOnstage)
            .addProperty("is_released", sapiTimelineIsReleased)
            .addProperty("is_halted", sapiTimelineIsHalted);
    // These members are the same in every version, so changing one of them affects the oldest
    // scripts too.
    timeline.addMethod("start", sapiTimelineStart)
        .addMethod("pause", sapiTimelinePause)
        .addMethod("resume", sapiTimelineResume)
        .addMethod("set_default_source", sapiTimelineDefaultSource)
        .addMethod("set_timecode_source", sapiTimelineTimecodeSource)
        .addMethod("set_audio_source", sapiTimelineAudioSource)
        .addProperty("name", sapiTimelineName)
        .addProperty("length", sapiTimelineLength)
        .addProperty("source_bus", sapiTimelineSourceBus)
        .addProperty("timecode_format", ScriptApiLua::answerUnknown)
        .addProperty("audio_band", sapiTimelineAudioBand)
        .addProperty("audio_channel", sapiTimelineAudioChannel)
        .addProperty("audio_peak", sapiTimelineAudioPeak)
        .addProperty("time_offset", sapiTimelineTimeOffset)
        .addProperty("position", sapiTimelinePosition)
        .addProperty("priority", sapiTimelinePriority);
}

void ScriptApiLua::registerGroup(LuaBind::Namespace &space, uint16_t version)
{
    LuaBind::Class group(space, SAPI_GROUP, nullptr);
    if (version >= 1)
        group.addProperty("name", sapiGroupNameProperty);
    group.addMethod("set_master_intensity", sapiGroupSetMaster).addProperty("master_intensity_level", sapiGroupMaster);
}

void ScriptApiLua::registerOverride(LuaBind::Namespace &space, uint16_t version)
{
    LuaBind::Class override(space, SAPI_OVERRIDE, nullptr);
    override.addMethod("set_irgb", sapiOverrideIrgb)
        .addMethod("set_intensity", sapiOverrideIntensity)
        .addMethod("set_red", sapiOverrideRed)
        .addMethod("set_green", sapiOverrideGreen)
        .addMethod("set_blue", sapiOverrideBlue)
        .addMethod("clear", sapiOverrideClear);
    // In version 0 the method does not exist, so colour temperature cannot be set from such
    // scripts.
    if (version >= 1)
        override.addMethod("set_temperature", sapiOverrideTemperature);
}

void ScriptApiLua::registerContentTarget(LuaBind::Namespace &space, uint16_t version)
{
    LuaBind::Class target(space, SAPI_CONTENT_TARGET, nullptr);
    if (version >= 1)
        target.addMethod("set_master_intensity", sapiContentSetMaster)
            .addProperty("master_intensity_level", sapiContentMaster);
    // Present in every version: the transitions read their arguments and do nothing, and the
    // offsets read as zero, so scripts that use them keep running.
    target.addMethod("transition_rotation", sapiTransition)
        .addMethod("transition_x_position", sapiTransition)
        .addMethod("transition_y_position", sapiTransition)
        .addProperty("rotation_offset", ScriptApiLua::answerZeroReal)
        .addProperty("x_position_offset", ScriptApiLua::answerZeroReal)
        .addProperty("y_position_offset", ScriptApiLua::answerZeroReal);
}

// The version is unnamed because the members do not depend on it; the parameter keeps the
// signature in line with the other register functions.
void ScriptApiLua::registerAdjustment(LuaBind::Namespace &space, uint16_t)
{
    LuaBind::Class(space, SAPI_ADJUSTMENT, nullptr)
        .addMethod("transition_rotation", sapiTransition)
        .addMethod("transition_x_position", sapiTransition)
        .addMethod("transition_y_position", sapiTransition)
        .addProperty("rotation_offset", ScriptApiLua::answerZeroReal)
        .addProperty("x_position_offset", ScriptApiLua::answerZeroReal)
        .addProperty("y_position_offset", ScriptApiLua::answerZeroReal);
}

int ScriptApiLua::getScene(lua_State *state)
{
    const int32_t number = checkInteger(state, 1);
    const int32_t id = sapiEngineCalls().actions().staticSceneIdForNumber(uint32_t(number));
    // The negative test comes first so that a failed number lookup never reaches the archive as an
    // object id. An id whose record is gone is reported just like an unknown number.
    if (id < 0 || !sapiObjectExists(StaticScene::ARRAY_ID, id))
        return sapiLookupFailed(state, 2, "%sCould not match argument to a scene in get_scene. [%d]", number);
    sapiPushNamed(state, SAPI_SCENE, id, DisplayNames::staticSceneName(id));
    return 1;
}

int ScriptApiLua::getTimeline(lua_State *state)
{
    const int32_t number = checkInteger(state, 1);
    const int32_t id = sapiEngineCalls().actions().timelineIdForNumber(uint32_t(number));
    if (id < 0 || !sapiObjectExists(Timeline::ARRAY_ID, id))
        return sapiLookupFailed(state, 2, "%sCould not match argument to a timeline in get_timeline. [%d]", number);
    sapiPushNamed(state, SAPI_TIMELINE, id, DisplayNames::timelineName(id));
    return 1;
}

int ScriptApiLua::getGroup(lua_State *state)
{
    const int32_t number = checkInteger(state, 1);
    const int32_t id = sapiEngineCalls().actions().groupIdForNumber(uint32_t(number));
    if (id < 0)
        return sapiLookupFailed(state, 4, "%sNo group found for user number %d", number);
    // Only the id is stored, with no name attached, so a plain push is enough where scenes and
    // timelines need sapiPushNamed.
    LuaBind::push(state, SAPI_GROUP, SapiGroup{id});
    return 1;
}

// The second argument becomes the object's kind, which later decides between the fixture and group
// calls.
int ScriptApiLua::getFixtureOverride(lua_State *state) { return sapiOverrideLookup(state, 0); }
int ScriptApiLua::getGroupOverride(lua_State *state) { return sapiOverrideLookup(state, 1); }

int ScriptApiLua::pauseAll(lua_State *state)
{
    (void)state;
    sapiEngineCalls().actions().pauseAll(ScriptApi::actionTime());
    PlaybackActions::Lines::pauseAllTimelines(SAPI_SOURCE);
    return 0;
}

int ScriptApiLua::resumeAll(lua_State *state)
{
    (void)state;
    sapiEngineCalls().actions().resumeAll(ScriptApi::actionTime());
    PlaybackActions::Lines::resumeAllTimelines(SAPI_SOURCE);
    return 0;
}

int ScriptApiLua::releaseAll(lua_State *state) { return sapiReleaseAll(state, true, true); }
int ScriptApiLua::releaseAllTimelines(lua_State *state) { return sapiReleaseAll(state, true, false); }
int ScriptApiLua::releaseAllScenes(lua_State *state) { return sapiReleaseAll(state, false, true); }

int ScriptApiLua::setVolume(lua_State *state)
{
    const int32_t volume = checkInteger(state, 1);
    // Only the low eight bits count, and the result is then capped at 100: 80 stays 80, 150
    // becomes 100, and 256 becomes 0.
    sapiEngineCalls().actions().setVolume(std::min(volume & 0xFF, 100));
    return 0;
}
