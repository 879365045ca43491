/*
 * Creates and deletes spaces together with what hangs on them, and exchanges positions and
 * placements for move commands. Creation adds the space first, then its pixel matrix and sampler,
 * and links them; deletion takes the space out first and works on from the removed object. Each
 * archive change is paired with a usage tracker call, since the tracker keeps its own record of
 * numbers and membership. The swap functions leave the old values in the caller's container, ready
 * for the opposite run.
 */
#include "lx_gui/operations/space_operations.h"

#include "lx_gui/operations/binding_cleanup.h"
#include "lx_gui/operations/fixture_sampler_operations.h"
#include "lx_gui/operations/object_slots.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/editor/space_ref.h"
#include "lx_engine/programming/timeline_targets.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/integrations/integration_property_upkeep.h"
#include "lx_objects/scene.h"
#include "lx_objects/schedule_view_state.h"
#include "lx_objects/space.h"
#include "lx_objects/space_hierarchy.h"
#include "lx_objects/station.h"
#include "lx_objects/view_states.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>

namespace VastelOperations {

namespace {

constexpr quint32 spaceOpsProgrammingKind = 22;

// An object at (1, 1) with a map entry of (5, 5) ends at (5, 5) and the entry holds (1, 1), so the
// same map run again puts both back. T needs a location with a position.
template <class T> void spaceOpsSwapPositions(Archive::ArrayId array, PositionMap &positions)
{
    for (auto &entry : positions) {
        const auto object = editProjectObject<T>(array, entry.first);
        // Gone, or of a class that makes no copy to change.
        if (!object)
            continue;
        std::swap(object->location.position, entry.second);
    }
}

} // namespace

quint32 spaceDepth(Archive::ObjectId space)
{
    return quint32(spaceChain(space).size());
}

bitvector withAncestors(const bitvector &spaces)
{
    return spacesWithAncestors(spaces, 0);
}

bitvector withAncestors(Archive::ObjectId space)
{
    return spacesWithAncestors(space, 0);
}

// Ids without a space are left out, so the list can be shorter than the set. Pairs compare by
// number first, and equal numbers fall back to the lower space id.
std::vector<std::pair<quint32, Archive::ObjectId>> spacesByUserNumber(const bitvector &spaces)
{
    std::vector<std::pair<quint32, Archive::ObjectId>> listed;
    for (auto id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id)) {
        if (const auto space = Archive::getObject<Space>(Archive::ObjectId(id), 0))
            listed.emplace_back(space->id.number(), Archive::ObjectId(id));
    }
    std::sort(listed.begin(), listed.end());
    return listed;
}

// Returns the new space's id. Number, parent, position and outline are all set before the object
// enters the archive and the tracker reads it; later changes go through the returned handle.
Archive::ObjectId createSpace(const QPointF &position, const QVector<QPointF> &outline, Archive::ObjectId parent)
{
    auto *made = new Space;
    made->id = UserObjectId(UsageTracker::allocateUserNumber(Space::ARRAY_ID, Archive::INVALID_OBJECT, 0), QString());
    made->location.spaceId = parent;
    made->location.position = position;
    made->setOutline(QPolygonF(outline));
    Archive::ObjectId spaceId = Archive::INVALID_OBJECT;
    const auto space = addProjectObject(Space::ARRAY_ID, made, spaceId);
    UsageTracker::addSpace(*space, 0);

    // The matrix comes after the space because the tracker link needs both ids. The space's own
    // matrix id is filled in once the matrix has one.
    Archive::ObjectId matrixId = Archive::INVALID_OBJECT;
    addProjectObject(PixelMatrix::ARRAY_ID, new PixelMatrix, matrixId);
    addSpaceFixtureSampler(matrixId);
    space->pixelMatrixId = matrixId;
    UsageTracker::setSamplerSpace(matrixId, spaceId, 0);

    if (const auto library = IntegrationPropertyUpkeep::editLibrary(0))
        IntegrationPropertyUpkeep::addSpace(*library, spaceId);
    return spaceId;
}

