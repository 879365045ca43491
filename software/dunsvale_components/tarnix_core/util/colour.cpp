#include "tarnix_core/util/colour.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Tarnix {

void hsvToRgb(uint32_t hue, uint32_t saturation, uint32_t value, uint8_t &red, uint8_t &green, uint8_t &blue)
{
    const uint32_t h6 = (hue & 0xFFFFu) * 6u;
    const uint32_t sector = h6 >> 16;
    const uint32_t t = (((h6 & 0xFFFFu) + 254u) * 255u) >> 16;
    uint32_t c[3];
    switch (sector) {
    case 0: c[0] = 255; c[1] = t; c[2] = 0; break;
    case 1: c[0] = 255 - t; c[1] = 255; c[2] = 0; break;
    case 2: c[0] = 0; c[1] = 255; c[2] = t; break;
    case 3: c[0] = 0; c[1] = 255 - t; c[2] = 255; break;
    case 4: c[0] = t; c[1] = 0; c[2] = 255; break;
    default: c[0] = 255; c[1] = 0; c[2] = 255 - t; break;
    }
    uint8_t *out[3] = {&red, &green, &blue};
    for (int i = 0; i < 3; ++i) {
        const uint32_t desaturated = 255u - (((255u - c[i]) * saturation + 32768u) >> 16);
        *out[i] = uint8_t((desaturated * value + 32768u) >> 16);
    }
}

void rgbToHsv(uint32_t red, uint32_t green, uint32_t blue, uint32_t &hue, uint32_t &saturation, uint32_t &value)
{
    const uint32_t R = std::min(red, 255u), G = std::min(green, 255u), B = std::min(blue, 255u);
    const uint32_t M = std::max({R, G, B});
    value = (M * 65536u + 127u) / 255u;
    if (value == 0) {
        hue = saturation = 0;
        return;
    }
    const uint32_t half = value / 2;
    const uint32_t r = (R * 65536u + half) / value;
    const uint32_t g = (G * 65536u + half) / value;
    const uint32_t b = (B * 65536u + half) / value;
    const uint32_t ir = 255u - r, ig = 255u - g, ib = 255u - b;
    uint32_t mn = r;
    if (ir < ig)
        mn = g;
    if (255u - mn < ib)
        mn = b;
    const uint32_t d = 255u - mn;
    saturation = (d * 65536u + 127u) / 255u;
    if (d == 0) {
        hue = 0;
        return;
    }
    const uint32_t h2 = d / 2;
    auto ratio = [&](uint32_t x) { return (x * 65536u + h2) / d; };
    uint32_t base, fraction;
    if (ir < ig && ir < ib) {
        if (ig < ib) {
            base = 0;
            fraction = 65536u - ratio(ig);
        } else {
            base = 5u * 65536u;
            fraction = ratio(ib);
        }
    } else if (ig < ib) {
        if (ir < ib) {
            base = 65536u;
            fraction = ratio(ir);
        } else {
            base = 2u * 65536u;
            fraction = 65536u - ratio(ib);
        }
    } else if (ir < ig) {
        base = 4u * 65536u;
        fraction = 65536u - ratio(ir);
    } else {
        base = 3u * 65536u;
        fraction = ratio(ig);
    }
    hue = (base + fraction + 3u) / 6u;
}

