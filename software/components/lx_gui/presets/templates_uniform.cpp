/*
 * Implements six simple presets: two chases on a colour pair, two solid colours, a strobe and a
 * shimmer. Each one maps property keys onto a record that is copied out of the ContentParameters
 * block, changed and stored again, and unknown keys return before the store. Most randomisers go
 * through doSetValue, so random values obey the same limits as entered ones. Strobe alone keeps
 * state in the object, an on fraction that doLoad derives from the block and that later edits rely
 * on.
 */
#include "lx_gui/presets/templates_uniform.h"

#include "lx_gui/presets/preset_random.h"

#include "lx_engine/programming/chase_presets.h"
#include "lx_engine/programming/presets/compact_presets.h"
#include "lx_objects/programming/colour_gradient.h"
#include "lx_objects/programming/content_records.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace PresetTemplates {

namespace {

// A time entered as milliseconds; what cannot be read counts as 0.
quint32 uniformLoopMs(const QVariant &value)
{
    // Clamped in 64 bits before the cast, so a negative time becomes 0 and a too large one the
    // field's maximum instead of wrapping.
    return quint32(std::clamp<qint64>(toMilliseconds(value, 0), 0, 0xFFFFFFFFLL));
}

// The two-colour chases' preview reads the whole element.
QIcon uniformChasePreview(const ContentParameters &block, QSize size)
{
    // Only the parameters are filled in; the rest of the temporary element keeps its initial
    // values.
    TimelineEl content;
    content.parameters = block;
    return iconOf(chasePresetPreview(content, size.width(), size.height()));
}

// Oscillate's styles, by option number, as effect shapes.
constexpr std::array<quint16, 4> UNIFORM_OSCILLATE_SHAPES{1, 3, 4, 5};

// Defaults shared by White and Single Colour besides the colour.
void uniformSolidDefaults(SolidColourParameters &p)
{
    // Leaves p.colour alone, so each caller must set it before storing the record.
    p.timeFlag = true;
    p.timeMs = 1000;
    p.shape = 0;
    p.level = 128;
    p.secondLevel = 128;
    p.phaseSpread = 0;
    p.spreadDirection = 0;
    p.groupSize = 1;
    p.spreadSteps = 1;
}

// value clamped to lo..1, where lo itself and NaN also give lo.
double uniformFraction(const QVariant &value, double lo)
{
    const double v = toDouble(value);
    // With lo at 0.1, 0.05 gives 0.1, 0.5 stays and 3 gives 1. NaN makes both comparisons false,
    // which is how it reaches lo. As callers pass a positive lo, the result can be used as a
    // divisor.
    return v > 1.0 ? 1.0 : (v > lo ? v : lo);
}

} // namespace

// Oscillate: colour index 0 is the block's second colour.

QString OscillatePresetTemplate::displayName()
{
    return QCoreApplication::translate("OscillatePresetTemplate", "Oscillate");
}

QStringList OscillatePresetTemplate::tags()
{
    // The macro only marks the strings for extraction and leaves them as plain literals;
    // translatedTags receives the untranslated texts.
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

void OscillatePresetTemplate::writeDefaults(ContentParameters &block)
{
    // Begins with the stored record, so fields not assigned below survive.
    auto p = block.get<ChaseParameters>();
    p.colourB = makeColour(255, 0, 0);
    p.colourA = makeColour(255, 255, 0);
    p.loopTimeMs = 4000;
    p.groupSize = 1;
    p.spreadSteps = 1;
    p.timeFlag = true;
    p.phaseSpread = 0;
    // Stored as an effect shape, not an option number; shape 1 is what doValue reports as style 0.
    p.style = 1;
    p.reverse = 0;
    p.option = 0;
    p.densityPercent = 100;
    p.phase = 0;
    block.set(p);
}

QVariant OscillatePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<ChaseParameters>();
    switch (key.id) {
    case Colour:
        return fromColour(key.index == 0 ? p.colourA : p.colourB);
    case ColourCount:
        return 2;
    case LoopTime:
        return p.loopTimeMs;
    case Style: {
        // Looks the stored shape up in reverse: shape 4 stands at position 2, so the user sees
        // style 2. A shape that is not in the table gives an invalid QVariant.
        const auto it = std::find(UNIFORM_OSCILLATE_SHAPES.begin(), UNIFORM_OSCILLATE_SHAPES.end(), p.style);
        return it == UNIFORM_OSCILLATE_SHAPES.end() ? QVariant()
                                                    : QVariant(int(it - UNIFORM_OSCILLATE_SHAPES.begin()));
    }
    default:
        return {};
    }
}

void OscillatePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<ChaseParameters>();
    switch (key.id) {
    case Colour:
        (key.index == 0 ? p.colourA : p.colourB) = toColour(value);
        break;
    case LoopTime:
        p.loopTimeMs = uniformLoopMs(value);
        break;
    case Style: {
        bool ok = false;
        // The flag tells unreadable input from a real 0, which would otherwise select the first
        // style. Bad or out-of-range input returns before the block is written.
        const int style = value.toInt(&ok);
        if (!ok || style < 0 || style >= int(UNIFORM_OSCILLATE_SHAPES.size()))
            return;
        // The option number is an index into the table, so option 1 stores shape 3. Reordering the
        // table would change what each option means.
        p.style = UNIFORM_OSCILLATE_SHAPES[size_t(style)];
        break;
    }
    default:
        return;
    }
    block.set(p);
}

void OscillatePresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    const auto [first, second] = randomColourPair(Randomiser::freshSeed());
    // Every doSetValue call reads the block anew and stores it, so these steps build on each other
    // without a local record.
    doSetValue(block, {Colour, 0}, fromColour(first));
    doSetValue(block, {Colour, 1}, fromColour(second));
    // Gives whole seconds from 1000 to 10000 ms.
    doSetValue(block, {LoopTime, 0}, qint64(random.uniform(10)) * 1000 + 1000);
    // The fifth draw keeps the style.
    doSetValue(block, {Style, 0}, int(random.uniform(5)));
}

QIcon OscillatePresetTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return uniformChasePreview(block, size);
}

// Single Chase: colour index 0 is the block's second colour.

QString SingleChasePresetTemplate::displayName()
{
    return QCoreApplication::translate("SingleChasePresetTemplate", "Single Chase");
}

QStringList SingleChasePresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

void SingleChasePresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<SingleChaseParameters>();
    p.colourB = makeColour(255, 255, 255);
    p.colourA = makeColour(0, 0, 255);
    p.timeFlag = true;
    p.loopTimeMs = 10000;
    p.groupSize = 1;
    p.spreadSteps = 1;
    p.style = 1;
    p.reverse = 0;
    p.phase = 0;
    p.option = 0;
    p.densityPercent = 100;
    // No property key reaches this field, so it keeps this value until defaults are written again.
    p.valueB = 100;
    block.set(p);
}

QVariant SingleChasePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<SingleChaseParameters>();
    switch (key.id) {
    case Colour:
        return fromColour(key.index == 0 ? p.colourA : p.colourB);
    case ColourCount:
        return 2;
    case LoopTime:
        return p.loopTimeMs;
    case Density:
        return p.densityPercent / 100.0;
    case Direction:
        // Any nonzero value reads as 1, in line with the setter, which stores only 0 or 1.
        return p.reverse != 0 ? 1 : 0;
    default:
        return {};
    }
}

void SingleChasePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<SingleChaseParameters>();
    switch (key.id) {
    case Colour:
        (key.index == 0 ? p.colourA : p.colourB) = toColour(value);
        break;
    case LoopTime:
        p.loopTimeMs = uniformLoopMs(value);
        break;
    case Density:
        // The lower bound of 0.01 keeps the stored percentage at 1 or more: an input of 0.001 is
        // stored as 1, and 0.5 as 50.
        p.densityPercent = quint16(truncated(clampFinite(toDouble(value), 0.01, 1.0) * 100.0, 0, 100));
        break;
    case Direction:
        p.reverse = toInteger(value) != 0 ? 1 : 0;
        break;
    default:
        return;
    }
    block.set(p);
}

void SingleChasePresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    const auto [first, second] = randomColourPair(Randomiser::freshSeed());
    doSetValue(block, {Colour, 0}, fromColour(first));
    doSetValue(block, {Colour, 1}, fromColour(second));
    // Whole seconds from 1000 to 30000 ms, well inside what the setter accepts.
    doSetValue(block, {LoopTime, 0}, qint64(random.uniform(30)) * 1000 + 1000);
    // Draws 0 to 90 give 0.10 to 1.00, a narrower range than the 0.01 the setter allows.
    doSetValue(block, {Density, 0}, (random.uniform(91) + 10) / 100.0);
    doSetValue(block, {Direction, 0}, int(random.uniform(2)));
}

QIcon SingleChasePresetTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return uniformChasePreview(block, size);
}

// Single Colour.

QString SingleColourPresetTemplate::displayName()
{
    return QCoreApplication::translate("SingleColourPresetTemplate", "Single Colour");
}

QStringList SingleColourPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Static"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

void SingleColourPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<SolidColourParameters>();
    p.colour = makeColour(255, 0, 0);
    uniformSolidDefaults(p);
    block.set(p);
}

