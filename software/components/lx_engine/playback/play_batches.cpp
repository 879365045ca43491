#include "lx_engine/playback/play_batches.h"

#include "lx_engine/playback/playel_nuv.h"
#include "lx_engine/playback/playel_video.h"
#include "lx_engine/playback/playparam.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace {

std::atomic<bool> batchesEnabled{true};

// Frames left that write every record, asked by readers on other threads,
// and whether the last frame's plays left any owed (see awaitRecords).
std::atomic<uint32_t> recordFramesLeft{0};
std::atomic<bool> recordsOwed{false};
// Readers come in runs (an edit reads each parameter it applies): the
// frames after a wait keep writing the records, so that the run's later
// reads find them current and do not wait a frame each.
constexpr uint32_t RECORD_FRAMES = 50;
// For the frame being played, on the thread that plays it.
thread_local bool framesPlayHere = false;
thread_local bool frameWritesRecords = false;
thread_local bool frameLeftOwed = false;

enum class BatchKind : uint8_t
{
    // A sequence on top whose fade has ended: its step of the chase.
    Sequence,
    // A level fading in on top: one point on the fade's path for all.
    Fading8,
    Fading16,
    // A level on top whose fade has ended: its target.
    Level8,
    Level16
};

// What members share. Elements of one cue build differ only in their
// parameter, offset and range; the colours of one chase differ also in their
// values, which their members keep, so that they play in one batch. A chase
// step does not depend on when its element started: its start and fade stay
// out of a Sequence key (the batch keeps when its members are all ready), so
// that the next loop's elements find the batch the last loop's left.
struct BatchKey
{
    // Laid out without padding, every byte set: keys compare as bytes.
    PlaybackBase *playback = nullptr;
    const int32_t *clock = nullptr;
    int32_t start = 0;
    int32_t fade = 0;
    int32_t cycle = 0;
    // How many values each of the sequence's channels has. The members keep
    // their channels' values where they lie: a cue's sequence is not edited
    // while its elements play (they point into it too).
    int32_t valueCount = 0;
    uint32_t width = 0;
    uint16_t word = 0;
    BatchKind kind = BatchKind::Sequence;
    uint8_t unused = 0;

    // Field by field, each load as wide as the store that wrote it: a key
    // is mostly compared just after it was built on the stack, and a load
    // across two narrower stores waits until both have left the store
    // buffer. (A copy of the whole key first became a string move.)
    inline __attribute__((always_inline)) bool operator==(const BatchKey &o) const
    {
        const uint64_t pointers = (uint64_t(reinterpret_cast<uintptr_t>(playback)) ^
                                   uint64_t(reinterpret_cast<uintptr_t>(o.playback))) |
                                  (uint64_t(reinterpret_cast<uintptr_t>(clock)) ^
                                   uint64_t(reinterpret_cast<uintptr_t>(o.clock)));
        const uint32_t words = uint32_t(start ^ o.start) | uint32_t(fade ^ o.fade) | uint32_t(cycle ^ o.cycle) |
                               uint32_t(valueCount ^ o.valueCount) | (width ^ o.width) | uint32_t(word ^ o.word) |
                               uint32_t(uint8_t(kind) ^ uint8_t(o.kind)) | uint32_t(unused ^ o.unused);
        return (pointers | words) == 0;
    }
};
static_assert(sizeof(BatchKey) == 40 && std::has_unique_object_representations_v<BatchKey>,
              "a key's bytes are its fields");

struct BatchKeyHash
{
    size_t operator()(const BatchKey &k) const
    {
        size_t h = std::hash<const void *>()(k.playback);
        for (uint64_t v : {uint64_t(k.kind), uint64_t(uint32_t(k.start)), uint64_t(uint32_t(k.fade)), uint64_t(k.word),
                           uint64_t(reinterpret_cast<uintptr_t>(k.clock)), uint64_t(uint32_t(k.cycle)),
                           uint64_t(uint32_t(k.valueCount)), uint64_t(k.width)})
            h = (h ^ size_t(v)) * 0x100000001b3ull;
        return h;
    }
};

using SequenceEl = SequencePlayEl<VideoTimer>;

} // namespace

class PlayBatch
{
public:
    explicit PlayBatch(const BatchKey &key) { rekey(key); }

    // Not before every member's element has started and ended its fade;
    // the walk alone plays what comes before.
    static int64_t readyTime(int32_t start, int32_t fade) { return int64_t(start) + std::max(fade, 0); }

    // The key of a sequence on top but its start and fade, which stay out
    // of it, from the element's own setup. False: no batch plays it.
    static bool sequenceKey(const SequenceEl &e, BatchKey &key)
    {
        const FxTimer &timer = e.m_timer;
        if (!e.m_sequence || !e.m_range || !timer.clock || timer.shape != FxTimer::Shape::Saw ||
            timer.variant != FxTimer::Variant::Plain || timer.limited || timer.cycleLength <= 0 ||
            timer.offset < 0 || timer.offset >= timer.cycleLength)
            return false;
        key.kind = BatchKind::Sequence;
        key.playback = e.playback();
        key.start = 0;
        key.fade = 0;
        key.clock = timer.clock;
        key.cycle = timer.cycleLength;
        key.valueCount = e.m_sequence->size();
        key.width = e.m_steps.width;
        return true;
    }
    // A level fading in on top, just inserted, joins its fade's batch: its
    // first walk would take the channel up from the level before, end the
    // released levels below and offer it (settleLevels does that before
    // the batch plays). The key, and what the fade goes between, that
    // walk's offer would find. False: the walk does it.
    static bool insertedLevelKey(const PlayParamBase &param, const PlayEl &top, BatchKey &key, int32_t &start,
                                 int32_t &target)
    {
        const bool wide = top.kind() == PlayEl::Ltp16Kind;
        const int32_t amplitude = wide ? static_cast<const LtpPlayEl<unsigned short> &>(top).fxAmplitude()
                                       : static_cast<const LtpPlayEl<unsigned char> &>(top).fxAmplitude();
        const int32_t t = top.playback()->time();
        if (top.state() != PlayEl::Playing || top.hasFlag(PlayEl::Initialised) ||
            top.hasFlag(PlayEl::HasText) || amplitude != 0 || top.fadeTime() <= 0 || t < top.startTime() ||
            int64_t(t) - top.startTime() >= top.fadeTime())
            return false;
        key.playback = top.playback();
        key.start = top.startTime();
        key.fade = top.fadeTime();
        // The state word the first walk leaves.
        uint8_t flags = PlayEl::Initialised | PlayEl::Active;
        if (param.previousOwner == top.playback())
            flags |= PlayEl::Continuation;
        key.word = uint16_t(top.stateWord() | unsigned(flags) << 8);
        key.kind = wide ? BatchKind::Fading16 : BatchKind::Fading8;
        // LtpPlayEl::takeChannel's start level.
        start = wide ? int32_t(uint16_t(param.previousValue)) : int32_t(uint8_t(param.previousValue));
        target = wide ? static_cast<const LtpPlayEl<unsigned short> &>(top).target()
                      : static_cast<const LtpPlayEl<unsigned char> &>(top).target();
        return true;
    }

    void addSequence(PlayParamBase &param, int64_t ready, const SequenceEl &e)
    {
        addSequence(param, ready, e.m_timer.offset, *e.m_range, e.m_steps, e.m_sequence->constData());
    }

    // An empty batch taken up for another key keeps its members' storage:
    // each cue change empties the last cue's batches and fills as many.
    void rekey(const BatchKey &key)
    {
        m_key = key;
        m_readyAt = INT64_MIN;
        m_emptyFrames = 0;
        m_cycle = uint32_t(key.cycle > 0 ? key.cycle : 1);
        m_byWidth = byFixed(std::max<uint32_t>(key.width, 1));
        // Steps this wide put every phase's step before the last value, so
        // neither index needs its bound.
        m_inside = uint64_t(key.width) * uint64_t(std::max(key.valueCount - 1, 0)) > 0xFFFF;
        m_lowestOffset = INT32_MAX;
        m_shapes.clear();
        m_lastShape = SHAPE_UNKNOWN;
        m_reuse.clear();
        m_reuseKeys.clear();
        m_reuseBits = 0;
        m_placeFailed = false;
        m_reuseOn = true;
        m_pending.clear();
        m_noticeLeft = 0;
        m_playedStamp = 0;
        m_levelsOwed = false;
        m_hasFresh = false;
        m_clearStamps = false;
        m_clearDue = 0;
    }

    const BatchKey &key() const { return m_key; }
    // An emptied chase batch stays under its key for a few frames: a loop's
    // end empties it, and the next loop's elements join it again shortly
    // after, its shapes and table of levels still in place.
    bool keptEmpty()
    {
        static constexpr uint32_t KEPT_FRAMES = 16;
        return m_key.kind == BatchKind::Sequence && ++m_emptyFrames < KEPT_FRAMES;
    }
    bool empty() const { return m_key.kind == BatchKind::Sequence ? m_sequences.empty() : m_levels.empty(); }
    // The parameters the batch plays.
    size_t channelCount() const
    {
        if (m_key.kind != BatchKind::Sequence)
            return m_levels.size();
        size_t n = 0;
        for (const SequenceMember &m : m_sequences)
            n += m.count;
        return n;
    }

