/*
 * Turns the parameter block of a timeline fragment into compact effect elements for a LookBuilder.
 * A preset's setup first checks the fragment's kind, then converts the block to fixed-point values
 * and stores any colour sequence in the builder; emitting is meant to follow only when it returned
 * true, and with the same builder, since sequences are referred to by index. Target presets shift
 * their phase by position i of n, while pixel presets derive theirs from a prepared pattern or
 * tiling. One Lkel is reused across the channels of a target, so the order of setters and
 * addElement calls decides which channels carry an effect. Flicker and shimmer draw random numbers
 * while emitting, which makes their result depend on the order of targets.
 */
#include "lx_engine/programming/presets/compact_presets.h"

#include "lx_engine/programming/look_builder.h"
#include "lx_engine/programming/preset_elements.h"
#include "lx_engine/programming/spread_timer.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/lkel.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/util/colour.h"
#include "tarnix_core/util/debug.h"

#include <algorithm>
#include <cmath>

namespace {

int compactDuration(const TimelineFragment &element) { return element.end - element.start; }

quint32 compactContentMode(const TimelineFragment &element) { return quint32(element.getTimelineEl().valueA); }

quint8 compactLevelDistance(const FixtureModelElement &model, quint32 function, quint32 fraction)
{
    return quint8(model.defaultLevel(function, fraction) & 0xFF);
}

void compactSetBits(Lkel &e, quint8 bits, bool on)
{
    // Touches the given bits alone, so the direction and alternate bits can be set one after the
    // other.
    e.setLowBits(quint8(on ? (e.lowBits() | bits) : (e.lowBits() & ~bits)));
}

constexpr quint8 COMPACT_DIRECTION_BIT = 0x01;
constexpr quint8 COMPACT_ALTERNATE_BIT = 0x02;

// Channel 4 at its steady value, when the fixture element takes it.
void compactAddTemperature(Lkel &e, quint32 temperature, const FixtureModelElement &model, int duration,
                           LookBuilder &builder)
{
    if (!PresetElements::takesTemperature(model))
        return;
    e.setChannel(4);
    e.setValue(model.defaultValueAt(4, temperature));
    builder.addElement(e, duration);
}

// Type and effect fields are left as the caller set them, so an effect placed on the element
// beforehand is repeated on all three colour channels. Models without colour mixing get nothing.
void compactAddCmy(Lkel &e, const quint32 cmy[3], const FixtureModelElement &model, int duration, LookBuilder &builder)
{
    if (!PresetElements::mixesColour(model))
        return;
    for (quint8 c = 1; c <= 3; ++c) {
        e.setChannel(c);
        e.setValue(model.defaultValueAt(c, cmy[c - 1]));
        builder.addElement(e, duration);
    }
}

quint32 compactSpreadPhase(quint32 style, qint32 period, int i, int n, bool spreadSense, quint32 scale = 65536)
{
    const ChaseSpreadResult r = chaseSpread(style, quint32(period), quint32(std::max(i, 0)), quint32(std::max(n, 0)),
                                            scale);
    // The opposite sense mirrors the phase within the period: with period 400, phase 100 becomes
    // 300.
    return spreadSense ? r.phase : quint32(period) - r.phase;
}

} // namespace

// ---- Kinds 11 and 8 ----

int SolidColourPreset::effectCode(quint32 effect)
{
    // The block's shape numbers and the element codes run in different orders: shape 1 is code 4
    // and shape 3 is code 1. Shapes from 6 up give -1, which makes setup fail.
    static constexpr int codes[] = {0, 4, 5, 1, 2, 3};
    return effect < 6 ? codes[effect] : -1;
}

bool SolidColourPreset::setup(const TimelineFragment &element)
{
    const qint32 kind = element.kind();
    if (kind != 11 && kind != 8)
        return false;
    const auto block = element.getTimelineEl().parameters.get<SolidColourParameters>();
    m_code = effectCode(block.shape);
    if (m_code < 0) {
        // A damaged block builds nothing rather than stopping the build.
        Tarnix::debugPrintf("Effect shape is not valid\n");
        return false;
    }
    m_contentMode = compactContentMode(element);
    m_period = loopPeriod(block.timeFlag, qint32(block.timeMs), compactDuration(element));
    m_effect = block.shape;
    m_offsetStyle = block.phaseSpread;
    m_spreadSense = block.spreadDirection == 1;
    // Shape 0 is a steady colour, so its brightness is split off into the channel 0 level. The
    // other shapes convert the components as they are, because channel 0 then moves between the
    // block's own two levels.
    if (m_effect == 0) {
        colourToCmy(block.colour, m_cyan, m_magenta, m_yellow, m_level1);
        m_level2 = 0;
    } else {
        m_cyan = subtractiveFraction(block.colour.red);
        m_magenta = subtractiveFraction(block.colour.green);
        m_yellow = subtractiveFraction(block.colour.blue);
        m_level1 = componentFraction(block.level);
        m_level2 = componentFraction(block.secondLevel);
    }
    m_temperature = componentFraction(block.colour.temperature);
    return true;
}

