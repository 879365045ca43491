/*
 * Draws rings that spread from seeded drop positions over a background, at a phase t of the loop
 * from 0 to 1. The Renderer constructor fixes place, start and random colour of every drop; live()
 * then works out a drop's ring for one t, sample() its colour at one point, and blend() lays it on
 * what is there. composite() does this for a single point, while LivePhase prepares one t for a
 * whole frame and must give the same colours. Preview and frame rendering both go through the
 * Renderer.
 */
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

// Names the block's fields for the rest of the code; a negative drop count becomes 0.
Settings::Settings(const RaindropsParameters &b)
    : loopIsTime(b.timeFlag), loopValue(b.timeMs), background(b.colour), lifetime(b.valueA), speed(b.factor),
      ringWidth(b.valueB), drops(quint32(std::max(b.count, 0))), seed(b.seed), smoothing(b.valueC), fade(b.valueD),
      colourMode(b.valueE), ringMode(b.valueG)
{
}

// Keeps the pointer to the block, whose gradient is read on later calls, so the block must outlive
// the renderer.
Renderer::Renderer(const RaindropsParameters *block, QSize size, int durationMs, const RGBData &background)
    : m_block(block), m_settings(*block), m_size(size), m_background(background)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The template's drop count is 16 bits; a damaged count beyond it stays bounded.
    const quint32 count = std::min<quint32>(m_settings.drops, 65535);
    m_drops.assign(count, Drop{inf, INT_MAX, INT_MAX, 0});
    // Starts are spread evenly over the loop: four drops begin at 0, 0.25, 0.5 and 0.75.
    for (quint32 i = 0; i < count; ++i)
        m_drops[i].start = float(i) / float(count);
    const int width = std::max(size.width(), 1), height = std::max(size.height(), 1);
    if (count > 0) {
        MinStdRandom random(m_settings.seed == 0 ? 1u : m_settings.seed);
        // Index of the last pixel, multiplied in 64 bits and held within int for the generator.
        const int last = int(std::min<qint64>(qint64(width) * height - 1, INT_MAX));
        // Two draws are thrown away before the first drop. They are part of the sequence: without
        // them every seed would place its drops elsewhere.
        random.intIn(0, last);
        random.intIn(0, last);
        for (Drop &d : m_drops) {
            const int b = random.intIn(0, last);
            // The draw counts pixels row by row: in a width of 10, pixel 23 is x = 3, y = 2.
            d.x = b % width;
            d.y = b / width;
        }
    }
    if (m_settings.colourMode == 2) {
        // The per-drop colours are seeded by the gradient itself, from the channel sum of eight
        // inner samples. The same gradient therefore always gives the same choice, whatever the
        // drop seed.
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
    // Either a loop time or a repeat count: 10000 ms and 4 repeats give 2500 ms, and 0 repeats
    // take the whole duration.
    if (m_settings.loopIsTime)
        m_period = int(std::min<quint32>(m_settings.loopValue, INT_MAX));
    else
        m_period = m_settings.loopValue == 0 ? std::max(durationMs, 0) : std::max(durationMs, 0) / int(std::min<quint32>(m_settings.loopValue, INT_MAX));
    // Life as a share of the loop, at most 1 so that a drop is gone before it starts again: 500 ms
    // in a 2500 ms loop is 0.2. Without a period it is the whole loop.
    m_life = m_period > 0 ? std::min(float(m_settings.lifetime) / float(m_period), 1.0f) : 1.0f;
}

int Renderer::frameCount(int durationMs) const
{
    return loopFrameCount(m_settings.loopIsTime, m_settings.loopValue, durationMs);
}