    // The channels of one fixture element chase with one timing: they join
    // one after another and share a member, whose phase, step and share are
    // then worked out once for all of them.
    void addSequence(PlayParamBase &param, int64_t ready, int32_t offset, const ParamRange &range,
                     const SequenceSteps::Steps &steps, const qint32 *values)
    {
        m_readyAt = std::max(m_readyAt, ready);
        // A hold of the whole step never moves on: no remainder passes 0xFFFF.
        const uint16_t hold = uint16_t(std::min<uint32_t>(steps.hold, 0xFFFF));
        if (m_sequences.empty() || m_sequences.back().count == MEMBER_CHANNELS ||
            m_timings.back().timing.offset != offset || m_timings.back().timing.hold != hold) {
            m_sequences.emplace_back();
            MemberTiming &m = m_timings.emplace_back();
            // The offset's own share of the phase's quotient and remainder:
            // the frame adds the clock's and carries one where the
            // remainders reach the cycle. Within the cycle (offer checks),
            // the quotient fits.
            const int64_t n = int64_t(offset) * 65536;
            m.setPhase(uint16_t(n / m_cycle), uint32_t(m_cycle - n % m_cycle));
            m.timing.offset = offset;
            m.timing.hold = hold;
            // A chase's members mostly share one hold.
            if (hold != m_lastHold) {
                m_lastHold = hold;
                m_lastByRest = byFixed(0x10000u - hold);
            }
            m.byRest = m_lastByRest;
            m_lowestOffset = std::min(m_lowestOffset, offset);
        }
        SequenceMember &m = m_sequences.back();
        MemberTiming &t = m_timings.back();
        enrol(param, channelIndex(m_sequences.size() - 1, m.count));
        m.forgetShape(t);
        const uint32_t slot = m.count++;
        m.channels[slot] = SequenceChannel{&param, param.outputImage()};
        ChannelValues &c = t.channels[slot];
        c.values = values;
        mapRange(range, c.scale, c.bias);
        m.setChecked(slot, !(param.m_frameLinear && range.low <= range.high && range.high <= param.m_frameTop &&
                             (sameValuesWithinOne(slot, values) || valuesWithinOne(values))));
        m.setNarrow(slot, !param.m_frameSixteenBit && param.m_frameTop <= 0xFF && param.m_output <= 0xFF);
        m.setFresh(slot, true);
        m_hasFresh = true;
        m.keepDirect();
    }

    // At a loop's end: every chase member stays, on notice, its place and
    // its entry in the table of reused levels kept for the next pass.
    void putOnNotice()
    {
        if (m_key.kind != BatchKind::Sequence)
            return;
        for (const SequenceMember &m : m_sequences)
            for (uint32_t k = 0; k < m.count; ++k) {
                PlayParamBase &p = *m.channels[k].param;
                p.m_batchNotice = 1;
                p.m_pendingSlot = 0;
            }
        m_pending.clear();
        m_noticeLeft = uint32_t(channelCount());
        // As of the members that are taken up, as a join's.
        m_readyAt = INT64_MIN;
    }

    // The next pass's element on top of a member on notice: what the
    // member's join would keep of it must be what the member holds (the
    // key was compared), or it joins again. Taken up, it waits for its
    // first walk as a join's does.
    bool takeUp(PlayParamBase &param, int64_t ready, const SequenceEl &e)
    {
        const MemberTiming &m = m_timings[param.m_batchIndex / MEMBER_CHANNELS];
        const ChannelValues &c = m.channels[param.m_batchIndex % MEMBER_CHANNELS];
        uint32_t scale, bias;
        mapRange(*e.m_range, scale, bias);
        if (m.timing.offset != e.m_timer.offset || m.timing.hold != std::min<uint32_t>(e.m_steps.hold, 0xFFFF) ||
            c.values != e.m_sequence->constData() || c.scale != scale || c.bias != bias)
            return false;
        param.m_batchNotice = 0;
        --m_noticeLeft;
        m_readyAt = std::max(m_readyAt, ready);
        addPending(param);
        return true;
    }

    uint32_t noticeLeft() const { return m_noticeLeft; }
    // The members no element took up go, as they would have at the loop's
    // end. From the last back: a removal moves only members already passed.
    void dropUnconfirmed()
    {
        for (size_t i = m_sequences.size(); i-- > 0;)
            for (uint32_t k = m_sequences[i].count; k-- > 0;)
                if (m_sequences[i].channels[k].param->m_batchNotice)
                    removeChannel(i, k);
    }

    // What the level's fade goes between, read once: nothing but a walk or
    // a change to the list, which takes the member out first, moves them.
    void addLevel(PlayParamBase &param, int32_t start, int32_t target)
    {
        const bool curved = param.m_batchOutput;
        const int32_t span = target - start;
        enrol(param, m_levels.size(), curved);
        // keepAsBefore of the new last member, from what is at hand: a cue's
        // fixtures join one after another, each after one fading alike.
        bool asBefore = false, curvedAsBefore = false;
        if (!m_levels.empty()) {
            const LevelMember &before = m_levels.back();
            asBefore = before.start == start && before.span == span;
            curvedAsBefore =
                asBefore && curved && before.curved && before.param->m_dimmerCurve == param.m_dimmerCurve;
        }
        const bool narrow =
            curved && !param.m_frameSixteenBit && param.m_frameTop <= 0xFF && param.m_output <= 0xFF;
        m_levels.push_back(LevelMember{&param, param.outputImage(), start, asBefore, curved, curvedAsBefore, narrow,
                                       true, int32_t(span)});
        m_hasFresh = true;
    }
    void keepAsBefore(size_t i)
    {
        if (i >= m_levels.size())
            return;
        LevelMember &m = m_levels[i];
        m.asBefore = i > 0 && m_levels[i - 1].start == m.start && m_levels[i - 1].span == m.span;
        // A parameter's curve changes only outside its batch.
        m.curvedAsBefore = m.asBefore && m.curved && m_levels[i - 1].curved &&
                           m_levels[i - 1].param->m_dimmerCurve == m.param->m_dimmerCurve;
    }

    bool writesOutputOf(size_t index) const { return m_key.kind != BatchKind::Sequence && m_levels[index].curved; }

    // A member whose first walk is still to come: settle does its work on
    // the element before the batch first plays it.
    void addPending(PlayParamBase &param)
    {
        m_pending.push_back(&param);
        param.m_pendingSlot = uint32_t(m_pending.size());
    }

    // What the first walk of each pending member would do, but the level
    // the batch writes. Nothing between the build and this frame changed
    // their lists (a change takes a member out), so the walk would meet the
    // top first, with the channel as it is now.
    void settle()
    {
        if (m_key.kind != BatchKind::Sequence) {
            if (m_key.kind == BatchKind::Fading8)
                settleLevels<unsigned char>();
            else
                settleLevels<unsigned short>();
            return;
        }
        settleEach([this](PlayParamBase *p, int32_t t) {
            auto *e = static_cast<SequenceEl *>(p->m_elements.front().get());
            // Its time was moved back since the build: the walk waits.
            if (t < e->startTime()) {
                removeAt(p->m_batchIndex);
                return;
            }
            // Only the previous level is read: an owed record stays owed to
            // whoever reads it next, which the batch's next play answers.
            const uint16_t previous = owedPreviousValue(*p);
            p->fxSum = 0;
            p->waiting = nullptr;
            p->stackCount = 0;
            e->playFirstInBatch(*p, previous);
            // The copy the element's frame takes after its walk; the batch
            // keeps it as its members' frames do.
            p->previousOwner = p->owner;
            p->m_lastVisited = e;
            p->m_walkStopped = true;
        });
    }
    bool hasPending() const { return !m_pending.empty(); }
    // Each pending member that is still one, with the batch's time.
    template <typename Settle> inline __attribute__((always_inline)) void settleEach(Settle settle)
    {
        const int32_t t = m_key.playback->time();
        for (size_t i = 0; i < m_pending.size(); ++i) {
            PlayParamBase *p = m_pending[i];
            if (!p)
                continue;
            p->m_pendingSlot = 0;
            settle(p, t);
        }
        m_pending.clear();
    }

    // The first walk of a level fading in on top: it takes the channel up
    // (its level is the batch's to write), then meets the levels below
    // under an owner: a released one without an effect of its own ends, a
    // playing one without an effect gives up its Active flag and, once its
    // own fade is over, stops the walk. A member whose list or channel is
    // not of that shape any more leaves before anything is done: the walk
    // then does it all.
    template <typename T> void settleLevels()
    {
        settleEach([this](PlayParamBase *p, int32_t t) {
            const PlayParamBase::Elements &elements = p->m_elements;
            auto *e = static_cast<LtpPlayEl<T> *>(elements.front().get());
            const bool continuation = p->previousOwner == m_key.playback;
            const uint16_t word = uint16_t(
                e->stateWord() |
                unsigned(PlayEl::Initialised | PlayEl::Active | (continuation ? PlayEl::Continuation : 0))
                    << 8);
            bool walks = t < m_key.start || int64_t(t) - m_key.start >= m_key.fade || word != m_key.word ||
                         m_levels[p->m_batchIndex].start != int32_t(T(p->previousValue));
            size_t stop = elements.size();
            for (size_t k = 1; k < elements.size() && !walks; ++k) {
                const UnderOwner under = underOwner(*elements[k]);
                walks = under == UnderOwner::Walks;
                if (under == UnderOwner::Stops) {
                    stop = k;
                    break;
                }
            }
            if (walks) {
                removeAt(p->m_batchIndex);
                return;
            }
            p->fxSum = 0;
            p->waiting = nullptr;
            p->stackCount = 0;
            // LtpPlayEl::takeChannel, on top and without an effect.
            e->m_coverHalf = 0x8000;
            e->m_startLevel = T(p->previousValue);
            if (continuation)
                e->setFlag(PlayEl::Continuation);
            e->setFlag(PlayEl::Initialised);
            e->m_currentFx = 0;
            e->m_ownFx = 0;
            e->markOnStage();
            p->owner = m_key.playback;
            p->ownerElement = e;
            p->push(e);
            const size_t visited = std::min(stop, elements.size() - 1);
            for (size_t k = 1; k <= visited; ++k) {
                PlayEl &below = *elements[k];
                if (below.state() == PlayEl::Releasing) {
                    below.setState(PlayEl::Finished);
                } else if (below.state() == PlayEl::Playing) {
                    below.setFlag(PlayEl::Active, false);
                    if (k != stop)
                        p->push(&below);
                }
            }
            p->m_lastVisited = elements[visited].get();
            p->m_walkStopped = stop != elements.size();
            p->previousOwner = p->owner;
        });
    }
    enum class UnderOwner : uint8_t
    {
        // The walk goes on past it.
        Passes,
        // The walk ends at it.
        Stops,
        // Not played here.
        Walks
    };
    // What the walk does at a level below an owner, when it is one of those
    // settleLevels plays (LtpPlayEl's refreshReleasing, playFrame).
    static UnderOwner underOwner(const PlayEl &e)
    {
        const bool wide = e.kind() == PlayEl::Ltp16Kind;
        if (!wide && e.kind() != PlayEl::Ltp8Kind)
            return UnderOwner::Walks;
        switch (e.state()) {
        case PlayEl::Finished:
            return UnderOwner::Passes;
        case PlayEl::Releasing: {
            const int32_t own = wide ? static_cast<const LtpPlayEl<unsigned short> &>(e).m_ownFx
                                     : static_cast<const LtpPlayEl<unsigned char> &>(e).m_ownFx;
            return own <= 1 ? UnderOwner::Passes : UnderOwner::Walks;
        }
        case PlayEl::Playing: {
            const int32_t amplitude = wide ? static_cast<const LtpPlayEl<unsigned short> &>(e).m_fxAmplitude
                                           : static_cast<const LtpPlayEl<unsigned char> &>(e).m_fxAmplitude;
            if (amplitude != 0)
                return UnderOwner::Walks;
            return e.fadeTime() == 0 ? UnderOwner::Stops : UnderOwner::Passes;
        }
        default:
            return UnderOwner::Walks;
        }
    }

