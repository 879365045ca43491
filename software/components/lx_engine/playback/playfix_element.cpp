/*
 * Builds the channel parameters of a fixture element from its fixture model and computes their
 * outputs frame by frame. build() and update() fill the parameter map and, from it, the frame
 * order, a flat list that notes the kind of each parameter; prepareFrames() then decides whether
 * compute() may take the short steady path. Otherwise compute() refreshes the channels in that
 * order and runs the derivations that set one channel from others. Elements and parameter blocks
 * share one arena. The DALI element makes its own kind of parameter and sends its mastered levels
 * as commands.
 */
#include "lx_engine/playback/playfix_element.h"

#include "lx_engine/playback/dali_play_param.h"
#include "lx_engine/playback/hue_components.h"
#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/playback/playel_nuv.h"

#include "lx_engine/editor/param_edit.h"

#include "hardware/dali/dali_helpers.h"

#include "lx_objects/programming/dimmer_curve.h"

#include "os/clocks.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/colour.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <mutex>
#include <typeinfo>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define PARAM_STORE_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define PARAM_STORE_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
// The arguments are still evaluated and dropped, so a variable used only for the checker raises no
// warning in a build without it.
#define PARAM_STORE_POISON(address, size) ((void)(address), (void)(size))
#define PARAM_STORE_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

