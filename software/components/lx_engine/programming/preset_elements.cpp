/*
 * Supplies the steps that compact effect presets have in common when they fill an Lkel and hand it
 * to a LookBuilder. A preset writes the header first, sets its own timing fields, and then adds
 * the same element once per channel the model takes. Colour lists become one stored sequence,
 * whose step time goes on to holdFraction and whose index goes to addSequenceElements.
 */
#include "lx_engine/programming/preset_elements.h"

#include "lx_engine/programming/colour_spans.h"
#include "lx_engine/programming/look_builder.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/lkel.h"

#include "tarnix_core/util/debug.h"

namespace PresetElements {

void writeHeader(Lkel &element, quint32 contentMode, quint16 targetId, int row, int fadeTime, int delay)
{
    // Clearing wipes whatever the element held, so the header must come before the other setters.
    // Only the low 12 bits of the row are kept: 4097 is stored as 1.
    element.clear();
    element.setFixelId(targetId);
    element.setSourceIndex(quint16(row & 0xFFF));
    element.setSourceFlags(quint8(contentMode & 0xF));
    element.setFirstTime(fadeTime);
    element.setSecondTime(delay);
}

bool mixesColour(const FixtureModelElement &model)
{
    return (model.flags & (FixtureModelElement::ColourMixing | FixtureModelElement::GeneratedColour)) != 0;
}

bool takesTemperature(const FixtureModelElement &model)
{
    if (model.flags & FixtureModelElement::WarmCoolWhite)
        return true;
    const auto it = model.parameters.lowerBound(4);
    // lowerBound stops at the first key of 4 or more, so without the key test a model that only
    // has function 5 would pass.
    return it != model.parameters.end() && it.key() == 4;
}

bool colourInverted(const FixtureModelElement &model)
{
    const ParamRange *range = model.defaultRange(1);
    return range && range->isInverted();
}

int sequenceStepCount(int colourCount, int order)
{
    // Bouncing does not repeat the two end colours: 3 colours give 4 steps. A single colour stays
    // one step, where the formula would give 0.
    return order == BOUNCE_ORDER && colourCount >= 2 ? 2 * colourCount - 2 : colourCount;
}

// With 3 colours the steps 0 to 3 pick colours 0, 1, 2, 1.
int sequenceStepColour(int step, int colourCount) { return step < colourCount ? step : 2 * colourCount - step - 2; }

SequenceResult addColourSequence(const QVector<RGBData> &colours, int order, int period, LookBuilder &builder)
{
    SequenceResult result;
    const int n = colours.size();
    const int steps = sequenceStepCount(n, order);
    if (steps <= 0)
        return result;
    result.stepTime = period / steps;
    // A period shorter than the step count divides to 0, and the sequence then shrinks to its
    // first colour.
    result.stepCount = result.stepTime == 0 ? 1 : steps;
    LookSequence sequence;
    for (int k = 0; k < result.stepCount; ++k) {
        const RGBData &colour = colours[sequenceStepColour(k, n)];
        quint32 cyan = 0, magenta = 0, yellow = 0, intensity = 0;
        colourToCmy(colour, cyan, magenta, yellow, intensity);
        sequence.append(0, qint32(intensity));
        sequence.append(1, qint32(cyan));
        sequence.append(2, qint32(magenta));
        sequence.append(3, qint32(yellow));
        sequence.append(4, qint32(componentFraction(colour.temperature)));
    }
    sequence.closeLoops();
    result.index = builder.addSequence(sequence);
    return result;
}

qint32 holdFraction(int stepTime, int fadeMs)
{
    const qint32 S = stepTime == 0 ? 1 : stepTime;
    const qint32 F = stepTime == 0 ? 0 : fadeMs / 10;
    // The step is in hundredths and the fade in milliseconds. Step 100 with a 250 ms fade gives
    // (100 - 25) * 4095 / 100 = 3071; a zero step counts as 1 without fade and holds fully at
    // 4095.
    return (S - F) * 4095 / S;
}

int effectShapeCode(quint32 shape, bool *alternate)
{
    static constexpr int codes[] = {14, 14, 1, 13, 15, 15};
    if (alternate)
        *alternate = shape == 6;
    if (shape < 1 || shape > 6) {
        Tarnix::debugPrintf("Effect shape is not valid\n");
        return -1;
    }
    return codes[shape - 1];
}

void addSequenceElements(Lkel &element, int sequenceIndex, const FixtureModelElement &model, int duration,
                         LookBuilder &builder)
{
    // Type and value are overwritten here, but the timing fields must already be set by the
    // caller. The element is left on the last channel added.
    element.setType(SEQUENCE_REF_TYPE);
    element.setValue(quint16(sequenceIndex));
    element.setChannel(0);
    builder.addElement(element, duration);
    if (mixesColour(model)) {
        for (quint8 c = 1; c <= 3; ++c) {
            element.setChannel(c);
            builder.addElement(element, duration);
        }
    }
    if (takesTemperature(model)) {
        element.setChannel(4);
        builder.addElement(element, duration);
    }
}

} // namespace PresetElements
