/*
 * Holds the geometry needed to place cells and items in pixels. The transform, its inverse and the
 * cell size belong together and change through setTransform; writing one alone leaves the others
 * stale. Margins and lane sizes are stored unscaled, and the scaled getters convert them on each
 * call.
 */
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QTransform>

#include <array>
#include <limits>

namespace Scheduling {

// Grid units to pixels, header sizes, margins and lane settings, shared by a
// view and its renderer.
struct ViewTransform
{
    struct Margins
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    QTransform transform;
    QTransform inverse;
    QSizeF cellSize{1, 1};
    Margins margins;
    QSize headerSize{0, 0};
    QPoint viewportCorner{0, 0};
    Margins itemMargins;
    int laneSpacing = 0;
    // While true, hasFixedLaneSize() reports false; laneSize is still stored and can be read.
    bool lanesShareArea = true;
    int laneSize = 0;
    int maxLaneCount = 0;
    bool maxLanesEnabled = false;
    Qt::Orientation orientation = Qt::Vertical;

    QPoint contentOrigin() const
    {
        return QPoint(headerSize.width() + margins.left, headerSize.height() + margins.top);
    }
    QPoint contentEnd() const
    {
        return QPoint(viewportCorner.x() - margins.right, viewportCorner.y() - margins.bottom);
    }
    double itemAreaLength(Qt::Orientation axis) const;
    void setTransform(const QTransform &t);
    // Stores the corner just past the last pixel. QRect::right() would be one less, so left 0 and
    // width 100 gives 100 here.
    void setViewportRect(const QRect &rect) { viewportCorner = QPoint(rect.left() + rect.width(), rect.top() + rect.height()); }
    void setMaxLanes(int count)
    {
        maxLaneCount = count;
        maxLanesEnabled = true;
    }
    void clearMaxLanes() { maxLanesEnabled = false; }
    std::array<double, 4> scaledItemMargins() const;
    double scaledLaneSize() const;
    double scaledLaneSpacing() const;
    bool hasFixedLaneSize() const { return !lanesShareArea; }
    // Without a limit the largest int stands in, so callers can compare against it directly.
    int maxLanes() const { return maxLanesEnabled ? maxLaneCount : std::numeric_limits<int>::max(); }
    QTransform horizontalHeaderTransform() const;
    QTransform verticalHeaderTransform() const;
};

} // namespace Scheduling
