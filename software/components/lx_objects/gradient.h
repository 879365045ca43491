#pragma once

#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

#include <cstdint>
#include <set>

class InStream;
class OutStream;

// One colour stop: position and a six-byte colour.
struct GradientStop
{
    static constexpr uint16_t STREAM_WORD = 8064; // the 16-bit word of every stop read from a stream

    double position = 0.0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
    uint16_t word = STREAM_WORD;

    // The stream's colour word: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
    uint32_t colourWord() const;
    static GradientStop fromStream(double position, uint32_t colour);

    bool operator<(const GradientStop& other) const;
};

using GradientStops = std::set<GradientStop>;

// The "backgroundGradient" value of themed interface objects: a named, ordered set of colour
// stops, implicitly shared.
class Gradient
{
public:
    Gradient();
    Gradient(const Gradient& other);
    Gradient& operator=(const Gradient& other);
    ~Gradient();

    QString name() const;
    void setName(const QString& name);
    const GradientStops& stops() const;
    void setStops(const GradientStops& stops);
    void addStop(const GradientStop& stop);

    bool operator==(const Gradient& other) const;
    bool operator!=(const Gradient& other) const { return !(*this == other); }
    bool sharesDataWith(const Gradient& other) const { return d == other.d; }

    void read(InStream& in);
    void write(OutStream& out) const;

    // Positions compare with a relative tolerance of 10^-12 unless one of them is exactly 0.
    static bool positionsEqual(double a, double b);
    static bool stopsEqual(const GradientStops& a, const GradientStops& b);

    struct Data;

private:
    QSharedDataPointer<Data> d;
};

Q_DECLARE_METATYPE(Gradient)
