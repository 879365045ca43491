#pragma once

// Entry points into the playback engine for triggers and scripts. The
// number lookups read the engine's maps, which change only on the engine
// thread (or while it is stopped), where these callers run.

#include <cstdint>
#include <utility>
#include <vector>

class Look;
struct OutputChannel;
struct ParamEdit;

namespace PlaybackAPI {

// Hundredths of a second.
int64_t engineClock();

// -1 when nothing has that number.
int32_t timelineIdForNumber(uint32_t number);
int32_t staticSceneIdForNumber(uint32_t number);
int32_t fixtureIdForNumber(uint32_t number);
int32_t groupIdForNumber(uint32_t number);

// The live-edit playback (live playback 1). These post to the engine thread
// and return at once; the look travels as a copy the command owns.
void setLiveLook(const Look &look);
void stopLiveLook();
// An id outside the engine's spaces unbinds the playback.
void setLiveSpace(int32_t spaceId);

// What the live-edit playback gives one function of an element now, read
// under the engine's data lock: {found, value}.
std::pair<bool, uint16_t> liveParamValue(uint32_t elementId, uint32_t functionId);
// Fills the edit from the engine's play element; the edit stays as it was
// when the engine holds nothing for the element and function.
void liveParamState(uint32_t elementId, uint32_t functionId, ParamEdit &edit);

// Output parking and the channel records of a universe's driver, under the
// engine's data lock. False when the universe or its driver is missing.
bool universeChannels(uint32_t universeId, std::vector<OutputChannel> &channels);
bool parkChannel(uint32_t universeId, int channel, int value);
// One channel's output level (0-based channel), read under the data lock
// since a bound channel points into the engine's parameters.
bool universeChannelValue(uint32_t universeId, int channel, uint8_t &value);
void unparkChannel(uint32_t universeId, int channel);

} // namespace PlaybackAPI
