/*
 * Converts points between plan and space coordinates through one cached translation per space, and
 * finds the spaces whose outlines hold a set of points. The mapping methods go through
 * transform(), which sums positions up the parent chain on first use and then answers from the
 * map. The enclosure search starts at space 0 and descends through the children, using the same
 * cache. Cached entries are not checked again, so invalidate() has to see space changes before the
 * next mapping.
 */
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "orbisk/appengine/array_changes.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/editor/space_ref.h"
#include "lx_gui/plan/space_outline.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/typed_access.h"

#include <vector>

namespace {

constexpr uint32_t SpaceCapacity = 30;
// A damaged project's parent chain may loop; no real one is deeper.
constexpr int MaximumChainSteps = 30;

// Depth-first search that marks a space only if it holds all the points. A space that fails ends
// its whole branch, so a child that reaches beyond its parent's outline is not found through that
// parent.
void visit(SpaceTransformCache &cache, uint32_t space, const std::vector<QPointF> &points, bitvector &result,
           int depth)
{
    // The range test must come first, because it keeps testBit() within the 30 bits of the result.
    if (space >= SpaceCapacity || result.testBit(space) || depth > MaximumChainSteps)
        return;
    const auto stored = Archive::getObject<Space>(space, cache.dbId());
    if (!stored)
        return;
    // Thousands of points meet one outline and one transform per space.
    const QTransform toSpace = cache.transform(qint32(space)).inverted();
    const auto inside = containsPredicate(spacePolygon(*stored));
    // An empty list rejects nothing, so the search then marks each space it can reach.
    for (const QPointF &point : points) {
        if (!inside(toSpace.map(point)))
            return;
    }
    // Marked before the descent, so a child chain that leads back here meets the set bit and
    // stops.
    result.setBit(space, false);
    const bitvector children = UsageTracker::childSpaces(space, 0, cache.dbId());
    for (uint32_t child = 0; child < children.size() && child < SpaceCapacity; ++child) {
        if (children.testBit(child))
            visit(cache, child, points, result, depth + 1);
    }
}

// The result is empty if space 0 is missing or if one point lies outside it, since nothing below
// is visited then.
bitvector enclosing(SpaceTransformCache &cache, const std::vector<QPointF> &points)
{
    bitvector result(SpaceCapacity);
    visit(cache, 0, points, result, 0);
    return result;
}

} // namespace

// The reference points into a std::map, whose nodes stay put when others are inserted; it holds
// until this entry is erased or the cache is cleared.
const QTransform &SpaceTransformCache::transform(qint32 spaceId)
{
    auto found = m_transforms.find(spaceId);
    if (found != m_transforms.end())
        return found->second;
    QTransform result;
    // A negative id keeps the identity. Otherwise each step adds one position: a space at (2,3) in
    // a parent at (10,5) directly below space 0 gets the translation (12,8), so its point (1,1)
    // lands on (13,9). The walk stops at space 0 without adding its position, so space 0 shares
    // the plan's coordinates.
    if (spaceId >= 0) {
        SpaceRef ref(Archive::ObjectId(spaceId), m_dbId);
        // A missing space ends the walk; a looping chain stops after the
        // deepest nesting a project can hold.
        for (int step = 0; step < MaximumChainSteps && ref.id() != 0 && ref.space(); ++step) {
            result.translate(ref.space()->location.position.x(), ref.space()->location.position.y());
            ref.moveToParent();
        }
    }
    return m_transforms.emplace(spaceId, result).first->second;
}

QPolygonF SpaceTransformCache::planPolygon(qint32 spaceId)
{
    const auto space = Archive::getObject<Space>(Archive::ObjectId(spaceId), m_dbId);
    if (!space)
        return QPolygonF();
    return transform(spaceId).map(spacePolygon(*space));
}

QPointF SpaceTransformCache::mapToSpace(const QPointF &planPoint, qint32 spaceId)
{
    if (spaceId < 0)
        return planPoint;
    // The transform is a pure translation, so an inverse exists for it.
    return transform(spaceId).inverted().map(planPoint);
}

SpaceLocation SpaceTransformCache::locate(const QPointF &planPoint, qint32 spaceId)
{
    SpaceLocation location;
    // The cast turns -1 into 4294967295, and mapToPlan() casts it back to a negative number.
    location.spaceId = quint32(spaceId);
    location.position = mapToSpace(planPoint, spaceId);
    return location;
}

