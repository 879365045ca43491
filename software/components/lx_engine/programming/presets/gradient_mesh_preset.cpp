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
    if (block.gradientColours == 1 ? n < 2 : n < 1)
        return false;
    // The grid and its points come straight from the stored block; a damaged
    // one would ask for gigabytes and minutes of set-up.
    const quint64 work = quint64(block.countX) * block.countY * (quint64(block.pointCount) + 2);
    return work <= MAX_GRID_WORK;
}

Renderer::Renderer(const AuroraParameters *block, QSize size) : m_block(block), m_size(size)
{
    if (!usable(*block))
        return;
    MinStdRandom random(block->seed == 0 ? 1u : block->seed);
    const auto draw = [&random] { return random.realIn(0, 1); };
    const int n = block->colours.size();
    const bool gradientMode = block->gradientColours == 1;
    ColourGradient palette;
    if (gradientMode)
        for (int i = 0; i < n; ++i)
            palette.setPoint(quint16(i * 65535 / (n - 1)), block->colours[i]);
    const auto pick = [&]() -> RGBData {
        const double r = draw();
        if (gradientMode)
            return palette.getColourAt(quint16(int(r * 65535)), false);
        return block->colours[std::min(int(unsigned(n * r)), n - 1)];
    };
    const int points = block->pointCount;
    const double jitter = double(block->jitter) * 0.9 / 65536;
    const double amp = double(block->weightVariation) * 0.7 / 65536;
    m_cells.resize(size_t(block->countX) * block->countY);
    for (int row = 0; row < block->countY; ++row) {
        for (int column = 0; column < block->countX; ++column) {
            Cell &cell = m_cells[size_t(column + row * block->countX)];
            const RGBData c0 = pick();
            cell.gradient.setPoint(0, c0);
            cell.gradient.setPoint(65535, c0);
            for (int j = 1; j <= points; ++j) {
                const double r = draw();
                const double p = double(j) / (points + 1) + jitter / (points + 1) * (r - 0.5);
                const RGBData c = pick();
                cell.gradient.setPoint(quint16(std::clamp(int(p * 65535), 0, 65535)), c);
            }
            if (block->oscillate == 1) {
                draw();
                cell.weight = amp;
            } else {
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

RGBData Renderer::colourAt(int x, int y, double t) const
{
    RGBData out{0, 0, 0, 255, 128, 0x1F};
    if (m_cells.empty())
        return out;
    const AuroraParameters &b = *m_block;
    const auto axis = [](int p, int count, int extent, double &f, int &i0, int &i1) {
        f = 0;
        i0 = i1 = 0;
        if (count >= 2 && extent > 0) {
            const double v = double(p) * (count - 1) / extent;
            i0 = std::clamp(int(std::floor(v)), 0, count - 1);
            f = v - std::floor(v);
            i1 = std::min(i0 + 1, count - 1);
        }
    };
    double fx, fy;
    int i0, i1, j0, j1;
    axis(x, b.countX, m_size.width(), fx, i0, i1);
    axis(y, b.countY, m_size.height(), fy, j0, j1);
    const Cell *cells[4] = {&m_cells[size_t(i0 + j0 * b.countX)], &m_cells[size_t(i1 + j0 * b.countX)],
                            &m_cells[size_t(i0 + j1 * b.countX)], &m_cells[size_t(i1 + j1 * b.countX)]};
    const double factors[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    const quint16 position = quint16(std::clamp(int(t * 65535), 0, 65535));
    double sums[3] = {0, 0, 0}, total = 0;
    for (int k = 0; k < 4; ++k) {
        double weight = cells[k]->weight;
        if (b.oscillate == 1) {
            const double w = cells[k]->weight;
            weight = 1 - w + w * (std::sin(2 * M_PI * (b.oscillations * t + cells[k]->phase)) + 1) * 0.5;
        }
        const RGBData c = cells[k]->gradient.getColourAt(position, false);
        const double bf = weight * factors[k];
        sums[0] += c.red * bf;
        sums[1] += c.green * bf;
        sums[2] += c.blue * bf;
        total += bf;
    }
    if (total > 0) {
        out.red = quint8(std::min(255.0, std::trunc(sums[0] / total)));
        out.green = quint8(std::min(255.0, std::trunc(sums[1] / total)));
        out.blue = quint8(std::min(255.0, std::trunc(sums[2] / total)));
    }
    return out;
}

QImage preview(const AuroraParameters &block, QSize size)
{
    const Renderer renderer(&block, size);
    return rendererPreview(size.width(), size.height(), renderer);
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
    const AuroraParameters block = element.getTimelineEl().parameters.get<AuroraParameters>();
    if (!GradientMeshPreset::Renderer::usable(block))
        return -1;
    const GradientMeshPreset::Renderer renderer(&block, matrix->size());
    return renderFrameArray(element, folder, cancel, renderer, dbId, registry);
}
