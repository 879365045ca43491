/*
 * Keeps colour points in two maps, position to point and id to position, interpolates between the
 * points, and converts them to and from a stream; separate functions draw seeded random colours. A
 * lookup by id goes through the id map to the position and from there to the point, so code that
 * adds or removes points must change both maps together. Colours are stored packed, with mask bits
 * in the top byte that tell whether a colour is complete. The random functions share no state with
 * the gradient, and their results depend on the order of draws.
 */
#include "lx_objects/programming/colour_gradient.h"

#include "lx_objects/programming/timeline_el.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/util/colour.h"
#include "tarnix_core/util/debug.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

namespace {

const RGBData WHITE{255, 255, 255, 255, 128, 0x1F};

bool fullyGiven(quint64 colour)
{
    return ((colour >> 40) & 0x1F) == 0x1F;
}

// Puts the first byte lowest, the mirror of writeColour(). Each byte is widened before the shift,
// as shifts of up to 40 bits exceed an int.
quint64 readColour(InStream &in)
{
    quint64 bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= quint64(readStreamValue<quint8>(in)) << (8 * i);
    return bits;
}

void writeColour(OutStream &out, quint64 bits)
{
    for (int i = 0; i < 6; ++i)
        out << quint8(bits >> (8 * i));
}

// Gives the largest channel as a fraction of 65536: 255 gives 65536 and 128 gives 32897.
quint32 intensityOf(const RGBData &c)
{
    const quint32 m = std::max({c.red, c.green, c.blue});
    return (m * 65536u + 128u) / 255u;
}

// Scales the largest of red, green and blue to 255; rounding or truncating.
RGBData normalised(RGBData c, bool round)
{
    const quint32 C = intensityOf(c);
    // Black has no channel to scale up and would make the divisor zero.
    if (std::max({c.red, c.green, c.blue}) == 0)
        return c;
    for (quint8 *component : {&c.red, &c.green, &c.blue}) {
        // For a largest channel of 128 the divisor is 32897, and that channel becomes 254 when
        // truncated but 255 when rounded.
        const quint64 scaled = round ? (quint64(*component) * 65536u + (C + 1) / 2) / C : quint64(*component) * 65536u / C;
        *component = quint8(std::min<quint64>(scaled, 255));
    }
    return c;
}

// Truncates the change toward zero, so rising and falling ramps both lag: a quarter of the way
// from 0 to 10 is 2, and from 10 to 0 it is 8.
quint8 lerp(quint8 a, quint8 b, float x)
{
    const int value = int(a) + int(std::trunc(float(int(b) - int(a)) * x));
    return quint8(std::min(std::max(value, 0), 255));
}

} // namespace

// An existing point keeps its id, and its colour is replaced only when the given one has all five
// mask bits; otherwise the call just looks up the id.
quint32 ColourGradient::setPoint(quint16 position, quint64 packedColour)
{
    auto at = m_points.find(position);
    if (at != m_points.end()) {
        if (fullyGiven(packedColour))
            at->second.colour = packedColour;
        return at->second.id;
    }
    GradientPoint point;
    point.id = m_ids.empty() ? 0 : m_ids.rbegin()->first + 1;
    point.auxValue = 0x8000;
    if (fullyGiven(packedColour)) {
        point.colour = packedColour;
    } else if (!m_points.empty()) {
        // A new point without a complete colour copies its right neighbour, or the last point when
        // there is none: with points at 100 and 200, both 150 and 250 take the colour of 200.
        const auto after = m_points.upper_bound(position);
        point.colour = after != m_points.end() ? after->second.colour : m_points.rbegin()->second.colour;
    } else {
        point.colour = WHITE.packed();
    }
    m_points[position] = point;
    m_ids[point.id] = position;
    return point.id;
}

quint32 ColourGradient::setPoint(quint16 position, const RGBData &colour)
{
    return setPoint(position, colour.packed());
}

