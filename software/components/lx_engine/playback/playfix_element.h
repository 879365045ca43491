#pragma once

// The per-fixture-element play element: one channel parameter per function
// of the fixture model's element, run once per frame, with the channels that
// are derived from others, the fixture's level and group masters, and the
// plan feedback of one channel. DALI fixtures also send level commands.

#include "lx_engine/playback/dali_address_group.h"
#include "lx_engine/playback/engine_parts.h"
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playparam.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"

#include "tarnix_core/archive/object_ptr.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// What the plan shows for one channel.
struct PlanFeedback
{
    int32_t kind = 0;
    QString name;
    int32_t value = 0;
    uint16_t rangeKind = 0;
    QString name2;
    int32_t channelPercent = 0;
};

// The standard function ids the element reads by number.
namespace PlayFunction {
enum : uint32_t
{
    Intensity = 0,
    Cyan = 1,
    Magenta = 2,
    Yellow = 3,
    ColourTemperature = 4,
    Amber = 5,
    White = 6,
    Pan = 8,
    Tilt = 9,
    Colour = 11,
    Colour2 = 13,
    Gobo = 15,
    Gobo2 = 19,
    WarmWhite = 23,
    CoolWhite = 24,
    Hue = 25,
    Saturation = 26,
    Brightness = 27
};
}

class DimmerCurve;
class PlaybackEngine;

ChannelDescription channelDescriptionOf(const Parameter &parameter);

// The run of memory the fixture elements, their parameters and what their
// frames read are laid out in, in the order they are built. Alignment is a
// cache line or 16 bytes.
namespace PlayFrameMemory {
void *take(size_t size, size_t alignment);
void give(void *block, size_t size, size_t alignment);

template <class T> struct Allocator
{
    using value_type = T;
    static constexpr size_t ALIGNMENT = 16;
    static_assert(alignof(T) <= ALIGNMENT);

    Allocator() = default;
    template <class U> Allocator(const Allocator<U> &) {}
    T *allocate(size_t n) { return static_cast<T *>(take(n * sizeof(T), ALIGNMENT)); }
    void deallocate(T *p, size_t n) { give(p, n * sizeof(T), ALIGNMENT); }
    template <class U> bool operator==(const Allocator<U> &) const { return true; }
    template <class U> bool operator!=(const Allocator<U> &) const { return false; }
};
} // namespace PlayFrameMemory

// The storage of one fixture element's parameters: line-aligned slots in one
// block beside the element, taken in function order, so that a frame walks
// the element's channels through one run of memory rather than a heap block
// each. A parameter keeps its slot for its life; one an update adds takes
// the slot of an erased one of its size, or a further block.
class ParamStore
{
public:
    static constexpr size_t LINE = 64;

    struct Release
    {
        ParamStore *store = nullptr;
        uint32_t size = 0;
        void operator()(PlayParam *param) const;
    };
    using Ptr = std::unique_ptr<PlayParam, Release>;

    ParamStore() = default;
    ParamStore(const ParamStore &) = delete;
    ParamStore &operator=(const ParamStore &) = delete;
    // Every parameter made here is released first.
    ~ParamStore();

    static constexpr uint32_t slotSize(size_t bytes) { return uint32_t((bytes + LINE - 1) / LINE * LINE); }
    // Room for this many bytes together, ahead of the next parameters.
    void reserve(size_t bytes);
    template <class T, class... Args> Ptr make(Args &&...args)
    {
        static_assert(std::is_base_of_v<PlayParam, T> && alignof(T) <= LINE);
        const uint32_t size = slotSize(sizeof(T));
        void *slot = take(size);
        try {
            return Ptr(new (slot) T(std::forward<Args>(args)...), Release{this, size});
        } catch (...) {
            give(slot, size);
            throw;
        }
    }

private:
    struct Block
    {
        std::byte *data;
        size_t size;
    };
    void *take(uint32_t size);
    void give(void *slot, uint32_t size);
    void addBlock(size_t size);

