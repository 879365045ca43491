#pragma once

#include <QtGlobal>

#include <map>

class InStream;
class OutStream;

// The six-byte colour of gradient points and content blocks, kept as packed
// bits (red in the low byte .. mask in byte 5) so that this header stays small.
struct GradientPoint
{
    quint32 id = 0;
    quint64 colour = 0;
    quint16 auxValue = 0;

    bool operator==(const GradientPoint &o) const
    {
        return id == o.id && colour == o.colour && auxValue == o.auxValue;
    }
};

// A colour ramp of points at 16-bit positions; each point keeps a stable id.
class ColourGradient
{
public:
    static constexpr quint32 TYPE_CODE = 185;

    bool isEmpty() const { return m_points.empty(); }
    const std::map<quint16, GradientPoint> &points() const { return m_points; }
    // Adds or recolours the point at a position; returns its id.
    quint32 setPoint(quint16 position, quint64 packedColour);
    void clear();

    bool operator==(const ColourGradient &o) const { return m_points == o.m_points && m_ids == o.m_ids; }
    bool operator!=(const ColourGradient &o) const { return !(*this == o); }

    void read(InStream &in);
    void write(OutStream &out) const;

private:
    std::map<quint16, GradientPoint> m_points;
    std::map<quint32, quint16> m_ids;
};

// The shape of an effect's wave across a canvas: a small value tagged by its kind.
class ContourParameters
{
public:
    static constexpr quint32 TYPE_CODE = 194;
    // Only in a partial value: the kind is not given.
    static constexpr quint16 KIND_NOT_GIVEN = 9;

    quint16 contourKind = 0;
    quint16 angle = 0;
    quint16 paramB = 0;
    quint32 paramC = 0;
    quint16 paramD = 0;
    quint16 scratch = 0;

    // Kind 7's only parameter lies where the angle and the second parameter are.
    quint32 value() const { return quint32(angle) | quint32(paramB) << 16; }
    void setValue(quint32 v)
    {
        angle = quint16(v);
        paramB = quint16(v >> 16);
    }

    bool operator==(const ContourParameters &o) const;
    bool operator!=(const ContourParameters &o) const { return !(*this == o); }
    void merge(const ContourParameters &partial);

    void read(InStream &in);
    void write(OutStream &out) const;
};
