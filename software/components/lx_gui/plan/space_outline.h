#pragma once

// The plan geometry of spaces that commands, painters and plan items share:
// outlines as polygons, containment, the validity of a new outline and the
// moves that keep a point or a child space inside its space.

#include "tarnix_core/util/bitvector.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <functional>
#include <vector>

class Space;

namespace SpaceGeometry {

// Applied to every candidate offset of a constrained move.
using PointMapping = std::function<QPointF(const QPointF &)>;
QPointF identityMapping(const QPointF &offset);

} // namespace SpaceGeometry

QPolygonF spacePolygon(const Space &space);
QPolygonF spaceOutlineInParent(const Space &space);
QRectF spaceBounds(const Space &space);

// A polygon stored as the five closed points of its bounding rectangle
// contains its boundary; any other uses the odd-even rule.
std::function<bool(const QPointF &)> containsPredicate(const QPolygonF &polygon);
bool isPointInSpace(const QPointF &point, const Space &space);
// False when no space has the id (committed view).
bool isPointInSpaceId(const QPointF &point, quint32 spaceId);
bool polygonContains(const QPolygonF &outer, const QPolygonF &inner);

// No two edges but neighbours meet, and the area is more than a speck.
bool isValidPolygon(const QPolygonF &polygon);
// The outline (space coordinates) at the position (parent coordinates) is
// valid, lies in the parent, holds the child spaces and every placed point.
bool isValidShape(const Space &space, const QPolygonF &outline, const QPointF &position);

// Fixture instances, scenes but Off scenes, and stations of the space.
std::vector<QPointF> pointsInSpace(quint32 spaceId);
// The direct children of the space that lie inside the polygon.
bitvector enclosedChildSpaces(quint32 spaceId, const QPolygonF &polygon);

// How far a point of the space may move by the offset without leaving it;
// the offset itself for a missing space.
QPointF constrainPointMove(quint32 spaceId, const QPointF &start, const QPointF &offset,
                           const SpaceGeometry::PointMapping &mapping = SpaceGeometry::identityMapping);
// Where a point of the space sent to a place lands: on the place itself
// where the bounds let it through, else where they stop it.
QPointF constrainPointPlace(quint32 spaceId, const QPointF &start, const QPointF &place);
// How far a child space may move inside its parent; (0, 0) when it cannot.
QPointF constrainSpaceMove(const Space &space, const QPointF &offset,
                           const SpaceGeometry::PointMapping &mapping = SpaceGeometry::identityMapping);
