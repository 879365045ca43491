#pragma once

// Channel parameters: the ordered list of play elements that address one
// channel, the per-frame walk state the elements fill, and the value
// computation that turns it into the channel's output.

#include "lx_engine/playback/play_batches.h"
#include "lx_engine/playback/playel.h"
#include "lx_engine/playback/playfix_context.h"

#include "lx_objects/param_range.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

// Relaxed atomic access to a field the plan feedback reads on its own thread
// while the playback thread writes it: on x86 the field's plain move, so the
// frame pays nothing and the read is no data race.
template <class T> inline void storeShared(T &field, T value) { __atomic_store_n(&field, value, __ATOMIC_RELAXED); }
template <class T> inline T loadShared(const T &field) { return __atomic_load_n(&field, __ATOMIC_RELAXED); }

class alignas(64) PlayParamBase
{
public:
    using Elements = std::vector<std::unique_ptr<PlayEl>>;
    static constexpr int STACK_SIZE = 4;

    virtual ~PlayParamBase();
    virtual uint16_t defaultPath() const = 0;
    virtual void insertElement(std::unique_ptr<PlayEl> element, bool replaceSamePlayback);
    virtual void releaseKey(PlaybackBase *playback, int32_t start, uint16_t cueKey, int32_t fadeTime);
    virtual void releasePlayback(PlaybackBase *playback, int32_t start, int32_t fadeTime);
    virtual void reorderPlayback(PlaybackBase *playback);
    virtual void removePlayback(PlaybackBase *playback);
    virtual void elementErased(size_t) {}
    // Erases the element at the position; answers the position of the next.
    virtual size_t eraseAt(size_t position) = 0;

    bool hasPlayback(const PlaybackBase *playback) const;
    // The tally of its owner's frame this one is kept in, or none: as one
    // of the plain channels (counted in now if outside a batch), or as the
    // unit pixel's intensity.
    void tallyIn(BatchTally *tally, bool intensity)
    {
        m_tally = tally;
        m_tallyIntensity = intensity;
        if (!tally)
            return;
        if (intensity)
            tally->intensityWritten = m_batch && PlayBatches::writesOutput(*this);
        else if (!m_batch)
            ++tally->unbatchedPlain;
        tally->keep();
    }
    const Elements &elements() const { return m_elements; }
    const PlayEl *lastVisited() const { return m_lastVisited; }
    // A member joined with the other answer: it walks and joins again.
    void setBatchOutput(bool on)
    {
        leaveBatch();
        m_batchOutput = on;
        m_outputFrame = 0;
    }
    bool batchOutput() const { return m_batchOutput; }
    // A batch wrote the output and what was published of it for this frame.
    bool outputWrittenIn(uint8_t frame) const { return m_outputFrame == frame; }

    // A fifth fading element is silently not stacked.
    void push(PlayEl *element)
    {
        if (stackCount < STACK_SIZE)
            stack[stackCount++] = element;
    }
    bool stackFull() const { return stackCount >= STACK_SIZE; }

    // Walk state, rebuilt every frame except the previous-frame copies.
    // What a steady frame and its batch read and write sits in the object's
    // first cache line (the object starts on one): thousands of channels a
    // frame each cost one line instead of three.
    // A batch writes a chased channel's four levels as one word: they are
    // all its one level then.
    union
    {
        struct
        {
            uint16_t value;
            uint16_t plainValue;
            uint16_t lastValue;
            uint16_t previousValue;
        };
        uint64_t m_levelsWord = 0;
    };

protected:
    friend class PlayBatch;
    friend class PlayBatches;