QVariant SingleColourPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    switch (key.id) {
    case Colour:
        // The index is ignored, as the record holds a single colour.
        return fromColour(block.get<SolidColourParameters>().colour);
    case ColourCount:
        return 1;
    default:
        return {};
    }
}

void SingleColourPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    // Colour is the only property that can be set, so any other key leaves before the record is
    // even read.
    if (key.id != Colour)
        return;
    auto p = block.get<SolidColourParameters>();
    p.colour = toColour(value);
    block.set(p);
}

void SingleColourPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    // Drawn in separate statements because C++ does not fix the order in which call arguments are
    // evaluated. The value passed on is full, so a random colour is never dark.
    const float saturation = random.singleReal();
    const float hue = random.singleReal();
    doSetValue(block, {Colour, 0}, fromColour(hsvColour(hue, saturation, 1.0f)));
}

QIcon SingleColourPresetTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(CompactPreviews::solidColour(block.get<SolidColourParameters>(), size));
}

// White: the intensity is the grey level, the temperature its own byte.

QString WhitePresetTemplate::displayName()
{
    return QCoreApplication::translate("WhitePresetTemplate", "White");
}

QStringList WhitePresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Static"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

void WhitePresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<SolidColourParameters>();
    // Equal channels make this a grey level that doValue can report through one channel.
    p.colour = makeColour(255, 255, 255);
    uniformSolidDefaults(p);
    block.set(p);
}

QVariant WhitePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const RGBData colour = block.get<SolidColourParameters>().colour;
    switch (key.id) {
    case Intensity:
        // Red stands in for all three channels, since setting the intensity gives them the same
        // level.
        return int(colour.red);
    case Temperature:
        return int(colour.temperature);
    default:
        return {};
    }
}

void WhitePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<SolidColourParameters>();
    switch (key.id) {
    case Intensity: {
        // Keeps the low byte, so 300 becomes 44; the temperature below is clamped instead, and 300
        // becomes 255.
        const quint8 level = quint8(toInteger(value) & 0xFF);
        p.colour.red = p.colour.green = p.colour.blue = level;
        // Adds the bits that go with the three colour channels and leaves the temperature bit as
        // it was.
        p.colour.mask |= 0x07;
        break;
    }
    case Temperature:
        p.colour.temperature = quint8(std::clamp<qint64>(toInteger(value), 0, 255));
        // Marks the temperature as set without touching the colour bits.
        p.colour.mask |= 0x10;
        break;
    default:
        return;
    }
    block.set(p);
}

void WhitePresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    // Separate statements fix the order of the draws, which a single call with four arguments
    // would not.
    const quint8 blue = quint8(random.uniform(256));
    const quint8 green = quint8(random.uniform(256));
    const quint8 red = quint8(random.uniform(256));
    const quint8 temperature = quint8(random.uniform(256));
    auto p = block.get<SolidColourParameters>();
    p.colour.red = red;
    p.colour.green = green;
    p.colour.blue = blue;
    p.colour.temperature = temperature;
    // Combines the setter's two masks, 0x07 for the channels and 0x10 for the temperature, as all
    // four values are written here.
    p.colour.mask |= 0x17;
    block.set(p);
}

QIcon WhitePresetTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(CompactPreviews::white(block.get<SolidColourParameters>(), size));
}

// Strobe: the on time follows the rate at the kept fraction.

QString StrobePresetTemplate::displayName()
{
    return QCoreApplication::translate("StrobePresetTemplate", "Strobe");
}

QStringList StrobePresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Uniform")});
}

bool StrobePresetTemplate::doLoad(const ContentParameters &block)
{
    const auto p = block.get<StrobeParameters>();
    // Recovers the fraction from the stored times, so 100 ms of 1000 ms gives 0.1. Without it, the
    // next change of rate would be scaled by a fraction from elsewhere.
    m_onFraction = ratio(double(p.onTimeMs), double(p.cycleMs));
    return true;
}

void StrobePresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<StrobeParameters>();
    p.colour = makeColour(255, 255, 255);
    // These two times correspond to a fraction of 0.1, the lowest the setter accepts. The kept
    // fraction itself is not written here; doLoad derives it.
    p.cycleMs = 1000;
    p.onTimeMs = 100;
    p.option = 0;
    block.set(p);
}

QVariant StrobePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<StrobeParameters>();
    switch (key.id) {
    case Colour:
        return fromColour(p.colour);
    case ColourCount:
        return 1;
    case LoopTime:
        return int(p.cycleMs);
    case Density:
        // Returns the kept fraction rather than dividing the stored times, which are whole
        // milliseconds. At 0.1 a 15 ms cycle stores 1 ms, and dividing would report about 0.067.
        return m_onFraction;
    default:
        return {};
    }
}

