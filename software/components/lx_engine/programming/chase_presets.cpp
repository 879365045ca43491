/*
 * Turns two-colour chase and halo content into fixture elements and draws the icons for the same
 * content. A setup call checks the content kind, reads its parameter block and reduces it to a
 * shared wave of period, phase, width and colour spans. The emit methods then work out only what
 * depends on one position or pixel, its offset into the loop, and the wave hands the builder one
 * element per channel the fixture takes. Emitting relies on a setup that returned true, since a
 * failed one can leave the wave unfilled or without its width. Previews read the block directly
 * and do not go through setup.
 */
#include "lx_engine/programming/chase_presets.h"

#include "lx_engine/programming/look_builder.h"
#include "lx_engine/programming/preset_elements.h"
#include "lx_engine/programming/preset_previews.h"
#include "lx_engine/programming/spread_timer.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/content_records.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/util/debug.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint8 CHASE_ALTERNATE_BIT = 0x02;
constexpr quint8 CHASE_CURVE_BIT = 0x08;

qint32 chaseDuration(const TimelineFragment &element) { return element.end - element.start; }

// Counts backwards from the period: with period 2000, 90 degrees gives 1500 and 0 degrees gives
// 2000 rather than 0. The emit methods add this to an offset and take the sum modulo the period,
// so a full period equals no shift.
quint32 chasePhase(quint32 period, quint32 degrees) { return period - period * degrees / 360u; }

// Fills what every two-colour kind shares; false when the shape is not
// one the kind accepts.
bool chaseWave(TwoColourWave &wave, const TimelineFragment &element, const RGBData &first, const RGBData &second,
               bool loopIsTime, quint32 loopValue, quint32 phase, quint32 shape,
               std::initializer_list<quint32> acceptedShapes)
{
    // One colour is enough; only a pair with both missing is refused. Both checks precede the
    // first write, so a refused call leaves the wave as it was.
    if (!colourPresent(first) && !colourPresent(second))
        return false;
    if (std::find(acceptedShapes.begin(), acceptedShapes.end(), shape) == acceptedShapes.end()) {
        Tarnix::debugPrintf("Effect shape is not valid\n");
        return false;
    }
    wave.contentMode = quint32(element.getTimelineEl().valueA);
    // The phase is a share of the period, so the period comes first. Width is left to the caller,
    // because the kinds derive it differently.
    wave.period = quint32(loopPeriod(loopIsTime, qint32(loopValue), chaseDuration(element)));
    wave.phase = chasePhase(wave.period, phase);
    wave.shapeCode = PresetElements::effectShapeCode(shape, &wave.alternate);
    wave.spans = colourPairSpans(first, second);
    return true;
}

void chaseWordTwo(Lkel &e, const TwoColourWave &wave)
{
    e.setFiveBitField(quint8(wave.shapeCode));
    if (wave.alternate)
        e.setLowBits(quint8(e.lowBits() | CHASE_ALTERNATE_BIT));
}

void chaseCurve(Lkel &e, const TwoColourWave &wave)
{
    if (wave.curve)
        e.setLowBits(quint8(e.lowBits() | CHASE_CURVE_BIT));
}

// The track of a burst: the counted length times the gap factor plus the
// burst itself, in units of the counted length.
double burstTrack(double units, double gap, quint32 burstWidth) { return units * gap + double(burstWidth); }

// Scales the burst's part of the track to the period. Burst width 20, units 100 and gap 1 make a
// track of 120, so a period of 3000 gives 500, and shape 3 doubles that to 1000. The result is at
// least 1, even for an empty track.
quint32 burstOnTime(quint32 shape, quint32 burstWidth, quint32 period, double units, double gap)
{
    const quint32 k = shape == 3 ? 2 : 1;
    const double track = burstTrack(units, gap, burstWidth);
    const double on = track > 0.0 ? std::trunc(double(quint32(k * burstWidth * period)) / track) : 0.0;
    return quint32(std::max(1.0, on));
}

} // namespace

