/*
 * Implements templates that run a list of colours over a spatial pattern, all storing their
 * settings in AcidSymmetryParameters. Two shared classes do the bulk of the work: one lets the
 * number of colours change and routes edits through a colour memory, the other keeps the number
 * fixed. Concrete templates handle the few properties that differ and pass other keys down to the
 * shared class. The fade is stored in milliseconds but edited as a fraction held in the template,
 * so doLoad has to fill that fraction before loop or count edits can rescale the fade. Randomising
 * goes largely through doSetValue, which keeps the stored fade in step.
 */
#include "lx_gui/presets/templates_sequences.h"

#include "lx_gui/presets/preset_random.h"

#include "lx_engine/programming/spatial_pattern.h"
#include "lx_objects/programming/colour_gradient.h"
#include "lx_objects/programming/content_records.h"

#include <QCoreApplication>

namespace PresetTemplates {

namespace {

// The order matters, since a colour's place in the list is its property index. The length matters
// too: the default fades of Halo and Wipe are read against four colours.
QVector<RGBData> sequencesDefaultColours()
{
    return colourListOf({makeColour(190, 229, 255), makeColour(175, 87, 255), makeColour(103, 253, 255),
                         makeColour(255, 66, 97)});
}

// Writes the timing and contour fields but not the colours, which the caller sets itself.
// Revolution reads the upper 16 bits of paramC as a whole repeat count, so a repeatCount of
// 0x10000 stands for one repeat there.
void sequencesWritePattern(AcidSymmetryParameters &p, quint32 loopMs, qint32 fadeMs, quint16 kind,
                           quint16 angle, quint16 twist, quint32 repeatCount)
{
    p.timeFlag = true;
    p.loopTimeMs = loopMs;
    p.phase = 0;
    p.fadeMs = fadeMs;
    p.playMode = 0;
    p.contour.contourKind = kind;
    p.contour.angle = angle;
    p.contour.paramB = twist;
    p.contour.paramC = repeatCount;
    p.contour.paramD = 1;
    p.direction = 0;
}

// Limits the value to what 32 bits hold, so the caller's cast to quint32 cannot wrap. It applies
// no bounds from the template, unlike the loop limits for colour lists.
qint64 sequencesPlainMs(const QVariant &value)
{
    return std::clamp<qint64>(toMilliseconds(value, 0), 0, 0xFFFFFFFFLL);
}

} // namespace

// Colour lists with a memory (Halo and Wipe).

bool PatternColourListTemplate::doLoad(const ContentParameters &block)
{
    // The memory has to start from the block's own colours, because later colour edits and resizes
    // go through it. The base call then works out the fade fraction from the same block.
    m_memory.load(block.get<AcidSymmetryParameters>().colours);
    return PatternSequenceTemplate::doLoad(block);
}

// Changes the block only. The colour memory and the fade fraction are not touched here; doLoad is
// what brings them in line with the new record.
void PatternColourListTemplate::writeListDefaults(ContentParameters &block, quint32 loopMs, qint32 fadeMs,
                                                  quint16 patternKind, quint32 repeatCount)
{
    auto p = block.get<AcidSymmetryParameters>();
    p.colours = sequencesDefaultColours();
    sequencesWritePattern(p, loopMs, fadeMs, patternKind, 0, 0, repeatCount);
    block.set(p);
}

QVariant PatternColourListTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<AcidSymmetryParameters>();
    switch (key.id) {
    case Colour:
        // An index past the end gives an invalid QVariant and not an out-of-range access, which
        // can happen after the list has shrunk.
        return key.index < p.colours.size() ? fromColour(p.colours[key.index]) : QVariant();
    case ColourCount:
        return uint(p.colours.size());
    case LoopTime:
        return p.loopTimeMs;
    case FadeFraction:
        // Returns the remembered fraction, since the stored fade has lost its decimals. With 3
        // colours, 1000 ms and 0.5 the fade is cut to 166 ms, which would come back as 0.498.
        return m_fraction;
    default:
        return {};
    }
}

void PatternColourListTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<AcidSymmetryParameters>();
    // Reads p when called, so it must run after the list, loop or fraction has changed. For 8000
    // ms, 4 colours and 0.25 it gives 2000 * 0.25 = 500 ms.
    const auto fadeFromFraction = [&] {
        p.fadeMs = truncatedI32(ratio(double(p.loopTimeMs), double(p.colours.size())) * m_fraction);
    };
    switch (key.id) {
    case Colour:
        // Passes through the memory and not straight into the list, so the two stay in step. The
        // fade needs no update, as it does not depend on the colours themselves.
        m_memory.setColour(p.colours, key.index, toColour(value));
        break;
    case ColourCount:
        // A count of 2 becomes 3 and 12 becomes 10. More colours make each step shorter, so the
        // fade is worked out again: at 10000 ms and 0.5, going from 4 to 5 colours takes it from
        // 1250 to 1000 ms.
        m_memory.resize(p.colours, int(std::clamp<qint64>(toInteger(value), 3, 10)));
        fadeFromFraction();
        break;
    case LoopTime:
        // The limits come from the template, and the clamp is done in 64 bits before the value is
        // narrowed. The fade then follows the limited loop and not the requested one.
        p.loopTimeMs = quint32(std::clamp(toMilliseconds(value, 0), minimumLoopMs(), maximumLoopMs()));
        fadeFromFraction();
        break;
    case FadeFraction:
        // Holding the fraction between 0 and 1 keeps the fade from outlasting one colour's step.
        m_fraction = clampFinite(toDouble(value), 0.0, 1.0);
        fadeFromFraction();
        break;
    default:
        return;
    }
    block.set(p);
}

// Order matters: the count is set first so that the colour scheme can be made to fit it. The copy
// p is taken after that call and stored before the next one, because each doSetValue works on its
// own copy and a stale p would undo its change.
void PatternColourListTemplate::randomiseList(ContentParameters &block, qint64 loopDraws)
{
    Randomiser random;
    // A draw of 0 gives 3 and a draw of 7 gives 10, the same span that the ColourCount case
    // allows.
    doSetValue(block, {ColourCount, 0}, int(random.uniform(8)) + 3);
    auto p = block.get<AcidSymmetryParameters>();
    m_memory.replace(p.colours, schemeColours(quint32(p.colours.size())));
    block.set(p);
    // Draws whole seconds from 1000 ms up; the LoopTime case may still pull the result inside the
    // template's limits.
    doSetValue(block, {LoopTime, 0}, qint64(random.uniform(quint32(loopDraws))) * 1000 + 1000);
    doSetValue(block, {FadeFraction, 0}, random.fadeFraction());
}

QString ColourSequenceHaloPresetTemplate::displayName()
{
    return QCoreApplication::translate("ColourSequenceHaloPresetTemplate", "Colour Sequence Halo");
}

QStringList ColourSequenceHaloPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Halo")});
}

void ColourSequenceHaloPresetTemplate::writeDefaults(ContentParameters &block)
{
    // Four colours over 5000 ms give a step of 1250 ms, so this fade fills the whole step.
    writeListDefaults(block, 5000, 1250, SpatialPattern::Radial, 0x8000);
}

QVariant ColourSequenceHaloPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    // Direction is shown inverted: a stored 1 reads as 0 and anything else as 1, so the default
    // stored 0 reads as 1.
    if (key.id == Direction)
        return block.get<AcidSymmetryParameters>().direction == 1 ? 0 : 1;
    return PatternColourListTemplate::doValue(block, key);
}

void ColourSequenceHaloPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key,
                                                  const QVariant &value)
{
    if (key.id != Direction)
        return PatternColourListTemplate::doSetValue(block, key, value);
    auto p = block.get<AcidSymmetryParameters>();
    // Inverts in the same sense as doValue, so 0 is stored as 1 and any other number as 0. Both
    // sides must change together.
    p.direction = toInteger(value) == 0 ? 1 : 0;
    block.set(p);
}

