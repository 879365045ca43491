#pragma once

#include <QString>
#include <QVector>

#include <cstdint>
#include <utility>

namespace Tarnix {

// Hue is a fraction of a turn; 65536 stands for 1 on the fixed-point scales.
void hsvToRgb(uint32_t hue, uint32_t saturation, uint32_t value, uint8_t &red, uint8_t &green, uint8_t &blue);
void rgbToHsv(uint32_t red, uint32_t green, uint32_t blue, uint32_t &hue, uint32_t &saturation, uint32_t &value);
void rgbToHsv16(uint32_t red, uint32_t green, uint32_t blue, uint32_t &hue, uint32_t &saturation,
                uint32_t &value);
// Hue, saturation and brightness of 16.16 components (each clamped to 1):
// brightness is the largest component, black has hue and saturation 0.
inline void rgbToHsb(uint32_t red, uint32_t green, uint32_t blue, uint32_t &hue, uint32_t &saturation,
                     uint32_t &brightness)
{
    rgbToHsv16(red, green, blue, hue, saturation, brightness);
}
void hsvToRgbF(float hue, float saturation, float value, float &red, float &green, float &blue);
void rgbToHsvF(float red, float green, float blue, float &hue, float &saturation, float &value);

using RangeList = QVector<std::pair<uint16_t, uint16_t>>;

// Ranges such as "1-4, 8, 10"; stops at the first unreadable part, keeping
// the ranges read before it, and reports that through ok.
RangeList parseRangeList(const QString &text, bool *ok = nullptr);

} // namespace Tarnix