    void removeAt(size_t i)
    {
        if (m_key.kind == BatchKind::Sequence)
            removeChannel(i / MEMBER_CHANNELS, i % MEMBER_CHANNELS);
        else
            removeLevel(i);
    }

    void dissolve()
    {
        if (m_key.kind == BatchKind::Sequence) {
            while (!m_sequences.empty())
                removeChannel(m_sequences.size() - 1, 0);
        } else {
            while (!m_levels.empty())
                removeLevel(m_levels.size() - 1);
        }
        m_pending.clear();
    }

    // Every member out at once, as each would leave one after another: a
    // whole cue's release pays no swaps into the places left.
    void releaseMembers()
    {
        for (const SequenceMember &m : m_sequences)
            for (uint32_t k = 0; k < m.count; ++k)
                release(*m.channels[k].param);
        for (const LevelMember &m : m_levels)
            release(*m.param);
        if (!m_sequences.empty()) {
            m_readyAt = INT64_MIN;
            m_lowestOffset = INT32_MAX;
        }
        m_sequences.clear();
        m_timings.clear();
        m_levels.clear();
        m_pending.clear();
    }

    // The chase's direct members were played without their records: what
    // bringUp needs to write them as this play would have, and the stamps
    // that must not outlive it.
    void playedDirect(uint8_t stamp)
    {
        m_playedStamp = stamp;
        m_playedClock = *m_key.clock;
        // Two stamps a frame: one left now comes round again in 127 frames.
        static constexpr uint64_t CLEAR_FRAMES = 32;
        if (m_clearStamps && m_clearDue == 0)
            m_clearDue = m_frame + CLEAR_FRAMES;
        const bool clear = m_clearDue != 0 && m_frame >= m_clearDue;
        if (!m_hasFresh && !clear)
            return;
        for (SequenceMember &m : m_sequences) {
            m.checkedSlots &= 0xFu;
            if (clear && m.direct)
                for (uint32_t k = 0; k < m.count; ++k)
                    m.channels[k].param->m_batchFrame = 0;
        }
        m_hasFresh = false;
        if (clear) {
            m_clearStamps = false;
            m_clearDue = 0;
        }
    }

    // A level batch played. owed: its curved members' records were left to
    // bringUp, from the fade's point s; otherwise every member holds this
    // play's stamp, which must not outlive the plays that owe records.
    void playedLevels(uint8_t stamp, int64_t s, bool owed)
    {
        m_playedStamp = stamp;
        m_playedPath = s;
        m_levelsOwed = owed;
        ++m_frame;
        static constexpr uint64_t CLEAR_FRAMES = 32;
        if (!owed)
            m_clearStamps = true;
        else if (m_clearStamps && m_clearDue == 0)
            m_clearDue = m_frame + CLEAR_FRAMES;
        const bool clear = owed && m_clearDue != 0 && m_frame >= m_clearDue;
        if (!m_hasFresh && !clear)
            return;
        for (LevelMember &m : m_levels) {
            m.fresh = false;
            if (clear && m.curved) {
                m.param->m_batchFrame = 0;
                m.param->m_outputFrame = 0;
            }
        }
        m_hasFresh = false;
        if (clear) {
            m_clearStamps = false;
            m_clearDue = 0;
        }
    }

    // After playedDirect, while a reader on another thread waits: every
    // direct member's record as this play would have stored it.
    void bringUpAll()
    {
        for (const SequenceMember &m : m_sequences)
            if (m.direct)
                for (uint32_t k = 0; k < m.count; ++k)
                    bringUp(*m.channels[k].param);
    }

    // A member's record as the batch's last play would have written it,
    // where that play left it owed.
    void bringUp(PlayParamBase &param)
    {
        if (m_key.kind == BatchKind::Sequence)
            bringUpChannel(param);
        else
            bringUpLevel(param);
    }

    // A curved member of a fade played with the frame's curve steps: its
    // levels from the fade's point at that play, its output from the image
    // that play wrote (the steps were the frame's), stamps and no refusal,
    // in the play's own stores.
    void bringUpLevel(PlayParamBase &param)
    {
        if (!m_levelsOwed || param.m_batchFrame == m_playedStamp)
            return;
        const LevelMember &m = m_levels[param.m_batchIndex];
        if (!m.curved || m.fresh)
            return;
        const int64_t max = m_key.kind == BatchKind::Fading8 ? 0xFF : 0xFFFF;
        const int64_t level = (int64_t(m.span) * m_playedPath + 0x8000) / 65536 + m.start;
        const uint64_t output = uint64_t(m.image[0] | m.image[PlayParamBase::IMAGE_PLANE] << 8) * 0x10001u;
        finishCurved(param, true, levelsWord(uint16_t(std::clamp<int64_t>(level, 0, max))),
                     output | stampWord(m_playedStamp) | uint64_t(m_playedStamp) << 48);
        m_clearStamps = true;
    }

    // A direct member's record (levels, output, published value, stamp) as
    // the batch's last play would have written it; the notice and what
    // else was set since stay.
    void bringUpChannel(PlayParamBase &param)
    {
        if (m_playedStamp == 0 || param.m_batchFrame == m_playedStamp)
            return;
        const size_t member = param.m_batchIndex / MEMBER_CHANNELS;
        const uint32_t slot = param.m_batchIndex % MEMBER_CHANNELS;
        if (m_sequences[member].fresh(slot))
            return;
        // The division itself: the same step as either of the loop's paths.
        const Step step = stepOf<false, true>(m_timings[member], 0, int64_t(m_playedClock) * 65536);
        const uint64_t levels = levelsWord(channelLevel(m_timings[member].channels[slot], step));
        param.m_levelsWord = levels;
        param.m_outputWord = uint32_t(levels);
        param.m_batchFrame = m_playedStamp;
        m_clearStamps = true;
    }

    // The previous level bringUpChannel would write, without its stores:
    // the last play wrote an owed channel's level, as a direct one, to its
    // image alone (a narrow one's second byte stays 0).
    uint16_t owedPreviousValue(const PlayParamBase &param) const
    {
        if (m_playedStamp == 0 || param.m_batchFrame == m_playedStamp)
            return param.previousValue;
        const SequenceMember &m = m_sequences[param.m_batchIndex / MEMBER_CHANNELS];
        const uint32_t slot = param.m_batchIndex % MEMBER_CHANNELS;
        if (m.fresh(slot))
            return param.previousValue;
        const uint8_t *image = m.channels[slot].image;
        return uint16_t(image[0] | image[PlayParamBase::IMAGE_PLANE] << 8);
    }

    // False when the shared timing no longer gives the batch's shape: the
    // members walk this frame.
    // A member's element changes only through its parameter (a walk, a
    // release, a list change), which takes the member out first.
    // steps: the frame's 8-bit curve steps by curve, or null: then no
    // member's output is written through them.
    bool play(uint8_t stamp, const uint8_t *const *steps)
    {
        m_stamp = stamp;
        const int32_t t = m_key.playback->time();
        bool played = false;
        switch (m_key.kind) {
        case BatchKind::Sequence:
            if (t < m_readyAt)
                return false;
            played = playSequences();
            if (played) {
                playedDirect(stamp);
                if (__builtin_expect(frameWritesRecords, 0))
                    bringUpAll();
                else
                    frameLeftOwed = true;
            }
            break;
        case BatchKind::Fading8:
        case BatchKind::Fading16: {
            if (t < m_key.start)
                return false;
            const int64_t elapsed = int64_t(t) - m_key.start;
            if (elapsed >= m_key.fade)
                return false;
            const int64_t s = PlayElTables::pathValue(m_key.word & 0xF, uint32_t((elapsed << 16) / m_key.fade));
            // Through the curve steps, the drivers are the frame's only
            // readers of a curved member: its record is written when read.
            const bool owed = steps && !__builtin_expect(frameWritesRecords, 0);
            if (m_key.kind == BatchKind::Fading8)
                played = owed    ? playLevels<0xFF, true, true, true>(s, steps)
                         : steps ? playLevels<0xFF, true, true>(s, steps)
                                 : playLevels<0xFF, true, false>(s, steps);
            else
                played = owed    ? playLevels<0xFFFF, true, true, true>(s, steps)
                         : steps ? playLevels<0xFFFF, true, true>(s, steps)
                                 : playLevels<0xFFFF, true, false>(s, steps);
            if (played) {
                playedLevels(m_stamp, s, owed);
                frameLeftOwed |= owed;
            }
            break;
        }
        case BatchKind::Level8:
        case BatchKind::Level16:
            if (t < m_key.start)
                return false;
            played = steps ? playLevels<0xFFFF, false, true>(0, steps) : playLevels<0xFFFF, false, false>(0, steps);
            if (played)
                playedLevels(m_stamp, 0, false);
            break;
        }
        if (played)
            m_key.playback->setOnStageNow(true);
        return true;
    }

private:
    // RGBW and CMY fixtures fit one member; a wider element takes more.
    static constexpr uint32_t MEMBER_CHANNELS = 4;
    static constexpr uint16_t SHAPE_UNKNOWN = 0xFFFF;
    static constexpr uint8_t NARROW_DIRECT = 8;
    // The table's first entry is never written, so that a member not yet
    // placed misses there without a test of its own.
    static constexpr uint32_t REUSE_UNKNOWN = 0;