void ColourSequenceHaloPresetTemplate::doRandomise(ContentParameters &block)
{
    // Randomises the list, loop and fade first; the direction below is an independent field, so it
    // does not disturb the fade.
    randomiseList(block, 120);
    Randomiser random;
    doSetValue(block, {Direction, 0}, int(random.uniform(2)));
}

QString ColourSequenceWipePresetTemplate::displayName()
{
    return QCoreApplication::translate("ColourSequenceWipePresetTemplate", "Colour Sequence Wipe");
}

QStringList ColourSequenceWipePresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Basic"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Rotatable"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Wipe")});
}

void ColourSequenceWipePresetTemplate::writeDefaults(ContentParameters &block)
{
    // A zero fade means the colours start without blending, until a fade fraction is set.
    writeListDefaults(block, 8000, 0, SpatialPattern::Linear, 0x4000);
}

QVariant ColourSequenceWipePresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    // The pattern turns the other way round from the angle the user sees.
    if (key.id == Angle)
        return 360 - int(block.get<AcidSymmetryParameters>().contour.angle);
    return PatternColourListTemplate::doValue(block, key);
}

void ColourSequenceWipePresetTemplate::doSetValue(ContentParameters &block, PropertyKey key,
                                                  const QVariant &value)
{
    if (key.id != Angle)
        return PatternColourListTemplate::doSetValue(block, key, value);
    auto p = block.get<AcidSymmetryParameters>();
    // Counterpart of the 360 minus stored angle in doValue.
    p.contour.angle = reversedAngle(toInteger(value));
    block.set(p);
}

void ColourSequenceWipePresetTemplate::doRandomise(ContentParameters &block)
{
    randomiseList(block, 20);
    Randomiser random;
    // Passes the angle as the user sees it and leaves the mirroring to doSetValue. Mirroring it
    // here as well would turn it back.
    doSetValue(block, {Angle, 0}, int(random.uniform(8)) * 45);
}

// A fixed number of colours (Dreaming City, Revolution, Show The Way).

void PatternFixedColoursTemplate::writeFixedDefaults(ContentParameters &block,
                                                     std::initializer_list<RGBData> colours, quint32 loopMs,
                                                     qint32 fadeMs, quint16 patternKind, quint16 angle,
                                                     quint16 twist)
{
    // The length of the list given here is what the template keeps, because doSetValue has no case
    // for the colour count. The repeat is fixed at 0x10000 for all callers.
    auto p = block.get<AcidSymmetryParameters>();
    p.colours = colourListOf(colours);
    sequencesWritePattern(p, loopMs, fadeMs, patternKind, angle, twist, 0x10000);
    block.set(p);
}

QVariant PatternFixedColoursTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<AcidSymmetryParameters>();
    switch (key.id) {
    case Colour:
        return key.index < p.colours.size() ? fromColour(p.colours[key.index]) : QVariant();
    case ColourCount:
        // Taken from shownCount() and not from the list, while the Colour case checks the list
        // itself, so a missing colour still reads as invalid.
        return shownCount();
    case LoopTime:
        return p.loopTimeMs;
    case FadeFraction:
        return m_fraction;
    default:
        return {};
    }
}

void PatternFixedColoursTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<AcidSymmetryParameters>();
    const auto fadeFromFraction = [&] {
        // The divisor comes from fadeDivisor, so a template can define a step other than loop time
        // per colour. The integer division drops the remainder before scaling: 10000 ms with a
        // divisor of 3 gives 3333. A divisor of zero or less gives a fade of 0 and avoids dividing
        // by zero.
        const int d = fadeDivisor(p.colours.size());
        p.fadeMs = truncatedI32(double(d > 0 ? p.loopTimeMs / quint32(d) : 0) * m_fraction);
    };
    switch (key.id) {
    case Colour:
        // The list never grows here, so a write past its end leaves the block unchanged.
        if (key.index >= p.colours.size())
            return;
        p.colours[key.index] = toColour(value);
        break;
    case LoopTime:
        // The fade is rescaled from the new loop, which keeps its share of a step the same.
        p.loopTimeMs = quint32(sequencesPlainMs(value));
        fadeFromFraction();
        break;
    case FadeFraction:
        m_fraction = clampFinite(toDouble(value), 0.0, 1.0);
        fadeFromFraction();
        break;
    default:
        return;
    }
    block.set(p);
}

