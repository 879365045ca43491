/*
 * Implements seven two-colour presets as thin adapters between property keys and a record held in
 * a ContentParameters block. Each setter takes a copy of the record with get, changes the copy and
 * puts it back with set, so a key it does not handle leaves the block as it was. Five presets work
 * on HaloParameters and the two single ones on SingleHaloParameters; the helper templates serve
 * both because the fields they touch have the same names. The presets differ in contour, style,
 * density and the properties they offer, and keep no state of their own here.
 */
#include "lx_gui/presets/templates_two_colour.h"

#include "lx_gui/presets/preset_random.h"

#include "lx_engine/programming/chase_presets.h"
#include "lx_engine/programming/spatial_pattern.h"

#include "lx_objects/programming/colour_gradient.h"
#include "lx_objects/programming/content_records.h"

#include <QCoreApplication>

#include <algorithm>

namespace PresetTemplates {

// The display name under the class's own context, and its tags.
#define TMPLB_TWO_COLOUR_IDENTITY(Class, Name, ...)                                                          \
    QString Class::displayName()                                                                             \
    {                                                                                                        \
        return QCoreApplication::translate(#Class, Name);                                                    \
    }                                                                                                        \
    QStringList Class::tags()                                                                                \
    {                                                                                                        \
        return translatedTags({__VA_ARGS__});                                                                \
    }

namespace {

// Narrows a computed percentage for a 16-bit record field; the bounds passed are exactly those of
// quint16.
quint16 tmplbU16Two(double value)
{
    return quint16(truncated(value, 0, 0xFFFF));
}

// Milliseconds stored as given, kept inside the 32-bit loop field.
quint32 tmplbWaveLoop(qint64 ms)
{
    // The clamp runs in 64 bits before the cast; otherwise 4294967296 ms would wrap to 0 and -1
    // would become the longest loop.
    return quint32(std::clamp<qint64>(ms, 0, 0xFFFFFFFFLL));
}

} // namespace

// The first argument is also turned into the translation context, so it must match the context
// string inside QT_TRANSLATE_NOOP, or the extracted name is not found at run time. Tags use the
// shared PresetTemplates context instead.
TMPLB_TWO_COLOUR_IDENTITY(HaloPresetTemplate, QT_TRANSLATE_NOOP("HaloPresetTemplate", "Halo"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Halo"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"))
TMPLB_TWO_COLOUR_IDENTITY(RadarPresetTemplate, QT_TRANSLATE_NOOP("RadarPresetTemplate", "Radar"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Geometric"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Rotating"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"))
TMPLB_TWO_COLOUR_IDENTITY(RadioactiveDecayPresetTemplate,
                          QT_TRANSLATE_NOOP("RadioactiveDecayPresetTemplate", "Radioactive Decay"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Noisy"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Organic"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"))
TMPLB_TWO_COLOUR_IDENTITY(WipePresetTemplate, QT_TRANSLATE_NOOP("WipePresetTemplate", "Wipe"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Linear"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Rotatable"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Wipe"))
TMPLB_TWO_COLOUR_IDENTITY(YinYangPresetTemplate, QT_TRANSLATE_NOOP("YinYangPresetTemplate", "Yin Yang"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Geometric"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Rotating"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"))
TMPLB_TWO_COLOUR_IDENTITY(SingleHaloPresetTemplate,
                          QT_TRANSLATE_NOOP("SingleHaloPresetTemplate", "Single Halo"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Halo"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"))
TMPLB_TWO_COLOUR_IDENTITY(SingleWipePresetTemplate,
                          QT_TRANSLATE_NOOP("SingleWipePresetTemplate", "Single Wipe"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Linear"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Rotatable"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                          QT_TRANSLATE_NOOP("PresetTemplates", "Wipe"))

namespace {

// Colour index 0 is the block's second colour, any other index its first.
template <typename Record> RGBData &tmplbPairColour(Record &p, quint16 index)
{
    // Returns a reference so that the same helper serves reading and assigning. Index 1 and index
    // 5 both reach colourB; there is no range check.
    return index == 0 ? p.colourA : p.colourB;
}

// The first drawn colour lands in colourA, which the user sees as index 0. The pair gets its own
// fresh seed and uses none of the caller's draws.
template <typename Record> void tmplbRandomPair(Record &p)
{
    const auto [first, second] = randomColourPair(Randomiser::freshSeed());
    p.colourA = first;
    p.colourB = second;
}

// Overwrites all five contour fields in one go, so nothing of a previous pattern is left behind.
template <typename Record>
void tmplbPattern(Record &p, quint16 kind, quint16 angle, quint16 twist, quint32 repeat, quint16 mode)
{
    p.contour.contourKind = kind;
    p.contour.angle = angle;
    p.contour.paramB = twist;
    p.contour.paramC = repeat;
    p.contour.paramD = mode;
}

// The angle the user sees turns the other way round from the stored one.
template <typename Record> QVariant tmplbAngle(const Record &p)
{
    // A stored 90 reads as 270, and a stored 360 reads as 0. Computed in int, so a stored angle
    // above 360 would give a negative number rather than wrap.
    return int(360 - int(p.contour.angle));
}

template <typename Record> void tmplbSetAngle(Record &p, const QVariant &value)
{
    p.contour.angle = reversedAngle(toInteger(value));
}

template <typename Record> void tmplbRandomAngle(Record &p, Randomiser &random)
{
    // Works in the stored sense, so it does not pass through reversedAngle. Draws 0 to 7 store
    // 360, 315 and so on down to 45, which the user sees as 0, 45 and so on up to 315.
    p.contour.angle = quint16(360 - random.uniform(8) * 45);
}

// Colour, colour count and a loop time clamped to 1000..120000 ms.
template <typename Record> QVariant tmplbHaloValue(const ContentParameters &block, PropertyKey key)
{
    // Not const, because tmplbPairColour returns a reference that can be written through.
    auto p = block.get<Record>();
    switch (key.id) {
    case Colour:
        return fromColour(tmplbPairColour(p, key.index));
    case ColourCount:
        // The record has room for exactly two colours, so the count is fixed and tmplbHaloSet has
        // no case for it.
        return 2;
    case LoopTime:
        return p.loopTimeMs;
    default:
        // An invalid QVariant marks a property this record does not offer.
        return {};
    }
}

// Changes only the caller's copy of the record. The result says whether the key was handled, and
// the caller must call block.set only when it is true.
template <typename Record> bool tmplbHaloSet(Record &p, PropertyKey key, const QVariant &value)
{
    switch (key.id) {
    case Colour:
        tmplbPairColour(p, key.index) = toColour(value);
        return true;
    case LoopTime:
        // An unreadable value falls back to 1000 ms. Otherwise 500 is raised to 1000 and 200000 is
        // lowered to 120000.
        p.loopTimeMs = quint32(std::clamp<qint64>(toMilliseconds(value, 1000), 1000, 120000));
        return true;
    default:
        return false;
    }
}

// Mind the order: first goes to colourB and second to colourA, the reverse of tmplbRandomPair.
// Halo passes white then blue, so its index 0 is blue and its index 1 is white. Contour, style,
// density, rotation and option are left for the caller.
template <typename Record>
void tmplbWaveDefaults(Record &p, const RGBData &first, const RGBData &second, quint32 loopMs)
{
    p.colourB = first;
    p.colourA = second;
    p.timeFlag = true;
    p.loopTimeMs = loopMs;
    p.phase = 0;
}

// Shared by the defaults of Halo, Wipe, Yin Yang and both single presets, so a change here shows
// in all of them.
const RGBData tmplbWhite{255, 255, 255, 255, 128, 0x1F};
const RGBData tmplbBlue{0, 0, 255, 255, 128, 0x1F};
// Used by Radar and Yin Yang; Radioactive Decay sets its own very dark blue instead.
const RGBData tmplbBlack{0, 0, 0, 255, 128, 0x1F};

} // namespace

// The preview function takes a whole timeline element, so the block is copied into a temporary one
// whose other fields keep their initial values.
QIcon TwoColourWaveTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    TimelineEl content;
    content.parameters = block;
    return iconOf(chasePresetPreview(content, size.width(), size.height()));
}

// Repeats the steps of the wave preview because the two bases are unrelated classes; a change to
// one does not reach the other.
QIcon SingleBurstTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    TimelineEl content;
    content.parameters = block;
    return iconOf(chasePresetPreview(content, size.width(), size.height()));
}

// ---- Halo ----

void HaloPresetTemplate::writeDefaults(ContentParameters &block)
{
    // Starts from the record already in the block, so a field that is not assigned below keeps its
    // value.
    auto p = block.get<HaloParameters>();
    tmplbWaveDefaults(p, tmplbWhite, tmplbBlue, 5000);
    tmplbPattern(p, SpatialPattern::Radial, 0, 0, 0x8000, 1);
    p.style = 1;
    p.densityPercent = 100;
    p.rotation = 0;
    p.option = 0;
    block.set(p);
}

QVariant HaloPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    return tmplbHaloValue<HaloParameters>(block, key);
}

void HaloPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<HaloParameters>();
    // On an unhandled key the changed copy is simply dropped and the block is not written.
    if (tmplbHaloSet(p, key, value))
        block.set(p);
}

void HaloPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    auto p = block.get<HaloParameters>();
    tmplbRandomPair(p);
    // Draws 0 to 119 give whole seconds from 1000 to 120000 ms, the same range tmplbHaloSet
    // enforces. That matters because this write goes round the clamp.
    p.loopTimeMs = random.uniform(120) * 1000 + 1000;
    block.set(p);
}

// ---- Radar ----

void RadarPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<HaloParameters>();
    tmplbWaveDefaults(p, makeColour(0, 255, 0), tmplbBlack, 2000);
    tmplbPattern(p, SpatialPattern::Angular, 90, 0, 0x10000, 2);
    p.style = 6;
    // Stored as a whole percentage: 25 here is read back by doValue as 0.25.
    p.densityPercent = 25;
    p.rotation = 0;
    p.option = 0;
    block.set(p);
}

QVariant RadarPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<HaloParameters>();
    switch (key.id) {
    case Density:
        return p.densityPercent / 100.0;
    case RotationDirection:
        // Any nonzero rotation reads as 1, matching the two values the setter can store.
        return p.rotation != 0 ? 1 : 0;
    default:
        // The shared reader fetches the record from the block again, so it sees the same values as
        // p.
        return tmplbHaloValue<HaloParameters>(block, key);
    }
}

// Does not use tmplbHaloSet because the loop range differs: 500 ms is stored as 500 here, where
// Halo would raise it to 1000. Only an unreadable time becomes 0.
void RadarPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<HaloParameters>();
    switch (key.id) {
    case Colour:
        tmplbPairColour(p, key.index) = toColour(value);
        break;
    case LoopTime:
        p.loopTimeMs = tmplbWaveLoop(toMilliseconds(value, 0));
        break;
    case Density:
        // Turns the fraction into a percentage, so 0.25 is stored as 25.
        p.densityPercent = tmplbU16Two(toDouble(value) * 100.0);
        break;
    case RotationDirection:
        p.rotation = toInteger(value) != 0 ? 1 : 0;
        break;
    default:
        return;
    }
    block.set(p);
}

void RadarPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    auto p = block.get<HaloParameters>();
    tmplbRandomPair(p);
    p.loopTimeMs = random.uniform(120) * 1000 + 1000;
    // Draws 0 to 99 are shifted by one, so a random density runs from 1 to 100 percent and is
    // never 0.
    p.densityPercent = tmplbU16Two((random.uniform(100) + 1) / 100.0 * 100.0);
    p.rotation = random.uniform(2) != 0 ? 1 : 0;
    block.set(p);
}

// ---- Radioactive Decay ----

void RadioactiveDecayPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<HaloParameters>();
    tmplbWaveDefaults(p, makeColour(255, 0, 255), makeColour(0, 0, 10), 10000);
    // The contour is set field by field, not through tmplbPattern, so paramD keeps whatever the
    // block already held.
    p.contour.contourKind = SpatialPattern::Random;
    p.contour.angle = 0;
    p.contour.paramB = 0;
    p.contour.paramC = 0x10000;
    p.style = 5;
    p.densityPercent = 25;
    p.rotation = 0;
    // The other presets on this record set this field to 0.
    p.option = 1;
    block.set(p);
}

QVariant RadioactiveDecayPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<HaloParameters>();
    switch (key.id) {
    case Colour:
        // Only colourB is offered, whatever the index. Loop time and colour count are not offered
        // and give an invalid QVariant.
        return fromColour(p.colourB);
    case Density:
        return p.densityPercent / 100.0;
    default:
        return {};
    }
}

void RadioactiveDecayPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key,
                                                const QVariant &value)
{
    auto p = block.get<HaloParameters>();
    if (key.id == Colour) {
        // Must come first: the lines below copy the temperature out of the new colourB, and would
        // otherwise pass on the old one.
        p.colourB = toColour(value);
        // The dark colour follows the user's white point.
        p.colourA.temperature = p.colourB.temperature;
        // Adds the temperature bit and leaves the other mask bits of the dark colour as they are.
        p.colourA.mask |= RGBData::Temperature;
    } else if (key.id == Density) {
        const double v = toDouble(value);
        // Limits the density to 0.1..1, so 0.02 ends as 10 percent and 1.7 as 100. NaN fails both
        // comparisons and also ends at 0.1.
        const double density = v > 1.0 ? 1.0 : (v > 0.1 ? v : 0.1);
        p.densityPercent = tmplbU16Two(density * 100.0);
    } else {
        return;
    }
    block.set(p);
}

void RadioactiveDecayPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    const QVector<RGBData> colours = schemeColours(1);
    // Calling front() on an empty list is undefined, so with no scheme colour the current one is
    // kept. Going through doSetValue also brings the dark colour's temperature along.
    if (!colours.isEmpty())
        doSetValue(block, {Colour, 0}, fromColour(colours.front()));
    // Draws 0 to 18 give 0.10 to 1.00 in steps of 0.05, so the lowest draw sits on the setter's
    // own floor.
    doSetValue(block, {Density, 0}, (random.uniform(19) + 2) / 20.0);
}

