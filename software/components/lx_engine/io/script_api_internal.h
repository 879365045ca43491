/*
 * Declares what the sources of the Lua trigger-script interface share: argument converters, fixed
 * answers, and the functions that scripts end up calling. Functions of the form int(lua_State *)
 * follow Lua's C function convention: arguments arrive on the stack, results are left on top of
 * it, and the return value is the number of results. The register functions add a class with its
 * members to a LuaBind namespace, and those that take a version use it to choose which members a
 * script sees. Lookups such as getScene then hand scripts objects of those classes, whose methods
 * and properties use the converters declared here.
 */
#pragma once

// Shared by the sources of the trigger-script interface.

#include "lx_engine/io/lua_bind.h"
#include "lx_engine/io/script_api.h"

#include <QString>

#include <cstdint>

namespace ScriptApiLua {

// The area number passed to engineLog for messages of the script interface.
constexpr uint32_t AREA = 6;

// Required arguments: a failed conversion raises the prefixed failure text.
int32_t checkInteger(lua_State *state, int index);
// The result is fixed point with 65536 as the whole; callers that need a bounded level or position
// clamp it to 0..65536 themselves.
int32_t checkFraction(lua_State *state, int index);
std::string checkText(lua_State *state, int index);
QString checkQText(lua_State *state, int index);
// Raises when checkText would; keeps nothing, since a Lua error skips C++
// destructors. Call for every argument before holding any converted one.
void requireText(lua_State *state, int index);
// Optional times in seconds, as hundredths; default 0x7FFFFFFF.
int32_t optionalFade(lua_State *state, int index);
// Leaves one string on top of the stack; a caller may take it from index -1 straight afterwards.
void pushText(lua_State *state, const QString &text);
void pushVariant(lua_State *state, const TriggerValue &value);

// Fixed answers.
int nothing(lua_State *state);
// The answer functions have the same signature as a getter, so a property without a live value can
// be bound straight to one of them, as timecode_format is to answerUnknown.
int answerNil(lua_State *state);
int answerFalse(lua_State *state);
int answerTrue(lua_State *state);
int answerZero(lua_State *state);
int answerZeroReal(lua_State *state);
int answerUnknown(lua_State *state);
int answerEmptyText(lua_State *state);
int answerLogDebug(lua_State *state);
int answerEmptyTable(lua_State *state);
int answerUnsetDateTime(lua_State *state);
int softwareVersion(lua_State *state);

// Values, triggers, texts (script_api_values.cpp).
void registerVariant(LuaBind::Namespace &space, uint16_t version);
void registerVariantClass(LuaBind::Namespace &space);
int enqueueTrigger(lua_State *state);
int enqueueLocalTrigger(lua_State *state);
int forceTrigger(lua_State *state);
int forceLocalTrigger(lua_State *state);
int getInput(lua_State *state);
int enableOutput(lua_State *state);
int disableOutput(lua_State *state);
int clearAllOverrides(lua_State *state);
int getTriggerVariable(lua_State *state);
int getTriggerNumber(lua_State *state);
int hashString(lua_State *state);
int hashTable(lua_State *state);
int log(lua_State *state);
int formatRawData(lua_State *state);
int getTextSlot(lua_State *state);
int setTextSlot(lua_State *state);
int pushToWeb(lua_State *state);
int ipAddressText(lua_State *state);
int subnetMaskText(lua_State *state);
int gatewayText(lua_State *state);
int broadcastText(lua_State *state);
// A helper for getters, not a Lua function itself: it leaves the result on the stack and the
// calling getter returns 1. The array id says which kind of object the object id belongs to.
void pushCustomProperties(lua_State *state, uint32_t arrayId, int32_t objectId);

// Playback (script_api_playback.cpp).
void registerScene(LuaBind::Namespace &space, uint16_t version);
// Version 0 gets a different set of member names from version 1 and later, so a new member has to
// be placed in the right version branch.
void registerTimeline(LuaBind::Namespace &space, uint16_t version);
void registerGroup(LuaBind::Namespace &space, uint16_t version);
void registerOverride(LuaBind::Namespace &space, uint16_t version);
void registerContentTarget(LuaBind::Namespace &space, uint16_t version);
void registerAdjustment(LuaBind::Namespace &space, uint16_t version);
int getScene(lua_State *state);
int getTimeline(lua_State *state);
int getGroup(lua_State *state);
int getFixtureOverride(lua_State *state);
int getGroupOverride(lua_State *state);
int pauseAll(lua_State *state);
int resumeAll(lua_State *state);
int releaseAll(lua_State *state);
int releaseAllTimelines(lua_State *state);
int releaseAllScenes(lua_State *state);
int setVolume(lua_State *state);

// Universes, devices, system, time and project (script_api_devices.cpp).
void registerUniverse(LuaBind::Namespace &space, uint16_t version);
void registerTem(LuaBind::Namespace &space, uint16_t version);
void registerWud(LuaBind::Namespace &space, uint16_t version);
void registerController(LuaBind::Namespace &space, uint16_t version);
void registerProject(LuaBind::Namespace &space, uint16_t version);
void registerReplication(LuaBind::Namespace &space, uint16_t version);
void registerDateTime(LuaBind::Namespace &space, uint16_t version);
void registerSystem(LuaBind::Namespace &space, uint16_t version);
void registerTime(LuaBind::Namespace &space, uint16_t version);
int getDmxUniverse(lua_State *state);
int getArtnetUniverse(lua_State *state);
int getPathportUniverse(lua_State *state);
int getSacnUniverse(lua_State *state);
int getKinetUniverse(lua_State *state);
int getWvkUniverse(lua_State *state);
int getTem(lua_State *state);
int getWud(lua_State *state);
int getRemoteDevices(lua_State *state);
int digitalInputToString(lua_State *state);
int buttonStateToString(lua_State *state);
int getLocation(lua_State *state);
int getCurrentProject(lua_State *state);

} // namespace ScriptApiLua