    std::vector<Block> m_blocks;
    // Bytes taken from the last block.
    size_t m_used = 0;
    std::vector<std::pair<void *, uint32_t>> m_free;
};

class PlayFixElement : public PlayFixElementBase, public PlayFixContext
{
public:
    enum ElementFlag : uint16_t
    {
        VirtualRgb = 0x0004,
        WarmCoolMix = 0x0020,
        WhiteSubtractive = 0x0040,
        WhiteAdditive = 0x0080,
        InvertIntensity = 0x0100,
        HueSaturationBrightness = 0x0200,
        WhiteFromColour = 0x0400,
        AmberFromColour = 0x0800,
        HueTableFixture = 0x1000
    };
    // The flags under which the frame derives channels from others.
    static constexpr uint16_t DERIVATIONS =
        HueTableFixture | VirtualRgb | WhiteFromColour | AmberFromColour | HueSaturationBrightness | WarmCoolMix;

    using Params = std::map<uint32_t, ParamStore::Ptr>;
    using ParamCursor = Params::const_iterator;

    // The model comes from the project; a fixture without a readable model
    // gets an element without parameters.
    PlayFixElement(const FixtureElement &element, const Fixture &fixture,
                   Archive::ObjectPtr<FixtureModel> model);
    ~PlayFixElement() override;
    // Elements made with new are laid out one after another, beside their
    // parameters, in the order they are built (line-aligned).
    static void *operator new(size_t size);
    static void operator delete(void *element, size_t size);

    void compute() override;
    // compute without a change hook for an element of the steady shape, the
    // engine's loop calling it inline after the batches played the frame;
    // the curves come from the engine.
    // The stamp is the batches' for this frame, read once for all elements.
    inline __attribute__((always_inline)) void steadyFrame(const PlaybackEngine &engine,
                                                           const DimmerCurve *const *frameCurves, uint8_t frame);
    // The engine's frame of an element, by its steady kind; compute for
    // one that runs none.
    static inline __attribute__((always_inline)) void engineFrame(PlayFixElementBase &element,
                                                                  const PlaybackEngine &engine,
                                                                  const PlaybackEngine::FrameCurves &tables,
                                                                  uint8_t frame);
    void update(const FixtureElement &element, const Fixture &fixture, Archive::ObjectPtr<FixtureModel> model) override;
    void setFrameSlot(uint64_t *word, uint64_t bit) override;
    // Called with each parameter an update is about to erase, while it still
    // lives, so output slots bound to it can let go first.
    using ParamEraseHook = std::function<void(const PlayParam &param)>;
    void setParamEraseHook(ParamEraseHook hook) { m_eraseHook = std::move(hook); }

    void releasePlayback(PlaybackBase *playback, int32_t fade) override;
    void releasePlayback(PlaybackBase *playback, int32_t start, int32_t fade);
    void releasePlaybackFrom(PlaybackBase *playback, int32_t start, int32_t fade) override
    {
        releasePlayback(playback, start, fade);
    }
    void removePlayback(PlaybackBase *playback) override;
    void reorderPlayback(PlaybackBase *playback) override;
    void setDimmerCurve(uint16_t index) override;

    void addMaster(GroupFaderState *state) override;
    void removeMaster(GroupFaderState *state) override;
    void clearMasters() override;
    const std::vector<GroupFaderState *> &masters() const { return m_masters; }
    void setMasterLevel(int32_t level)
    {
        m_masterLevel = level;
        mastersChanged();
    }
    int32_t masterLevel() const { return m_masterLevel; }

    bool findParam(uint32_t functionId, ParamCursor &cursor) const;
    ParamCursor firstParam() const { return m_params.begin(); }
    ParamCursor endParams() const { return m_params.end(); }
    const Params &params() const { return m_params; }
    void feedback(uint32_t functionId, PlanFeedback &record) const;
    // Answers from the playback's front unfinished element on the function.
    bool liveParamState(const PlaybackBase *playback, uint32_t functionId, ParamEdit &edit) const override;

