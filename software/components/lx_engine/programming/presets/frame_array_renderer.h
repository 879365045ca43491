#pragma once

#include "lx_objects/programming/timeline_el.h"

// An effect rendered ahead of time: the frames of one loop and the colour of
// a pixel at a loop phase 0 <= t < 1.
class FrameArrayRenderer
{
public:
    virtual int frameCount(int durationMs) const = 0;
    virtual RGBData colourAt(int x, int y, double t) const = 0;

protected:
    ~FrameArrayRenderer() = default;
};