// Returns a stored colour at or beyond the outer points and interpolates elsewhere. intensityOut
// is written only when normalise is set and the gradient has a point, so a caller must give it a
// starting value.
RGBData ColourGradient::getColourAt(quint16 position, bool normalise, quint32 *intensityOut) const
{
    if (m_points.empty())
        return RGBData();
    auto b = m_points.lower_bound(position);
    // lower_bound() finds the first point at or after the position, so past this test a point lies
    // strictly on each side and the division below cannot be by zero.
    if (m_points.size() == 1 || b == m_points.end() || b->first == position || b == m_points.begin()) {
        const GradientPoint &stored = m_points.size() == 1 ? m_points.begin()->second
                                      : b == m_points.end()   ? m_points.rbegin()->second
                                                              : b->second;
        RGBData c = RGBData::unpacked(stored.colour);
        if (normalise) {
            if (intensityOut)
                *intensityOut = intensityOf(c);
            c = normalised(c, true);
        }
        return c;
    }
    const auto a = std::prev(b);
    const float x = float(position - a->first) / float(b->first - a->first);
    RGBData ca = RGBData::unpacked(a->second.colour), cb = RGBData::unpacked(b->second.colour);
    if (normalise) {
        // Brightness is interpolated apart from the scaled colours. The signed type lets the
        // difference go below zero when the ramp darkens.
        const qint64 ia = intensityOf(ca), ib = intensityOf(cb);
        if (intensityOut)
            *intensityOut = quint32(ia + qint64(std::trunc(float(ib - ia) * x)));
        ca = normalised(ca, false);
        cb = normalised(cb, false);
    }
    RGBData c;
    c.red = lerp(ca.red, cb.red, x);
    c.green = lerp(ca.green, cb.green, x);
    c.blue = lerp(ca.blue, cb.blue, x);
    // Interpolated results get alpha 255 and a full mask, whereas a colour taken from a single
    // point keeps its stored alpha and mask.
    c.alpha = 255;
    c.temperature = lerp(ca.temperature, cb.temperature, x);
    c.mask = 0x1F;
    return c;
}

RGBData ColourGradient::colourOf(quint32 id) const
{
    const auto position = m_ids.find(id);
    const auto point = position == m_ids.end() ? m_points.end() : m_points.find(position->second);
    if (point == m_points.end())
        throw std::runtime_error("Invalid colour gradient point lookup");
    return RGBData::unpacked(point->second.colour);
}

// Stores the colour whatever its mask says, unlike setPoint(), and asserts on an unknown id where
// colourOf() throws.
void ColourGradient::setColour(quint32 id, const RGBData &colour)
{
    // Named as in the assertion texts.
    const std::map<quint32, quint16> &idToPosition = m_ids;
    std::map<quint16, GradientPoint> &gradientPoints = m_points;
    const auto iPosition = idToPosition.find(id);
    TARNIX_ASSERT(iPosition != idToPosition.end());
    const auto iPoint = gradientPoints.find(iPosition->second);
    TARNIX_ASSERT(iPoint != gradientPoints.end());
    iPoint->second.colour = colour.packed();
}

void ColourGradient::clear()
{
    // With both maps empty, the next point added gets id 0 again.
    m_points.clear();
    m_ids.clear();
}

void ColourGradient::read(InStream &in)
{
    const quint16 count = readStreamValue<quint16>(in);
    // A point takes twelve bytes, so this coarse test rejects only counts that could not fit even
    // at one byte each.
    if (count > in.bytesRemaining())
        throw std::runtime_error("Too many gradient points: " + std::to_string(count));
    for (quint16 i = 0; i < count; ++i) {
        const quint16 position = readStreamValue<quint16>(in);
        GradientPoint &point = m_points[position];
        point.id = readStreamValue<quint16>(in);
        point.colour = readColour(in);
        point.auxValue = readStreamValue<quint16>(in);
        m_ids[point.id] = position;
    }
}

void ColourGradient::write(OutStream &out) const
{
    out << quint16(m_points.size());
    for (const auto &entry : m_points) {
        out << entry.first << quint16(entry.second.id);
        writeColour(out, entry.second.colour);
        out << entry.second.auxValue;
    }
}

// ---- random colours ----