    const FixtureModel *model() const { return m_model.get(); }
    const FixtureModelElement *modelElement() const { return m_modelElement; }
    uint32_t fixtureId() const { return m_fixtureId; }
    uint16_t elementIndex() const { return m_elementIndex; }
    uint32_t scale() const { return m_scale; }

    // PlayFixContext. Final, so that the frame's parameter loop calls the
    // hot ones directly.
    uint32_t flags() const final { return m_flags; }
    int32_t fixtureObjectId() const final { return int32_t(elementId()); }
    bool hueComponentsEmpty() const override { return m_hueComponents.empty(); }
    bool hasHueTable(uint32_t functionId) const override;
    bool intensityTouched() const final { return m_intensityTouched; }
    void setIntensityTouched() final { m_intensityTouched = true; }
    // Inline: the parameters' frames call these for every channel.
    int32_t scaleValue(int32_t value, bool sixteenBit) const final
    {
        if (m_flags & HueSaturationBrightness)
            return value;
        int32_t v = levelMul(m_scale, value);
        if (m_flags & InvertIntensity)
            v += levelMul(0x10000 - int64_t(m_scale), sixteenBit ? 0xFFFF : 0xFF);
        return v;
    }
    int32_t masteredLevel(int32_t value) const final
    {
        // The 16.16 product with one is the value itself.
        if (m_unitMaster)
            return value;
        int64_t level = m_masterLevel;
        for (const GroupFaderState *master : m_masters)
            level = levelMul(level, master->level);
        return levelMul(value, level);
    }
    void setScale(uint32_t scale) final { m_scale = scale; }
    // Valid during compute: the parameters' inline frames read the curves
    // without asking for the engine per channel.
    inline const DimmerCurve *dimmerCurveTable(uint16_t index) const;
    // The same table for a steady frame. InFrame: within the engine's
    // frame, from the tables it took (PlaybackEngine::takeFrameCurves); a
    // steady element's index was checked when it took the steady frame.
    template <bool InFrame>
    inline const DimmerCurve *steadyCurveTable(const DimmerCurve *const *frameCurves, uint16_t index) const;
    uint16_t hueComponent(uint32_t functionId) override;
    uint32_t lumaWeight(int colour) const override { return LUMA_WEIGHTS[size_t(colour)]; }
    PlayParam *param(uint32_t functionId) override;
    // As a reader outside the frame gets it: a chased channel's record is
    // written when read, so on the frame's thread it is brought up here;
    // other threads call PlayBatches::awaitRecords first.
    const PlayParam *readParam(uint32_t functionId);
    void frameConstantsChanged() override { prepareLinear(); }

    static constexpr std::array<uint32_t, 3> LUMA_WEIGHTS{{19595, 38470, 7471}};
    // 16.16 product, rounded.
    static int32_t levelMul(int64_t a, int64_t b) { return int32_t((a * b + 0x8000) >> 16); }

protected:
    struct DeferBuild
    {
    };
    // For subclasses whose createParam differs: they call build themselves.
    PlayFixElement(const FixtureElement &element, DeferBuild);
    void build(const Fixture &fixture, Archive::ObjectPtr<FixtureModel> model);

