#pragma once

// Channel elements that follow a look's timeline of values: a stepped
// sequence of levels, or one colour component of one pixel of a frame array.

#include "lx_engine/playback/playel_nuv.h"

#include "lx_engine/programming/presets/mapped_file.h"

#include "lx_objects/programming/look.h"

#include "tarnix_core/util/debug.h"
#include "tarnix_core/util/log.h"

#include <QVector>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>

// The time cell the video and sequence elements of one look build share.
struct VideoTimer
{
    int32_t time = 0;
    int32_t users = 0;

    void addUser() { ++users; }
    void removeUser()
    {
        if (users > 0)
            --users;
    }
};

// The step, hold and range arithmetic of a sequence, apart from the element.
namespace SequenceSteps {
// 0xFFFF for fewer than three values, where the plain formula would give a
// step too wide for 16 bits or divide by zero.
uint16_t stepWidth(int valueCount);
uint32_t holdFraction(quint64 primaryScaled);
int32_t valueAt(const QVector<qint32> &values, uint32_t fraction, uint16_t stepWidth, uint32_t hold);

// A sequence's step width and hold with the multipliers of their
// divisors, made when its element starts; valueAt over them answers what
// the plain form does.
struct Steps
{
    // The default is the constant form: every element makes one before its own.
    Steps()
        : byWidth(StepDivisor::magicOf(0xFFFF)), byRest(StepDivisor::magicOf(0x10000)), width(0xFFFF), hold(0)
    {}
    Steps(uint16_t stepWidth, uint32_t hold = 0);
    uint64_t byWidth;
    uint64_t byRest;
    uint32_t width;
    uint32_t hold;
};
// Small: the fraction is below 2^31, so every dividend stays below 2^47;
// both divisors are at most 0x10000 by construction.
template <bool Small> inline int32_t valueAtOver(const QVector<qint32> &values, uint32_t fraction, const Steps &steps)
{
    if (values.isEmpty())
        return 0;
    const qint32 *data = values.constData();
    const uint64_t f = fraction;
    const uint64_t last = uint64_t(values.size() - 1);
    const uint64_t q = Small ? StepDivisor::byMagic(f << 16, steps.byWidth) : (f << 16) / steps.width;
    const uint64_t i = std::min<uint64_t>(q >> 16, last);
    const int64_t from = data[i];
    if (i >= last || steps.hold >= 0x10000)
        return int32_t(from);
    // Below the last value i is q's whole part, so its fraction is the
    // remainder's share of the step, ((f - w * i) << 16) / w.
    const uint64_t r = q & 0xFFFF;
    if (r <= steps.hold)
        return int32_t(from);
    const int64_t to = data[i + 1];
    const int64_t share = int64_t(StepDivisor::byMagic((r - steps.hold) << 16, steps.byRest));
    return int32_t(from + ((share * (to - from) + 0x8000) >> 16));
}

// Inline: every sequence element reads them every frame.
inline int32_t valueAt(const QVector<qint32> &values, uint32_t fraction, const Steps &steps)
{
    return fraction < 0x80000000u ? valueAtOver<true>(values, fraction, steps)
                                  : valueAtOver<false>(values, fraction, steps);
}

inline uint16_t mapIntoRange(int32_t s, const ParamRange &range)
{
    const int64_t sPrime = (range.flags & ParamRange::Inverted) ? 0x10000 - int64_t(s) : int64_t(s);
    const int64_t base = range.low, top = range.high;
    return uint16_t(base + ((sPrime * (top - base) + 0x8000) >> 16));
}
} // namespace SequenceSteps

// What the sequence elements of one look's build share: a look's thousands
// of sequence references name a few sequences and channels, and their holds
// a few values, so each is found or made once rather than per element.
class SequenceBuildCache
{
public:
    // The channel's values in the sequence; null when it has none.
    const QVector<qint32> *values(const LookSequence *source, uint32_t channel)
    {
        for (const Found &f : m_found) {
            if (f.source == source && f.channel == channel)
                return f.values;
        }
        const QVector<qint32> *values = source ? source->find(channel) : nullptr;
        if (values && values->isEmpty())
            values = nullptr;
        m_found[m_next] = Found{source, channel, values};
        m_next = (m_next + 1) % m_found.size();
        return values;
    }
    const SequenceSteps::Steps &steps(int valueCount, quint64 primaryScaled)
    {
        if (valueCount != m_valueCount || primaryScaled != m_primaryScaled) {
            m_steps = SequenceSteps::Steps(SequenceSteps::stepWidth(valueCount),
                                           SequenceSteps::holdFraction(primaryScaled));
            m_valueCount = valueCount;
            m_primaryScaled = primaryScaled;
        }
        return m_steps;
    }

private:
    // A pixel's colour channels take turns: room for several at once.
    struct Found
    {
        const LookSequence *source = nullptr;
        uint32_t channel = UINT32_MAX;
        const QVector<qint32> *values = nullptr;
    };
    std::array<Found, 8> m_found{};
    size_t m_next = 0;
    int m_valueCount = -1;
    quint64 m_primaryScaled = 0;
    SequenceSteps::Steps m_steps;
};