    // What a member's phase and share come from, and the shape of its
    // channels: one word, its entry's key.
    struct Timing
    {
        int32_t offset = 0;
        uint16_t hold = 0;
        uint16_t shape = SHAPE_UNKNOWN;

        uint64_t word() const
        {
            uint64_t w;
            std::memcpy(&w, this, sizeof w);
            return w;
        }
    };
    static_assert(sizeof(Timing) == 8);

    // Where a channel's levels are written.
    struct SequenceChannel
    {
        PlayParamBase *param;
        // The parameter's output image, written with its output.
        uint8_t *image;
    };
    // What the levels of a channel are worked out from. The range's
    // constants are taken at join: a fixture update that rewrites the
    // description takes the channel out first.
    struct ChannelValues
    {
        const qint32 *values;
        uint32_t scale;
        uint32_t bias;
    };
    // What a member's levels are worked out from, beside its member at the
    // same index: a frame that reuses the levels of the member's timing
    // reads only the member.
    struct MemberTiming
    {
        // The channels are written as they join: not zeroed first.
        MemberTiming() {}

        uint64_t byRest;
        Timing timing;
        // The offset's quotient above, 2^32 less where its remainder
        // carries below: one add to the clock's word (quotient above,
        // remainder below) gives the phase in its high half, the carry
        // included, so the loop keeps one register for the clock.
        uint64_t phaseWord;
        std::array<ChannelValues, MEMBER_CHANNELS> channels;

        // A remainder of carryAt or more carries one into the phase; carryAt
        // lies in 1..cycle.
        void setPhase(uint16_t phase, uint32_t carryAt)
        {
            phaseWord = uint64_t(phase) << 32 | uint32_t(-carryAt);
        }
        uint16_t phase() const { return uint16_t(phaseWord >> 32); }
        uint32_t carryAt() const { return uint32_t(-uint32_t(phaseWord)); }
    };
    // One timing of a chase: what differs from its neighbours, in member
    // order, so that a frame reads these and writes the parameters.
    struct SequenceMember
    {
        // The channels are written as they join: not zeroed first.
        SequenceMember() {}

        // Where this frame's levels of its timing are kept: the entry's
        // byte offset in the table, which the loop adds without scaling.
        uint32_t reuseSlot = REUSE_UNKNOWN;
        uint8_t count = 0;
        // By slot: the channel's level may not be its output (see
        // setChecked). None: the member writes its levels as outputs.
        uint8_t checkedSlots = 0;
        // By slot: the channel's output never reaches a second byte (see
        // setNarrow).
        uint8_t narrowSlots = 0;
        // The count, when no slot is checked, with NARROW_DIRECT when every
        // slot is narrow; 0 otherwise.
        uint8_t direct = 0;
        std::array<SequenceChannel, MEMBER_CHANNELS> channels;

        void forgetShape(MemberTiming &t)
        {
            t.timing.shape = SHAPE_UNKNOWN;
            reuseSlot = REUSE_UNKNOWN;
        }
        // A linear channel whose values and range keep its level within its
        // top needs neither test. Range and top are the join's: an update
        // takes the channel out first. One made non-linear since has its
        // output worked out by its element's frame, which then leaves the
        // linear path.
        void setChecked(uint32_t slot, bool checked)
        {
            checkedSlots = uint8_t((checkedSlots & ~(1u << slot)) | uint32_t(checked) << slot);
        }
        // By slot, in the upper half of checkedSlots: the channel joined
        // after the batch's last play, so its parameter holds its walk's
        // record, not one the batch owes it.
        bool checked(uint32_t slot) const { return (checkedSlots >> slot) & 1u; }
        bool fresh(uint32_t slot) const { return (checkedSlots >> (slot + MEMBER_CHANNELS)) & 1u; }
        void setFresh(uint32_t slot, bool fresh)
        {
            const uint32_t bit = 1u << (slot + MEMBER_CHANNELS);
            checkedSlots = uint8_t((checkedSlots & ~bit) | (fresh ? bit : 0u));
        }
        // An 8-bit channel's output stays within its top, which is within a
        // byte, wherever it is written: the output image's second byte is
        // 0 before the join and stays 0, so a direct write leaves it be.
        // (No cell of an 8-bit channel reads that byte either.)
        void setNarrow(uint32_t slot, bool narrow)
        {
            narrowSlots = uint8_t((narrowSlots & ~(1u << slot)) | uint32_t(narrow) << slot);
        }
        void keepDirect()
        {
            const bool narrow = count != 0 && narrowSlots == (1u << count) - 1u;
            direct = (checkedSlots & 0xFu) == 0 ? uint8_t(count | (narrow ? NARROW_DIRECT : 0)) : 0;
        }
    };
    // What a member's levels depend on besides its timing: members of one
    // timing and one shape (the pixels of a chase that share a phase) get
    // the same levels, worked out once a frame.
    struct ChannelShape
    {
        uint32_t count;
        std::array<const qint32 *, MEMBER_CHANNELS> values;
        std::array<uint32_t, MEMBER_CHANNELS> scale;
        std::array<uint32_t, MEMBER_CHANNELS> bias;
        bool operator==(const ChannelShape &o) const
        {
            return count == o.count && values == o.values && scale == o.scale && bias == o.bias;
        }
        // The member's channels have this shape.
        bool holds(const SequenceMember &m, const MemberTiming &t) const
        {
            if (m.count != count)
                return false;
            for (uint32_t k = 0; k < count; ++k) {
                const ChannelValues &c = t.channels[k];
                if (c.values != values[k] || c.scale != scale[k] || c.bias != bias[k])
                    return false;
            }
            return true;
        }
    };
    // What a direct channel's parameter holds after the batch's frame, from
    // its levels on: the levels, the output and what was published of it
    // (the level), the stamp, and a member's refusal (none).
    struct ChannelWrite
    {
        uint64_t levels;
        uint64_t rest;
    };
    static_assert(sizeof(ChannelWrite) == 16 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    // This frame's writes of one timing and shape, under the frame: each
    // timing and shape has an entry of its own, so that one compare tells.
    // Never written: 0, which no frame is.
    struct Reused
    {
        uint64_t tag = 0;
        alignas(16) std::array<ChannelWrite, MEMBER_CHANNELS> writes{};
    };
    // Past this many shapes a member's levels are always worked out.
    static constexpr size_t MAX_SHAPES = 31;
    // The table has room for twice the members, up to this many bits.
    static constexpr uint32_t MAX_REUSE_BITS = 10;
    // Entries before the claimed ones: the unplaced member's and the one's
    // that shares none.
    static constexpr uint32_t REUSE_RESERVED = 2;
    static constexpr uint32_t REUSE_UNSHARED = 1;
    // How far a timing looks for its entry, or a free one, past its hash.
    static constexpr uint32_t MAX_PROBES = 8;
    // A claimed entry's key: a known shape keeps the shape field's top bit
    // clear, so that no key is 0, a free entry's.
    static uint64_t reuseKey(const Timing &timing) { return timing.word() | uint64_t(1) << 63; }
    struct LevelMember
    {
        PlayParamBase *param;
        // The parameter's output image, written with its output.
        uint8_t *image;
        int32_t start;
        // Fades as the member before it: its level is that one's. Never
        // the first's.
        bool asBefore;
        // The batch writes the output through the frame's 8-bit curve
        // steps (the parameter's m_batchOutput, which it leaves to change).
        bool curved;
        // Of a fade: as before, with the one before's curve, so its output.
        bool curvedAsBefore;
        // Curved and 8-bit: the output image's second byte is 0 and stays
        // 0 (as a chase member's, see setNarrow), so only the first is
        // written.
        bool narrow;
        // Joined after the batch's last play: its parameter holds its walk's
        // record, not one the batch owes it.
        bool fresh;
        // Levels lie within 16 bits, so their difference within 32.
        int32_t span;
    };
    static_assert(sizeof(LevelMember) == 32);

    static uint32_t channelIndex(size_t member, uint32_t slot) { return uint32_t(member * MEMBER_CHANNELS + slot); }
    MemberTiming &timingOf(const SequenceMember &m) { return m_timings[size_t(&m - m_sequences.data())]; }

    // The range mapping with the inversion folded in. Only the output's 16
    // bits are kept, so the sum can wrap at 32 bits.
    static void mapRange(const ParamRange &range, uint32_t &scale, uint32_t &bias)
    {
        const int64_t span = int64_t(range.high) - range.low;
        const bool inverted = range.flags & ParamRange::Inverted;
        scale = uint32_t(inverted ? -span : span);
        bias = uint32_t(0x8000 + (int64_t(inverted ? range.high : range.low) << 16));
    }

    // writesOutput: the batch writes the parameter's output with its level.
    void enrol(PlayParamBase &param, size_t index, bool writesOutput = false)
    {
        m_emptyFrames = 0;
        // A join can only make its element whole: it was not, while the
        // parameter was outside.
        if (BatchTally *tally = param.m_tally) {
            if (param.m_tallyIntensity) {
                tally->intensityWritten = writesOutput;
                if (writesOutput)
                    tally->keep();
            } else if (--tally->unbatchedPlain == 0) {
                tally->keep();
            }
        }
        param.m_batch = this;
        param.m_batchIndex = uint32_t(index);
        param.m_batchFrame = 0;
        param.m_outputFrame = 0;
    }

    void release(PlayParamBase &param)
    {
        bringUp(param);
        if (param.m_batchNotice) {
            param.m_batchNotice = 0;
            --m_noticeLeft;
        }
        if (BatchTally *tally = param.m_tally) {
            if (param.m_tallyIntensity)
                tally->intensityWritten = false;
            else
                ++tally->unbatchedPlain;
            tally->lose();
        }
        param.m_batch = nullptr;
        param.m_batchFrame = 0;
        param.m_outputFrame = 0;
        if (param.m_pendingSlot) {
            m_pending[param.m_pendingSlot - 1] = nullptr;
            param.m_pendingSlot = 0;
        }
    }

    void removeLevel(size_t i)
    {
        release(*m_levels[i].param);
        if (i + 1 != m_levels.size()) {
            m_levels[i] = m_levels.back();
            m_levels[i].param->m_batchIndex = uint32_t(i);
        }
        m_levels.pop_back();
        // The member in its place and the one after it have another before
        // them.
        keepAsBefore(i);
        keepAsBefore(i + 1);
    }

    // The member's last channel takes the slot; an emptied member's place
    // goes to the last member.
    void removeChannel(size_t member, uint32_t slot)
    {
        SequenceMember &m = m_sequences[member];
        MemberTiming &t = m_timings[member];
        release(*m.channels[slot].param);
        m.forgetShape(t);
        const uint32_t last = m.count - 1u;
        if (slot != last) {
            m.channels[slot] = m.channels[last];
            t.channels[slot] = t.channels[last];
            m.channels[slot].param->m_batchIndex = channelIndex(member, slot);
            m.setChecked(slot, m.checked(last));
            m.setFresh(slot, m.fresh(last));
            m.setNarrow(slot, (m.narrowSlots >> last) & 1u);
        }
        m.setChecked(last, false);
        m.setNarrow(last, false);
        m.setFresh(last, false);
        // The member may have turned direct: its channels' stamps, written
        // with their levels, must not outlive the next play.
        m_clearStamps = true;
        --m.count;
        m.keepDirect();
        if (m.count != 0)
            return;
        if (member + 1 != m_sequences.size()) {
            m = m_sequences.back();
            t = m_timings.back();
            for (uint32_t k = 0; k < m.count; ++k)
                m.channels[k].param->m_batchIndex = channelIndex(member, k);
        }
        m_sequences.pop_back();
        m_timings.pop_back();
        if (m_sequences.empty()) {
            m_readyAt = INT64_MIN;
            m_lowestOffset = INT32_MAX;
        }
    }

    // A level in each of the four walk levels' places; its low half is the
    // output word of a level under the top.
    static uint64_t levelsWord(uint16_t level) { return uint64_t(level) * 0x0001000100010001ull; }
    static uint32_t outputWord(const PlayParamBase &p, uint64_t levels)
    {
        const uint16_t level = uint16_t(levels);
        if (__builtin_expect(level <= p.m_frameTop, 1))
            return uint32_t(levels);
        return uint32_t(p.m_frameTop) * 0x10001u;
    }

    // From 0 to 0x10000, any step's level between two of these, mapped into
    // a 16-bit range, lies within the range and its 32-bit sum
    // does not wrap. A long sequence is not searched at each join.
    bool valuesWithinOne(const qint32 *values) const
    {
        static constexpr int32_t MAX_CHECKED = 64;
        if (m_key.valueCount > MAX_CHECKED)
            return false;
        uint32_t outside = 0;
        for (int32_t i = 0; i < m_key.valueCount; ++i)
            outside |= uint32_t(uint32_t(values[i]) > 0x10000u);
        return outside == 0;
    }

    // The member before the last, still in the batch, was not checked in
    // this slot with these values: they were searched at its join, and a
    // cue's sequence is not edited while its elements play.
    bool sameValuesWithinOne(uint32_t slot, const qint32 *values) const
    {
        if (m_sequences.size() < 2)
            return false;
        const size_t at = m_sequences.size() - 2;
        const SequenceMember &before = m_sequences[at];
        return slot < before.count && m_timings[at].channels[slot].values == values &&
               !before.checked(slot);
    }

    // The stamp's place in a ChannelWrite's second word.
    static uint64_t stampWord(uint8_t stamp) { return uint64_t(stamp) << 32; }
    static ChannelWrite channelWrite(uint64_t levels, uint64_t stampWord)
    {
        return ChannelWrite{levels, uint64_t(uint32_t(levels)) | stampWord};
    }

    // A direct channel's level is its output: no clamp, no linear test.
    static inline __attribute__((always_inline)) void finishDirect(PlayParamBase &p, const ChannelWrite &w)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static constexpr size_t AT = offsetof(PlayParamBase, m_levelsWord);
        static_assert(offsetof(PlayParamBase, m_outputWord) == AT + 8 &&
                          offsetof(PlayParamBase, m_batchFrame) == AT + 12 &&
                          offsetof(PlayParamBase, m_batchRefused) == AT + 13 &&
                          offsetof(PlayParamBase, m_outputFrame) == AT + 14 &&
                          offsetof(PlayParamBase, m_batchNotice) == AT + 15 && sizeof(PlayParamBase::m_batchNotice) == 1,
                      "a direct channel's write is one block");
#pragma GCC diagnostic pop
        std::memcpy(reinterpret_cast<char *>(&p) + AT, &w, sizeof w);
    }

