#include "lx_engine/playback/play_batches.h"

#include "lx_engine/playback/playel_nuv.h"
#include "lx_engine/playback/playel_video.h"
#include "lx_engine/playback/playparam.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace {

std::atomic<bool> batchesEnabled{true};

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
// parameter, offset and range.
struct BatchKey
{
    BatchKind kind = BatchKind::Sequence;
    PlaybackBase *playback = nullptr;
    int32_t start = 0;
    int32_t fade = 0;
    uint16_t word = 0;
    const int32_t *clock = nullptr;
    int32_t cycle = 0;
    const QVector<qint32> *sequence = nullptr;
    uint32_t width = 0;

    bool operator==(const BatchKey &o) const
    {
        return kind == o.kind && playback == o.playback && start == o.start && fade == o.fade && word == o.word &&
               clock == o.clock && cycle == o.cycle && sequence == o.sequence && width == o.width;
    }
};

struct BatchKeyHash
{
    size_t operator()(const BatchKey &k) const
    {
        size_t h = std::hash<const void *>()(k.playback);
        for (uint64_t v : {uint64_t(k.kind), uint64_t(uint32_t(k.start)), uint64_t(uint32_t(k.fade)), uint64_t(k.word),
                           uint64_t(reinterpret_cast<uintptr_t>(k.clock)), uint64_t(uint32_t(k.cycle)),
                           uint64_t(reinterpret_cast<uintptr_t>(k.sequence)), uint64_t(k.width)})
            h = (h ^ size_t(v)) * 0x100000001b3ull;
        return h;
    }
};

using SequenceEl = SequencePlayEl<VideoTimer>;

} // namespace

class PlayBatch
{
public:
    explicit PlayBatch(const BatchKey &key) : m_key(key), m_cycle(uint64_t(key.cycle > 0 ? key.cycle : 1)) {}

    const BatchKey &key() const { return m_key; }
    bool empty() const { return m_params.empty(); }
    size_t size() const { return m_params.size(); }

    void add(PlayParamBase &param, PlayEl *element, int32_t offset, const ParamRange *range,
             const SequenceSteps::Steps &steps)
    {
        param.m_batch = this;
        param.m_batchIndex = uint32_t(m_params.size());
        param.m_batchFresh = false;
        m_params.push_back(&param);
        m_elements.push_back(element);
        m_offsets.push_back(offset);
        m_ranges.push_back(range);
        m_steps.push_back(steps);
    }

    void removeAt(size_t i)
    {
        PlayParamBase &param = *m_params[i];
        param.m_batch = nullptr;
        param.m_batchFresh = false;
        const size_t last = m_params.size() - 1;
        if (i != last) {
            m_params[i] = m_params[last];
            m_elements[i] = m_elements[last];
            m_offsets[i] = m_offsets[last];
            m_ranges[i] = m_ranges[last];
            m_steps[i] = m_steps[last];
            m_params[i]->m_batchIndex = uint32_t(i);
        }
        m_params.pop_back();
        m_elements.pop_back();
        m_offsets.pop_back();
        m_ranges.pop_back();
        m_steps.pop_back();
    }

    void dissolve()
    {
        while (!m_params.empty())
            removeAt(m_params.size() - 1);
    }

    // False when the shared timing no longer gives the batch's shape: the
    // members walk this frame.
    bool play()
    {
        const int32_t t = m_key.playback->time();
        if (t < m_key.start)
            return false;
        bool played = false;
        switch (m_key.kind) {
        case BatchKind::Sequence:
            if (m_key.fade != 0 && int64_t(t) - m_key.start < m_key.fade)
                return false;
            played = playSequences();
            break;
        case BatchKind::Fading8:
        case BatchKind::Fading16: {
            const int64_t elapsed = int64_t(t) - m_key.start;
            if (elapsed >= m_key.fade)
                return false;
            const int64_t s = PlayElTables::pathValue(m_key.word & 0xF, uint32_t((elapsed << 16) / m_key.fade));
            played = m_key.kind == BatchKind::Fading8 ? playLevels<unsigned char, true>(s)
                                                      : playLevels<unsigned short, true>(s);
            break;
        }
        case BatchKind::Level8:
            played = playLevels<unsigned char, false>(0);
            break;
        case BatchKind::Level16:
            played = playLevels<unsigned short, false>(0);
            break;
        }
        if (played)
            m_key.playback->setOnStageNow(true);
        return true;
    }

private:
    // A member whose frame did not take last frame's state, or whose
    // element moved on, goes back to the walk.
    bool keeps(size_t i) const
    {
        return !m_params[i]->m_batchFresh && m_elements[i]->stateWord() == m_key.word;
    }

    // Only the values move from frame to frame: the rest of the walk state
    // (owner, stack, where the walk stopped) is what the walk that joined
    // left, and nothing but a walk or a change to the list, which takes the
    // member out first, writes it.
    bool playSequences()
    {
        const int32_t clock = *m_key.clock;
        const QVector<qint32> &values = *m_key.sequence;
        const StepDivisor cycle = m_cycle;
        bool played = false;
        size_t i = 0;
        while (i < m_params.size()) {
            if (!keeps(i)) {
                removeAt(i);
                continue;
            }
            const size_t end = m_params.size();
            PlayParamBase *const *params = m_params.data();
            PlayEl *const *elements = m_elements.data();
            const int32_t *offsets = m_offsets.data();
            const ParamRange *const *ranges = m_ranges.data();
            const SequenceSteps::Steps *steps = m_steps.data();
            for (; i < end; ++i) {
                if (!keeps(i))
                    break;
                auto *e = static_cast<SequenceEl *>(elements[i]);
                // The element's timer and steps, as its frame reads them.
                const int64_t n = (int64_t(clock) + offsets[i]) * 65536;
                const uint32_t phase =
                    uint32_t(n >= 0 ? int64_t(cycle.divide(uint64_t(n))) : n / m_key.cycle) & 0xFFFF;
                e->m_timer.lastHalf = uint16_t(phase >> 1);
                const int32_t s = SequenceSteps::valueAt(values, phase, steps[i]);
                const int32_t v = SequenceSteps::mapIntoRange(s, *ranges[i]);
                PlayParamBase &p = *params[i];
                p.value = p.plainValue = uint16_t(std::clamp(v, 0, 0xFFFF));
                p.m_batchFresh = true;
                played = true;
            }
        }
        return played;
    }

