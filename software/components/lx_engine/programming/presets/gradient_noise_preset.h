#pragma once

#include "lx_engine/programming/noise.h"
#include "lx_engine/programming/presets/frame_array_registry.h"
#include "lx_engine/programming/presets/frame_array_renderer.h"

#include "lx_objects/programming/content_records.h"

#include <QSize>

#include <atomic>

class TimelineFragment;

namespace GradientNoisePreset {

// Layered 3D noise through a colour gradient; the third dimension runs once
// around the loop, blended with the previous loop so the ends join.
class Renderer : public FrameArrayRenderer
{
public:
    Renderer(const GradientNoiseParameters *block, QSize size);

    int frameCount(int durationMs) const override;
    RGBData colourAt(int x, int y, double t) const override;

    bool valid() const { return m_noise != nullptr; }
    int offsetX() const { return m_offsetX; }
    int offsetY() const { return m_offsetY; }
    float startDepth() const { return m_z0; }
    // The depth coordinate at loop phase t, folded into the loop.
    float depthAt(double t) const;

private:
    const GradientNoiseParameters *m_block;
    QSize m_size;
    int m_offsetX = 0, m_offsetY = 0;
    float m_z0 = 0;
    NoiseFunction m_noise = nullptr;
};

} // namespace GradientNoisePreset

// Renders the element's noise into its frame array: 1 written, 0 already
// present, -1 failed (no pixel-matrix target, an unknown noise kind).
int renderGradientNoiseFrames(const TimelineFragment &element, const std::atomic<bool> *cancel,
                              const QString &folder = QString(), quint32 dbId = 0,
                              FrameArrayRegistry &registry = FrameArrayRegistry::instance());
