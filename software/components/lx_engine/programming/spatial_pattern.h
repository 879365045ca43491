#pragma once

#include "lx_objects/programming/content_values.h"

#include <QtGlobal>

// Gives every pixel of a W x H grid a value between 0 and 1 by a geometric
// rule. The record is the block's ContourParameters: contourKind the kind,
// paramB the twist, paramC the 16.16 repeat count, paramD the repeat mode,
// scratch the radial fit.
class SpatialPattern
{
public:
    enum Kind : quint16
    {
        Linear = 0,
        Radial = 1,
        Angular = 2,
        Box = 3,
        Random = 4,
        Constant = 5,
        MirroredLinear = 6,
        Vignette = 7,
        Chevron = 8,
        None = 9
    };

    static constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
    static constexpr double RADIANS_PER_DEGREE = 0.017453292519943295;
    static constexpr quint32 CONSTANT_DRAW_DIVISOR = 4194303;

    SpatialPattern();

    void prepare(const ContourParameters &record, unsigned width, unsigned height);
    double valueAt(int x, int y) const;

    const ContourParameters &record() const { return m_record; }
    int constantOffsetX() const { return m_offsetX; }
    int constantOffsetY() const { return m_offsetY; }
    double range() const { return m_range; }

private:
    double repeated(double e) const;

    ContourParameters m_record;
    unsigned m_width = 0;
    unsigned m_height = 0;
    double m_range = 0.0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    double m_lineStartX = 0.0, m_lineStartY = 0.0, m_lineEndX = 0.0, m_lineEndY = 0.0;
    double m_lineLength = 1.0;
    double m_exponent = 1.0 / 2.2;
    double m_opening = 0.0;
    double m_sine = 0.0;
    double m_cosine = 1.0;
};

// The 15-bit generator of the Random kind: per thread, reseeded by prepare.
void patternRandomSeed(unsigned seed);
int patternRandomNext();
