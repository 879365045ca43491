#pragma once

// Converts between timeline times (ms) and x positions with rounded 64-bit
// integer arithmetic, so that a time and its position agree to the pixel
// however long the timeline.

#include <QtGlobal>

#include <array>
#include <utility>

class TimePositionMapper
{
public:
    qint64 timeToPos(qint64 t) const
    {
        const qint64 span = timeEnd - timeStart;
        if (span <= 0)
            return posStart;
        return posStart + ((t - timeStart) * (qint64(posEnd) - posStart) + span / 2) / span;
    }
    qint64 posToTime(qint64 x) const
    {
        const qint64 width = qint64(posEnd) - posStart;
        if (width <= 0)
            return timeStart;
        return timeStart + ((timeEnd - timeStart) * (x - posStart) + width / 2) / width;
    }
    double pixelsPerMs() const
    {
        const qint64 span = timeEnd - timeStart;
        return span == 0 ? 0.0 : double(qint64(posEnd) - posStart) / double(span);
    }
    qint64 clampPos(qint64 x) const { return qBound<qint64>(posStart, x, posEnd); }
    qint64 clampTime(qint64 t) const { return qBound(timeStart, t, timeEnd); }
    bool containsPos(qint64 x) const { return posStart <= x && x <= posEnd; }
    bool containsTime(qint64 t) const { return timeStart <= t && t <= timeEnd; }

    void setPosRange(qint32 first, qint32 last)
    {
        posStart = first;
        posEnd = last;
    }
    // Whether either end changed.
    bool setTimeRange(qint64 first, qint64 last)
    {
        const bool changed = first != timeStart || last != timeEnd;
        timeStart = first;
        timeEnd = last;
        return changed;
    }

    qint64 timeStart = 0;
    qint64 timeEnd = 0;
    qint32 posStart = 0;
    qint32 posEnd = 0;
};

// The ruler's (label interval, tick interval) pairs in ms, finest first.
using TimescaleInterval = std::pair<qint64, qint64>;
const std::array<TimescaleInterval, 18> &timescaleIntervals();
