#include "lx_engine/playback/playparam.h"

#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playel_nuv.h"
#include "lx_engine/playback/playel_video.h"

#include "lx_objects/programming/dimmer_curve.h"

#include "tarnix_core/util/debug.h"
#include "tarnix_core/util/log.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <deque>
#include <functional>
#include <mutex>
#include <typeinfo>

namespace {

// The debug-level lines format on every frame; compiled in only when needed.
constexpr bool PLAYPARAM_DEBUG_LINES = false;
constexpr int32_t PLAYPARAM_DEBUG_LEVEL = 7;

using HookRecord = ParamChangeHookRecord;
const HookRecord *hookRecord() { return PlayParamHooks::installed.load(std::memory_order_acquire); }

} // namespace

// The function and its context travel together, so that a call never pairs
// one registration's function with another's context. Records live for the
// process (one per distinct registration), so a call that read the old
// pointer stays valid.
struct ParamChangeHookRecord
{
    ParamChangeHook hook;
    void *context;
};

std::atomic<const ParamChangeHookRecord *> PlayParamHooks::installed{nullptr};
std::atomic<bool> PlayParamHooks::changeSeen{false};

void setParamChangeHook(ParamChangeHook hook, void *context)
{
    static std::mutex mutex;
    static std::deque<HookRecord> records;
    if (!hook) {
        PlayParamHooks::installed.store(nullptr, std::memory_order_release);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    auto found = std::find_if(records.begin(), records.end(),
                              [&](const HookRecord &r) { return r.hook == hook && r.context == context; });
    if (found == records.end())
        found = records.insert(records.end(), HookRecord{hook, context});
    PlayParamHooks::installed.store(&*found, std::memory_order_release);
}

ParamChangeHook paramChangeHook()
{
    const HookRecord *record = hookRecord();
    return record ? record->hook : nullptr;
}

void *paramChangeHookContext()
{
    const HookRecord *record = hookRecord();
    return record ? record->context : nullptr;
}

// ---------------------------------------------------------------------------
// Output image

namespace {

// The parameters' output copies. Slots taken in turn lie in the order the
// fixtures' parameters are made, which is about the order of their patches.
// Slots given back are taken again lowest first, so a project loaded after
// another lies in ascending order too: taken last-given-first, the slots of
// a whole unload came back reversed and no patch read a stretch.
// Blocks are never freed, not even at exit: a parameter destroyed after the
// process's statics still gives its slot back.
class OutputImageBlocks
{
public:
    uint8_t *take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_free.empty()) {
            std::pop_heap(m_free.begin(), m_free.end(), std::greater<>());
            uint8_t *slot = m_free.back();
            m_free.pop_back();
            return slot;
        }
        if (!m_block || m_next == PlayParamBase::IMAGE_PLANE) {
            m_block = new uint8_t[2 * PlayParamBase::IMAGE_PLANE]();
            m_blocks.push_back(m_block);
            m_next = 0;
        }
        return m_block + m_next++;
    }
    void give(uint8_t *slot)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(slot);
        std::push_heap(m_free.begin(), m_free.end(), std::greater<>());
    }
    static OutputImageBlocks &instance()
    {
        static auto *blocks = new OutputImageBlocks;
        return *blocks;
    }

private:
    std::mutex m_mutex;
    std::vector<uint8_t *> m_free;
    std::vector<uint8_t *> m_blocks;
    uint8_t *m_block = nullptr;
    size_t m_next = 0;
};

} // namespace

PlayParamBase::~PlayParamBase()
{
    leaveBatch();
    if (m_image)
        OutputImageBlocks::instance().give(m_image);
}

void PlayParamBase::takeOutputImage()
{
    if (!m_image)
        m_image = OutputImageBlocks::instance().take();
    mirrorOutput();
}

// ---------------------------------------------------------------------------
// Element list

namespace {

// A subclass that inherited a hot kind's constructor would be played as its
// base: the debug builds check the tag against the class.
template <class Exact> Exact *playedAs(PlayEl *element)
{
    assert(typeid(*element) == typeid(Exact));
    return static_cast<Exact *>(element);
}

} // namespace

