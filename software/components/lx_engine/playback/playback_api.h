#pragma once

// Entry points into the playback engine for triggers and scripts. The
// number lookups read the engine's maps, which change only on the engine
// thread (or while it is stopped), where these callers run.

#include <cstdint>

namespace PlaybackAPI {

// Hundredths of a second.
int64_t engineClock();

// -1 when nothing has that number.
int32_t timelineIdForNumber(uint32_t number);
int32_t staticSceneIdForNumber(uint32_t number);
int32_t fixtureIdForNumber(uint32_t number);
int32_t groupIdForNumber(uint32_t number);

} // namespace PlaybackAPI
