/*
 * Computes the level and the effect share an element gives its channel in a frame. One param
 * passes through the channel's elements: an element that is due and finds no owner takes the
 * channel, unless it is a transparency, and later ones can only add what still shows. Elements
 * that are still fading push themselves on param.stack, and the one taking the channel folds that
 * stack over its own level. Levels go to param.value and param.plainValue, while effects are
 * summed apart in param.fxSum. Fractions and weights are 16.16, so 0x10000 is one.
 */
#pragma once

// The latest-takes-precedence channel elements: a programmed level with an
// optional effect, the transparency, text and flicker kinds, for 8-bit and
// 16-bit channel values.

#include "lx_engine/playback/playel.h"
#include "lx_engine/playback/playparam.h"

#include "lx_objects/programming/lkel.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// What the look building hands each element it initialises.
struct PlayElBuildContext
{
    int32_t baseTime = 0;
    int32_t fadeTime = 0;
    int32_t delay = 0;
    uint32_t fadeKind = PlayElNuv::CrossfadeLit;
    // Starts the effect timer only; the level fade starts at baseTime plus delay, so the two can
    // run from different moments.
    int32_t effectStartTime = 0;
    PlayFixContext *fixture = nullptr;
};

// The text layout value (16.16) of a text element: the text slots' renderers
// unless another source is installed; with none every text reads 0.
using PlayElTextSource = uint32_t (*)(int32_t timelineId, uint32_t options, uint32_t fraction,
                                      uint8_t counter, uint16_t x, uint16_t y);
void setPlayElTextSource(PlayElTextSource source);
uint32_t playElTextValue(int32_t timelineId, uint32_t options, uint32_t fraction, uint8_t counter, uint16_t x,
                         uint16_t y);

// What a latest-takes-precedence element takes from its look element and
// its channel, apart from the times and the fade kind.
struct LtpSetup
{
    FxTimer::Setup timer;
    uint16_t target = 0;
    uint16_t fxAmplitude = 0;
    uint16_t fxTableIndex = 0;
    // PlayElNuv::timedPath's choice.
    uint8_t path = 0;
    // The effect's PlayEl flags.
    uint8_t flags = 0;
    bool effect = false;

    // Path and target are filled in for plain levels too; the timer, amplitude and flags keep
    // their defaults unless there is an effect. Text types count as an effect even with table
    // index 0, because their timer has to run.
    static LtpSetup of(const Lkel &element, uint16_t defaultPath, bool sixteenBit)
    {
        LtpSetup s;
        s.target = element.getValue();
        s.path = PlayElNuv::timedPath(element.channel(), defaultPath, element.sourceFlags());
        s.fxTableIndex = element.getFiveBitField();
        const bool text = element.getType() == 9 || element.getType() == 10;
        s.effect = s.fxTableIndex != 0 || text;
        if (!s.effect)
            return s;
        // The factor 257 spreads an 8-bit amplitude over the full 16-bit range: 255 becomes 65535.
        // Type 10 gets no amplitude here.
        s.fxAmplitude = element.getType() == 10 ? 0 : uint16_t(element.getParam() * (sixteenBit ? 257 : 1));
        s.timer = FxTimer::setupOf(element, int64_t(element.getScaledValue()));
        const uint32_t w = element.word(2);
        s.flags = uint8_t(((w & 0x2) ? PlayEl::FxReversed : 0) | ((w & 0x1) ? PlayEl::FxInverted : 0) |
                          ((w & 0x10) ? PlayEl::ReleaseFxOnPath2 : 0));
        return s;
    }
};

namespace PlayElFixed {
// Multiplies by a 16.16 fraction, rounding to nearest with halves going up: 255 times 0x8000 gives
// 128. The product is formed in 64 bits, but the result has to fit 32.
inline int32_t mul(int64_t a, int64_t b)
{
    return int32_t((a * b + 0x8000) >> 16);
}
} // namespace PlayElFixed