void PlayParamBase::walk()
{
    // The walk may move the elements on (a fade ending), so what the batch
    // knew of them no longer holds.
    if (__builtin_expect(m_batch != nullptr, 0))
        PlayBatches::leave(*this);
    m_lastVisited = nullptr;
    bool more = true;
    for (const std::unique_ptr<PlayEl> &element : m_elements) {
        PlayEl *e = element.get();
        m_lastVisited = e;
        const PlayEl::Kind kind = e->kind();
        if (e->state() != PlayEl::Playing)
            more = e->refresh(*this);
        else if (__builtin_expect(kind == PlayEl::SequenceKind, 1))
            more = playedAs<SequencePlayEl<VideoTimer>>(e)->playFrame(*this);
        else if (kind == PlayEl::Ltp8Kind)
            more = playedAs<LtpPlayEl<unsigned char>>(e)->playFrame<true>(*this);
        else if (kind == PlayEl::Ltp16Kind)
            more = playedAs<LtpPlayEl<unsigned short>>(e)->playFrame<true>(*this);
        else
            more = e->refreshPlaying(*this);
        if (!more)
            break;
    }
    m_walkStopped = !more;
    if (owner && !waiting && fxSum == 0 && !m_batchRefused)
        PlayBatches::offer(*this);
}

bool PlayParamBase::hasPlayback(const PlaybackBase *playback) const
{
    return std::any_of(m_elements.begin(), m_elements.end(),
                       [playback](const std::unique_ptr<PlayEl> &e) { return e->playback() == playback; });
}

// Where the walk's last visit lies in the list; -1 before any.
ptrdiff_t PlayParamBase::visitedEnd() const
{
    if (!m_lastVisited)
        return -1;
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i].get() == m_lastVisited)
            return ptrdiff_t(i);
    return -1;
}

inline bool PlayParamBase::walkReadsNone(const PlaybackBase *playback, int32_t cueKey) const
{
    if (m_elements.empty())
        return true;
    // Mostly the playback's element is the top, which every walk reads.
    const PlayEl &top = *m_elements.front();
    if (top.playback() == playback && (cueKey < 0 || top.cueKey() == cueKey))
        return false;
    bool passed = false;
    for (const std::unique_ptr<PlayEl> &e : m_elements) {
        if (e->playback() == playback && (cueKey < 0 || e->cueKey() == cueKey))
            // An element after the last one walked: the walk stopped before it.
            return passed;
        if (e.get() == m_lastVisited)
            passed = true;
    }
    return true;
}

namespace {

// A list holds a few elements: appending and swapping into place costs less
// than the vector's general insert and erase, and leaves the same order.
inline __attribute__((always_inline)) void listInsert(PlayParamBase::Elements &elements, size_t at,
                                                    std::unique_ptr<PlayEl> element)
{
    elements.push_back(std::move(element));
    for (size_t k = elements.size() - 1; k > at; --k)
        elements[k].swap(elements[k - 1]);
}

inline __attribute__((always_inline)) void listErase(PlayParamBase::Elements &elements, size_t at)
{
    const std::unique_ptr<PlayEl> gone = std::move(elements[at]);
    for (size_t k = at + 1; k < elements.size(); ++k)
        elements[k - 1].swap(elements[k]);
    elements.pop_back();
}

} // namespace

// The list's own erasure: the walk state forgets the element, the element
// walked last becomes the one before it. The caller left the batch.
inline __attribute__((always_inline)) void PlayParamBase::forgetElement(const PlayEl *element)
{
    if (waiting == element)
        waiting = nullptr;
    if (ownerElement == element)
        ownerElement = nullptr;
    for (uint16_t i = 0; i < stackCount; ++i) {
        if (stack[i] == element)
            stack[i] = nullptr;
    }
}

inline __attribute__((always_inline)) size_t PlayParamBase::dropAt(size_t position)
{
    PlayEl *e = m_elements[position].get();
    forgetElement(e);
    if (e == m_lastVisited)
        m_lastVisited = position > 0 ? m_elements[position - 1].get() : nullptr;
    listErase(m_elements, position);
    return position;
}

