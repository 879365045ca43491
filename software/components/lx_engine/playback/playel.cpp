/*
 * Works out how far a programmed value has faded, which curve shapes the fade and what the channel
 * puts out. The timing calls store start, length and path on an element; crossfade() and
 * fadeLevel() later compare these with the playback's clock, and the stack walks combine the
 * results of several elements into one parameter value or two weights. Fractions are 16.16, with
 * 0x10000 as one. Effect timers get their setup here, and the chunk lists behind the element
 * allocator are static state without a lock.
 */
#include "lx_engine/playback/playel.h"

#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playel_nuv.h"
#include "lx_engine/playback/playfix_context.h"
#include "lx_engine/playback/playparam.h"

#include "lx_objects/programming/built_in_curve_sets.h"
#include "lx_objects/programming/crossfade_path.h"
#include "lx_objects/programming/fx_table.h"
#include "lx_objects/programming/lkel.h"

#include "tarnix_core/util/debug.h"

#include <QCoreApplication>

#include <algorithm>
#include <new>
#include <vector>

namespace PlayElTables {

const CrossfadePath *crossfadePath(uint32_t p)
{
    TARNIX_ASSERT(p < Vastel::MAX_CROSSFADEPATH_OBJECTS);
    return PlaybackEngine::instance().crossfadePath(p).get();
}

const FxTable *fxTable(uint32_t p)
{
    TARNIX_ASSERT(p < Vastel::MAX_FXTABLE_OBJECTS);
    return PlaybackEngine::instance().fxTable(p).get();
}

int32_t pathValue(uint32_t path, uint32_t f)
{
    const CrossfadePath *table = crossfadePath(path);
    return table ? int32_t(table->valueAt(int32_t(f))) : int32_t(f);
}

int32_t pathMix(uint32_t path, int32_t a, int32_t b, uint32_t f)
{
    const int64_t s = pathValue(path, f);
    // The 64-bit product holds any 32-bit difference times the fraction, and 0x8000 rounds to
    // nearest: a 0, b 0xFFFF and s 0x8000 give 0x8000.
    return int32_t(a + (((int64_t(b) - a) * s + 0x8000) >> 16));
}

int32_t fxValue(uint32_t table, int32_t amplitude, uint32_t f)
{
    const FxTable *fx = fxTable(table);
    // A missing table gives no effect at all, unlike a missing path, which falls back to the
    // fraction itself.
    if (!fx)
        return 0;
    return int32_t(fx->scale(amplitude, int32_t(f)));
}

} // namespace PlayElTables

QString crossfadePathName(uint32_t index)
{
    if (index < BuiltInCurveSets::CROSSFADE_PATH_NAMES.size())
        return BuiltInCurveSets::CROSSFADE_PATH_NAMES[index];
    return QCoreApplication::translate("XFade Path", "Unknown");
}

// ---------------------------------------------------------------------------
// FxTimer

FxTimer::Setup FxTimer::setupOf(const Lkel &element, int64_t cycleBase)
{
    Setup s;
    // At least 1, since the cycle is a divisor here and in the timer; the upper bound keeps the
    // cast to 32 bits exact.
    const int64_t cycle =
        std::max<int64_t>(1, std::min<int64_t>(int64_t(element.getScaledValue()), INT32_MAX));
    s.cycle = int32_t(cycle);
    // Stays within [0, cycle), which start() needs to wrap its offset with one subtraction: 2500
    // over a cycle of 1000 leaves 500.
    s.phaseOffset = int32_t(element.getSecondaryScaled() % uint64_t(cycle));
    // The ramp's share of the base: 500 of 1000 gives 0x8000. A base of zero or less, or a
    // quotient of zero, ends up as full width and so as the saw.
    int64_t w = cycleBase > 0 ? int64_t((element.getPrimaryScaled() << 16) / uint64_t(cycleBase)) : 0;
    s.width = w == 0 ? 0x10000 : int32_t(std::min<int64_t>(w, INT32_MAX));
    s.loops = element.getSmallField();
    s.nibble = element.getNibble();

    const uint32_t flagWord = element.word(2);
    const bool reverse = flagWord & 0x2, bounce = flagWord & 0x4, shapeAtEnd = flagWord & 0x8;
    const bool text = element.getType() == 9 || element.getType() == 10;
    // Bounce outranks reverse in the variant below, so a reversed bounce survives as counter 1,
    // which makes curve() begin on the falling half. Text elements count wraps from 0.
    s.counter = text ? 0 : uint8_t(reverse);
    s.shape = s.width == 0x10000 ? Shape::Saw : shapeAtEnd ? Shape::RampEnd : Shape::RampStart;
    if (text)
        s.variant = reverse ? Variant::CountedInverted : Variant::Counted;
    else
        s.variant = bounce ? Variant::Bounce : reverse ? Variant::Inverted : Variant::Plain;
    return s;
}