// Works out what is common to all samples of one drop at t. The result is meaningful only when
// true is returned.
bool Renderer::live(const Drop &drop, float t, LiveDrop &out) const
{
    // A drop that starts later than t is still running from the previous round: start 0.75 at t =
    // 0.1 has age 0.35.
    const float age = t < drop.start ? t + 1 - drop.start : t - drop.start;
    if (age > m_life)
        return false;
    const float R = radius(age);
    // Every distance is at least 0: a ring of no radius reaches nothing.
    if (R <= 0)
        return false;
    out.drop = &drop;
    out.age = age;
    out.radius = R;
    out.inner = R - m_ringWidth;
    out.outer2 = double(R) * double(R);
    // -1 marks a ring without a hole; no squared distance is that small, so the inner test never
    // applies.
    out.inner2 = m_settings.ringMode != 1 && out.inner >= 0 ? double(out.inner) * double(out.inner) : -1.0;
    float r = 0;
    // Mode 0 colours by age, mode 2 by the drop's random value, both the same over the whole ring.
    // Mode 1 varies across the ring and is left to sample(). Other modes draw nothing.
    switch (m_settings.colourMode) {
    case 0:
        r = age / m_life;
        out.fixed = true;
        break;
    case 1:
        out.fixed = false;
        break;
    case 2:
        r = float(drop.value) / 65535.0f;
        out.fixed = true;
        break;
    default:
        return false;
    }
    out.fades = m_settings.fade == 1;
    if (out.fades) {
        const float f = m_life > 0 ? age / m_life : 0.0f;
        // Falls from 255 at birth to 0 at the end of life; halfway, 32767 >> 8 is 127 and the
        // alpha 128.
        const quint32 a = 255u - ((quint32(int(f * 65535)) & 0xFFFF) >> 8);
        out.alpha = quint8(std::min<quint32>(a, 255));
    }
    if (out.fixed) {
        // Also refuses NaN from a life of 0.
        if (!(r >= 0 && r <= 1))
            return false;
        out.colour = m_block->gradient.getColourAt(quint16(int(r * 65535)), false);
        if (out.fades) {
            out.colour.alpha = out.alpha;
            out.colour.mask |= 0x08;
        }
        // blend() ignores colours with an incomplete mask, so such a drop is dropped here already.
        if ((out.colour.mask & 0x1F) != 0x1F)
            return false;
    }
    return true;
}

RGBData Renderer::sample(const LiveDrop &live, float px, float py) const
{
    const RGBData nothing;
    const Drop &drop = *live.drop;
    const float dy = py - float(drop.y), dx = px - float(drop.x);
    const float d2 = dy * dy + dx * dx;
    // The root is correctly rounded and R a float, so d2 >= R*R (exact in
    // double) means R <= d; and likewise for the inner edge. Only samples
    // between them need the root.
    if (double(d2) >= live.outer2 || double(d2) <= live.inner2)
        return nothing;
    const float d = std::sqrt(d2);
    const float R = live.radius;
    if (R <= d)
        return nothing;
    const float W = m_ringWidth;
    if (m_settings.ringMode != 1 && d <= live.inner)
        return nothing;
    if (live.fixed)
        return live.colour;
    // Ring mode 1 repeats bands of width W from the outer edge inwards: R = 10, W = 4, d = 3 gives
    // a remainder of 3 and r = 0.75. Otherwise the gradient runs once from the inner to the outer
    // edge: inner 6, d = 8 gives 0.5.
    const float r = m_settings.ringMode == 1 ? ((R - d) - std::floor((R - d) / W) * W) / W : (d - live.inner) / W;
    // Also refuses NaN from a ring width of 0.
    if (!(r >= 0 && r <= 1))
        return nothing;
    RGBData c = m_block->gradient.getColourAt(quint16(int(r * 65535)), false);
    if (live.fades) {
        c.alpha = live.alpha;
        c.mask |= 0x08;
    }
    return c;
}

RGBData Renderer::dropColour(const Drop &drop, float px, float py, float t) const
{
    LiveDrop d;
    return live(drop, t, d) ? sample(d, px, py) : RGBData();
}

// Finds where laying begins: the first drop starting at or after t. One starting just after t is
// the oldest, so going round from there lays younger drops over older ones. With four drops and t
// = 0.3 the order is 2, 3, 0, 1, with ages 0.8, 0.55, 0.3 and 0.05.
size_t Renderer::firstDrop(float t) const
{
    const size_t n = m_drops.size();
    return n == 0 ? 0 : size_t(std::ceil(double(t) / (1.0 / double(n)))) % n;
}

// Lays c over out by c's alpha. Red 200 at alpha 128 over an opaque 100 gives 100 + 49 = 149, with
// alpha 128 + 127 = 255. Both divisions round down.
void Renderer::blend(RGBData &out, const RGBData &c)
{
    if ((c.mask & 0x1F) != 0x1F)
        return;
    const quint32 a = c.alpha;
    const quint32 v = (255 - a) * out.alpha;
    out.red = quint8(c.red * a / 255 + out.red * v / 65025);
    out.green = quint8(c.green * a / 255 + out.green * v / 65025);
    out.blue = quint8(c.blue * a / 255 + out.blue * v / 65025);
    out.alpha = quint8(a + v / 255);
}

RGBData Renderer::composite(float px, float py, float t) const
{
    RGBData out = m_background;
    const size_t n = m_drops.size();
    // A background lacking any of the low four mask bits is returned as it is, without rings;
    // LivePhase follows the same rule through m_plain.
    if (n == 0 || (out.mask & 0x0F) != 0x0F)
        return out;
    size_t k = firstDrop(t);
    LiveDrop d;
    for (size_t s = 0; s < n; ++s, k = k + 1 == n ? 0 : k + 1) {
        // Most drops are past their life or out of reach: skip them before
        // the per-drop set-up.
        const Drop &drop = m_drops[k];
        // The same expressions as in live() and sample(); they must stay alike, or this shortcut
        // would drop rings that those would draw.
        const float age = t < drop.start ? t + 1 - drop.start : t - drop.start;
        if (age > m_life)
            continue;
        const float R = radius(age);
        const float dy = py - float(drop.y), dx = px - float(drop.x);
        if (double(dy * dy + dx * dx) >= double(R) * double(R))
            continue;
        if (live(drop, t, d))
            blend(out, sample(d, px, py));
    }
    return out;
}