// Inline in the insert: a cue change runs both for every parameter it meets.
inline __attribute__((always_inline)) void PlayParamBase::pruneAfter(size_t position, const PlayEl *added,
                                                                     bool addedTransparency, bool passed)
{
    const PlaybackBase *playback = added->playback();
    const uint16_t cueKey = added->cueKey();
    size_t i = position;
    while (i < m_elements.size()) {
        PlayEl &e = *m_elements[i];
        const bool visited = &e == m_lastVisited;
        bool erase;
        if (e.playback() == playback && e.cueKey() == cueKey)
            erase = passed || !(e.hasFlag(PlayEl::Active) || addedTransparency) || e.state() == PlayEl::Finished;
        else
            erase = e.state() == PlayEl::Finished && !e.playback()->isActive();
        if (visited)
            passed = true;
        if (erase)
            i = dropAt(i);
        else
            ++i;
    }
}

// Inline in the insert: a cue build calls it for every parameter of its look.
inline __attribute__((always_inline)) void PlayParamBase::insertForPlayback(size_t position,
                                                                            std::unique_ptr<PlayEl> element,
                                                                            bool passed)
{
    PlayEl *added = element.get();
    const PlaybackBase *playback = added->playback();
    // The hot kinds are never transparencies: no virtual call for them.
    const bool addedTransparency = added->kind() == PlayEl::OtherKind && added->isTransparency();
    const auto higherOfLayer = [added](const PlayEl &e) {
        return e.playback() == added->playback() && e.layer() == added->layer() &&
               e.cueKey() > added->cueKey();
    };
    const bool passedAtRun = passed;
    size_t i = position;
    for (; i < m_elements.size() && m_elements[i]->playback() == playback; ++i) {
        PlayEl &old = *m_elements[i];
        if (old.cueKey() == added->cueKey() &&
            (passed || (!old.hasFlag(PlayEl::Active) && !addedTransparency) ||
             old.state() == PlayEl::Finished)) {
            forgetElement(&old);
            if (m_lastVisited == &old)
                m_lastVisited = added;
            m_elements[i] = std::move(element);
            // Back toward the front of the run, behind the first higher key of its layer.
            while (i > position && !higherOfLayer(*m_elements[i - 1])) {
                std::swap(m_elements[i], m_elements[i - 1]);
                --i;
            }
            // A new element that waits for its delay leaves the channel to what
            // showed in the last frame: moved in front of the element walked
            // last, only what lay behind that one is hidden.
            if (passed && added->startTime() > playback->time())
                passed = std::any_of(m_elements.begin(), m_elements.begin() + std::ptrdiff_t(i + 1),
                                     [this](const std::unique_ptr<PlayEl> &e) { return e.get() == m_lastVisited; });
            pruneAfter(i + 1, added, addedTransparency, passed);
            return;
        }
        if (&old == m_lastVisited)
            passed = true;
    }
    passed = passedAtRun;
    size_t at = position;
    while (at < m_elements.size() && higherOfLayer(*m_elements[at])) {
        if (m_elements[at].get() == m_lastVisited)
            passed = true;
        ++at;
    }
    listInsert(m_elements, at, std::move(element));
    pruneAfter(at + 1, added, addedTransparency, passed);
}

