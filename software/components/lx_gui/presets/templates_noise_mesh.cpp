/*
 * Implements six templates: four edit a GradientNoiseParameters record, while Curtains In The
 * Breeze and Fluctuation edit an AuroraParameters record. Setters follow one pattern: copy the
 * record out of the block, change it, set it back, so a copy taken before another helper has
 * written is stale. Colour Storm and Fluctuation also keep colours in the object, filled by
 * doLoad, so that a lowered colour count can be raised again without loss. The others derive what
 * they report from the block itself, and speed and strength are inverted from stored times and
 * depths.
 */
#include "lx_gui/presets/templates_noise_mesh.h"

#include "lx_gui/presets/preset_random.h"

#include "lx_objects/programming/colour_gradient.h"
#include "lx_objects/programming/content_records.h"
#include "tarnix_core/util/colour.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace PresetTemplates {

// The display name under the class's own context, and its tags.
#define TMPLB_NOISE_IDENTITY(Class, Name, ...)                                                               \
    QString Class::displayName()                                                                             \
    {                                                                                                        \
        return QCoreApplication::translate(#Class, Name);                                                    \
    }                                                                                                        \
    QStringList Class::tags()                                                                                \
    {                                                                                                        \
        return translatedTags({__VA_ARGS__});                                                                \
    }

namespace {

quint16 tmplbU16Noise(double value)
{
    // Values outside 0..65535 stick to the nearer end instead of wrapping, so a computed position
    // cannot jump to the other side of the gradient.
    return quint16(truncated(value, 0, 0xFFFF));
}

// Milliseconds stored as given, kept inside the 32-bit loop field.
quint32 tmplbNoiseLoop(qint64 ms)
{
    return quint32(std::clamp<qint64>(ms, 0, 0xFFFFFFFFLL));
}

} // namespace

namespace {

const RGBData tmplbNoiseBlack{0, 0, 0, 255, 128, 0x1F};

// One colour over any hue, from a scheme that draws its own seed.
RGBData tmplbNoiseSchemeColour()
{
    const QVector<RGBData> colours = schemeColours(1);
    // front() on an empty list is undefined, hence the fallback to a default colour.
    return colours.isEmpty() ? RGBData() : colours.front();
}

} // namespace

TMPLB_NOISE_IDENTITY(ColourStormPresetTemplate,
                     QT_TRANSLATE_NOOP("ColourStormPresetTemplate", "Colour Storm"),
                     QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"))
TMPLB_NOISE_IDENTITY(MagmaFlowPresetTemplate, QT_TRANSLATE_NOOP("MagmaFlowPresetTemplate", "Magma Flow"),
                     QT_TRANSLATE_NOOP("PresetTemplates", "Fire"),
                     QT_TRANSLATE_NOOP("PresetTemplates", "Nature"),
                     QT_TRANSLATE_NOOP("PresetTemplates", "Organic"))
TMPLB_NOISE_IDENTITY(NeoPresetTemplate, QT_TRANSLATE_NOOP("NeoPresetTemplate", "Neo"),
                     QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                     QT_TRANSLATE_NOOP("PresetTemplates", "Vertical"))
TMPLB_NOISE_IDENTITY(PlasmaWebPresetTemplate, QT_TRANSLATE_NOOP("PlasmaWebPresetTemplate", "Plasma Web"),
                     QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                     QT_TRANSLATE_NOOP("PresetTemplates", "Organic"))
TMPLB_NOISE_IDENTITY(CurtainsInTheBreezePresetTemplate,
                     QT_TRANSLATE_NOOP("CurtainsInTheBreezePresetTemplate", "Curtains In The Breeze"),
                     QT_TRANSLATE_NOOP("PresetTemplates", "Vertical"))
TMPLB_NOISE_IDENTITY(FluctuationPresetTemplate, QT_TRANSLATE_NOOP("FluctuationPresetTemplate", "Fluctuation"),
                     QT_TRANSLATE_NOOP("PresetTemplates", "Uniform"))

// ---- Colour Storm ----

bool ColourStormPresetTemplate::doLoad(const ContentParameters &block)
{
    const auto p = block.get<GradientNoiseParameters>();
    // m_count is the number of stops in use, while m_memory may grow longer later. Loading makes
    // them equal again, so colours remembered from an earlier block are dropped.
    m_count = quint32(p.gradient.points().size());
    m_memory.assign(m_count, RGBData());
    size_t i = 0;
    for (const auto &point : p.gradient.points())
        m_memory[i++] = RGBData::unpacked(point.second.colour);
    return true;
}

// Spreads the colours in use evenly over 0..65535 and replaces all stops. Six colours are 65535 /
// 5 = 13107 apart, which gives 0, 0x3333, 0x6666, 0x9999, 0xCCCC and 0xFFFF, the positions the
// defaults use.
void ColourStormPresetTemplate::rebuildGradient(ContentParameters &block) const
{
    auto p = block.get<GradientNoiseParameters>();
    p.gradient.clear();
    // The memory can be longer than the count; its surplus stays out of the gradient. Taking the
    // smaller of the two also keeps the index inside the list.
    const quint32 n = std::min<quint32>(m_count, quint32(m_memory.size()));
    // A loaded block may hold a single point; it has no span to divide.
    for (quint32 i = 0; i < n; ++i)
        p.gradient.setPoint(quint16(n > 1 ? i * 0xFFFFu / (m_count - 1) : 0), m_memory[i]);
    block.set(p);
}

void ColourStormPresetTemplate::setCount(ContentParameters &block, qint64 count)
{
    // The limits hold for edits only: a loaded block keeps its own number of stops until the count
    // is set.
    m_count = quint32(std::clamp<qint64>(count, 3, 10));
    // The list grows but never shrinks here. Going from 6 to 3 and back to 5 restores the fourth
    // and fifth colours; black appears only for entries that never existed.
    if (m_memory.size() < m_count)
        m_memory.resize(m_count, tmplbNoiseBlack);
    rebuildGradient(block);
}

void ColourStormPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<GradientNoiseParameters>();
    p.timeFlag = true;
    p.timeMs = 60000;
    p.phase = 0;
    p.scaleA = 2.0f;
    p.scaleB = 2.0f;
    p.loopDepth = 24.0f;
    p.octaves = 1;
    p.noiseFunction = 1;
    p.seed = 1015;
    p.gradient.clear();
    p.gradient.setPoint(0, makeColour(166, 0, 255));
    p.gradient.setPoint(0x3333, makeColour(55, 0, 255));
    p.gradient.setPoint(0x6666, makeColour(255, 0, 0));
    p.gradient.setPoint(0x9999, makeColour(242, 255, 0));
    p.gradient.setPoint(0xCCCC, makeColour(0, 112, 255));
    p.gradient.setPoint(0xFFFF, makeColour(255, 0, 0));
    block.set(p);
}

QVariant ColourStormPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    switch (key.id) {
    case ColourCount:
        return m_count;
    case Colour:
        // The answer comes from the memory, so an index past the current count still has a colour
        // if one is remembered.
        return key.index < m_memory.size() ? fromColour(m_memory[key.index]) : QVariant();
    case LoopTime:
        return block.get<GradientNoiseParameters>().timeMs;
    default:
        return {};
    }
}

void ColourStormPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    switch (key.id) {
    case ColourCount:
        setCount(block, toInteger(value));
        break;
    case Colour:
        if (key.index < m_memory.size()) {
            // A colour past the count is stored too, but shows in the gradient only once the count
            // reaches it.
            m_memory[key.index] = toColour(value);
            rebuildGradient(block);
        }
        break;
    case LoopTime: {
        auto p = block.get<GradientNoiseParameters>();
        // Keeps the time between half a minute and two minutes. The clamp works on 64 bits, before
        // the value is narrowed to the field.
        p.timeMs = quint32(std::clamp<qint64>(toMilliseconds(value, 30000), 30000, 120000));
        block.set(p);
        break;
    }
    default:
        break;
    }
}

void ColourStormPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    setCount(block, random.uniform(8) + 3);
    float h = random.singleReal();
    // Runs over the whole memory and not just the count, so colours regained later belong to the
    // new set as well.
    for (RGBData &entry : m_memory) {
        // A draw r from 0 to 1 moves the hue by 1/6 + r * 2/3, that is 1/6 to 5/6 of a turn.
        // Neighbouring colours are thus at least a sixth of the circle apart. The sum may pass 1,
        // as hsvColour takes the hue modulo 1.
        h += random.singleReal() * 0.66666663f + 1.0f / 6.0f;
        entry = hsvColour(h, 1.0f, 1.0f);
    }
    rebuildGradient(block);
    // Must be read after rebuildGradient, which writes its own copy; an earlier copy would put the
    // old gradient back.
    auto p = block.get<GradientNoiseParameters>();
    p.timeMs = random.uniform(91) * 1000 + 30000;
    block.set(p);
}

