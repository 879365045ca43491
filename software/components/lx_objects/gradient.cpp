/*
 * Implements a value type holding a name and an ordered set of colour stops, with the data shared
 * between copies until one of them changes. Non-const access through d detaches a shared block
 * first, which is what keeps the setters from altering other copies. The set orders stops by exact
 * values, whereas equality allows a small tolerance on positions, so the two can differ on whether
 * stops are the same.
 */
#include "lx_objects/gradient.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QSharedData>

#include <cmath>
#include <stdexcept>
#include <tuple>

struct Gradient::Data : public QSharedData
{
    QString name;
    GradientStops stops;
};

namespace {

// The process-wide empty block every default gradient shares.
Gradient::Data* sharedEmpty()
{
    static Gradient::Data* empty = [] {
        auto* data = new Gradient::Data;
        // This extra reference also makes the first change to a default gradient detach, so the
        // shared block stays empty.
        data->ref.ref(); // never freed
        return data;
    }();
    return empty;
}

const int g_registered = qRegisterMetaType<Gradient>("Gradient");

// A total order also for positions that are not numbers, so a bad stream cannot break the set.
std::tuple<bool, double> positionKey(double p)
{
    // NaN compares false with everything, which would break the set's ordering. Here NaN positions
    // sort after all numbers and are equivalent to one another.
    return {std::isnan(p), std::isnan(p) ? 0.0 : p};
}

constexpr uint64_t MINIMUM_STOP_BYTES = 12; // double position and uint32 colour

} // namespace

uint32_t GradientStop::colourWord() const
{
    // Each byte is widened before shifting. Alpha 0xFF, red 0x12, green 0x34 and blue 0x56 give
    // 0xFF123456.
    return (uint32_t(alpha) << 24) | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
}

GradientStop GradientStop::fromStream(double position, uint32_t colour)
{
    GradientStop stop;
    stop.position = position;
    stop.alpha = uint8_t(colour >> 24);
    stop.red = uint8_t(colour >> 16);
    stop.green = uint8_t(colour >> 8);
    stop.blue = uint8_t(colour);
    stop.word = STREAM_WORD;
    return stop;
}

bool GradientStop::operator<(const GradientStop& o) const
{
    // The low byte of word is compared before the high one, so 0x0100 sorts before 0x0002.
    return std::make_tuple(positionKey(position), red, green, blue, alpha, uint8_t(word), uint8_t(word >> 8)) <
           std::make_tuple(positionKey(o.position), o.red, o.green, o.blue, o.alpha, uint8_t(o.word),
                           uint8_t(o.word >> 8));
}

Gradient::Gradient() : d(sharedEmpty()) {}
Gradient::Gradient(const Gradient& other) = default;
Gradient& Gradient::operator=(const Gradient& other) = default;
Gradient::~Gradient() = default;

QString Gradient::name() const
{
    return d->name;
}

void Gradient::setName(const QString& name)
{
    d->name = name;
}

const GradientStops& Gradient::stops() const
{
    return d->stops;
}

void Gradient::setStops(const GradientStops& stops)
{
    // constData() avoids a detach here; detaching would move the block and hide that the caller
    // passed this gradient's own stops.
    if (&stops == &d.constData()->stops)
        return;
    d->stops = stops;
}

void Gradient::addStop(const GradientStop& stop)
{
    // A stop equal in all fields is not added again, but stops at one position with different
    // colours are all kept.
    d->stops.insert(stop);
}

bool Gradient::positionsEqual(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return a == b;
    // Near 0.5 a difference of 1e-13 scales to 0.1 and passes, while 1e-12 scales to 1 and exceeds
    // 0.5.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool Gradient::stopsEqual(const GradientStops& a, const GradientStops& b)
{
    if (a.size() != b.size())
        return false;
    // Equal sizes let both iterators advance together, pairing stops by their rank in the set.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (!positionsEqual(i->position, j->position) || i->red != j->red || i->green != j->green ||
            i->blue != j->blue || i->alpha != j->alpha || i->word != j->word)
            return false;
    }
    return true;
}

bool Gradient::operator==(const Gradient& other) const
{
    return d == other.d || (d->name == other.d->name && stopsEqual(d->stops, other.d->stops));
}

void Gradient::read(InStream& in)
{
    QString name;
    uint32_t count = 0;
    in >> name >> count;
    // Checked before the loop so that a huge count is refused early. The 64-bit product matters:
    // 400 million stops need 4.8 billion bytes, more than 32 bits hold.
    if (uint64_t(count) * MINIMUM_STOP_BYTES > in.bytesRemaining())
        throw std::runtime_error("Error reading from file");
    GradientStops stops;
    for (uint32_t i = 0; i < count; ++i) {
        double position = 0;
        uint32_t colour = 0;
        in >> position >> colour;
        stops.insert(GradientStop::fromStream(position, colour));
    }
    // Nothing changes before the whole value has been read.
    if (!name.isNull())
        setName(name);
    // A count of zero leaves the existing stops in place, just as a null name leaves the existing
    // name.
    if (count != 0)
        d->stops = std::move(stops);
}

void Gradient::write(OutStream& out) const
{
    // The count is that of the set, so duplicates merged while reading are not written back.
    out << d->name << uint32_t(d->stops.size());
    for (const GradientStop& stop : d->stops)
        out << stop.position << stop.colourWord();
}
