#pragma once

// Steady frames in batches: parameters whose walk keeps giving the same shape
// (one owning element on top of a list that stays as it is) are played in
// flat loops once per frame, grouped by playback, kind and timing, so that
// what thousands of them share is computed once; a chase member carries the
// channels that join one after another with one timing (a fixture element's
// colours), so that their step is computed once too. A member writes the walk state its parameters' walks
// would; each parameter's own frame then skips the walk. Any change to a
// parameter's list takes it back to the walk, which stays the reference.

#include <atomic>
#include <cstdint>

class PlaybackBase;
class PlayParamBase;
class PlayBatch;

// What of a fixture element's frame its parameters' batches write, kept as
// they join and leave. While they write all of it, the element's bit in the
// engine's set of elements played whole is on and its frame loop passes the
// element by: every member of a batch that plays carries the frame's stamp,
// and a batch that does not play lets its members go before the loop.
struct BatchTally
{
    // Its plain channels outside a batch.
    uint16_t unbatchedPlain = 0;
    // The unit pixel's intensity is a member of a level batch that writes
    // its output through the curve.
    bool intensityWritten = false;
    // The element takes the unit pixel's frame, which reads nothing else.
    bool unitPixel = false;
    // The element's bit in the engine's set; none outside an engine's loop.
    uint64_t *word = nullptr;
    uint64_t bit = 0;

    bool whole() const { return unitPixel && intensityWritten && unbatchedPlain == 0; }
    void keep()
    {
        if (word)
            *word = whole() ? *word | bit : *word & ~bit;
    }
    // A member left: the element is no longer played whole.
    void lose()
    {
        if (word)
            *word &= ~bit;
    }
};

class PlayBatches
{
public:
    // The engine's call, after the playbacks stepped and before the fixture
    // elements compute. Plays the batches of the calling thread.
    // steps: the frame's 8-bit curve steps by curve index, through which a
    // level batch writes the outputs of the parameters that ask for it;
    // null writes none.
    static void runFrame(const uint8_t *const *steps = nullptr);
    // After the fixture elements computed: what the batches wrote is no
    // longer this frame's.
    static void endFrame() { nextStamp(); }
    // A parameter whose stamp is this holds the walk state its batch wrote
    // for the frame being computed.
    static uint8_t frameStamp() { return s_frameStamp.load(std::memory_order_relaxed); }

    // After a walk that left its parameter owned: joins a batch if the
    // element list has a shape a batch plays.
    static void offer(PlayParamBase &param);
    // A cue build put a new element on top of the parameter: joins its batch
    // at once when the element's first walk would only take it up (a chase
    // without a fade, a level fading in over levels without effects), end
    // what lies below and offer it. The walk's own work on the elements is
    // done before the batches play, so that a parameter the build's later
    // steps take out again still walks as if it had never joined.
    static void offerInserted(PlayParamBase &param);
    // Back to the walk, before anything changes the parameter's list.
    static void leave(PlayParamBase &param);
    // A chase writes its direct members' records only when read, and so
    // does a fade through the frame's curve steps its curved ones: before
    // anything but the output drivers reads or changes a member's walk
    // state, output or stamp.
    static void bringUp(PlayParamBase &param);
    // Readers of the records on another thread than the frame's, under the
    // data lock the frame does not hold: they cannot bring a record up, so
    // the frames write them all for a few seconds after one asks. Returns
    // at the end of a frame that left no record owed, or after a few frames
    // when no frame runs. On the frame's own thread it returns at once:
    // that thread brings up what it reads.
    static void awaitRecords();
    // The calling thread is the one whose frames play the batches.
    static bool onFrameThread();
    // Before the playback's elements are released everywhere: a member's
    // top is its batch's playback's, so every member of its batches on the
    // calling thread leaves.
    // loopEnd: the playback's loop ends and its next pass may start in the
    // same step. Its chases' members stay, on notice: the next pass's
    // element of the same timing and values takes its member up at its
    // insert (offerInserted), and the batches' frame lets go of those none
    // took up before anything plays. The pass after a loop's end mostly
    // chases as the last did, so its members are not made again.
    static void leavePlayback(const PlaybackBase *playback, bool loopEnd = false);
    // The channel description the parameter maps into was replaced or
    // rewritten in place.
    static void descriptionChanged(PlayParamBase &param);
    // A level batch writes the member's output with its level.
    static bool writesOutput(const PlayParamBase &param);

    // For tests comparing frames with and without batches; on by default.
    static void setEnabled(bool enabled);
    static bool enabled();

    // The parameters the calling thread's batches play.
    static size_t memberCount();

private:
    // Never 0, which no batch writes: a parameter outside a batch never
    // matches. A member is written at every stamp, leaves, or has its stamp
    // cleared by its batch's next play, so an old stamp never comes round
    // again.
    static uint8_t nextStamp()
    {
        uint8_t stamp = uint8_t(s_frameStamp.load(std::memory_order_relaxed) + 1);
        if (stamp == 0)
            stamp = 1;
        s_frameStamp.store(stamp, std::memory_order_relaxed);
        return stamp;
    }
    static inline std::atomic<uint8_t> s_frameStamp{1};
};