template <class T> class LtpPlayEl : public PlayElNuv
{
public:
    PLAYEL_POOLED(LtpPlayEl)
    static constexpr int32_t MAX = std::numeric_limits<T>::max();

    // The kind tells the walk that this is exactly the 8-bit or 16-bit base class. Subclasses use
    // the protected constructor with OtherKind, since playFrame<true> would bypass their
    // overrides.
    explicit LtpPlayEl(PlaybackBase *playback, uint16_t cueKey = 0, uint16_t layer = 0)
        : LtpPlayEl(playback, cueKey, layer, MAX == 0xFF ? Ltp8Kind : Ltp16Kind)
    {}

    void initialise(const Lkel &element, PlayParamBase &param, const PlayElBuildContext &context)
    {
        const LtpSetup setup = LtpSetup::of(element, param.defaultPath(), MAX != 0xFF);
        start(setup, context, pathForFadeKind(setup.path, element.channel(), context.fixture, context.fadeKind));
    }

    // The element of a setup, with the path its fade kind chose.
    void start(const LtpSetup &setup, const PlayElBuildContext &context, uint8_t path)
    {
        m_target = T(setup.target);
        m_fadeTime = context.fadeTime;
        m_startTime = context.baseTime + context.delay;
        applyPath(path);
        m_fxTableIndex = setup.fxTableIndex;
        // Without an effect the timer is left unstarted; the zero amplitude keeps calculateCurrent
        // from producing an effect that would read it.
        if (!setup.effect) {
            m_fxAmplitude = 0;
            return;
        }
        m_fxAmplitude = T(setup.fxAmplitude);
        m_timer.start(setup.timer, context.effectStartTime);
        m_flags |= setup.flags;
    }

    // An override or live value: a level without effect.
    void initialiseLive(uint32_t function, T value, PlayParamBase &param, int32_t baseTime, int32_t fadeTime,
                        uint32_t path, uint32_t fadeKind, PlayFixContext *fixture)
    {
        m_target = value;
        setTiming(function, param, baseTime, fadeTime, 0, path);
        overridePathByFadeKind(function, fixture, fadeKind);
        m_fxTableIndex = 0;
        m_fxAmplitude = 0;
    }

    uint16_t startValue() const override { return m_startLevel; }
    bool isTransparency() const override { return false; }

    // Returns the level and, as a second result, leaves the matching effect amplitude in
    // m_currentFx, so it has to run before calculateFx. The effect grows along the same path as
    // the level. Text is updated first because it moves m_target, which the fade below reads.
    inline __attribute__((always_inline)) T calculateCurrent()
    {
        if (hasFlag(HasText))
            updateText();
        if (m_fadeTime != 0) {
            const int64_t elapsed = int64_t(now()) - m_startTime;
            if (elapsed < 0) {
                m_currentFx = 0;
                return m_startLevel;
            }
            if (elapsed < m_fadeTime) {
                const int64_t s = PlayElTables::pathValue(path(), uint32_t((elapsed << 16) / m_fadeTime));
                m_currentFx = m_fxAmplitude != 0 ? T(PlayElFixed::mul(m_fxAmplitude, s)) : T(0);
                return levelOnPath(s);
            }
            // A finished fade is marked by a zero time: later frames go straight to the target,
            // and takeChannel reads the zero to stop pushing the element on the stack.
            m_fadeTime = 0;
        }
        m_currentFx = m_fxAmplitude;
        return m_target;
    }

    // The level of the fade at this moment, for readers outside the frame
    // walk: it moves neither the fade nor the effect.
    T levelNow() const
    {
        if (m_fadeTime == 0)
            return m_target;
        const int64_t elapsed = int64_t(now()) - m_startTime;
        if (elapsed < 0)
            return m_startLevel;
        if (elapsed >= m_fadeTime)
            return m_target;
        return levelOnPath(PlayElTables::pathValue(path(), uint32_t((elapsed << 16) / m_fadeTime)));
    }

    // Uses the amplitude left in m_currentFx, not m_fxAmplitude, so fade and cover must already be
    // worked into it.
    int32_t calculateFx(PlayParamBase &) override
    {
        const uint32_t f = m_timer.curve();
        const int32_t v = PlayElTables::fxValue(m_fxTableIndex, m_currentFx, f);
        return hasFlag(FxInverted) ? -v : v;
    }

    bool refreshPlaying(PlayParamBase &param) override { return playFrame<false>(param); }

    // The walk's call for this exact class (Exact), whose effect is known
    // to be this class's own, so no call in it is virtual on this element.
    template <bool Exact> inline __attribute__((always_inline)) bool playFrame(PlayParamBase &param)
    {
        const int32_t t = now();
        if (!param.owner)
            return takeChannel<Exact>(param, t);
        // Covered: only the effect still shows, faded by what lies above.
        if (t >= m_startTime && hasFlag(Active) && m_fxAmplitude != 0) {
            int64_t a = 0, b = 0;
            coverWeights(param, m_coverHalf, a, b);
            // 654 is just under one percent of 0x10000. At or below that weight the effect is
            // dropped and Active is cleared, so the test above keeps the effect out while Active
            // stays clear.
            if (b <= 654) {
                setFlag(Active, false);
            } else {
                // Scaled from m_ownFx, which stays unchanged here, so the cover does not compound
                // from frame to frame. The result is also kept in m_coveredFx, from which
                // takeChannel fades the effect back in.
                m_coveredFx = m_currentFx = T(PlayElFixed::mul(PlayElFixed::mul(a, b), m_ownFx));
                param.fxSum += fxOf<Exact>(param);
                markOnStage();
            }
        } else {
            setFlag(Active, false);
        }
        if (m_fadeTime == 0)
            return false;
        param.push(this);
        return true;
    }

    // Tries the cases in order: hold for a waiting cue of the same playback, finish if the start
    // time lies ahead, fade out the effect, fade out the level, finish. Initialised makes each
    // capture of starting values happen once per release; capturing every frame would restart the
    // fade from its own result.
    bool refreshReleasing(PlayParamBase &param) override
    {
        const int32_t t = now();
        if (param.waiting && !param.owner && param.stackCount == 0 &&
            param.waiting->playback() == m_playback) {
            // Hold the last level while the next pass's first cue waits.
            if (!hasFlag(Initialised)) {
                m_target = m_startLevel = T(param.previousValue);
                m_fxAmplitude = m_currentFx;
                setFlag(Initialised);
            }
            // Moving the start time along with no fade time keeps the release from progressing
            // during the hold. Once the hold ends and the clock has moved on, the level fade below
            // no longer applies.
            m_startTime = t;
            m_fadeTime = 0;
            markOnStage();
            // The held level is the plain level too: the waiting cue fades
            // from it when its delay is over.
            param.value = m_target;
            param.plainValue = m_target;
            if (m_currentFx != 0)
                param.fxSum += calculateFx(param);
            param.owner = m_playback;
            return false;
        }
        if (t < m_startTime) {
            setState(Finished);
            return true;
        }
        // An amplitude of 1 or 0 counts as faded out, so rounding cannot keep the element alive
        // for a remnant of the effect.
        if (m_ownFx > 1) {
            if (!hasFlag(Initialised)) {
                m_startLevel = T(param.lastValue);
                m_fxAmplitude = m_ownFx;
                setFlag(Initialised);
            }
            int32_t out = 0, remaining = 0;
            const int32_t fxPath = hasFlag(ReleaseFxOnPath2) ? 2 : hasFlag(PathChosen) ? 1 : path();
            // Named with its class so that the base fade runs without virtual dispatch. It fades
            // from the captured m_fxAmplitude to 0, not from last frame's m_ownFx.
            PlayEl::crossfade(out, remaining, m_fxAmplitude, 0, fxPath);
            m_ownFx = T(std::clamp(out, 0, MAX));
            // c is the share of the effect left visible by the stacked elements: two at 0x8000
            // each leave 0x4000, so an effect of 100 shows as 25. m_ownFx stays free of this
            // cover, as it decides when the release ends.
            int64_t c = 0x10000;
            for (int i = param.stackCount - 1; i >= 0; --i) {
                if (PlayEl *e = param.stack[size_t(i)])
                    c = PlayElFixed::mul(c, 0x10000 - e->fadeLevel());
            }
            m_currentFx = T(PlayElFixed::mul(c, m_ownFx));
            // Only an uncovered element is pushed, to have its level blended in by the one that
            // takes the channel. The effect is added in either case.
            if (!param.owner)
                param.push(this);
            param.fxSum += calculateFx(param);
            markOnStage();
            return true;
        }
        // With no effect left, the element lives on only as a stack entry: whatever takes the
        // channel next fades from this start level to its own. If the channel is owned, the stack
        // is full or the time is over, it finishes.
        if (!param.owner && !param.stackFull() && int64_t(t) - m_startTime <= m_fadeTime) {
            if (!hasFlag(Initialised)) {
                m_startLevel = T(param.previousValue);
                setFlag(Initialised);
            }
            param.push(this);
            return true;
        }
        setState(Finished);
        return true;
    }

    T target() const { return m_target; }
    T startLevel() const { return m_startLevel; }
    T fxAmplitude() const { return m_fxAmplitude; }
    T currentFx() const { return m_currentFx; }
    T ownFx() const { return m_ownFx; }
    uint16_t fxTableIndex() const { return m_fxTableIndex; }
    FxTimer &timer() { return m_timer; }
    const FxTimer &timer() const { return m_timer; }

protected:
    friend class PlayBatch;
    friend class PlayBatches;

    // For the subclasses, which the walk plays through refresh().
    LtpPlayEl(PlaybackBase *playback, uint16_t cueKey, uint16_t layer, Kind kind)
        : PlayElNuv(playback, cueKey, layer)
    {
        // The playback must not be null, because the effect timer takes its clock from it.
        m_kind = kind;
        m_timer.clock = playback->videoTimeCell();
    }

    // s is the path value in 16.16. Division truncates toward zero, unlike a shift: from 200 to
    // 100 at 0x8000 the step is -49, giving 151. The clamp keeps a result beyond the range of T
    // from wrapping.
    T levelOnPath(int64_t s) const
    {
        const int64_t level = ((int64_t(m_target) - m_startLevel) * s + 0x8000) / 65536 + int64_t(m_startLevel);
        return T(std::clamp<int64_t>(level, 0, MAX));
    }

    template <bool Exact> int32_t fxOf(PlayParamBase &param)
    {
        if constexpr (Exact)
            return LtpPlayEl::calculateFx(param);
        else
            return calculateFx(param);
    }

    // Claims the channel for this element and blends the stacked ones over it. Returns true while
    // the element waits or fades, and false once its fade is complete.
    template <bool Exact> inline __attribute__((always_inline)) bool takeChannel(PlayParamBase &param, int32_t t)
    {
        m_coverHalf = 0x8000;
        // Before its start time the element only registers as waiting and leaves the owner unset,
        // so that an element further down can still supply the value.
        if (t < m_startTime && !hasFlag(Continuation)) {
            param.waiting = this;
            m_playback->setWaitingForDelay(true);
            return true;
        }
        // The fade starts from what the channel showed before. This must precede calculateCurrent,
        // which reads m_startLevel, and happen once, or the start would follow the fade.
        if (!hasFlag(Initialised)) {
            m_startLevel = T(param.previousValue);
            if (param.previousOwner == m_playback)
                setFlag(Continuation);
            setFlag(Initialised);
        }
        int32_t value = calculateCurrent();
        int32_t plain = value;
        // Read before the loop because the loop changes m_currentFx; without an effect the
        // amplitude blending is skipped.
        const bool noFx = m_currentFx == 0;
        int32_t fx = m_currentFx;
        // Goes from the last pushed element to the first, each blending over the result so far.
        // plain and fx take the result only at elements that are not transparencies, so a
        // transparency applied after the last of those changes value and m_currentFx but not plain
        // or m_ownFx.
        for (int i = param.stackCount - 1; i >= 0; --i) {
            PlayEl *e = param.stack[size_t(i)];
            if (!e)
                continue;
            int32_t out = value, remaining = 0;
            e->crossfade(out, remaining, e->startValue(), value, 0);
            value = std::clamp(out, 0, MAX);
            if (noFx) {
                if (!e->isTransparency())
                    plain = value;
                continue;
            }
            int32_t fxOut = m_currentFx;
            if (!e->isTransparency()) {
                e->crossfade(fxOut, remaining, m_coveredFx, m_currentFx,
                             e->hasFlag(PathChosen) ? 1 : e->path());
                m_currentFx = T(std::clamp(fxOut, 0, MAX));
                fx = m_currentFx;
                plain = value;
            } else {
                e->crossfade(fxOut, remaining, 0, m_currentFx, 0);
                m_currentFx = T(std::clamp(fxOut, 0, MAX));
            }
        }
        // Has to follow the loop, since the effect is evaluated with the amplitude the stack has
        // left.
        const int32_t d = m_currentFx != 0 ? fxOf<Exact>(param) : 0;
        m_ownFx = T(fx);
        markOnStage();
        param.fxSum += d;
        param.value = uint16_t(value);
        param.plainValue = uint16_t(plain);
        param.owner = m_playback;
        param.ownerElement = this;
        if (m_fadeTime == 0)
            return false;
        param.push(this);
        return true;
    }

    FxTimer m_timer;
    T m_target = 0;
    T m_startLevel = 0;
    // The amplitude at full fade. During a release it is replaced by the amplitude the release
    // starts from.
    T m_fxAmplitude = 0;
    // The amplitude for this frame, after fade and cover; calculateFx reads it.
    T m_currentFx = 0;
    uint16_t m_fxTableIndex = 0;
    // The amplitude before later cover is applied, kept as the basis for covered frames and for
    // the release.
    T m_ownFx = 0;
    T m_coveredFx = 0;
    uint16_t m_coverHalf = 0x8000;
};

