#include "lx_gui/presets/templates_particles.h"

#include "lx_gui/presets/preset_random.h"

#include "lx_engine/programming/presets/compact_presets.h"
#include "lx_engine/programming/presets/particle_presets.h"
#include "lx_engine/programming/presets/ripple_preset.h"
#include "lx_objects/programming/colour_gradient.h"
#include "lx_objects/programming/content_records.h"
#include "tarnix_core/util/colour.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>

namespace PresetTemplates {

namespace {

bool particlesFull(const RGBData &c)
{
    return (c.mask & RGBData::All) == RGBData::All;
}

quint8 particlesByte(double v)
{
    return quint8(truncated(v, 0, 255));
}

// A loop time clamped into lo..hi; what cannot be read gives lo.
quint32 particlesLoopMs(const QVariant &value, qint64 lo, qint64 hi)
{
    return quint32(std::clamp<qint64>(toMilliseconds(value, lo), lo, hi));
}

// A density clamped to lo..1, where lo itself and NaN also give lo.
double particlesDensity(const QVariant &value, double lo)
{
    const double v = toDouble(value);
    return v > 1.0 ? 1.0 : (v > lo ? v : lo);
}

// Ring colours: index 0 the background, then gradient points.
QVariant particlesRingColour(const RaindropsParameters &p, quint16 index, const std::array<quint16, 2> &at)
{
    if (index == 0)
        return fromColour(p.colour);
    if (index > at.size())
        return {};
    return fromColour(p.gradient.getColourAt(at[index - 1], false));
}

bool particlesSetRingColour(RaindropsParameters &p, quint16 index, const QVariant &value,
                            const std::array<quint16, 2> &at)
{
    if (index == 0)
        p.colour = toColour(value);
    else if (index <= at.size())
        p.gradient.setPoint(at[index - 1], toColour(value));
    else
        return false;
    return true;
}

void particlesRingDefaults(RaindropsParameters &p, quint32 loopMs, const RGBData &background)
{
    p.timeFlag = true;
    p.timeMs = loopMs;
    p.colour = background;
    p.gradient.clear();
    p.valueC = 1; // smoothing
}

constexpr std::array<quint16, 2> PARTICLES_RAINDROPS_AT{24192, 49371};
constexpr std::array<quint16, 2> PARTICLES_STEAM_AT{0x3FFF, 0xFFFF};
constexpr std::array<quint16, 3> PARTICLES_BAND_FROM{0, 21846, 43691};
constexpr std::array<quint16, 3> PARTICLES_BAND_TO{21845, 43690, 65535};

} // namespace

RGBData blendColours(const RGBData &a, const RGBData &b, double x)
{
    if (a == b || !(x > 0))
        return a;
    if (x >= 1)
        return b;
    if (particlesFull(a) && particlesFull(b)) {
        auto mix = [x](quint8 from, quint8 to) { return particlesByte((double(to) - from) * x + from); };
        return RGBData{mix(a.red, b.red),
                       mix(a.green, b.green),
                       mix(a.blue, b.blue),
                       mix(a.alpha, b.alpha),
                       mix(a.temperature, b.temperature),
                       RGBData::All};
    }
    if (particlesFull(a)) {
        RGBData c = a;
        c.alpha = particlesByte((1 - x) * 255);
        c.mask |= RGBData::Alpha;
        return c;
    }
    RGBData c = b;
    if (particlesFull(b)) {
        c.alpha = particlesByte(x * 255);
        c.mask |= RGBData::Alpha;
    }
    return c;
}

// Escape Velocity.

QString EscapeVelocityPresetTemplate::displayName()
{
    return QCoreApplication::translate("EscapeVelocityPresetTemplate", "Escape Velocity");
}

QStringList EscapeVelocityPresetTemplate::tags()
{
    return translatedTags(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Nature"), QT_TRANSLATE_NOOP("PresetTemplates", "Space")});
}

void EscapeVelocityPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<EscapeVelocityParameters>();
    p.colourA = makeColour(0, 0, 0);
    p.colourB = makeColour(255, 235, 185);
    p.cycleMs = 3000;
    p.count = 200;
    p.seed = 55068;
    p.option = 0;
    p.fraction = 1.0f;
    block.set(p);
}

QVariant EscapeVelocityPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<EscapeVelocityParameters>();
    switch (key.id) {
    case Colour:
        return fromColour(p.colourB);
    case ColourCount:
        return 1;
    case Speed:
        return (21000.0 - p.cycleMs) / 20000.0;
    case Count:
        return int(p.count);
    default:
        return {};
    }
}

void EscapeVelocityPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key,
                                              const QVariant &value)
{
    auto p = block.get<EscapeVelocityParameters>();
    switch (key.id) {
    case Colour:
        p.colourB = toColour(value);
        break;
    case Speed:
        p.cycleMs =
            quint16(truncated(21000.0 - clampFinite(toDouble(value), 0.05, 1.0) * 20000.0, 0, 0xFFFF));
        break;
    case Count:
        p.count = quint16(std::clamp<qint64>(toInteger(value), 1, 1000));
        break;
    default:
        return;
    }
    block.set(p);
}

void EscapeVelocityPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    const float saturation = random.singleReal();
    const float hue = random.singleReal();
    doSetValue(block, {Colour, 0}, fromColour(hsvColour(hue, saturation, 1.0f)));
    doSetValue(block, {Speed, 0}, std::clamp((random.uniform(20) + 1) * 0.05, 0.05, 1.0));
    doSetValue(block, {Count, 0}, int(random.uniform(1000)) + 1);
}

QIcon EscapeVelocityPresetTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(escapeVelocityPreview(block.get<EscapeVelocityParameters>(), size));
}

// Outbreak: colour index 0 is the background, 1 and 2 the particle colours.

QString OutbreakPresetTemplate::displayName()
{
    return QCoreApplication::translate("OutbreakPresetTemplate", "Outbreak");
}

QStringList OutbreakPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract")});
}

void OutbreakPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<OutbreakParameters>();
    p.colourC = makeColour(0, 0, 0);
    p.colourA = makeColour(255, 0, 0);
    p.colourB = makeColour(255, 128, 0);
    p.densityPermille = 100;
    p.valueD = 56750;
    p.option = 0;
    p.timeFlag = true;
    p.loopTimeMs = 2000;
    p.valueA = 1.0f;
    p.valueB = 2.2f;
    p.valueC = 4000;
    block.set(p);
}

QVariant OutbreakPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<OutbreakParameters>();
    switch (key.id) {
    case Colour:
        switch (key.index) {
        case 0:
            return fromColour(p.colourC);
        case 1:
            return fromColour(p.colourA);
        case 2:
            return fromColour(p.colourB);
        default:
            return {};
        }
    case ColourCount:
        return 3;
    case LoopTime:
        return p.loopTimeMs;
    case Density:
        return p.densityPermille / 1000.0;
    default:
        return {};
    }
}

void OutbreakPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<OutbreakParameters>();
    switch (key.id) {
    case Colour: {
        RGBData *target = key.index == 0   ? &p.colourC
                          : key.index == 1 ? &p.colourA
                          : key.index == 2 ? &p.colourB
                                           : nullptr;
        if (!target)
            return;
        *target = toColour(value);
        break;
    }
    case LoopTime:
        p.loopTimeMs = particlesLoopMs(value, 1000, 120000);
        break;
    case Density:
        p.densityPermille = quint16(truncated(toDouble(value) * 1000.0, 0, 0xFFFF));
        break;
    default:
        return;
    }
    block.set(p);
}

void OutbreakPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    const auto [background, first] = randomColourPair(Randomiser::freshSeed());
    RGBData second = first;
    switch (random.uniform(3)) {
    case 0: {
        float h = 0, s = 0, v = 0;
        if ((first.mask & 0x07) == 0x07)
            Tarnix::rgbToHsvF(first.red / 255.0f, first.green / 255.0f, first.blue / 255.0f, h, s, v);
        const float b = random.singleReal() * 0.33333334f - 0.16666667f;
        second = hsvColour(h + b + std::copysign(0.5f, b), s, v);
        break;
    }
    case 1:
        second = blendColours(background, first, 0.5);
        break;
    default:
        break;
    }
    doSetValue(block, {Colour, 0}, fromColour(background));
    doSetValue(block, {Colour, 1}, fromColour(first));
    doSetValue(block, {Colour, 2}, fromColour(second));
    doSetValue(block, {LoopTime, 0}, qint64(random.uniform(120)) * 1000 + 1000);
    // The count itself: a fraction read back through the setter could lose one.
    auto p = block.get<OutbreakParameters>();
    p.densityPermille = quint16((random.uniform(96) + 5) / 100.0 * 1000.0);
    block.set(p);
}

QIcon OutbreakPresetTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(outbreakPreview(block.get<OutbreakParameters>(), size));
}

// The ring templates.

QIcon RingTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(RipplePreset::preview(block.get<RaindropsParameters>(), size));
}

QString RaindropsPresetTemplate::displayName()
{
    return QCoreApplication::translate("RaindropsPresetTemplate", "Raindrops");
}

QStringList RaindropsPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Nature"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Organic"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Water")});
}

void RaindropsPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<RaindropsParameters>();
    particlesRingDefaults(p, 10000, makeColour(32, 70, 218));
    p.gradient.setPoint(PARTICLES_RAINDROPS_AT[0], makeColour(38, 208, 255));
    p.gradient.setPoint(PARTICLES_RAINDROPS_AT[1], makeColour(34, 123, 229));
    p.valueG = 1; // ring mode
    p.valueD = 1; // fade
    p.valueE = 1; // colour mode
    p.seed = 4966;
    p.valueA = 2000; // lifetime
    p.factor = 4.0f;
    p.valueB = 4; // ring width
    p.count = 50;
    block.set(p);
}

QVariant RaindropsPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<RaindropsParameters>();
    switch (key.id) {
    case Colour:
        return particlesRingColour(p, key.index, PARTICLES_RAINDROPS_AT);
    case ColourCount:
        return 3;
    case Density:
        return (110000.0 - p.timeMs) / 100000.0;
    default:
        return {};
    }
}

void RaindropsPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<RaindropsParameters>();
    switch (key.id) {
    case Colour:
        if (!particlesSetRingColour(p, key.index, value, PARTICLES_RAINDROPS_AT))
            return;
        break;
    case Density:
        p.timeMs = quint32(truncated(110000.0 - particlesDensity(value, 0.01) * 100000.0, 0, 110000));
        break;
    default:
        return;
    }
    block.set(p);
}

void RaindropsPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    doSetValue(block, {Density, 0}, (random.uniform(19) + 2) / 20.0);
}

QString SteamCloudPresetTemplate::displayName()
{
    return QCoreApplication::translate("SteamCloudPresetTemplate", "Steam Cloud");
}

QStringList SteamCloudPresetTemplate::tags()
{
    return translatedTags(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Nature"), QT_TRANSLATE_NOOP("PresetTemplates", "Organic")});
}

void SteamCloudPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<RaindropsParameters>();
    particlesRingDefaults(p, 5000, makeColour(0, 0, 0));
    p.gradient.setPoint(PARTICLES_STEAM_AT[0], makeColour(124, 221, 255));
    p.gradient.setPoint(PARTICLES_STEAM_AT[1], makeColour(0, 157, 211));
    p.valueG = 1;
    p.valueD = 1;
    p.valueE = 0;
    p.seed = 40685;
    p.valueA = 4000;
    p.factor = 2.0f;
    p.valueB = 3;
    p.count = 50;
    block.set(p);
}

QVariant SteamCloudPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<RaindropsParameters>();
    switch (key.id) {
    case Colour:
        return particlesRingColour(p, key.index, PARTICLES_STEAM_AT);
    case ColourCount:
        return 3;
    case Density:
        return p.count / 100.0;
    default:
        return {};
    }
}

void SteamCloudPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<RaindropsParameters>();
    switch (key.id) {
    case Colour:
        if (!particlesSetRingColour(p, key.index, value, PARTICLES_STEAM_AT))
            return;
        break;
    case Density:
        p.count = qint32(truncated(particlesDensity(value, 0.01) * 100.0, 0, 100));
        break;
    default:
        return;
    }
    block.set(p);
}

void SteamCloudPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    doSetValue(block, {Density, 0}, (random.uniform(19) + 2) / 20.0);
}

// Sunshot: colour index 0 is the background and the gradient's start together.

QString SunshotPresetTemplate::displayName()
{
    return QCoreApplication::translate("SunshotPresetTemplate", "Sunshot");
}

QStringList SunshotPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract")});
}

void SunshotPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<RaindropsParameters>();
    particlesRingDefaults(p, 10000, makeColour(255, 212, 0));
    p.gradient.setPoint(0, makeColour(255, 212, 0));
    p.gradient.setPoint(0xFFFF, makeColour(255, 0, 0));
    p.valueG = 0;
    p.valueD = 0;
    p.valueE = 1;
    p.seed = 50785;
    p.valueA = 5000;
    p.factor = 10.0f;
    p.valueB = 8;
    p.count = 8;
    block.set(p);
}

QVariant SunshotPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<RaindropsParameters>();
    switch (key.id) {
    case Colour:
        if (key.index == 0)
            return fromColour(p.colour);
        return key.index == 1 ? fromColour(p.gradient.getColourAt(0xFFFF, false)) : QVariant();
    case ColourCount:
        return 2;
    case LoopTime:
        return p.timeMs;
    case Count:
        return int(p.count);
    default:
        return {};
    }
}

void SunshotPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<RaindropsParameters>();
    switch (key.id) {
    case Colour: {
        const RGBData colour = toColour(value);
        if (key.index == 0) {
            p.colour = colour;
            p.gradient.setPoint(0, colour);
        } else if (key.index == 1) {
            p.gradient.setPoint(0xFFFF, colour);
        } else {
            return;
        }
        break;
    }
    case LoopTime:
        p.timeMs = particlesLoopMs(value, 10000, 120000);
        break;
    case Count:
        p.count = qint32(std::clamp<qint64>(toInteger(value), 3, 16));
        break;
    default:
        return;
    }
    block.set(p);
}

void SunshotPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    const auto [first, second] = randomColourPair(Randomiser::freshSeed());
    doSetValue(block, {Colour, 0}, fromColour(first));
    doSetValue(block, {Colour, 1}, fromColour(second));
    doSetValue(block, {LoopTime, 0}, qint64(random.uniform(111)) * 1000 + 10000);
    // Longer loops get more drops.
    const double loop = block.get<RaindropsParameters>().timeMs;
    const double drops = double(random.uniform(5)) - 2 + (loop - 10000) / 110000 * 9 + 5;
    doSetValue(block, {Count, 0}, qint64(truncated(drops, 3, 16)));
}

// Benthorel: three flat bands of the gradient, each colour at two points.

QString BenthorelPresetTemplate::displayName()
{
    return QCoreApplication::translate("BenthorelPresetTemplate", "Benthorel");
}

QStringList BenthorelPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Geometric"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

bool BenthorelPresetTemplate::doLoad(const ContentParameters &block)
{
    const auto p = block.get<BenthorelParameters>();
    // A stored loop or step count of 0 has no step to take a share of.
    m_fraction = ratio(double(p.fadeMs), ratio(double(p.loopTimeMs), double(p.count)));
    return true;
}

void BenthorelPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<BenthorelParameters>();
    p.gradient.clear();
    const std::array<RGBData, 3> bands{makeColour(255, 0, 0), makeColour(0, 0, 255), makeColour(255, 125, 0)};
    for (size_t i = 0; i < bands.size(); ++i) {
        p.gradient.setPoint(PARTICLES_BAND_FROM[i], bands[i]);
        p.gradient.setPoint(PARTICLES_BAND_TO[i], bands[i]);
    }
    p.timeFlag = true;
    p.seed = 34625;
    p.loopTimeMs = 60000;
    p.fadeMs = 7500;
    p.count = 4;
    p.valueA = 6;
    p.width = 3;
    p.height = 4;
    p.valueB = 1;
    block.set(p);
}

QVariant BenthorelPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<BenthorelParameters>();
    switch (key.id) {
    case Colour:
        if (key.index >= PARTICLES_BAND_FROM.size())
            return {};
        return fromColour(p.gradient.getColourAt(PARTICLES_BAND_FROM[key.index], false));
    case ColourCount:
        return 3;
    case LoopTime:
        return p.loopTimeMs;
    case FadeFraction:
        return m_fraction;
    case Width:
        return int(p.width);
    case Height:
        return int(p.height);
    default:
        return {};
    }
}

void BenthorelPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<BenthorelParameters>();
    switch (key.id) {
    case Colour: {
        if (key.index >= PARTICLES_BAND_FROM.size())
            return;
        const RGBData colour = toColour(value);
        p.gradient.setPoint(PARTICLES_BAND_FROM[key.index], colour);
        p.gradient.setPoint(PARTICLES_BAND_TO[key.index], colour);
        block.set(p);
        return;
    }
    case LoopTime:
        p.loopTimeMs = quint32(std::clamp<qint64>(toMilliseconds(value, 0), 0, 0xFFFFFFFFLL));
        break;
    case FadeFraction:
        m_fraction = clampFinite(toDouble(value), 0.0, 1.0);
        break;
    case Width:
        p.width = quint8(std::clamp<qint64>(toInteger(value), 1, 100));
        block.set(p);
        return;
    case Height:
        p.height = quint8(std::clamp<qint64>(toInteger(value), 1, 100));
        block.set(p);
        return;
    default:
        return;
    }
    p.fadeMs = truncatedI32(ratio(double(p.loopTimeMs), double(p.count)) * m_fraction);
    block.set(p);
}

void BenthorelPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    for (quint16 band = 0; band < PARTICLES_BAND_FROM.size(); ++band)
        doSetValue(block, {Colour, band}, fromColour(hsvColour(random.singleReal(), 1.0f, 1.0f)));
    doSetValue(block, {LoopTime, 0}, qint64(random.uniform(111)) * 1000 + 10000);
    doSetValue(block, {FadeFraction, 0}, random.uniform(5) * 0.25);
    doSetValue(block, {Width, 0}, int(random.uniform(10)) + 1);
    doSetValue(block, {Height, 0}, int(random.uniform(10)) + 1);
}

QIcon BenthorelPresetTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(CompactPreviews::tiledBlocks(block.get<BenthorelParameters>(), size));
}

} // namespace PresetTemplates
