#include "lx_gui/presets/templates_patterns.h"

#include "lx_gui/presets/preset_random.h"

#include "lx_engine/programming/spatial_pattern.h"
#include "lx_objects/programming/colour_gradient.h"
#include "lx_objects/programming/content_records.h"

#include <QCoreApplication>

namespace PresetTemplates {

namespace {

// Integer division of a loop by a colour count that a stored block may hold as 0.
quint32 patternsStepOf(quint32 loopMs, int count)
{
    return count > 0 ? loopMs / quint32(count) : 0;
}

QVariant patternsColourAt(const QVector<RGBData> &colours, int index)
{
    return index < colours.size() ? fromColour(colours[index]) : QVariant();
}

} // namespace

bool PatternSequenceTemplate::doLoad(const ContentParameters &block)
{
    const auto p = block.get<AcidSymmetryParameters>();
    m_fraction = ratio(double(p.fadeMs), ratio(double(p.loopTimeMs), double(p.colours.size())));
    return true;
}

QIcon PatternSequenceTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return patternSequencePreview(block, size);
}

QIcon GradientNoiseTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return gradientNoisePreview(block, size);
}

QIcon GradientMeshTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return gradientMeshPreview(block, size);
}

// Acid Symmetry.

QString AcidSymmetryPresetTemplate::displayName()
{
    return QCoreApplication::translate("AcidSymmetryPresetTemplate", "Acid Symmetry");
}

QStringList AcidSymmetryPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Linear"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Vertical")});
}

void AcidSymmetryPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<AcidSymmetryParameters>();
    p.colours = colourListOf({makeColour(255, 0, 174), makeColour(255, 120, 0), makeColour(18, 255, 0), makeColour(0, 255, 217)});
    p.timeFlag = true;
    p.loopTimeMs = 5000;
    p.phase = 0;
    p.fadeMs = 625;
    p.playMode = 0;
    p.contour.contourKind = SpatialPattern::MirroredLinear;
    p.contour.angle = 90;
    p.contour.paramB = 0;
    p.contour.paramC = 0x10000;
    p.contour.paramD = 2;
    p.direction = 1;
    block.set(p);
}

QVariant AcidSymmetryPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<AcidSymmetryParameters>();
    switch (key.id) {
    case Colour:
        return patternsColourAt(p.colours, key.index);
    case ColourCount:
        return 4;
    case FadeFraction:
        return m_fraction;
    case Direction:
        return p.direction == 1 ? 0 : 1;
    default:
        return {};
    }
}

void AcidSymmetryPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<AcidSymmetryParameters>();
    switch (key.id) {
    case Colour:
        if (key.index >= p.colours.size())
            return;
        p.colours[key.index] = toColour(value);
        break;
    case FadeFraction:
        m_fraction = clampFinite(toDouble(value), 0.0, 1.0);
        p.fadeMs = truncatedI32(double(patternsStepOf(p.loopTimeMs, p.colours.size())) * m_fraction);
        break;
    case Direction:
        p.direction = toInteger(value) == 0 ? 1 : 0;
        break;
    default:
        return;
    }
    block.set(p);
}

void AcidSymmetryPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    auto p = block.get<AcidSymmetryParameters>();
    p.colours = schemeColours(4);
    block.set(p);
    doSetValue(block, {FadeFraction, 0}, random.uniform(3) * 0.5);
    doSetValue(block, {Direction, 0}, int(random.uniform(2)));
}

// Amorphous.

QString AmorphousPresetTemplate::displayName()
{
    return QCoreApplication::translate("AmorphousPresetTemplate", "Amorphous");
}