    // Made in paramStore().
    virtual ParamStore::Ptr createParam(uint32_t functionId, const ChannelDescription *description,
                                        const Fixture &fixture);
    ParamStore &paramStore() { return m_store; }
    void addParam(uint32_t functionId, const Parameter &parameter, const Fixture &fixture);
    const ChannelDescription *descriptionOf(uint32_t functionId) const;

private:
    void loadModel(const Fixture &fixture, Archive::ObjectPtr<FixtureModel> model);
    void cacheParam(uint32_t functionId, PlayParam *param);
    void applyPanTilt(const Fixture &fixture);
    void eraseParam(Params::iterator it);
    void rebuildFrameOrder();
    // After a build or an update: the parameters' frame constants and
    // whether the element takes the steady frame.
    void prepareFrames();
    void prepareLinear();
    template <bool Hooked> inline __attribute__((always_inline)) void refreshParams();
    // Batched: every batch member holds this frame's stamp.
    // frameCurves: the engine's tables of the frame, for a batched frame.
    template <bool Batched>
    inline __attribute__((always_inline)) void refreshSteady(uint8_t frame, const DimmerCurve *const *frameCurves);
    // steadyFrame of an element whose kind is UnitPixel: the loop's test
    // of the kind stands for the pixel's own and its intensity's width.
    inline __attribute__((always_inline)) void unitPixelFrame(const uint8_t *const *frameSteps, uint8_t frame);
    template <bool UnitMaster, bool Batched, bool EightBit = false>
    inline __attribute__((always_inline)) void refreshSteadyPixel(uint8_t frame,
                                                                  const DimmerCurve *const *frameCurves,
                                                                  const uint8_t *const *frameSteps = nullptr);
    void mastersChanged()
    {
        m_unitMaster = m_masterLevel == 0x10000 && m_masters.empty();
        m_unitPixel = m_steadyPixel && m_unitMaster;
        keepSteadyFrame();
    }
    // After any of what the engine's kind test stands for changed.
    void keepSteadyFrame()
    {
        m_steadyFrame = !(m_steadyShape && m_directFrame)                          ? SteadyFrame::None
                        : m_unitPixel && !m_frameOrder.front().param->frameSixteenBit() ? SteadyFrame::UnitPixel
                                                                                        : SteadyFrame::Steady;
        // Only the unit pixel's intensity has its output written by its
        // batch: every other frame works its output out itself.
        for (const FrameParam &entry : m_frameOrder) {
            const bool on = m_steadyFrame == SteadyFrame::UnitPixel && &entry == &m_frameOrder.front();
            if (entry.param->batchOutput() != on)
                entry.param->setBatchOutput(on);
        }
        m_tally.unitPixel = m_steadyFrame == SteadyFrame::UnitPixel;
        m_tally.keep();
    }
    void mixColourTemperature();
    void hueSaturationBrightness();
    uint32_t fractionOf(const PlayParam *param) const;

    // The parameters in function order, walked every frame without the
    // map's node hops; rebuilt whenever the map changes. The kind lets the
    // loop run the standard parameters' frames without a virtual call.
    enum class FrameKind : uint8_t
    {
        Plain,
        Intensity,
        Derived,
        Other
    };
    struct FrameParam
    {
        PlayParam *param;
        // The parameter's output image, kept here so that a frame copies
        // the output without a line of the parameter's own.
        uint8_t *image;
        FrameKind kind;

        void mirror() const { PlayParamBase::mirrorOutput(image, param->output()); }
    };

    // What every frame reads comes first: with the element starting a line,
    // a steady frame touches two lines of it rather than four.
    std::vector<FrameParam, PlayFrameMemory::Allocator<FrameParam>> m_frameOrder;
    int32_t m_masterLevel = 0x10000;
    bool m_intensityTouched = false;
    // Plain channels and a real intensity only, and nothing derived: the
    // frame runs without the kind tests for the other kinds, the
    // description reads and the derivations.
    bool m_steadyShape = false;
    // Every plain channel's output is its clamped sum: tested once per frame.
    bool m_steadyLinear = false;
    // The steady shape with a real intensity first and every other channel
    // linear, the common pixel: one test instead of the three the frame
    // would make.
    bool m_steadyPixel = false;
    // A subclass's frame does more than compute's: the engine always calls
    // its compute.
    bool m_directFrame = false;
    // Full level and no group master: the intensity frame skips the product.
    bool m_unitMaster = true;
    uint16_t m_flags = 0;
    uint16_t m_dimmerCurve = 0;
    // The common pixel under a unit master: its frame tests this alone,
    // kept by mastersChanged and prepareLinear.
    bool m_unitPixel = false;
    uint32_t m_scale = 0x10000;
    // What the batches write of the frame, kept by them: no plain channel
    // outside a batch, and a frame the batches played has written them all.
    BatchTally m_tally;
    std::vector<GroupFaderState *> m_masters;
    const PlaybackEngine *m_frameEngine = nullptr;

