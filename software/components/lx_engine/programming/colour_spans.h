/*
 * Holds the fractions and the five-slot form in which a move between two colours is passed on:
 * slot 0 is intensity, 1 to 3 cyan, magenta and yellow, 4 temperature.
 */
#pragma once

#include "lx_objects/programming/timeline_el.h"

#include <QtGlobal>

#include <array>

class Lkel;
struct FixtureModelElement;

// One channel of a move between two colours: the end value and the distance
// as 16.16 fractions, and its direction.
struct ColourSpan
{
    // Cannot clash with a real distance, as fractions of 8-bit components end at 65536.
    static constexpr quint32 NO_MOVE = 0xFFFFFFFFu;
    quint32 value = 0;
    quint32 distance = 0;
    bool rising = false;
};

using ColourSpans = std::array<ColourSpan, 5>;

inline bool colourPresent(const RGBData &c) { return c.alpha != 0; }
inline quint32 componentFraction(quint32 c) { return c * 65536u / 255u; }
// Needs c in 0 to 255, which maps to 65536 down to 0.
inline quint32 subtractiveFraction(quint32 c) { return (255u - c) * 65536u / 255u; }

void colourToCmy(const RGBData &colour, quint32 &cyan, quint32 &magenta, quint32 &yellow, quint32 &intensity);
ColourSpans colourPairSpans(const RGBData &first, const RGBData &second);
void writeChannelSpan(Lkel &element, quint8 channel, const ColourSpan &span, const FixtureModelElement &model,
                      bool invert);
RGBData compositeColour(const RGBData &top, const RGBData &bottom, bool additive);