    // The levels, the output and what was published of it, the batch's
    // frame stamp and the refusal (never set in a member) lie in 16 bytes
    // in this order: a batch writes a chased channel with one store.
    union
    {
        struct
        {
            uint16_t m_output;
            uint16_t m_published;
        };
        uint32_t m_outputWord = 0;
    };
    // The frame stamp the batch wrote this frame's walk state under: the
    // frame reads it without clearing it. 0 outside a batch.
    uint8_t m_batchFrame = 0;
    // The list has a shape no batch plays, until it changes.
    bool m_batchRefused = false;
    // The stamp a level batch wrote the output under; 0 when none did. A
    // chase's store clears it; joins, leaves and changes of m_batchOutput
    // too, so that an old stamp coming round again never matches.
    uint8_t m_outputFrame = 0;
    // A chase member kept over its playback's loop end, until the next
    // pass's element takes it up or the batches' frame lets it go. The
    // chase's store clears it: no member still on notice is played.
    uint8_t m_batchNotice = 0;

public:
    // At most STACK_SIZE: a byte, which leaves room in the first line for
    // m_tallyIntensity.
    uint8_t stackCount = 0;

protected:
    // In its tally as the unit pixel's intensity, not as a plain channel.
    bool m_tallyIntensity = false;
    // The channel's constants its frame reads, kept by the channel
    // parameter beside the walk state.
    uint16_t m_frameTop = 0xFF;

public:
    int32_t fxSum = 0;

protected:
    PlayBatch *m_batch = nullptr;
    uint16_t m_dimmerCurve = 0;
    // Neither dimmed nor inverted nor mastered: the output is the clamped
    // sum, which a batch writes with the level.
    bool m_frameLinear = true;
    bool m_frameSixteenBit = false;
    // The description's and the inversion's share of the constants, so that
    // a steady frame of a dimmed or inverted channel stays in the line too.
    bool m_frameDimmed = false;
    bool m_frameInverted = false;
    // The output is the frame's 8-bit curve step of the level, the unit
    // pixel's intensity: a level batch writes it with the level, kept by
    // the fixture element.
    bool m_batchOutput = false;
    // The last walk ended at m_lastVisited, before the list's end: what lies
    // behind it was not read.
    bool m_walkStopped = false;

public:
    PlaybackBase *owner = nullptr;
    PlaybackBase *previousOwner = nullptr;

protected:
    // What a cue change reads and writes of every parameter it meets (the
    // insert, the batches' join and leave, the release) fills the second
    // line, so a cue costs two lines a parameter instead of three.
    Elements m_elements;
    PlayEl *m_lastVisited = nullptr;
    // Joining and leaving a batch keep it, so that an element whose channels
    // are all batched skips them in a frame the batches wrote.
    BatchTally *m_tally = nullptr;
    // Joined at its insert, its first walk not yet done: the place in its
    // batch's list of those, plus one.
    uint32_t m_pendingSlot = 0;
    // The place in the batch: only joins and leaves read it.
    uint32_t m_batchIndex = 0;

public:
    PlayEl *ownerElement = nullptr;
    PlayEl *waiting = nullptr;
    // Fading elements are rare: the third line.
    std::array<PlayEl *, STACK_SIZE> stack{};

    // Where the output drivers read the output: its copy in a block shared
    // by all parameters, the low bytes in one plane and the high bytes in
    // the next, so that the 8-bit channels of a patch read consecutive bytes
    // and a frame copies them as a stretch instead of reading one line of
    // each parameter. Fixed for the parameter's life, so batches and frames
    // keep it in their own records and copy the output where they write it.
    static constexpr size_t IMAGE_PLANE = size_t(1) << 16;
    uint8_t *outputImage() const { return m_image; }
    static void mirrorOutput(uint8_t *image, uint16_t output)
    {
        image[0] = uint8_t(output);
        image[IMAGE_PLANE] = uint8_t(output >> 8);
    }
    void mirrorOutput() { mirrorOutput(m_image, m_output); }
    const uint8_t *outputByte(bool high) const { return m_image + (high ? IMAGE_PLANE : 0); }

protected:
    uint8_t *m_image = nullptr;
    // Gives the parameter its slot in the block, holding the output.
    void takeOutputImage();

public:

protected:

    // Every parameter walks its elements every frame; the hot element kinds
    // are played inline in it. A batched parameter's walk state was written
    // by its batch this frame.
    void walk();
    // A chase member's record is written when read: true when its batch
    // wrote it for this frame.
    bool broughtUp(uint8_t frame)
    {
        if (!m_batch)
            return false;
        PlayBatches::bringUp(*this);
        return m_batchFrame == frame;
    }

public:
    // Before the walk state, output or published value is read outside the
    // walk and the steady frames.
    void bringUpRecord() const
    {
        if (m_batch)
            PlayBatches::bringUp(const_cast<PlayParamBase &>(*this));
    }

protected:
    // Before the list or an element's state changes outside the walk.
    void leaveBatch()
    {
        if (m_batch)
            PlayBatches::leave(*this);
        m_batchRefused = false;
    }
    inline void insertForPlayback(size_t position, std::unique_ptr<PlayEl> element, bool passedLastVisited);
    void pruneAfter(size_t position, const PlayEl *element, bool elementTransparency, bool passedLastVisited);
    // Clears what the walk state holds of an element about to go.
    inline void forgetElement(const PlayEl *element);
    // eraseAt for the list's own passes, which left the batch before.
    inline size_t dropAt(size_t position);