QString DreamingCityPresetTemplate::displayName()
{
    return QCoreApplication::translate("DreamingCityPresetTemplate", "Dreaming City");
}

QStringList DreamingCityPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Geometric"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

// The fade of 3333 ms is 10000 / 3 without its remainder, a full step for three colours.
void DreamingCityPresetTemplate::writeDefaults(ContentParameters &block)
{
    writeFixedDefaults(block,
                       {makeColour(93, 179, 255), makeColour(181, 255, 222), makeColour(228, 216, 255)},
                       10000, 3333, SpatialPattern::Box, 0, 0);
}

void DreamingCityPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    auto p = block.get<AcidSymmetryParameters>();
    // Three colours, to match the list written by the defaults, since a wrong length could not be
    // corrected through a property. They are stored before doSetValue runs, as it reads the block
    // afresh.
    p.colours = schemeColours(3, 0.25);
    block.set(p);
    doSetValue(block, {LoopTime, 0}, qint64(random.uniform(111)) * 1000 + 10000);
    // Picks the fade in quarter steps, so a draw of 3 gives 0.75. It comes after the loop time but
    // would scale correctly either way, as both cases recompute the fade.
    doSetValue(block, {FadeFraction, 0}, random.uniform(5) * 0.25);
}

QString RevolutionPresetTemplate::displayName()
{
    return QCoreApplication::translate("RevolutionPresetTemplate", "Revolution");
}

QStringList RevolutionPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Geometric"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Rotating"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

// Replaces the inherited formula: the fade is measured against half the loop, however many colours
// are stored. A fade of 2500 ms in a 10000 ms loop gives 0.5. Writes go through fadeDivisor, so
// the two agree only while that divisor is 2.
bool RevolutionPresetTemplate::doLoad(const ContentParameters &block)
{
    const auto p = block.get<AcidSymmetryParameters>();
    m_fraction = ratio(double(p.fadeMs), double(p.loopTimeMs) * 0.5);
    return true;
}

void RevolutionPresetTemplate::writeDefaults(ContentParameters &block)
{
    writeFixedDefaults(block, {makeColour(177, 255, 74), makeColour(175, 87, 255)}, 10000, 0,
                       SpatialPattern::Angular, 0, 0);
}

QVariant RevolutionPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<AcidSymmetryParameters>();
    // Only the upper 16 bits are the whole count, so 0x30000 reads as 3 and any lower bits are
    // dropped.
    if (key.id == RepeatCount)
        return uint(p.contour.paramC >> 16);
    // Not inverted, unlike the direction of Colour Sequence Halo.
    if (key.id == RotationDirection)
        return p.direction == 1 ? 1 : 0;
    return PatternFixedColoursTemplate::doValue(block, key);
}

void RevolutionPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    if (key.id != RepeatCount && key.id != RotationDirection)
        return PatternFixedColoursTemplate::doSetValue(block, key, value);
    auto p = block.get<AcidSymmetryParameters>();
    // The clamp comes before the shift because 0xFFFF is the largest count the upper half can
    // hold: 3 is stored as 0x30000, and 70000 is cut to 65535 and does not overflow.
    if (key.id == RepeatCount)
        p.contour.paramC = quint32(std::clamp<qint64>(toInteger(value), 0, 0xFFFF)) << 16;
    else
        p.direction = toInteger(value) == 1 ? 1 : 0;
    block.set(p);
}

void RevolutionPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    auto p = block.get<AcidSymmetryParameters>();
    // Two colours, the same number as in the defaults.
    p.colours = schemeColours(2);
    block.set(p);
    // The draw reaches past the descriptor's maximum, as the effect always did.
    doSetValue(block, {LoopTime, 0}, qint64(random.uniform(111)) * 1000 + 10000);
    doSetValue(block, {FadeFraction, 0}, random.fadeFraction());
    // The added 1 keeps at least one repeat when the draw is 0.
    doSetValue(block, {RepeatCount, 0}, int(random.uniform(10)) + 1);
    doSetValue(block, {RotationDirection, 0}, int(random.uniform(2)));
}

QString ShowTheWayPresetTemplate::displayName()
{
    return QCoreApplication::translate("ShowTheWayPresetTemplate", "Show The Way");
}

QStringList ShowTheWayPresetTemplate::tags()
{
    return translatedTags({QT_TRANSLATE_NOOP("PresetTemplates", "Abstract"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Geometric"),
                           QT_TRANSLATE_NOOP("PresetTemplates", "Tunable White")});
}

void ShowTheWayPresetTemplate::writeDefaults(ContentParameters &block)
{
    // The last two arguments are the angle and the twist. A twist of 30 reads back as a strength
    // of (30 - 10) / 50 = 0.4.
    writeFixedDefaults(block, {makeColour(0, 0, 0), makeColour(255, 255, 0)}, 1000, 100,
                       SpatialPattern::Chevron, 90, 30);
}

QVariant ShowTheWayPresetTemplate::doValue(const ContentParameters &block, PropertyKey key) const
{
    const auto p = block.get<AcidSymmetryParameters>();
    switch (key.id) {
    // Answered here so that the shared class does not offer a loop time for this template.
    case LoopTime:
        return {};
    case Direction:
        // Here the direction is the pattern's angle in degrees, not the record's direction field,
        // and it is not mirrored.
        return int(p.contour.angle);
    // Maps an opening of 10 to 60 onto 0 to 1. The field is unsigned, so the cast to qint16
    // recovers a negative twist: -10 reads as -0.4 and not as a huge number.
    case Strength:
        // The twist is the chevron's opening in degrees.
        return (double(qint16(p.contour.paramB)) - 10.0) / 50.0;
    default:
        return PatternFixedColoursTemplate::doValue(block, key);
    }
}

void ShowTheWayPresetTemplate::doSetValue(ContentParameters &block, PropertyKey key, const QVariant &value)
{
    auto p = block.get<AcidSymmetryParameters>();
    switch (key.id) {
    case LoopTime:
        // Leaves before set, so the loop keeps its stored length; passing the key on would let the
        // shared class change it.
        return;
    case Direction:
        p.contour.angle = quint16(toInteger(value));
        break;
    case Strength:
        // Reverses the scaling in doValue, so 0.4 gives 30. The result is held within the signed
        // 16-bit range before it is narrowed, then stored as the same bits in the unsigned field.
        p.contour.paramB = quint16(qint16(truncated(toDouble(value) * 50.0 + 10.0, -0x8000, 0x7FFF)));
        break;
    default:
        // The shared class reads and stores the record itself, so the copy taken above is dropped
        // unused.
        return PatternFixedColoursTemplate::doSetValue(block, key, value);
    }
    block.set(p);
}

// Leaves the loop time out, in line with doSetValue, which would ignore it. The fade fraction is
// therefore applied to the loop already stored.
void ShowTheWayPresetTemplate::doRandomise(ContentParameters &block)
{
    Randomiser random;
    const auto [first, second] = randomColourPair(Randomiser::freshSeed());
    doSetValue(block, {Colour, 0}, fromColour(first));
    doSetValue(block, {Colour, 1}, fromColour(second));
    doSetValue(block, {FadeFraction, 0}, random.fadeFraction());
    // Points the chevron along one of four right angles, such as 180 for a draw of 2.
    doSetValue(block, {Direction, 0}, int(random.uniform(4)) * 90);
    // Gives tenths from 0 up; a draw of 5 makes 0.5, which is stored as a twist of 35.
    doSetValue(block, {Strength, 0}, random.uniform(11) / 10.0);
}

} // namespace PresetTemplates
