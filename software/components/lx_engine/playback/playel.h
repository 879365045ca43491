#pragma once

// The play element base: one programmed value that one playback puts on one
// channel parameter, with its timing, release and crossfade, the effect
// timer and the engine's curve tables the elements read.

#include "lx_engine/playback/engine_parts.h"

#include "tarnix_core/util/debug.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

class CrossfadePath;
class FxTable;
class Lkel;
class PlayParamBase;
class PlayFixContext;

// The engine's tables; an index at or above the bound ends the process.
// Callers check ids that come from project data before asking.
namespace PlayElTables {
const CrossfadePath *crossfadePath(uint32_t index);
const FxTable *fxTable(uint32_t index);
// Curve lookups over 16.16 fractions; a missing table object reads as linear.
int32_t pathValue(uint32_t path, uint32_t fraction);
int32_t pathMix(uint32_t path, int32_t a, int32_t b, uint32_t fraction);
int32_t fxValue(uint32_t table, int32_t amplitude, uint32_t fraction);
} // namespace PlayElTables

// The names shown for crossfade path indices; 14 and above are "Unknown".
QString crossfadePathName(uint32_t index);

// Quotients by a fixed divisor through one multiplication: the effect and
// sequence steps divide by the same widths every frame. Exact for divisors up
// to 0x10000 and dividends below 2^47; others divide.
class StepDivisor
{
public:
    explicit StepDivisor(uint64_t divisor = 1)
        : m_divisor(divisor == 0 ? 1 : divisor), m_magic(m_divisor <= 0x10000 ? magicOf(m_divisor) : 0)
    {}
    uint64_t divide(uint64_t n) const
    {
        if (m_magic == 0 || n >= (uint64_t(1) << 47))
            return n / m_divisor;
        return byMagic(n, m_magic);
    }
    // For dividends below 2^47 over a divisor of at most 0x10000.
    uint64_t divideSmall(uint64_t n) const { return byMagic(n, m_magic); }
    uint64_t divisor() const { return m_divisor; }

    // The multiplier of a divisor from 1 to 0x10000, and the quotient of a
    // dividend below 2^47 through it.
    static constexpr uint64_t magicOf(uint64_t divisor) { return (uint64_t(1) << 63) / divisor + 1; }
    static uint64_t byMagic(uint64_t n, uint64_t magic)
    {
        return uint64_t((static_cast<unsigned __int128>(n) * magic) >> 63);
    }

private:
    uint64_t m_divisor;
    uint64_t m_magic;
};

// Effect timer: a phase from a clock cell and one of the 16.16 fade curves.
class FxTimer
{
public:
    enum class Shape : uint8_t
    {
        Saw,
        RampStart,
        RampEnd
    };
    enum class Variant : uint8_t
    {
        Plain,
        Inverted,
        Bounce,
        Counted,
        CountedInverted
    };

    // What initialise derives from the element alone, so that a look built
    // again starts its timers from it.
    struct Setup
    {
        int32_t cycle = 1;
        int32_t phaseOffset = 0;
        int32_t width = 0x10000;
        uint16_t nibble = 0;
        uint8_t loops = 0;
        uint8_t counter = 0;
        Shape shape = Shape::Saw;
        Variant variant = Variant::Plain;
    };
    static Setup setupOf(const Lkel &element, int64_t cycleBase);

    void initialise(const Lkel &element, int64_t cycleBase, int32_t startTime)
    {
        start(setupOf(element, cycleBase), startTime);
    }
    // Inline: every element of a cue built again starts its timer here.
    inline void start(const Setup &setup, int32_t startTime);
    void initialiseSimple(int32_t cycle, bool reverse, bool bounce);
    // Evaluates the curve once; every call advances the wrap detection.
    // Inline: every sequence and effect element reads it every frame.
    inline __attribute__((always_inline)) uint32_t curve();
    inline uint32_t phase() const;
    inline uint32_t shapeValue(uint32_t phase) const;

    const int32_t *clock = nullptr;
    int32_t cycleLength = 1;
    int32_t offset = 0;
    int32_t width = 0x10000;
    uint16_t lastHalf = 0;
    uint8_t loops = 0;
    uint8_t counter = 0;
    uint16_t nibble = 0;
    Shape shape = Shape::Saw;
    Variant variant = Variant::Plain;
    bool limited = false;

private:
    // phase() with a clock, bringing the divisor in step with the cycle
    // first, so that it needs no second look at it.
    inline __attribute__((always_inline)) uint32_t syncedPhase()
    {
        const int64_t n = (int64_t(*clock) + offset) * 65536;
        if (cycleLength <= 0)
            return uint32_t(n / cycleLength) & 0xFFFF;
        if (m_cycle.divisor() != uint64_t(cycleLength))
            m_cycle = StepDivisor(uint64_t(cycleLength));
        return uint32_t(n >= 0 ? int64_t(m_cycle.divide(uint64_t(n))) : n / cycleLength) & 0xFFFF;
    }