void SolidColourPreset::emitTarget(int i, int n, quint16 targetId, const FixtureModelElement &model, int row,
                                   int duration, int fadeTime, int delay, LookBuilder &builder) const
{
    Lkel e;
    PresetElements::writeHeader(e, m_contentMode, targetId, row, fadeTime, delay);
    const quint32 cmy[3] = {m_cyan, m_magenta, m_yellow};
    // Colour and temperature are added while the element has no effect fields yet, so they stay
    // steady; only channel 0, added last, carries the effect.
    compactAddCmy(e, cmy, model, duration, builder);
    compactAddTemperature(e, m_temperature, model, duration, builder);
    e.setChannel(0);
    e.setValue(model.defaultValueAt(0, m_level1));
    if (m_effect != 0) {
        // The spread's period and once flag are needed as well as its phase, so chaseSpread is
        // called directly and the mirroring of compactSpreadPhase is repeated here.
        const ChaseSpreadResult r = chaseSpread(m_offsetStyle, quint32(m_period), quint32(std::max(i, 0)),
                                                quint32(std::max(n, 0)), 65536);
        const quint32 u = m_spreadSense ? r.phase : quint32(m_period) - r.phase;
        e.setFiveBitField(quint8(m_code));
        e.setScaledValues(quint32(m_period), u, r.period);
        e.setSmallField(quint8(r.once));
        e.setParam(compactLevelDistance(model, 0, m_level2));
    }
    builder.addElement(e, duration);
}

// ---- Kind 4 ----

bool StrobePreset::setup(const TimelineFragment &element)
{
    if (element.kind() != 4)
        return false;
    const auto block = element.getTimelineEl().parameters.get<StrobeParameters>();
    m_contentMode = compactContentMode(element);
    colourToCmy(block.colour, m_cyan, m_magenta, m_yellow, m_intensity);
    m_temperature = componentFraction(block.colour.temperature);
    m_strobeMode = block.option != 0;
    // The two times are scaled differently: a 500 ms cycle with 100 ms on gives a period of 50 and
    // a width of 20.
    m_period = block.cycleMs / 10;
    m_width = block.onTimeMs / 5;
    return true;
}

void StrobePreset::emitTarget(int, int, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                              int fadeTime, int delay, LookBuilder &builder) const
{
    Lkel e;
    PresetElements::writeHeader(e, m_contentMode, targetId, row, fadeTime, delay);
    // In this mode the effect fields go in before the colours are added, so channels 1 to 4 strobe
    // together with channel 0. Otherwise the colours are added plain and only the level strobes.
    if (m_strobeMode) {
        e.setType(PresetElements::ONE_COLOUR_TYPE);
        e.setFiveBitField(1);
        e.setScaledValues(quint32(m_period), 0, quint32(m_width));
        e.setParam(1);
    }
    const quint32 cmy[3] = {m_cyan, m_magenta, m_yellow};
    compactAddCmy(e, cmy, model, duration, builder);
    compactAddTemperature(e, m_temperature, model, duration, builder);
    e.setChannel(0);
    if (m_strobeMode) {
        e.setValue(model.defaultValueAt(0, m_intensity));
    } else {
        // The steady value is the model's level for 0, and the strobe's level travels in the
        // parameter instead.
        e.setValue(model.defaultValueAt(0, 0));
        // Full intensity is 65536, which shifted down would be 256; the cap keeps the result at
        // 255.
        e.setParam(std::min<quint32>(m_intensity, 65535) >> 8);
        e.setFiveBitField(1);
        e.setScaledValues(quint32(m_period), 0, quint32(m_width));
    }
    builder.addElement(e, duration);
}

// ---- Kind 6 ----

bool ColourSequenceChasePreset::setup(const TimelineFragment &element, LookBuilder &builder)
{
    if (element.kind() != 6)
        return false;
    const auto block = element.getTimelineEl().parameters.get<ColourSequenceParameters>();
    // An empty list would divide the loop by no steps.
    if (block.colours.isEmpty())
        return false;
    m_contentMode = compactContentMode(element);
    m_period = loopPeriod(block.timeFlag, qint32(block.loopTimeMs), compactDuration(element));
    const auto sequence = PresetElements::addColourSequence(block.colours, block.playMode, m_period, builder);
    m_sequence = sequence.index;
    m_stepTime = sequence.stepTime;
    // The hold uses the step time the sequence was really built with, so a period too short for
    // its steps ends as one held colour.
    m_hold = PresetElements::holdFraction(sequence.stepTime, block.fadeMs);
    m_spreadSense = block.spreadDirection == 1;
    m_spreadMode = block.phaseSpread;
    // Only order 1 needs the alternate bit; the there-and-back order 2 is already written out in
    // the sequence's steps.
    m_alternate = block.playMode == 1;
    return m_sequence >= 0;
}

