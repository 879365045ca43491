#pragma once

#include "lx_engine/programming/presets/frame_array_registry.h"
#include "lx_engine/programming/presets/frame_array_renderer.h"

#include "lx_objects/programming/content_records.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <vector>

class TimelineFragment;

namespace RipplePreset {

// The block's fields by meaning.
struct Settings
{
    explicit Settings(const RaindropsParameters &block);
    bool loopIsTime;
    quint32 loopValue;
    RGBData background;
    qint32 lifetime;
    float speed;
    quint32 ringWidth;
    quint32 drops;
    quint16 seed;
    quint32 smoothing, fade, colourMode, ringMode;
};

// Rings growing from drops at random pixels, spread evenly over the loop,
// laid newest over oldest on a background.
class Renderer : public FrameArrayRenderer
{
public:
    struct Drop
    {
        float start;
        int x, y;
        quint16 value;
    };

    Renderer(const RaindropsParameters *block, QSize size, int durationMs, const RGBData &background);

    int frameCount(int durationMs) const override;
    RGBData colourAt(int x, int y, double t) const override;
    // Keeps only the drops whose rings reach the frame at this phase.
    std::unique_ptr<Phase> phase(double t, const QRect &frame) const override;

    // One drop's colour, or the unset colour where it lays nothing.
    RGBData dropColour(const Drop &drop, float px, float py, float t) const;
    RGBData composite(float px, float py, float t) const;

    const std::vector<Drop> &drops() const { return m_drops; }
    float lifeFraction() const { return m_life; }
    int periodMs() const { return m_period; }

    // A drop at one phase, with what holds for every sample of it.
    struct LiveDrop
    {
        const Drop *drop = nullptr;
        float age = 0, radius = 0, inner = 0;
        // The radius squared, exact; inside the ring's inner edge squared
        // where that edge lays nothing (else negative).
        double outer2 = 0, inner2 = -1;
        // Colour modes that do not depend on the distance know their colour.
        bool fixed = false;
        RGBData colour;
        bool fades = false;
        quint8 alpha = 255;
    };
    // False where the drop lays nothing anywhere at this phase.
    bool live(const Drop &drop, float t, LiveDrop &out) const;
    RGBData sample(const LiveDrop &drop, float px, float py) const;
    const RGBData &background() const { return m_background; }
    bool smoothing() const { return m_settings.smoothing == 1; }
    float radius(float age) const { return (float(m_period) / 1000.0f) * (age * m_settings.speed); }
    // The first drop laid at phase t; later ones in turn from there.
    size_t firstDrop(float t) const;

private:
    class LivePhase;
    template <typename Composite> static RGBData smoothed(int x, int y, Composite &&composite);
    static void blend(RGBData &out, const RGBData &c);

    const RaindropsParameters *m_block;
    Settings m_settings;
    QSize m_size;
    float m_ringWidth = 0;
    float m_life = 0;
    int m_period = 0;
    RGBData m_background;
    std::vector<Drop> m_drops;
};

QImage preview(const RaindropsParameters &block, QSize size);

} // namespace RipplePreset

// 1 written, 0 already present, -1 failed (no pixel-matrix target, no drops).
int renderRippleFrames(const TimelineFragment &element, const std::atomic<bool> *cancel,
                       const QString &folder = QString(), quint32 dbId = 0,
                       FrameArrayRegistry &registry = FrameArrayRegistry::instance());