// A level laid over the value below with a time-varying transparency.
template <class T> class TransparencyLtpPlayEl : public LtpPlayEl<T>
{
    using Base = LtpPlayEl<T>;

public:
    PLAYEL_POOLED(TransparencyLtpPlayEl)
    explicit TransparencyLtpPlayEl(PlaybackBase *playback, uint16_t cueKey = 0, uint16_t layer = 0)
        : Base(playback, cueKey, layer, PlayEl::OtherKind)
    {}

    bool isTransparency() const override { return true; }
    // A transparency blends toward its own programmed level, so this is the target and not the
    // level found when it started.
    uint16_t startValue() const override { return this->m_target; }

    // How opaque the layer is at timer position f, from 0 to 0x10000, before its fade is applied.
    // Inversion takes the complement here rather than changing the sign as calculateFx does.
    virtual uint32_t transparencyLevel(uint32_t f)
    {
        const int32_t v = PlayElTables::fxValue(this->m_fxTableIndex, 0x10000, f);
        return uint32_t(this->hasFlag(PlayEl::FxInverted) ? 0x10000 - v : v);
    }

    int32_t fadeLevel() override
    {
        this->markOnStage();
        const int64_t elapsed = int64_t(this->now()) - this->m_startTime;
        // A fade time of 0 is complete at once.
        int64_t p;
        if (elapsed < 0)
            p = 0;
        else if (this->m_fadeTime <= 0)
            p = 0x10000;
        else
            p = std::min<int64_t>((elapsed << 16) / this->m_fadeTime, 0x10000);
        // A release runs the same progress backwards. A quarter into the fade p is 0x4000: at
        // transparency 0x8000 the result is 0x2000 while playing and 0x6000 while releasing.
        const int64_t level = this->state() == PlayEl::Releasing ? 0x10000 - p : p;
        return PlayElFixed::mul(transparencyLevel(this->m_timer.curve()), level);
    }

    bool crossfade(int32_t &out, int32_t &remaining, int32_t from, int32_t to, int32_t path) override
    {
        remaining = fadeLevel();
        // The weight belongs to this layer's value, passed as from, so the value below goes in as
        // the first operand: weight 0 leaves to, full weight gives from.
        out = PlayElTables::pathMix(path == -1 ? 2 : 1, to, from, uint32_t(remaining));
        return true;
    }

    // Never sets param.owner: the layer needs a value beneath it, so it normally just pushes
    // itself and lets the element that takes the channel blend it in. If the channel is already
    // owned while elements above are still fading, it mixes into param.value directly, weighted by
    // what they leave visible.
    bool refreshPlaying(PlayParamBase &param) override
    {
        const int32_t t = this->now();
        if (param.owner && t >= this->m_startTime && param.stackCount > 0 && this->hasFlag(PlayEl::Active)) {
            const int64_t c = coverOf(param);
            if (c >= 1) {
                param.value = uint16_t(
                    std::clamp<int32_t>(PlayElTables::pathMix(1, param.value, this->calculateCurrent(),
                                                              uint32_t(PlayElFixed::mul(fadeLevel(), c))),
                                        0, Base::MAX));
                this->markOnStage();
                param.push(this);
                return true;
            }
        }
        this->setFlag(PlayEl::Active, false);
        if (t < this->m_startTime && !this->hasFlag(PlayEl::Continuation)) {
            param.waiting = this;
            this->m_playback->setWaitingForDelay(true);
            return true;
        }
        // Runs once per start. releaseSameCue belongs to PlayParam, so for another kind of param
        // the cast yields null and the call is skipped.
        if (!this->hasFlag(PlayEl::Initialised)) {
            if (auto *owner = dynamic_cast<PlayParam *>(&param))
                owner->releaseSameCue(*this);
            this->m_startLevel = T(param.previousValue);
            if (param.previousOwner == this->m_playback)
                this->setFlag(PlayEl::Continuation);
            this->setFlag(PlayEl::Initialised);
        }
        param.push(this);
        return true;
    }

    bool refreshReleasing(PlayParamBase &param) override
    {
        const int64_t elapsed = int64_t(this->now()) - this->m_startTime;
        if (elapsed < 0) {
            this->setState(PlayEl::Finished);
            this->setFlag(PlayEl::Active, false);
            return true;
        }
        // Unowned, the layer fades out through the stack. fadeLevel falls by itself while the
        // state is Releasing.
        if (elapsed <= this->m_fadeTime && !param.owner && !param.stackFull()) {
            this->setFlag(PlayEl::Active, false);
            if (!this->hasFlag(PlayEl::Initialised)) {
                this->m_startLevel = this->m_target;
                this->setFlag(PlayEl::Initialised);
            }
            param.push(this);
            return true;
        }
        // Already owned or with a full stack, the fading layer is mixed straight into the value,
        // provided it was still active and something of it shows.
        if (elapsed < this->m_fadeTime && this->hasFlag(PlayEl::Active)) {
            const int64_t c = coverOf(param);
            if (c > 0) {
                param.value = uint16_t(
                    std::clamp<int32_t>(PlayElTables::pathMix(1, param.value, this->m_target,
                                                              uint32_t(PlayElFixed::mul(fadeLevel(), c))),
                                        0, Base::MAX));
                this->markOnStage();
                param.push(this);
                return true;
            }
        }
        this->setFlag(PlayEl::Active, false);
        this->setState(PlayEl::Finished);
        return true;
    }

protected:
    // The share that all stacked elements together leave visible: one at 0x4000 leaves 0xC000, two
    // leave 0x9000. An empty stack gives 0x10000.
    static int64_t coverOf(PlayParamBase &param)
    {
        int64_t c = 0x10000;
        for (int i = param.stackCount - 1; i >= 0; --i) {
            if (PlayEl *e = param.stack[size_t(i)])
                c = PlayElFixed::mul(c, 0x10000 - e->fadeLevel());
        }
        return c;
    }
};