    // The position of m_lastVisited in the list, -1 without one.
    ptrdiff_t visitedEnd() const;
    // No element of the playback (of the cue key; any when negative) lies
    // where the last walk read.
    inline bool walkReadsNone(const PlaybackBase *playback, int32_t cueKey) const;

};

inline void PlayEl::ownThroughStack(PlayParamBase &param, int32_t value)
{
    if (param.stackCount != 0) {
        ownThroughFadingStack(param, value);
        return;
    }
    markOnStage();
    param.value = uint16_t(value);
    param.plainValue = uint16_t(value);
    param.owner = m_playback;
    param.ownerElement = nullptr;
}

// Inline: a cue change and a loop's end release every element they meet.
inline bool PlayEl::release(PlayParamBase &param, int32_t start, int32_t length, bool force)
{
    if (state() == Releasing && int64_t(start) + length >= int64_t(m_startTime) + m_fadeTime)
        return true;
    if (state() != Finished && hasFlag(Active) && length != 0) {
        m_startTime = start;
        m_fadeTime = length;
        setState(Releasing);
        setFlag(Initialised, false);
        if (hasFlag(PathChosen))
            setPath(param.defaultPath());
        return true;
    }
    if (force) {
        kill();
        return true;
    }
    return false;
}

// The channel description a parameter computes with.
struct ChannelDescription
{
    bool sixteenBit = false;
    uint16_t defaultValue = 0;
    uint16_t defaultPath = 1;
    bool isVirtual = false;
    bool dimmed = false;
    ParamRange range;

    // A load rather than a select: every channel's frame reads it, and the
    // compiler would otherwise rebuild the select once per width it is used in.
    uint16_t max() const
    {
        static constexpr uint16_t TOPS[2] = {0xFF, 0xFFFF};
        return TOPS[sixteenBit];
    }
};

// The plan feedback's parameter-change hook: one process-wide function and
// its context, installed only while the feedback runs.
using ParamChangeHook = void (*)(int32_t fixtureObjectId, uint32_t functionId, void *context);
void setParamChangeHook(ParamChangeHook hook, void *context);
ParamChangeHook paramChangeHook();
void *paramChangeHookContext();

class DimmerCurve;
struct ParamChangeHookRecord;
namespace PlayParamHooks {
// Null while no hook is installed: every parameter's publish reads it.
extern std::atomic<const ParamChangeHookRecord *> installed;
// Set by a publish that found its parameter changed for the hook.
extern std::atomic<bool> changeSeen;
} // namespace PlayParamHooks

class PlayParam : public PlayParamBase
{
public:
    PlayParam(uint32_t functionId, PlayFixContext *fixture, const ChannelDescription *description,
              uint16_t dimmerCurve, bool inverted);

    uint16_t defaultPath() const override { return m_description->defaultPath; }
    void elementErased(size_t position) override;
    size_t eraseAt(size_t position) override;
    virtual void refresh(PlayFixContext &fixture);
    // The frame of a plain channel, inline so that the fixture element's
    // loop runs it without a call; refresh runs the same on the interface.
    // Hooked false: the caller knows no change hook is installed for this
    // frame, so neither the previous-frame copies nor the hook test run.
    template <class Fixture, bool Hooked = true>
    inline __attribute__((always_inline)) void refreshPlain(Fixture &fixture);

    // The frame of a fixture element of the common shape (plain and
    // intensity channels, nothing derived, no change hook): the walk, then
    // the output from the constants prepareFrame took from the description.
    template <class Fixture> inline __attribute__((always_inline)) void refreshSteady(Fixture &fixture);
    // The same for an element whose plain channels are all linear (neither
    // dimmed nor inverted), with the parameter its batch played taken first.
    template <class Fixture>
    inline __attribute__((always_inline)) void refreshSteadyLinear(Fixture &fixture, uint8_t frame);
    // What the steady frame does after the walk.
    template <class Fixture> inline __attribute__((always_inline)) void publishSteady(Fixture &fixture);
    bool frameLinear() const { return m_frameLinear; }
    bool frameSixteenBit() const { return m_frameSixteenBit; }
    // Renews what the steady frame reads instead of the description; the
    // owner calls it whenever the description's content changes.
    void prepareFrame()
    {
        m_frameTop = m_description->max();
        // The intensity's own frame reads none of these but the top.
        m_frameLinear = !m_description->dimmed && !m_inverted && !m_mastered;
        m_frameSixteenBit = m_description->sixteenBit;
        m_frameDimmed = m_description->dimmed;
        m_frameInverted = m_inverted;
    }