    // The walk state the member's walk would leave, with the previous-frame
    // copies the steady frame would take of it, and the output where it is
    // the level under the top: that frame then only takes the flag.
    static inline __attribute__((always_inline)) void finish(PlayParamBase &p, uint64_t levels, uint8_t stamp)
    {
        p.m_levelsWord = levels;
        if (p.m_frameLinear)
            p.m_outputWord = outputWord(p, levels);
        p.m_batchFrame = stamp;
    }

    // A curved level's walk state (a fade's levels, or the walk's) and its
    // output word, the output's copy, stamp, no refusal and output frame in
    // one store.
    static inline __attribute__((always_inline)) void finishCurved(PlayParamBase &p, bool levels, uint64_t word,
                                                                   uint64_t output)
    {
        if (levels)
            p.m_levelsWord = word;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static constexpr size_t AT = offsetof(PlayParamBase, m_outputWord);
#pragma GCC diagnostic pop
        std::memcpy(reinterpret_cast<char *>(&p) + AT, &output, sizeof output);
    }

    static inline __attribute__((always_inline)) void mirrorCurved(const LevelMember &m, uint16_t output)
    {
        if (__builtin_expect(m.narrow, 1))
            m.image[0] = uint8_t(output);
        else
            PlayParamBase::mirrorOutput(m.image, output);
    }

    // Unrolled: the channel loop's own count and compares were as many
    // instructions as a channel's writes. Each channel is its own parameter,
    // so the order of the writes does not matter. A count outside 1..4 is
    // the other's. Narrow: every channel is (see setNarrow).
    template <bool Direct, bool Narrow, typename Write, typename Other>
    static inline __attribute__((always_inline)) void finishChannels(const SequenceMember &m, uint32_t count,
                                                                     Write level, uint8_t stamp, Other other)
    {
        static_assert(MEMBER_CHANNELS == 4);
        const SequenceChannel *const c = m.channels.data();
        const auto write = [stamp](const SequenceChannel &channel, const ChannelWrite &w) {
            PlayParamBase &p = *channel.param;
            if constexpr (Direct) {
                // The parameter's record is written when something reads it
                // (bringUp): the frame's readers are the drivers, which read
                // the image only.
                (void)p;
                if constexpr (Narrow)
                    channel.image[0] = uint8_t(w.rest);
                else
                    PlayParamBase::mirrorOutput(channel.image, uint16_t(w.rest));
            } else {
                finish(p, w.levels, stamp);
                PlayParamBase::mirrorOutput(channel.image, p.m_output);
            }
        };
        switch (count) {
        case 4:
            write(c[3], level(3));
            [[fallthrough]];
        case 3:
            write(c[2], level(2));
            [[fallthrough]];
        case 2:
            write(c[1], level(1));
            [[fallthrough]];
        case 1:
            write(c[0], level(0));
            break;
        default:
            other();
            break;
        }
    }
    // One test and one switch for all three: a checked member's direct
    // count is 0, a narrow one's has NARROW_DIRECT set. (One switch of eight
    // cases became a table jump, dearer than the test.)
    template <typename Write>
    static inline __attribute__((always_inline)) void finishMember(const SequenceMember &m, Write level,
                                                                   uint8_t stamp)
    {
        if (m.direct & NARROW_DIRECT)
            finishChannels<true, true>(m, m.direct & ~NARROW_DIRECT, level, stamp, [] {});
        else
            finishChannels<true, false>(m, m.direct, level, stamp,
                                        [&] { finishChannels<false, false>(m, m.count, level, stamp, [] {}); });
    }

    // (x << 16) / divisor, for x below 0x10000 and a divisor of at most
    // 0x10000, is exactly x * byFixed(divisor) >> 32: one 64-bit multiply.
    static uint64_t byFixed(uint32_t divisor) { return (uint64_t(1) << 48) / divisor + 1; }

    // The member's offset times 65536, from its quotient and remainder: an
    // offset within the cycle has a quotient below 0x10000.
    static int64_t offsetShare(const MemberTiming &m, int64_t cycle)
    {
        return int64_t(m.phase()) * cycle + (cycle - int64_t(m.carryAt()));
    }

