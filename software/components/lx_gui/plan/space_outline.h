#pragma once

#include <QRectF>

class Space;

// The bounding rectangle of the space's outline polygon.
QRectF spaceOutlineBounds(const Space &space);