namespace {

// Keeping 16 bits turns a hue of 1.0 into 0, which closes the colour circle.
RGBData hueColour(double hue)
{
    RGBData c;
    Tarnix::hsvToRgb(quint32(hue * 65536.0) & 0xFFFF, 0x10000, 0x10000, c.red, c.green, c.blue);
    c.mask |= 0x07;
    return c;
}

// The minimal standard generator with multiplier 48271, as reals in [0, 1).
class MinimalStandard
{
public:
    explicit MinimalStandard(qint32 seed)
    {
        m_state = quint64(qint64(seed) % 0x7FFFFFFF + (seed < 0 ? 0x7FFFFFFF : 0));
        // Zero would stay zero under the multiplication in next(), so seed 0 starts from 1.
        if (m_state == 0)
            m_state = 1;
    }
    double next()
    {
        double r;
        do {
            m_state = m_state * 48271u % 2147483647u;
            r = double(m_state - 1) / 2147483646.0;
        } while (r >= 1.0);
        return r;
    }
    double next(double a, double b) { return a + next() * (b - a); }

private:
    quint64 m_state;
};

qint64 clampFraction(qint64 v)
{
    return std::min<qint64>(std::max<qint64>(v, 0), 0x10000);
}

} // namespace

// The C++ standard leaves the algorithms of the distributions open, so one seed can give other
// colours with another standard library.
std::pair<RGBData, RGBData> randomColourPair(quint32 seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> real(0.0, 1.0);
    const int style = std::uniform_int_distribution<int>(0, 2)(generator);
    RGBData first, second;
    switch (style) {
    case 0: {
        const double h = real(generator);
        const double r = real(generator);
        first = hueColour(h);
        // The offset is 0.3 to 0.7 of the circle and the sum is capped at 1.0, so a first hue of
        // 0.8 pairs with hue 0 whatever r is.
        second = hueColour(std::min(h + 0.3 + 0.4 * r, 1.0));
        break;
    }
    case 1:
        first.red = first.green = first.blue = 0;
        first.mask |= 0x07;
        second = hueColour(real(generator));
        break;
    default:
        first = hueColour(real(generator));
        second.red = second.green = second.blue = 255;
        second.mask |= 0x07;
        break;
    }
    return {first, second};
}

ColourVariationParams::ColourVariationParams(quint32 count_, qint32 seed_)
    : seed(seed_), baseColour(RGBData().packed()), count(count_)
{}

std::vector<RGBData> randomColourVariations(const ColourVariationParams &params)
{
    MinimalStandard draw(params.seed);
    RGBData base = RGBData::unpacked(params.baseColour);
    // Drawing a base uses two numbers of the sequence, so the same seed gives other variations
    // than it does with a given base.
    if ((base.mask & 0x07) != 0x07) {
        const double h = draw.next();
        const double s = draw.next(0.5, 1.0);
        Tarnix::hsvToRgb(quint32(h * 65536.0) & 0xFFFF, quint32(s * 65536.0), 0x10000, base.red, base.green,
                         base.blue);
    }
    std::vector<RGBData> colours;
    // The cap keeps a huge count from claiming all its memory up front; the vector still grows to
    // count.
    colours.reserve(std::min<quint32>(params.count, 0x10000));
    for (quint32 i = 0; i < params.count; ++i) {
        quint32 h = 0, s = 0, v = 0;
        Tarnix::rgbToHsv(base.red, base.green, base.blue, h, s, v);
        qint64 hue = qint64(h) + qint64(std::trunc((draw.next() - 0.5) * params.hueVariation * 65536.0));
        // The second modulo handles negative sums: -1000 becomes 64536.
        hue = ((hue % 0x10000) + 0x10000) % 0x10000;
        // Pulls the base toward the middle to make room for the variation. A saturation of 65536
        // with a variation of 0.5 gives 49152, which the draw moves by at most 16384. Numbers are
        // drawn even for a variation of zero, so later draws keep their place.
        qint64 sat = qint64(std::trunc((qint64(s) - 0x8000) * (1.0 - params.saturationVariation))) + 0x8000;
        sat = clampFraction(sat + qint64(std::trunc((draw.next() - 0.5) * params.saturationVariation * 65536.0)));
        qint64 val = qint64(std::trunc((qint64(v) - 0x8000) * (1.0 - params.valueVariation))) + 0x8000;
        val = clampFraction(val + qint64(std::trunc((draw.next() - 0.5) * params.valueVariation * 65536.0)));
        RGBData c{0, 0, 0, 255, 128, 0x1F};
        Tarnix::hsvToRgb(quint32(hue), quint32(sat), quint32(val), c.red, c.green, c.blue);
        colours.push_back(c);
    }
    return colours;
}