    // The element's timer and steps, as its frame reads them. The plain saw
    // a member's timer is reads nothing its frame leaves behind, so the
    // batch writes nothing to the element.
    bool playSequences()
    {
        if (m_sequences.empty())
            return false;
        const int32_t clock = *m_key.clock;
        // The walk divides with truncation: where a dividend is negative
        // the members take the division itself.
        const bool positive = int64_t(clock) + m_lowestOffset >= 0;
        const bool reuse = beginReuse();
        if (m_inside)
            return positive ? playSequencesOf<true, false>(clock, reuse) : playSequencesOf<false, false>(clock, reuse);
        return positive ? playSequencesOf<true, true>(clock, reuse) : playSequencesOf<false, true>(clock, reuse);
    }

    template <bool Positive, bool Bounded> bool playSequencesOf(int32_t clock, bool reuse)
    {
        return reuse ? playSequences<Positive, Bounded, true>(clock) : playSequences<Positive, Bounded, false>(clock);
    }

    // Whether this frame looks its members' levels up. Every so often a
    // batch whose timings did not repeat tries again.
    bool beginReuse()
    {
        ++m_frame;
        const bool reuse = m_reuseOn || (m_frame & 63) == 0;
        if (reuse)
            sizeReuse();
        return reuse;
    }

    // The member's shape and its place in the table of reused levels.
    __attribute__((noinline)) void placeReuse(SequenceMember &member)
    {
        MemberTiming &m = timingOf(member);
        const uint16_t shape = shapeOf(member, m);
        // Without a shape, or an entry of its own, the member takes the
        // unshared entry, whose tag no frame leaves set: it misses there.
        member.reuseSlot = REUSE_UNSHARED * sizeof(Reused);
        if (shape == SHAPE_UNKNOWN)
            return;
        m.timing.shape = shape;
        // Open addressing: the first entry past the hash that holds the
        // timing's key or none. Left members' keys stay until the table is
        // laid out again.
        const uint64_t key = reuseKey(m.timing);
        const uint32_t h =
            uint32_t(m.timing.offset) * 0x9E3779B1u ^ (uint32_t(m.timing.hold) << 16 | shape) * 0x85EBCA6Bu;
        const uint32_t mask = (1u << m_reuseBits) - 1;
        for (uint32_t probe = 0, at = h >> (32 - m_reuseBits); probe < MAX_PROBES; ++probe, at = (at + 1) & mask) {
            uint64_t &claimed = m_reuseKeys[REUSE_RESERVED + at];
            if (claimed == 0)
                claimed = key;
            else if (claimed != key)
                continue;
            member.reuseSlot = uint32_t((REUSE_RESERVED + at) * sizeof(Reused));
            return;
        }
        // Its levels are worked out each frame until the table is laid out
        // again.
        m.timing.shape = SHAPE_UNKNOWN;
        m_placeFailed = true;
    }

    uint16_t shapeOf(const SequenceMember &m, const MemberTiming &t)
    {
        // The members of a cue build join in chase order with one shape
        // mostly: the last one found answers without a search.
        if (m_lastShape < m_shapes.size() && m_shapes[m_lastShape].holds(m, t))
            return m_lastShape;
        ChannelShape shape{};
        shape.count = m.count;
        for (uint32_t k = 0; k < m.count; ++k) {
            shape.values[k] = t.channels[k].values;
            shape.scale[k] = t.channels[k].scale;
            shape.bias[k] = t.channels[k].bias;
        }
        for (size_t i = 0; i < m_shapes.size(); ++i)
            if (m_shapes[i] == shape)
                return m_lastShape = uint16_t(i);
        if (m_shapes.size() == MAX_SHAPES)
            return SHAPE_UNKNOWN;
        m_shapes.push_back(shape);
        return m_lastShape = uint16_t(m_shapes.size() - 1);
    }

    // The step's two values, as byte offsets into a channel's values, and
    // the share of the way between them. In bytes: the loop then keeps one
    // offset for both where the second is the next value.
    struct Step
    {
        uint64_t i = 0;
        uint64_t j = 0;
        int64_t share = 0;
    };

    // SequenceSteps's level between the step's two values, mapped into the
    // channel's range.
    static uint16_t channelLevel(const ChannelValues &c, const Step &step)
    {
        const char *const values = reinterpret_cast<const char *>(c.values);
        int32_t fromValue, toValue;
        std::memcpy(&fromValue, values + step.i, sizeof fromValue);
        std::memcpy(&toValue, values + step.j, sizeof toValue);
        const int64_t from = fromValue, to = toValue;
        const int32_t s = int32_t(from + ((step.share * (to - from) + 0x8000) >> 16));
        return uint16_t((uint32_t(s) * c.scale + c.bias) >> 16);
    }

    // Out of line: one instance per shape of the loop.
    template <bool Positive, bool Bounded, bool Reuse>
    __attribute__((noinline)) bool playSequences(int32_t clock)
    {
        const int64_t cycle = m_cycle;
        // The clock's share of every member's phase, floored.
        const int64_t n = int64_t(clock) * 65536;
        int64_t clockQuotient = n / cycle, clockRest = n % cycle;
        if (clockRest < 0) {
            clockQuotient -= 1;
            clockRest += cycle;
        }
        const uint64_t clockWord = uint64_t(clockQuotient) << 32 | uint32_t(clockRest);
        [[maybe_unused]] Reused *const table = m_reuse.data();
        [[maybe_unused]] const uint64_t tag = m_frame;
        if constexpr (Reuse)
            m_missed = 0;
        const uint8_t stamp = m_stamp;
        const uint64_t stamped = stampWord(stamp);
        // In a register: the compiler spreads a constant multiplier into
        // six shifts and adds a channel.
        uint64_t spread = levelsWord(1);
        asm("" : "+r"(spread));
        SequenceMember *m = m_sequences.data();
        SequenceMember *const end = m + m_sequences.size();
        // In step with m: its index would take a division on every miss.
        const MemberTiming *t = m_timings.data();
        while (m != end) {
            if constexpr (Reuse) {
                Reused *const entry =
                    reinterpret_cast<Reused *>(reinterpret_cast<char *>(table) + m->reuseSlot);
                if (__builtin_expect(entry->tag == tag, 1)) {
                    // Read where they lie: nothing writes the table before
                    // this member's channels are played. A finish of its
                    // own: the entry's offsets fold into the loads.
                    finishMember(
                        *m, [entry](uint32_t k) -> const ChannelWrite & { return entry->writes[k]; }, stamp);
                    ++m;
                    ++t;
                    continue;
                } else if (__builtin_expect(entry == table + REUSE_UNKNOWN, 0)) {
                    // Told by the entry: a copy of the slot for this test
                    // cost every hit an instruction.
                    placeReuse(*m);
                    continue;
                } else {
                    ++m_missed;
                    const MemberTiming &timing = *t;
                    const Step step = stepOf<Positive, Bounded>(timing, clockWord, n);
                    // Worked out in the entry itself: what it held was
                    // another member's, played already. A member without
                    // an entry of its own works in the unshared one, whose
                    // tag then goes back to never written: no test, no
                    // second place to write to.
                    ChannelWrite *const out = entry->writes.data();
                    entry->tag = tag;
                    table[REUSE_UNSHARED].tag = 0;
                    // Unrolled as the writes are: the loop's count and
                    // pointers cost the registers the step needs.
                    const auto work = [&](uint32_t k) {
                        out[k] = channelWrite(channelLevel(timing.channels[k], step) * spread, stamped);
                    };
                    switch (m->count) {
                    case 4:
                        work(3);
                        [[fallthrough]];
                    case 3:
                        work(2);
                        [[fallthrough]];
                    case 2:
                        work(1);
                        [[fallthrough]];
                    default:
                        work(0);
                        break;
                    }
                    finishMember(*m, [out](uint32_t k) -> const ChannelWrite & { return out[k]; }, stamp);
                    ++m;
                    ++t;
                    continue;
                }
            } else {
                const MemberTiming &timing = *t;
                const Step step = stepOf<Positive, Bounded>(timing, clockWord, n);
                finishMember(
                    *m,
                    [&timing, &step, stamped, spread](uint32_t k) {
                        return channelWrite(channelLevel(timing.channels[k], step) * spread, stamped);
                    },
                    stamp);
                ++m;
                ++t;
            }
        }
        if constexpr (Reuse)
            m_reuseOn = (m_sequences.size() - m_missed) * 4 >= m_sequences.size();
        return !m_sequences.empty();
    }

    void sizeReuse()
    {
        uint32_t bits = 4;
        while (bits < MAX_REUSE_BITS && (size_t(1) << bits) < 2 * m_sequences.size())
            ++bits;
        // Timings that found no entry (left members' keys fill the table)
        // get one at the next layout, not more often than the retries.
        if (bits <= m_reuseBits && !m_reuse.empty() && !(m_placeFailed && (m_frame & 63) == 0))
            return;
        m_reuseBits = bits;
        m_placeFailed = false;
        m_reuse.assign((size_t(1) << bits) + REUSE_RESERVED, Reused());
        m_reuseKeys.assign(m_reuse.size(), 0);
        for (size_t i = 0; i < m_sequences.size(); ++i)
            m_sequences[i].forgetShape(m_timings[i]);
    }

