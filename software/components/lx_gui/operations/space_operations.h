#pragma once

// The depth of a space and the listing by user number; the creation and
// deletion of a space with its pixel matrix, sampler and integration properties; and the exchanges of
// positions and placements that move commands run for redo and undo alike.
// The edits run inside the caller's edit transaction on database 0.

#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/pixel_matrix.h"
#include "lx_objects/space_location.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <QPointF>
#include <QVector>

#include <map>
#include <utility>
#include <vector>

namespace VastelOperations {

// The spaces from this one to the top; 0 for no space.
quint32 spaceDepth(Archive::ObjectId space);
bitvector withAncestors(const bitvector &spaces);
bitvector withAncestors(Archive::ObjectId space);
// (user number, space id), ascending.
std::vector<std::pair<quint32, Archive::ObjectId>> spacesByUserNumber(const bitvector &spaces);

Archive::ObjectId createSpace(const QPointF &position, const QVector<QPointF> &outline, Archive::ObjectId parent);
void deleteSpace(Archive::ObjectId space, PendingRebuild &pending);
void deleteSpaces(const bitvector &spaces, PendingRebuild &pending);
std::vector<Archive::ObjectPtr<PixelMatrix>> removePixelMatrices(const bitvector &pixelMatrices);

// Each exchanges the objects' positions with the map's; a second run undoes
// the first. Every listed object must exist.
using PositionMap = std::map<Archive::ObjectId, QPointF>;
void swapFixtureInstancePositions(PositionMap &positions);
void swapScenePositions(PositionMap &positions);
void swapSpacePositions(PositionMap &positions);
void swapStationPositions(PositionMap &positions);

// A fixture instance's space and position, or a space's parent and position.
struct Placement
{
    Archive::ObjectId objectId = Archive::INVALID_OBJECT;
    SpaceLocation location;
};
void swapFixtureInstancePlacements(std::vector<Placement> &placements);
void swapSpacePlacements(std::vector<Placement> &placements);

} // namespace VastelOperations