QStringList AmorphousPresetTemplate::tags()
{
    return translatedTags(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Organic")});
}

void AmorphousPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<GradientNoiseParameters>();
    p.timeFlag = true;
    p.timeMs = 55000;
    p.phase = 0;
    p.scaleA = 2.0f;
    p.scaleB = 2.0f;
    p.loopDepth = 10.0f;
    p.octaves = 1;
    p.noiseFunction = 1;
    p.seed = 1;
    p.gradient.clear();
    p.gradient.setPoint(0, makeColour(255, 0, 0));
    p.gradient.setPoint(0xFFFF, makeColour(0, 0, 255));
    block.set(p);
}

QVariant AmorphousPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<GradientNoiseParameters>();
    switch (key.id) {
    case Colour:
        if (key.index > 1)
            return {};
        return fromColour(p.gradient.getColourAt(key.index == 0 ? 0 : 0xFFFF, false));
    case ColourCount:
        return 2;
    case Speed:
        return (105000.0 - double(p.timeMs)) / 100000.0;
    case Scale:
        return double(p.scaleA);
    default:
        return {};
    }
}

void AmorphousPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<GradientNoiseParameters>();
    switch (key.id) {
    case Colour:
        if (key.index > 1)
            return;
        p.gradient.setPoint(key.index == 0 ? 0 : 0xFFFF, toColour(value));
        break;
    case Speed:
        p.timeMs = truncatedU32(105000.0 - clampFinite(toDouble(value), 0.05, 1.0) * 100000.0);
        break;
    case Scale:
        p.scaleA = p.scaleB = float(toDouble(value));
        break;
    default:
        return;
    }
    block.set(p);
}

void AmorphousPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    const auto [first, second] = randomColourPair(Randomiser::freshSeed());
    doSetValue(block, {Colour, 0}, fromColour(first));
    doSetValue(block, {Colour, 1}, fromColour(second));
    doSetValue(block, {Speed, 0}, (random.uniform(19) + 2) / 20.0);
    doSetValue(block, {Scale, 0}, double(random.uniform(8) + 1));
}

// Cold Water.

QString ColdWaterPresetTemplate::displayName()
{
    return QCoreApplication::translate("ColdWaterPresetTemplate", "Cold Water");
}

QStringList ColdWaterPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Nature"), QT_TRANSLATE_NOOP("PresetTemplates", "Organic"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Water")});
}

void ColdWaterPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<GradientNoiseParameters>();
    p.timeFlag = true;
    p.timeMs = 60000;
    p.phase = 0;
    p.scaleA = 2.0f;
    p.scaleB = 2.0f;
    p.loopDepth = 8.0f;
    p.octaves = 2;
    p.noiseFunction = 1;
    p.seed = 7463;
    p.gradient.clear();
    p.gradient.setPoint(0, makeColour(0, 17, 255));
    p.gradient.setPoint(0x3FFF, makeColour(37, 142, 255));
    p.gradient.setPoint(0x7FFF, makeColour(59, 203, 255));
    p.gradient.setPoint(0xB332, makeColour(40, 137, 255));
    p.gradient.setPoint(0xE665, makeColour(255, 255, 255));
    block.set(p);
}

QVariant ColdWaterPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    if (key.id != LoopTime)
        return {};
    return block.get<GradientNoiseParameters>().timeMs;
}

void ColdWaterPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    if (key.id != LoopTime)
        return;
    auto p = block.get<GradientNoiseParameters>();
    p.timeMs = quint32(std::clamp<qint64>(toMilliseconds(value, 30000), 30000, 120000));
    block.set(p);
}

void ColdWaterPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    doSetValue(block, {LoopTime, 0}, qint64(random.uniform(91)) * 1000 + 30000);
}

// Aurora: the user's colours alternate with black in the list.

QString AuroraPresetTemplate::displayName()
{
    return QCoreApplication::translate("AuroraPresetTemplate", "Aurora");
}

QStringList AuroraPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Nature"), QT_TRANSLATE_NOOP("PresetTemplates", "Space"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Vertical")});
}

void AuroraPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<AuroraParameters>();
    const RGBData black = makeColour(0, 0, 0);
    p.colours = colourListOf({black, makeColour(0, 193, 0), black, makeColour(0, 81, 255), black, makeColour(117, 0, 77), black});
    p.timeFlag = true;
    p.loopTimeMs = 60000;
    p.countX = 8;
    p.countY = 2;
    p.gradientColours = 0;
    p.pointCount = 8;
    p.jitter = 0x10000;
    p.weightVariation = 0x8000;
    p.oscillate = 1;
    p.oscillations = 4;
    p.seed = 28313;
    block.set(p);
}

QVariant AuroraPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<AuroraParameters>();
    switch (key.id) {
    case Colour:
        return key.index < 3 ? patternsColourAt(p.colours, 2 * key.index + 1) : QVariant();
    case ColourCount:
        return 3;
    case LoopTime:
        return p.loopTimeMs;
    default:
        return {};
    }
}

void AuroraPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<AuroraParameters>();
    switch (key.id) {
    case Colour: {
        const int entry = 2 * key.index + 1;
        if (key.index >= 3 || entry >= p.colours.size())
            return;
        p.colours[entry] = toColour(value);
        break;
    }
    case LoopTime:
        p.loopTimeMs = quint32(std::clamp<qint64>(toMilliseconds(value, 0), 0, 0xFFFFFFFFLL));
        break;
    default:
        return;
    }
    block.set(p);
}

void AuroraPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    const QVector<RGBData> colours = schemeColours(3);
    for (int i = 0; i < 3; ++i)
        doSetValue(block, {Colour, quint16(i)}, fromColour(colours[i]));
    doSetValue(block, {LoopTime, 0}, qint64(random.uniform(111)) * 1000 + 10000);
}

// Barcode.

QString BarcodePresetTemplate::displayName()
{
    return QCoreApplication::translate("BarcodePresetTemplate", "Barcode");
}

QStringList BarcodePresetTemplate::tags()
{
    return translatedTags(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"), QT_TRANSLATE_NOOP("PresetTemplates", "Linear")});
}

void BarcodePresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<AuroraParameters>();
    const RGBData black = makeColour(0, 0, 0), white = makeColour(255, 255, 255);
    p.colours = colourListOf({black, black, black, white, white});
    p.timeFlag = true;
    p.loopTimeMs = 60000;
    p.countX = 10;
    p.countY = 1;
    p.gradientColours = 1;
    p.pointCount = 32;
    p.jitter = 0x10000;
    p.weightVariation = 0x10000;
    p.oscillate = 1;
    p.oscillations = 16;
    p.seed = 1;
    block.set(p);
}

QVariant BarcodePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<AuroraParameters>();
    switch (key.id) {
    case Colour:
        return patternsColourAt(p.colours, 3);
    case ColourCount:
        return 1;
    case Speed:
        return (120000.0 - double(p.loopTimeMs)) / 100000.0;
    case Orientation:
        return p.countX < 2 ? 1 : 2;
    default:
        return {};
    }
}

void BarcodePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<AuroraParameters>();
    switch (key.id) {
    case Colour: {
        const RGBData colour = toColour(value);
        for (int entry : {3, 4})
            if (entry < p.colours.size())
                p.colours[entry] = colour;
        break;
    }
    case Speed:
        p.loopTimeMs = truncatedU32(120000.0 - clampFinite(toDouble(value), 0.05, 1.0) * 100000.0);
        break;
    case Orientation:
        if (toOrientation(value) == 2) {
            p.countX = 10;
            p.countY = 1;
        } else {
            p.countX = 1;
            p.countY = 10;
        }
        break;
    default:
        return;
    }
    block.set(p);
}

void BarcodePresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    doSetValue(block, {Colour, 0}, fromColour(schemeColours(1).value(0)));
    doSetValue(block, {Speed, 0}, (random.uniform(20) + 1) / 20.0);
    doSetValue(block, {Orientation, 0}, random.uniform(2) == 1 ? 2 : 1);
}

} // namespace PresetTemplates