void ColourSequenceChasePreset::emitTarget(int i, int n, quint16 targetId, const FixtureModelElement &model, int row,
                                           int duration, int fadeTime, int delay, LookBuilder &builder) const
{
    Lkel e;
    PresetElements::writeHeader(e, m_contentMode, targetId, row, fadeTime, delay);
    e.setType(PresetElements::SEQUENCE_REF_TYPE);
    // Must follow writeHeader, which clears the element and these bits with it.
    compactSetBits(e, COMPACT_ALTERNATE_BIT, m_alternate);
    e.setScaledValues(quint32(m_period), compactSpreadPhase(m_spreadMode, m_period, i, n, m_spreadSense),
                      quint32(m_hold));
    PresetElements::addSequenceElements(e, m_sequence, model, duration, builder);
}

// ---- Kind 209 ----

bool AcidSymmetryPreset::setup(const TimelineFragment &element, int width, int height, LookBuilder &builder)
{
    if (element.kind() != 209)
        return false;
    const auto block = element.getTimelineEl().parameters.get<AcidSymmetryParameters>();
    if (block.colours.isEmpty())
        return false;
    m_contentMode = compactContentMode(element);
    m_period = loopPeriod(block.timeFlag, qint32(block.loopTimeMs), compactDuration(element));
    const auto sequence = PresetElements::addColourSequence(block.colours, block.playMode, m_period, builder);
    m_sequence = sequence.index;
    m_hold = PresetElements::holdFraction(sequence.stepTime, block.fadeMs);
    m_direction = block.direction != 0;
    m_alternate = block.playMode == 1;
    // The start angle in degrees is taken backwards from the period: 400 with 90 degrees gives
    // 300. Angle 0 gives the whole 400, which emitPixel's modulo brings back to 0. The product is
    // formed in 64 bits so that a long period does not overflow.
    m_startPhase = m_period - qint32(qint64(m_period) * block.phase / 360);
    m_pattern.prepare(block.contour, unsigned(std::max(width, 0)), unsigned(std::max(height, 0)));
    return m_sequence >= 0;
}

void AcidSymmetryPreset::emitPixel(int x, int y, quint16 targetId, const FixtureModelElement &model, int row,
                                   int duration, int fadeTime, int delay, LookBuilder &builder) const
{
    Lkel e;
    PresetElements::writeHeader(e, m_contentMode, targetId, row, fadeTime, delay);
    const double v = m_pattern.valueAt(x, y);
    const quint32 k = quint32(double(m_period) * v);
    const quint32 P = quint32(m_period);
    // The pattern value becomes a place in the loop and the start phase is added. With P = 400, a
    // value of 0.25 and a start phase of 300, the sum 400 wraps to 0; with a start phase of 400 it
    // wraps to 100, or 300 in the other direction. P must be above zero.
    const quint32 w = (k + quint32(m_startPhase)) % P;
    const quint32 u = m_direction ? w : P - w;
    e.setType(PresetElements::SEQUENCE_REF_TYPE);
    e.setValue(quint16(m_sequence));
    e.setScaledValues(P, u, quint32(m_hold));
    compactSetBits(e, COMPACT_ALTERNATE_BIT, m_alternate);
    PresetElements::addSequenceElements(e, m_sequence, model, duration, builder);
}

// ---- Kind 2 ----

bool ColourSamplePreset::setup(const TimelineFragment &element, LookBuilder &builder)
{
    if (element.kind() != 2)
        return false;
    const auto block = element.getTimelineEl().parameters.get<ColourSampleParameters>();
    const int count = block.colourCount;
    // The count reaches past the samples, or there are none to step through.
    if (count <= 0 || count > block.colours.size())
        return false;
    m_contentMode = compactContentMode(element);
    m_period = loopPeriod(block.timeFlag, qint32(block.timeMs), compactDuration(element));
    const int stepTime = m_period / count;
    m_hold = PresetElements::holdFraction(stepTime, block.fadeMs);
    quint32 hue = 0, saturation = 0;
    const RGBData &first = block.colours.front();
    // Only the first sample's brightness is kept; emitTarget holds it on channel 0 for the whole
    // effect.
    Tarnix::rgbToHsv(first.red, first.green, first.blue, hue, saturation, m_brightness);
    LookSequence sequence;
    // When the period is shorter than the count, only the first sample is stored, in line with
    // holdFraction treating a zero step as one fully held step.
    const int steps = stepTime == 0 ? 1 : count;
    for (int k = 0; k < steps; ++k) {
        const RGBData &c = block.colours[k];
        quint32 h = 0, s = 0, v = 0;
        Tarnix::rgbToHsv(c.red, c.green, c.blue, h, s, v);
        quint8 r = 0, g = 0, b = 0;
        // Each sample is rebuilt at full brightness, so the sequence carries hue and saturation
        // alone and a dark red becomes a full red. The level must not be applied twice, as channel
        // 0 already sets it.
        Tarnix::hsvToRgb(h, s, 65536, r, g, b);
        sequence.append(1, qint32(subtractiveFraction(r)));
        sequence.append(2, qint32(subtractiveFraction(g)));
        sequence.append(3, qint32(subtractiveFraction(b)));
        sequence.append(4, qint32(componentFraction(c.temperature)));
    }
    sequence.closeLoops();
    m_sequence = builder.addSequence(sequence);
    m_spreadSense = block.spreadDirection == 1;
    // Spread values other than 1 fall back to style 0.
    m_offsetStyle = block.phaseSpread == 1 ? 1 : 0;
    return true;
}

