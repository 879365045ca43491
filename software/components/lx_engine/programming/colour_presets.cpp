/*
 * Emits elements for two colour presets: a gradient spread over a group, where each target takes
 * one colour by its place, and a fade between two colours that is the same for all targets. In
 * both, setup reads the parameter block and must return true before emitTarget runs, which sends
 * channel 0 first and then the colour and temperature channels the fixture takes.
 */
#include "lx_engine/programming/colour_presets.h"

#include "lx_engine/programming/look_builder.h"
#include "lx_engine/programming/preset_elements.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/timeline_fragment.h"

#include <cmath>

bool GradientSpreadPreset::setup(const TimelineFragment &element)
{
    const TimelineEl &content = element.getTimelineEl();
    if (content.parameters.kind() != 1)
        return false;
    m_contentMode = quint32(content.valueA);
    m_gradient = content.parameters.get<PlainGradientParameters>().gradient;
    return true;
}

void GradientSpreadPreset::emitTarget(int groupIndex, int groupCount, quint16 targetId, const FixtureModelElement &model,
                                int row, int duration, int fadeTime, int delay, LookBuilder &builder) const
{
    // A group count of 0 or 1 from a damaged block places every target at the start.
    const quint16 position =
        groupCount <= 1 ? 0 : quint16(std::trunc(double(groupIndex) / double(groupCount - 1) * 65535.0));
    // The colour lookup also fills this value, which drives channel 0. Both ends of the gradient
    // are reached: with 3 targets, indices 0, 1 and 2 look up 0, 32767 and 65535.
    quint32 intensity = 0;
    const RGBData colour = m_gradient.getColourAt(position, true, &intensity);
    Lkel e;
    PresetElements::writeHeader(e, m_contentMode, targetId, row, fadeTime, delay);
    e.setChannel(0);
    e.setValue(model.defaultValueAt(0, intensity));
    builder.addElement(e, duration);
    if (PresetElements::mixesColour(model)) {
        const quint8 components[3] = {colour.red, colour.green, colour.blue};
        for (quint8 c = 1; c <= 3; ++c) {
            e.setChannel(c);
            e.setValue(model.defaultValueAt(c, subtractiveFraction(components[c - 1])));
            builder.addElement(e, duration);
        }
    }
    if (PresetElements::takesTemperature(model)) {
        e.setChannel(4);
        e.setValue(model.defaultValueAt(4, componentFraction(colour.temperature)));
        builder.addElement(e, duration);
    }
}

bool ColourFadePreset::setup(const TimelineFragment &element)
{
    const TimelineEl &content = element.getTimelineEl();
    if (content.parameters.kind() != 13)
        return false;
    const auto block = content.parameters.get<ColourPairParameters>();
    if (!colourPresent(block.colourA) && !colourPresent(block.colourB))
        return false;
    m_contentMode = quint32(content.valueA);
    m_spans = colourPairSpans(block.colourB, block.colourA);
    return true;
}

void ColourFadePreset::emitTarget(int, int, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                            int fadeTime, int delay, LookBuilder &builder) const
{
    Lkel e;
    PresetElements::writeHeader(e, m_contentMode, targetId, row, fadeTime, delay);
    e.setFiveBitField(15);
    // Loop length and width are equal and the offset is 0. A duration of 5000 gives 500, 0 and
    // 500; the integer division drops any remainder.
    e.setScaledValues(quint32(duration / 10), 0, quint32(duration / 10));
    e.setSmallField(1);
    writeChannelSpan(e, 0, m_spans[0], model, false);
    builder.addElement(e, duration);
    // First called after channel 0 has been sent, so that channel goes out without the bit.
    // Temperature needs its own call because a fixture may take it without mixing colour; setting
    // the bit twice changes nothing.
    const auto setColourBit = [&e]() { e.setLowBits(quint8(e.lowBits() | 0x10)); };
    if (PresetElements::mixesColour(model)) {
        setColourBit();
        const bool invert = PresetElements::colourInverted(model);
        for (quint8 c = 1; c <= 3; ++c) {
            writeChannelSpan(e, c, m_spans[c], model, invert);
            builder.addElement(e, duration);
        }
    }
    if (PresetElements::takesTemperature(model)) {
        setColourBit();
        writeChannelSpan(e, 4, m_spans[4], model, false);
        builder.addElement(e, duration);
    }
}