template <typename Composite> RGBData Renderer::smoothed(int x, int y, Composite &&composite)
{
    quint32 sums[3] = {0, 0, 0};
    RGBData last;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            // Four samples at a quarter and three quarters of the pixel: pixel 3 is sampled at
            // 3.25 and 3.75 on each axis.
            last = composite(float(x) + 0.25f + float(i) / 2, float(y) + 0.25f + float(j) / 2);
            sums[0] += last.red;
            sums[1] += last.green;
            sums[2] += last.blue;
        }
    }
    // Red, green and blue are averaged, rounding down; the alpha and the other mask bits are those
    // of the last sample.
    last.red = quint8(sums[0] >> 2);
    last.green = quint8(sums[1] >> 2);
    last.blue = quint8(sums[2] >> 2);
    last.mask |= 0x07;
    return last;
}

RGBData Renderer::colourAt(int x, int y, double t) const
{
    const float ft = float(t);
    if (m_settings.smoothing != 1)
        return composite(float(x), float(y), ft);
    return smoothed(x, y, [&](float px, float py) { return composite(px, py, ft); });
}

// Holds the rings of one phase that can touch the frame, so that a pixel need not go through every
// drop. Pixels outside the frame are passed to the renderer.
class Renderer::LivePhase : public FrameArrayRenderer::Phase
{
public:
    LivePhase(const Renderer &renderer, double t, const QRect &frame)
        // contains() reads a rectangle of negative extent as its mirror.
        : m_renderer(renderer), m_t(t), m_frame(frame.isEmpty() ? QRect() : frame), m_plain((renderer.background().mask & 0x0F) != 0x0F)
    {
        const std::vector<Drop> &drops = renderer.drops();
        const size_t n = drops.size();
        // With nothing to lay the lists stay empty, and colourAt() ends at the plain background.
        if (n == 0 || m_plain || m_frame.isEmpty())
            return;
        // The samples' extremes, formed as the samples are: the distance
        // grows with each offset, so the nearest and farthest samples bound
        // every sample's distance in the same float steps.
        const bool smooth = renderer.smoothing();
        const float x0 = smooth ? float(m_frame.left()) + 0.25f + 0.0f : float(m_frame.left());
        const float x1 = smooth ? float(m_frame.right()) + 0.25f + 0.5f : float(m_frame.right());
        const float y0 = smooth ? float(m_frame.top()) + 0.25f + 0.0f : float(m_frame.top());
        const float y1 = smooth ? float(m_frame.bottom()) + 0.25f + 0.5f : float(m_frame.bottom());
        const float ft = float(t);
        size_t k = renderer.firstDrop(ft);
        LiveDrop d;
        for (size_t s = 0; s < n; ++s, k = k + 1 == n ? 0 : k + 1) {
            if (!renderer.live(drops[k], ft, d))
                continue;
            const float cx = float(drops[k].x), cy = float(drops[k].y);
            // Clamping the centre into the frame gives the nearest sample. If even that lies on or
            // beyond the outer edge, the ring misses the frame: a drop 5 pixels left of it with
            // radius 4 has 25 >= 16.
            const float nx = std::clamp(cx, x0, x1) - cx, ny = std::clamp(cy, y0, y1) - cy;
            if (double(ny * ny + nx * nx) >= d.outer2)
                continue;
            // The farthest corner. If even that lies within the hole, the ring has passed the
            // whole frame by.
            const float fx = std::max(std::abs(x0 - cx), std::abs(x1 - cx));
            const float fy = std::max(std::abs(y0 - cy), std::abs(y1 - cy));
            if (double(fy * fy + fx * fx) <= d.inner2)
                continue;
            // Both lists are filled in step, so one index names a ring and its box, and they keep
            // the laying order that blending depends on.
            m_live.push_back(d);
            m_boxes.push_back(reach(drops[k], d.radius));
        }
        // Each row's drops, in laying order, where the frame's rows can be listed.
        const qint64 height = qint64(m_frame.bottom()) - m_frame.top() + 1;
        // For taller frames m_rowStart stays empty, which tells colourAt() to go through all the
        // live rings instead.
        if (height > MAX_ROW_LISTS)
            return;
        const RGBData background = renderer.background();
        const auto plain = [&background](float, float) { return background; };
        // Taken through smoothed() like any other pixel, so that untouched pixels get the same
        // mask bits as touched ones.
        m_quiet = renderer.smoothing() ? smoothed(0, 0, plain) : background;
        // Row r owns the entries of m_rowDrops from m_rowStart[r] up to but not including
        // m_rowStart[r + 1]; rows with 2, 0 and 1 rings give 0, 2, 2, 3.
        m_rowStart.assign(size_t(height) + 1, 0);
        for (qint64 row = 0; row < height; ++row) {
            const qint64 y = m_frame.top() + row;
            for (size_t i = 0; i < m_boxes.size(); ++i)
                if (y >= m_boxes[i].y0 && y <= m_boxes[i].y1)
                    m_rowDrops.push_back(quint32(i));
            m_rowStart[size_t(row) + 1] = quint32(m_rowDrops.size());
        }
    }

