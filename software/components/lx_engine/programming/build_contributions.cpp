/*
 * Turns a timeline element into contributions to a look: buildStart emits its programming, and
 * buildRelease emits what ends it. buildStart routes on the element's kind. Frame array and pixel
 * kinds go through buildTargets, which calls back for each pixel matrix, while the accepted kinds
 * from 1 to 13 are expanded to fixture elements and driven through a preset. The results collect
 * in the caller's LookBuilder, and no state is kept here between calls. Start and release must
 * derive their entry keys the same way, or a release would not meet its start.
 */
#include "lx_engine/programming/build_contributions.h"

#include "lx_engine/programming/build_frame_builders.h"
#include "lx_engine/programming/colour_presets.h"
#include "lx_engine/programming/look_builder.h"
#include "lx_engine/programming/presets/compact_presets.h"
#include "lx_engine/programming/spread_timer.h"
#include "lx_engine/programming/target_expansion.h"

#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>

namespace {

constexpr quint32 CONTRIB_NO_OBJECT = 0xFFFFFFFFu;

// Reads the parameters as the given Block, so the caller must pick the type that belongs to the
// element's kind. The group size is cut to 16 bits before it is widened, which keeps it within 0
// to 65535.
template <class Block> std::pair<quint32, quint32> contribGrouping(const TimelineFragment &element)
{
    const Block block = element.getTimelineEl().parameters.get<Block>();
    return {quint32(quint16(block.groupSize)), quint32(block.spreadSteps)};
}

std::pair<quint32, quint32> contribBlockGrouping(const TimelineFragment &element)
{
    switch (element.kind()) {
    case 1:
        return contribGrouping<PlainGradientParameters>(element);
    case 2:
        return contribGrouping<ColourSampleParameters>(element);
    case 3:
        return contribGrouping<RainbowParameters>(element);
    case 6:
        return contribGrouping<ColourSequenceParameters>(element);
    case 7:
        return contribGrouping<ChaseParameters>(element);
    case 8:
    case 11:
        return contribGrouping<SolidColourParameters>(element);
    case 12:
        return contribGrouping<SingleChaseParameters>(element);
    default:
        // Groups of one slot. A count below 2 makes buildGroupPreset derive the number of
        // positions from the slots, so ten slots give ten positions.
        return {1, 0};
    }
}

// The times are divided by ten with integer division: an element from 1000 to 3055 gets a duration
// of 205.
void contribEntries(const TimelineFragment &element, const TargetExpansion &expansion, LookBuilder &builder)
{
    for (quint64 key : expansion.entryKeys())
        builder.addEntry(key, element.getTimelineEl(), (element.end - element.start) / 10, element.fadeTime / 10);
}

// Merges the plain elements and the ids held in slots; an id found in both just sets the same bit
// again. The ids are expected to be below MAX_ELEMENTS, the size of the bit vector.
bitvector contribTargetBits(const TargetExpansion &expansion)
{
    bitvector bits(TargetExpansion::MAX_ELEMENTS);
    for (quint32 id : expansion.elements())
        bits.setBit(id, true);
    for (const auto &slot : expansion.slotMap())
        for (quint32 id : slot.second)
            bits.setBit(id, true);
    return bits;
}

// Must agree with the switch in frameReferenceElement, whose default adds nothing: a kind listed
// only here would be accepted and then give no frame reference.
bool contribIsFrameArrayKind(qint32 kind)
{
    return kind == 200 || kind == 203 || kind == 207 || kind == 211 || kind == 217 || kind == 219;
}

// Must agree with the kinds that buildPixelPreset accepts. It returns false for others, and
// buildStart does not look at that result.
bool contribIsPixelKind(qint32 kind)
{
    return kind == 201 || kind == 202 || kind == 204 || kind == 209 || kind == 214 || kind == 218;
}

// Drives the presets that treat each slot separately instead of in groups. Setup is passed as a
// callable because the presets take different arguments, and it runs before the first emitTarget
// so that the preset is ready.
template <class Preset, class Setup>
void contribDrive(Preset &preset, Setup setup, const TimelineFragment &element, const TargetExpansion &expansion,
                  LookBuilder &builder, quint32 dbId)
{
    const BuildSlots slotSet(expansion);
    // A setup that returns false only skips the preset's targets; buildStart still adds the look
    // entries for the kinds that have them.
    if (!setup(slotSet))
        return;
    const int row = expansion.row().value_or(-1);
    // Passed on undivided, while the fade from buildSlotTargets is already divided by ten.
    const int duration = element.end - element.start;
    buildSlotTargets(element, slotSet, dbId,
                     [&](int i, int n, quint16 id, const FixtureModelElement &model, int fade, int delay) {
                         preset.emitTarget(i, n, id, model, row, duration, fade, delay, builder);
                     });
}

} // namespace