// What a sequence element takes from its look element, its sequence and its
// channel, apart from the times and the fade kind.
struct SequenceSetup
{
    const QVector<qint32> *values = nullptr;
    const ParamRange *range = nullptr;
    SequenceSteps::Steps steps;
    FxTimer::Setup timer;
    // PlayElNuv::timedPath's choice.
    uint8_t path = 0;
    bool reversed = false;

    static SequenceSetup of(const Lkel &element, const PlayParam &param, const QVector<qint32> &values,
                            SequenceBuildCache &cache)
    {
        SequenceSetup s;
        s.values = &values;
        s.range = &param.description().range;
        s.path = PlayElNuv::timedPath(element.channel(), param.defaultPath(), element.sourceFlags());
        s.timer = FxTimer::setupOf(element, 0);
        s.steps = cache.steps(values.size(), element.getPrimaryScaled());
        s.reversed = element.word(2) & 0x2;
        return s;
    }
};

// Clock is VideoTimer (a sequence reference on the look's timer) or
// FlickerResultHolder (a flicker colour that follows its flicker element).
template <class Clock> class SequencePlayEl : public PlayElNuv
{
public:
    PLAYEL_POOLED(SequencePlayEl)

    SequencePlayEl(PlaybackBase *playback, uint16_t cueKey, Clock *clock, const LookSequence *sequenceSource)
        : PlayElNuv(playback, cueKey), m_clock(clock), m_sequenceSource(sequenceSource)
    {
        if constexpr (std::is_same_v<Clock, VideoTimer>) {
            m_kind = SequenceKind;
            if (m_clock) {
                m_clock->addUser();
                m_timer.clock = &m_clock->time;
            } else {
                m_timer.clock = playback->videoTimeCell();
            }
        }
    }
    ~SequencePlayEl() override
    {
        if constexpr (std::is_same_v<Clock, VideoTimer>) {
            if (m_clock)
                m_clock->removeUser();
        }
    }

    // A damaged project can reference a sequence the look lacks: the builder
    // asks first and skips such an element.
    static bool canInitialise(const LookSequence *source, const Lkel &element)
    {
        const QVector<qint32> *values = source ? source->find(element.channel()) : nullptr;
        return values && !values->isEmpty();
    }

    void initialise(const Lkel &element, PlayParam &param, const PlayElBuildContext &context)
    {
        SequenceBuildCache cache;
        initialise(element, param, context, cache);
    }
    void initialise(const Lkel &element, PlayParam &param, const PlayElBuildContext &context,
                    SequenceBuildCache &cache)
    {
        const QVector<qint32> *pseq = cache.values(m_sequenceSource, element.channel());
        TARNIX_ASSERT(pseq);
        const SequenceSetup setup = SequenceSetup::of(element, param, *pseq, cache);
        start(setup, context, pathForFadeKind(setup.path, element.channel(), context.fixture, context.fadeKind));
    }

    // The element of a setup, with the path its fade kind chose.
    void start(const SequenceSetup &setup, const PlayElBuildContext &context, uint8_t path)
    {
        m_sequence = setup.values;
        m_range = setup.range;
        m_fadeTime = context.fadeTime;
        m_startTime = context.baseTime + context.delay;
        applyPath(path);
        if constexpr (std::is_same_v<Clock, VideoTimer>)
            m_timer.start(setup.timer, 0);
        m_steps = setup.steps;
        if (setup.reversed)
            setFlag(FxReversed);
    }

    uint16_t startValue() const override
    {
        if (!m_sequence)
            return m_startLevel;
        return calculateCurrent();
    }
    bool isTransparency() const override { return false; }
    int32_t calculateFx(PlayParamBase &) override { return 0; }
    bool refreshFinished(PlayParamBase &) override { return false; }

    uint16_t calculateCurrent() const { return currentAt(now()); }

    bool refreshPlaying(PlayParamBase &param) override { return playFrame(param); }

    // The walk's call for the timer-driven kind, without a virtual hop.
    inline __attribute__((always_inline)) bool playFrame(PlayParamBase &param)
    {
        const int32_t t = now();
        if (param.owner) {
            setFlag(Active, false);
            return m_fadeTime != 0;
        }
        if (t < m_startTime && !hasFlag(Continuation)) {
            param.waiting = this;
            m_playback->setWaitingForDelay(true);
            return true;
        }
        if (!hasFlag(Initialised))
            initialiseFrom(param);
        int32_t value = currentAt(t);
        ownThroughStack(param, value);
        if (m_fadeTime == 0)
            return false;
        param.push(this);
        return true;
    }

    // The first walk of a new top without fade that its batch plays from
    // its first frame: all of playFrame but the level, which the batch
    // writes. The walk would stop here.
    // previous: the channel's previous level, which its batch may still owe
    // the record.
    void playFirstInBatch(PlayParamBase &param, uint16_t previous)
    {
        initialiseFrom(param, previous);
        markOnStage();
        param.owner = m_playback;
        param.ownerElement = nullptr;
    }

    bool refreshReleasing(PlayParamBase &param) override
    {
        const int64_t t = now();
        if (t < m_startTime || !hasFlag(Active) || t - m_startTime >= m_fadeTime) {
            setState(Finished);
            return true;
        }
        if (!param.owner)
            param.push(this);
        return true;
    }

    // The level it took from the channel as it first played.
    uint16_t startLevel() const { return m_startLevel; }
    uint16_t stepWidth() const { return uint16_t(m_steps.width); }
    uint32_t hold() const { return m_steps.hold; }
    const QVector<qint32> *sequence() const { return m_sequence; }
    FxTimer &timer() { return m_timer; }

private:
    // What the element takes from the channel as it first plays.
    void initialiseFrom(const PlayParamBase &param) { initialiseFrom(param, param.previousValue); }
    void initialiseFrom(const PlayParamBase &param, uint16_t previous)
    {
        m_startLevel = previous;
        if (param.previousOwner == m_playback)
            setFlag(Continuation);
        setFlag(Initialised);
    }

    friend class PlayBatch;
    friend class PlayBatches;
    static constexpr bool SEQUENCE_DEBUG_LINES = false;

    inline __attribute__((always_inline)) uint16_t currentAt(int64_t t) const
    {
        if (!m_sequence || !m_range || t < m_startTime)
            return m_startLevel;
        const int32_t s = SequenceSteps::valueAt(*m_sequence, curveValue(), m_steps);
        int32_t v = SequenceSteps::mapIntoRange(s, *m_range);
        if (t - m_startTime < m_fadeTime && state() != Releasing) {
            const uint32_t p = uint32_t(((t - m_startTime) << 16) / m_fadeTime);
            v = PlayElTables::pathMix(path(), m_startLevel, v, p);
        }
        if (SEQUENCE_DEBUG_LINES)
            Tarnix::traceLog(7, "SequencePlayEl[%p]::calculateCurrent - result %x\n", static_cast<const void *>(this),
                             uint32_t(v));
        return uint16_t(std::clamp(v, 0, 0xFFFF));
    }

    __attribute__((always_inline)) uint32_t curveValue() const
    {
        if constexpr (std::is_same_v<Clock, FlickerResultHolder>)
            return m_clock ? uint32_t(std::max(m_clock->flickerResult, 0)) : 0;
        else
            return m_timer.curve();
    }

    // Read by the const value queries; each read advances its wrap detection.
    mutable FxTimer m_timer;
    Clock *m_clock;
    const LookSequence *m_sequenceSource;
    const QVector<qint32> *m_sequence = nullptr;
    const ParamRange *m_range = nullptr;
    SequenceSteps::Steps m_steps;
    uint16_t m_startLevel = 0;
};