    // Where the member is in the chase this frame, from the clock's share
    // of its phase.
    template <bool Positive, bool Bounded>
    inline __attribute__((always_inline)) Step stepOf(const MemberTiming &m, uint64_t clockWord, int64_t n) const
    {
        uint32_t phase;
        if constexpr (Positive)
            phase = uint32_t((clockWord + m.phaseWord) >> 32) & 0xFFFF;
        else
            phase = uint32_t((n + offsetShare(m, m_cycle)) / m_cycle) & 0xFFFF;
        // SequenceSteps::valueAtOver with the batch's width: the step's
        // index in the high bits, its share below. Past the last value
        // the next is the last, so nothing moves.
        const uint64_t q = uint64_t(phase) * m_byWidth;
        uint64_t i = q >> 48, j = i + 1;
        if constexpr (Bounded) {
            const uint64_t lastValue = uint64_t(m_key.valueCount - 1);
            i = std::min(i, lastValue);
            j = std::min(j, lastValue);
        }
        const uint32_t r = uint32_t(q >> 32) & 0xFFFF;
        const uint64_t rest = std::max<uint32_t>(r, m.timing.hold) - m.timing.hold;
        // Opaque: otherwise the compiler keeps the index and its offset
        // apart, one of them spilled.
        uint64_t at = i * sizeof(qint32);
        asm("" : "+r"(at));
        return Step{at, Bounded ? j * sizeof(qint32) : at + sizeof(qint32), int64_t((rest * m.byRest) >> 32)};
    }

    // Out of line, as playSequences: inlined into the frame's loop over the
    // batches, its registers shifted with every change to the rest.
    // Curves: the frame's steps are given, so curved members are written
    // through them.
    // Owed: a curved member's record is left to bringUp, only its image
    // written.
    template <int32_t Max, bool Fading, bool Curves, bool Owed = false>
    __attribute__((noinline)) bool playLevels(int64_t s, [[maybe_unused]] const uint8_t *const *steps)
    {
        const uint8_t stamp = m_stamp;
        const LevelMember *const end = m_levels.data() + m_levels.size();
        // The members of one cue build mostly fade between the same two
        // levels: the word of the member before answers for the next, the
        // first member's worked out.
        [[maybe_unused]] uint64_t lastWord = 0;
        // The last curved member's output word, with its stamp and an
        // output frame of that stamp: the next one's, where it is curved
        // as before.
        [[maybe_unused]] uint64_t lastOutput = 0;
        for (const LevelMember *m = m_levels.data(); m != end; ++m) {
            PlayParamBase &p = *m->param;
            // The common pixel's: one test for the level and the output.
            if (Curves && Fading && __builtin_expect(m->curvedAsBefore, 1)) {
                if constexpr (!Owed)
                    finishCurved(p, true, lastWord, lastOutput);
                mirrorCurved(*m, uint16_t(lastOutput));
                continue;
            }
            // LtpPlayEl::levelOnPath. A level that ended its fade holds its
            // value and its copies; only an output made linear since needs
            // writing again.
            if (Fading && __builtin_expect(!m->asBefore, 0)) {
                const int64_t level = (int64_t(m->span) * s + 0x8000) / 65536 + m->start;
                lastWord = levelsWord(uint16_t(std::clamp<int64_t>(level, 0, Max)));
            }
            if (Curves && __builtin_expect(m->curved, 1)) {
                // The unit pixel's intensity frame, which then only reads
                // the output's stamp: the level within the top, looked up
                // in its curve.
                const uint32_t level = Fading ? uint16_t(lastWord) : p.value;
                const uint32_t x = std::min<uint32_t>(level, p.m_frameTop);
                const uint64_t output = uint64_t(steps[p.m_dimmerCurve][x]) * 0x10001u;
                lastOutput = output | stampWord(stamp) | uint64_t(stamp) << 48;
                if constexpr (!Owed)
                    finishCurved(p, Fading, lastWord, lastOutput);
                mirrorCurved(*m, uint16_t(output));
            } else if (Fading) {
                finish(p, lastWord, stamp);
                PlayParamBase::mirrorOutput(m->image, p.m_output);
            } else {
                if (p.m_frameLinear)
                    p.m_outputWord = outputWord(p, levelsWord(p.value));
                p.m_batchFrame = stamp;
                PlayParamBase::mirrorOutput(m->image, p.m_output);
            }
        }
        return !m_levels.empty();
    }

    BatchKey m_key;
    // The stamp this frame's members are written under.
    uint8_t m_stamp = 0;
    // The last play's stamp and clock, from which a direct member's record
    // is worked out again when something reads it; 0: none yet.
    uint8_t m_playedStamp = 0;
    int32_t m_playedClock = 0;
    // A level batch's: the fade's point at that play, and whether it left
    // its curved members' records owed.
    int64_t m_playedPath = 0;
    bool m_levelsOwed = false;
    // Some slot is fresh.
    bool m_hasFresh = false;
    // Some direct member's parameter may hold a stamp: cleared by the play
    // of frame m_clearDue, before it can come round again.
    bool m_clearStamps = false;
    uint64_t m_clearDue = 0;
    // The latest of the members' ready times; it stays as late after a
    // member leaves, which only sends the members to the walk sooner.
    int64_t m_readyAt = INT64_MIN;
    uint32_t m_emptyFrames = 0;
    int64_t m_cycle = 1;
    uint64_t m_byWidth = 0;
    bool m_inside = false;
    // The lowest of the members' offsets; it stays as low after a member
    // leaves, which only sends the batch to the slower path sooner.
    int32_t m_lowestOffset = INT32_MAX;
    std::vector<SequenceMember> m_sequences;
    // By member.
    std::vector<MemberTiming> m_timings;
    std::vector<LevelMember> m_levels;
    // Members joined at their insert, until settled; left ones are null.
    std::vector<PlayParamBase *> m_pending;
    std::vector<ChannelShape> m_shapes;
    uint16_t m_lastShape = SHAPE_UNKNOWN;
    // The share divisor of the last member made, by its hold.
    uint32_t m_lastHold = 0;
    uint64_t m_lastByRest = byFixed(0x10000u);
    std::vector<Reused> m_reuse;
    uint32_t m_reuseBits = 0;
    // Each timing's and shape's key, by entry; 0: free.
    std::vector<uint64_t> m_reuseKeys;
    bool m_placeFailed = false;
    // Never 0: an entry never written misses.
    uint64_t m_frame = 0;
    bool m_reuseOn = true;
    // This frame's members that worked their levels out: kept here rather
    // than in a register the loop needs.
    size_t m_missed = 0;
    // Members on notice that no element has taken up yet.
    uint32_t m_noticeLeft = 0;
};

namespace {

// Each thread that plays frames has its own batches. They are never freed:
// a parameter destroyed on another thread after the playing thread ended
// still finds its batch.
struct BatchSet
{
    std::vector<std::unique_ptr<PlayBatch>> batches;
    // Emptied batches, for the next keys; no more than were live at once.
    std::vector<std::unique_ptr<PlayBatch>> spare;
    std::unordered_map<BatchKey, PlayBatch *, BatchKeyHash> byKey;
    // The batches the last offers joined: the channels of one fixture join
    // one batch each, and the next fixture's the same ones.
    std::array<PlayBatch *, 4> recent{};
    size_t nextRecent = 0;
    // The one the last offer joined: the next channel of its fixture, or of
    // the next fixture, mostly joins it too.
    PlayBatch *last = nullptr;

    // The channels of a fixture, and the fixtures of a cue, mostly join the
    // batch the last offer joined: that test is inline, the rest not.
    PlayBatch *find(const BatchKey &key)
    {
        if (__builtin_expect(last && last->key() == key, 1))
            return last;
        return findOther(key);
    }
    __attribute__((noinline)) PlayBatch *findOther(const BatchKey &key)
    {
        for (PlayBatch *batch : recent)
            if (batch && batch->key() == key)
                return last = batch;
        PlayBatch *&batch = byKey[key];
        if (!batch) {
            if (spare.empty()) {
                batches.push_back(std::make_unique<PlayBatch>(key));
            } else {
                batches.push_back(std::move(spare.back()));
                spare.pop_back();
                batches.back()->rekey(key);
            }
            batch = batches.back().get();
        }
        recent[nextRecent++ % recent.size()] = batch;
        return last = batch;
    }
    void forget(const PlayBatch *batch)
    {
        for (PlayBatch *&b : recent)
            if (b == batch)
                b = nullptr;
        if (last == batch)
            last = nullptr;
    }

    void clear()
    {
        for (auto &batch : batches)
            batch->dissolve();
        byKey.clear();
        batches.clear();
        spare.clear();
        recent.fill(nullptr);
        last = nullptr;
    }
};

thread_local BatchSet *threadSet = nullptr;

__attribute__((noinline)) BatchSet &makeLocalSet()
{
    static std::mutex mutex;
    static auto *all = new std::vector<std::unique_ptr<BatchSet>>;
    std::lock_guard<std::mutex> lock(mutex);
    all->push_back(std::make_unique<BatchSet>());
    threadSet = all->back().get();
    return *threadSet;
}

// Every offer asks: the first call of a thread makes its set out of line, so
// that the others are a load and a test.
inline BatchSet &localSet()
{
    BatchSet *set = threadSet;
    return __builtin_expect(set != nullptr, 1) ? *set : makeLocalSet();
}

// Parameters whose frame reads the walk state before the walk keep it.
// The same type has the same type_info here; only other types compare by
// name.
__attribute__((noinline)) bool batchedTypeByName(const std::type_info &type)
{
    return type == typeid(PlayParam) || type == typeid(IntensityPlayParam);
}

inline bool batchedType(const PlayParamBase &param)
{
    const std::type_info &type = typeid(param);
    return &type == &typeid(PlayParam) || &type == &typeid(IntensityPlayParam) || batchedTypeByName(type);
}

bool steadyTailKind(const PlayEl &e)
{
    switch (e.kind()) {
    case PlayEl::SequenceKind:
        // Under an owner it only clears its Active flag; finished, it stops.
        return e.state() == PlayEl::Playing || e.state() == PlayEl::Finished;
    case PlayEl::Ltp8Kind:
        return e.state() == PlayEl::Finished ||
               (e.state() == PlayEl::Playing && static_cast<const LtpPlayEl<unsigned char> &>(e).fxAmplitude() == 0);
    case PlayEl::Ltp16Kind:
        return e.state() == PlayEl::Finished ||
               (e.state() == PlayEl::Playing && static_cast<const LtpPlayEl<unsigned short> &>(e).fxAmplitude() == 0);
    default:
        return false;
    }
}

} // namespace

