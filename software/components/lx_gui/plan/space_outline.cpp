#include "lx_gui/plan/space_outline.h"

#include "lx_objects/space.h"

#include <QPolygonF>

QRectF spaceOutlineBounds(const Space &space)
{
    return QPolygonF(space.outline).boundingRect();
}
