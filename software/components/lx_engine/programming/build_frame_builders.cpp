/*
 * Spreads a preset over its targets, either slot by slot, in groups of slots or pixel by pixel.
 * BuildSlots first gives plain lists and ordered slot maps a common form. The target walkers then
 * work out position, fade and delay, resolve each fixture element and hand the result to a
 * callback, which the preset uses to write into the LookBuilder. buildGroupPreset and
 * buildPixelPreset pick the preset from the element's kind, and its setup must succeed before
 * anything is emitted.
 */
#include "lx_engine/programming/build_frame_builders.h"

#include "lx_engine/programming/chase_presets.h"
#include "lx_engine/programming/colour_presets.h"
#include "lx_engine/programming/fixture_element_resolver.h"
#include "lx_engine/programming/look_builder.h"
#include "lx_engine/programming/presets/compact_presets.h"
#include "lx_engine/programming/presets/pixel_map.h"
#include "lx_engine/programming/spread_timer.h"
#include "lx_engine/programming/target_expansion.h"

#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>

BuildSlots::BuildSlots(const TargetExpansion &expansion)
{
    if (expansion.slotMap().empty()) {
        // Points into the expansion without copying, so the expansion must outlive this object.
        m_ids = &expansion.elements();
        m_count = quint32(m_ids->size());
        return;
    }
    // Gives the list pointer a valid empty target in map form. It is static so that the pointer
    // stays good after the constructor returns.
    static const std::vector<quint32> none;
    m_ids = &none;
    m_list = false;
    // No project holds more fixtures than fixture elements, so any slot at or
    // beyond that bound comes from an order number that was never set.
    std::vector<const std::vector<quint32> *> stray;
    quint32 next = 0;
    for (const auto &slot : expansion.slotMap()) {
        if (slot.first < TargetExpansion::MAX_ELEMENTS) {
            m_map.emplace(slot.first, slot.second);
            // Relies on the slots coming in ascending order, so that next ends up one past the
            // highest valid slot.
            next = slot.first + 1;
        } else {
            stray.push_back(&slot.second);
        }
    }
    // Slots without a usable number follow the numbered ones. With slots 0 and 2 and one stray,
    // the stray becomes slot 3.
    for (const auto *ids : stray)
        m_map.emplace(next++, *ids);
    // One past the highest slot, not the number of slots in use: slots 0 and 2 alone give a count
    // of 3, so gaps keep their place in the spread.
    m_count = next;
}

// Empty slots are passed over in map form. The 0 returned when there is no element at all cannot
// be told from an element with id 0.
quint32 BuildSlots::firstId() const
{
    if (m_list)
        return m_ids->empty() ? 0 : m_ids->front();
    for (const auto &slot : m_map)
        if (!slot.second.empty())
            return slot.second.front();
    return 0;
}

namespace {

qint32 buildFramesFade(const TimelineFragment &element) { return element.fadeTime / 10; }

// The upper bound is clipped to the list, so the last group may be shorter than the group size.
void buildFramesEmitIds(FixtureElementResolver &resolver, const std::vector<quint32> &ids, size_t from, size_t to,
                        int position, int count, int fade, int delay, const BuildEmit &sink)
{
    for (size_t j = from; j < to && j < ids.size(); ++j) {
        // A missing element, fixture or model skips only this target.
        if (resolver.setElement(ids[j]) && resolver.elementDefinition())
            sink(position, count, quint16(ids[j]), *resolver.elementDefinition(), fade, delay);
    }
}

} // namespace

