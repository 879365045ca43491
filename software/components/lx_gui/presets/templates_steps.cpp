/*
 * Implements presets that translate between generic property keys and the typed parameter records
 * inside a ContentParameters block. Each edit reads the record, changes it and stores it back, so
 * a local copy goes stale as soon as another setter has run. Brimstone and Chase derive their
 * properties from the block alone. Colour Sample and the colour sequences also keep a step time
 * and a fade fraction as members, because their blocks store only total and fade milliseconds;
 * doLoad derives both, and later edits rely on them. Randomising mostly goes through the same
 * setters as a user's edit, so the same limits apply.
 */
#include "lx_gui/presets/templates_steps.h"

#include "lx_gui/presets/preset_random.h"

#include "lx_engine/programming/chase_presets.h"
#include "lx_engine/programming/presets/compact_presets.h"
#include "lx_objects/programming/colour_gradient.h"
#include "lx_objects/programming/content_records.h"
#include "tarnix_core/util/colour.h"

#include <QCoreApplication>

#include <array>

namespace PresetTemplates {

namespace {

// The row index is the value of the Style property, so reordering the rows would change what a
// given style number selects.
const FlickerStyles STEPS_BRIMSTONE_STYLES{{
    {600000, {33, 128, 106, 51}},
    {240000, {87, 55, 119, 77}},
    {45000, {154, 112, 89, 65}},
}};

} // namespace

// Brimstone.

QString BrimstonePresetTemplate::displayName()
{
    return QCoreApplication::translate("BrimstonePresetTemplate", "Brimstone");
}

QStringList BrimstonePresetTemplate::tags()
{
    // QT_TRANSLATE_NOOP only marks the strings for extraction under the "PresetTemplates" context;
    // the translation itself happens at run time.
    return translatedTags(
        {QT_TRANSLATE_NOOP("PresetTemplates", "Fire"), QT_TRANSLATE_NOOP("PresetTemplates", "Nature"),
         QT_TRANSLATE_NOOP("PresetTemplates", "Noisy"), QT_TRANSLATE_NOOP("PresetTemplates", "Organic")});
}

void BrimstonePresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<FlickerParameters>();
    // Points left over from an earlier gradient would otherwise mix with the four set below, which
    // run from black through dark red and red to orange.
    p.gradient.clear();
    p.gradient.setPoint(0x22D0, makeColour(0, 0, 0));
    p.gradient.setPoint(0x65E2, makeColour(60, 5, 0));
    p.gradient.setPoint(0xA9B9, makeColour(255, 0, 0));
    p.gradient.setPoint(0xEFDE, makeColour(255, 125, 0));
    p.seed = 23527;
    p.option = 0;
    p.regenerate = 0;
    block.set(p);
    // Has to follow block.set(p): the setter reads the block afresh, and storing the older p after
    // it would overwrite the style.
    doSetValue(block, {Style, 0}, 0);
}

QVariant BrimstonePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    if (key.id != Style)
        return {};
    // The style is worked out by matching the current parameters against the table; a negative
    // result means no row matches and is reported as an invalid QVariant.
    const int style = flickerStyleOf(STEPS_BRIMSTONE_STYLES, block.get<FlickerParameters>());
    return style < 0 ? QVariant() : QVariant(style);
}

void BrimstonePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    if (key.id != Style)
        return;
    auto p = block.get<FlickerParameters>();
    // The block is written only if the helper reports success, so a rejected value leaves it
    // untouched.
    if (setFlickerStyle(STEPS_BRIMSTONE_STYLES, p, value))
        block.set(p);
}

void BrimstonePresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    // The current parameters are passed in along with the table, so the choice can take the
    // present style into account.
    doSetValue(block, {Style, 0}, randomFlickerStyle(STEPS_BRIMSTONE_STYLES, block.get<FlickerParameters>(), random));
}

QIcon BrimstonePresetTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(CompactPreviews::flicker(block.get<FlickerParameters>(), size));
}

// Chase: colour index 0 is the block's second colour.

QString ChasePresetTemplate::displayName()
{
    return QCoreApplication::translate("ChasePresetTemplate", "Chase");
}

QStringList ChasePresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Wave")});
}

void ChasePresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<ChaseParameters>();
    // Colour index 0 reads colourA, so these defaults show yellow as the first colour and red as
    // the second.
    p.colourB = makeColour(255, 0, 0);
    p.colourA = makeColour(255, 255, 0);
    p.loopTimeMs = 10000;
    p.groupSize = 1;
    p.spreadSteps = 1;
    p.timeFlag = true;
    p.phaseSpread = 1;
    p.style = 1;
    p.reverse = 0;
    p.option = 0;
    p.densityPercent = 100;
    p.phase = 0;
    block.set(p);
}

QVariant ChasePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<ChaseParameters>();
    switch (key.id) {
    case Colour:
        return fromColour(key.index == 0 ? p.colourA : p.colourB);
    case ColourCount:
        // Fixed by the record's two colour fields; the setter has no case for it, so an attempt to
        // change the count is ignored.
        return 2;
    case LoopTime:
        return p.loopTimeMs;
    case Density:
        return p.densityPercent / 100.0;
    case Direction:
        return p.reverse != 0 ? 1 : 0;
    default:
        return {};
    }
}

void ChasePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<ChaseParameters>();
    switch (key.id) {
    case Colour:
        (key.index == 0 ? p.colourA : p.colourB) = toColour(value);
        break;
    case LoopTime:
        // Clamping in 64 bits before the cast keeps negative or oversized times from wrapping; a
        // negative time becomes 0.
        p.loopTimeMs = quint32(std::clamp<qint64>(toMilliseconds(value, 0), 0, 0xFFFFFFFFLL));
        break;
    case Density:
        // The property is a fraction and the field a whole percentage, so 0.5 is stored as 50. The
        // upper limit is that of the 16-bit field, not 100%.
        p.densityPercent = quint16(truncated(toDouble(value) * 100.0, 0, 0xFFFF));
        break;
    case Direction:
        p.reverse = toInteger(value) != 0 ? 1 : 0;
        break;
    default:
        // Returns before the store below, so an unknown key leaves the block as it was.
        return;
    }
    block.set(p);
}

void ChasePresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    // The colour pair comes from a seed of its own, independent of the generator used for the
    // other properties.
    const auto [first, second] = randomColourPair(Randomiser::freshSeed());
    doSetValue(block, {Colour, 0}, fromColour(first));
    doSetValue(block, {Colour, 1}, fromColour(second));
    // A draw of 0 gives 1000 ms and a draw of 29 gives 30000 ms; the offset rules out a
    // zero-length loop.
    doSetValue(block, {LoopTime, 0}, qint64(random.uniform(30)) * 1000 + 1000);
    doSetValue(block, {Density, 0}, (random.uniform(100) + 1) / 100.0);
    doSetValue(block, {Direction, 0}, int(random.uniform(2)));
}

QIcon ChasePresetTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    // The preview function takes a timeline element, so the block is wrapped in a temporary one.
    TimelineEl content;
    content.parameters = block;
    return iconOf(chasePresetPreview(content, size.width(), size.height()));
}

// Colour Sample: the samples after the first derive from it and the seed.

QString ColourSamplePresetTemplate::displayName()
{
    return QCoreApplication::translate("ColourSamplePresetTemplate", "Colour Sample");
}

QStringList ColourSamplePresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

bool ColourSamplePresetTemplate::doLoad(const ContentParameters &block)
{
    const auto p = block.get<ColourSampleParameters>();
    // With the defaults this is 40000 / 20 = 2000 ms. The fraction on the next line divides by it,
    // so the order matters.
    m_stepTime = ratio(double(p.timeMs), double(p.colourCount));
    m_fraction = ratio(double(p.fadeMs), m_stepTime);
    return true;
}

// Writes the block only; m_stepTime and m_fraction describe the new values once doLoad has run on
// it.
void ColourSamplePresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<ColourSampleParameters>();
    p.timeFlag = true;
    p.fadeMs = 0;
    p.spreadDirection = 0;
    p.timeMs = 40000;
    p.seed = 14375;
    p.phaseSpread = 0;
    p.groupSize = 1;
    p.spreadSteps = 1;
    p.colourCount = 20;
    p.colours.resize(1);
    p.colours[0] = makeColour(23, 131, 255);
    // Seed, count and first colour must be set by now, since the other samples are derived from
    // them.
    p.regenerate();
    block.set(p);
}

