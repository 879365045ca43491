#pragma once

#include "lx_objects/programming/timeline_el.h"

// An effect rendered ahead of time: the frames of one loop and the colour of
// a pixel at a loop phase 0 <= t < 1.
class FrameArrayRenderer
{
public:
    virtual int frameCount(int durationMs) const = 0;
    virtual RGBData colourAt(int x, int y, double t) const = 0;

    // Frames of one loop at 30 per second, in integer steps: a loop time in
    // milliseconds, or a repeat count over the element's duration. A repeat
    // count of 0 counts as 1.
    static int loopFrameCount(bool loopIsTime, quint32 loopValue, int durationMs)
    {
        const qint64 tenths = loopIsTime ? qint64(loopValue / 10)
                                         : qint64(durationMs / 10) / qint64(loopValue == 0 ? 1 : loopValue);
        return int(tenths * 30 / 100);
    }

protected:
    ~FrameArrayRenderer() = default;
};