void rgbToHsv16(uint32_t red, uint32_t green, uint32_t blue, uint32_t &hue, uint32_t &saturation,
                uint32_t &value)
{
    const int64_t One = 65536;
    const int64_t R = std::min<int64_t>(red, One), G = std::min<int64_t>(green, One),
                  B = std::min<int64_t>(blue, One);
    const int64_t M = std::max({R, G, B});
    value = uint32_t(M);
    if (M == 0) {
        hue = saturation = 0;
        return;
    }
    const int64_t r = R * One / M, g = G * One / M, b = B * One / M;
    const int64_t ir = One - r, ig = One - g, ib = One - b;
    int64_t mn = r;
    if (ir < ig)
        mn = g;
    if (One - mn < ib)
        mn = b;
    const int64_t d = One - mn;
    saturation = uint32_t(d);
    if (d == 0) {
        hue = 0;
        return;
    }
    auto ratio = [&](int64_t x) { return x * One / d; };
    int64_t base, fraction;
    if (ir < ig && ir < ib) {
        if (ig < ib) {
            base = 0;
            fraction = One - ratio(ig);
        } else {
            base = 5 * One;
            fraction = ratio(ib);
        }
    } else if (ig < ib) {
        if (ir < ib) {
            base = One;
            fraction = ratio(ir);
        } else {
            base = 2 * One;
            fraction = One - ratio(ib);
        }
    } else if (ir < ig) {
        base = 4 * One;
        fraction = One - ratio(ir);
    } else {
        base = 3 * One;
        fraction = ratio(ig);
    }
    hue = uint32_t(((base + fraction) * One) / (6 * One));
}

void hsvToRgbF(float hue, float saturation, float value, float &red, float &green, float &blue)
{
    const float x = (hue - std::floor(hue)) * 6.0f;
    int sector = int(std::floor(x));
    float f = x - float(sector);
    // A hue just below a whole turn can round up to 6: that is the start of sector 0.
    if (sector >= 6) {
        sector = 0;
        f = 0.0f;
    } else if (sector < 0) {
        sector = 0;
    }
    float c[3];
    switch (sector) {
    case 0: c[0] = 1; c[1] = f; c[2] = 0; break;
    case 1: c[0] = 1 - f; c[1] = 1; c[2] = 0; break;
    case 2: c[0] = 0; c[1] = 1; c[2] = f; break;
    case 3: c[0] = 0; c[1] = 1 - f; c[2] = 1; break;
    case 4: c[0] = f; c[1] = 0; c[2] = 1; break;
    default: c[0] = 1; c[1] = 0; c[2] = 1 - f; break;
    }
    red = (1 - (1 - c[0]) * saturation) * value;
    green = (1 - (1 - c[1]) * saturation) * value;
    blue = (1 - (1 - c[2]) * saturation) * value;
}

void rgbToHsvF(float red, float green, float blue, float &hue, float &saturation, float &value)
{
    const float r = std::min(red, 1.0f), g = std::min(green, 1.0f), b = std::min(blue, 1.0f);
    const float v = std::max({r, g, b});
    value = v;
    if (v == 0) {
        hue = saturation = 0;
        return;
    }
    const float ir = 1 - r / v, ig = 1 - g / v, ib = 1 - b / v;
    const float s = std::max({ir, ig, ib});
    saturation = s;
    if (s == 0) {
        hue = 0;
        return;
    }
    if (ig > ir && ib > ir)
        hue = ib > ig ? (1 - ig / s) / 6 : (5 + ib / s) / 6;
    else if (ib > ig)
        hue = ib > ir ? (1 + ir / s) / 6 : (3 - ib / s) / 6;
    else
        hue = ig > ir ? (5 - ir / s) / 6 : (3 + ig / s) / 6;
}

namespace {

bool readNumber(const QString &text, uint16_t &number)
{
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok, 10);
    if (!ok || value > 65535)
        return false;
    number = uint16_t(value);
    return true;
}

} // namespace

RangeList parseRangeList(const QString &text, bool *ok)
{
    RangeList ranges;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (!part.contains(QLatin1Char('-'))) {
            uint16_t n = 0;
            if (!readNumber(part, n)) {
                if (ok)
                    *ok = false;
                return ranges;
            }
            ranges.append({n, n});
            continue;
        }
        const QStringList ends = part.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        uint16_t low = 0, high = 0;
        if (ends.size() != 2 || !readNumber(ends[1], high)) {
            if (ok)
                *ok = false;
            return ranges;
        }
        if (!readNumber(ends[0], low))
            low = 0;
        ranges.append({std::min(low, high), std::max(low, high)});
    }
    if (ok)
        *ok = true;
    return ranges;
}

} // namespace Tarnix