// An archive exception becomes an empty pointer, so callers test the pointer instead of catching.
// Exceptions of other types still pass through.
template <class T> Archive::ObjectPtr<T> playfixRead(uint32_t objectId)
{
    try {
        return Archive::getObject<T>(objectId, 0);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// False when the element is no level element of this width.
template <class T> bool liveparamFromLtp(const PlayEl &element, ParamEdit &edit)
{
    const auto *ltp = dynamic_cast<const LtpPlayEl<T> *>(&element);
    if (!ltp)
        return false;
    edit.value = ltp->levelNow();
    // Without an effect only the value and the kind are written: the other effect fields of edit
    // keep what the caller had in them.
    if (ltp->fxTableIndex() == 0) {
        edit.effectKind = 0;
        return true;
    }
    const FxTimer &timer = ltp->timer();
    // 16-bit elements hold the programmed 8-bit depth times 257.
    const uint32_t depth = std::numeric_limits<T>::max() == 0xFF ? ltp->fxAmplitude() : ltp->fxAmplitude() >> 8;
    edit.effectKind = ltp->fxTableIndex();
    // Both widths end up as the 8-bit depth in the high byte. Depth 0x80 is held as 0x8080 in a
    // 16-bit element, shifted down to 0x80 above, and stored here as 0x8000.
    edit.depth = int32_t(depth << 8);
    edit.cycle = uint32_t(timer.cycleLength);
    edit.offset = uint32_t(timer.offset);
    // The width is a 16-bit fraction of the cycle, rounded to nearest: a cycle of 1000 with width
    // 0x8000 gives a length of 500.
    edit.length = uint32_t((int64_t(timer.cycleLength) * timer.width + 0x8000) >> 16);
    edit.spreadMode = timer.nibble;
    edit.direction = 0;
    edit.flagA = ltp->hasFlag(PlayEl::FxInverted);
    edit.flagB = ltp->hasFlag(PlayEl::FxReversed);
    return true;
}

} // namespace

ChannelDescription channelDescriptionOf(const Parameter &parameter)
{
    ChannelDescription d;
    d.sixteenBit = parameter.isSixteenBit();
    d.defaultValue = parameter.defaultValue;
    d.defaultPath = uint16_t(parameter.crossfade);
    d.isVirtual = parameter.isVirtual;
    d.dimmed = parameter.linked;
    d.range.low = 0;
    d.range.high = d.max();
    return d;
}

// ---------------------------------------------------------------------------
// ParamStore

namespace {

// Where the fixture elements, their parameter blocks and what else their
// frames read are placed: one run of memory for all of them, in the order
// they are built, so that a frame walking the elements in order walks their
// parameters in order too, at a stride the caches map evenly (heap blocks of
// their own fell at 2 KiB strides, which the caches map onto a few sets). Blocks freed are taken
// again by blocks of their size; once nothing is held the run starts over,
// so that a project loaded again is laid out in order again.
class PlayFrameArena
{
public:
    static PlayFrameArena &instance()
    {
        // Never destroyed: elements of a static engine go after it.
        static PlayFrameArena *arena = new PlayFrameArena;
        return *arena;
    }

    // Sizes round up to the alignment, a line or 16 bytes.
    void *take(size_t size, size_t alignment)
    {
        size = roundUp(size, alignment);
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_live;
        // The size is rounded before the key is made, here and in give(), so requests that round
        // to the same size share one list of freed blocks.
        std::vector<std::byte *> &free = m_free[freeKey(size, alignment)];
        if (!free.empty()) {
            std::byte *block = free.back();
            free.pop_back();
            PARAM_STORE_UNPOISON(block, size);
            return block;
        }
        // Moves on to the first slab with enough room. What is left at the end of a slab passed
        // over stays unused until the arena starts over. Slabs after the current one are kept from
        // an earlier run and are empty, which is why m_used goes back to 0.
        while (m_current < m_slabs.size() && m_slabs[m_current].size < roundUp(m_used, alignment) + size) {
            ++m_current;
            m_used = 0;
        }
        if (m_current == m_slabs.size()) {
            // A request above the usual slab size gets a slab of exactly its own size. The new
            // slab goes to the end of the list, where m_current already points.
            const size_t slabSize = std::max(size, SLAB);
            auto *data = static_cast<std::byte *>(::operator new(slabSize, std::align_val_t(ParamStore::LINE)));
            // Untaken room reads as freed memory to the address checker.
            PARAM_STORE_POISON(data, slabSize);
            m_slabs.push_back(Slab{data, slabSize});
            m_used = 0;
        }
        m_used = roundUp(m_used, alignment);
        std::byte *block = m_slabs[m_current].data + m_used;
        m_used += size;
        PARAM_STORE_UNPOISON(block, size);
        return block;
    }

    // Size and alignment must be the ones passed to take(): the block carries no header, and the
    // list it goes to is worked out from them again.
    void give(void *block, size_t size, size_t alignment)
    {
        size = roundUp(size, alignment);
        std::lock_guard<std::mutex> lock(m_mutex);
        PARAM_STORE_POISON(block, size);
        if (--m_live == 0) {
            // The free lists must go together with the reset. A block left in one could be handed
            // out from there and a second time from the start of its slab. The slabs themselves
            // are kept for the next run.
            m_free.clear();
            m_current = 0;
            m_used = 0;
            return;
        }
        m_free[freeKey(size, alignment)].push_back(static_cast<std::byte *>(block));
    }

private:
    // Works for alignments that are not powers of two as well: 100 at alignment 64 gives 128, and
    // 128 stays 128.
    static size_t roundUp(size_t size, size_t alignment) { return (size + alignment - 1) / alignment * alignment; }
    // Blocks of one size and alignment take each other's place.
    static size_t freeKey(size_t size, size_t alignment) { return size | (alignment == ParamStore::LINE ? 1 : 0); }

    static constexpr size_t SLAB = size_t(256) << 10;
    struct Slab
    {
        std::byte *data;
        size_t size;
    };

    // Guards all the state below; take() and give() hold it for their whole bookkeeping.
    std::mutex m_mutex;
    std::vector<Slab> m_slabs;
    size_t m_current = 0;
    // Bytes taken from the current slab.
    size_t m_used = 0;
    // Blocks handed out and not yet given back. Reaching zero is what lets the arena start over.
    size_t m_live = 0;
    std::unordered_map<size_t, std::vector<std::byte *>> m_free;
};

} // namespace

void *PlayFrameMemory::take(size_t size, size_t alignment)
{
    return PlayFrameArena::instance().take(size, alignment);
}

void PlayFrameMemory::give(void *block, size_t size, size_t alignment)
{
    PlayFrameArena::instance().give(block, size, alignment);
}

void ParamStore::Release::operator()(PlayParam *param) const
{
    // The slot starts at the whole object, whatever kind it is.
    void *slot = dynamic_cast<void *>(param);
    // The slot's address is found before this call because dynamic_cast needs a live object. Only
    // the destructor runs here; the memory goes back to the store, not to the heap.
    param->~PlayParam();
    store->give(slot, size);
}

// The parameters must be gone before this runs, since their deleter writes the freed slot into
// this store's list.
ParamStore::~ParamStore()
{
    for (const Block &block : m_blocks)
        PlayFrameMemory::give(block.data, block.size, LINE);
}

// Room left in the previous block is given up for new slots, because m_used counts in the last
// block only.
void ParamStore::addBlock(size_t size)
{
    size = slotSize(size);
    auto *data = static_cast<std::byte *>(PlayFrameMemory::take(size, LINE));
    // The arena hands the block out readable, so it is closed again here and opened slot by slot
    // in take(). A read past a parameter into an untaken slot then shows up in the address
    // checker.
    PARAM_STORE_POISON(data, size);
    m_blocks.push_back(Block{data, size});
    m_used = 0;
}

void ParamStore::reserve(size_t bytes)
{
    // Asks for one run of the given length: several blocks with enough room between them do not
    // count, only what is left in the last one.
    if (bytes == 0 || (!m_blocks.empty() && m_blocks.back().size - m_used >= bytes))
        return;
    addBlock(bytes);
}

// The size is used as it comes, without rounding, so the caller must pass one that keeps the
// following slot aligned.
void *ParamStore::take(uint32_t size)
{
    // The newest freed slot is tried first, and only an exact size matches: a larger slot is not
    // split for a smaller parameter.
    for (auto it = m_free.rbegin(); it != m_free.rend(); ++it) {
        if (it->second == size) {
            void *slot = it->first;
            // A reverse iterator's base() is the element after it, so one more step is needed to
            // erase the slot just found.
            m_free.erase(std::next(it).base());
            PARAM_STORE_UNPOISON(slot, size);
            return slot;
        }
    }
    // After the reserved room is used up, blocks come in the size of at least four common
    // parameters, so that adding a few channels later does not take a block for each.
    if (m_blocks.empty() || m_blocks.back().size - m_used < size)
        addBlock(std::max<size_t>(size, 4 * slotSize(sizeof(PlayParam))));
    void *slot = m_blocks.back().data + m_used;
    m_used += size;
    PARAM_STORE_UNPOISON(slot, size);
    return slot;
}

void ParamStore::give(void *slot, uint32_t size)
{
    PARAM_STORE_POISON(slot, size);
    // The slot stays inside its block and can only be taken again by this store. The block itself
    // returns to the arena when the store is destroyed.
    m_free.emplace_back(slot, size);
}

// ---------------------------------------------------------------------------
// PlayFixElement

PlayFixElement::PlayFixElement(const FixtureElement &element, DeferBuild)
    : PlayFixElementBase(element.objectId()), m_fixtureId(element.fixtureId()),
      m_elementIndex(element.elementIndex())
{
    // Only the fixture element is read here; no parameters are made. build() calls the virtual
    // createParam(), which in a base constructor would not reach a derived class, so the
    // constructor of the final class has to call build() itself.
    m_fixtureElement = playfixRead<FixtureElement>(element.objectId());
}

PlayFixElement::PlayFixElement(const FixtureElement &element, const Fixture &fixture,
                               Archive::ObjectPtr<FixtureModel> model)
    : PlayFixElement(element, DeferBuild())
{
    m_directFrame = true;
    build(fixture, std::move(model));
}

PlayFixElement::~PlayFixElement()
{
    // Gives back this element's count on each group fader state, which is why those states must
    // still exist at this point.
    clearMasters();
    // The parameters leave their batches after this: the slot may be
    // another element's by then.
    setFrameSlot(nullptr, 0);
}

void PlayFixElement::setFrameSlot(uint64_t *word, uint64_t bit)
{
    // The old bit is cleared before the tally moves, or it would stay set in a word that another
    // element may use next. A null word leaves the element without a slot.
    if (m_tally.word)
        *m_tally.word &= ~m_tally.bit;
    m_tally.word = word;
    m_tally.bit = bit;
    m_tally.keep();
}

void *PlayFixElement::operator new(size_t size)
{
    return PlayFrameMemory::take(size, ParamStore::LINE);
}

void PlayFixElement::operator delete(void *element, size_t size)
{
    // The arena files freed blocks by size, so the sized form of operator delete is needed to hand
    // back what operator new took.
    PlayFrameMemory::give(element, size, ParamStore::LINE);
}

void PlayFixElement::loadModel(const Fixture &fixture, Archive::ObjectPtr<FixtureModel> model)
{
    m_model = std::move(model);
    // Points into m_model's elements, so it is dropped whenever the model is replaced. With no
    // model, or an element index past its end, it stays null and the flags stay 0.
    m_modelElement = nullptr;
    m_flags = 0;
    m_masterLevel = int32_t(fixture.fixtureWord());
    mastersChanged();
    m_dimmerCurve = fixture.dimmerCurve();
    if (m_model && m_elementIndex < m_model->elements.size()) {
        m_modelElement = &m_model->elements[m_elementIndex];
        m_flags = m_modelElement->flags;
    }
}

void PlayFixElement::build(const Fixture &fixture, Archive::ObjectPtr<FixtureModel> model)
{
    loadModel(fixture, std::move(model));
    // The shortcuts go before the map is cleared, so they do not point to destroyed parameters.
    m_intensity = m_cyan = m_magenta = m_yellow = nullptr;
    m_params.clear();
    m_frameOrder.clear();
    if (!m_modelElement)
        return;
    // The common parameter's size for each: most elements fit in one block,
    // and the frame order after it in one.
    const size_t count = size_t(m_modelElement->parameters.size());
    m_store.reserve(count * ParamStore::slotSize(sizeof(PlayParam)));
    m_frameOrder.reserve(count);
    for (auto it = m_modelElement->parameters.begin(); it != m_modelElement->parameters.end(); ++it)
        addParam(it.key(), it.value(), fixture);
    applyPanTilt(fixture);
    // The derivation needs all three channels. When one is missing, its flag is taken out, which
    // also lets the element qualify for the steady frame if no other derivation is set.
    if (!m_modelElement->hasFunction(PlayFunction::Hue) || !m_modelElement->hasFunction(PlayFunction::Saturation) ||
        !m_modelElement->hasFunction(PlayFunction::Brightness))
        m_flags &= uint16_t(~HueSaturationBrightness);
    // Comes last because it reads the flags as masked above and the complete frame order.
    prepareFrames();
}

const ChannelDescription *PlayFixElement::descriptionOf(uint32_t functionId) const
{
    const auto it = m_descriptions.find(functionId);
    return it == m_descriptions.end() ? nullptr : &it->second;
}

ParamStore::Ptr PlayFixElement::createParam(uint32_t functionId, const ChannelDescription *description,
                                            const Fixture &fixture)
{
    const uint16_t curve = fixture.dimmerCurve();
    // The hue table is tested first: a function that has one becomes a hue-table channel even if
    // it is the intensity or one of the colours tested below.
    if (m_model && m_model->hasHueTable(functionId))
        return m_store.make<HueTablePlayParam>(functionId, this, description, curve);
    if (functionId == PlayFunction::Intensity)
        return m_store.make<IntensityPlayParam>(functionId, this, description, curve);
    if (functionId == PlayFunction::Amber || functionId == PlayFunction::White ||
        (functionId >= PlayFunction::WarmWhite && functionId <= PlayFunction::Brightness))
        return m_store.make<OtherColourPlayParam>(functionId, this, description, curve, false);
    // Inversion belongs to pan and tilt only, each with its own fixture flag. applyPanTilt() sets
    // it again later, so that an update reaches parameters that already exist.
    const bool inverted = (functionId == PlayFunction::Pan && fixture.fixtureFlagA()) ||
                          (functionId == PlayFunction::Tilt && fixture.fixtureFlagB());
    return m_store.make<PlayParam>(functionId, this, description, curve, inverted);
}

// Keeps the four shortcuts that param() returns without a map lookup in step with the map. It is
// called with the parameter when one is added and with null when one is erased.
void PlayFixElement::cacheParam(uint32_t functionId, PlayParam *param)
{
    switch (functionId) {
    case PlayFunction::Intensity: m_intensity = param; break;
    case PlayFunction::Cyan: m_cyan = param; break;
    case PlayFunction::Magenta: m_magenta = param; break;
    case PlayFunction::Yellow: m_yellow = param; break;
    default: break;
    }
}

void PlayFixElement::addParam(uint32_t functionId, const Parameter &parameter, const Fixture &fixture)
{
    if (m_params.count(functionId))
        return;
    // The description is stored first because the new parameter is given the address of the map's
    // entry. If createParam() makes nothing, as the DALI element does for some colours, the entry
    // is taken out again.
    auto d = m_descriptions.find(functionId);
    if (d == m_descriptions.end())
        d = m_descriptions.emplace(functionId, channelDescriptionOf(parameter)).first;
    ParamStore::Ptr p = createParam(functionId, &d->second, fixture);
    if (!p) {
        m_descriptions.erase(d);
        return;
    }
    cacheParam(functionId, p.get());
    m_params.emplace(functionId, std::move(p));
    // Also turns the steady pixel paths off, so a caller that adds parameters must run
    // prepareFrames() once it is done.
    rebuildFrameOrder();
}

void PlayFixElement::rebuildFrameOrder()
{
    m_frameOrder.clear();
    m_frameOrder.reserve(m_params.size());
    for (const auto &entry : m_params) {
        PlayParam *p = entry.second.get();
        // The exact type is compared, not whether a cast succeeds. A class derived from PlayParam
        // that is not named here has its own refresh() and must stay Other, where that virtual
        // call is made.
        const std::type_info &type = typeid(*p);
        FrameKind kind = FrameKind::Other;
        if (type == typeid(PlayParam))
            kind = FrameKind::Plain;
        else if (type == typeid(IntensityPlayParam))
            kind = FrameKind::Intensity;
        else if (type == typeid(OtherColourPlayParam))
            kind = FrameKind::Derived;
        m_frameOrder.push_back(FrameParam{p, p->outputImage(), kind});
    }
    // The steady frame's skip tests the plain channels alone.
    m_tally.unbatchedPlain = 0;
    m_tally.intensityWritten = false;
    for (const FrameParam &entry : m_frameOrder) {
        // Only an intensity first in the order can be the unit pixel's.
        const bool intensity = entry.kind == FrameKind::Intensity && &entry == &m_frameOrder.front();
        // Channels that the steady frame does not count are passed null, which matters when a
        // parameter had a different place in the order before.
        entry.param->tallyIn(entry.kind == FrameKind::Plain || intensity ? &m_tally : nullptr, intensity);
    }
    // Until prepareFrames looks at the new order; the old one may hold a
    // parameter erased already.
    m_steadyPixel = m_unitPixel = false;
    keepSteadyFrame();
}

void PlayFixElement::prepareFrames()
{
    // The steady frame handles plain channels and at most one intensity, which must be first, not
    // virtual and have a curve index within bounds. Any derivation flag, derived channel or Other
    // channel sends the element through the full compute().
    bool steady = (m_flags & DERIVATIONS) == 0;
    for (const FrameParam &entry : m_frameOrder) {
        entry.param->prepareFrame();
        // The steady frame reads the intensity's curve without the bound
        // check: an index out of range goes through compute, which checks.
        if (entry.kind == FrameKind::Intensity)
            steady = steady && &entry == &m_frameOrder.front() && !entry.param->description().isVirtual &&
                     entry.param->dimmerCurve() < Vastel::MAX_DIMMERCURVE_OBJECTS;
        else if (entry.kind != FrameKind::Plain)
            steady = false;
    }
    m_steadyShape = steady;
    prepareLinear();
    // Only hue-table channels fill these, and the steady frame has none
    // and never clears them.
    if (steady)
        m_hueComponents.clear();
}

void PlayFixElement::prepareLinear()
{
    // Only plain channels can spoil this, so an element with none of them counts as linear.
    bool linear = true;
    for (const FrameParam &entry : m_frameOrder)
        if (entry.kind == FrameKind::Plain)
            linear = linear && entry.param->frameLinear();
    m_steadyLinear = linear;
    // These are ever narrower cases of one another: a steady pixel needs linear channels, the
    // steady shape and an intensity in front, and a unit pixel needs m_unitMaster as well.
    m_steadyPixel = linear && m_steadyShape && !m_frameOrder.empty() &&
                    m_frameOrder.front().kind == FrameKind::Intensity;
    m_unitPixel = m_steadyPixel && m_unitMaster;
    keepSteadyFrame();
}

void PlayFixElement::applyPanTilt(const Fixture &fixture)
{
    PlayParam *pan = param(PlayFunction::Pan);
    PlayParam *tilt = param(PlayFunction::Tilt);
    if (pan)
        pan->setInverted(fixture.fixtureFlagA());
    if (tilt)
        tilt->setInverted(fixture.fixtureFlagB());
    if (!pan || !tilt)
        return;
    const bool swap = fixture.fixtureFlagC();
    // Each parameter reads its output from its source. A swapped pair read each other; without the
    // flag each reads itself, which also undoes a swap from before an update.
    pan->setSource(swap ? tilt : pan);
    tilt->setSource(swap ? pan : tilt);
}

// The order matters: the hook sees the parameter while it still exists, the shortcut and a
// partner's source let go of it, and only then does the map destroy it. The frame order holds
// plain pointers and is rebuilt right after. The description goes last, since the parameter was
// made with its address.
void PlayFixElement::eraseParam(Params::iterator it)
{
    const uint32_t id = it->first;
    if (m_eraseHook)
        m_eraseHook(*it->second);
    cacheParam(id, nullptr);
    // A partner that read this parameter reads itself again.
    for (auto &entry : m_params) {
        if (entry.second->source() == it->second.get())
            entry.second->setSource(entry.second.get());
    }
    m_params.erase(it);
    rebuildFrameOrder();
    m_descriptions.erase(id);
}

void PlayFixElement::update(const FixtureElement &element, const Fixture &fixture,
                            Archive::ObjectPtr<FixtureModel> model)
{
    // Kept because the member is replaced further down, while the wheel names below are compared
    // with the old ones.
    const Archive::ObjectPtr<FixtureElement> previous = m_fixtureElement;
    loadModel(fixture, std::move(model));
    static const ParameterMap noParameters;
    const ParameterMap &functions = m_modelElement ? m_modelElement->parameters : noParameters;
    // Parameters the new model still has stay in place with the elements playing on them; only
    // their description changes. Those it lacks are erased, and new functions are added in the
    // loop after this.
    for (auto it = m_params.begin(); it != m_params.end();) {
        const auto found = functions.find(it->first);
        if (found == functions.end()) {
            // Taken before the erase, which makes the iterator invalid.
            auto next = std::next(it);
            eraseParam(it);
            it = next;
            continue;
        }
        m_descriptions[it->first] = channelDescriptionOf(found.value());
        PlayBatches::descriptionChanged(*it->second);
        ++it;
    }
    for (auto it = functions.begin(); it != functions.end(); ++it) {
        if (!m_params.count(it.key()))
            addParam(it.key(), it.value(), fixture);
    }
    applyPanTilt(fixture);
    if (m_modelElement &&
        (!m_modelElement->hasFunction(PlayFunction::Hue) || !m_modelElement->hasFunction(PlayFunction::Saturation) ||
         !m_modelElement->hasFunction(PlayFunction::Brightness)))
        m_flags &= uint16_t(~HueSaturationBrightness);

    m_fixtureElement = playfixRead<FixtureElement>(element.objectId());
    for (uint32_t wheel : {PlayFunction::Gobo, PlayFunction::Gobo2, PlayFunction::Colour, PlayFunction::Colour2}) {
        PlayParam *p = param(wheel);
        if (!p)
            continue;
        const auto before = previous ? previous->optionNames(wheel) : QList<QPair<quint32, QString>>();
        const auto after = element.optionNames(wheel);
        // The wheel may stand at the same level as before, so without this nothing would be
        // published, although feedback() puts these names into its record.
        if (before != after)
            p->forcePublish();
    }
    m_fixtureId = element.fixtureId();
    m_elementIndex = element.elementIndex();
    prepareFrames();
}

void PlayFixElement::releasePlayback(PlaybackBase *playback, int32_t fade)
{
    // Without a playback there is no clock to ask, so the release starts at time 0.
    releasePlayback(playback, playback ? playback->time() : 0, fade);
}

void PlayFixElement::releasePlayback(PlaybackBase *playback, int32_t start, int32_t fade)
{
    // The frame order holds the parameters in the map's order: a loop's end
    // releases every element's channels without the map's node hops.
    for (const FrameParam &entry : m_frameOrder)
        entry.param->releasePlayback(playback, start, fade);
}

void PlayFixElement::removePlayback(PlaybackBase *playback)
{
    for (auto &entry : m_params)
        entry.second->removePlayback(playback);
}

void PlayFixElement::reorderPlayback(PlaybackBase *playback)
{
    for (auto &entry : m_params)
        entry.second->reorderPlayback(playback);
}

void PlayFixElement::setDimmerCurve(uint16_t index)
{
    m_dimmerCurve = index;
    for (auto &entry : m_params)
        entry.second->setDimmerCurve(index);
    // The new index may cross the bound that decides whether the steady frame can read the curve,
    // so that choice is made again.
    prepareFrames();
}

void PlayFixElement::addMaster(GroupFaderState *state)
{
    // A state already in the list is not added twice, so its user count grows by one for each
    // element however often it is added.
    if (!state || std::find(m_masters.begin(), m_masters.end(), state) != m_masters.end())
        return;
    m_masters.push_back(state);
    ++state->users;
    mastersChanged();
}

void PlayFixElement::removeMaster(GroupFaderState *state)
{
    const auto it = std::find(m_masters.begin(), m_masters.end(), state);
    // A state that was never added here leaves its count alone; otherwise the count would drop
    // below the number of its users.
    if (it == m_masters.end())
        return;
    --state->users;
    m_masters.erase(it);
    mastersChanged();
}

void PlayFixElement::clearMasters()
{
    for (GroupFaderState *state : m_masters)
        --state->users;
    m_masters.clear();
    mastersChanged();
}

// The cursor only moves forward and stays on the parameter it finds. A caller must ask for ids in
// the map's order: one already passed is not found, and a miss leaves the cursor at the end.
bool PlayFixElement::findParam(uint32_t functionId, ParamCursor &cursor) const
{
    while (cursor != m_params.end()) {
        if (cursor->first == functionId)
            return true;
        ++cursor;
    }
    return false;
}

const PlayParam *PlayFixElement::readParam(uint32_t functionId)
{
    PlayParam *p = param(functionId);
    // A batch can hold a level that the parameter's own record does not have yet. It is fetched
    // only on the frame thread; another thread gets the record as it stands.
    if (p && PlayBatches::onFrameThread())
        p->bringUpRecord();
    return p;
}

// Returns null when the element lacks the function. The four named cases rely on cacheParam() and
// do not fall back to the map.
PlayParam *PlayFixElement::param(uint32_t functionId)
{
    switch (functionId) {
    case PlayFunction::Intensity: return m_intensity;
    case PlayFunction::Cyan: return m_cyan;
    case PlayFunction::Magenta: return m_magenta;
    case PlayFunction::Yellow: return m_yellow;
    default: break;
    }
    const auto it = m_params.find(functionId);
    return it == m_params.end() ? nullptr : it->second.get();
}

bool PlayFixElement::hasHueTable(uint32_t functionId) const
{
    return m_model && m_model->hasHueTable(functionId);
}


uint32_t PlayFixElement::fractionOf(const PlayParam *p) const
{
    if (!p)
        return 0;
    // Reads the source's output through this parameter's own range, so a swapped pan and tilt give
    // the value they really show. A missing parameter counts as 0.
    p->source()->bringUpRecord();
    return std::min<uint32_t>(p->description().range.fractionOf(p->source()->output()), 0x10000);
}

uint16_t PlayFixElement::hueComponent(uint32_t functionId)
{
    // Worked out on first request and kept until compute() clears it, so later hue channels in the
    // frame reuse the same colours. Subtracting from 0x10000 turns cyan, magenta and yellow into
    // red, green and blue; a missing cyan reads as full red.
    if (m_hueComponents.empty() && m_model)
        m_hueComponents = evaluateHueTable(0x10000 - fractionOf(m_cyan), 0x10000 - fractionOf(m_magenta),
                                           0x10000 - fractionOf(m_yellow), m_model->hueTables);
    const auto it = m_hueComponents.find(functionId);
    return it == m_hueComponents.end() ? 0 : it->second;
}

template <bool Hooked> void PlayFixElement::refreshParams()
{
    // Tests in the order of frequency rather than a jump table: most
    // channels are plain.
    for (const FrameParam &entry : m_frameOrder) {
        if (entry.kind == FrameKind::Plain)
            entry.param->refreshPlain<PlayFixElement, Hooked>(*this);
        else if (entry.kind == FrameKind::Intensity)
            static_cast<IntensityPlayParam *>(entry.param)->refreshIntensity<PlayFixElement, Hooked>(*this);
        else if (entry.kind == FrameKind::Other)
            entry.param->refresh(*this);
        else
            // Derived channels are set by the derivations below.
            continue;
        // Not reached for derived channels, whose outputs are not final yet. compute() mirrors the
        // whole order again after the derivations.
        entry.mirror();
    }
}

void PlayFixElement::compute()
{
    // The engine lives as long as the process: looked up once per frame
    // of the element rather than per channel.
    static const PlaybackEngine &engine = PlaybackEngine::instance();
    // The hook is read once for the element's frame; the loop without it
    // skips the work only the hook's comparisons need.
    const bool hooked = PlayParamHooks::installed.load(std::memory_order_acquire) != nullptr;
    // The hue components need no clearing on this path, because prepareFrames() emptied them when
    // it found the shape steady. An installed hook forces the full path, where its comparisons are
    // made.
    if (m_steadyShape && !hooked) {
        // Perhaps not within the engine's frame: the stamps tell.
        m_frameEngine = &engine;
        m_intensityTouched = false;
        refreshSteady<false>(PlayBatches::frameStamp(), nullptr);
        return;
    }
    m_frameEngine = &engine;
    m_intensityTouched = false;
    if (!m_hueComponents.empty())
        m_hueComponents.clear();
    if (hooked)
        refreshParams<true>();
    else
        refreshParams<false>();
    // Fixtures with hue tables skip the derivations altogether, even if other derivation flags are
    // set.
    if ((m_flags & DERIVATIONS) == 0 || (m_flags & HueTableFixture))
        return;
    // White is looked up only for the fixtures that derive it.
    PlayParam *white = (m_flags & WhiteFromColour) ? param(PlayFunction::White) : nullptr;
    if (m_flags & VirtualRgb) {
        // Virtual RGB is driven by the intensity, which must be first in the frame order. The cast
        // also accepts classes derived from it, unlike the kind noted in the order.
        if (!m_frameOrder.empty() && dynamic_cast<IntensityPlayParam *>(m_frameOrder.front().param))
            m_frameOrder.front().param->doVirtualRGB(*this);
        if ((m_flags & WhiteFromColour) && white)
            white->whiteFromIntensity(*this);
    } else if ((m_flags & WhiteFromColour) && white) {
        // White has to be derived before mixColourTemperature() runs, since that divides white's
        // output between the white channels.
        white->refreshWhite(*this);
    }
    if (m_flags & AmberFromColour) {
        if (PlayParam *amber = param(PlayFunction::Amber))
            amber->refreshAmber(*this);
    }
    // The two exclude each other: with both flags set, only hue, saturation and brightness are
    // computed.
    if (m_flags & HueSaturationBrightness)
        hueSaturationBrightness();
    else if (m_flags & WarmCoolMix)
        mixColourTemperature();
    // The derivations set outputs of the others too.
    for (const FrameParam &entry : m_frameOrder)
        entry.mirror();
}

void PlayFixElement::hueSaturationBrightness()
{
    uint32_t h = 0, s = 0, b = 0;
    Tarnix::rgbToHsb(0x10000 - fractionOf(m_cyan), 0x10000 - fractionOf(m_magenta), 0x10000 - fractionOf(m_yellow),
                     h, s, b);
    // A virtual intensity has no channel of its own to carry the scale, so brightness takes it. A
    // real one leaves b as the colour gives it.
    if (m_intensity && m_intensity->description().isVirtual)
        b = uint32_t(levelMul(b, m_scale));
    // A full turn is the same hue as none, so the top value is folded back to 0.
    if (h == 0x10000)
        h = 0;
    const std::pair<uint32_t, uint32_t> outputs[] = {
        {PlayFunction::Hue, h}, {PlayFunction::Saturation, s}, {PlayFunction::Brightness, b}};
    for (const auto &o : outputs) {
        if (PlayParam *p = param(o.first)) {
            p->setOutput(p->description().range.valueAt(std::min<uint32_t>(o.second, 0x10000)));
            p->publish(*this);
        }
    }
}

// Splits one level b between a warm and a cool channel, and a neutral white if there is one,
// according to the colour temperature u from 0 to 0x10000. Returns without touching an output when
// the channels for a pair are missing.
void PlayFixElement::mixColourTemperature()
{
    PlayParam *temperature = param(PlayFunction::ColourTemperature);
    if (!temperature)
        return;
    const int64_t u = fractionOf(temperature);
    PlayParam *warm = param(PlayFunction::WarmWhite);
    PlayParam *cool = param(PlayFunction::CoolWhite);
    PlayParam *white = param(PlayFunction::White);
    PlayParam *first = nullptr, *second = nullptr, *third = nullptr;
    int64_t b = 0;
    bool curves = true;
    if (m_flags & WhiteFromColour) {
        if (!white)
            return;
        white->source()->bringUpRecord();
        // Read before anything is written, because white may itself be first, second or third
        // below and get a new output.
        b = white->source()->output();
        if (warm && cool) {
            first = warm;
            second = cool;
            third = white;
        } else if (warm) {
            first = warm;
            second = white;
        } else {
            // With no warm channel, white stands in for it. If cool is missing too, second is null
            // and the mix ends below.
            first = white;
            second = cool;
        }
    } else {
        if (m_intensity && m_intensity->description().isVirtual) {
            m_intensity->source()->bringUpRecord();
            b = m_intensity->source()->output();
        } else {
            b = 0xFFFF;
            // With a real intensity the dimming happens in its own channel, so the mix runs at
            // full level and no curve is applied.
            curves = false;
        }
        first = warm;
        second = cool;
    }
    if (!first || !second)
        return;

    int64_t w1 = 0, w2 = 0;
    if (third && !(m_flags & WhiteSubtractive)) {
        // Warm and cool only cover what the neutral white leaves: u 0x4000 gives w1 0x8000 and w2
        // 0, and in the middle both are 0.
        if (u < 0x8000)
            w1 = 0x10000 - 2 * u;
        else if (u > 0x8000)
            w2 = 2 * u - 0x10000;
    } else if (!third && (m_flags & WhiteAdditive)) {
        // A plain crossfade whose weights add up to 0x10000: u 0x4000 gives 0xC000 and 0x4000.
        w1 = 0x10000 - u;
        w2 = u;
    } else if (u < 0x8000) {
        // One side stays full while the other ramps, so both are full in the middle: u 0x4000
        // gives 0x10000 and 0x8000, and u 0xC000 the reverse.
        w1 = 0x10000;
        w2 = 2 * u;
    } else if (u == 0x8000) {
        w1 = w2 = 0x10000;
    } else {
        w1 = 0x20000 - 2 * u;
        w2 = 0x10000;
    }
    int32_t a = levelMul(w1, b);
    int32_t c = levelMul(w2, b);
    if (curves) {
        // The remainder keeps the index inside 32 entries. When there is no curve at that place,
        // the levels stay linear.
        if (const DimmerCurve *curve = PlaybackEngine::instance().dimmerCurve(m_dimmerCurve % 32).get()) {
            // The width of first selects the form of the curve for both levels.
            if (first->description().sixteenBit) {
                a = int32_t(curve->apply(std::clamp(a, 0, 0xFFFF)));
                c = int32_t(curve->apply(std::clamp(c, 0, 0xFFFF)));
            } else {
                a = curve->applyIndex(std::clamp(a, 0, 0xFF));
                c = curve->applyIndex(std::clamp(c, 0, 0xFF));
            }
        }
    }
    first->setOutput(uint16_t(std::clamp(a, 0, int32_t(first->description().max()))));
    second->setOutput(uint16_t(std::clamp(c, 0, int32_t(second->description().max()))));
    first->publish(*this);
    second->publish(*this);
    if (third) {
        // White peaks in the middle and reaches 0 at both ends, as at u 0x4000 it gets half of b.
        // With WhiteAdditive it keeps all of b.
        const int64_t out =
            (m_flags & WhiteAdditive) ? b : levelMul(b, u <= 0x8000 ? 2 * u : 0x20000 - 2 * u);
        third->setOutput(uint16_t(std::clamp<int64_t>(out, 0, third->description().max())));
        third->publish(*this);
    }
}

// Returns false with edit untouched when there is no playback, no such channel or no unfinished
// element of that playback on it. Nothing is written before an element is found.
bool PlayFixElement::liveParamState(const PlaybackBase *playback, uint32_t functionId, ParamEdit &edit) const
{
    if (!playback)
        return false;
    const auto found = m_params.find(functionId);
    if (found == m_params.end())
        return false;
    const PlayParam &param = *found->second;
    if (PlayBatches::onFrameThread())
        param.bringUpRecord();
    // The front of the playback's run is the element that takes the channel.
    const PlayEl *element = nullptr;
    for (const std::unique_ptr<PlayEl> &e : param.elements()) {
        if (e->playback() == playback && e->state() != PlayEl::Finished) {
            element = e.get();
            break;
        }
    }
    if (!element)
        return false;
    edit.state = ParamEdit::Set;
    // A path the system picked for the fade is not the programmed one.
    edit.layer = element->hasFlag(PlayEl::PathChosen) ? 0 : element->path();
    // Each call returns false at once when the element has another width, so both are tried. An
    // element that is neither, such as a sequence, reports the channel's last value without an
    // effect.
    if (!liveparamFromLtp<uint16_t>(*element, edit) && !liveparamFromLtp<uint8_t>(*element, edit)) {
        edit.value = param.lastValue;
        edit.effectKind = 0;
    }
    return true;
}

void PlayFixElement::feedback(uint32_t functionId, PlanFeedback &record) const
{
    // Used for the cases without a range to show. The value tells them apart: INT_MAX for a
    // channel that is not active, 0 for an unknown function or a level outside the ranges.
    const auto empty = [&record](int32_t value) {
        record.kind = 0;
        record.name.clear();
        record.name2.clear();
        record.value = value;
        record.rangeKind = 0;
        record.channelPercent = 0;
    };
    const auto found = m_params.find(functionId);
    if (!m_modelElement || found == m_params.end() || !m_modelElement->parameters.contains(functionId)) {
        empty(0);
        return;
    }
    const Parameter &parameter = m_modelElement->parameters[functionId];
    const ParamRangeList &ranges = parameter.ranges;
    PlayParam *source = found->second->source();
    if (PlayBatches::onFrameThread())
        source->bringUpRecord();
    // Done before the active test, so the notification is also cleared for a channel that turns
    // out to be inactive.
    source->clearNotified();
    if (!source->isActive()) {
        empty(INT_MAX);
        return;
    }
    const uint16_t v = source->published();
    const int index = findRangeIndex(ranges, v, true);
    if (index < 0) {
        empty(0);
        return;
    }
    const ParamRange &r = ranges[index];
    int64_t f = std::min<uint32_t>(r.fractionOf(v), 0x10000);
    // Percent with 16 fraction bits: full scale 0x10000 gives 0x640000, which is 100.
    int64_t value = f * 100;
    if ((r.flags & ParamRange::Centre) && r.high > r.low) {
        const int64_t span = int64_t(r.high) - r.low;
        // The fraction at the middle of the span, with an odd span rounded down to an even one.
        // For 0 to 255 this is 32639, the place of level 127, which therefore shows as 0. From
        // there f 0x10000 gives x 0x8000 and a value of 0x640000, plus 100 percent; below the
        // middle the value is negative.
        const int64_t m = ((span & ~int64_t(1)) * 0x8000) / span;
        const int64_t d = (0x10000 - m) * 2;
        if (f >= m) {
            const int64_t x = d ? ((f - m) << 16) / d : 0;
            value = 200 * x;
            f = 0x8000 + x;
        } else {
            const int64_t x = d ? ((m - f) << 16) / d : 0;
            value = -200 * x;
            f = 0x8000 - x;
        }
    }
    record.name = r.name;
    record.name2.clear();
    record.rangeKind = r.mode;
    if (r.flags & ParamRange::HiddenMarker)
        value = 0x320000;
    record.value = int32_t(value);
    record.channelPercent = 0;
    if (functionId != PlayFunction::Colour && functionId != PlayFunction::Colour2 &&
        functionId != PlayFunction::Gobo && functionId != PlayFunction::Gobo2)
        return;

    // The fixture element's own names come first; the model's range names serve when it could not
    // be read.
    const auto slotName = [&](int i) {
        return m_fixtureElement ? m_fixtureElement->getOptionName(functionId, quint32(i)) : ranges[i].name;
    };
    const int count = ranges.size();
    record.name = slotName(index);
    if (r.mode & 0x1C) {
        // A range of a single level has no way to be partly through, so it counts as 100. The
        // value set above is left as it is.
        record.channelPercent = r.high > r.low ? int32_t((f * 100) >> 16) : 100;
        return;
    }
    // For wheels the value becomes the share of the slot in name, with the neighbour in name2. In
    // a wrap range this slot is name2: value 0 means 50 percent of the previous slot, and value
    // 100 means none of it. The slot before the first is the last.
    if (r.flags & ParamRange::Wrap) {
        record.name2 = record.name;
        record.name = slotName(index > 0 ? index - 1 : count - 1);
        value = 0x320000 - value / 2;
    } else if (value < 0) {
        record.name2 = record.name;
        record.name = slotName(index > 0 ? index - 1 : count - 1);
        // Left of centre the previous slot comes in: at minus 100 percent its share is 50.
        value = -value / 2;
    } else if (value > 0) {
        record.name2 = slotName(index + 1 < count ? index + 1 : 0);
        // Right of centre this slot gives way to the next one, from 100 percent down to 50 at the
        // far end. After the last slot comes the first.
        value = 0x640000 - value / 2;
    } else {
        value = 0x640000;
    }
    record.value = int32_t(value);
    const int64_t top = parameter.isSixteenBit() ? 65535 : 255;
    // Rounded up, so that only a level of 0 shows as 0 percent: level 1 of 255 already gives 1.
    record.channelPercent = int32_t((int64_t(v) * 100 + top - 1) / top);
}

// ---------------------------------------------------------------------------
// DaliPlayFixElement

DaliPlayFixElement::DaliPlayFixElement(const FixtureElement &element, const Fixture &fixture,
                                       Archive::ObjectPtr<FixtureModel> model, CommandSink sink, NanoClock clock)
    : PlayFixElement(element, DeferBuild()), m_sink(std::move(sink)), m_clock(std::move(clock))
{
    // Called here and not in the base constructor, so that createParam() is the DALI version.
    // model is passed by copy.
    build(fixture, model);
    if (modelElement())
        m_daliGroup = DaliAddressGroup(*modelElement());
}

uint64_t DaliPlayFixElement::now() const
{
    if (m_clock)
        return m_clock();
    uint64_t ticks = 0, frequency = 0;
    if (!Os::performanceCounter(&ticks) || !Os::performanceFrequency(&frequency) || frequency == 0)
        return 0;
    // The product needs 128 bits: with a counter of 10 MHz, 64 bits would overflow after about
    // half an hour of ticks. A counter that cannot be read gives 0 above.
    return uint64_t((static_cast<unsigned __int128>(ticks) * 1000000000u) / frequency);
}

ParamStore::Ptr DaliPlayFixElement::createParam(uint32_t functionId, const ChannelDescription *description,
                                                const Fixture &fixture)
{
    // Returning null tells addParam() to leave the function out, description included. The three
    // colours are left out only when the model derives them through VirtualRgb; amber and white
    // always are.
    if (functionId >= PlayFunction::Cyan && functionId <= PlayFunction::Yellow && (flags() & VirtualRgb))
        return nullptr;
    if (functionId == PlayFunction::Amber || functionId == PlayFunction::White)
        return nullptr;
    // This type is none of those rebuildFrameOrder() names, so the channel is kept as Other and
    // refreshed by its virtual call, and the element does not use the steady frame.
    return paramStore().make<DaliPlayParam>(functionId, this, description, fixture.dimmerCurve(), false);
}

// A patch entry holds the patch point (the model's block) before the start
// address; on a DALI line the start address is the short address.
void DaliPlayFixElement::setDaliAddress(uint8_t line, const PatchRecord &entry)
{
    addDaliCommand(line, uint8_t(entry.third), entry.second);
}

void DaliPlayFixElement::dropDaliAddress(uint8_t line, const PatchRecord &entry)
{
    removeDaliCommand(line, uint8_t(entry.third), entry.second);
}

void DaliPlayFixElement::addDaliCommand(uint32_t line, uint8_t shortAddress, uint32_t blockKey)
{
    m_daliGroup.addDaliCommand(line, shortAddress, blockKey);
}

void DaliPlayFixElement::removeDaliCommand(uint32_t line, uint8_t shortAddress, uint32_t blockKey)
{
    m_daliGroup.removeDaliCommand(line, shortAddress, blockKey);
}

void DaliPlayFixElement::sendLevels(const DaliLevels &request)
{
    const uint64_t t = now();
    // Each command is a copy, because its level byte is rewritten before it is sent.
    for (DaliAddress command : m_daliGroup.commands(request)) {
        const uint8_t type = command.kind();
        // The position of the level depends on the kind of command. Kinds not listed keep -1 and
        // go out unchanged, without touching the remembered level or the fade end.
        int levelByte = -1;
        if (type == 0 || type == 8)
            levelByte = 4;
        else if (type == 7)
            levelByte = 6;
        else if (type == 9)
            levelByte = 9;
        if (levelByte >= 0) {
            // The level before mastering is remembered as well, so that compute() can scale it
            // again when a master moves.
            m_lastLevel = command.bytes[size_t(levelByte)];
            m_lastScaledLevel = uint8_t(std::clamp(masteredLevel(m_lastLevel), 0, 255));
            command.bytes[size_t(levelByte)] = m_lastScaledLevel;
            // Single precision, as the fade table is defined.
            const float ms = daliFadeTimeSeconds(request.fadeCode) * 1000.0f;
            // Seconds become whole milliseconds and then nanoseconds: a fade of 2 seconds ends
            // 2000000000 after t.
            m_fadeEnd = t + uint64_t(uint32_t(ms)) * 1000000ull;
            m_lastSent = t;
        }
        if (m_sink)
            m_sink(command);
    }
}

void DaliPlayFixElement::compute()
{
    PlayFixElement::compute();
    const uint64_t t = now();
    // Limits how often a moving master causes commands. The time is only set when something is
    // sent, so after a quiet spell the next change goes out in the same frame.
    if (t < m_lastSent + RESEND_PERIOD_NS)
        return;
    const uint8_t c = uint8_t(std::clamp(masteredLevel(m_lastLevel), 0, 255));
    if (c != m_lastScaledLevel) {
        DaliLevels request;
        request.levels[PlayFunction::Intensity] = c;
        // The rest of a running fade is passed on in units of 10 ms, so 500 ms left gives 50, and
        // the corrected level arrives near the original end. After the fade the change is
        // immediate.
        request.fadeCode = t < m_fadeEnd ? daliFadeTimeCode(uint32_t((m_fadeEnd - t) / 10000000ull)) : 0;
        // Sent directly rather than through sendLevels(), which would apply the masters a second
        // time and overwrite m_lastLevel with the scaled level.
        for (const DaliAddress &command : m_daliGroup.commands(request)) {
            if (m_sink)
                m_sink(command);
        }
        m_lastScaledLevel = c;
        m_lastSent = t;
    }
}

std::unique_ptr<PlayFixElementBase> makePlayFixElement(const FixtureElement &element, const Fixture &fixture,
                                                       const FixtureModel *daliModel,
                                                       DaliPlayFixElement::CommandSink sink)
{
    Archive::ObjectPtr<FixtureModel> model = playfixRead<FixtureModel>(fixture.fixtureModelId());
    // daliModel only selects the kind of element; the model used is the one read from the
    // fixture's id. If that read fails, the element is still made but has no parameters. The sink
    // is dropped for a plain element.
    if (daliModel)
        return std::make_unique<DaliPlayFixElement>(element, fixture, model, std::move(sink));
    return std::make_unique<PlayFixElement>(element, fixture, model);
}