    Archive::ObjectPtr<FixtureElement> m_fixtureElement;
    uint32_t m_fixtureId = 0xFFFFFFFF;
    uint16_t m_elementIndex = 0;
    Archive::ObjectPtr<FixtureModel> m_model;
    const FixtureModelElement *m_modelElement = nullptr;
    // Parameters point into these; a description keeps its address while
    // its function stays in the model.
    // Beside the parameters: batches read their ranges every frame.
    std::map<uint32_t, ChannelDescription, std::less<uint32_t>,
             PlayFrameMemory::Allocator<std::pair<const uint32_t, ChannelDescription>>>
        m_descriptions;
    // Outlives the parameters it holds.
    ParamStore m_store;
    Params m_params;
    PlayParam *m_intensity = nullptr;
    PlayParam *m_cyan = nullptr;
    PlayParam *m_magenta = nullptr;
    PlayParam *m_yellow = nullptr;
    std::map<uint32_t, uint8_t> m_hueComponents;
    ParamEraseHook m_eraseHook;
};

inline const DimmerCurve *PlayFixElement::dimmerCurveTable(uint16_t index) const
{
    return m_frameEngine->dimmerCurve(index).get();
}

template <bool InFrame>
inline const DimmerCurve *PlayFixElement::steadyCurveTable(const DimmerCurve *const *frameCurves,
                                                           uint16_t index) const
{
    if constexpr (InFrame)
        return frameCurves[index];
    else
        return dimmerCurveTable(index);
}

template <bool UnitMaster, bool Batched, bool EightBit>
inline void PlayFixElement::refreshSteadyPixel(const uint8_t frame, const DimmerCurve *const *frameCurves,
                                               const uint8_t *const *frameSteps)
{
    auto *intensity = static_cast<IntensityPlayParam *>(m_frameOrder.front().param);
    // The unit pixel's level batch may have written its intensity's output.
    if (!(EightBit && __builtin_expect(intensity->outputWrittenIn(frame), 1)))
        intensity->refreshSteadyIntensity<PlayFixElement, UnitMaster, Batched, EightBit>(*this, frame, frameCurves,
                                                                                         frameSteps);
    m_frameOrder.front().mirror();
    // The batches wrote the rest: the order's other entries are not read.
    if (Batched && m_tally.unbatchedPlain == 0)
        return;
    for (auto entry = m_frameOrder.begin() + 1; entry != m_frameOrder.end(); ++entry) {
        entry->param->refreshSteadyLinear(*this, frame);
        entry->mirror();
    }
}

template <bool Batched>
inline void PlayFixElement::refreshSteady(const uint8_t frame, const DimmerCurve *const *frameCurves)
{
    // The intensity, function 0, comes first in the frame order; the rest
    // are plain.
    if (__builtin_expect(m_unitPixel, 1)) {
        refreshSteadyPixel<true, Batched>(frame, frameCurves);
        return;
    }
    if (m_steadyPixel) {
        refreshSteadyPixel<false, Batched>(frame, frameCurves);
        return;
    }
    const FrameParam *entry = m_frameOrder.data();
    const FrameParam *const end = entry + m_frameOrder.size();
    if (entry != end && entry->kind == FrameKind::Intensity) {
        static_cast<IntensityPlayParam *>(entry->param)
            ->refreshSteadyIntensity<PlayFixElement, false, Batched>(*this, frame, frameCurves);
        entry->mirror();
        ++entry;
    }
    if (m_steadyLinear) {
        if (Batched && m_tally.unbatchedPlain == 0)
            return;
        for (; entry != end; ++entry) {
            entry->param->refreshSteadyLinear(*this, frame);
            entry->mirror();
        }
        return;
    }
    for (; entry != end; ++entry) {
        entry->param->refreshSteady(*this);
        entry->mirror();
    }
}