// ---- Wipe ----

void WipePresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<HaloParameters>();
    tmplbWaveDefaults(p, tmplbWhite, tmplbBlue, 4000);
    // The repeat of 6553 is about a tenth of the 0x10000 that Single Wipe passes with the same
    // linear pattern.
    tmplbPattern(p, SpatialPattern::Linear, 0, 0, 6553, 1);
    p.style = 1;
    p.densityPercent = 25;
    p.rotation = 0;
    p.option = 0;
    block.set(p);
}

QVariant WipePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<HaloParameters>();
    switch (key.id) {
    case Density:
        return p.densityPercent / 100.0;
    case Angle:
        return tmplbAngle(p);
    default:
        return tmplbHaloValue<HaloParameters>(block, key);
    }
}

void WipePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<HaloParameters>();
    // Density and Angle are tested first because tmplbHaloSet knows neither. It comes last so that
    // its false result can end the function before the block is written.
    if (key.id == Density)
        p.densityPercent = tmplbU16Two(toDouble(value) * 100.0);
    else if (key.id == Angle)
        tmplbSetAngle(p, value);
    else if (!tmplbHaloSet(p, key, value))
        return;
    block.set(p);
}

void WipePresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    auto p = block.get<HaloParameters>();
    tmplbRandomPair(p);
    p.loopTimeMs = random.uniform(120) * 1000 + 1000;
    p.densityPercent = tmplbU16Two((random.uniform(100) + 1) / 100.0 * 100.0);
    tmplbRandomAngle(p, random);
    block.set(p);
}