    RGBData colourAt(int x, int y) const override
    {
        if (!m_frame.contains(x, y))
            return m_renderer.colourAt(x, y, m_t);
        const quint32 *first = nullptr, *last = nullptr;
        if (!m_rowStart.empty()) {
            const size_t row = size_t(qint64(y) - m_frame.top());
            first = m_rowDrops.data() + m_rowStart[row];
            last = m_rowDrops.data() + m_rowStart[row + 1];
            // Most pixels lie beyond every ring: the background as sampled.
            const quint32 *i = first;
            while (i != last && !(x >= m_boxes[*i].x0 && x <= m_boxes[*i].x1))
                ++i;
            if (i == last)
                return m_quiet;
        }
        const auto composite = [&](float px, float py) {
            RGBData out = m_renderer.background();
            if (m_plain)
                return out;
            // The box test uses the pixel, the sample its own point within it. The columns must be
            // tested here even with row lists, which select by row alone.
            const auto lay = [&](size_t i) {
                const Box &b = m_boxes[i];
                if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1)
                    blend(out, m_renderer.sample(m_live[i], px, py));
            };
            if (first)
                for (const quint32 *i = first; i != last; ++i)
                    lay(*i);
            else
                for (size_t i = 0; i < m_live.size(); ++i)
                    lay(i);
            return out;
        };
        if (!m_renderer.smoothing())
            return composite(float(x), float(y));
        return smoothed(x, y, composite);
    }

private:
    // The pixels whose samples a ring may reach, with room to spare for
    // the float steps of the distance; every sample inside is still tested.
    struct Box
    {
        // Both ends are included.
        qint64 x0, x1, y0, y1;
    };
    Box reach(const Drop &drop, float radius) const
    {
        constexpr qint64 lowest = std::numeric_limits<qint64>::min(), highest = std::numeric_limits<qint64>::max();
        // Far from the origin the float coordinates themselves are rounded.
        const double far = std::max({std::abs(double(drop.x)), std::abs(double(drop.y)), std::abs(double(m_frame.left())),
                                     std::abs(double(m_frame.right())), std::abs(double(m_frame.top())),
                                     std::abs(double(m_frame.bottom()))});
        // Widens the radius a little, so the box may be too large but does not cut off a ring:
        // radius 10 at x = 50 with coordinates up to 100 gives 12.0002, and columns 37 to 63.
        const double span = double(radius) * (1 + 1e-5) + 2 + far * 1e-6;
        // Written so that NaN also lands here; such a ring gets a box without limits, and the
        // casts below stay within range.
        if (!(span < 1e15))
            return Box{lowest, highest, lowest, highest};
        return Box{qint64(std::floor(drop.x - span)), qint64(std::ceil(drop.x + span)), qint64(std::floor(drop.y - span)),
                   qint64(std::ceil(drop.y + span))};
    }

    static constexpr qint64 MAX_ROW_LISTS = 1 << 16;

    // A reference, and m_live points into the renderer's drops as well, so the renderer must
    // outlive the phase.
    const Renderer &m_renderer;
    double m_t;
    QRect m_frame;
    bool m_plain;
    std::vector<LiveDrop> m_live;
    std::vector<Box> m_boxes;
    RGBData m_quiet;
    std::vector<quint32> m_rowStart, m_rowDrops;
};

std::unique_ptr<FrameArrayRenderer::Phase> Renderer::phase(double t, const QRect &frame) const
{
    return std::make_unique<LivePhase>(*this, t, frame);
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
    // Unlike the preview, which shows a bare background, an element without drops has no frames to
    // write.
    if (block.count <= 0)
        return -1;
    // The renderer borrows the local block, which lives until the rendering below has returned.
    const RipplePreset::Renderer renderer(&block, matrix->size(), element.end - element.start, block.colour);
    return renderFrameArray(element, folder, cancel, renderer, dbId, registry);
}