namespace TimelineElBuild {

void buildStrobe(const TimelineFragment &element, const TargetExpansion &expansion, LookBuilder &builder,
                 quint32 dbId)
{
    StrobePreset preset;
    contribDrive(preset, [&](const BuildSlots &) { return preset.setup(element); }, element, expansion, builder,
                 dbId);
}

void buildShimmer(const TimelineFragment &element, const TargetExpansion &expansion, LookBuilder &builder,
                  quint32 dbId)
{
    ShimmerPreset preset;
    // This setup depends on the targets as well as on the element, which is why contribDrive hands
    // its slot set to the callable.
    contribDrive(
        preset,
        [&](const BuildSlots &slotSet) { return preset.setup(element, slotSet.firstId(), slotSet.count(), element.getId()); },
        element, expansion, builder, dbId);
}

void buildBrimstone(const TimelineFragment &element, const TargetExpansion &expansion, LookBuilder &builder,
                    quint32 dbId)
{
    FlickerPreset preset;
    contribDrive(preset, [&](const BuildSlots &) { return preset.setup(element, builder); }, element, expansion,
                 builder, dbId);
}

void buildColourFade(const TimelineFragment &element, const TargetExpansion &expansion, LookBuilder &builder,
                     quint32 dbId)
{
    ColourFadePreset preset;
    contribDrive(preset, [&](const BuildSlots &) { return preset.setup(element); }, element, expansion, builder,
                 dbId);
}

// Serves the 2D kinds, which never reach contribEntries, so their fixture and group style entries
// are added here. Targets of other kinds are ignored.
void buildTargets(const TimelineFragment &element, LookBuilder &builder, const TargetFunction &function, quint32 dbId)
{
    const TimelineEl &content = element.getTimelineEl();
    const qint32 duration = (element.end - element.start) / 10, time = element.fadeTime / 10;
    for (const FixOrGroupKey &key : content.targets) {
        switch (key.kind()) {
        case 4:
            function(element, builder, pixelMatrixRow(key.id(), dbId), key.id());
            break;
        case 22: {
            const auto space = Archive::getObject<Space>(key.id(), dbId);
            // The row comes from the space but the id passed on is that of its pixel matrix. A
            // space that cannot be loaded or has no matrix contributes nothing.
            if (space.get() && space->pixelMatrixId != CONTRIB_NO_OBJECT)
                function(element, builder, spaceRow(key.id(), dbId), space->pixelMatrixId);
            break;
        }
        case 10:
            // Rewritten as kind 13 with sub number 0, so a kind 10 target with id 7 shares its key
            // with a kind 13 target with id 7 and sub number 0.
            builder.addEntry(FixOrGroupKey(13, key.id(), 0).value, content, duration, time);
            break;
        case 13:
            // The same key as the release collects, so that the release matches.
            builder.addEntry(FixOrGroupKey(13, key.id(), key.subNumber()).value, content, duration, time);
            break;
        case 19:
            builder.addEntry(key.value, content, duration, time);
            break;
        default:
            break;
        }
    }
}

// The 2D kinds are sorted out first because they work on pixel matrices and need no target
// expansion.
void buildStart(const TimelineFragment &element, LookBuilder &builder, quint32 dbId)
{
    const qint32 kind = element.kind();
    if (contribIsFrameArrayKind(kind)) {
        buildTargets(element, builder,
                     [](const TimelineFragment &e, LookBuilder &b, int row, quint32 id) {
                         frameReferenceElement(e, b, row, id);
                     },
                     dbId);
        return;
    }
    if (contribIsPixelKind(kind)) {
        buildTargets(element, builder,
                     [dbId](const TimelineFragment &e, LookBuilder &b, int row, quint32 id) {
                         buildPixelPreset(e, row, id, b, dbId);
                     },
                     dbId);
        return;
    }
    // Returning before the expansion saves its work for kinds that have no start programming here.
    if (kind < 1 || kind > 13 || kind == 10)
        return;
    const TargetExpansion expansion(element.getTimelineEl(), dbId);
    // Without slots the presets are skipped, but a kind that breaks out of the switch still adds
    // its entries, because those come from the expansion's own keys.
    const bool any = BuildSlots(expansion).count() > 0;
    switch (kind) {
    case 4:
        if (any)
            buildStrobe(element, expansion, builder, dbId);
        break;
    case 5:
        if (any)
            buildShimmer(element, expansion, builder, dbId);
        break;
    case 9:
        if (any)
            buildBrimstone(element, expansion, builder, dbId);
        // Leaves before contribEntries, so this kind adds no look entries, with or without slots.
        return;
    case 13:
        if (any)
            buildColourFade(element, expansion, builder, dbId);
        break;
    default: {
        if (any) {
            const auto grouping = contribBlockGrouping(element);
            buildGroupPreset(element, expansion, grouping.first, grouping.second, builder, dbId);
        }
        // The gradient, the chases and the single chase carry no look entries.
        if (kind == 1 || kind == 7 || kind == 12)
            return;
        break;
    }
    }
    contribEntries(element, expansion, builder);
}

// Works from the targets alone for the effect kinds, so the preset's parameters are not needed to
// end it. Static scenes take a separate path that releases their stored values one by one.
void buildRelease(const TimelineFragment &element, LookBuilder &builder, quint32 dbId)
{
    const qint32 kind = element.kind();
    const TimelineEl &content = element.getTimelineEl();
    if ((kind >= 1 && kind <= 14) || (kind >= 200 && kind <= 219)) {
        const TargetExpansion expansion(content, dbId);
        // One mask covers all targets of the element. A missing row becomes -1, which the 12-bit
        // cut turns into 4095.
        if (BuildSlots(expansion).count() > 0)
            builder.addMask(unsigned(expansion.row().value_or(-1)) & 0xFFFu, element.releaseTime / 10,
                            contribTargetBits(expansion));
        // The expansion's keys get an empty element with no duration, and the release time stands
        // where the start has its fade.
        for (quint64 key : expansion.entryKeys())
            builder.addEntry(key, TimelineEl(), 0, element.releaseTime / 10);
        return;
    }
    if (kind != 100 || content.targets.empty())
        return;
    // Only the first target decides whether the scene is released and under which source index;
    // later targets are not read.
    const FixOrGroupKey first = *content.targets.begin();
    if (first.kind() != 5)
        return;
    const qint32 sceneId = content.parameters.get<StaticSceneParameters>().staticSceneId;
    const auto scene = Archive::getObject<StaticScene>(Archive::ObjectId(sceneId), dbId);
    if (!scene.get())
        return;
    Lkel release;
    release.clear();
    release.setType(1);
    release.setSourceFlags(1);
    // Counts down from 1024 and keeps 12 bits: id 3 gives 1021, and id 1030 gives -6, which
    // becomes 4090.
    release.setSourceIndex(quint16((1024 - int(first.id())) & 0xFFF));
    release.setFirstTime(element.releaseTime / 10);
    // The fields set above are shared by the whole scene, so only the fixel and the channel change
    // from one value to the next.
    for (const Lkel &value : scene->look.elements()) {
        release.setFixelId(value.fixelId());
        release.setChannel(value.channel());
        builder.addElementPlain(release);
    }
}

} // namespace TimelineElBuild