    // The cycle's divisor, refreshed by curve() when the cycle changed.
    StepDivisor m_cycle;
};

inline void FxTimer::start(const Setup &s, int32_t startTime)
{
    const int64_t cycle = s.cycle;
    cycleLength = s.cycle;
    const int32_t *pTimer = clock;
    TARNIX_ASSERT(pTimer);
    // Both within [0, cycle): their difference wraps with a compare, and a
    // start inside the first cycle (a cue's own elements start at 0) needs
    // no division either.
    int64_t begin = startTime >= 0 && startTime < cycle ? startTime : startTime % cycle;
    if (begin < 0)
        begin += cycle;
    const int64_t wrapped = cycle - begin + s.phaseOffset;
    offset = int32_t(wrapped >= cycle ? wrapped - cycle : wrapped);
    width = s.width;
    loops = s.loops;
    limited = loops != 0;
    nibble = s.nibble;
    lastHalf = 0;
    counter = s.counter;
    shape = s.shape;
    variant = s.variant;
}

inline uint32_t FxTimer::phase() const
{
    if (!clock)
        return 0;
    const int64_t n = (int64_t(*clock) + offset) * 65536;
    if (n >= 0 && cycleLength > 0 && m_cycle.divisor() == uint64_t(cycleLength))
        return uint32_t(m_cycle.divide(uint64_t(n))) & 0xFFFF;
    return uint32_t(n / cycleLength) & 0xFFFF;
}

inline uint32_t FxTimer::shapeValue(uint32_t p) const
{
    const uint32_t w = uint32_t(width);
    switch (shape) {
    case Shape::Saw:
        return p;
    case Shape::RampStart:
        return p < w ? uint32_t((uint64_t(p) << 16) / w) : 0x10000;
    case Shape::RampEnd:
        return 0x10000 - p < w ? uint32_t((uint64_t(w + p - 0x10000) << 16) / w) : 0;
    }
    return p;
}

inline uint32_t FxTimer::curve()
{
    if (shape == Shape::Saw && variant == Variant::Plain && !limited) {
        // The plain saw of most sequences and effects: no ramp, no loop count
        // and nothing that a wrap changes.
        const uint32_t p = clock ? syncedPhase() : 0;
        lastHalf = uint16_t(p >> 1);
        return p;
    }
    if (limited && loops == 0) {
        switch (variant) {
        case Variant::Plain:
        case Variant::Counted:
            return 0x10000;
        case Variant::Inverted:
        case Variant::CountedInverted:
            return 0;
        case Variant::Bounce:
            return counter == 1 ? 0 : 0x10000;
        }
    }
    uint32_t value = 0;
    if (clock) {
        const uint32_t p = syncedPhase();
        value = shape == Shape::Saw ? p : shapeValue(p);
    }
    const bool wrapped = value < uint32_t(lastHalf) * 2;
    lastHalf = uint16_t(value >> 1);
    if (wrapped) {
        if (variant == Variant::Bounce)
            counter ^= 1;
        else if (variant == Variant::Counted || variant == Variant::CountedInverted)
            ++counter;
        if (limited && --loops == 0)
            value = 0x10000;
    }
    switch (variant) {
    case Variant::Plain:
    case Variant::Counted:
        return value;
    case Variant::Inverted:
    case Variant::CountedInverted:
        return 0x10000 - value;
    case Variant::Bounce:
        return counter == 1 ? 0x10000 - value : value;
    }
    return value;
}

class PlayEl
{
public:
    enum State : uint8_t
    {
        Playing = 0,
        Releasing = 1,
        Finished = 2
    };
    enum Flag : uint8_t
    {
        Active = 0x01,
        Initialised = 0x02,
        Continuation = 0x04,
        HasText = 0x08,
        FxInverted = 0x10,
        FxReversed = 0x20,
        PathChosen = 0x40,
        ReleaseFxOnPath2 = 0x80
    };
    // The element kinds the frame walk plays without a virtual call; every
    // other kind goes through refresh().
    enum Kind : uint8_t
    {
        OtherKind = 0,
        SequenceKind = 1,
        Ltp8Kind = 2,
        Ltp16Kind = 3
    };