// Shared by the text kinds: where and how the text slot is read.
class TextPlayElBase
{
public:
    void initialiseText(const Lkel &element)
    {
        const uint32_t w = element.word(2);
        m_textX = uint16_t(element.word(3) & 0xFFFF);
        m_textY = uint16_t(element.word(3) >> 16);
        // Bits 8 to 12 move down to 0 to 4 and bits 5 to 7 stay in place, so the two fields do not
        // overlap: 0x320 becomes 0x23.
        m_textOptions = ((w >> 8) & 0x1F) | (w & 0xE0);
    }
    uint32_t textValue(const PlaybackBase *playback, uint32_t f, uint8_t counter) const
    {
        return playElTextValue(playback->timelineId(), m_textOptions, f, counter, m_textX, m_textY);
    }
    uint16_t textX() const { return m_textX; }
    uint16_t textY() const { return m_textY; }
    uint32_t textOptions() const { return m_textOptions; }

protected:
    uint16_t m_textX = 0;
    uint16_t m_textY = 0;
    uint32_t m_textOptions = 0;
};

template <class T> class TextLtpPlayEl : public LtpPlayEl<T>, public TextPlayElBase
{
    using Base = LtpPlayEl<T>;

public:
    PLAYEL_POOLED(TextLtpPlayEl)
    explicit TextLtpPlayEl(PlaybackBase *playback, uint16_t cueKey = 0, uint16_t layer = 0)
        : Base(playback, cueKey, layer, PlayEl::OtherKind)
    {}

    void initialise(const Lkel &element, PlayParamBase &param, const PlayElBuildContext &context)
    {
        Base::initialise(element, param, context);
        this->setFlag(PlayEl::HasText);
        // The programmed level is kept apart because updateText overwrites m_target; adding to the
        // target itself would let the text pile up over the frames.
        m_textBase = T(element.getValue());
        m_textAmplitude = T(element.getParam() * (Base::MAX == 0xFF ? 1 : 257));
        initialiseText(element);
    }

    void updateText() override
    {
        const uint32_t f = this->m_timer.curve();
        const uint32_t x = textValue(this->m_playback, f, this->m_timer.counter);
        // With base 100, amplitude 50 and a text value of 0x8000, d is 25: the target becomes 125,
        // or 75 when inverted. The clamp keeps it from wrapping in T.
        const int64_t d = PlayElFixed::mul(m_textAmplitude, x);
        const int64_t target = this->hasFlag(PlayEl::FxInverted) ? m_textBase - d : m_textBase + d;
        this->m_target = T(std::clamp<int64_t>(target, 0, Base::MAX));
    }

private:
    T m_textBase = 0;
    T m_textAmplitude = 0;
};