void PlayParamBase::insertElement(std::unique_ptr<PlayEl> element, bool replaceSamePlayback)
{
    // A member on notice keeps its record owed over its loop's end: nothing
    // here reads it, and its batch plays again only after its settle or its
    // leave, which bring up what they read.
    if (!m_batchNotice)
        bringUpRecord();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    // A cue change's inserts, joins and leaves touch two lines a parameter.
    static constexpr size_t LINE = 64;
    static_assert(offsetof(PlayParamBase, m_walkStopped) < LINE && offsetof(PlayParamBase, m_tallyIntensity) < LINE &&
                      offsetof(PlayParamBase, previousOwner) + sizeof(PlayParamBase::previousOwner) == LINE,
                  "what every frame reads is the first line");
    static_assert(offsetof(PlayParamBase, m_elements) == LINE && offsetof(PlayParamBase, m_lastVisited) < 2 * LINE &&
                      offsetof(PlayParamBase, m_tally) < 2 * LINE && offsetof(PlayParamBase, m_pendingSlot) < 2 * LINE &&
                      offsetof(PlayParamBase, m_batchIndex) < 2 * LINE &&
                      offsetof(PlayParamBase, ownerElement) < 2 * LINE &&
                      offsetof(PlayParamBase, waiting) + sizeof(PlayParamBase::waiting) == 2 * LINE,
                  "what a cue change reads of a parameter is the second line");
#pragma GCC diagnostic pop
    // A batch member keeps its batch through an insert below where its last
    // walk stopped: that walk, and every walk until the list changes again,
    // reads the same elements. One on notice waits for the offer after the
    // insert, or for the batches' frame.
    if (!m_batchNotice && (!m_batch || !m_walkStopped || (replaceSamePlayback && hasPlayback(element->playback())))) {
        leaveBatch();
    } else if (!m_batchNotice) {
        const int16_t priority = element->playback()->priority();
        const ptrdiff_t visited = visitedEnd();
        ptrdiff_t i = 0;
        while (i < ptrdiff_t(m_elements.size()) && m_elements[size_t(i)]->playback()->priority() > priority)
            ++i;
        if (visited < 0 || i <= visited)
            leaveBatch();
    }
    // The next cue's element comes in while this one still fades out: room
    // for both at once rather than a second allocation at the first change.
    if (m_elements.capacity() == 0)
        m_elements.reserve(2);
    bool passed = false;
    const PlaybackBase *playback = element->playback();
    if (replaceSamePlayback) {
        for (size_t i = 0; i < m_elements.size(); ++i) {
            if (m_elements[i]->playback() == playback) {
                insertForPlayback(i, std::move(element), passed);
                return;
            }
            if (m_elements[i].get() == m_lastVisited)
                passed = true;
        }
        passed = false;
    }
    const int16_t priority = playback->priority();
    size_t i = 0;
    for (; i < m_elements.size(); ++i) {
        if (m_elements[i]->playback()->priority() <= priority)
            break;
    }
    listInsert(m_elements, i, std::move(element));
}

void PlayParamBase::releaseKey(PlaybackBase *playback, int32_t start, uint16_t cueKey, int32_t fadeTime)
{
    bringUpRecord();
    if (!m_batch || !walkReadsNone(playback, cueKey))
        leaveBatch();
    bool passed = false, first = true;
    size_t i = 0;
    while (i < m_elements.size()) {
        PlayEl &e = *m_elements[i];
        const bool visited = &e == m_lastVisited;
        if (e.playback() == playback && e.cueKey() == cueKey) {
            if (passed)
                e.setFlag(PlayEl::Active, false);
            const bool kept = e.release(*this, start, fadeTime, first);
            first = false;
            if (visited)
                passed = true;
            if (!kept) {
                i = dropAt(i);
                continue;
            }
        } else if (visited) {
            passed = true;
        }
        ++i;
    }
}

void PlayParamBase::releasePlayback(PlaybackBase *playback, int32_t start, int32_t fadeTime)
{
    // On notice: as in insertElement.
    if (!m_batchNotice)
        bringUpRecord();
    // Releasing another playback's elements, or ones below where the walk
    // stopped, leaves a batch member's walk as it was. A loop's end put its
    // chase's members on notice before it released them.
    if (!m_batchNotice && (!m_batch || !walkReadsNone(playback, -1)))
        leaveBatch();
    bool passed = false, first = true;
    size_t i = 0;
    while (i < m_elements.size()) {
        PlayEl &e = *m_elements[i];
        const bool visited = &e == m_lastVisited;
        if (e.playback() == playback) {
            if (passed)
                e.setFlag(PlayEl::Active, false);
            const bool kept = e.release(*this, start, fadeTime, first);
            first = false;
            if (visited)
                passed = true;
            if (!kept) {
                i = dropAt(i);
                continue;
            }
        } else if (visited) {
            passed = true;
        }
        ++i;
    }
}