QVariant ColourSamplePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<ColourSampleParameters>();
    switch (key.id) {
    case Colour:
        // The key's index is not consulted, because only the first sample can be chosen by the
        // user.
        return p.colours.isEmpty() ? QVariant() : fromColour(p.colours[0]);
    case Count:
        return int(p.colourCount);
    case StepTime:
        return m_stepTime;
    case FadeFraction:
        return m_fraction;
    default:
        return {};
    }
}

void ColourSamplePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<ColourSampleParameters>();
    switch (key.id) {
    case Colour:
        if (p.colours.isEmpty())
            p.colours.resize(1);
        p.colours[0] = toColour(value);
        p.regenerate();
        break;
    case Count:
        p.colourCount = quint16(std::clamp<qint64>(toInteger(value), 3, 40));
        p.regenerate();
        // The step time is held and the total follows: 10 colours at 2000 ms give 20000 ms. The
        // fade depends on the step alone, so it stays as it is.
        p.timeMs = truncatedU32(p.colourCount * m_stepTime);
        break;
    case StepTime:
        m_stepTime = double(std::clamp<qint64>(toMilliseconds(value, 0), 1000, 60000));
        p.timeMs = truncatedU32(p.colours.size() * m_stepTime);
        // Keeps the fade at the same share of the new step: a fraction of 0.5 at 3000 ms gives
        // 1500 ms.
        p.fadeMs = truncatedI32(m_fraction * m_stepTime);
        break;
    case FadeFraction:
        m_fraction = clampFinite(toDouble(value), 0.0, 1.0);
        p.fadeMs = truncatedI32(m_fraction * m_stepTime);
        break;
    default:
        return;
    }
    block.set(p);
}

void ColourSamplePresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    // Adding 3 lines the draw up with the setter's lower limit; a draw of 37 reaches its upper
    // limit of 40.
    doSetValue(block, {Count, 0}, int(random.uniform(38)) + 3);
    quint8 red = 0, green = 0, blue = 0;
    // The mask keeps the hue within 16 bits, so a product of 65536 would wrap to 0.
    Tarnix::hsvToRgb(quint32(random.real() * 65536.0) & 0xFFFF, 0x10000, 0x10000, red, green, blue);
    doSetValue(block, {Colour, 0}, fromColour(makeColour(red, green, blue)));
    doSetValue(block, {StepTime, 0}, qint64(random.uniform(60)) * 1000 + 1000);
    // Comes after the step time, so the fade in milliseconds is computed from the new step.
    doSetValue(block, {FadeFraction, 0}, random.fadeFraction());
}

QIcon ColourSamplePresetTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(CompactPreviews::colourSample(block.get<ColourSampleParameters>(), size));
}

// The colour sequences of type 6.

bool ColourSequenceTemplate::doLoad(const ContentParameters &block)
{
    const auto p = block.get<ColourSequenceParameters>();
    // Later colour and count edits go through this memory, so it must be filled from the same
    // block first.
    m_memory.load(p.colours);
    m_stepTime = ratio(double(p.loopTimeMs), double(p.colours.size()));
    m_fraction = ratio(double(p.fadeMs), m_stepTime);
    return true;
}

// Shared by both sequence presets, which differ only in loop, fade and spread mode; the four
// colours are common to them.
void ColourSequenceTemplate::writeSequenceDefaults(ContentParameters &block, quint32 loopMs, qint32 fadeMs,
                                                   quint32 spreadMode)
{
    auto p = block.get<ColourSequenceParameters>();
    p.colours = colourListOf({makeColour(190, 229, 255), makeColour(175, 87, 255), makeColour(103, 253, 255),
                              makeColour(255, 66, 97)});
    p.timeFlag = true;
    p.loopTimeMs = loopMs;
    p.fadeMs = fadeMs;
    p.phaseSpread = spreadMode;
    p.groupSize = 1;
    p.spreadSteps = 1;
    p.spreadDirection = 0;
    p.playMode = 0;
    block.set(p);
}

QVariant ColourSequenceTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<ColourSequenceParameters>();
    switch (key.id) {
    case Colour:
        // An index past the current list gives an invalid QVariant instead of an out-of-range
        // read.
        return key.index < p.colours.size() ? fromColour(p.colours[key.index]) : QVariant();
    case ColourCount:
        return uint(p.colours.size());
    case StepTime:
        return m_stepTime;
    case FadeFraction:
        return m_fraction;
    default:
        return {};
    }
}

void ColourSequenceTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<ColourSequenceParameters>();
    switch (key.id) {
    case Colour:
        // A subclass decides through colourBeyondCountKept() whether a colour past the current
        // count is accepted; if not, neither the memory nor the block changes.
        if (key.index >= p.colours.size() && !colourBeyondCountKept())
            return;
        m_memory.setColour(p.colours, key.index, toColour(value));
        break;
    case ColourCount: {
        const int n = int(std::clamp<qint64>(toInteger(value), 3, 10));
        // The resize goes through the memory rather than straight to the list, so the memory stays
        // involved when the count shrinks and grows.
        m_memory.resize(p.colours, n);
        // Going from 4 to 6 colours at 2000 ms per step lengthens the loop from 8000 to 12000 ms,
        // and each colour keeps its time.
        p.loopTimeMs = truncatedU32(n * m_stepTime);
        break;
    }
    case StepTime:
        m_stepTime = double(std::clamp<qint64>(toMilliseconds(value, 0), 100, 10000));
        p.loopTimeMs = truncatedU32(p.colours.size() * m_stepTime);
        // With 4 colours and a fraction of 0.125, a new step of 1000 ms gives a 4000 ms loop and a
        // 125 ms fade.
        p.fadeMs = truncatedI32(m_fraction * m_stepTime);
        break;
    case FadeFraction:
        m_fraction = clampFinite(toDouble(value), 0.0, 1.0);
        p.fadeMs = truncatedI32(m_fraction * m_stepTime);
        break;
    default:
        return;
    }
    block.set(p);
}

// Changes the count first, then the colours, step and fade, because each later stage uses the
// result of an earlier one. The flag selects whether the memory is replaced as a whole or set
// colour by colour.
void ColourSequenceTemplate::randomiseSequence(ContentParameters &block, bool replaceMemory)
{
    Randomiser random;
    doSetValue(block, {ColourCount, 0}, int(random.uniform(8)) + 3);
    // Read only after the count was set, so the number of colours requested below is the new one.
    auto p = block.get<ColourSequenceParameters>();
    const QVector<RGBData> colours = schemeColours(quint32(p.colours.size()));
    if (replaceMemory) {
        m_memory.replace(p.colours, colours);
    } else {
        // Only indices within the new count are set here, one by one.
        for (int i = 0; i < colours.size(); ++i)
            m_memory.setColour(p.colours, i, colours[i]);
    }
    // Must come before the next two setters, which read the block again; storing p after them
    // would undo their changes.
    block.set(p);
    doSetValue(block, {StepTime, 0}, qint64(random.uniform(10)) * 1000 + 1000);
    doSetValue(block, {FadeFraction, 0}, random.fadeFraction());
}

QIcon ColourSequenceTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(CompactPreviews::colourSequence(block.get<ColourSequenceParameters>(), size));
}

QString ColourSequenceChasePresetTemplate::displayName()
{
    return QCoreApplication::translate("ColourSequenceChasePresetTemplate", "Colour Sequence Chase");
}

QStringList ColourSequenceChasePresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

void ColourSequenceChasePresetTemplate::writeDefaults(ContentParameters &block)
{
    // Four colours over 32000 ms make an 8000 ms step with no fade; the final 1 is the spread
    // mode, where the plain sequence uses 0.
    writeSequenceDefaults(block, 32000, 0, 1);
}

void ColourSequenceChasePresetTemplate::doRandomise(ContentParameters &block)
{
    randomiseSequence(block, false);
}

QString ColourSequencePresetTemplate::displayName()
{
    return QCoreApplication::translate("ColourSequencePresetTemplate", "Colour Sequence");
}

QStringList ColourSequencePresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

void ColourSequencePresetTemplate::writeDefaults(ContentParameters &block)
{
    // The step is 8000 / 4 = 2000 ms, so a 250 ms fade loads as a fraction of 0.125.
    writeSequenceDefaults(block, 8000, 250, 0);
}

void ColourSequencePresetTemplate::doRandomise(ContentParameters &block)
{
    randomiseSequence(block, true);
}

} // namespace PresetTemplates