// Slots in the same group share position and timing, and positions repeat after the group count.
// Ten slots in groups of 4 make three groups at positions 0, 1 and 2; with a group count of 2 the
// positions are 0, 1 and 0.
void buildGroupTargets(const TimelineFragment &element, const BuildSlots &slotSet, quint32 groupSize,
                       quint32 groupCount, quint32 dbId, const BuildEmit &sink)
{
    const quint32 n = slotSet.count();
    const quint32 g = std::max<quint32>(1, groupSize);
    // Rounds up so that a partly filled last group counts, and adds in 64 bits so that a large
    // group size cannot wrap the sum.
    const quint32 c = groupCount < 2 ? quint32((quint64(n) + g - 1) / g) : groupCount;
    SpreadTimer timer;
    timer.setUp(element.getTimelineEl(), element.getId(), int(n), -1);
    FixtureElementResolver resolver(dbId);
    // Happens only when there are no slots; the positions below are taken modulo c, so it must not
    // be 0.
    if (c == 0)
        return;
    if (slotSet.isList()) {
        // 64 bits wide, so that adding a large group size steps past n instead of wrapping round
        // to a small start.
        for (quint64 start = 0; start < n; start += g) {
            quint32 fade = quint32(buildFramesFade(element)), delay = 0;
            timer.groupTiming(quint32(start), fade, delay);
            const int position = int((start / g) % c);
            buildFramesEmitIds(resolver, slotSet.list(), size_t(start), size_t(start + g), position, int(c), int(fade),
                               int(delay), sink);
        }
        return;
    }
    // No slot yields this group number, so the first slot always fetches its timing.
    quint32 previous = 0xFFFFFFFF;
    quint32 fade = 0, delay = 0;
    for (const auto &slot : slotSet.map()) {
        const quint32 k = slot.first / g;
        // The slots come in ascending order, so those of one group are neighbours and the timer is
        // asked once per group. Its argument is the group's first slot, even if that slot is
        // absent: slot 7 in groups of 3 is in group 2 and asks for slot 6.
        if (k != previous) {
            fade = quint32(buildFramesFade(element));
            delay = 0;
            timer.groupTiming(k * g, fade, delay);
            previous = k;
        }
        buildFramesEmitIds(resolver, slot.second, 0, slot.second.size(), int(k % c), int(c), int(fade), int(delay),
                           sink);
    }
}

// Here each slot is its own position, and the elements sharing a slot get the same position and
// timing.
void buildSlotTargets(const TimelineFragment &element, const BuildSlots &slotSet, quint32 dbId, const BuildEmit &sink)
{
    const quint32 n = slotSet.count();
    SpreadTimer timer;
    timer.setUp(element.getTimelineEl(), element.getId(), int(n), -1);
    FixtureElementResolver resolver(dbId);
    const auto run = [&](quint32 slot, const std::vector<quint32> &ids, size_t from, size_t to) {
        for (size_t j = from; j < to && j < ids.size(); ++j) {
            // A target that cannot be resolved leaves a gap; the others keep their slot numbers
            // and so their timing.
            if (!resolver.setElement(ids[j]) || !resolver.elementDefinition())
                continue;
            // Starts again from the element's own fade and no delay, so that nothing carries over
            // from the target before.
            quint32 fade = quint32(buildFramesFade(element)), delay = 0;
            timer.groupTiming(slot, fade, delay);
            sink(int(slot), int(n), quint16(ids[j]), *resolver.elementDefinition(), int(fade), int(delay));
        }
    };
    if (slotSet.isList()) {
        // In list form each element is its own slot, so the range passed on covers exactly one id.
        for (quint32 i = 0; i < n; ++i)
            run(i, slotSet.list(), i, size_t(i) + 1);
        return;
    }
    for (const auto &slot : slotSet.map())
        run(slot.first, slot.second, 0, slot.second.size());
}

namespace {

template <class Preset>
bool buildFramesGroup(Preset &preset, bool ready, const TimelineFragment &element, const BuildSlots &slotSet,
                      quint32 groupSize, quint32 groupCount, int row, LookBuilder &builder, quint32 dbId)
{
    // Still true, because the result tells whether the kind is known here, not whether anything
    // was emitted.
    if (!ready)
        return true;
    const int duration = element.end - element.start;
    buildGroupTargets(element, slotSet, groupSize, groupCount, dbId,
                      [&](int i, int n, quint16 id, const FixtureModelElement &model, int fade, int delay) {
                          preset.emitTarget(i, n, id, model, row, duration, fade, delay, builder);
                      });
    return true;
}

template <class Preset>
bool buildFramesPixels(Preset &preset, bool ready, const TimelineFragment &element,
                       const std::vector<PixelMapEntry> &pixels, int width, int height, int row,
                       LookBuilder &builder, quint32 dbId)
{
    if (!ready)
        return true;
    const int duration = element.end - element.start;
    SpreadTimer timer;
    // Set up with both dimensions, unlike the slot walkers, which pass -1 as the second one
    // because their targets lie on a line.
    timer.setUp(element.getTimelineEl(), element.getId(), width, height);
    FixtureElementResolver resolver(dbId);
    for (const PixelMapEntry &pixel : pixels) {
        quint32 fade = quint32(buildFramesFade(element)), delay = 0;
        // Asked once per pixel, so all elements mapped to that pixel fade together.
        timer.pixelTiming(pixel.column, pixel.row, fade, delay);
        for (quint32 id : pixel.elementIds) {
            if (resolver.setElement(id) && resolver.elementDefinition())
                preset.emitPixel(pixel.column, pixel.row, quint16(id), *resolver.elementDefinition(), row, duration,
                                 int(fade), int(delay), builder);
        }
    }
    return true;
}

} // namespace