// ---- Yin Yang ----

void YinYangPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<HaloParameters>();
    tmplbWaveDefaults(p, tmplbWhite, tmplbBlack, 4000);
    // Same pattern kind, repeat and mode as Radar; the angle, the twist of 135 and style 3 make
    // the difference.
    tmplbPattern(p, SpatialPattern::Angular, 45, 135, 0x10000, 2);
    p.style = 3;
    p.densityPercent = 100;
    p.rotation = 0;
    p.option = 0;
    block.set(p);
}

QVariant YinYangPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    // Only the direction needs its own case; colours, count and loop time come from the shared
    // reader.
    if (key.id == RotationDirection)
        return block.get<HaloParameters>().rotation != 0 ? 1 : 0;
    return tmplbHaloValue<HaloParameters>(block, key);
}

// Accepts the full 32-bit loop range, as Radar does, not Halo's 1000..120000. Density has no case
// here or in doValue, so the 100 percent from the defaults stays in place.
void YinYangPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<HaloParameters>();
    switch (key.id) {
    case Colour:
        tmplbPairColour(p, key.index) = toColour(value);
        break;
    case LoopTime:
        p.loopTimeMs = tmplbWaveLoop(toMilliseconds(value, 0));
        break;
    case RotationDirection:
        p.rotation = toInteger(value) != 0 ? 1 : 0;
        break;
    default:
        return;
    }
    block.set(p);
}

void YinYangPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    auto p = block.get<HaloParameters>();
    tmplbRandomPair(p);
    // Draws 0 to 16 give 4000 to 20000 ms, so a random preset never turns faster than the default.
    p.loopTimeMs = random.uniform(17) * 1000 + 4000;
    p.rotation = random.uniform(2) != 0 ? 1 : 0;
    block.set(p);
}

// ---- Single Halo and Single Wipe ----

namespace {

// Sets everything the two single presets share except the contour, so each caller follows it with
// tmplbPattern before storing the record.
void tmplbBurstDefaults(SingleHaloParameters &p, quint32 loopMs)
{
    tmplbWaveDefaults(p, tmplbWhite, tmplbBlue, loopMs);
    p.mode = 0;
    p.style = 1;
    p.option = 0;
    // Neither single preset offers a density property, so this value changes only when defaults
    // are written.
    p.densityPercent = 200;
    p.valueC = 100;
}

} // namespace

void SingleHaloPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<SingleHaloParameters>();
    tmplbBurstDefaults(p, 5000);
    tmplbPattern(p, SpatialPattern::Radial, 0, 0, 0x8000, 1);
    block.set(p);
}

QVariant SingleHaloPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    return tmplbHaloValue<SingleHaloParameters>(block, key);
}

void SingleHaloPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<SingleHaloParameters>();
    if (tmplbHaloSet(p, key, value))
        block.set(p);
}

void SingleHaloPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    auto p = block.get<SingleHaloParameters>();
    tmplbRandomPair(p);
    // Draws 0 to 29 give 1000 to 30000 ms, inside the range that tmplbHaloSet accepts.
    p.loopTimeMs = random.uniform(30) * 1000 + 1000;
    block.set(p);
}

void SingleWipePresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<SingleHaloParameters>();
    tmplbBurstDefaults(p, 4000);
    // Differs from Single Halo's contour in the pattern kind and in a repeat twice as large.
    tmplbPattern(p, SpatialPattern::Linear, 0, 0, 0x10000, 1);
    block.set(p);
}

QVariant SingleWipePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    if (key.id == Angle)
        return tmplbAngle(block.get<SingleHaloParameters>());
    return tmplbHaloValue<SingleHaloParameters>(block, key);
}

void SingleWipePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<SingleHaloParameters>();
    // The angle is handled here because the shared setter would reject the key and the block would
    // stay unchanged.
    if (key.id == Angle)
        tmplbSetAngle(p, value);
    else if (!tmplbHaloSet(p, key, value))
        return;
    block.set(p);
}

void SingleWipePresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    auto p = block.get<SingleHaloParameters>();
    tmplbRandomPair(p);
    p.loopTimeMs = random.uniform(30) * 1000 + 1000;
    // Draws from the same generator as the loop time and changes only the contour angle of the
    // copy.
    tmplbRandomAngle(p, random);
    block.set(p);
}

#undef TMPLB_TWO_COLOUR_IDENTITY

} // namespace PresetTemplates