void PlayBatches::runFrame(const uint8_t *const *steps)
{
    BatchSet &set = localSet();
    const uint8_t stamp = nextStamp();
    framesPlayHere = true;
    if (!batchesEnabled.load(std::memory_order_relaxed)) {
        set.clear();
        recordsOwed.store(false, std::memory_order_release);
        return;
    }
    // The hook compares each frame with the last: those frames walk, and
    // would take every member out. Out at once, no member keeps an old
    // stamp that comes round again.
    if (PlayParamHooks::installed.load(std::memory_order_acquire)) {
        for (auto &batch : set.batches)
            batch->dissolve();
        recordsOwed.store(false, std::memory_order_release);
        return;
    }
    uint32_t left = recordFramesLeft.load(std::memory_order_acquire);
    frameWritesRecords = left != 0;
    // A reader's new ask between the load and here stands.
    if (left != 0)
        recordFramesLeft.compare_exchange_strong(left, left - 1, std::memory_order_acq_rel);
    frameLeftOwed = false;
    size_t i = 0;
    while (i < set.batches.size()) {
        PlayBatch &batch = *set.batches[i];
        if (__builtin_expect(batch.noticeLeft() != 0, 0))
            batch.dropUnconfirmed();
        if (batch.empty()) {
            if (batch.keptEmpty()) {
                ++i;
                continue;
            }
            set.forget(&batch);
            set.byKey.erase(batch.key());
            set.spare.push_back(std::move(set.batches[i]));
            set.batches[i] = std::move(set.batches.back());
            set.batches.pop_back();
            continue;
        }
        if (batch.hasPending())
            batch.settle();
        if (!batch.play(stamp, steps))
            batch.dissolve();
        ++i;
    }
    recordsOwed.store(frameLeftOwed, std::memory_order_release);
}

void PlayBatches::offer(PlayParamBase &param)
{
    if (!batchesEnabled.load(std::memory_order_relaxed) || param.m_batch || param.m_elements.empty() ||
        PlayParamHooks::installed.load(std::memory_order_acquire))
        return;
    // Parameters whose frame reads the walk state before the walk keep it.
    // The same type has the same type_info here; only other types compare
    // by name.
    if (!batchedType(param)) {
        param.m_batchRefused = true;
        return;
    }
    PlayEl *top = param.m_elements.front().get();
    if (top->playback() != param.owner || top->state() != PlayEl::Playing ||
        !top->hasFlag(PlayEl::Initialised) || !top->hasFlag(PlayEl::Active))
        return;
    const int32_t t = top->playback()->time();
    BatchKey key;
    key.playback = top->playback();
    key.start = top->startTime();
    key.fade = top->fadeTime();
    key.word = top->stateWord();
    if (t < key.start)
        return;
    const SequenceEl *sequence = nullptr;
    int64_t ready = 0;
    switch (top->kind()) {
    case PlayEl::SequenceKind: {
        sequence = static_cast<SequenceEl *>(top);
        const int32_t start = key.start, fade = key.fade;
        if (!PlayBatch::sequenceKey(*sequence, key)) {
            param.m_batchRefused = true;
            return;
        }
        if ((fade != 0 && int64_t(t) - start < fade) || param.ownerElement)
            return;
        ready = PlayBatch::readyTime(start, fade);
        break;
    }
    case PlayEl::Ltp8Kind:
    case PlayEl::Ltp16Kind: {
        const bool wide = top->kind() == PlayEl::Ltp16Kind;
        const int32_t amplitude = wide ? static_cast<LtpPlayEl<unsigned short> *>(top)->fxAmplitude()
                                       : static_cast<LtpPlayEl<unsigned char> *>(top)->fxAmplitude();
        if (amplitude != 0 || top->hasFlag(PlayEl::HasText)) {
            param.m_batchRefused = true;
            return;
        }
        if (param.ownerElement != top)
            return;
        if (key.fade == 0)
            key.kind = wide ? BatchKind::Level16 : BatchKind::Level8;
        else if (int64_t(t) - key.start < key.fade)
            key.kind = wide ? BatchKind::Fading16 : BatchKind::Fading8;
        else
            return;
        break;
    }
    default:
        param.m_batchRefused = true;
        return;
    }
    // What the walk visited below the top must play the same every frame.
    const PlayParamBase::Elements &elements = param.m_elements;
    if (param.m_lastVisited != top) {
        size_t i = 1;
        for (; i < elements.size(); ++i) {
            const PlayEl &e = *elements[i];
            if (!steadyTailKind(e))
                return;
            if (&e == param.m_lastVisited)
                break;
            // A finished sequence stops the walk: this one went past it only
            // because it finished in it.
            if (e.kind() == PlayEl::SequenceKind && e.state() == PlayEl::Finished)
                return;
        }
        if (i == elements.size())
            return;
        // A finished level lets the walk on: this one stopped at it only
        // because it finished in it.
        const PlayEl &last = *elements[i];
        if (param.m_walkStopped && last.kind() != PlayEl::SequenceKind && last.state() == PlayEl::Finished)
            return;
    }
    PlayBatch *batch = localSet().find(key);
    switch (key.kind) {
    case BatchKind::Sequence:
        batch->addSequence(param, ready, *sequence);
        break;
    case BatchKind::Fading8: {
        const auto *e = static_cast<const LtpPlayEl<unsigned char> *>(top);
        batch->addLevel(param, e->startLevel(), e->target());
        break;
    }
    case BatchKind::Fading16: {
        const auto *e = static_cast<const LtpPlayEl<unsigned short> *>(top);
        batch->addLevel(param, e->startLevel(), e->target());
        break;
    }
    case BatchKind::Level8:
    case BatchKind::Level16:
        batch->addLevel(param, 0, 0);
        break;
    }
}

void PlayBatches::offerInserted(PlayParamBase &param)
{
    // A thread that plays no frames has no batches to join: the walk, on
    // the thread that plays the parameter, offers it there.
    BatchSet *set = threadSet;
    // A member on notice is either taken up below or joins again; until
    // then the batches' frame would let it go.
    if (!set || !batchesEnabled.load(std::memory_order_relaxed) || (param.m_batch && !param.m_batchNotice) ||
        PlayParamHooks::installed.load(std::memory_order_acquire) || !batchedType(param))
        return;
    const PlayEl *top = param.m_elements.front().get();
    if (top->kind() == PlayEl::Ltp8Kind || top->kind() == PlayEl::Ltp16Kind) {
        BatchKey key;
        int32_t start = 0, target = 0;
        if (param.m_batch || !PlayBatch::insertedLevelKey(param, *top, key, start, target))
            return;
        PlayBatch *batch = set->find(key);
        batch->addLevel(param, start, target);
        batch->addPending(param);
        return;
    }
    // A fade or a delay gives the first walk more to do than this.
    if (top->kind() != PlayEl::SequenceKind || top->state() != PlayEl::Playing || top->hasFlag(PlayEl::Initialised) ||
        top->fadeTime() != 0 || top->playback()->time() < top->startTime())
        return;
    const auto *sequence = static_cast<const SequenceEl *>(top);
    BatchKey key;
    if (!PlayBatch::sequenceKey(*sequence, key))
        return;
    // The state word the first walk leaves.
    uint8_t flags = PlayEl::Initialised | PlayEl::Active;
    if (param.previousOwner == top->playback())
        flags |= PlayEl::Continuation;
    key.word = uint16_t(top->stateWord() | unsigned(flags) << 8);
    const int64_t ready = PlayBatch::readyTime(top->startTime(), 0);
    if (PlayBatch *kept = param.m_batch) {
        if (kept->key() == key && kept->takeUp(param, ready, *sequence))
            return;
        leave(param);
    }
    PlayBatch *batch = set->find(key);
    batch->addSequence(param, ready, *sequence);
    batch->addPending(param);
}

void PlayBatches::bringUp(PlayParamBase &param)
{
    if (PlayBatch *batch = param.m_batch)
        batch->bringUp(param);
}

bool PlayBatches::onFrameThread()
{
    return framesPlayHere;
}

void PlayBatches::awaitRecords()
{
    if (framesPlayHere || !recordsOwed.load(std::memory_order_acquire))
        return;
    recordFramesLeft.store(RECORD_FRAMES, std::memory_order_seq_cst);
    // A frame that began before the ask may still leave records owed; the
    // next writes them all. Bounded: the engine may be between frames for
    // good (stopped, or the caller holds what its frame waits for).
    for (int i = 0; i < 400 && recordsOwed.load(std::memory_order_acquire); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
}

void PlayBatches::leave(PlayParamBase &param)
{
    if (PlayBatch *batch = param.m_batch)
        batch->removeAt(param.m_batchIndex);
    param.m_batchFrame = 0;
}

void PlayBatches::leavePlayback(const PlaybackBase *playback, bool loopEnd)
{
    BatchSet *set = threadSet;
    if (!set)
        return;
    for (const auto &batch : set->batches) {
        if (batch->key().playback != playback)
            continue;
        if (loopEnd)
            batch->putOnNotice();
        if (!loopEnd || batch->noticeLeft() == 0)
            batch->releaseMembers();
    }
}

void PlayBatches::descriptionChanged(PlayParamBase &param)
{
    // A chase member keeps its range's constants: it walks once and joins
    // again with the new ones.
    if (param.m_batch)
        leave(param);
}

bool PlayBatches::writesOutput(const PlayParamBase &param)
{
    return param.m_batch && param.m_batch->writesOutputOf(param.m_batchIndex);
}

void PlayBatches::setEnabled(bool enabled)
{
    batchesEnabled.store(enabled, std::memory_order_relaxed);
}

bool PlayBatches::enabled()
{
    return batchesEnabled.load(std::memory_order_relaxed);
}

size_t PlayBatches::memberCount()
{
    size_t n = 0;
    for (const auto &batch : localSet().batches)
        n += batch->channelCount();
    return n;
}

