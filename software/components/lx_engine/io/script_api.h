#pragma once

// The libraries every script state receives before its interface is
// registered: the standard ones without os, coroutine and debug, an io
// library that cannot open, close, flush or pipe files, and the stub sudo.

#include "lx_engine/io/trigger_value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct lua_State;
struct TriggerEvent;
class PlaybackEngine;
class TriggerActionEngine;
class TriggerConditionSource;

namespace ScriptApi {

// The engine as the interface reaches it: the trigger actions' calls and
// conditions' queries, and the few further queries scripts make. Tests and
// the IO-module runtime may put their own in place.
class Engine
{
public:
    Engine();
    explicit Engine(PlaybackEngine &engine);
    virtual ~Engine();
    TriggerActionEngine &actions() { return *m_actions; }
    TriggerConditionSource &states() { return *m_states; }

    // Bits: 0 active, 1 halted, 2 running, 4 released.
    virtual uint32_t timelineFlags(int32_t timelineId);
    // 1 started, 2 released, 0 neither.
    virtual int32_t staticSceneState(int32_t sceneId);
    // Milliseconds.
    virtual int32_t timelinePosition(int32_t timelineId);
    virtual int32_t groupFaderPercent(uint32_t key);
    // Fade in hundredths; the desktop engine ignores protocol switching.
    virtual void clearAllOverrides(int32_t fade);
    virtual void setProtocolEnabled(int32_t kind, bool disable);
    virtual bool parkChannel(uint32_t universeId, int channel, int value);
    virtual void unparkChannel(uint32_t universeId, int channel);
    // 0-based channel; 0 when the universe or channel is unknown.
    virtual int channelValue(uint32_t universeId, int channel);
    virtual int64_t engineClock();
    // The release group (0-7) of the playback; -1 for none.
    virtual int32_t playbackGroup(bool timeline, int32_t id);
    // Bus 0 default, 100-111 timecode (offset in hundredths), 200-203 audio.
    virtual void setTimelineSource(int32_t timelineId, int32_t bus, int32_t offset, uint16_t band, int32_t channel,
                                   bool flag);
    // Milliseconds: the time of the timeline's last cue.
    virtual int32_t timelineLength(int32_t timelineId);
    virtual uint8_t compositionController(uint32_t compositionId);

protected:
    PlaybackEngine &m_engine;
    std::unique_ptr<TriggerActionEngine> m_actions;
    std::unique_ptr<TriggerConditionSource> m_states;
};

// Null puts the process's engine back.
void setEngine(Engine *engine);
Engine &engine();

// The trigger event and number that the calls on this thread act for; a
// thread without one acts at the engine clock.
void setThreadEvent(TriggerEvent *event, int32_t triggerNumber);
TriggerEvent *threadEvent();
int32_t threadTriggerNumber();
int64_t actionTime();

// The prefix of every line and error text of the interface.
extern const char *const PREFIX;

struct Variant
{
    TriggerValue value;
};

TriggerValue toTriggerValue(lua_State *state, int index);
bool valueAsBool(const TriggerValue &value, bool fallback);
int32_t valueAsInt(const TriggerValue &value, int32_t fallback);
int32_t valueAsHundredths(const TriggerValue &value, int32_t fallback);
float valueAsReal(const TriggerValue &value, float fallback);
std::string valueAsText(const TriggerValue &value, const std::string &fallback);

// Opens (once per state) and sets the globals of "", package, table, io,
// string, math, utf8 and sudo, in that order.
void openLibraries(lua_State *state);
int ioLibrary(lua_State *state);
// package without loadlib and with only the preload searcher.
int packageLibrary(lua_State *state);
int sudoLibrary(lua_State *state);
// nil, strerror(EPERM), 1: the io library's failure convention.
int refuseIo(lua_State *state);
// nil, strerror(EINVAL), 22, whatever it is given.
int sudoExecute(lua_State *state);
// Sets the global setmetatable to one that refuses a metatable holding a
// __gc field: Lua runs finalisers with its hooks off, so no time bound could
// end one. The refusal names scripts ("trigger scripts", "IO modules").
// Again on a later call, over whatever a script put in its place.
void refuseFinalisers(lua_State *state, const char *scripts);
// Replaces field name of the table at index by function.
void replaceLibraryFunction(lua_State *state, int index, const char *name, int (*function)(lua_State *));
// The trigger-script interface of that version, into the global table
// (null name) or the named table.
void registerApi(lua_State *state, uint16_t version, const char *namespaceName);
// The registry key of the interface's classes registered under that name.
std::string contextKey(const char *namespaceName);
// Locks the metatables of the interface's objects registered under that
// name, so that no script can reach their finalisers.
void lockClassMetatables(lua_State *state, const char *namespaceName);

// The value of a Variant of any interface version in the state; null when
// the value at index is none.
const TriggerValue *variantValue(lua_State *state, int index);
// Pushes a new Variant of the interface registered under that name, outside
// any interface function; pushes nil and answers false when the state has
// no such interface.
bool pushVariantOf(lua_State *state, const char *namespaceName, const TriggerValue &value);

} // namespace ScriptApi
