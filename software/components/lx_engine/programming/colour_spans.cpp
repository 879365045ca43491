/*
 * Turns colours into intensity, subtractive and temperature fractions for fixture channels, and
 * lays one colour over another. colourPairSpans reduces two colours to an end value, distance and
 * direction per slot, and writeChannelSpan puts one slot into an Lkel in the fixture model's
 * scale. compositeColour works on 8-bit colours and is independent of the spans.
 */
#include "lx_engine/programming/colour_spans.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/lkel.h"

#include "tarnix_core/util/colour.h"

#include <algorithm>

// Hue and saturation go back to RGB at full value (65536), so brightness lands in intensity alone:
// dark red and bright red get the same cyan, magenta and yellow.
void colourToCmy(const RGBData &colour, quint32 &cyan, quint32 &magenta, quint32 &yellow, quint32 &intensity)
{
    uint32_t h = 0, s = 0, v = 0;
    Tarnix::rgbToHsv(colour.red, colour.green, colour.blue, h, s, v);
    uint8_t r = 0, g = 0, b = 0;
    Tarnix::hsvToRgb(h, s, 65536, r, g, b);
    cyan = subtractiveFraction(r);
    magenta = subtractiveFraction(g);
    yellow = subtractiveFraction(b);
    intensity = v;
}

namespace {

std::array<quint32, 5> colourSpansChannels(const RGBData &c)
{
    std::array<quint32, 5> v{};
    colourToCmy(c, v[1], v[2], v[3], v[0]);
    v[4] = componentFraction(c.temperature);
    return v;
}

} // namespace

ColourSpans colourPairSpans(const RGBData &first, const RGBData &second)
{
    ColourSpans spans{};
    const bool hasA = colourPresent(first), hasB = colourPresent(second);
    if (hasA && hasB) {
        auto a = colourSpansChannels(first);
        auto b = colourSpansChannels(second);
        // Black has no colour of its own, so it borrows slots 1 to 4 from the other side; a fade
        // from black to red then moves intensity only.
        if (a[0] == 0)
            std::copy(b.begin() + 1, b.end(), a.begin() + 1);
        else if (b[0] == 0)
            std::copy(a.begin() + 1, a.end(), b.begin() + 1);
        for (int c = 0; c < 5; ++c) {
            spans[c].value = b[c];
            spans[c].distance = a[c] > b[c] ? a[c] - b[c] : b[c] - a[c];
            spans[c].rising = b[c] > a[c];
        }
    } else if (hasA || hasB) {
        // With one colour absent there is no distance to measure; rising then tells which side is
        // present, true for the second.
        const auto v = colourSpansChannels(hasB ? second : first);
        for (int c = 0; c < 5; ++c)
            spans[c] = ColourSpan{v[c], ColourSpan::NO_MOVE, hasB};
    }
    return spans;
}

void writeChannelSpan(Lkel &element, quint8 channel, const ColourSpan &span, const FixtureModelElement &model,
                      bool invert)
{
    element.setChannel(channel);
    element.setValue(model.defaultValueAt(channel, span.value));
    bool direction;
    if (span.distance == ColourSpan::NO_MOVE) {
        element.setParam(1);
        direction = span.rising;
    } else {
        element.setParam(quint32(model.defaultLevel(channel, span.distance)) & 0xFF);
        direction = span.rising != invert;
    }
    element.setLowBits(quint8((element.lowBits() & ~1u) | (direction ? 1u : 0u)));
}

RGBData compositeColour(const RGBData &top, const RGBData &bottom, bool additive)
{
    // Also keeps the divisions below from dividing by zero, since a bottom alpha of at least 1
    // makes alpha at least 1.
    if (bottom.alpha == 0)
        return top;
    RGBData out;
    const quint8 T[3] = {top.red, top.green, top.blue};
    const quint8 B[3] = {bottom.red, bottom.green, bottom.blue};
    quint8 result[3];
    if (!additive) {
        const float k = float(255 - top.alpha) / 255.0f;
        const int alpha = std::min(255, int(float(bottom.alpha) * k + float(top.alpha)));
        out.alpha = quint8(alpha);
        for (int i = 0; i < 3; ++i)
            result[i] = quint8(std::min(
                255, int((float(B[i]) * float(bottom.alpha) * k + float(T[i]) * float(top.alpha)) / float(alpha))));
    } else {
        const int alpha = std::min(255, int((255 - top.alpha) * bottom.alpha / 255.0 + top.alpha));
        out.alpha = quint8(alpha);
        // The bottom is not dimmed by the top's alpha here, so components add up: 100 over 50,
        // both at alpha 255, gives 150, where the other branch gives 100.
        for (int i = 0; i < 3; ++i)
            result[i] = quint8(std::min(255, (T[i] * top.alpha + B[i] * bottom.alpha) / alpha));
    }
    out.red = result[0];
    out.green = result[1];
    out.blue = result[2];
    out.temperature = 128;
    out.mask = 0x1F;
    return out;
}
