/*
 * Implements two templates over one FlickerParameters record, neither keeping any state of its
 * own. Each setter takes a copy of the record out of the block, changes it and sets it back, so
 * edits made through separate calls build on one another. The style tables supply the flicker time
 * and its four companion values as a unit, and the shared helpers translate between a table index
 * and the block. Randomising goes through the same setters as a user's edit.
 */
#include "lx_gui/presets/templates_flicker.h"

#include "lx_gui/presets/preset_random.h"

#include "lx_engine/programming/presets/compact_presets.h"
#include "lx_objects/programming/colour_gradient.h"
#include "lx_objects/programming/content_records.h"

#include <QCoreApplication>

namespace PresetTemplates {

namespace {

// The first and third styles carry the same four values and differ in time alone, 300000 against
// 30000. The times within a table must therefore stay distinct, or a style could not be recognised
// again.
const FlickerStyles FLICKER_FIRE_STYLES{{
    {300000, {33, 128, 106, 51}},
    {100000, {87, 55, 119, 77}},
    {30000, {33, 128, 106, 51}},
}};

const FlickerStyles FLICKER_NEBULA_STYLES{{
    {360000, {50, 130, 50, 190}},
    {240000, {107, 130, 0, 89}},
    {1200000, {114, 100, 134, 198}},
}};

// The user's colour is stored at the first position and its halved form at the second. Defaults,
// reading and writing all use these constants; if they disagreed, an edit would add new stops
// beside the old ones.
constexpr quint16 FLICKER_NEBULA_COLOUR_AT = 20119;
constexpr quint16 FLICKER_NEBULA_HALF_AT = 36503;

QVariant flickerStyleValue(const FlickerStyles &styles, const ContentParameters &block)
{
    // A block whose time matches no style yields an empty value, not a made-up index.
    const int style = flickerStyleOf(styles, block.get<FlickerParameters>());
    return style < 0 ? QVariant() : QVariant(uint(style));
}

void flickerSetStyle(const FlickerStyles &styles, ContentParameters &block, const QVariant &value)
{
    auto p = block.get<FlickerParameters>();
    // A refused value leaves the block unwritten.
    if (setFlickerStyle(styles, p, value))
        block.set(p);
}

// Half as bright, rounding up; a colour without all of red, green and blue
// is kept as it is.
RGBData flickerHalved(RGBData colour)
{
    if ((colour.mask & 0x07) == 0x07) {
        // The sum is computed as int, so 255 + 1 does not wrap: 255 becomes 128, 1 stays 1 and 0
        // stays 0.
        colour.red = quint8((colour.red + 1) >> 1);
        colour.green = quint8((colour.green + 1) >> 1);
        colour.blue = quint8((colour.blue + 1) >> 1);
    }
    return colour;
}

} // namespace

// Flicker: fixed fire colours.

QString FlickerPresetTemplate::displayName()
{
    return QCoreApplication::translate("FlickerPresetTemplate", "Flicker");
}

QStringList FlickerPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Fire"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Nature"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

void FlickerPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<FlickerParameters>();
    p.gradient.clear();
    p.gradient.setPoint(0x2666, makeColour(255, 0, 0));
    p.gradient.setPoint(0x8000, makeColour(255, 191, 30));
    p.gradient.setPoint(0xD999, makeColour(255, 234, 0));
    p.option = 1;
    p.seed = 42911;
    p.regenerate = 0;
    block.set(p);
    // The helper reads the record from the block again, so the gradient and seed must already have
    // been set there. Index 2 selects the 30000 entry.
    flickerSetStyle(FLICKER_FIRE_STYLES, block, 2);
}

QVariant FlickerPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    return key.id == Style ? flickerStyleValue(FLICKER_FIRE_STYLES, block) : QVariant();
}

void FlickerPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    if (key.id == Style)
        flickerSetStyle(FLICKER_FIRE_STYLES, block, value);
}

void FlickerPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    doSetValue(block, {Style, 0},
               randomFlickerStyle(FLICKER_FIRE_STYLES, block.get<FlickerParameters>(), random));
}

QIcon FlickerPresetTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(CompactPreviews::flicker(block.get<FlickerParameters>(), size));
}

// Nebula: the user's colour, black, the colour halved, black.

QString NebulaPresetTemplate::displayName()
{
    return QCoreApplication::translate("NebulaPresetTemplate", "Nebula");
}

QStringList NebulaPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Nature"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Noisy"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Space")});
}

void NebulaPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<FlickerParameters>();
    p.gradient.clear();
    p.gradient.setPoint(FLICKER_NEBULA_COLOUR_AT, makeColour(170, 0, 255));
    p.gradient.setPoint(22085, makeColour(0, 0, 0));
    // This is the default colour put through flickerHalved by hand: 170 gives 85 and 255 gives
    // 128. Change both stops together.
    p.gradient.setPoint(FLICKER_NEBULA_HALF_AT, makeColour(85, 0, 128));
    p.gradient.setPoint(45416, makeColour(0, 0, 0));
    p.option = 0;
    p.seed = 61851;
    p.regenerate = 0;
    block.set(p);
    flickerSetStyle(FLICKER_NEBULA_STYLES, block, 2);
}

QVariant NebulaPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    switch (key.id) {
    case Colour:
        // Only the full-brightness stop is read back; the halved one is derived from it and never
        // reported.
        return fromColour(
            block.get<FlickerParameters>().gradient.getColourAt(FLICKER_NEBULA_COLOUR_AT, false));
    case ColourCount:
        return 1;
    case Style:
        return flickerStyleValue(FLICKER_NEBULA_STYLES, block);
    default:
        return {};
    }
}

void NebulaPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    switch (key.id) {
    case Colour: {
        auto p = block.get<FlickerParameters>();
        const RGBData colour = toColour(value);
        p.gradient.setPoint(FLICKER_NEBULA_COLOUR_AT, colour);
        // The second stop is recomputed on each edit so that the pair cannot drift apart. The two
        // black stops are not touched.
        p.gradient.setPoint(FLICKER_NEBULA_HALF_AT, flickerHalved(colour));
        block.set(p);
        return;
    }
    case Style:
        flickerSetStyle(FLICKER_NEBULA_STYLES, block, value);
        return;
    default:
        return;
    }
}

void NebulaPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    // Full saturation and value leave the hue as the only random part of the colour.
    doSetValue(block, {Colour, 0}, fromColour(hsvColour(random.singleReal(), 1.0f, 1.0f)));
    // The record is fetched after the colour was written, and the draw compares against the style
    // still in the block.
    doSetValue(block, {Style, 0},
               randomFlickerStyle(FLICKER_NEBULA_STYLES, block.get<FlickerParameters>(), random));
}

QIcon NebulaPresetTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(CompactPreviews::flicker(block.get<FlickerParameters>(), size));
}

} // namespace PresetTemplates