// ---- Magma Flow ----

void MagmaFlowPresetTemplate::setStrength(ContentParameters &block, double strength) const
{
    // NaN fails both comparisons; it is taken as the lower end like any value not above it.
    double s = strength > 1.0 ? 1.0 : strength;
    if (!(s > 0.01))
        s = 0.01;
    auto p = block.get<GradientNoiseParameters>();
    // The strength has no field of its own and survives only as this depth: 0.5 is stored as 70
    // and 1.0 as 120. doValue inverts the same formula, so the two must change together.
    p.loopDepth = float(s * 100.0) + 20.0f;
    struct Stop
    {
        // Position as a fraction of the gradient at strength 0.5, where the exponent below is 1.
        double base;
        quint8 r, g, b;
    };
    static constexpr Stop stops[] = {
        {0.12336919203479058, 255, 255, 255}, {0.18831158922713054, 255, 252, 198},
        {0.26297398336766614, 255, 238, 54},  {0.34090180819409477, 255, 158, 32},
        {0.42319371328297856, 255, 0, 0},     {0.503242542153048, 0, 0, 0},
        {0.5681696803234912, 0, 0, 0},        {0.6395971618219272, 58, 46, 84},
        {0.983764400701915, 188, 165, 187},
    };
    // The bases lie between 0 and 1, so a smaller exponent moves each stop upwards while their
    // order stays. At strength 1 the exponent is about 0.707, and the red stop goes from 0.423 to
    // about 0.544.
    const double power = std::pow(2.0, 0.5 - s);
    p.gradient.clear();
    for (const Stop &stop : stops)
        p.gradient.setPoint(tmplbU16Noise(std::pow(stop.base, power) * 65535.0),
                            makeColour(stop.r, stop.g, stop.b));
    block.set(p);
}

void MagmaFlowPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<GradientNoiseParameters>();
    p.timeFlag = true;
    p.timeMs = 60000;
    p.phase = 0;
    p.scaleA = 3.0f;
    p.scaleB = 3.0f;
    p.loopDepth = 70.0f;
    p.octaves = 4;
    p.noiseFunction = 0;
    p.seed = 1;
    block.set(p);
    // The gradient is not set above; it follows from the depth just stored, (70 - 20) / 100 = 0.5.
    // The block must be set first because both calls read it.
    setStrength(block, doValue(block, {Strength, 0}).toDouble());
}

QVariant MagmaFlowPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    if (key.id != Strength)
        return {};
    const double strength = double(block.get<GradientNoiseParameters>().loopDepth - 20.0f) / 100.0;
    // A depth that is infinite or NaN in the block gives an empty value instead of reaching the
    // caller.
    return std::isfinite(strength) ? QVariant(strength) : QVariant();
}

void MagmaFlowPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    if (key.id == Strength)
        setStrength(block, toDouble(value));
}

void MagmaFlowPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    // Draws in steps of a twentieth, starting from 2 / 20 = 0.1.
    setStrength(block, (random.uniform(19) + 2) / 20.0);
}

// ---- Neo ----

namespace {

constexpr quint32 tmplbNeoPointIds[] = {0, 1, 2, 3};

// Tells whether the four points that tmplbNeoSetColours addresses by id all exist, so that a
// colour edit is either applied to all of them or not at all.
bool tmplbNeoHasPoints(const ColourGradient &gradient)
{
    return std::all_of(std::begin(tmplbNeoPointIds), std::end(tmplbNeoPointIds),
                       [&](quint32 id) { return gradient.idToPosition().count(id) != 0; });
}

void tmplbNeoSetColours(ColourGradient &gradient, const RGBData &colour)
{
    RGBData dimmed = colour;
    if (colour.hasRgb()) {
        // Scales by 10280 / 65536, about 0.157, and adding 32768 rounds to the nearest integer:
        // 255 becomes 40. A colour without RGB skips this and is used undimmed.
        for (quint8 *c : {&dimmed.red, &dimmed.green, &dimmed.blue})
            *c = quint8((quint32(*c) * 10280u + 32768u) >> 16);
    }
    // With the default positions, ids 0 and 1 span the lower half and ids 2 and 3 the upper half.
    // Each half runs from the full colour to the dimmed one, with a hard jump between 0x7FFF and
    // 0x8000.
    gradient.setColour(0, colour);
    gradient.setColour(2, colour);
    gradient.setColour(1, dimmed);
    gradient.setColour(3, dimmed);
}

} // namespace

void NeoPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<GradientNoiseParameters>();
    p.gradient.clear();
    // The points are recoloured by id straight afterwards, so this relies on the cleared gradient
    // numbering them 0 to 3 in the order they are added here.
    for (quint16 position : {quint16(0), quint16(0x7FFF), quint16(0x8000), quint16(0xFFFF)})
        p.gradient.setPoint(position, RGBData());
    tmplbNeoSetColours(p.gradient, makeColour(0, 255, 0));
    p.phase = 0;
    p.octaves = 1;
    p.noiseFunction = 1;
    p.seed = 33807;
    p.timeFlag = true;
    p.scaleA = -1.0f;
    p.scaleB = 0.5f;
    p.loopDepth = 26.0f;
    p.timeMs = 80000;
    block.set(p);
}

QVariant NeoPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<GradientNoiseParameters>();
    switch (key.id) {
    case Colour:
        // A block from a file may lack the points the neon colours live on.
        return p.gradient.idToPosition().count(0) ? fromColour(p.gradient.colourOf(0)) : QVariant();
    case Speed:
        // The inverse of the setter's formula: the default 80000 reads as 0.5. A time from a file
        // is not clamped, so the result may lie outside 0.1..1.
        return (130000.0 - double(p.timeMs)) / 100000.0;
    default:
        return {};
    }
}

void NeoPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<GradientNoiseParameters>();
    if (key.id == Colour) {
        // Leaves the block as it was when a point is missing.
        if (!tmplbNeoHasPoints(p.gradient))
            return;
        tmplbNeoSetColours(p.gradient, toColour(value));
    } else if (key.id == Speed) {
        const double speed = std::clamp(toDouble(value), 0.1, 1.0);
        // Higher speed means less time: 0.1 gives 120000 and 1.0 gives 30000.
        p.timeMs = truncatedU32(130000.0 - speed * 100000.0);
    } else {
        return;
    }
    block.set(p);
}

void NeoPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    doSetValue(block, {Colour, 0}, fromColour(tmplbNoiseSchemeColour()));
    doSetValue(block, {Speed, 0}, (random.uniform(19) + 2) / 20.0);
}

// ---- Plasma Web ----

