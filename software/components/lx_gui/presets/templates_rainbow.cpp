/*
 * Fills, reads, edits and randomises the parameter records behind the rainbow and two-colour
 * gradient templates. Work follows one path: a hook takes a copy of the record out of the block,
 * changes fields and puts it back with set, so an edit that skips set has no effect. Small helpers
 * hold what sibling templates share, namely starting values, loop limits and the reading of
 * pattern properties. The templates keep no changing state, so each call depends on the block
 * alone. Angles are mirrored between the record and the property, which ties each angle read to
 * its matching write.
 */
#include "lx_gui/presets/templates_rainbow.h"

#include "lx_gui/presets/preset_random.h"

#include "lx_engine/programming/presets/compact_presets.h"
#include "lx_engine/programming/spatial_pattern.h"

#include "lx_objects/programming/colour_gradient.h"
#include "lx_objects/programming/content_records.h"

#include <QCoreApplication>

#include <algorithm>

namespace PresetTemplates {

// The display name under the class's own context, and its tags.
#define TMPLB_RAINBOW_IDENTITY(Class, Name, ...)                                                             \
    QString Class::displayName()                                                                             \
    {                                                                                                        \
        return QCoreApplication::translate(#Class, Name);                                                    \
    }                                                                                                        \
    QStringList Class::tags()                                                                                \
    {                                                                                                        \
        return translatedTags({__VA_ARGS__});                                                                \
    }

namespace {

// Milliseconds stored as given, kept inside the 32-bit loop field.
quint32 tmplbRainbowLoop(qint64 ms)
{
    // The clamp has to come before the cast, which would otherwise wrap: -1 becomes 0 and not
    // 4294967295, and 4294967296 becomes 4294967295 and not 0.
    return quint32(std::clamp<qint64>(ms, 0, 0xFFFFFFFFLL));
}

} // namespace

// QT_TRANSLATE_NOOP expands to its second argument alone and marks the text for Qt's extraction
// tool. The lookup at run time uses the class name as context, so the context written here must
// match it, or the translation is not found and the English name shows. Tags use the common
// PresetTemplates context instead.
TMPLB_RAINBOW_IDENTITY(RainbowPresetTemplate, QT_TRANSLATE_NOOP("RainbowPresetTemplate", "Rainbow"),
                       QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                       QT_TRANSLATE_NOOP("PresetTemplates", "Uniform"))
TMPLB_RAINBOW_IDENTITY(RainbowChasePresetTemplate,
                       QT_TRANSLATE_NOOP("RainbowChasePresetTemplate", "Rainbow Chase"),
                       QT_TRANSLATE_NOOP("PresetTemplates", "Basic"))
TMPLB_RAINBOW_IDENTITY(RainbowHaloPresetTemplate,
                       QT_TRANSLATE_NOOP("RainbowHaloPresetTemplate", "Rainbow Halo"),
                       QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                       QT_TRANSLATE_NOOP("PresetTemplates", "Halo"))
TMPLB_RAINBOW_IDENTITY(RainbowWipePresetTemplate,
                       QT_TRANSLATE_NOOP("RainbowWipePresetTemplate", "Rainbow Wipe"),
                       QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                       QT_TRANSLATE_NOOP("PresetTemplates", "Rotatable"),
                       QT_TRANSLATE_NOOP("PresetTemplates", "Wipe"))
TMPLB_RAINBOW_IDENTITY(GradientPresetTemplate, QT_TRANSLATE_NOOP("GradientPresetTemplate", "Gradient"),
                       QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                       QT_TRANSLATE_NOOP("PresetTemplates", "Rotatable"),
                       QT_TRANSLATE_NOOP("PresetTemplates", "Static"),
                       QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"))
TMPLB_RAINBOW_IDENTITY(VignettePresetTemplate, QT_TRANSLATE_NOOP("VignettePresetTemplate", "Vignette"),
                       QT_TRANSLATE_NOOP("PresetTemplates", "Static"),
                       QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"))

QIcon RainbowGroupTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(CompactPreviews::rainbowChase(block.get<RainbowParameters>(), size));
}

// Halo and Wipe use the same record type and differ through its contour, so one call can draw
// either.
QIcon RainbowPatternTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(CompactPreviews::rainbowHalo(block.get<RainbowHaloParameters>(), size));
}

QIcon SteadyGradientTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(CompactPreviews::gradient(block.get<GradientPresetParameters>(), size));
}

namespace {

// These two colours seed the defaults of both the hue-turning and the gradient templates, so
// editing one changes several presets.
const RGBData tmplbRed{255, 0, 0, 255, 128, 0x1F};
const RGBData tmplbYellow{255, 255, 0, 255, 128, 0x1F};

// Overwrites the listed fields and leaves the rest of the record as it was read. The callers
// differ only in offsetStyle: Rainbow passes 0 and Rainbow Chase 1.
void tmplbRainbowDefaults(RainbowParameters &p, quint32 offsetStyle)
{
    p.colour = tmplbRed;
    p.timeFlag = true;
    p.loopTimeMs = 10000;
    p.phaseSpread = offsetStyle;
    p.factor = 0x10000;
    p.direction = 0;
    p.mode = 0;
    p.groupSize = 1;
    p.spreadSteps = 1;
}

// The contour fields are all written, so nothing of an earlier shape survives. Only kind and
// repeat vary between callers; the colour, the 10000 ms loop and the direction are common to both.
void tmplbHaloRainbowDefaults(RainbowHaloParameters &p, quint16 kind, quint32 repeat)
{
    p.colour = tmplbRed;
    p.timeFlag = true;
    p.loopTimeMs = 10000;
    p.contour.contourKind = kind;
    p.contour.angle = 0;
    p.contour.paramB = 0;
    p.contour.paramC = repeat;
    p.contour.paramD = 1;
    p.direction = 0;
}

// Folds a number to the two values the direction field uses here, so 5 is stored as 1.
quint8 tmplbOption(const QVariant &value)
{
    return toInteger(value) != 0 ? 1 : 0;
}

// Colour, loop time (stored as given) and direction of the pattern rainbows.
QVariant tmplbPatternRainbowValue(const RainbowHaloParameters &p, PropertyKey key)
{
    // A key without a case, Colour included, gets an invalid QVariant, which is how these
    // templates show that they do not offer a property.
    switch (key.id) {
    case LoopTime:
        return p.loopTimeMs;
    case Direction:
        return p.direction != 0 ? 1 : 0;
    case Angle:
        // Turns the stored angle back into the one the user sets: a stored 315 reads as 45. A
        // stored 360 reads as 0, and a stored 0 as 360.
        return int(360 - int(p.contour.angle));
    default:
        return {};
    }
}

} // namespace

// ---- Rainbow ----

void RainbowPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<RainbowParameters>();
    tmplbRainbowDefaults(p, 0);
    block.set(p);
}