quint8 TwoColourWave::elementType() const
{
    // Channel 0 alone decides the type for all channels: without movement there, the one-colour
    // type is used even if the colour channels move.
    return spans[0].distance == ColourSpan::NO_MOVE ? PresetElements::ONE_COLOUR_TYPE : PresetElements::LEVEL_TYPE;
}

void TwoColourWave::addChannels(Lkel &e, const FixtureModelElement &model, int duration, LookBuilder &builder) const
{
    // One element is rewritten channel by channel, so the header, type and timing set by the
    // caller carry over. Inversion concerns channels 1 to 3 only.
    writeChannelSpan(e, 0, spans[0], model, false);
    builder.addElement(e, duration);
    if (PresetElements::mixesColour(model)) {
        const bool invert = PresetElements::colourInverted(model);
        for (quint8 c = 1; c <= 3; ++c) {
            writeChannelSpan(e, c, spans[c], model, invert);
            builder.addElement(e, duration);
        }
    }
    if (PresetElements::takesTemperature(model)) {
        writeChannelSpan(e, 4, spans[4], model, false);
        builder.addElement(e, duration);
    }
}

bool ColourOnColourChase::setup(const TimelineFragment &element)
{
    const TimelineEl &content = element.getTimelineEl();
    if (content.parameters.kind() != 7)
        return false;
    const auto block = content.parameters.get<ChaseParameters>();
    // colourB goes in as the first colour and colourA as the second, as in the other kinds and the
    // previews; swapping them here would reverse the spans.
    if (!chaseWave(m_wave, element, block.colourB, block.colourA, block.timeFlag, block.loopTimeMs, block.phase,
                   block.style, {1, 2, 3, 4, 5, 6}))
        return false;
    // Density is a percentage of the loop: a period of 2000 at 50 percent gives a width of 1000.
    m_wave.width = m_wave.period * block.densityPercent / 100u;
    m_wave.curve = block.option == 1;
    m_directionFlag = block.reverse == 1;
    // Without phase spread all targets share one point of the loop, and emitTarget ignores both
    // position and direction.
    m_inStep = block.phaseSpread == 0;
    return true;
}

void ColourOnColourChase::emitTarget(int position, int positionCount, quint16 targetId,
                                     const FixtureModelElement &model, int row, int duration, int fadeTime, int delay,
                                     LookBuilder &builder) const
{
    const quint32 P = m_wave.period;
    Lkel e;
    PresetElements::writeHeader(e, m_wave.contentMode, targetId, row, fadeTime, delay);
    e.setType(m_wave.elementType());
    quint32 o = m_inStep || positionCount <= 0 ? 0 : P * quint32(position) / quint32(positionCount);
    // Shapes other than code 15 are moved back by half the width. Adding P first keeps the
    // unsigned value from dropping below zero while half the width is at most P; the modulo below
    // removes it again.
    if (m_wave.shapeCode != 15)
        o = o + P - m_wave.width / 2;
    quint32 u = (o + m_wave.phase) % P;
    // Mirroring moves the range from 0..P-1 to 1..P. Position 2 of 4 with P 2000, width 1000 and
    // phase 2000 has o at 2500, u at 500 after the modulo, and 1500 here.
    if (!m_inStep && !m_directionFlag)
        u = P - u;
    chaseWordTwo(e, m_wave);
    e.setScaledValues(P, u, m_wave.width);
    chaseCurve(e, m_wave);
    m_wave.addChannels(e, model, duration, builder);
}

bool ColourOnColourHalo::setup(const TimelineFragment &element, unsigned width, unsigned height)
{
    const TimelineEl &content = element.getTimelineEl();
    if (content.parameters.kind() != 204)
        return false;
    const auto block = content.parameters.get<HaloParameters>();
    if (!chaseWave(m_wave, element, block.colourB, block.colourA, block.timeFlag, block.loopTimeMs, block.phase,
                   block.style, {1, 2, 3, 4, 5, 6}))
        return false;
    m_wave.width = m_wave.period * block.densityPercent / 100u;
    m_wave.curve = block.option == 1;
    m_directionFlag = block.rotation == 1;
    // The pattern is prepared for this matrix size, so the coordinates given to emitPixel must
    // belong to the same matrix.
    m_pattern.prepare(block.contour, width, height);
    return true;
}