void FxTimer::initialiseSimple(int32_t cycle, bool reverse, bool bounce)
{
    // Zero would be a divisor in the phase. The clock must be set before this call, and the phase
    // follows it directly, as no start time is subtracted.
    cycleLength = cycle == 0 ? 1 : cycle;
    const int32_t *pTimer = clock;
    TARNIX_ASSERT(pTimer);
    offset = 0;
    width = 0x10000;
    counter = 0;
    lastHalf = 0;
    loops = 0;
    limited = false;
    shape = Shape::Saw;
    variant = bounce ? Variant::Bounce : reverse ? Variant::Inverted : Variant::Plain;
}

// ---------------------------------------------------------------------------
// PlayElMemory

namespace {
// Chunks come in runs of this many, so that chunks taken for the first time
// lie one after another too.
constexpr size_t CHUNKS_PER_RUN = 64;
// The chunks emptied, taken again oldest first: those of a release, in the
// order it freed them.
std::byte *emptiedFirst = nullptr;
std::byte *emptiedLast = nullptr;
// The run's chunks not taken yet.
std::byte *runNext = nullptr;
std::byte *runEnd = nullptr;
} // namespace

// Called by take() when the current chunk lacks room. A chunk left behind still has a live
// element, because an emptied current chunk is rewound and then fits even the largest pooled
// element, so give() will queue it later.
void PlayElMemory::nextChunk()
{
    std::byte *chunk;
    if (emptiedFirst) {
        chunk = emptiedFirst;
        emptiedFirst = headerOf(chunk)->next;
        if (!emptiedFirst)
            emptiedLast = nullptr;
    } else {
        // Both pointers start as null, so the first call allocates too. Alignment to CHUNK lets
        // give() find the header by masking a block's address.
        if (runNext == runEnd) {
            // Never given back, as the chunks are not: elements of a static
            // engine go after everything else.
            runNext = static_cast<std::byte *>(::operator new(CHUNK * CHUNKS_PER_RUN, std::align_val_t(CHUNK)));
            runEnd = runNext + CHUNK * CHUNKS_PER_RUN;
            // Held, so the leak checker sees every run as reachable.
            static auto *runs = new std::vector<std::byte *>;
            runs->push_back(runNext);
            poison(runNext, CHUNK * CHUNKS_PER_RUN);
        }
        chunk = runNext;
        runNext += CHUNK;
        // The header is written just below; take() opens the rest block by block.
        unpoison(chunk, HEADER);
    }
    headerOf(chunk)->live = 0;
    headerOf(chunk)->next = nullptr;
    // What the current chunk still holds goes with its last element.
    s_chunk = chunk;
    s_used = HEADER;
}

void PlayElMemory::chunkEmptied(std::byte *chunk)
{
    // Rewound and not queued: in the list, it could be handed out again while elements are still
    // being made in it.
    if (chunk == s_chunk) {
        s_used = HEADER;
        return;
    }
    headerOf(chunk)->next = nullptr;
    if (emptiedLast)
        headerOf(emptiedLast)->next = chunk;
    else
        emptiedFirst = chunk;
    emptiedLast = chunk;
}

// ---------------------------------------------------------------------------
// PlayEl

void PlayEl::reserved()
{
    TARNIX_TRAP(true);
    std::abort();
}

bool PlayEl::crossfade(int32_t &out, int32_t &remaining, int32_t from, int32_t to, int32_t path)
{
    markOnStage();
    const int32_t t = now();
    if (t < m_startTime) {
        out = from;
        return true;
    }
    // A length of zero is complete at the start time, so the division below never sees it. Here
    // and before the start, remaining keeps the caller's value.
    if (int64_t(t) - m_startTime >= m_fadeTime) {
        out = to;
        return false;
    }
    const int32_t progress = int32_t((int64_t(t - m_startTime) << 16) / m_fadeTime);
    remaining = 0x10000 - progress;
    const uint32_t p = path != 0 ? uint32_t(path) : this->path();
    TARNIX_ASSERT(p < 16);
    // The curve is read at what remains and mixes from the target back to the origin. On a linear
    // path from 0 to 40000, 250 into a length of 1000 leaves 0xC000 and gives 10000.
    out = std::min(0xFFFF, PlayElTables::pathMix(p, to, from, uint32_t(remaining)));
    return true;
}

int32_t PlayEl::fadeLevel()
{
    markOnStage();
    const int64_t elapsed = int64_t(now()) - m_startTime;
    // A release falls from one to zero, other states rise, both linearly whatever the path: 250
    // into 1000 reads 0xC000 releasing and 0x4000 playing.
    if (state() == Releasing) {
        if (elapsed < 0)
            return 0x10000;
        if (elapsed < m_fadeTime)
            return 0x10000 - int32_t((elapsed << 16) / m_fadeTime);
        return 0;
    }
    if (elapsed < 0)
        return 0;
    if (elapsed >= m_fadeTime)
        return 0x10000;
    return int32_t((elapsed << 16) / m_fadeTime);
}