// The single colour is readable here, unlike in Rainbow Chase, which works on the same record type
// but answers no colour key.
QVariant RainbowPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<RainbowParameters>();
    switch (key.id) {
    case Colour:
        return fromColour(p.colour);
    // The record has one colour field, so the count is a constant and doSetValue has no case for
    // it.
    case ColourCount:
        return 1;
    case LoopTime:
        return p.loopTimeMs;
    default:
        return {};
    }
}

// An unhandled key returns before set, so the block is left exactly as it was. The other setters
// for rainbows and gradients keep the same rule.
void RainbowPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<RainbowParameters>();
    if (key.id == Colour)
        p.colour = toColour(value);
    else if (key.id == LoopTime)
        p.loopTimeMs = tmplbRainbowLoop(toMilliseconds(value, 0));
    else
        return;
    block.set(p);
}

void RainbowPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    auto p = block.get<RainbowParameters>();
    // Adding 1000 after the draw keeps the loop in whole seconds and above zero: a draw of 0 gives
    // 1000 ms and a draw of 59 gives 60000 ms. The colour is left alone.
    p.loopTimeMs = random.uniform(120) * 1000 + 1000;
    block.set(p);
}

// ---- Rainbow Chase ----

void RainbowChasePresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<RainbowParameters>();
    tmplbRainbowDefaults(p, 1);
    block.set(p);
}