// Emits a single element that refers to the frame array by its id, instead of one element per
// fixture. The switch gathers loop and speed settings from the kind's own parameters, and the code
// after it treats all kinds alike.
void frameReferenceElement(const TimelineFragment &element, LookBuilder &builder, int row, quint32 targetId)
{
    const TimelineEl &content = element.getTimelineEl();
    const int duration = element.end - element.start;
    bool loopIsTime = false;
    qint32 loopValue = 0;
    // Kept by the kinds that set no speed. It equals what valueA 128 gives below: 128 * 65536 /
    // 255 = 32896, which is 0x8080.
    quint32 speed = 0x8080;
    quint32 playMode = 0;
    switch (element.kind()) {
    case 200: {
        const auto b = content.parameters.get<MediaParameters>();
        loopIsTime = b.timeFlag;
        loopValue = qint32(b.timeMs);
        // Full speed (255) scales to 65536, one beyond the 16-bit field.
        speed = std::min(0xFFFFu, quint32(b.valueA) * 65536u / 255u);
        playMode = b.direction;
        break;
    }
    case 203:
        loopIsTime = true;
        loopValue = content.parameters.get<EscapeVelocityParameters>().cycleMs;
        break;
    case 207: {
        const auto b = content.parameters.get<GradientNoiseParameters>();
        loopIsTime = b.timeFlag;
        loopValue = qint32(b.timeMs);
        break;
    }
    case 211: {
        const auto b = content.parameters.get<OutbreakParameters>();
        loopIsTime = b.timeFlag;
        loopValue = qint32(b.loopTimeMs);
        break;
    }
    case 217: {
        const auto b = content.parameters.get<RaindropsParameters>();
        loopIsTime = b.timeFlag;
        loopValue = qint32(b.timeMs);
        break;
    }
    case 219: {
        const auto b = content.parameters.get<AuroraParameters>();
        loopIsTime = b.timeFlag;
        loopValue = qint32(b.loopTimeMs);
        break;
    }
    // Must return rather than break, or an unknown kind would emit a reference with default
    // settings.
    default:
        return;
    }
    const qint32 loopTime = loopPeriod(loopIsTime, loopValue, duration);

    Lkel e;
    e.clear();
    e.setSourceIndex(quint16(row & 0xFFF));
    e.setType(LookBuilder::FRAME_REFERENCE_TYPE);
    e.setFirstTime(element.fadeTime / 10);
    e.setSourceFlags(quint8(content.valueA & 0xF));
    // A negative loop time is raised to 0, since the conversion to unsigned would otherwise make
    // it a huge period.
    e.setScaledValues(quint32(std::max(loopTime, 0)), 0, 0);
    // The content model keeps no 16-, 5- or 8-bit common fields: they stay 0.
    e.setFixelId(0);
    e.setChannel(quint8(targetId & 0xFF));
    e.setValue(quint16(speed));
    e.setFiveBitField(0);
    e.setParam(0);
    // Frame array ids stay below the first band of the compact time code.
    e.setSecondTime(element.frameArrayId);
    // Any play mode other than 1 or 2 leaves the low bits as they are.
    if (playMode == 1)
        e.setLowBits(quint8(e.lowBits() | 0x02));
    else if (playMode == 2)
        e.setLowBits(quint8(e.lowBits() | 0x04));
    builder.addElement(e, duration);
}
