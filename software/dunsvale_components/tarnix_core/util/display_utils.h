#pragma once

#include <QRectF>
#include <QString>

#include <cstdint>

// A daylight-saving transition as time-zone records store it.
struct DstTransitionRule
{
    uint8_t month = 0;         // 1-12; 0 means no rule
    uint8_t weekday = 0;       // 1 Monday to 7 Sunday; 0 also Sunday
    uint8_t dayOfMonth = 0;    // 0: the last such weekday; else the first on or after this day
    uint8_t timeReference = 0; // 0 local wall-clock, 1 local standard time, 2 UTC
    uint16_t minuteOfDay = 0;

    QString text() const;
};

// Degrees, minutes and seconds with a hemisphere flag (1: south or west).
struct GeoCoordinate
{
    uint8_t hemisphere = 0;
    uint8_t degrees = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
};

namespace Tarnix {

enum FitMode {
    FIT_KEEP = 0,
    FIT_INSIDE = 1,
    FIT_COVER = 2,
    FIT_STRETCH = 3,
};

void fitRect(const QRectF& frame, int mode, QRectF& picture);

enum CoordinateAxis {
    AXIS_LONGITUDE = 0,
    AXIS_LATITUDE = 1,
};

QString coordinateText(const GeoCoordinate& coordinate, int axis);

} // namespace Tarnix