    template <class T, bool Fading> bool playLevels(int64_t s)
    {
        bool played = false;
        size_t i = 0;
        while (i < m_params.size()) {
            if (!keeps(i)) {
                removeAt(i);
                continue;
            }
            const size_t end = m_params.size();
            PlayParamBase *const *params = m_params.data();
            PlayEl *const *elements = m_elements.data();
            for (; i < end; ++i) {
                if (!keeps(i))
                    break;
                // The element's own state is what its walk left: no effect,
                // uncovered. A level that ended its fade holds its value.
                if (Fading) {
                    const auto *e = static_cast<const LtpPlayEl<T> *>(elements[i]);
                    PlayParamBase &p = *params[i];
                    p.value = p.plainValue = uint16_t(e->levelOnPath(s));
                }
                params[i]->m_batchFresh = true;
                played = true;
            }
        }
        return played;
    }

    BatchKey m_key;
    StepDivisor m_cycle;
    std::vector<PlayParamBase *> m_params;
    std::vector<PlayEl *> m_elements;
    std::vector<int32_t> m_offsets;
    std::vector<const ParamRange *> m_ranges;
    // The hold differs between members of one chase.
    std::vector<SequenceSteps::Steps> m_steps;
};

namespace {

// Each thread that plays frames has its own batches. They are never freed:
// a parameter destroyed on another thread after the playing thread ended
// still finds its batch.
struct BatchSet
{
    std::vector<std::unique_ptr<PlayBatch>> batches;
    std::unordered_map<BatchKey, PlayBatch *, BatchKeyHash> byKey;

    void clear()
    {
        for (auto &batch : batches)
            batch->dissolve();
        byKey.clear();
        batches.clear();
    }
};

BatchSet &localSet()
{
    thread_local BatchSet *set = nullptr;
    if (!set) {
        static std::mutex mutex;
        static auto *all = new std::vector<std::unique_ptr<BatchSet>>;
        std::lock_guard<std::mutex> lock(mutex);
        all->push_back(std::make_unique<BatchSet>());
        set = all->back().get();
    }
    return *set;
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

void PlayBatches::runFrame()
{
    BatchSet &set = localSet();
    if (!batchesEnabled.load(std::memory_order_relaxed)) {
        set.clear();
        return;
    }
    // The hook compares each frame with the last: those frames walk.
    if (PlayParamHooks::installed.load(std::memory_order_acquire))
        return;
    size_t i = 0;
    while (i < set.batches.size()) {
        PlayBatch &batch = *set.batches[i];
        if (batch.empty()) {
            set.byKey.erase(batch.key());
            set.batches[i] = std::move(set.batches.back());
            set.batches.pop_back();
            continue;
        }
        if (!batch.play())
            batch.dissolve();
        ++i;
    }
}

void PlayBatches::offer(PlayParamBase &param)
{
    if (!batchesEnabled.load(std::memory_order_relaxed) || param.m_batch || param.m_elements.empty() ||
        PlayParamHooks::installed.load(std::memory_order_acquire))
        return;
    // Parameters whose frame reads the walk state before the walk keep it.
    const std::type_info &type = typeid(param);
    if (type != typeid(PlayParam) && type != typeid(IntensityPlayParam)) {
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
    SequenceSteps::Steps steps;
    int32_t offset = 0;
    const ParamRange *range = nullptr;
    switch (top->kind()) {
    case PlayEl::SequenceKind: {
        auto *e = static_cast<SequenceEl *>(top);
        const FxTimer &timer = e->m_timer;
        if (!e->m_sequence || !e->m_range || !timer.clock || timer.shape != FxTimer::Shape::Saw ||
            timer.variant != FxTimer::Variant::Plain || timer.limited || timer.cycleLength <= 0) {
            param.m_batchRefused = true;
            return;
        }
        if ((key.fade != 0 && int64_t(t) - key.start < key.fade) || param.ownerElement)
            return;
        key.kind = BatchKind::Sequence;
        key.clock = timer.clock;
        key.cycle = timer.cycleLength;
        key.sequence = e->m_sequence;
        key.width = e->m_steps.width;
        steps = e->m_steps;
        offset = timer.offset;
        range = e->m_range;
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
            if (!steadyTailKind(*elements[i]))
                return;
            if (elements[i].get() == param.m_lastVisited)
                break;
        }
        if (i == elements.size())
            return;
    }
    BatchSet &set = localSet();
    PlayBatch *&batch = set.byKey[key];
    if (!batch) {
        set.batches.push_back(std::make_unique<PlayBatch>(key));
        batch = set.batches.back().get();
    }
    batch->add(param, top, offset, range, steps);
}

void PlayBatches::leave(PlayParamBase &param)
{
    if (PlayBatch *batch = param.m_batch)
        batch->removeAt(param.m_batchIndex);
    param.m_batchFresh = false;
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
        n += batch->size();
    return n;
}
