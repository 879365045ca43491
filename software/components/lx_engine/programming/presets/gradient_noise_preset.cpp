/*
 * Turns layered 3D noise into gradient colours for a pixel matrix, with depth as the loop's time
 * axis. The constructor fixes a seeded offset, a starting depth and the noise function; colourAt
 * then depends only on pixel and phase. Callers must check valid() first, because an unknown noise
 * kind otherwise paints one flat colour.
 */
#include "lx_engine/programming/presets/gradient_noise_preset.h"

#include "lx_engine/programming/presets/frame_array_writer.h"
#include "lx_engine/programming/presets/min_std_random.h"

#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/archive/typed_access.h"

#include <cmath>

namespace GradientNoisePreset {

Renderer::Renderer(const GradientNoiseParameters *block, QSize size) : m_block(block), m_size(size)
{
    MinStdRandom random(block->seed);
    m_offsetX = random.intIn(0, 511);
    m_offsetY = random.intIn(0, 511);
    // The phase is in degrees of the loop: 90 with a depth of 4 starts at depth 1.
    m_z0 = float(double(float(block->phase) * block->loopDepth) / 360.0);
    if (block->noiseFunction == 0)
        m_noise = improvedNoise3;
    else if (block->noiseFunction == 1)
        m_noise = simplexNoise3;
}

int Renderer::frameCount(int durationMs) const
{
    return loopFrameCount(m_block->timeFlag, m_block->timeMs, durationMs);
}

// With depth 4 and start 1, t = 0.5 gives 3 and t = 0.9 gives 4.6, folded to 0.6. Only one loop is
// subtracted, which is enough for a start and a t within one loop.
float Renderer::depthAt(double t) const
{
    const float depth = m_block->loopDepth;
    float r = float(double(depth) * t + double(m_z0));
    if (r > depth)
        r -= depth;
    return r;
}

RGBData Renderer::colourAt(int x, int y, double t) const
{
    const GradientNoiseParameters &b = *m_block;
    const float width = float(m_size.width() > 0 ? m_size.width() : 1);
    const float height = float(m_size.height() > 0 ? m_size.height() : 1);
    // A negative scale uses raw pixel steps; otherwise the scale is the number of noise units
    // across the whole matrix.
    const float px = float(m_offsetX) + (b.scaleA < 0 ? float(x) : float(x) * b.scaleA / width);
    const float py = float(m_offsetY) + (b.scaleB < 0 ? float(y) : float(y) * b.scaleB / height);
    const float depth = b.loopDepth;
    const float r = depthAt(t);
    float sum = 0;
    if (m_noise) {
        float s = 1, weight = 1;
        // Past 2^30 the noise's lattice index no longer fits an int; layers
        // that far up weigh below 2^-20 of the first.
        const auto inRange = [](float v) { return std::fabs(v) < 1073741824.0f; };
        for (int i = 0; i < b.octaves; ++i) {
            if (!inRange(s * px) || !inRange(s * py) || !inRange(r) || !inRange(r - depth))
                break;
            const float w = m_noise(s * px, s * py, r);
            // A depth of 0 leaves nothing to blend across.
            if (depth != 0) {
                const float a = m_noise(s * px, s * py, r - depth);
                // At r = 0 only w counts and at r = depth only a, and both then sample depth 0, so
                // the seam vanishes. With depth 4 and r = 1 the mix is three quarters w and one
                // quarter a.
                sum += weight * ((depth - r) * w + r * a) / depth;
            } else {
                sum += weight * w;
            }
            // Each layer has twice the detail and half the weight of the one before.
            s *= 2;
            weight *= 0.5f;
        }
    }
    // Maps -1..1 to 0..1, so a sum of 0.5 becomes 0.75 and position 49151. Several layers can add
    // up beyond that range, hence the clamps.
    float v = (sum + 1) * 0.5f;
    if (!(v > 0)) // also catches NaN from a non-finite block value
        v = 0;
    if (v > 1)
        v = 1;
    return b.gradient.getColourAt(quint16(int(v * 65535)), false);
}

} // namespace GradientNoisePreset

int renderGradientNoiseFrames(const TimelineFragment &element, const std::atomic<bool> *cancel, const QString &folder,
                              quint32 dbId, FrameArrayRegistry &registry)
{
    if (element.kind() != 207)
        return -1;
    const qint32 matrixId = element.getTimelineEl().singleTargetId(dbId);
    const auto matrix = Archive::getObject<PixelMatrix>(Archive::ObjectId(matrixId), dbId);
    if (!matrix.get())
        return -1;
    const GradientNoiseParameters block = element.getTimelineEl().parameters.get<GradientNoiseParameters>();
    const GradientNoisePreset::Renderer renderer(&block, matrix->size());
    if (!renderer.valid())
        return -1;
    return renderFrameArray(element, folder, cancel, renderer, dbId, registry);
}
