#pragma once

#include "lx_objects/programming/timeline_el.h"

#include <QRect>

#include <memory>

// An effect rendered ahead of time: the frames of one loop and the colour of
// a pixel at a loop phase 0 <= t < 1.
class FrameArrayRenderer
{
public:
    virtual int frameCount(int durationMs) const = 0;
    virtual RGBData colourAt(int x, int y, double t) const = 0;

    // The colours of one phase, pixel for pixel as colourAt gives them. A
    // renderer does the work its pixels share once here, for the pixels of
    // the frame it is given; a pixel outside that frame is still answered.
    class Phase
    {
    public:
        virtual ~Phase() = default;
        virtual RGBData colourAt(int x, int y) const = 0;
    };
    virtual std::unique_ptr<Phase> phase(double t, const QRect &frame) const
    {
        Q_UNUSED(frame);
        return std::make_unique<EachPixel>(*this, t);
    }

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

private:
    class EachPixel : public Phase
    {
    public:
        EachPixel(const FrameArrayRenderer &renderer, double t) : m_renderer(renderer), m_t(t) {}
        RGBData colourAt(int x, int y) const override { return m_renderer.colourAt(x, y, m_t); }

    private:
        const FrameArrayRenderer &m_renderer;
        double m_t;
    };
};