    void setSource(PlayParam *source) { m_source = source; }
    // A level batch looks a member's output up in its curve.
    void setDimmerCurve(uint16_t index)
    {
        if (index != m_dimmerCurve)
            leaveBatch();
        m_dimmerCurve = index;
    }
    uint16_t dimmerCurve() const { return m_dimmerCurve; }
    void setInverted(bool inverted)
    {
        m_inverted = inverted;
        prepareFrame();
        if (m_fixture)
            m_fixture->frameConstantsChanged();
    }
    void setDescription(const ChannelDescription *description)
    {
        m_description = description;
        PlayBatches::descriptionChanged(*this);
        prepareFrame();
        if (m_fixture)
            m_fixture->frameConstantsChanged();
    }
    void forcePublish() { m_forcePublish = true; }

    // Inline: the start of every parameter's refresh in every frame.
    void beginRefresh()
    {
        // Only the change hook compares with the previous frame.
        m_previousPublished = m_published;
        m_previousActive = m_active;
        m_previousOwnerWord = previousOwner;
        beginWalk();
    }
    void beginWalk()
    {
        const uint8_t frame = PlayBatches::frameStamp();
        if (m_batchFrame != frame && !broughtUp(frame))
            walkFromDefault();
    }
    // For a caller that compared the stamp already.
    inline __attribute__((always_inline)) void walkFromDefault()
    {
        value = plainValue = m_description->defaultValue;
        fxSum = 0;
        owner = nullptr;
        waiting = nullptr;
        ownerElement = nullptr;
        stackCount = 0;
        // A channel no element plays, as after a release: the walk would
        // only say so, each frame until the next cue.
        if (m_elements.empty() && !m_batch) {
            m_lastVisited = nullptr;
            m_walkStopped = false;
            return;
        }
        walk();
    }
    // Inline: without a hook, publishing is one store and one load. The
    // frames without one (here and the steady ones) store plainly: the plan
    // feedback reads only while its hook is installed.
    void publish(PlayFixContext &fixture)
    {
        storeShared(m_published, m_output);
        if (PlayParamHooks::installed.load(std::memory_order_acquire))
            publishChange(fixture);
    }
    template <bool Hooked> void publishIn(PlayFixContext &fixture)
    {
        if constexpr (Hooked)
            publish(fixture);
        else
            m_published = m_output;
    }
    void releaseSameCue(const PlayEl &element);
    // The plan feedback reads the parameter: its reads of published and
    // active come after the fence, which publishChange pairs with.
    void clearNotified()
    {
        m_notified.store(false, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
    }

    // Derivations run by the fixture element on its intensity, White and
    // Amber parameters.
    void doVirtualRGB(PlayFixContext &fixture);
    void refreshWhite(PlayFixContext &fixture);
    void whiteFromIntensity(PlayFixContext &fixture);
    void refreshAmber(PlayFixContext &fixture);

    uint32_t functionId() const { return m_functionId; }
    const ChannelDescription &description() const { return *m_description; }
    PlayParam *source() const { return m_source; }
    uint16_t output() const { return m_output; }
    void setOutput(uint16_t output)
    {
        m_output = output;
        mirrorOutput();
    }
    uint16_t published() const { return loadShared(m_published); }
    bool isActive() const { return loadShared(m_active); }
    void setActive(bool active) { storeShared(m_active, active); }
    bool notified() const { return m_notified.load(std::memory_order_relaxed); }
    bool inverted() const { return m_inverted; }

protected:
    void publishChange(PlayFixContext &fixture);
    // The fading elements of a channel no element owns, over its value;
    // rare in steady frames, so kept out of the frame's loop.
    void foldPlainStack(bool intensityTouched);
    void foldIntensityStack();
    // A plain channel's output from its walk: effects, master scale, curve
    // and inversion.
    template <class Fixture>
    inline __attribute__((always_inline)) uint16_t plainOutput(const Fixture &fixture, int32_t top, bool dimmed,
                                                               bool sixteenBit, bool inverted) const;
    uint16_t max() const { return m_description->max(); }
    int32_t curve(int32_t level) const;
    // The fixture element hands its frame's curve table to the inline
    // frames; through the interface the engine is asked per channel.
    template <class Fixture> int32_t curveIn(const Fixture &fixture, int32_t level, bool sixteenBit) const
    {
        if constexpr (std::is_same_v<Fixture, PlayFixContext>) {
            return curve(level);
        } else {
            const auto *table = fixture.dimmerCurveTable(m_dimmerCurve);
            if (sixteenBit) {
                level = std::clamp(level, 0, 0xFFFF);
                return table ? int32_t(table->apply(level)) : level;
            }
            level = std::clamp(level, 0, 0xFF);
            return table ? int32_t(table->table()[size_t(level)]) : level;
        }
    }

    PlayFixContext *m_fixture;
    const ChannelDescription *m_description;
    PlayParam *m_source;
    PlaybackBase *m_previousOwnerWord = nullptr;
    uint32_t m_functionId;
    uint16_t m_previousPublished = 1;
    bool m_inverted;
    bool m_active = true;
    bool m_forcePublish = false;
    bool m_previousActive = false;
    std::atomic<bool> m_notified{false};
    // The intensity's output goes through the masters and the curve.
    bool m_mastered = false;
};

class IntensityPlayParam : public PlayParam
{
public:
    IntensityPlayParam(uint32_t functionId, PlayFixContext *fixture, const ChannelDescription *description,
                       uint16_t dimmerCurve)
        : PlayParam(functionId, fixture, description, dimmerCurve, false)
    {
        m_mastered = true;
        prepareFrame();
    }
    void refresh(PlayFixContext &fixture) override;
    template <class Fixture, bool Hooked = true>
    inline __attribute__((always_inline)) void refreshIntensity(Fixture &fixture);
    // The steady frame of a real (not virtual) intensity of a fixture
    // element that derives nothing.
    // UnitMaster: the fixture's masters are known to be one for the frame.
    // InFrame: within the engine's frame, which took frameCurves
    // (Fixture::steadyCurveTable).
    // EightBit: the channel is known to be 8-bit, its curve read from
    // frameSteps (PlaybackEngine::FrameCurves::steps) alone.
    template <class Fixture, bool UnitMaster = false, bool InFrame = false, bool EightBit = false>
    inline __attribute__((always_inline)) void refreshSteadyIntensity(Fixture &fixture, uint8_t frame,
                                                                      const DimmerCurve *const *frameCurves,
                                                                      const uint8_t *const *frameSteps = nullptr);
};

class HueTablePlayParam : public PlayParam
{
public:
    HueTablePlayParam(uint32_t functionId, PlayFixContext *fixture, const ChannelDescription *description,
                      uint16_t dimmerCurve)
        : PlayParam(functionId, fixture, description, dimmerCurve, false)
    {
        m_active = false;
    }
    void refresh(PlayFixContext &fixture) override;
    bool hueTableMode() const { return m_hueTableMode; }

private:
    bool m_hueTableMode = true;
    uint16_t m_heldValue = 0;
};

// Set by the fixture element and the derivations; computes nothing itself.
class OtherColourPlayParam : public PlayParam
{
public:
    using PlayParam::PlayParam;
    void refresh(PlayFixContext &) override {}
};

template <class Fixture>
uint16_t PlayParam::plainOutput(const Fixture &fixture, int32_t top, bool dimmed, bool sixteenBit,
                                bool inverted) const
{
    if (!dimmed) {
        // Clamping the sum, or the plain value when there is no effect, is
        // the same clamp: one path for both.
        int64_t s = int64_t(value) + fxSum;
        if (inverted)
            s = int64_t(top) - s;
        return uint16_t(std::clamp<int64_t>(s, 0, top));
    }
    if (fxSum != 0) {
        const int32_t level = fixture.scaleValue(std::clamp(value + fxSum, 0, top), sixteenBit);
        const int32_t c = curveIn(fixture, level, sixteenBit);
        return uint16_t(inverted ? top - c : c);
    }
    const int32_t v = std::clamp(curveIn(fixture, fixture.scaleValue(value, sixteenBit), sixteenBit), 0, top);
    return uint16_t(inverted ? top - v : v);
}

template <class Fixture, bool Hooked> void PlayParam::refreshPlain(Fixture &fixture)
{
    if constexpr (Hooked)
        beginRefresh();
    else
        beginWalk();
    if (!owner && stackCount > 0)
        foldPlainStack(fixture.intensityTouched());
    lastValue = value;
    previousValue = plainValue;
    previousOwner = owner;

    const ChannelDescription &description = *m_description;
    m_output = plainOutput(fixture, description.max(), description.dimmed, description.sixteenBit, m_inverted);
    publishIn<Hooked>(fixture);
}

template <class Fixture> void PlayParam::refreshSteady(Fixture &fixture)
{
    beginWalk();
    publishSteady(fixture);
}

template <class Fixture> void PlayParam::publishSteady(Fixture &fixture)
{
    if (__builtin_expect(!owner && stackCount > 0, 0))
        foldPlainStack(fixture.intensityTouched());
    lastValue = value;
    previousValue = plainValue;
    previousOwner = owner;
    const int32_t top = m_frameTop;
    if (__builtin_expect(m_frameLinear, 1))
        m_output = uint16_t(std::clamp<int64_t>(int64_t(value) + fxSum, 0, top));
    else
        m_output = plainOutput(fixture, top, m_frameDimmed, m_frameSixteenBit, m_frameInverted);
    m_published = m_output;
}

template <class Fixture> void PlayParam::refreshSteadyLinear(Fixture &fixture, uint8_t frame)
{
    if (__builtin_expect(m_batchFrame != frame, 0) && !broughtUp(frame)) {
        walkFromDefault();
        publishSteady(fixture);
        return;
    }
    // A batch plays only a parameter whose walk left it owned, and keeps the
    // owner: no fold, and the owner's copy of the frame it joined in holds.
    // Nor does it play one with an effect, and only a walk adds one: the
    // clamped sum is the value under the top, which the batch wrote with
    // the previous-frame copies.
}

template <class Fixture, bool Hooked> void IntensityPlayParam::refreshIntensity(Fixture &fixture)
{
    if constexpr (Hooked)
        beginRefresh();
    else
        beginWalk();
    if (!owner && stackCount > 0) {
        fixture.setIntensityTouched();
        foldIntensityStack();
    }
    previousValue = plainValue;
    lastValue = value;
    previousOwner = owner;

    const ChannelDescription &description = *m_description;
    const int32_t top = description.max();
    const int32_t x = std::clamp(fixture.masteredLevel(value + fxSum), 0, top);
    const uint32_t flags = fixture.flags();
    if (description.isVirtual) {
        const uint32_t scale =
            description.sixteenBit ? uint32_t(x + (x >> 15)) : uint32_t(x * 257 + (x >> 7));
        fixture.setScale(scale);
        m_output = uint16_t(x);
    } else {
        m_output = uint16_t((flags & PlayFixContext::VirtualIntensity) ? x : curveIn(fixture, x, description.sixteenBit));
    }
    if (!((flags & PlayFixContext::VirtualIntensity) && !(flags & PlayFixContext::HueTableElement)))
        publishIn<Hooked>(fixture);
}

template <class Fixture, bool UnitMaster, bool InFrame, bool EightBit>
void IntensityPlayParam::refreshSteadyIntensity(Fixture &fixture, uint8_t frame,
                                                const DimmerCurve *const *frameCurves,
                                                const uint8_t *const *frameSteps)
{
    const int32_t top = m_frameTop;
    int32_t x;
    // As refreshSteadyLinear: a batched parameter keeps its owner, and its
    // batch wrote the previous-frame copies.
    if (__builtin_expect(m_batchFrame != frame, 0) && !broughtUp(frame)) {
        walkFromDefault();
        if (__builtin_expect(!owner && stackCount > 0, 0)) {
            fixture.setIntensityTouched();
            foldIntensityStack();
        }
        previousOwner = owner;
        previousValue = plainValue;
        lastValue = value;
        x = std::clamp(UnitMaster ? value + fxSum : fixture.masteredLevel(value + fxSum), 0, top);
    } else if (UnitMaster) {
        // Nor has it an effect: the level is the value, which only the top
        // can clamp.
        x = std::min<int32_t>(value, top);
    } else {
        x = std::clamp(fixture.masteredLevel(value + fxSum), 0, top);
    }
    // x is within the channel's range already: the table's index as it is.
    if constexpr (EightBit) {
        m_output = frameSteps[m_dimmerCurve][uint32_t(x)];
    } else {
        const auto *table = fixture.template steadyCurveTable<InFrame>(frameCurves, m_dimmerCurve);
        if (!table)
            m_output = uint16_t(x);
        else if (__builtin_expect(m_frameSixteenBit, 0))
            m_output = uint16_t(table->apply(x));
        else
            m_output = uint16_t(table->table()[size_t(x)]);
    }
    m_published = m_output;
}