void ColourSamplePreset::emitTarget(int i, int n, quint16 targetId, const FixtureModelElement &model, int row,
                                    int duration, int fadeTime, int delay, LookBuilder &builder) const
{
    Lkel e;
    PresetElements::writeHeader(e, m_contentMode, targetId, row, fadeTime, delay);
    e.setChannel(0);
    e.setValue(model.defaultValueAt(0, m_brightness));
    // The level is added before the type changes to a sequence reference. This sequence has no
    // channel 0 steps, which is also why addSequenceElements, which would refer channel 0 to it,
    // is not used here.
    builder.addElement(e, duration);
    e.setType(PresetElements::SEQUENCE_REF_TYPE);
    e.setValue(quint16(m_sequence));
    e.setScaledValues(quint32(m_period), compactSpreadPhase(m_offsetStyle, m_period, i, n, m_spreadSense),
                      quint32(m_hold));
    if (PresetElements::mixesColour(model)) {
        for (quint8 c = 1; c <= 3; ++c) {
            e.setChannel(c);
            builder.addElement(e, duration);
        }
    }
    if (PresetElements::takesTemperature(model)) {
        e.setChannel(4);
        builder.addElement(e, duration);
    }
}

// ---- Kind 202 ----

bool GradientPatternPreset::setup(const TimelineFragment &element, int width, int height)
{
    if (element.kind() != 202)
        return false;
    const auto block = element.getTimelineEl().parameters.get<GradientPresetParameters>();
    m_contentMode = compactContentMode(element);
    m_pattern.prepare(block.contour, unsigned(std::max(width, 0)), unsigned(std::max(height, 0)));
    m_gradient = block.gradient;
    return true;
}

void GradientPatternPreset::emitPixel(int x, int y, quint16 targetId, const FixtureModelElement &model, int row,
                                      int duration, int fadeTime, int delay, LookBuilder &builder) const
{
    Lkel e;
    PresetElements::writeHeader(e, m_contentMode, targetId, row, fadeTime, delay);
    // Without the clamp a value over 1 would wrap in the 16-bit position: 1.2 would land at 13106,
    // near the start of the gradient.
    const double v = std::clamp(m_pattern.valueAt(x, y), 0.0, 1.0);
    quint32 intensity = 0;
    // The intensity is returned apart from the colour, so it drives channel 0 while the colour
    // drives channels 1 to 4.
    const RGBData c = m_gradient.getColourAt(quint16(int(v * 65535)), true, &intensity);
    e.setChannel(0);
    e.setValue(model.defaultValueAt(0, intensity));
    builder.addElement(e, duration);
    const quint32 cmy[3] = {subtractiveFraction(c.red), subtractiveFraction(c.green), subtractiveFraction(c.blue)};
    compactAddCmy(e, cmy, model, duration, builder);
    compactAddTemperature(e, componentFraction(c.temperature), model, duration, builder);
}

// ---- Kinds 3 and 201 ----

namespace {

// Makes the three colour channels run through the hues by giving each its own shape code over the
// same timing. Period, phase and low bits must be set by the caller beforehand, as they are
// repeated unchanged on all three. The swing is half the saturation, measured on each channel's
// own function or, without perFunction, on function 1 for all.
void compactAddHueChannels(Lkel &e, const FixtureModelElement &model, quint32 saturation, bool perFunction,
                           int duration, LookBuilder &builder)
{
    static constexpr quint8 shapes[3] = {7, 8, 9};
    for (quint8 c = 1; c <= 3; ++c) {
        e.setChannel(c);
        e.setValue(model.defaultValueAt(c, 0));
        e.setFiveBitField(shapes[c - 1]);
        e.setParam(compactLevelDistance(model, perFunction ? c : 1, saturation / 2));
        builder.addElement(e, duration);
    }
}

} // namespace

bool RainbowChasePreset::setup(const TimelineFragment &element)
{
    if (element.kind() != 3)
        return false;
    const auto block = element.getTimelineEl().parameters.get<RainbowParameters>();
    m_contentMode = compactContentMode(element);
    m_period = loopPeriod(block.timeFlag, qint32(block.loopTimeMs), compactDuration(element));
    m_offsetStyle = block.phaseSpread;
    m_spreadScale = block.factor;
    Tarnix::rgbToHsv(block.colour.red, block.colour.green, block.colour.blue, m_hue, m_saturation, m_value);
    m_temperature = componentFraction(block.colour.temperature);
    if (block.mode == 1)
        m_hue = 65536 - m_hue;
    m_spreadSense = block.direction == 1;
    // Set when exactly one of the two holds: spread direction 1, or a mode other than 0.
    m_alternate = m_spreadSense != (block.mode != 0);
    return true;
}