template <class T> class TextTransparencyLtpPlayEl : public TransparencyLtpPlayEl<T>, public TextPlayElBase
{
    using Base = TransparencyLtpPlayEl<T>;

public:
    PLAYEL_POOLED(TextTransparencyLtpPlayEl)
    using Base::Base;

    void initialise(const Lkel &element, PlayParamBase &param, const PlayElBuildContext &context)
    {
        Base::initialise(element, param, context);
        initialiseText(element);
    }

    uint32_t transparencyLevel(uint32_t f) override
    {
        // The limit must come before the subtraction: a value above 0x10000 would wrap in unsigned
        // arithmetic.
        const uint32_t v = std::min<uint32_t>(textValue(this->m_playback, f, this->m_timer.counter), 0x10000);
        return this->hasFlag(PlayEl::FxInverted) ? 0x10000 - v : v;
    }
};

// Published for the flicker-colour sequences.
struct FlickerResultHolder
{
    // Ranges from 0 to 0x10000. It changes only when calculateFx runs, so it keeps its last value
    // while the effect amplitude is 0.
    int32_t flickerResult = 0;
};

// An intensity level whose effect is a four-voice flicker on FX table 17.
template <class T> class FlickerLtpPlayEl : public LtpPlayEl<T>, public FlickerResultHolder
{
    using Base = LtpPlayEl<T>;

public:
    PLAYEL_POOLED(FlickerLtpPlayEl)
    static constexpr uint32_t FLICKER_TABLE = 17;
    explicit FlickerLtpPlayEl(PlaybackBase *playback, uint16_t cueKey = 0, uint16_t layer = 0)
        : Base(playback, cueKey, layer, PlayEl::OtherKind)
    {}

    void initialise(const Lkel &element, PlayParamBase &param, const PlayElBuildContext &context)
    {
        const uint32_t v16 = element.getValue();
        this->m_target = T(Base::MAX == 0xFF ? v16 : v16 << 8);
        this->setTiming(element.channel(), param, context.baseTime, context.fadeTime, context.delay,
                        element.sourceFlags());
        // 255 for both channel widths, because calculateFx scales the amplitude as an 8-bit
        // number.
        this->m_fxAmplitude = 255;
        const uint32_t bytes = element.word(3), w = element.word(2), v = element.word(1);
        for (int k = 0; k < 4; ++k)
            m_amplitudes[size_t(k)] = uint8_t(bytes >> (8 * k));
        const uint32_t a = (w >> 8) & 0x1F, b = (w >> 5) & 7, n = (v >> 12) & 0xF;
        // The four phases are overlapping pairs from a ring of four nibbles. With a = 21, b = 3, n
        // = 5 and a low nibble of 0xC in the upper half of w, x is 0xCAB0 and the phases are 0xB5,
        // 0xAB, 0xCA and 0x5C.
        const uint32_t x = ((w >> 16) << 12) | (a << 7) | (b << 4);
        m_phases[0] = uint8_t((x & 0xFF) | n);
        m_phases[1] = uint8_t(((a << 3) | b) & 0xFF);
        m_phases[2] = uint8_t((x >> 8) & 0xFF);
        m_phases[3] = uint8_t((m_phases[2] >> 4) | (n << 4));
        this->m_timer.initialise(element, int64_t(element.getScaledValue()), 0);
    }

    int32_t calculateFx(PlayParamBase &) override
    {
        const uint32_t f = this->m_timer.curve() & 0xFFFF;
        int64_t s = 0;
        for (uint32_t k = 1; k <= 4; ++k) {
            // Voice k runs at 1, 2, 4 or 8 times the timer's speed, and its phase is scaled alike.
            // For k = 2, f = 0x4000 and phase 0x40 the sum is 0x10000, which wraps to 0.
            const uint32_t position =
                (f * (1u << (k - 1)) + uint32_t(m_phases[k - 1]) * (1u << (7 + k))) % 0x10000;
            s += PlayElTables::fxValue(FLICKER_TABLE, m_amplitudes[k - 1], position);
        }
        const int64_t flicker = std::min<int64_t>(255, (s * this->m_currentFx * 257 + 0x8000) >> 16);
        // The sum is limited to 0 to 255 and stretched so that 255 gives exactly 0x10000; 100
        // gives 25700.
        flickerResult = int32_t(std::max<int64_t>(flicker, 0) * 0x10000 / 255);
        // The flicker reaches its readers through flickerResult alone, so nothing is added to the
        // channel's effect sum.
        return 0;
    }

    const std::array<uint8_t, 4> &amplitudes() const { return m_amplitudes; }
    const std::array<uint8_t, 4> &phases() const { return m_phases; }

private:
    std::array<uint8_t, 4> m_amplitudes{};
    std::array<uint8_t, 4> m_phases{};
};