void PlayParamBase::reorderPlayback(PlaybackBase *playback)
{
    bringUpRecord();
    // A batch member keeps its batch while the walk's elements, up to where
    // it stopped, stay where they are: the playback has no element here, or
    // its element stays in place, or it moves among what the walk never read.
    bool passed = false;
    ptrdiff_t visited = -1;
    size_t i = 0;
    for (; i < m_elements.size(); ++i) {
        if (m_elements[i]->playback() == playback)
            break;
        if (m_elements[i].get() == m_lastVisited) {
            passed = true;
            visited = ptrdiff_t(i);
        }
    }
    if (i == m_elements.size()) {
        if (!m_batch)
            leaveBatch();
        return;
    }
    const int16_t priority = playback->priority();
    size_t at = 0;
    while (at < m_elements.size() && (at == i || m_elements[at]->playback()->priority() > priority))
        ++at;
    // The place among the others, as it is counted once the element is out.
    if (at > i)
        --at;
    // Passed: the element lies after where the walk stopped.
    const bool keep = m_batch && (at == i || (passed && ptrdiff_t(at) > visited));
    if (!keep)
        leaveBatch();
    std::unique_ptr<PlayEl> element = std::move(m_elements[i]);
    m_elements.erase(m_elements.begin() + std::ptrdiff_t(i));
    if (passed)
        element->setFlag(PlayEl::Active, false);
    m_elements.insert(m_elements.begin() + std::ptrdiff_t(at), std::move(element));
}

void PlayParamBase::removePlayback(PlaybackBase *playback)
{
    bringUpRecord();
    if (!m_batch || !walkReadsNone(playback, -1))
        leaveBatch();
    size_t i = 0;
    while (i < m_elements.size()) {
        if (m_elements[i]->playback() == playback)
            i = dropAt(i);
        else
            ++i;
    }
}

// ---------------------------------------------------------------------------
// PlayParam

PlayParam::PlayParam(uint32_t functionId, PlayFixContext *fixture, const ChannelDescription *description,
                     uint16_t dimmerCurve, bool inverted)
    : m_fixture(fixture), m_description(description), m_source(this), m_functionId(functionId),
      m_inverted(inverted)
{
    m_dimmerCurve = dimmerCurve;
    m_output = m_published = description->defaultValue;
    takeOutputImage();
    prepareFrame();
    value = lastValue = previousValue = description->defaultValue;
    plainValue = 0;
    if (functionId >= 1 && functionId <= 3 && description->dimmed && description->defaultValue == 0)
        m_published = description->max();
    if (const HookRecord *record = hookRecord()) {
        m_notified.store(true, std::memory_order_relaxed);
        record->hook(fixture ? fixture->fixtureObjectId() : -1, functionId, record->context);
    }
}

void PlayParam::elementErased(size_t position)
{
    forgetElement(m_elements[position].get());
}

size_t PlayParam::eraseAt(size_t position)
{
    leaveBatch();
    return dropAt(position);
}

int32_t PlayParam::curve(int32_t level) const
{
    // The engine lives as long as the process: looked up once, not per channel.
    static const PlaybackEngine &engine = PlaybackEngine::instance();
    const DimmerCurve *table = engine.dimmerCurve(m_dimmerCurve).get();
    if (m_description->sixteenBit) {
        level = std::clamp(level, 0, 0xFFFF);
        return table ? int32_t(table->apply(level)) : level;
    }
    level = std::clamp(level, 0, 0xFF);
    // The clamped level is the table index applyIndex would take.
    return table ? int32_t(table->table()[size_t(level)]) : level;
}

void PlayParam::refresh(PlayFixContext &fixture)
{
    refreshPlain(fixture);
    mirrorOutput();
}

