#include "lx_engine/programming/presets/ripple_preset.h"

#include "lx_engine/programming/preset_previews.h"
#include "lx_engine/programming/presets/frame_array_writer.h"
#include "lx_engine/programming/presets/min_std_random.h"

#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <random>

namespace RipplePreset {

Settings::Settings(const RaindropsParameters &b)
    : loopIsTime(b.timeFlag), loopValue(b.timeMs), background(b.colour), lifetime(b.valueA), speed(b.factor),
      ringWidth(b.valueB), drops(quint32(std::max(b.count, 0))), seed(b.seed), smoothing(b.valueC), fade(b.valueD),
      colourMode(b.valueE), ringMode(b.valueG)
{
}

Renderer::Renderer(const RaindropsParameters *block, QSize size, int durationMs, const RGBData &background)
    : m_block(block), m_settings(*block), m_size(size), m_background(background)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The template's drop count is 16 bits; a damaged count beyond it stays bounded.
    const quint32 count = std::min<quint32>(m_settings.drops, 65535);
    m_drops.assign(count, Drop{inf, INT_MAX, INT_MAX, 0});
    for (quint32 i = 0; i < count; ++i)
        m_drops[i].start = float(i) / float(count);
    const int width = std::max(size.width(), 1), height = std::max(size.height(), 1);
    if (count > 0) {
        MinStdRandom random(m_settings.seed == 0 ? 1u : m_settings.seed);
        const int last = int(std::min<qint64>(qint64(width) * height - 1, INT_MAX));
        random.intIn(0, last);
        random.intIn(0, last);
        for (Drop &d : m_drops) {
            const int b = random.intIn(0, last);
            d.x = b % width;
            d.y = b / width;
        }
    }
    if (m_settings.colourMode == 2) {
        quint32 sum = 0;
        for (int k = 1; k <= 8; ++k) {
            const RGBData c = block->gradient.getColourAt(quint16(65535 * k / 9), false);
            sum += quint32(c.red) + c.green + c.blue;
        }
        std::mt19937 twister(sum);
        for (Drop &d : m_drops)
            d.value = quint16(twister() >> 16);
    }
    m_ringWidth = float(m_settings.ringWidth);
    if (m_settings.loopIsTime)
        m_period = int(std::min<quint32>(m_settings.loopValue, INT_MAX));
    else
        m_period = m_settings.loopValue == 0 ? std::max(durationMs, 0) : std::max(durationMs, 0) / int(std::min<quint32>(m_settings.loopValue, INT_MAX));
    m_life = m_period > 0 ? std::min(float(m_settings.lifetime) / float(m_period), 1.0f) : 1.0f;
}

int Renderer::frameCount(int durationMs) const
{
    return loopFrameCount(m_settings.loopIsTime, m_settings.loopValue, durationMs);
}

RGBData Renderer::dropColour(const Drop &drop, float px, float py, float t) const
{
    const RGBData nothing;
    float age = t - drop.start;
    if (age < 0)
        age = t + 1 - drop.start;
    if (age > m_life)
        return nothing;
    const float R = (float(m_period) / 1000.0f) * (age * m_settings.speed);
    const float dy = py - float(drop.y), dx = px - float(drop.x);
    const float d = std::sqrt(dy * dy + dx * dx);
    if (R <= d)
        return nothing;
    const float W = m_ringWidth;
    float r;
    if (m_settings.ringMode == 1) {
        switch (m_settings.colourMode) {
        case 0:
            r = age / m_life;
            break;
        case 1:
            r = ((R - d) - std::floor((R - d) / W) * W) / W;
            break;
        case 2:
            r = float(drop.value) / 65535.0f;
            break;
        default:
            return nothing;
        }
    } else {
        if (d <= R - W)
            return nothing;
        switch (m_settings.colourMode) {
        case 0:
            r = age / m_life;
            break;
        case 1:
            r = (d - (R - W)) / W;
            break;
        case 2:
            r = float(drop.value) / 65535.0f;
            break;
        default:
            return nothing;
        }
    }
    // Also refuses NaN from a ring width or life of 0.
    if (!(r >= 0 && r <= 1))
        return nothing;
    RGBData c = m_block->gradient.getColourAt(quint16(int(r * 65535)), false);
    if (m_settings.fade == 1) {
        const float f = m_life > 0 ? age / m_life : 0.0f;
        const quint32 a = 255u - ((quint32(int(f * 65535)) & 0xFFFF) >> 8);
        c.alpha = quint8(std::min<quint32>(a, 255));
        c.mask |= 0x08;
    }
    return c;
}

RGBData Renderer::composite(float px, float py, float t) const
{
    RGBData out = m_background;
    const size_t n = m_drops.size();
    if (n == 0 || (out.mask & 0x0F) != 0x0F)
        return out;
    size_t k = size_t(std::ceil(double(t) / (1.0 / double(n)))) % n;
    for (size_t s = 0; s < n; ++s, k = k + 1 == n ? 0 : k + 1) {
        const Drop &drop = m_drops[k];
        // Most drops are past their life at any moment: skip them before the geometry.
        const float age = t < drop.start ? t + 1 - drop.start : t - drop.start;
        if (age > m_life)
            continue;
        const RGBData c = dropColour(drop, px, py, t);
        if ((c.mask & 0x1F) != 0x1F)
            continue;
        const quint32 a = c.alpha;
        const quint32 v = (255 - a) * out.alpha;
        out.red = quint8(c.red * a / 255 + out.red * v / 65025);
        out.green = quint8(c.green * a / 255 + out.green * v / 65025);
        out.blue = quint8(c.blue * a / 255 + out.blue * v / 65025);
        out.alpha = quint8(a + v / 255);
    }
    return out;
}

RGBData Renderer::colourAt(int x, int y, double t) const
{
    if (m_settings.smoothing != 1)
        return composite(float(x), float(y), float(t));
    quint32 sums[3] = {0, 0, 0};
    RGBData last;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            last = composite(float(x) + 0.25f + float(i) / 2, float(y) + 0.25f + float(j) / 2, float(t));
            sums[0] += last.red;
            sums[1] += last.green;
            sums[2] += last.blue;
        }
    }
    last.red = quint8(sums[0] >> 2);
    last.green = quint8(sums[1] >> 2);
    last.blue = quint8(sums[2] >> 2);
    last.mask |= 0x07;
    return last;
}

QImage preview(const RaindropsParameters &block, QSize size)
{
    const Renderer renderer(&block, size, 10000, block.colour);
    // Without drops the preview shows the background at phase 0.
    const double phase = renderer.drops().empty() ? 0.0 : 1.0 / (2.0 * double(renderer.drops().size()));
    return rendererPreview(size.width(), size.height(), renderer, phase);
}

} // namespace RipplePreset

int renderRippleFrames(const TimelineFragment &element, const std::atomic<bool> *cancel, const QString &folder,
                       quint32 dbId, FrameArrayRegistry &registry)
{
    if (element.kind() != 217)
        return -1;
    const qint32 matrixId = element.getTimelineEl().singleTargetId(dbId);
    const auto matrix = Archive::getObject<PixelMatrix>(Archive::ObjectId(matrixId), dbId);
    if (!matrix.get())
        return -1;
    const RaindropsParameters block = element.getTimelineEl().parameters.get<RaindropsParameters>();
    if (block.count <= 0)
        return -1;
    const RipplePreset::Renderer renderer(&block, matrix->size(), element.end - element.start, block.colour);
    return renderFrameArray(element, folder, cancel, renderer, dbId, registry);
}
