/*
 * Turns a pixel position into a number by one of several geometric rules. prepare copies the
 * record and works out the per-pattern values (range, sine and cosine, exponent, opening) once,
 * and valueAt then reads them for each pixel, so prepare has to run first and again after a change
 * of record or size. Most ramps finish in repeated, which folds them into repetitions. The Random
 * kind also draws on a per-thread generator, so its result depends on the thread and on the order
 * of the calls.
 */
#include "lx_engine/programming/spatial_pattern.h"

#include <algorithm>
#include <cmath>

namespace {

// The C library's generator is process-wide on this platform; a pattern's
// sequence must depend only on its own thread's calls.
thread_local unsigned long patternRandomState = 1;

} // namespace

void patternRandomSeed(unsigned seed) { patternRandomState = seed; }

int patternRandomNext()
{
    // Only bits 16 to 30 are returned, so a 32-bit and a 64-bit long give the same sequence. Seed
    // 1 gives 16838 first.
    patternRandomState = patternRandomState * 1103515245ul + 12345ul;
    return int((patternRandomState >> 16) & 0x7FFF);
}

SpatialPattern::SpatialPattern()
{
    m_record.contourKind = None;
    m_record.scratch = 0;
}

void SpatialPattern::prepare(const ContourParameters &record, unsigned width, unsigned height)
{
    m_record = record;
    m_width = width;
    m_height = height;
    const double W = width, H = height;
    const double a = double(record.angle) * RADIANS_PER_DEGREE;
    // Evaluated once here: every pixel of the ramps needs them.
    m_sine = std::sin(a);
    m_cosine = std::cos(a);
    switch (record.contourKind) {
    case Linear:
    case Angular:
    case MirroredLinear:
        // The length of the grid's shadow on the ramp direction: 100 x 50 gives 100 at 0 degrees
        // and 50 at 90.
        m_range = W * std::fabs(std::cos(a)) + H * std::fabs(std::sin(a));
        if (record.contourKind == MirroredLinear)
            m_range /= 2.0;
        break;
    case Radial:
        // With scratch 1 the value 1 falls on the corners, otherwise on the top and bottom edges:
        // 80 x 60 gives 50 or 30.
        m_range = record.scratch == 1 ? std::sqrt(W * W + H * H) / 2.0 : H / 2.0;
        break;
    case Box:
        m_range = std::min(W, H) / 2.0;
        break;
    case Random:
        patternRandomSeed(record.paramC >> 16);
        break;
    case Constant: {
        quint64 s = record.paramC >> 16;
        // A state of 0 would stay 0, and s - 1 would then wrap to a huge number, so the draw loop
        // would never end.
        if (s == 0)
            s = 1;
        const auto draw = [&s]() {
            quint64 q;
            do {
                s = s * 48271 % 2147483647;
                // The quotient can reach 512 at the very top of the generator's range; that draw
                // is repeated, which keeps offsets within 0 to 511. Seed 1 gives 0 for X, then 43
                // for Y.
                q = (s - 1) / CONSTANT_DRAW_DIVISOR;
            } while (q > 511);
            return int(q);
        };
        m_offsetX = draw();
        m_offsetY = draw();
        break;
    }
    case Vignette:
        m_exponent = std::clamp(double(record.value()) / 65536.0, 0.0, 1.0);
        break;
    case Chevron:
        m_opening = double(qint16(record.paramB)) * M_PI / 180.0;
        break;
    default:
        break;
    }
}

double SpatialPattern::repeated(double e) const
{
    if (m_record.paramD == 0)
        return e;
    // A zero repeat count would divide by zero; it repeats once instead.
    const quint32 count = m_record.paramC == 0 ? 65536u : m_record.paramC;
    const float p = 65536.0f / float(count);
    const double qd = e / double(p);
    // The index of the repetition e falls in. With a count of 131072, p is 0.5, so 0.6 lies in
    // repetition 1 and becomes 0.2; mode 2 runs odd repetitions backwards and makes it 0.8.
    const quint32 q = qd <= 0.0 ? 0u : quint32(qd);
    const float qp = float(q) * p;
    e = (e - double(qp)) / double(p);
    if (m_record.paramD == 2 && (q & 1))
        e = 1.0 - e;
    return e;
}

double SpatialPattern::valueAt(int x, int y) const
{
    const double W = m_width, H = m_height;
    const double u = x + 0.5 - W / 2.0;
    const double v = y + 0.5 - H / 2.0;
    double e = 0.0;
    switch (m_record.contourKind) {
    case Linear:
        if (m_range == 0.0)
            return 0.0;
        e = 0.5 + (u * m_cosine + v * m_sine) / m_range;
        break;
    case Radial:
        if (m_range == 0.0)
            return 0.0;
        e = std::sqrt(u * u + v * v) / m_range;
        if (m_record.paramD == 0)
            e = std::min(e, 1.0);
        break;
    case Angular: {
        const double theta = std::atan2(v, u) * DEGREES_PER_RADIAN;
        // The added 720 keeps the fmod operand from going negative for angles up to 630, as fmod
        // would keep the sign.
        e = std::fmod(theta - double(m_record.angle) + 90.0 + 720.0, 360.0);
        const qint16 twist = qint16(m_record.paramB);
        if (twist != 0 && m_range != 0.0) {
            const double r = std::sqrt(u * u + v * v);
            // The turn grows with the distance from the centre and equals the twist at half the
            // range. The cast drops fractions, so a twisted ramp moves in whole degrees.
            long t = long(e - r * twist / (m_range / 2.0));
            t %= 360;
            if (t < 0)
                t += 360;
            e = double(t);
        }
        e /= 360.0;
        break;
    }
    case Box: {
        const double fx = W / 2.0, fy = H / 2.0, m = std::min(fx, fy);
        if (m == 0.0)
            return 0.0;
        const double ax = std::fabs(u), ay = std::fabs(v);
        if (ax > fx - fy + ay)
            e = ax < fx - m ? 0.0 : (ax - (fx - m)) / m;
        else
            e = ay < fy - m ? 0.0 : (ay - (fy - m)) / m;
        break;
    }
    case Random:
        // The position is ignored: each call takes the next number, so pixels must be visited in a
        // fixed order to repeat a picture.
        return patternRandomNext() / 32767.0;
    case Constant:
        return 0.5;
    case MirroredLinear:
        if (m_range == 0.0)
            return 0.0;
        e = std::fabs(u * m_cosine + v * m_sine) / m_range;
        break;
    case Vignette: {
        if (m_width == 0 || m_height == 0)
            return 0.0;
        const double p = (x + 0.5) / W, q = (y + 0.5) / H;
        return 1.0 - std::pow(4.0 * p * (1.0 - p) * 4.0 * q * (1.0 - q), m_exponent);
    }
    case Chevron: {
        const double m = std::min(W, H);
        if (m == 0.0)
            return 0.0;
        const double X = (2.0 * (x + 0.5) - W) / m;
        const double Y = (2.0 * (y + 0.5) - H) / m;
        const double c = m_cosine, s = m_sine;
        e = (std::tan(m_opening) * std::fabs(c * X - s * Y) + s * X + c * Y) / 2.0;
        if (m_record.paramD == 0)
            return std::clamp(e, 0.0, 1.0);
        // Brings a negative or large e into 0 to 1 before it is repeated: -0.25 becomes 0.75.
        e -= std::floor(e);
        break;
    }
    default:
        return 0.0;
    }
    return repeated(e);
}