void RainbowChasePreset::emitTarget(int i, int n, quint16 targetId, const FixtureModelElement &model, int row,
                                    int duration, int fadeTime, int delay, LookBuilder &builder) const
{
    Lkel e;
    PresetElements::writeHeader(e, m_contentMode, targetId, row, fadeTime, delay);
    e.setChannel(0);
    e.setValue(model.defaultValueAt(0, m_value));
    // Level and temperature are added before any hue timing is written, so they stay steady, and a
    // model without colour mixing is finished after them.
    builder.addElement(e, duration);
    compactAddTemperature(e, m_temperature, model, duration, builder);
    if (!PresetElements::mixesColour(model))
        return;
    // The period is widened to 64 bits because multiplying it by a 16-bit hue overflows 32 bits
    // from a period of 65536 on.
    const quint64 P = quint64(m_period);
    const ChaseSpreadResult r =
        chaseSpread(m_offsetStyle, quint32(P), quint32(std::max(i, 0)), quint32(std::max(n, 0)), m_spreadScale);
    const quint64 E = m_spreadSense ? r.phase : P - r.phase;
    // The starting hue is added as its share of the period. With P = 400, a spread phase of 100
    // and hue 32768, the phase is (100 + 200) % 400 = 300.
    e.setScaledValues(quint32(P), quint32((E + P * m_hue / 65536) % P), r.period);
    e.setSmallField(quint8(r.once));
    compactSetBits(e, COMPACT_ALTERNATE_BIT, m_alternate);
    // On models whose function 1 range is inverted, the direction bit is set for all three colour
    // channels.
    compactSetBits(e, COMPACT_DIRECTION_BIT, PresetElements::colourInverted(model));
    compactAddHueChannels(e, model, m_saturation, true, duration, builder);
}

bool RainbowHaloPreset::setup(const TimelineFragment &element, int width, int height)
{
    if (element.kind() != 201)
        return false;
    const auto block = element.getTimelineEl().parameters.get<RainbowHaloParameters>();
    m_contentMode = compactContentMode(element);
    m_period = loopPeriod(block.timeFlag, qint32(block.loopTimeMs), compactDuration(element));
    Tarnix::rgbToHsv(block.colour.red, block.colour.green, block.colour.blue, m_hue, m_saturation, m_value);
    m_temperature = componentFraction(block.colour.temperature);
    m_direction = block.direction == 1;
    m_pattern.prepare(block.contour, unsigned(std::max(width, 0)), unsigned(std::max(height, 0)));
    return true;
}

void RainbowHaloPreset::emitPixel(int x, int y, quint16 targetId, const FixtureModelElement &model, int row,
                                  int duration, int fadeTime, int delay, LookBuilder &builder) const
{
    Lkel e;
    PresetElements::writeHeader(e, m_contentMode, targetId, row, fadeTime, delay);
    e.setChannel(0);
    e.setValue(model.defaultValueAt(0, m_value));
    builder.addElement(e, duration);
    compactAddTemperature(e, m_temperature, model, duration, builder);
    if (!PresetElements::mixesColour(model))
        return;
    const quint64 P = quint64(m_period);
    // The clamp keeps k between 0 and P, so P - k below cannot go under zero in unsigned
    // arithmetic.
    const quint64 k = quint64(std::trunc(double(P) * std::clamp(m_pattern.valueAt(x, y), 0.0, 1.0)));
    const quint64 base = m_direction ? k : P - k;
    // With P = 1000, a pattern value of 0.25 and hue 16384, the forward phase is 250 + 250 = 500
    // and the backward one 750 + 250, which wraps to 0. Nothing is spread over targets here, so
    // the third value is simply the period.
    e.setScaledValues(quint32(P), quint32((base + P * m_hue / 65536) % P), quint32(P));
    compactSetBits(e, COMPACT_DIRECTION_BIT, PresetElements::colourInverted(model));
    compactAddHueChannels(e, model, m_saturation, false, duration, builder);
}

// ---- Kind 9 ----