// A change of rate or fraction recomputes the on time from both: 4000 ms at 0.25 stores 1000 ms.
// Because only the low 16 bits are kept, a product of 100000 is stored as 34464.
void StrobePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<StrobeParameters>();
    switch (key.id) {
    case Colour:
        p.colour = toColour(value);
        // Stored at once and left, so a new colour does not recompute the on time.
        block.set(p);
        return;
    case LoopTime:
        // The field is signed, so the clamp uses the signed 32-bit limits before narrowing.
        p.cycleMs = qint32(std::clamp<qint64>(toMilliseconds(value, 0), -0x80000000LL, 0x7FFFFFFFLL));
        break;
    case Density:
        // Updates the object as well as the block, so that later rate changes keep this fraction.
        m_onFraction = uniformFraction(value, 0.1);
        break;
    default:
        return;
    }
    // The stored on time is 16 bits wide in effect: its low half is kept.
    p.onTimeMs = qint32(
        quint16(quint64(truncated(double(p.cycleMs) * m_onFraction, -0x80000000LL, 0x7FFFFFFFLL)) & 0xFFFF));
    block.set(p);
}

void StrobePresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    doSetValue(block, {Colour, 0}, fromColour(hsvColour(random.singleReal(), 1.0f, 1.0f)));
    // The on time is first computed with the old fraction; the density call that follows reads
    // this cycle back and computes it again. Using doSetValue also keeps m_onFraction in step with
    // the block.
    doSetValue(block, {LoopTime, 0}, qint64(random.uniform(10)) * 1000 + 1000);
    // Gives 0.1 to 1.0 in tenths, so no draw falls below the setter's floor.
    doSetValue(block, {Density, 0}, (random.uniform(10) + 1) / 10.0);
}

QIcon StrobePresetTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    return iconOf(CompactPreviews::strobe(block.get<StrobeParameters>(), size));
}

// Shimmer: colour index 0 is the block's first colour.

QString ShimmerPresetTemplate::displayName()
{
    return QCoreApplication::translate("ShimmerPresetTemplate", "Shimmer");
}

QStringList ShimmerPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Noisy"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Organic"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

void ShimmerPresetTemplate::writeDefaults(ContentParameters &block)
{
    auto p = block.get<ShimmerParameters>();
    p.colourA = makeColour(0, 0, 0);
    p.colourB = makeColour(255, 235, 185);
    // Read back as a speed of 500 / 10000 = 0.05.
    p.speedMs = 10000;
    // Roughly 0.3 on the scale where 65536 is full density.
    p.density = 19660;
    block.set(p);
}

QVariant ShimmerPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<ShimmerParameters>();
    switch (key.id) {
    case Colour:
        return fromColour(key.index == 0 ? p.colourA : p.colourB);
    case ColourCount:
        return 2;
    case Speed:
        // Speed is the inverse of the stored time. The cast makes a negative stored value read as
        // a large unsigned one, so the result is a tiny speed instead of a negative one.
        return ratio(500.0, double(quint32(p.speedMs)));
    case Density:
        return p.density / 65536.0;
    default:
        return {};
    }
}

void ShimmerPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<ShimmerParameters>();
    switch (key.id) {
    case Colour:
        (key.index == 0 ? p.colourA : p.colourB) = toColour(value);
        break;
    case Speed:
        // Speed 1 stores 500 ms and 0.5 stores 1000 ms. The floor of 0.01 prevents a division by
        // zero and limits the time to 50000 ms.
        p.speedMs = qint32(truncated(500.0 / uniformFraction(value, 0.01), 0, 0x7FFFFFFF));
        break;
    case Density:
        // A density of 0.5 is stored as 32768. Full density is 65536, one more than 16 bits can
        // hold.
        p.density = quint32(truncated(uniformFraction(value, 0.01) * 65536.0, 0, 65536));
        break;
    default:
        return;
    }
    block.set(p);
}

void ShimmerPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    const auto [first, second] = randomColourPair(Randomiser::freshSeed());
    doSetValue(block, {Colour, 0}, fromColour(first));
    doSetValue(block, {Colour, 1}, fromColour(second));
    // Draws 0 to 19 give 0.05 to 1.00, which means stored times from 10000 down to 500 ms.
    doSetValue(block, {Speed, 0}, (random.uniform(20) + 1) / 20.0);
    doSetValue(block, {Density, 0}, (random.uniform(20) + 1) / 20.0);
}

QIcon ShimmerPresetTemplate::doPreview(const ContentParameters &block, QSize size) const
{
    // The compact preview takes the record itself, so no temporary timeline element is needed as
    // it is for the chases.
    return iconOf(CompactPreviews::shimmer(block.get<ShimmerParameters>(), size));
}

} // namespace PresetTemplates
