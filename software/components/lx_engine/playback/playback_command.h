#pragma once

#include "tarnix_core/util/bitvector.h"

#include <atomic>
#include <cstdint>
#include <cstring>

class Look;

// The seven override words: intensity, red, green, blue and colour
// temperature as 16.16 (-1 unchanged, -2 hold, -3 default), the fade in
// hundredths and the crossfade path.
struct OverrideValues
{
    int32_t words[7] = {-1, -1, -1, -1, -1, 0x7FFFFFFF, -1};
};

// Payload of codes 12, 14 and 33: the fixture, group or space id, then the values.
struct OverridePayload
{
    int32_t objectId = -1;
    OverrideValues values;
};

// Payload of code 13: a set of fixture ids, then the values.
struct FixtureSetOverridePayload
{
    bitvector fixtures;
    OverrideValues values;
};

// One request to the engine thread. The record owns its payload and frees
// it by code when destroyed; moving it hands the payload over, so a posted
// record is freed exactly once (by the engine, by stop, or by the caller
// when nothing was queued).
struct PlaybackCommand
{
    enum Code : uint32_t
    {
        StartTimeline = 0,
        ReleaseTimeline = 1,
        ToggleTimeline = 2,
        PauseTimeline = 3,
        ResumeTimeline = 4,
        SetTimelineRate = 5,
        SetTimelinePosition = 6,
        StartStaticScene = 7,
        ReleaseStaticScene = 8,
        ToggleStaticScene = 9,
        SetLiveLook = 10,
        ClearLivePlayback = 11,
        SetFixtureOverride = 12,
        SetFixtureSetOverride = 13,
        SetGroupOverride = 14,
        Unused15 = 15,
        ClearFixtureOverride = 16,
        ClearGroupOverride = 17,
        Unused18 = 18,
        ReleaseAllInGroup = 19,
        ReleaseAll = 20,
        PauseAllTimelines = 21,
        ResumeAllTimelines = 22,
        SetGroupFader = 23,
        RaiseGroupFader = 24,
        LowerGroupFader = 25,
        Buffer26 = 26,
        Buffer27 = 27,
        Unused28 = 28,
        SetVolume = 29,
        StartScene = 30,
        ReleaseScene = 31,
        ActivateTag = 32,
        SetSpaceOverride = 33,
        Sync = 100,
        Restart = 101,
        PauseClock = 102,
        ResumeClock = 103,
        Reset = 104,
        ShiftClock = 105,
        SetClockRate = 106,
        SetTimelineStartMode = 107,
        SetScheduleClock = 108,
        Unused109 = 109,
        SetLiveLookSpace = 110,
    };

    static constexpr int32_t DEFAULT_FADE = 0x7FFFFFFF;

    uint32_t code = 0;
    // A time, two 32-bit words (first, second) or an owned payload pointer.
    uint64_t value = 0;
    uint32_t id = 0;
    int32_t param1 = 0;
    int32_t param2 = 0;
    int32_t param3 = 0;
    uint8_t *buffer = nullptr;

    PlaybackCommand() = default;
    explicit PlaybackCommand(uint32_t c) : code(c) {}
    PlaybackCommand(PlaybackCommand &&other) noexcept;
    PlaybackCommand &operator=(PlaybackCommand &&other) noexcept;
    PlaybackCommand(const PlaybackCommand &) = delete;
    PlaybackCommand &operator=(const PlaybackCommand &) = delete;
    ~PlaybackCommand();

    int64_t time() const { return int64_t(value); }
    void setTime(int64_t t) { value = uint64_t(t); }
    int32_t first() const { return int32_t(uint32_t(value)); }
    int32_t second() const { return int32_t(uint32_t(value >> 32)); }
    void setWords(int32_t a, int32_t b) { value = uint64_t(uint32_t(a)) | uint64_t(uint32_t(b)) << 32; }

    // Code 10 keeps its look pointer in id and param1 together.
    Look *lookPointer() const;
    void setLookPointer(Look *look);

    OverridePayload *overridePayload() const { return reinterpret_cast<OverridePayload *>(uintptr_t(value)); }
    FixtureSetOverridePayload *fixtureSetPayload() const
    {
        return reinterpret_cast<FixtureSetOverridePayload *>(uintptr_t(value));
    }

    // Records with their payload: code 10 with a copy of the look, codes
    // 12/14/15/33 with an override block, 13 with a fixture set, 26/27 with
    // a byte buffer of the given size.
    static PlaybackCommand liveLook(int32_t playback, const Look &look, int32_t fade);
    static PlaybackCommand override(uint32_t code, int32_t objectId, const OverrideValues &values);
    static PlaybackCommand fixtureSetOverride(const bitvector &fixtures, const OverrideValues &values);
    static PlaybackCommand withBuffer(uint32_t code, const uint8_t *data, size_t size);

    // Clears the owned pointers without freeing: the payload has moved on.
    void releaseOwnership();
    bool ownsPayload() const;

    // Payloads alive in the process, for checking that each is freed once.
    static int64_t livePayloadCount();

private:
    void freePayload();
};

static_assert(sizeof(PlaybackCommand) == 40, "the command record is 40 bytes");