    explicit PlayEl(PlaybackBase *playback, uint16_t cueKey = 0, uint16_t layer = 0)
        : m_playback(playback), m_cueKey(cueKey), m_layer(layer)
    {
        s_alive.fetch_add(1, std::memory_order_relaxed);
    }
    virtual ~PlayEl()
    {
        m_flags = 0;
        s_alive.fetch_sub(1, std::memory_order_relaxed);
    }
    // With none alive no parameter plays anything: every output is its
    // default through the masters, and stays so while they hold.
    static int64_t aliveCount() { return s_alive.load(std::memory_order_relaxed); }
    PlayEl(const PlayEl &) = delete;
    PlayEl &operator=(const PlayEl &) = delete;

    [[noreturn]] virtual void reserved();
    // True while the fade has not completed.
    virtual bool crossfade(int32_t &out, int32_t &remaining, int32_t from, int32_t to, int32_t path);
    virtual int32_t fadeLevel();
    virtual uint16_t startValue() const { return 0; }
    // False: the caller removes and destroys the element.
    // Inline, in playparam.h.
    inline bool release(PlayParamBase &param, int32_t start, int32_t length, bool force);
    virtual bool refreshFinished(PlayParamBase &) { return true; }
    virtual bool refreshReleasing(PlayParamBase &param) = 0;
    virtual bool refreshPlaying(PlayParamBase &param) = 0;
    virtual bool isTransparency() const = 0;
    virtual void setTiming(uint32_t function, PlayParamBase &param, int32_t baseTime, int32_t length,
                           int32_t delay, uint32_t path);
    virtual void kill() { setState(Finished); }

    // The walk's dispatch by state.
    bool refresh(PlayParamBase &param)
    {
        switch (state()) {
        case Playing:
            return refreshPlaying(param);
        case Releasing:
            return refreshReleasing(param);
        default:
            return refreshFinished(param);
        }
    }

    PlaybackBase *playback() const { return m_playback; }
    int32_t startTime() const { return m_startTime; }
    int32_t fadeTime() const { return m_fadeTime; }
    void setStartTime(int32_t time) { m_startTime = time; }
    void setFadeTime(int32_t time) { m_fadeTime = time; }
    uint8_t path() const { return m_pathAndState & 0xF; }
    void setPath(uint32_t path) { m_pathAndState = uint8_t((m_pathAndState & 0xF0) | (path & 0xF)); }
    State state() const { return State(m_pathAndState >> 4); }
    void setState(State state) { m_pathAndState = uint8_t((m_pathAndState & 0x0F) | (state << 4)); }
    uint8_t flags() const { return m_flags; }
    // Path, state and flags in one word: a batch compares it per frame.
    uint16_t stateWord() const { return uint16_t(m_pathAndState | unsigned(m_flags) << 8); }
    bool hasFlag(Flag flag) const { return (m_flags & flag) != 0; }
    void setFlag(Flag flag, bool on = true)
    {
        m_flags = on ? uint8_t(m_flags | flag) : uint8_t(m_flags & ~flag);
    }
    uint16_t cueKey() const { return m_cueKey; }
    uint16_t layer() const { return m_layer; }
    Kind kind() const { return m_kind; }

protected:
    int32_t now() const { return m_playback->time(); }
    // Passes the value through the elements stacked above this one and makes
    // this element's playback the channel's owner. Inline (in playparam.h):
    // in a steady frame the stack is empty and the call is a few stores.
    inline void ownThroughStack(PlayParamBase &param, int32_t value);
    void ownThroughFadingStack(PlayParamBase &param, int32_t value);
    // For a covered element: a is the product of what the transparencies
    // above leave open, b that of the other elements above, ramped by the
    // cover kept from the last frame, which it updates.
    static void coverWeights(const PlayParamBase &param, uint16_t &coverHalf, int64_t &a, int64_t &b);
    void markOnStage()
    {
        m_flags |= Active;
        m_playback->setOnStageNow(true);
    }

    PlaybackBase *m_playback;
    int32_t m_startTime = 0;
    int32_t m_fadeTime = 0;
    uint8_t m_pathAndState = 0;
    uint8_t m_flags = 0;
    uint16_t m_cueKey;
    uint16_t m_layer;
    // Set by the exact class only: a subclass of a hot kind stays OtherKind.
    Kind m_kind = OtherKind;

private:
    static inline std::atomic<int64_t> s_alive{0};
};