// One colour component of one pixel of a frame array, frame by frame.
class VideoPlayEl : public PlayElNuv
{
public:
    PLAYEL_POOLED(VideoPlayEl)

    VideoPlayEl(PlaybackBase *playback, uint16_t cueKey, bool wide, VideoTimer *videoTimer,
                MappedFileRefPtr frameArray);
    ~VideoPlayEl() override;

    // A cycle of -1 takes the cycle, reverse and bounce from the element.
    void initialise(const Lkel &element, PlayParamBase &param, const PlayElBuildContext &context, uint16_t pixel,
                    uint8_t component, int32_t cycle = -1);

    bool noFrameYet() const;
    uint16_t videoValue() const;
    uint16_t startValue() const override { return currentValue(); }
    bool isTransparency() const override { return false; }
    int32_t calculateFx(PlayParamBase &) override { return 0; }
    bool refreshFinished(PlayParamBase &) override { return false; }
    bool refreshPlaying(PlayParamBase &param) override;
    bool refreshReleasing(PlayParamBase &param) override;

    uint16_t pixel() const { return m_pixel; }
    uint8_t component() const { return m_component; }
    uint16_t coverHalf() const { return m_coverHalf; }
    uint16_t fadeProgressHalf() const { return m_fadeProgressHalf; }
    FxTimer &timer() { return m_timer; }

private:
    uint16_t currentValue() const;
    // The walk's read, which also ends a completed fade.
    uint16_t current();

    uint16_t m_startLevel = 0;
    uint16_t m_coverHalf = 0x8000;
    mutable uint16_t m_fadeProgressHalf = 0x8000;
    bool m_wide;
    mutable FxTimer m_timer;
    VideoTimer *m_videoTimer;
    MappedFileRefPtr m_frameArray;
    uint16_t m_pixel = 0;
    uint8_t m_component = 0;
};
