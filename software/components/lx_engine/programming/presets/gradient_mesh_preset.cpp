/*
 * Builds a grid of colour-looping cells from a stored parameter block and paints a pixel matrix by
 * blending the four cells around each pixel. The Renderer constructor draws all the randomness
 * once from the block's seed; after that a colour depends only on position and loop phase t.
 * gradientMeshAxis places a pixel between cells, cellState evaluates a cell at t, and mix combines
 * the four. colourAt, CellsPhase and image share these helpers and differ only in what they
 * compute once and reuse. The renderer keeps a pointer to the block, so the block must outlive it.
 */
#include "lx_engine/programming/presets/gradient_mesh_preset.h"

#include "lx_engine/programming/preset_previews.h"
#include "lx_engine/programming/presets/frame_array_writer.h"
#include "lx_engine/programming/presets/min_std_random.h"

#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/timeline_fragment.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>
#include <cmath>

namespace GradientMeshPreset {

bool Renderer::usable(const AuroraParameters &block)
{
    const int n = block.colours.size();
    // Gradient mode needs two colours because the palette spacing divides by n - 1; list mode can
    // pick from a single one.
    if (block.gradientColours == 1 ? n < 2 : n < 1)
        return false;
    // The grid and its points come straight from the stored block; a damaged
    // one would ask for gigabytes and minutes of set-up.
    const quint64 work = quint64(block.countX) * block.countY * (quint64(block.pointCount) + 2);
    // A 64 x 64 grid with 254 points gives 4096 * 256 = 1048576, just allowed. A grid with a zero
    // side gives 0 and passes too; it has no cells and paints black.
    return work <= MAX_GRID_WORK;
}

// The order of the draws decides the picture: per cell a first colour, then a shift and a colour
// for each point, then weight and phase. Adding, dropping or moving a draw changes every later
// cell for the same seed. An unusable block leaves m_cells empty, which the painting methods show
// as black.
Renderer::Renderer(const AuroraParameters *block, QSize size) : m_block(block), m_size(size)
{
    if (!usable(*block))
        return;
    MinStdRandom random(block->seed == 0 ? 1u : block->seed);
    const auto draw = [&random] { return random.realIn(0, 1); };
    const int n = block->colours.size();
    const bool gradientMode = block->gradientColours == 1;
    ColourGradient palette;
    // Spreads the colours evenly over 0 to 65535; three colours land at 0, 32767 and 65535.
    if (gradientMode)
        for (int i = 0; i < n; ++i)
            palette.setPoint(quint16(i * 65535 / (n - 1)), block->colours[i]);
    // Takes exactly one draw in either mode. In list mode four colours and r = 0.6 give index 2;
    // the min keeps r = 1 from reading past the list.
    const auto pick = [&]() -> RGBData {
        const double r = draw();
        if (gradientMode)
            return palette.getColourAt(quint16(int(r * 65535)), false);
        return block->colours[std::min(int(unsigned(n * r)), n - 1)];
    };
    const int points = block->pointCount;
    // A setting of 65536 means 0.9 of the gap between points, so a point moves at most 0.45 of a
    // gap either way and neighbours keep their order. With three points, the first reaches at most
    // 0.3625 and the second goes no lower than 0.3875.
    const double jitter = double(block->jitter) * 0.9 / 65536;
    const double amp = double(block->weightVariation) * 0.7 / 65536;
    m_cells.resize(size_t(block->countX) * block->countY);
    for (int row = 0; row < block->countY; ++row) {
        for (int column = 0; column < block->countX; ++column) {
            Cell &cell = m_cells[size_t(column + row * block->countX)];
            const RGBData c0 = pick();
            cell.gradient.setPoint(0, c0);
            // The same colour at both ends lets the cell's loop join without a jump.
            cell.gradient.setPoint(65535, c0);
            for (int j = 1; j <= points; ++j) {
                const double r = draw();
                const double p = double(j) / (points + 1) + jitter / (points + 1) * (r - 0.5);
                const RGBData c = pick();
                cell.gradient.setPoint(quint16(std::clamp(int(p * 65535), 0, 65535)), c);
            }
            if (block->oscillate == 1) {
                // The value is dropped, but the draw keeps the sequence in step with the other
                // branch, so switching oscillation leaves all colours and phases as they were.
                draw();
                cell.weight = amp;
            } else {
                // The weight lies between 1 - amp and 1; a variation of 65536 gives amp 0.7 and
                // weights from 0.3 to 1.
                cell.weight = draw() * amp + (1 - amp);
            }
            cell.phase = draw();
        }
    }
}

int Renderer::frameCount(int durationMs) const
{
    return loopFrameCount(m_block->timeFlag, m_block->loopTimeMs, durationMs);
}

// Where a pixel falls between two cell columns (or rows).
struct GradientMeshAxis
{
    // Share of the way from cell i0 to cell i1, at least 0 and below 1.
    double f = 0;
    int i0 = 0, i1 = 0;
};

namespace {

// Pixel 7 of 10 across three cells gives v = 1.4: cells 1 and 2, with f = 0.4. Dividing by the
// extent, not extent - 1, means the last pixel stops at 1.8, short of the last cell. With one cell
// or no extent, everything stays 0 and that cell fills the axis. At the far edge i1 equals i0, so
// f no longer matters.
GradientMeshAxis gradientMeshAxis(int p, int count, int extent)
{
    GradientMeshAxis a;
    if (count >= 2 && extent > 0) {
        const double v = double(p) * (count - 1) / extent;
        a.i0 = std::clamp(int(std::floor(v)), 0, count - 1);
        a.f = v - std::floor(v);
        a.i1 = std::min(a.i0 + 1, count - 1);
    }
    return a;
}

} // namespace

Renderer::CellState Renderer::cellState(const Cell &cell, double t) const
{
    const AuroraParameters &b = *m_block;
    CellState state;
    state.weight = cell.weight;
    if (b.oscillate == 1) {
        const double w = cell.weight;
        // Here the stored weight is the depth of the swing: the result runs between 1 - w and 1.
        // The phase counts in whole turns, and a whole number of oscillations returns to the same
        // weight at t = 1.
        state.weight = 1 - w + w * (std::sin(2 * M_PI * (b.oscillations * t + cell.phase)) + 1) * 0.5;
    }
    state.colour = cell.gradient.getColourAt(quint16(std::clamp(int(t * 65535), 0, 65535)), false);
    return state;
}

RGBData Renderer::mix(const GradientMeshAxis &ax, const GradientMeshAxis &ay, const CellState *const states[4])
{
    RGBData out{0, 0, 0, 255, 128, 0x1F};
    const double fx = ax.f, fy = ay.f;
    const double factors[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    double sums[3] = {0, 0, 0}, total = 0;
    for (int k = 0; k < 4; ++k) {
        const RGBData &c = states[k]->colour;
        const double bf = states[k]->weight * factors[k];
        sums[0] += c.red * bf;
        sums[1] += c.green * bf;
        sums[2] += c.blue * bf;
        total += bf;
    }
    // A total of 0 or less cannot be divided by sensibly and leaves the pixel black.
    if (total > 0) {
        // A stored variation beyond 1/0.7 makes weights negative, and the
        // mix can then fall below 0 as well as above 255.
        const auto channel = [total](double sum) {
            const double v = std::trunc(sum / total);
            return quint8(v > 0 ? std::min(v, 255.0) : 0.0);
        };
        out.red = channel(sums[0]);
        out.green = channel(sums[1]);
        out.blue = channel(sums[2]);
    }
    return out;
}

// Evaluates four cell states for each call; for many pixels at one t, phase() does that work once.
RGBData Renderer::colourAt(int x, int y, double t) const
{
    if (m_cells.empty())
        return RGBData{0, 0, 0, 255, 128, 0x1F};
    const int columns = m_block->countX;
    const GradientMeshAxis ax = gradientMeshAxis(x, columns, m_size.width());
    const GradientMeshAxis ay = gradientMeshAxis(y, m_block->countY, m_size.height());
    const CellState states[4] = {cellState(m_cells[size_t(ax.i0 + ay.i0 * columns)], t),
                                 cellState(m_cells[size_t(ax.i1 + ay.i0 * columns)], t),
                                 cellState(m_cells[size_t(ax.i0 + ay.i1 * columns)], t),
                                 cellState(m_cells[size_t(ax.i1 + ay.i1 * columns)], t)};
    const CellState *const pointers[4] = {&states[0], &states[1], &states[2], &states[3]};
    return mix(ax, ay, pointers);
}

// One moment of the loop for the pixels inside a given frame. It refers to the renderer without
// owning it, so the renderer must outlive it.
class Renderer::CellsPhase : public FrameArrayRenderer::Phase
{
public:
    CellsPhase(const Renderer &renderer, double t, const QRect &frame)
        : m_renderer(renderer), m_t(t), m_frame(frame.isEmpty() ? QRect() : frame)
    {
        if (renderer.m_cells.empty() || m_frame.isEmpty())
            return;
        m_states.reserve(renderer.m_cells.size());
        for (const Cell &cell : renderer.m_cells)
            m_states.push_back(renderer.cellState(cell, t));
        const AuroraParameters &b = *renderer.m_block;
        // A frame spread over far-apart pixels keeps its axes uncached.
        const qint64 width = qint64(m_frame.right()) - m_frame.left() + 1;
        // Counted in 64 bits, as the span between far-apart edges can exceed an int; the + 1 is
        // there because QRect's right and bottom are inclusive.
        const qint64 height = qint64(m_frame.bottom()) - m_frame.top() + 1;
        if (width > MAX_AXIS_CACHE || height > MAX_AXIS_CACHE)
            return;
        m_across.resize(size_t(width));
        for (qint64 i = 0; i < width; ++i)
            m_across[size_t(i)] = gradientMeshAxis(int(m_frame.left() + i), b.countX, renderer.m_size.width());
        m_down.resize(size_t(height));
        for (qint64 i = 0; i < height; ++i)
            m_down[size_t(i)] = gradientMeshAxis(int(m_frame.top() + i), b.countY, renderer.m_size.height());
    }

    RGBData colourAt(int x, int y) const override
    {
        // Pixels outside the frame have no table entry and take the full calculation, which also
        // covers an empty frame or grid.
        if (m_states.empty() || !m_frame.contains(x, y))
            return m_renderer.colourAt(x, y, m_t);
        const AuroraParameters &b = *m_renderer.m_block;
        // Both axis tables are filled together or not at all, so one check serves for both.
        // Entries count from the frame's edge: with left = 10, pixel 13 reads entry 3.
        const bool cached = !m_across.empty();
        const GradientMeshAxis ax = cached ? m_across[size_t(qint64(x) - m_frame.left())]
                                           : gradientMeshAxis(x, b.countX, m_renderer.m_size.width());
        const GradientMeshAxis ay = cached ? m_down[size_t(qint64(y) - m_frame.top())]
                                           : gradientMeshAxis(y, b.countY, m_renderer.m_size.height());
        const int columns = b.countX;
        const CellState *const pointers[4] = {&m_states[size_t(ax.i0 + ay.i0 * columns)],
                                              &m_states[size_t(ax.i1 + ay.i0 * columns)],
                                              &m_states[size_t(ax.i0 + ay.i1 * columns)],
                                              &m_states[size_t(ax.i1 + ay.i1 * columns)]};
        return mix(ax, ay, pointers);
    }

private:
    static constexpr qint64 MAX_AXIS_CACHE = 1 << 16;

    const Renderer &m_renderer;
    double m_t;
    QRect m_frame;
    std::vector<CellState> m_states;
    std::vector<GradientMeshAxis> m_across, m_down;
};

std::unique_ptr<FrameArrayRenderer::Phase> Renderer::phase(double t, const QRect &frame) const
{
    return std::make_unique<CellsPhase>(*this, t, frame);
}

QImage Renderer::image(double t) const
{
    // Negative sizes become 0, and an image without area is null and returned as it is.
    QImage image(std::max(m_size.width(), 0), std::max(m_size.height(), 0), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const int width = image.width(), height = image.height();
    if (m_cells.empty()) {
        image.fill(qRgb(0, 0, 0));
        return image;
    }
    // One phase: every cell's colour and weight hold for the whole image.
    std::vector<CellState> states;
    states.reserve(m_cells.size());
    for (const Cell &cell : m_cells)
        states.push_back(cellState(cell, t));
    const int columns = m_block->countX;
    std::vector<GradientMeshAxis> across(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        across[size_t(x)] = gradientMeshAxis(x, columns, width);
    for (int y = 0; y < height; ++y) {
        const GradientMeshAxis ay = gradientMeshAxis(y, m_block->countY, height);
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const GradientMeshAxis &ax = across[size_t(x)];
            const CellState *const pointers[4] = {&states[size_t(ax.i0 + ay.i0 * columns)],
                                                  &states[size_t(ax.i1 + ay.i0 * columns)],
                                                  &states[size_t(ax.i0 + ay.i1 * columns)],
                                                  &states[size_t(ax.i1 + ay.i1 * columns)]};
            const RGBData c = mix(ax, ay, pointers);
            line[x] = qRgb(c.red, c.green, c.blue);
        }
    }
    return image;
}

QImage preview(const AuroraParameters &block, QSize size)
{
    return Renderer(&block, size).image(0.0);
}

} // namespace GradientMeshPreset

int renderGradientMeshFrames(const TimelineFragment &element, const std::atomic<bool> *cancel, const QString &folder,
                             quint32 dbId, FrameArrayRegistry &registry)
{
    if (element.kind() != 219)
        return -1;
    const qint32 matrixId = element.getTimelineEl().singleTargetId(dbId);
    const auto matrix = Archive::getObject<PixelMatrix>(Archive::ObjectId(matrixId), dbId);
    if (!matrix.get())
        return -1;
    // The renderer points at this local copy, which therefore has to live until renderFrameArray
    // returns.
    const AuroraParameters block = element.getTimelineEl().parameters.get<AuroraParameters>();
    // Checked before building, since a renderer made from an unusable block would write black
    // frames instead of reporting failure.
    if (!GradientMeshPreset::Renderer::usable(block))
        return -1;
    const GradientMeshPreset::Renderer renderer(&block, matrix->size());
    return renderFrameArray(element, folder, cancel, renderer, dbId, registry);
}