void PlayParam::foldPlainStack(bool intensityTouched)
{
    const int32_t path = intensityTouched ? 2 : 0;
    bool faded = false;
    for (int i = stackCount - 1; i >= 0; --i) {
        PlayEl *e = stack[size_t(i)];
        if (!e)
            continue;
        int32_t out = value, remaining = 0;
        if (e->isTransparency()) {
            e->crossfade(out, remaining, e->startValue(), value, faded ? 0 : -1);
            value = uint16_t(std::clamp(out, 0, 0xFFFF));
        } else {
            e->crossfade(out, remaining, e->startValue(), value, path);
            value = uint16_t(std::clamp(out, 0, 0xFFFF));
            plainValue = value;
        }
        if (remaining != 0)
            faded = true;
    }
}

void PlayParam::foldIntensityStack()
{
    for (int i = stackCount - 1; i >= 0; --i) {
        PlayEl *e = stack[size_t(i)];
        if (!e)
            continue;
        int32_t out = value, remaining = 0;
        e->crossfade(out, remaining, e->startValue(), value, 0);
        value = uint16_t(std::clamp(out, 0, 0xFFFF));
        if (!e->isTransparency())
            plainValue = value;
    }
}

void PlayParam::publishChange(PlayFixContext &fixture)
{
    const HookRecord *record = hookRecord();
    if (!record)
        return;
    const bool changed =
        m_active != m_previousActive || (m_active && (m_output != m_previousPublished || m_forcePublish ||
                                                      previousOwner != m_previousOwnerWord));
    if (!changed)
        return;
    PlayParamHooks::changeSeen.store(true, std::memory_order_relaxed);
    if (m_notified.load(std::memory_order_relaxed)) {
        // A feedback read under way may have cleared notified and taken the
        // value before this frame's: with the fence here and the one in
        // clearNotified, either this frame sees the clear or that read sees
        // this frame's value, so no change is both unread and unreported.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (m_notified.load(std::memory_order_relaxed))
            return;
    }
    m_forcePublish = false;
    // Before the call: the read it lets through clears it after.
    m_notified.store(true, std::memory_order_relaxed);
    record->hook(fixture.fixtureObjectId(), m_functionId, record->context);
}

void PlayParam::releaseSameCue(const PlayEl &playel)
{
    leaveBatch();
    bool found = false;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        PlayEl *e = m_elements[i].get();
        if (e == &playel) {
            TARNIX_ASSERT(!found);
            found = true;
            continue;
        }
        if (found && e->playback() == playel.playback() && e->cueKey() == playel.cueKey() &&
            e->state() != PlayEl::Releasing)
            e->release(*this, playel.startTime(), playel.fadeTime(), true);
    }
}

void IntensityPlayParam::refresh(PlayFixContext &fixture)
{
    refreshIntensity(fixture);
    mirrorOutput();
}

namespace {

template <class T> bool playParamOwnerIsFullTarget(const PlayEl *element)
{
    const auto *ltp = dynamic_cast<const LtpPlayEl<T> *>(element);
    return ltp && !ltp->isTransparency() && ltp->target() == std::numeric_limits<T>::max();
}

} // namespace

void HueTablePlayParam::refresh(PlayFixContext &fixture)
{
    const PlayEl *oldOwner = ownerElement;
    beginRefresh();
    if (ownerElement != oldOwner) {
        const bool full = m_description->sixteenBit ? playParamOwnerIsFullTarget<unsigned short>(ownerElement)
                                                    : playParamOwnerIsFullTarget<unsigned char>(ownerElement);
        m_hueTableMode = !full;
    }
    const int32_t top = max();
    int32_t v;
    if (m_hueTableMode) {
        v = fixture.hueComponent(m_functionId);
        if (m_description->sixteenBit)
            v = v | (v << 8);
        previousValue = uint16_t(v);
        if (fxSum != 0)
            v = int32_t(v + int64_t(fxSum) * (int32_t(m_heldValue) - v) / top);
    } else if (fixture.intensityTouched()) {
        v = m_heldValue;
    } else {
        v = value;
        previousValue = plainValue;
        previousOwner = owner;
        m_heldValue = uint16_t(v);
    }
    v = std::clamp(v, 0, top);
    lastValue = uint16_t(v);
    if (m_description->dimmed)
        v = curve(fixture.scaleValue(v, m_description->sixteenBit));
    m_output = uint16_t(v);
    mirrorOutput();
    storeShared(m_active, fxSum != 0);
    publish(fixture);
    for (uint32_t colour = 1; colour <= 3; ++colour) {
        if (PlayParam *p = fixture.param(colour)) {
            p->setActive(!m_active);
            p->publish(fixture);
        }
    }
}