void PlasmaWebPresetTemplate::writeDefaults(ContentParameters &block)
{
    // The names count from 1 while the array counts from 0, so p4 is m_positions[3]. The first
    // three positions each get a mirrored stop at 65535 minus themselves; p4 has a single one.
    const auto [p1, p2, p3, p4] = m_positions;
    auto p = block.get<GradientNoiseParameters>();
    p.timeFlag = true;
    p.phase = 0;
    p.timeMs = 15000;
    p.octaves = 1;
    p.seed = 1;
    p.scaleA = 3.0f;
    p.scaleB = 3.0f;
    p.loopDepth = 10.0f;
    p.noiseFunction = 0;
    p.gradient.clear();
    p.gradient.setPoint(p2, tmplbNoiseBlack);
    p.gradient.setPoint(quint16(65535 - p2), tmplbNoiseBlack);
    p.gradient.setPoint(p4, makeColour(0, 245, 255));
    p.gradient.setPoint(p3, makeColour(0, 0, 255));
    p.gradient.setPoint(quint16(65535 - p3), makeColour(0, 0, 255));
    p.gradient.setPoint(p1, makeColour(0, 0, 101));
    p.gradient.setPoint(quint16(65535 - p1), makeColour(0, 0, 101));
    block.set(p);
}

QVariant PlasmaWebPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<GradientNoiseParameters>();
    switch (key.id) {
    case Colour: {
        // Maps the colour index to its place in m_positions: 0 to p4, 1 to p3 and 2 to p1. The
        // black stops at p2 are not offered as a colour.
        static constexpr int slot[] = {3, 2, 0};
        if (key.index > 2)
            return {};
        // Reads one stop of a mirrored pair; the setter writes both alike.
        return fromColour(p.gradient.getColourAt(m_positions[size_t(slot[key.index])], false));
    }
    case ColourCount:
        return 3;
    case Speed:
        return (105000.0 - double(p.timeMs)) / 100000.0;
    default:
        return {};
    }
}

void PlasmaWebPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<GradientNoiseParameters>();
    if (key.id == Colour) {
        const RGBData colour = toColour(value);
        if (key.index == 0) {
            p.gradient.setPoint(m_positions[3], colour);
        } else if (key.index == 1 || key.index == 2) {
            // Must pick the same places as the slot table in doValue, or an edited colour would
            // not read back.
            const quint16 at = m_positions[key.index == 1 ? 2 : 0];
            p.gradient.setPoint(at, colour);
            p.gradient.setPoint(quint16(65535 - at), colour);
        } else {
            return;
        }
    } else if (key.id == Speed) {
        const double speed = std::clamp(toDouble(value), 0.05, 1.0);
        // Speed 0.05 gives 100000 and 1.0 gives 5000; the default time of 15000 corresponds to
        // 0.9.
        p.timeMs = truncatedU32(105000.0 - speed * 100000.0);
    } else {
        return;
    }
    block.set(p);
}

void PlasmaWebPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    doSetValue(block, {Colour, 0}, fromColour(hsvColour(random.singleReal(), 1.0f, 1.0f)));
    doSetValue(block, {Colour, 1}, fromColour(hsvColour(random.singleReal(), 1.0f, 1.0f)));
    // The third colour is drawn at 0.4 of full value, which keeps it dark like the default's 101.
    doSetValue(block, {Colour, 2}, fromColour(hsvColour(random.singleReal(), 1.0f, 0.4f)));
    doSetValue(block, {Speed, 0}, (random.uniform(19) + 2) / 20.0);
}

// ---- Curtains In The Breeze ----

void CurtainsInTheBreezePresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<AuroraParameters>();
    // The list holds two colours, yet doValue reports a count of 1: the black second entry is not
    // counted as the user's.
    p.colours = colourListOf({makeColour(255, 0, 0), tmplbNoiseBlack});
    p.timeFlag = true;
    p.loopTimeMs = 60000;
    p.countX = 16;
    p.countY = 2;
    p.gradientColours = 1;
    p.pointCount = 4;
    p.jitter = 0x10000;
    p.weightVariation = 0x10000;
    p.oscillate = 1;
    p.oscillations = 16;
    p.seed = 1;
    block.set(p);
}