// Does nothing for an id without a space. The removed object stays readable through its handle,
// which is where the user number and the matrix id come from afterwards.
void deleteSpace(Archive::ObjectId spaceId, PendingRebuild &pending)
{
    const auto space = removeProjectObject<Space>(Space::ARRAY_ID, spaceId);
    if (!space)
        return;
    UsageTracker::releaseUserNumber(Space::ARRAY_ID, space->id.number(), spaceId, 0);

    if (space->pixelMatrixId != Archive::INVALID_OBJECT) {
        // The two removers take sets, so the single matrix id is wrapped in one; an id beyond the
        // set's size is not put in.
        bitvector matrix(256);
        if (space->pixelMatrixId < matrix.size())
            matrix.setBit(space->pixelMatrixId, false);
        removePixelMatrices(matrix);
        removeSpaceFixtureSamplers(matrix);
    }
    // The command's own undo data brings the timelines back.
    TimelineTargetRemoval dropped;
    removeTargetFromTimelines(FixOrGroupKey(spaceOpsProgrammingKind, quint16(spaceId)), dropped, pending, 0);
    UsageTracker::removeSpace(*space, 0);

    if (const auto library = IntegrationPropertyUpkeep::editLibrary(0)) {
        // The space's properties leave the library first, so the pass over the binding keys sees
        // the library without them.
        IntegrationPropertyUpkeep::removeSpace(*library, spaceId);
        clearUnofferedBindingKeys(*library);
    }
    // Older projects may lack the schedule's view state.
    if (const auto schedule = editProjectObject<ScheduleViewState>(ViewStates::ARRAY_ID, ScheduleViewState::OBJECT_ID))
        schedule->setSpaceVisible(spaceId, false);
}

// Deletes exactly the listed spaces; the walk itself adds no spaces below them.
void deleteSpaces(const bitvector &spaces, PendingRebuild &pending)
{
    for (auto id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id))
        deleteSpace(Archive::ObjectId(id), pending);
}

// Returns the matrices it really removed; ids without one leave no gap or null in the result.
std::vector<Archive::ObjectPtr<PixelMatrix>> removePixelMatrices(const bitvector &pixelMatrices)
{
    std::vector<Archive::ObjectPtr<PixelMatrix>> removed;
    for (auto id = pixelMatrices.find_first(); id != bitvector::npos; id = pixelMatrices.find_next(id)) {
        if (auto matrix = removeProjectObject<PixelMatrix>(PixelMatrix::ARRAY_ID, Archive::ObjectId(id)))
            removed.push_back(matrix);
    }
    return removed;
}

void swapFixtureInstancePositions(PositionMap &positions)
{
    spaceOpsSwapPositions<FixtureInstance>(FixtureInstance::ARRAY_ID, positions);
}

void swapScenePositions(PositionMap &positions)
{
    spaceOpsSwapPositions<Scene>(Scene::ARRAY_ID, positions);
}

void swapSpacePositions(PositionMap &positions)
{
    spaceOpsSwapPositions<Space>(Space::ARRAY_ID, positions);
}

void swapStationPositions(PositionMap &positions)
{
    spaceOpsSwapPositions<Station>(Station::ARRAY_ID, positions);
}

// Takes two passes. Every tracker entry is removed while its instance still has the old location,
// and only then are the locations swapped and the entries added again. Swapping first would make
// the removal look for the entry under the new space.
void swapFixtureInstancePlacements(std::vector<Placement> &placements)
{
    for (const Placement &placement : placements) {
        const auto instance = Archive::getLatestObject<FixtureInstance>(placement.objectId, 0);
        UsageTracker::removeSpaceEntry(*instance, 0);
    }
    for (Placement &placement : placements) {
        const auto instance = editProjectObject<FixtureInstance>(FixtureInstance::ARRAY_ID, placement.objectId);
        std::swap(instance->location, placement.location);
        UsageTracker::addSpaceEntry(*instance, 0);
    }
}

void swapSpacePlacements(std::vector<Placement> &placements)
{
    for (Placement &placement : placements) {
        const auto space = editProjectObject<Space>(Space::ARRAY_ID, placement.objectId);
        std::swap(space->location, placement.location);
        // After the swap the placement holds the old location and the space the new one. A space
        // going from parent 3 to parent 7 therefore passes 3 and then 7.
        UsageTracker::moveSpaceMember(Space::ARRAY_ID, placement.objectId, placement.location.spaceId,
                                      space->location.spaceId, 0);
    }
}

} // namespace VastelOperations