bool FlickerPreset::setup(const TimelineFragment &element, LookBuilder &builder)
{
    if (element.kind() != 9)
        return false;
    const auto block = element.getTimelineEl().parameters.get<FlickerParameters>();
    m_contentMode = compactContentMode(element);
    // A multiplicative generator started at 0 would stay there, so seed 0 is replaced by 1.
    m_generator = std::make_unique<MinStdRandom>(block.seed == 0 ? 1u : block.seed);
    m_halfTime = block.cycleMs >> 1;
    // This draw serves the first target; emitTarget draws the next one after using it. The mask
    // folds 65536 back to 0.
    m_random = quint32(m_generator->intIn(0, 65536)) & 0xFFFF;
    m_sameForAll = block.option == 1;
    m_timeBits = quint32(block.cycleMs) & 0xFFFF;
    m_settings[0] = block.valueC;
    m_settings[1] = block.valueD;
    m_settings[2] = block.valueE;
    const bool upper = block.regenerate == 1;
    double positions[STEPS];
    for (int j = 0; j < STEPS; ++j) {
        const double p = double(j) / double(STEPS - 1);
        // With this option only the upper half of the gradient is sampled, from 0.5 to 1.
        positions[j] = upper ? p * 0.5 + 0.5 : p;
    }
    // Starting at 1 keeps the division in full() valid for a gradient that is black throughout.
    m_maximum = 1;
    for (double p : positions) {
        quint32 intensity = 0;
        block.gradient.getColourAt(quint16(int(p * 65535)), true, &intensity);
        m_maximum = std::max(m_maximum, intensity);
    }
    // Scales every step by the one brightest intensity, so the steps keep their brightness
    // relative to each other while channel 0 carries the maximum. With a maximum of 32768, a
    // component of 100 becomes 200; the result is capped at 255.
    const auto full = [this](quint8 c) { return std::min<quint32>(255, quint32(c) * 65536u / m_maximum); };
    LookSequence sequence;
    for (double p : positions) {
        const RGBData c = block.gradient.getColourAt(quint16(int(p * 65535)), false);
        sequence.append(1, qint32(subtractiveFraction(full(c.red))));
        sequence.append(2, qint32(subtractiveFraction(full(c.green))));
        sequence.append(3, qint32(subtractiveFraction(full(c.blue))));
        sequence.append(4, qint32(componentFraction(c.temperature)));
    }
    // Left open: the controller picks the steps at random.
    m_sequence = builder.addSequence(sequence);
    return true;
}

void FlickerPreset::emitTarget(int, int, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                               int fadeTime, int delay, LookBuilder &builder)
{
    Lkel e;
    PresetElements::writeHeader(e, m_contentMode, targetId, row, fadeTime, delay);
    e.setChannel(0);
    e.setScaledValues(quint32(m_halfTime), 0, 0);
    // Packs four low bytes into one word, the cycle time lowest; the masks stop a larger setting
    // from spilling into its neighbour.
    e.setPlainWordThree((m_timeBits & 0xFF) | (m_settings[0] & 0xFF) << 8 | (m_settings[1] & 0xFF) << 16 |
                        (m_settings[2] & 0xFF) << 24);
    e.setType(6);
    const quint32 R = m_random;
    // The 16 random bits are divided over fields of 4, 3, 5 and 4 bits. For 0xABCD these receive
    // 0xD, 4, 0x17 and 0xA.
    e.setNibble(quint8(R & 0xF));
    e.setSmallField(quint8((R >> 4) & 0x7));
    e.setFiveBitField(quint8((R >> 7) & 0x1F));
    e.setWordTwoNibble(quint8((R >> 12) & 0xF));
    if (!m_sameForAll && m_generator)
        m_random = quint32(m_generator->intIn(0, 65536)) & 0xFFFF;
    e.setValue(model.defaultValueAt(0, m_maximum));
    builder.addElement(e, duration);
    // The element is not cleared for the colour channels; only type, value, timing and channel are
    // set anew.
    e.setType(7);
    e.setValue(quint16(m_sequence));
    e.setScaledValues(quint32(m_halfTime), 0, 0);
    if (PresetElements::mixesColour(model)) {
        for (quint8 c = 1; c <= 3; ++c) {
            e.setChannel(c);
            builder.addElement(e, duration);
        }
    }
    if (PresetElements::takesTemperature(model)) {
        e.setChannel(4);
        builder.addElement(e, duration);
    }
}

// ---- Kind 5 ----

quint32 ShimmerPreset::seedFor(quint32 firstTargetId, quint32 positions, quint32 elementNumber)
{
    // Builds the seed from the position alone, so the same place gives the same shimmer on every
    // build. First target 4, 10 positions and element 2 give 5 * 10 + 3 = 53. The sum may wrap in
    // unsigned arithmetic; the modulo and the last line bring it into 1 to 2147483646, so it is
    // not 0.
    quint32 seed = (firstTargetId + 1) * positions + elementNumber + 1;
    seed = std::max<quint32>(seed, 1) % 2147483647u;
    return seed == 0 ? 1 : seed;
}

bool ShimmerPreset::setup(const TimelineFragment &element, quint32 firstTargetId, quint32 positions,
                          quint32 elementNumber)
{
    if (element.kind() != 5)
        return false;
    const auto block = element.getTimelineEl().parameters.get<ShimmerParameters>();
    // One present colour is enough, as the other end may be empty.
    if (!colourPresent(block.colourA) && !colourPresent(block.colourB))
        return false;
    m_contentMode = compactContentMode(element);
    m_spans = colourPairSpans(block.colourB, block.colourA);
    m_basePeriod = quint32(block.speedMs / 10);
    // The density divides the period in emitTarget, so this floor rules out a division by zero and
    // limits how long the period can grow.
    m_density = std::max<quint32>(block.density, 1024);
    m_generator = std::make_unique<MinStdRandom>(seedFor(firstTargetId, positions, elementNumber));
    return true;
}