// Colour is set by the defaults but not offered as a property, so it reads as invalid here and a
// write to it is ignored.
QVariant RainbowChasePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<RainbowParameters>();
    switch (key.id) {
    case LoopTime:
        return p.loopTimeMs;
    case Direction:
        return p.direction != 0 ? 1 : 0;
    default:
        return {};
    }
}

void RainbowChasePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<RainbowParameters>();
    if (key.id == LoopTime)
        p.loopTimeMs = tmplbRainbowLoop(toMilliseconds(value, 0));
    else if (key.id == Direction)
        p.direction = tmplbOption(value);
    else
        return;
    block.set(p);
}

void RainbowChasePresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    auto p = block.get<RainbowParameters>();
    // Draws from half the span that Rainbow uses, so random chases tend to be faster.
    p.loopTimeMs = random.uniform(60) * 1000 + 1000;
    p.direction = random.uniform(2) != 0 ? 1 : 0;
    block.set(p);
}

// ---- Rainbow Halo and Rainbow Wipe ----

void RainbowHaloPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<RainbowHaloParameters>();
    tmplbHaloRainbowDefaults(p, SpatialPattern::Radial, 0x8000);
    block.set(p);
}

QVariant RainbowHaloPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    // The shared reader would answer an angle for any record, so it is filtered out here. That
    // matches doSetValue, which ignores an angle write for the halo.
    if (key.id == Angle)
        return {};
    return tmplbPatternRainbowValue(block.get<RainbowHaloParameters>(), key);
}

void RainbowHaloPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<RainbowHaloParameters>();
    if (key.id == LoopTime)
        p.loopTimeMs = tmplbRainbowLoop(toMilliseconds(value, 0));
    else if (key.id == Direction)
        p.direction = tmplbOption(value);
    else
        return;
    block.set(p);
}

// Touches loop time and direction only; the contour stays as stored, so a randomised halo keeps
// its shape.
void RainbowHaloPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    auto p = block.get<RainbowHaloParameters>();
    p.loopTimeMs = random.uniform(120) * 1000 + 1000;
    p.direction = random.uniform(2) != 0 ? 1 : 0;
    block.set(p);
}

void RainbowWipePresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<RainbowHaloParameters>();
    tmplbHaloRainbowDefaults(p, SpatialPattern::Linear, 6553);
    block.set(p);
}

QVariant RainbowWipePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    return tmplbPatternRainbowValue(block.get<RainbowHaloParameters>(), key);
}

// The angle goes in through reversedAngle and comes out through the 360 minus stored value in
// tmplbPatternRainbowValue. The two belong together: changing only one would make a written angle
// read back differently.
void RainbowWipePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<RainbowHaloParameters>();
    if (key.id == LoopTime)
        p.loopTimeMs = tmplbRainbowLoop(toMilliseconds(value, 0));
    else if (key.id == Direction)
        p.direction = tmplbOption(value);
    else if (key.id == Angle)
        p.contour.angle = reversedAngle(toInteger(value));
    else
        return;
    block.set(p);
}

void RainbowWipePresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    auto p = block.get<RainbowHaloParameters>();
    p.loopTimeMs = random.uniform(120) * 1000 + 1000;
    // Writes the mirrored form directly, in steps of 45 degrees. A draw of 3 stores 360 - 135 =
    // 225, which reads back as 135; a draw of 0 stores 360, which reads back as 0.
    p.contour.angle = quint16(360 - random.uniform(8) * 45);
    p.direction = random.uniform(2) != 0 ? 1 : 0;
    block.set(p);
}

// ---- Gradient ----

namespace {

// Reads and writes both pass through this mapping, so a colour is fetched from the end where it
// was put. It yields only the two ends, so an index such as 7 lands on the same point as index 1.
quint16 tmplbGradientPosition(quint16 index)
{
    return index == 0 ? 0xFFFF : 0;
}

} // namespace

void GradientPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<GradientPresetParameters>();
    // Without the clear, points of an earlier gradient at other positions would stay between the
    // two ends set next.
    p.gradient.clear();
    p.gradient.setPoint(0, tmplbRed);
    p.gradient.setPoint(0xFFFF, tmplbYellow);
    p.contour.contourKind = SpatialPattern::Linear;
    p.contour.angle = 0;
    p.contour.paramB = 0;
    p.contour.paramC = 0x10000;
    p.contour.paramD = 2;
    block.set(p);
}

QVariant GradientPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<GradientPresetParameters>();
    switch (key.id) {
    case Colour:
        return fromColour(p.gradient.getColourAt(tmplbGradientPosition(key.index), false));
    case ColourCount:
        // Fixed at two because the properties reach only the two ends of the gradient, even if the
        // stored gradient has points between them.
        return 2;
    case Angle:
        return int(360 - int(p.contour.angle));
    default:
        return {};
    }
}

// A colour write replaces one end and leaves the other. The angle is mirrored on the way in, as
// for Rainbow Wipe.
void GradientPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<GradientPresetParameters>();
    if (key.id == Colour)
        p.gradient.setPoint(tmplbGradientPosition(key.index), toColour(value));
    else if (key.id == Angle)
        p.contour.angle = reversedAngle(toInteger(value));
    else
        return;
    block.set(p);
}

// Replaces the end colours and the angle in place. The contour kind and its other parameters keep
// their stored values.
void GradientPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    auto p = block.get<GradientPresetParameters>();
    // The pair is built from a fresh seed of its own, so the draws from random serve only the
    // angle.
    const auto [first, second] = randomColourPair(Randomiser::freshSeed());
    p.gradient.setPoint(0, first);
    p.gradient.setPoint(0xFFFF, second);
    p.contour.angle = quint16(360 - random.uniform(8) * 45);
    block.set(p);
}

// ---- Vignette ----

void VignettePresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<GradientPresetParameters>();
    p.gradient.clear();
    // Yellow sits at position 0 and red at 0xFFFF, the reverse of Gradient. The index order is
    // reversed as well, so colour 0 is yellow by default in both templates.
    p.gradient.setPoint(m_positions[0], tmplbYellow);
    p.gradient.setPoint(m_positions[1], tmplbRed);
    p.contour.contourKind = SpatialPattern::Vignette;
    // Half of 65536, so the default strength reads as 0.5.
    p.contour.setValue(0x8000);
    block.set(p);
}

QVariant VignettePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<GradientPresetParameters>();
    switch (key.id) {
    case Colour:
        // Folding the index to 0 or 1 keeps the lookup inside the two-entry array whatever index
        // the key carries.
        return fromColour(p.gradient.getColourAt(m_positions[key.index == 0 ? 0 : 1], false));
    case ColourCount:
        return 2;
    case Strength:
        // The divisor is a double on purpose: an integer division would turn 0x8000 / 65536 into 0
        // and not 0.5.
        return p.contour.value() / 65536.0;
    default:
        return {};
    }
}

// Strength is scaled by the same 65536 that doValue divides by, so 0.75 is stored as 49152 and
// reads back as 0.75. Both colour directions use m_positions, so they agree on which end an index
// means.
void VignettePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<GradientPresetParameters>();
    if (key.id == Colour)
        p.gradient.setPoint(m_positions[key.index == 0 ? 0 : 1], toColour(value));
    else if (key.id == Strength)
        p.contour.setValue(truncatedU32(toDouble(value) * 65536.0));
    else
        return;
    block.set(p);
}

// Sets each value through doSetValue, so the index mapping and the scaling stay in one place. Each
// call reads and stores the record itself, so no copy may be held across them and written back
// later.
void VignettePresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    const auto [first, second] = randomColourPair(Randomiser::freshSeed());
    doSetValue(block, {Colour, 0}, fromColour(first));
    doSetValue(block, {Colour, 1}, fromColour(second));
    // Gives steps of 0.05 that start above zero: a draw of 0 makes 2 / 20 = 0.1 and a draw of 18
    // makes 20 / 20 = 1.0.
    doSetValue(block, {Strength, 0}, (random.uniform(19) + 2) / 20.0);
}

#undef TMPLB_RAINBOW_IDENTITY

} // namespace PresetTemplates