// Where play elements live: one after another in the order they are made,
// in chunks taken again whole once every element in them has gone. A cue's
// build, its walks and its release then pass through its elements in memory
// order; free lists shared by every build handed them out scattered, so each
// pass over thousands of channels waited on every element in turn. Playback
// thread only.
class PlayElMemory
{
public:
    static constexpr size_t CHUNK = size_t(16) << 10;
    static constexpr size_t ALIGNMENT = 16;
    // Larger elements come from the heap.
    static constexpr size_t LARGEST = 1024;

    static void *take(size_t size)
    {
        size = (size + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
        if (__builtin_expect(s_used + size > CHUNK, 0))
            nextChunk();
        std::byte *block = s_chunk + s_used;
        s_used += size;
        ++headerOf(s_chunk)->live;
        unpoison(block, size);
        return block;
    }
    static void give(void *block, size_t size)
    {
        size = (size + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
        poison(block, size);
        std::byte *chunk = reinterpret_cast<std::byte *>(reinterpret_cast<uintptr_t>(block) & ~(CHUNK - 1));
        if (--headerOf(chunk)->live == 0)
            chunkEmptied(chunk);
    }

private:
    struct Header
    {
        uint32_t live;
        std::byte *next;
    };
    static constexpr size_t HEADER = (sizeof(Header) + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
    static Header *headerOf(std::byte *chunk) { return reinterpret_cast<Header *>(chunk); }
    static void nextChunk();
    static void chunkEmptied(std::byte *chunk);
    // What no element holds reads as freed memory to the address checker.
    static void poison(void *block, size_t size)
    {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_POISON_MEMORY_REGION(block, size);
#else
        (void)block;
        (void)size;
#endif
    }
    static void unpoison(void *block, size_t size)
    {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_UNPOISON_MEMORY_REGION(block, size);
#else
        (void)block;
        (void)size;
#endif
    }

    // The chunk elements are made in, and the bytes of it taken.
    static inline std::byte *s_chunk = nullptr;
    static inline size_t s_used = CHUNK;
};

#define PLAYEL_POOLED(Class)                                                                                 \
    static void *operator new(std::size_t size)                                                              \
    {                                                                                                        \
        if (size > PlayElMemory::LARGEST)                                                                    \
            return ::operator new(size);                                                                     \
        return PlayElMemory::take(size);                                                                     \
    }                                                                                                        \
    static void operator delete(void *block, std::size_t size)                                               \
    {                                                                                                        \
        if (size > PlayElMemory::LARGEST)                                                                    \
            ::operator delete(block);                                                                        \
        else                                                                                                 \
            PlayElMemory::give(block, size);                                                                 \
    }

// The base of the controller-family channel elements: their timing rules.
class PlayElNuv : public PlayEl
{
public:
    enum FadeKind : uint8_t
    {
        CrossfadeLit = 0,
        FadeUp = 1,
        FadeDown = 2
    };

    using PlayEl::PlayEl;

    void setTiming(uint32_t function, PlayParamBase &param, int32_t baseTime, int32_t length, int32_t delay,
                   uint32_t path) override;
    // Colour channels fade along the start or end paths when they come up
    // from or go down to zero.
    void overridePathByFadeKind(uint32_t function, const PlayFixContext *fixture, uint32_t fadeKind)
    {
        applyPath(pathForFadeKind(packedPath(), function, fixture, fadeKind));
    }

    // The two path choices as values, a path with PATH_CHOSEN, so that a
    // look built again applies what it chose before.
    static constexpr uint8_t PATH_CHOSEN = 0x10;
    static uint8_t timedPath(uint32_t function, uint16_t defaultPath, uint32_t path);
    static uint8_t pathForFadeKind(uint8_t path, uint32_t function, const PlayFixContext *fixture, uint32_t fadeKind);
    uint8_t packedPath() const { return uint8_t(path() | (hasFlag(PathChosen) ? PATH_CHOSEN : 0)); }
    void applyPath(uint8_t path)
    {
        setPath(path & 0xF);
        if (path & PATH_CHOSEN)
            setFlag(PathChosen);
    }

    virtual void updateText() {}
    virtual int32_t calculateFx(PlayParamBase &param) = 0;
};

// The crossfade path a controller-family element takes for a programmed path.
uint32_t remapCrossfadePath(uint32_t function, uint32_t path);
