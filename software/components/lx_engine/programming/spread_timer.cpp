/*
 * Splits an element's time into a delay and a remaining time for each target. setUp picks group or
 * pixel mode from the content kind, and m_height records the choice: -1 for groups, the matrix
 * height for pixels. groupTiming and pixelTiming each leave their arguments untouched in the
 * other's mode. The two free functions at the end use none of this state and work out phases and
 * periods for looping presets.
 */
#include "lx_engine/programming/spread_timer.h"

#include "lx_engine/programming/spatial_pattern.h"

#include "lx_objects/programming/lkel.h"
#include "lx_objects/programming/timeline_el.h"

#include <cmath>

void SpreadTimer::setUp(const TimelineEl &content, quint32 seed, int countOrWidth, int height)
{
    const qint32 contentKind = content.parameters.kind();
    if (contentKind >= 200 && contentKind <= 219) {
        // Pixel presets pack two values in the direction: 0x0032005A is angle 90 in the low half
        // and 50 percent in the high half.
        const quint32 packed = quint32(content.skewDirection);
        setUpPixels(quint32(content.skewType), quint16(packed), quint16(packed >> 16), countOrWidth, height);
        return;
    }
    m_kind = quint32(content.skewType);
    m_count = countOrWidth;
    m_height = -1;
    m_direction = quint32(content.skewDirection);
    m_groupCount = quint32(content.skewGroupCount);
    m_groupSize = quint32(content.skewGroupSize);
    // Drops the order of an earlier setUp; only direction 4 builds a new one.
    m_order.clear();
    if (m_direction == 4)
        Lkel::buildRandomSpreadOrder(m_order, quint32(std::max(countOrWidth, 0)), seed + 1, m_groupCount,
                                     m_groupSize);
}

void SpreadTimer::setUpPixels(quint32 kind, quint16 angle, quint16 percent, int width, int height)
{
    // An unknown kind becomes 0, for which pixelTiming changes nothing.
    m_kind = kind >= 1 && kind <= 7 ? kind : 0;
    m_count = width;
    m_height = height;
    m_angle = angle;
    m_percent = percent;
    const double a = double(angle) * SpatialPattern::RADIANS_PER_DEGREE;
    m_sine = std::sin(a);
    m_cosine = std::cos(a);
    // Measured between the centres of the outermost pixels, not the matrix edges, so the first and
    // last pixels reach exactly 0 and 1. For a width of 5, u runs from -2 to 2 and hw is 2.
    const double hw = (width - 1) / 2.0, hh = (height - 1) / 2.0;
    m_halfDiagonal = std::sqrt(hw * hw + hh * hh);
    m_range = hw * std::fabs(m_cosine) + hh * std::fabs(m_sine);
}

void SpreadTimer::groupTiming(quint32 position, quint32 &time, quint32 &delay) const
{
    if (m_kind < 1 || m_kind > 6 || m_height >= 0)
        return;
    Lkel::spreadTiming(m_kind, m_direction, time, delay, position, quint32(std::max(m_count, 0)), m_order,
                       m_groupCount, m_groupSize);
}

double SpreadTimer::pixelPosition(int column, int row) const
{
    const double u = column + 0.5 - m_count / 2.0;
    const double v = row + 0.5 - m_height / 2.0;
    // A single pixel, or a line at right angles to the direction, can have no extent; its ratio
    // counts as 0 instead of dividing by zero.
    const auto ratio = [](double a, double b) { return b == 0.0 ? 0.0 : a / b; };
    switch (m_kind) {
    case 1:
        return 0.5 + 0.5 * ratio(u * m_cosine + v * m_sine, m_range);
    case 2:
        return ratio(std::sqrt(u * u + v * v), m_halfDiagonal);
    case 3:
        return 1.0 - ratio(std::sqrt(u * u + v * v), m_halfDiagonal);
    case 4:
    case 7: {
        // atan(v/u) of the exact centre is undefined; 0 puts it at the start.
        const double deg = u == 0.0 && v == 0.0 ? 0.0 : std::atan(v / u) * SpatialPattern::DEGREES_PER_RADIAN;
        // atan covers only half a turn, so the left half gets another 180 degrees. At angle 0, a
        // pixel directly right of the centre gives 450 % 360 = 90, or 0.25, and one directly left
        // gives 270, or 0.75.
        const quint32 b = (quint32(qint32(std::trunc(deg))) + (u >= 0 ? 450u : 630u) - quint32(m_angle)) % 360u;
        return m_kind == 4 ? b / 360.0 : 1.0 - b / 360.0;
    }
    case 5:
        return ratio(std::fabs(u * m_cosine + v * m_sine), m_range);
    case 6:
        return 1.0 - ratio(std::fabs(u * m_cosine + v * m_sine), m_range);
    default:
        return 0.0;
    }
}

void SpreadTimer::pixelTiming(int column, int row, quint32 &time, quint32 &delay) const
{
    if (m_kind < 1 || m_kind > 7 || m_height < 0)
        return;
    const double f = pixelPosition(column, row);
    // The percent is the share of the time kept for the fade; the rest is spread as delay. With
    // time 200, 25 percent and position 0.5, the fade takes 50 and starts at 75; at position 1 it
    // starts at 150 and still ends at 200.
    const quint32 keep = time * m_percent / 100u;
    delay = quint32(std::trunc(double(time - keep) * f));
    // Written last, because the delay is worked out from the full time.
    time = keep;
}

ChaseSpreadResult chaseSpread(quint32 style, quint32 period, quint32 index, quint32 count, quint32 scale)
{
    ChaseSpreadResult r;
    r.period = period;
    // The count after scaling: for period 400, index 1 and count 4, the phase is 100 at scale
    // 65536 and 50 at 131072. Styles 2 and 4 also divide the period by it.
    const double x = double(count) * double(scale) / 65536.0;
    // Callers never pass a count of 0; a damaged block keeps the plain period.
    if (x == 0.0)
        return r;
    const auto phase = [&]() { return quint32(std::trunc(double(period * index) / x)); };
    switch (style) {
    case 1:
        r.phase = phase();
        break;
    case 2:
        r.phase = phase();
        r.period = quint32(std::trunc(double(period) / x));
        break;
    case 3:
        r.once = 1;
        break;
    case 4:
        r.phase = phase();
        r.period = quint32(std::trunc(double(period) / x));
        r.once = 1;
        break;
    default:
        break;
    }
    return r;
}

qint32 loopPeriod(bool loopIsTime, qint32 loopValue, qint32 durationMs)
{
    if (loopIsTime)
        return std::max(1, loopValue / 10);
    // A repeat count of 0 from a damaged file counts as one.
    const qint32 count = loopValue == 0 ? 1 : loopValue;
    // The result is at least 1, so callers can divide by it. A duration of 10000 ms with 4 repeats
    // gives 250 hundredths.
    return std::max(1, (durationMs / 10) / count);
}
