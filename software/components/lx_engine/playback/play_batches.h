#pragma once

// Steady frames in batches: parameters whose walk keeps giving the same shape
// (one owning element on top of a list that stays as it is) are played in
// flat loops once per frame, grouped by playback, kind and timing, so that
// what thousands of them share is computed once. Each member writes the walk
// state its parameter's walk would; the parameter's own frame then skips the
// walk. Any change to a member's list takes it back to the walk, which stays
// the reference.

#include <cstdint>

class PlayParamBase;
class PlayBatch;

class PlayBatches
{
public:
    // The engine's call, after the playbacks stepped and before the fixture
    // elements compute. Plays the batches of the calling thread.
    static void runFrame();

    // After a walk that left its parameter owned: joins a batch if the
    // element list has a shape a batch plays.
    static void offer(PlayParamBase &param);
    // Back to the walk, before anything changes the parameter's list.
    static void leave(PlayParamBase &param);
    // The channel description the parameter maps into was replaced or
    // rewritten in place.
    static void descriptionChanged(PlayParamBase &param);

    // For tests comparing frames with and without batches; on by default.
    static void setEnabled(bool enabled);
    static bool enabled();

    // The members of the calling thread's batches.
    static size_t memberCount();
};