bool buildGroupPreset(const TimelineFragment &element, const TargetExpansion &expansion, quint32 groupSize,
                      quint32 groupCount, LookBuilder &builder, quint32 dbId)
{
    const BuildSlots slotSet(expansion);
    const int row = expansion.row().value_or(-1);
    const quint32 g = std::max<quint32>(1, groupSize);
    // Must stay the same formula as in buildGroupTargets. The burst chase needs the number of
    // positions in its setup, before the walk that computes it again.
    const quint32 positions = groupCount < 2 ? quint32((quint64(slotSet.count()) + g - 1) / g) : groupCount;
    switch (element.kind()) {
    case 1: {
        GradientSpreadPreset p;
        // Setup is an argument of the call, so it has finished before buildFramesGroup starts to
        // emit from the same preset.
        return buildFramesGroup(p, p.setup(element), element, slotSet, groupSize, groupCount, row, builder, dbId);
    }
    case 2: {
        ColourSamplePreset p;
        return buildFramesGroup(p, p.setup(element, builder), element, slotSet, groupSize, groupCount, row, builder,
                                dbId);
    }
    case 3: {
        RainbowChasePreset p;
        return buildFramesGroup(p, p.setup(element), element, slotSet, groupSize, groupCount, row, builder, dbId);
    }
    case 6: {
        ColourSequenceChasePreset p;
        return buildFramesGroup(p, p.setup(element, builder), element, slotSet, groupSize, groupCount, row, builder,
                                dbId);
    }
    case 7: {
        ColourOnColourChase p;
        return buildFramesGroup(p, p.setup(element), element, slotSet, groupSize, groupCount, row, builder, dbId);
    }
    case 8:
    case 11: {
        SolidColourPreset p;
        return buildFramesGroup(p, p.setup(element), element, slotSet, groupSize, groupCount, row, builder, dbId);
    }
    case 12: {
        BurstChase p;
        return buildFramesGroup(p, p.setup(element, positions), element, slotSet, groupSize, groupCount, row, builder,
                                dbId);
    }
    // The only false result: the kind has no group preset. An empty expansion or a refused setup
    // still gives true.
    default:
        return false;
    }
}

// Returns false only for a kind without a pixel preset.
bool buildPixelPreset(const TimelineFragment &element, int row, quint32 pixelMatrixId, LookBuilder &builder,
                      quint32 dbId)
{
    const qint32 kind = element.kind();
    // Checked before the matrix is loaded. This list and the switch below must change together, as
    // its default branch takes whatever is not named there, which is now 218 alone.
    if (kind != 201 && kind != 202 && kind != 204 && kind != 209 && kind != 214 && kind != 218)
        return false;
    const auto matrix = Archive::getObject<PixelMatrix>(Archive::ObjectId(pixelMatrixId), dbId);
    // A matrix that cannot be loaded emits nothing but still counts as handled, since the kind
    // itself is known.
    if (!matrix.get())
        return true;
    const int w = matrix->size().width(), h = matrix->size().height();
    // Built once from the matrix, so that the preset's setup and the pixel walk use the same
    // layout and size.
    const std::vector<PixelMapEntry> pixels = pixelMapOf(*matrix);
    switch (kind) {
    case 201: {
        RainbowHaloPreset p;
        return buildFramesPixels(p, p.setup(element, w, h), element, pixels, w, h, row, builder, dbId);
    }
    case 202: {
        GradientPatternPreset p;
        return buildFramesPixels(p, p.setup(element, w, h), element, pixels, w, h, row, builder, dbId);
    }
    case 204: {
        ColourOnColourHalo p;
        return buildFramesPixels(p, p.setup(element, unsigned(w), unsigned(h)), element, pixels, w, h, row, builder,
                                 dbId);
    }
    case 209: {
        AcidSymmetryPreset p;
        return buildFramesPixels(p, p.setup(element, w, h, builder), element, pixels, w, h, row, builder, dbId);
    }
    case 214: {
        TiledBlocksPreset p;
        return buildFramesPixels(p, p.setup(element, w, h, builder), element, pixels, w, h, row, builder, dbId);
    }
    default: {
        BurstHalo p;
        return buildFramesPixels(p, p.setup(element, unsigned(w), unsigned(h)), element, pixels, w, h, row, builder,
                                 dbId);
    }
    }
}
