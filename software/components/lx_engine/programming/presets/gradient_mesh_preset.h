#pragma once

#include "lx_engine/programming/presets/frame_array_registry.h"
#include "lx_engine/programming/presets/frame_array_renderer.h"

#include "lx_objects/programming/colour_gradient.h"
#include "lx_objects/programming/content_records.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <vector>

class TimelineFragment;

namespace GradientMeshPreset {

struct GradientMeshAxis;

// A grid of cells, each looping through its own colours; a pixel mixes the
// four cells around it by position and by the cells' weights.
class Renderer : public FrameArrayRenderer
{
public:
    struct Cell
    {
        ColourGradient gradient;
        double weight = 1.0;
        double phase = 0.0;
    };

    Renderer(const AuroraParameters *block, QSize size);

    // Cells x (points + 2) allowed; templates stay far below it.
    static constexpr quint64 MAX_GRID_WORK = quint64(1) << 20;

    // A list the cells cannot pick from (empty, or one colour in gradient
    // mode), or a grid too large to build.
    static bool usable(const AuroraParameters &block);

    int frameCount(int durationMs) const override;
    RGBData colourAt(int x, int y, double t) const override;
    // Every cell's colour and weight once per phase.
    std::unique_ptr<Phase> phase(double t, const QRect &frame) const override;

    const std::vector<Cell> &cells() const { return m_cells; }

    // The whole image at one phase, pixel for pixel as colourAt gives it.
    QImage image(double t) const;

private:
    class CellsPhase;

    // A cell at one phase: its colour and its weight in the mix.
    struct CellState
    {
        RGBData colour;
        double weight = 1.0;
    };
    CellState cellState(const Cell &cell, double t) const;
    static RGBData mix(const GradientMeshAxis &ax, const GradientMeshAxis &ay, const CellState *const states[4]);

    const AuroraParameters *m_block;
    QSize m_size;
    std::vector<Cell> m_cells;
};

QImage preview(const AuroraParameters &block, QSize size);

} // namespace GradientMeshPreset

// 1 written, 0 already present, -1 failed (no pixel-matrix target, a block
// the mesh cannot be built from).
int renderGradientMeshFrames(const TimelineFragment &element, const std::atomic<bool> *cancel,
                             const QString &folder = QString(), quint32 dbId = 0,
                             FrameArrayRegistry &registry = FrameArrayRegistry::instance());
