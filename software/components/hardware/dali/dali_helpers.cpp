#include "hardware/dali/dali_helpers.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The DALI fade times: 0.5 s × √2^code, as the standard rounds them.
constexpr std::array<float, 16> hardwareFadeSeconds{{0.0f, 0.7f, 1.0f, 1.4f, 2.0f, 2.8f, 4.0f, 5.6f, 8.0f,
                                                      11.3f, 16.0f, 22.6f, 32.0f, 45.2f, 64.0f, 90.5f}};

struct HardwareFadeThresholds
{
    // Built from the seconds table in single precision, so each entry lands
    // one hundredth below the next code's time.
    HardwareFadeThresholds()
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = uint32_t(hardwareFadeSeconds[i + 1] * 100.0f) - 1;
    }
    std::array<uint32_t, 15> values{};
};

} // namespace

uint8_t daliFadeTimeCode(uint32_t hundredths)
{
    static const HardwareFadeThresholds thresholds;
    for (size_t i = 0; i < thresholds.values.size(); ++i) {
        if (hundredths <= thresholds.values[i])
            return uint8_t(i);
    }
    return 15;
}

float daliFadeTimeSeconds(uint32_t code)
{
    if (code < 1 || code > 15)
        return 0.0f;
    return hardwareFadeSeconds[code];
}

void currentLocalDateTime(DaliDateTime &record)
{
    record = DaliDateTime();
    const QDateTime now = QDateTime::currentDateTime();
    if (!now.isValid())
        return;
    const QDate date = now.date();
    const QTime time = now.time();
    if (date.year() < 2000 || date.year() > 2255)
        return;
    record.year = uint8_t(date.year() - 2000);
    record.month = uint8_t(date.month() - 1);
    record.day = uint8_t(date.day() - 1);
    record.hours = uint8_t(time.hour());
    record.minutes = uint8_t(time.minute());
    record.seconds = uint8_t(time.second());
    record.valid = true;
}

DaliWhiteAmber daliWhiteAmberFromRgb(uint8_t red, uint8_t green, uint8_t blue, bool whiteOnly)
{
    DaliWhiteAmber result;
    result.white = std::min({red, green, blue});
    if (whiteOnly)
        return result;
    const int r = red - result.white;
    const int g = green - result.white;
    result.amber = uint8_t(std::min(r, g * 2));
    return result;
}

void splitCommonColour(uint8_t &c1, uint8_t &c2, uint8_t &c3, uint8_t &common, uint8_t &firstPair, bool subtract)
{
    firstPair = std::min(c1, c2);
    common = std::min({c1, c2, c3});
    if (!subtract || common == 0)
        return;
    c1 = uint8_t(c1 - common);
    c2 = uint8_t(c2 - common);
    c3 = uint8_t(c3 - common);
}
