#pragma once

#include <QtGlobal>

#include <map>
#include <utility>
#include <vector>

class InStream;
class OutStream;
struct RGBData;

// A point of a colour gradient; the six colour bytes are kept packed (red in
// the low byte .. the set mask in byte 5) so that this header stays small.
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

// A colour ramp of points at 16-bit positions; each point keeps a stable id
// so that an editor can address it while it moves.
class ColourGradient
{
public:
    static constexpr quint32 TYPE_CODE = 185;

    bool isEmpty() const { return m_points.empty(); }
    const std::map<quint16, GradientPoint> &points() const { return m_points; }
    const std::map<quint32, quint16> &idToPosition() const { return m_ids; }
    // Adds or recolours the point at a position; returns its id.
    quint32 setPoint(quint16 position, quint64 packedColour);
    quint32 setPoint(quint16 position, const RGBData &colour);
    RGBData getColourAt(quint16 position, bool normalise, quint32 *intensityOut = nullptr) const;
    RGBData colourOf(quint32 id) const;
    void setColour(quint32 id, const RGBData &colour);
    void clear();

    bool operator==(const ColourGradient &o) const { return m_points == o.m_points && m_ids == o.m_ids; }
    bool operator!=(const ColourGradient &o) const { return !(*this == o); }

    // The body inside the owner's begin tag 185 / end tag 185.
    void read(InStream &in);
    void write(OutStream &out) const;

private:
    std::map<quint16, GradientPoint> m_points;
    std::map<quint32, quint16> m_ids;
};

// Two colours for the preset templates' randomise: a style and hues drawn from the seed.
std::pair<RGBData, RGBData> randomColourPair(quint32 seed);

struct ColourVariationParams
{
    ColourVariationParams(quint32 count, qint32 seed);

    qint32 seed;
    quint64 baseColour;
    double hueVariation = 1.0;
    double saturationVariation = 0.0;
    double valueVariation = 0.0;
    quint32 count;
};

// count colours that each vary the same base colour.
std::vector<RGBData> randomColourVariations(const ColourVariationParams &params);