void ColourOnColourHalo::emitPixel(int x, int y, quint16 targetId, const FixtureModelElement &model, int row,
                                   int duration, int fadeTime, int delay, LookBuilder &builder) const
{
    const quint32 P = m_wave.period;
    Lkel e;
    PresetElements::writeHeader(e, m_wave.contentMode, targetId, row, fadeTime, delay);
    e.setType(m_wave.elementType());
    const quint32 k = quint32(m_pattern.valueAt(x, y) * double(P));
    // There is no shift by half the width here, unlike the group chase. With P 2000, phase 1500
    // and a pattern value of 0.5, k is 1000 and the sum wraps to 500; it is written as 500 with
    // the flag and 1500 without.
    const quint32 u = m_directionFlag ? (m_wave.phase + k) % P : P - (m_wave.phase + k) % P;
    e.setFiveBitField(quint8(m_wave.shapeCode));
    e.setScaledValues(P, u, m_wave.width);
    if (m_wave.alternate)
        e.setLowBits(quint8(e.lowBits() | CHASE_ALTERNATE_BIT));
    chaseCurve(e, m_wave);
    m_wave.addChannels(e, model, duration, builder);
}

bool BurstChase::setup(const TimelineFragment &element, quint32 positionCount)
{
    const TimelineEl &content = element.getTimelineEl();
    if (content.parameters.kind() != 12)
        return false;
    const auto block = content.parameters.get<SingleChaseParameters>();
    if (!chaseWave(m_wave, element, block.colourB, block.colourA, block.timeFlag, block.loopTimeMs, block.phase,
                   block.style, {1, 2, 3, 4, 6}))
        return false;
    const quint32 n = block.spreadSteps >= 2 ? block.spreadSteps : positionCount;
    // Counting over no positions has no track to travel.
    if (block.option == 1 && n == 0)
        return false;
    m_burstWidth = block.densityPercent;
    m_units = block.option == 1 ? double(n) : 100.0;
    // The gap factor is at least 1: a value of 150 gives 1.5, while 40 is raised to 1. The track
    // is therefore never shorter than the units.
    m_gap = std::max(1.0, double(block.valueB) / 100.0);
    m_wave.width = burstOnTime(block.style, m_burstWidth, m_wave.period, m_units, m_gap);
    m_reverse = block.reverse == 1;
    return true;
}

void BurstChase::emitTarget(int position, int positionCount, quint16 targetId, const FixtureModelElement &model,
                            int row, int duration, int fadeTime, int delay, LookBuilder &builder) const
{
    const quint32 P = m_wave.period;
    Lkel e;
    PresetElements::writeHeader(e, m_wave.contentMode, targetId, row, fadeTime, delay);
    e.setType(m_wave.elementType());
    const quint32 p = m_reverse ? quint32(positionCount - position - 1) : quint32(position);
    // Rescales the track to the real number of positions. Units 100, gap 1, burst width 20 and 4
    // positions give 4.8, so at P 2400 position 1 is offset by 500 and position 3 by 1500.
    const double L = burstTrack(m_units, m_gap, m_burstWidth) * double(positionCount) / m_units;
    const quint32 o = L > 0.0 ? quint32(std::trunc(double(P * p) / L)) : 0;
    const quint32 u = (o + m_wave.phase) % P;
    chaseWordTwo(e, m_wave);
    e.setScaledValues(P, P - u, m_wave.width);
    m_wave.addChannels(e, model, duration, builder);
}