inline void PlayFixElement::unitPixelFrame(const uint8_t *const *frameSteps, const uint8_t frame)
{
    // The batches played the whole pixel. The flag is read only by this
    // frame's plain channels, and none of them runs.
    if (__builtin_expect(m_frameOrder.front().param->outputWrittenIn(frame) && m_tally.unbatchedPlain == 0, 1))
        return;
    m_intensityTouched = false;
    refreshSteadyPixel<true, true, true>(frame, nullptr, frameSteps);
}

inline void PlayFixElement::steadyFrame(const PlaybackEngine &engine, const DimmerCurve *const *frameCurves,
                                        const uint8_t frame)
{
    // The common pixel's frame reads its curve from the frame's tables and
    // no other curve: only the other shapes need the engine.
    if (!__builtin_expect(m_unitPixel || m_steadyPixel, 1))
        m_frameEngine = &engine;
    m_intensityTouched = false;
    refreshSteady<true>(frame, frameCurves);
}

inline void PlayFixElement::engineFrame(PlayFixElementBase &element, const PlaybackEngine &engine,
                                        const PlaybackEngine::FrameCurves &tables, const uint8_t frame)
{
    const SteadyFrame kind = element.steadyFrameKind();
    if (__builtin_expect(kind == SteadyFrame::UnitPixel, 1))
        static_cast<PlayFixElement &>(element).unitPixelFrame(tables.steps.data(), frame);
    else if (kind == SteadyFrame::Steady)
        static_cast<PlayFixElement &>(element).steadyFrame(engine, tables.curves.data(), frame);
    else
        element.compute();
}

// A fixture driven over DALI: its functions keep their last levels, and the
// levels it is sent go out as DALI commands, re-sent when the masters change.
class DaliPlayFixElement : public PlayFixElement
{
public:
    using CommandSink = std::function<void(const DaliAddress &command)>;
    using NanoClock = std::function<uint64_t()>;
    static constexpr uint64_t RESEND_PERIOD_NS = 250000000ull;

    // An empty clock reads the high-resolution counter.
    DaliPlayFixElement(const FixtureElement &element, const Fixture &fixture, Archive::ObjectPtr<FixtureModel> model,
                       CommandSink sink, NanoClock clock = NanoClock());

    void compute() override;
    bool isDali() const override { return true; }
    void setDaliAddress(uint8_t line, const PatchRecord &entry) override;
    void dropDaliAddress(uint8_t line, const PatchRecord &entry) override;

    void sendLevels(const DaliLevels &request);
    void addDaliCommand(uint32_t line, uint8_t shortAddress, uint32_t blockKey);
    void removeDaliCommand(uint32_t line, uint8_t shortAddress, uint32_t blockKey);
    const DaliAddressGroup &daliGroup() const { return m_daliGroup; }
    uint8_t lastLevel() const { return m_lastLevel; }
    uint8_t lastScaledLevel() const { return m_lastScaledLevel; }

protected:
    ParamStore::Ptr createParam(uint32_t functionId, const ChannelDescription *description,
                                const Fixture &fixture) override;

private:
    uint64_t now() const;

    DaliAddressGroup m_daliGroup;
    CommandSink m_sink;
    NanoClock m_clock;
    uint8_t m_lastLevel = 0;
    uint8_t m_lastScaledLevel = 0;
    uint64_t m_fadeEnd = 0;
    uint64_t m_lastSent = 0;
};

// The element the engine plays for a fixture element; DALI fixtures get the
// DALI kind. Null when the fixture element cannot be played.
std::unique_ptr<PlayFixElementBase> makePlayFixElement(const FixtureElement &element, const Fixture &fixture,
                                                       const FixtureModel *daliModel,
                                                       DaliPlayFixElement::CommandSink sink);