QVariant CurtainsInTheBreezePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    if (key.id == ColourCount)
        return 1;
    if (key.id != Colour)
        return {};
    const auto p = block.get<AuroraParameters>();
    // The list may come from a file and be shorter than two, even empty, so the index is checked
    // against its real length.
    return key.index < p.colours.size() ? fromColour(p.colours[key.index]) : QVariant();
}

void CurtainsInTheBreezePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key,
                                                   const QVariant &value)
{
    if (key.id != Colour)
        return;
    auto p = block.get<AuroraParameters>();
    // An index outside the list is ignored; this template never lengthens the list.
    if (key.index >= p.colours.size())
        return;
    p.colours[key.index] = toColour(value);
    block.set(p);
}

void CurtainsInTheBreezePresetTemplate::doRandomise(ContentParameters &block)
{
    doSetValue(block, {Colour, 0}, fromColour(tmplbNoiseSchemeColour()));
}

// ---- Fluctuation ----

bool FluctuationPresetTemplate::doLoad(const ContentParameters &block)
{
    // Gives the memory the block's colours, so that later count changes have something to restore
    // from.
    m_memory.load(block.get<AuroraParameters>().colours);
    return true;
}

void FluctuationPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<AuroraParameters>();
    // Three colours is also the smallest count the setter accepts.
    p.colours = colourListOf({makeColour(84, 255, 45), makeColour(54, 255, 185), makeColour(62, 106, 255)});
    p.timeFlag = true;
    p.loopTimeMs = 64000;
    p.countX = 1;
    p.countY = 1;
    p.gradientColours = 0;
    p.pointCount = 32;
    p.jitter = 0x3931;
    p.weightVariation = 0xF2DF;
    p.oscillate = 0;
    p.oscillations = 1;
    p.seed = 15611;
    block.set(p);
}

QVariant FluctuationPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<AuroraParameters>();
    switch (key.id) {
    case Colour:
        // Unlike Colour Storm, this reads the block's list, so a colour held only in the memory is
        // not reported.
        return key.index < p.colours.size() ? fromColour(p.colours[key.index]) : QVariant();
    case ColourCount:
        return quint32(p.colours.size());
    case LoopTime:
        return p.loopTimeMs;
    default:
        return {};
    }
}

void FluctuationPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<AuroraParameters>();
    switch (key.id) {
    case Colour:
        // The memory and the copied list are updated together; the block itself changes only at
        // the set below the switch.
        m_memory.setColour(p.colours, key.index, toColour(value));
        break;
    case ColourCount:
        // Clamped to 3..10 as a 64-bit number first, so the cast to int cannot overflow.
        m_memory.resize(p.colours, int(std::clamp<qint64>(toInteger(value), 3, 10)));
        break;
    case LoopTime:
        // Negative times become 0, and no other lower limit applies to an edit, unlike the 16000
        // base used when randomising.
        p.loopTimeMs = tmplbNoiseLoop(toMilliseconds(value, 0));
        break;
    default:
        return;
    }
    block.set(p);
}

void FluctuationPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    // The count comes first because the length of the list decides how many scheme colours are
    // requested below.
    doSetValue(block, {ColourCount, 0}, random.uniform(8) + 3);
    auto p = block.get<AuroraParameters>();
    // Replaces the memory as well, so colours remembered beyond the new count are gone after
    // randomising.
    m_memory.replace(p.colours, schemeColours(quint32(p.colours.size())));
    // Whole seconds, starting from 16.
    p.loopTimeMs = random.uniform(105) * 1000 + 16000;
    block.set(p);
}

#undef TMPLB_NOISE_IDENTITY

} // namespace PresetTemplates