bool BurstHalo::setup(const TimelineFragment &element, unsigned width, unsigned height)
{
    const TimelineEl &content = element.getTimelineEl();
    if (content.parameters.kind() != 218)
        return false;
    const auto block = content.parameters.get<SingleHaloParameters>();
    if (!chaseWave(m_wave, element, block.colourB, block.colourA, block.timeFlag, block.loopTimeMs, block.phase,
                   block.style, {1, 3, 4, 6}))
        return false;
    ContourParameters contour = block.contour;
    // The preview makes the same change for radial contours; altering only one of the two would
    // make icon and output disagree.
    if (contour.contourKind == SpatialPattern::Radial)
        contour.scratch = 1;
    m_pattern.prepare(contour, width, height);
    m_burstWidth = block.densityPercent;
    // The range belongs to the prepared pattern, so this has to follow prepare.
    m_units = block.option == 1 ? m_pattern.range() : 100.0;
    // A pattern without range has no track to travel.
    if (m_units <= 0.0)
        return false;
    m_gap = std::max(1.0, double(block.valueC) / 100.0);
    m_wave.width = burstOnTime(block.style, m_burstWidth, m_wave.period, m_units, m_gap);
    m_reverse = block.mode == 1;
    return true;
}

void BurstHalo::emitPixel(int x, int y, quint16 targetId, const FixtureModelElement &model, int row, int duration,
                          int fadeTime, int delay, LookBuilder &builder) const
{
    const quint32 P = m_wave.period;
    Lkel e;
    PresetElements::writeHeader(e, m_wave.contentMode, targetId, row, fadeTime, delay);
    e.setType(m_wave.elementType());
    const double v = m_pattern.valueAt(x, y);
    const double q = m_reverse ? 1.0 - v : v;
    // The divisor is the track as a multiple of the units. Units 100, gap 1 and burst width 25
    // give 1.25, so a value of 0.5 lands at 0.4 of the loop, which is 800 at P 2000.
    const quint32 o = quint32(q / (burstTrack(m_units, m_gap, m_burstWidth) / m_units) * double(P));
    const quint32 u = (o + m_wave.phase) % P;
    chaseWordTwo(e, m_wave);
    e.setScaledValues(P, P - u, m_wave.width);
    m_wave.addChannels(e, model, duration, builder);
}

namespace {

// The row of positions that the group chases draw across their icon.
ContourParameters chasePreviewRow()
{
    ContourParameters row;
    row.contourKind = SpatialPattern::Linear;
    row.angle = 90;
    row.paramC = 65536;
    row.paramD = 1;
    return row;
}

QImage chasePreviewImage(const RGBData &second, const RGBData &first, const ContourParameters &pattern, int curve,
                         QImage::Format format, int width, int height)
{
    QImage image(std::max(width, 0), std::max(height, 0), format);
    // A size of zero, or a negative one raised to zero, gives a null image, which must be returned
    // before a painter is opened on it.
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    twoColourPatternPreview(second, first, pattern, curve, painter, width, height);
    return image;
}

} // namespace

QImage chasePresetPreview(const TimelineEl &content, int width, int height)
{
    // Styles are not checked against the shapes setup accepts, so a block that setup refuses can
    // still get an icon. Kind 7 passes a fixed curve of 1, the others their style.
    switch (content.parameters.kind()) {
    case 7: {
        const auto block = content.parameters.get<ChaseParameters>();
        return chasePreviewImage(block.colourA, block.colourB, chasePreviewRow(), 1, QImage::Format_RGB32, width,
                                 height);
    }
    case 12: {
        const auto block = content.parameters.get<SingleChaseParameters>();
        return chasePreviewImage(block.colourA, block.colourB, chasePreviewRow(), block.style, QImage::Format_RGB32,
                                 width, height);
    }
    case 204: {
        const auto block = content.parameters.get<HaloParameters>();
        return chasePreviewImage(block.colourA, block.colourB, block.contour, block.style, QImage::Format_ARGB32,
                                 width, height);
    }
    case 218: {
        const auto block = content.parameters.get<SingleHaloParameters>();
        ContourParameters contour = block.contour;
        if (contour.contourKind == SpatialPattern::Radial)
            contour.scratch = 1;
        return chasePreviewImage(block.colourA, block.colourB, contour, block.style, QImage::Format_ARGB32, width,
                                 height);
    }
    default:
        return QImage();
    }
}
