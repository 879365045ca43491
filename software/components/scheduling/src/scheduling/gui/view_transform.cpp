/*
 * Derives a cell size and an inverse from each new grid-to-pixel transform, scales margin and lane
 * settings for the screen on request, and builds header transforms that scroll along one axis.
 */
#include "scheduling/gui/view_transform.h"

#include "tarnix_widgets/dpi.h"

namespace Scheduling {

double ViewTransform::itemAreaLength(Qt::Orientation axis) const
{
    if (axis == Qt::Horizontal)
        return cellSize.width() - dpiScaled(itemMargins.left) - dpiScaled(itemMargins.right);
    return cellSize.height() - dpiScaled(itemMargins.top) - dpiScaled(itemMargins.bottom);
}

void ViewTransform::setTransform(const QTransform &t)
{
    if (t == transform)
        return;
    transform = t;
    // QTransform::inverted() gives the identity for a singular transform, so the inverse is then
    // no true inverse.
    inverse = t.inverted();
    cellSize = t.mapRect(QRectF(0, 0, 1, 1)).size();
}

std::array<double, 4> ViewTransform::scaledItemMargins() const
{
    return {dpiScaled(itemMargins.left), dpiScaled(itemMargins.top), dpiScaled(itemMargins.right),
            dpiScaled(itemMargins.bottom)};
}

double ViewTransform::scaledLaneSize() const
{
    return dpiScaled(laneSize);
}

double ViewTransform::scaledLaneSpacing() const
{
    return dpiScaled(laneSpacing);
}

QTransform ViewTransform::horizontalHeaderTransform() const
{
    // Undo the vertical scroll so that the header moves only sideways.
    QTransform t = transform;
    if (t.m22() != 0)
        t.translate(0, -t.dy() / t.m22());
    return t;
}

QTransform ViewTransform::verticalHeaderTransform() const
{
    QTransform t = transform;
    // translate() works in grid units, before scaling: with m11 10 and dx 30 it shifts by -3
    // columns, which cancels the 30 pixels. A zero m11 would divide by zero.
    if (t.m11() != 0)
        t.translate(-t.dx() / t.m11(), 0);
    return t;
}

} // namespace Scheduling