QPointF SpaceTransformCache::mapToPlan(const SpaceLocation &location)
{
    const qint32 space = qint32(location.spaceId);
    if (space < 0)
        return location.position;
    return transform(space).map(location.position);
}

SpaceLocation SpaceTransformCache::mapLocation(const SpaceLocation &location, qint32 targetSpaceId)
{
    // Returning early keeps the position exact, with no rounding from a detour through the plan.
    if (qint32(location.spaceId) == targetSpaceId)
        return location;
    // Example: (1,1) in a space translated by (12,8) is (13,9) on the plan, and (3,4) in a target
    // translated by (10,5).
    const QPointF plan = mapToPlan(location);
    SpaceLocation result;
    result.spaceId = quint32(targetSpaceId);
    result.position = targetSpaceId < 0 ? plan : mapToSpace(plan, targetSpaceId);
    return result;
}

// Descendants must go too, because their cached sums contain the moved ancestor's position.
void SpaceTransformCache::invalidate(const ArrayChanges<Space> &changes)
{
    bitvector moved(SpaceCapacity);
    for (const auto &pair : changes.modified) {
        const Space &newer = *pair.first;
        const Space &older = *pair.second;
        // QPointF's own comparison is the fuzzy one.
        if (newer.location.position == older.location.position)
            continue;
        const uint32_t id = newer.objectId();
        if (id < SpaceCapacity)
            moved.setBit(id, false);
        const bitvector below = UsageTracker::childSpaces(id, 1, m_dbId);
        for (uint32_t child = 0; child < below.size() && child < SpaceCapacity; ++child) {
            if (below.testBit(child))
                moved.setBit(child, false);
        }
    }
    // Ids were gathered in a bitvector first, so a space below two moved ones is erased once;
    // erasing an id that was never cached does nothing.
    for (uint32_t id = 0; id < moved.size(); ++id) {
        if (moved.testBit(id))
            m_transforms.erase(qint32(id));
    }
    for (const auto &removed : changes.removed)
        m_transforms.erase(qint32(removed->objectId()));
}

bitvector enclosingSpacesOfPoints(SpaceTransformCache &cache, const std::vector<QPointF> &planPoints)
{
    return enclosing(cache, planPoints);
}

bitvector enclosingSpacesOfObjects(SpaceTransformCache &cache, int arrayId, const bitvector &objectIds)
{
    std::vector<QPointF> points;
    if (arrayId != FixtureInstance::ARRAY_ID && arrayId != Station::ARRAY_ID)
        return enclosing(cache, points);
    points.reserve(objectIds.count());
    for (auto id = objectIds.find_first(); id != bitvector::npos; id = objectIds.find_next(id)) {
        if (arrayId == FixtureInstance::ARRAY_ID) {
            // An id without an object adds no point. If no point remains at all, the search
            // behaves as for an empty list.
            if (const auto instance = Archive::getObject<FixtureInstance>(Archive::ObjectId(id), cache.dbId()))
                points.push_back(cache.mapToPlan(instance->location));
        } else if (const auto station = Archive::getObject<Station>(Archive::ObjectId(id), cache.dbId())) {
            points.push_back(cache.mapToPlan(station->location));
        }
    }
    return enclosing(cache, points);
}

// Works out new locations without storing them; applying the result is left to the caller. Missing
// stations and those already in the target are left out, and a target of -1 matches stations
// placed on the plan itself.
std::vector<StationRelocation> relocateStations(SpaceTransformCache &cache, const bitvector &stationIds,
                                                qint32 targetSpaceId)
{
    std::vector<StationRelocation> result;
    result.reserve(stationIds.count());
    for (uint32_t id = 0; id < stationIds.size(); ++id) {
        if (!stationIds.testBit(id))
            continue;
        const auto station = Archive::getObject<Station>(id, cache.dbId());
        if (!station || qint32(station->location.spaceId) == targetSpaceId)
            continue;
        result.push_back({id, cache.mapLocation(station->location, targetSpaceId)});
    }
    // The reservation counted all the ids, so this asks to give back the room of the skipped ones.
    result.shrink_to_fit();
    return result;
}