void ShimmerPreset::emitTarget(int, int, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                               int fadeTime, int delay, LookBuilder &builder)
{
    Lkel e;
    PresetElements::writeHeader(e, m_contentMode, targetId, row, fadeTime, delay);
    // The span of channel 0 alone decides the type, and it is set before the first channel because
    // all channels share it.
    const bool oneColour = m_spans[0].distance == ColourSpan::NO_MOVE;
    e.setType(oneColour ? PresetElements::ONE_COLOUR_TYPE : PresetElements::LEVEL_TYPE);
    e.setFiveBitField(16);
    // Three numbers are drawn per target, for period, phase and width in that order. An extra draw
    // or a changed order would alter every target after it.
    const quint32 g = quint32(m_generator->intIn(0, 65536));
    // Varies the base period between 0.5625 and 1.1875 times its length, drops the fraction and
    // divides by the density. Base 100, g = 32768 and density 65536 give 87.5, cut to 87.
    const quint32 h = (((0x9000u + 5u * g / 8u) * m_basePeriod) & 0xFFFF0000u) / m_density;
    const quint32 l = quint32(m_generator->intIn(0, 65536));
    // The phase falls at random inside the period just found: for h = 87 and l = 32768 it is 43.
    // The modulo turns a draw of 65536 into 0, so the phase stays below h.
    const quint32 phase = quint32(quint64(h) * (l % 65536) / 65536);
    const quint32 m = quint32(m_generator->intIn(0, 65536));
    // The width is between three quarters and nearly all of the density's share of the period.
    // With h = 87, density 65536 and m = 0, w is 49152 and the width 65.
    const quint32 w = std::min<quint32>(0xC000u + m / 4, 0xFFFF);
    const quint32 width = quint32(quint64(h) * (quint64(m_density) * w / 65536) / 65536);
    e.setScaledValues(h, phase, width);
    writeChannelSpan(e, 0, m_spans[0], model, false);
    builder.addElement(e, duration);
    if (PresetElements::mixesColour(model)) {
        // Inversion is read from function 1 and applied to channels 1 to 3; level and temperature
        // are written without it.
        const bool invert = PresetElements::colourInverted(model);
        for (quint8 c = 1; c <= 3; ++c) {
            writeChannelSpan(e, c, m_spans[c], model, invert);
            builder.addElement(e, duration);
        }
    }
    if (PresetElements::takesTemperature(model)) {
        writeChannelSpan(e, 4, m_spans[4], model, false);
        builder.addElement(e, duration);
    }
}

// ---- Kind 214 ----

bool BenthorelTiling::usable(const BenthorelParameters &block)
{
    // The constructor raises zero sizes and counts to 1 by itself, so this test is what makes such
    // a block build nothing.
    return block.width != 0 && block.height != 0 && block.valueA != 0 && block.count != 0;
}

BenthorelTiling::BenthorelTiling(const BenthorelParameters &block, int width, int height, int durationMs,
                                 bool normalise)
    : m_tileWidth(std::max<int>(block.width, 1)), m_tileHeight(std::max<int>(block.height, 1)),
      m_levels(block.valueB), m_groups(std::max<int>(block.valueA, 1)), m_steps(std::max<int>(block.count, 1))
{
    const qint64 loopValue = block.loopTimeMs;
    // With the flag set, the value is a loop time in milliseconds; otherwise it is a number of
    // loops within the duration. 8000 ms and 4 loops give 800 / 4 = 200, and 0 loops count as 1.
    const qint64 d = block.timeFlag ? loopValue / 10 : qint64(durationMs / 10) / (loopValue == 0 ? 1 : loopValue);
    // A period of at least 1 keeps the later divisions and modulos valid.
    m_period = qint32(std::clamp<qint64>(d, 1, 0x7FFFFFFF));
    qint32 S = m_period / m_steps;
    qint32 F = block.fadeMs / 10;
    // With more steps than time units, the tiling falls back to one step without fade. This has to
    // happen before the colour arrays are sized, as they are laid out by m_steps.
    if (S == 0) {
        m_steps = 1;
        S = 1;
        F = 0;
    }
    m_hold = qint32((qint64(S) - F) * 4095 / S);

    // One generator supplies first the colours and then the cell values, so changing the number of
    // groups or steps also changes the cells for the same seed.
    MinStdRandom random(block.seed == 0 ? 1u : block.seed);
    m_colours.resize(size_t(m_groups * m_steps));
    m_intensities.resize(m_colours.size());
    for (size_t k = 0; k < m_colours.size(); ++k) {
        const quint16 D = quint16(random.intIn(0, 65535));
        quint32 intensity = 0;
        m_colours[k] = block.gradient.getColourAt(D, normalise, &intensity);
        m_intensities[k] = intensity;
    }
    // Rounds up so that a partly visible tile still counts: width 100 with tiles of 30 gives 4
    // columns.
    m_columns = (std::max(width, 0) + m_tileWidth - 1) / m_tileWidth;
    m_rows = (std::max(height, 0) + m_tileHeight - 1) / m_tileHeight;
    const qint64 cr = qint64(m_columns) + m_rows;
    // Sized for every diagonal that cellAt's numbering can reach from a whole tile. With 4 columns
    // and 3 rows this is 7 * 6 / 2 = 21, and the far corner (3, 2) has index 17.
    m_values.resize(size_t(std::max<qint64>(cr * (cr - 1) / 2, 0)));
    for (quint32 &v : m_values)
        v = quint32(random.intIn(0, 65535));
}