// ---------------------------------------------------------------------------
// Derivations

void PlayParam::doVirtualRGB(PlayFixContext &fixture)
{
    const int64_t top = max();
    int64_t g = 0;
    uint16_t colours[3] = {0, 0, 0};
    for (uint32_t k = 1; k <= 3; ++k) {
        PlayParam *p = fixture.param(k);
        if (!p)
            continue;
        p->source()->bringUpRecord();
        int64_t v = p->source()->output();
        if (m_description->sixteenBit && !p->description().sixteenBit)
            v = v | (v << 8);
        colours[k - 1] = uint16_t(v);
        g += ((((top - v) << 16) / top) * fixture.lumaWeight(int(k - 1)) + 0x8000) >> 16;
    }
    const int32_t before = m_output;
    m_output = uint16_t(std::clamp<int64_t>((int64_t(m_output) * g + 0x8000) >> 16, 0, top));
    m_output = uint16_t(curve(m_output));
    mirrorOutput();
    if (PLAYPARAM_DEBUG_LINES)
        Tarnix::traceLog(PLAYPARAM_DEBUG_LEVEL, "PlayParam::doVirtualRGB - %x,%x,%x -> %x * %x -> %x\n",
                         colours[0], colours[1], colours[2], before, unsigned(g), m_output);
    publish(fixture);
}

void PlayParam::refreshWhite(PlayFixContext &fixture)
{
    PlayParam *colours[3] = {fixture.param(1), fixture.param(2), fixture.param(3)};
    uint32_t fractions[3] = {0, 0, 0};
    uint32_t w = 0x10000;
    for (int k = 0; k < 3; ++k) {
        if (colours[k])
            colours[k]->source()->bringUpRecord();
        if (colours[k])
            fractions[k] = colours[k]->description().range.fractionOf(colours[k]->source()->output());
        w = std::min(w, 0x10000 - std::min<uint32_t>(fractions[k], 0x10000));
    }
    if (w == 0) {
        m_output = 0;
    } else {
        m_output = m_description->range.valueAt(w);
        if (!(fixture.flags() & PlayFixContext::AdditiveWhite)) {
            for (int k = 0; k < 3; ++k) {
                if (colours[k])
                    colours[k]->setOutput(colours[k]->description().range.valueAt(
                        std::min<uint32_t>(fractions[k] + w, 0x10000)));
            }
        }
    }
    mirrorOutput();
    if (PLAYPARAM_DEBUG_LINES)
        Tarnix::traceLog(PLAYPARAM_DEBUG_LEVEL, "PlayParam::refresh - White %x\n", m_output);
}

void PlayParam::whiteFromIntensity(PlayFixContext &fixture)
{
    PlayParam *intensity = fixture.param(0);
    if (!intensity)
        return;
    intensity->source()->bringUpRecord();
    const uint32_t f = intensity->description().range.fractionOf(intensity->source()->output());
    m_output = m_description->range.valueAt(f);
    mirrorOutput();
}

void PlayParam::refreshAmber(PlayFixContext &fixture)
{
    if (m_functionId != 5)
        return;
    PlayParam *cyan = fixture.param(1), *magenta = fixture.param(2);
    if (!cyan || !magenta)
        return;
    cyan->source()->bringUpRecord();
    magenta->source()->bringUpRecord();
    uint32_t v = std::min(cyan->source()->output(), magenta->source()->output());
    if (!m_description->sixteenBit && v >= 256)
        v = 255;
    m_output = uint16_t(v);
    mirrorOutput();
    if (PLAYPARAM_DEBUG_LINES)
        Tarnix::traceLog(PLAYPARAM_DEBUG_LEVEL, "PlayParam::refresh - Amber %x\n", m_output);
}