void PlayEl::setTiming(uint32_t, PlayParamBase &param, int32_t baseTime, int32_t length, int32_t delay,
                       uint32_t path)
{
    m_fadeTime = length;
    m_startTime = baseTime + delay;
    path &= 0xF;
    // Path 0 takes the parameter's default, and the flag records that. A programmed path leaves
    // the flag as it was.
    if (path == 0) {
        setFlag(PathChosen);
        path = param.defaultPath();
    }
    setPath(path);
}

// ---------------------------------------------------------------------------
// Controller family

uint32_t remapCrossfadePath(uint32_t function, uint32_t path)
{
    path &= 0xF;
    if (path < 8)
        return path;
    // Function 0 swaps 12 and 13 and keeps 10, 11, 14 and 15.
    if (function == 0) {
        if (path == 8 || path == 9)
            return 1;
        if (path == 12)
            return 13;
        if (path == 13)
            return 12;
        return path;
    }
    if (function >= 1 && function <= 4)
        return path == 10 || path == 11 ? 1 : path;
    return 1;
}

uint8_t PlayElNuv::timedPath(uint32_t function, uint16_t defaultPath, uint32_t path)
{
    path &= 0xF;
    // The default is taken as it is, without the remapping a programmed path gets.
    if (path == 0)
        return uint8_t((defaultPath & 0xF) | PATH_CHOSEN);
    return uint8_t(remapCrossfadePath(function, path));
}

void PlayElNuv::setTiming(uint32_t function, PlayParamBase &param, int32_t baseTime, int32_t length,
                          int32_t delay, uint32_t path)
{
    m_fadeTime = length;
    m_startTime = baseTime + delay;
    applyPath(timedPath(function, param.defaultPath(), path));
}

uint8_t PlayElNuv::pathForFadeKind(uint8_t path, uint32_t function, const PlayFixContext *fixture,
                                   uint32_t fadeKind)
{
    const uint32_t p = path & 0xF;
    // Paths 2, 3 and 8 upwards stand, whatever the fade kind.
    if (!(p == 0 || p == 1 || (p >= 4 && p <= 7)))
        return path;
    const bool colour = function >= 1 && function <= 4;
    // The hue table lookup only where it decides.
    if (fadeKind != CrossfadeLit && (colour || (fixture && fixture->hasHueTable(function))))
        return uint8_t(PATH_CHOSEN | (fadeKind == FadeUp ? 2 : 3));
    // Colour functions get here just for CrossfadeLit, as the other kinds have returned above.
    if (fixture && (fixture->flags() & PlayFixContext::HueTableElement) && fixture->hueComponentsEmpty() && colour)
        return uint8_t(PATH_CHOSEN | 2);
    return path;
}

void PlayEl::coverWeights(const PlayParamBase &param, uint16_t &coverHalf, int64_t &a, int64_t &b)
{
    a = 0x10000;
    b = 0x10000;
    for (int i = param.stackCount - 1; i >= 0; --i) {
        PlayEl *e = param.stack[size_t(i)];
        if (!e)
            continue;
        const int32_t r = e->fadeLevel();
        if (e->isTransparency())
            a = PlayElFixed::mul(a, 0x10000 - r);
        else
            b = PlayElFixed::mul(b, 0x10000 - r);
    }
    if (coverHalf < (b >> 1))
        b = PlayElFixed::mul(b, int64_t(coverHalf) * 2);
    // Kept as a half because a full 0x10000 does not fit in 16 bits.
    coverHalf = uint16_t(std::min<int64_t>(b >> 1, 0x8000));
}

void PlayEl::ownThroughFadingStack(PlayParamBase &param, int32_t value)
{
    int32_t plain = value;
    for (int i = param.stackCount - 1; i >= 0; --i) {
        PlayEl *e = param.stack[size_t(i)];
        if (!e)
            continue;
        int32_t out = value, remaining = 0;
        // Path 0 selects the stacked element's own path. The result feeds the next element down,
        // so the order of the walk matters.
        e->crossfade(out, remaining, e->startValue(), value, 0);
        value = std::clamp(out, 0, 0xFFFF);
        // Transparencies walked after the last other element change value alone; with nothing but
        // transparencies, plain stays the value passed in.
        if (!e->isTransparency())
            plain = value;
    }
    markOnStage();
    param.value = uint16_t(value);
    param.plainValue = uint16_t(plain);
    param.owner = m_playback;
    param.ownerElement = nullptr;
}