// Finds the tile under the pixel and then follows its halvings, at most m_levels deep, until the
// pixel's part is no longer divided. The low bits of the random value at each stage steer the
// walk, so pixels in one part end at the same index. A pixel outside the tiled area gives -1.
int BenthorelTiling::cellAt(int x, int y) const
{
    if (x < 0 || y < 0 || m_values.empty())
        return -1;
    qint64 i = x / m_tileWidth, j = y / m_tileHeight;
    if (i >= m_columns || j >= m_rows)
        return -1;
    // Numbers pairs diagonal by diagonal so that each has its own index: (0,0) is 0, (1,0) is 1,
    // (0,1) is 2 and (2,0) is 3.
    const auto pair = [](qint64 a, qint64 b) { return (a + b) * (a + b + 1) / 2 + b; };
    const qint64 K = qint64(m_values.size());
    qint64 idx = pair(i, j);
    int a = m_tileWidth, b = m_tileHeight;
    // Bit 2 of the tile's value picks the direction of the first cut; after that the directions
    // alternate.
    bool across = m_levels > 0 && (m_values[size_t(idx)] & 2) != 0;
    for (int level = 0; level < m_levels && a != 0 && b != 0; ++level) {
        const quint32 v = m_values[size_t(idx)];
        // Bit 1 says whether this part is cut again, and bit 4 which half goes on; a pixel in the
        // other half keeps the current index. For an 8 by 8 tile at (0,0) with value 7, pixel
        // (2,0) lies in the first half across, so i becomes 1, a becomes 4 and the index 1.
        if (!(v & 1))
            break;
        const bool first = (v & 4) != 0;
        if (across) {
            if (((x % a) < a / 2) != first)
                break;
            ++i;
            a /= 2;
            across = false;
        } else {
            if (((y % b) < b / 2) != first)
                break;
            ++j;
            b /= 2;
            across = true;
        }
        // Each cut moves i or j on, possibly beyond the numbered tiles, so the index is folded
        // back into the array.
        idx = pair(i, j) % K;
    }
    return int(idx);
}

void BenthorelTiling::registerSequences(LookBuilder &builder)
{
    // One sequence is stored per group, and sequenceIndex refers to these entries, so this must
    // run before a pixel is emitted.
    m_sequences.assign(size_t(m_groups), -1);
    for (int g = 0; g < m_groups; ++g) {
        LookSequence sequence;
        for (int s = 0; s < m_steps; ++s) {
            const RGBData &c = colour(g, s);
            sequence.append(0, qint32(intensity(g, s)));
            sequence.append(1, qint32(subtractiveFraction(c.red)));
            sequence.append(2, qint32(subtractiveFraction(c.green)));
            sequence.append(3, qint32(subtractiveFraction(c.blue)));
            sequence.append(4, qint32(componentFraction(c.temperature)));
        }
        sequence.closeLoops();
        m_sequences[size_t(g)] = builder.addSequence(sequence);
    }
}

bool TiledBlocksPreset::setup(const TimelineFragment &element, int width, int height, LookBuilder &builder)
{
    if (element.kind() != 214)
        return false;
    const auto block = element.getTimelineEl().parameters.get<BenthorelParameters>();
    if (!BenthorelTiling::usable(block))
        return false;
    m_contentMode = compactContentMode(element);
    // The colours are asked for normalised, with their intensity kept apart, because
    // registerSequences stores it as the steps of channel 0.
    m_tiling = std::make_unique<BenthorelTiling>(block, width, height, compactDuration(element), true);
    m_tiling->registerSequences(builder);
    return true;
}

void TiledBlocksPreset::emitPixel(int x, int y, quint16 targetId, const FixtureModelElement &model, int row,
                                  int duration, int fadeTime, int delay, LookBuilder &builder) const
{
    if (!m_tiling)
        return;
    const int idx = m_tiling->cellAt(x, y);
    // Pixels outside the tiling add no element at all.
    if (idx < 0)
        return;
    const quint32 v = m_tiling->value(idx);
    const quint32 P = quint32(m_tiling->period());
    Lkel e;
    PresetElements::writeHeader(e, m_contentMode, targetId, row, fadeTime, delay);
    e.setType(PresetElements::SEQUENCE_REF_TYPE);
    // The cell's value sets its phase as a share of the period: P = 200 and v = 32768 give 100.
    // The largest value would give P itself, which the modulo turns into 0.
    e.setScaledValues(P, quint32(quint64(P) * v / 65535 % P), quint32(m_tiling->hold()));
    // The same value also picks the group, so all pixels of a cell share both colours and phase.
    // With 5 groups, 32768 selects group 3.
    PresetElements::addSequenceElements(e, m_tiling->sequenceIndex(int(v % quint32(m_tiling->groups()))), model,
                                        duration, builder);
}
