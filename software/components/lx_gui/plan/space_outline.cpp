/*
 * Decides whether points, child spaces and new outlines fit a space, and shortens moves that would
 * leave it. Outlines are point lists whose last point repeats the first, since edges are built
 * only between consecutive points. A space's outline, its placed points and its children's
 * positions share that space's own coordinates; adding the space's position gives parent
 * coordinates. The constrained moves gather offsets where a path crosses an edge, keyed by squared
 * length, then pick one and cut it to whole units. No state is kept between calls.
 */
#include "lx_gui/plan/space_outline.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/typed_access.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

std::vector<QLineF> outlineEdgesOf(const QPolygonF &polygon)
{
    std::vector<QLineF> edges;
    for (int i = 1; i < polygon.size(); ++i)
        edges.emplace_back(polygon[i - 1], polygon[i]);
    return edges;
}

bool outlinePointLess(const QPointF &a, const QPointF &b)
{
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
}

// QPolygonF(bounds) has five points, with the top left corner first and last. Sorting makes the
// winding irrelevant, but the doubled point must be that same corner: (0,0) (10,0) (10,5) (0,5)
// (0,0) matches, while the same rectangle begun and closed at (10,5) does not.
bool outlineIsClosedRectangle(const QPolygonF &polygon, const QRectF &bounds)
{
    QPolygonF corners(bounds);
    if (corners.size() != polygon.size())
        return false;
    QPolygonF points = polygon;
    std::sort(points.begin(), points.end(), outlinePointLess);
    std::sort(corners.begin(), corners.end(), outlinePointLess);
    return std::equal(points.begin(), points.end(), corners.begin(),
                      [](const QPointF &a, const QPointF &b) { return a.x() == b.x() && a.y() == b.y(); });
}

bool outlineIsEmpty(const QPolygonF &polygon)
{
    return polygon.isEmpty();
}

// Candidate offsets ordered by squared length; a length already present
// keeps its first offset.
using OutlineCandidates = std::map<double, QPointF>;

void outlineAddCandidate(OutlineCandidates &candidates, const QPointF &offset)
{
    candidates.emplace(QPointF::dotProduct(offset, offset), offset);
}

// Collects the offsets at which a point moving from start meets an edge. With reversed set, the
// point is fixed and the edges move, so the path runs backwards: a fixed point at x = 15, an edge
// at x = 10 and an offset of 10 give an allowed move of 15 - 10 = 5.
void outlineAddCrossings(OutlineCandidates &candidates, const QPointF &start, const QPointF &offset,
                  const std::vector<QLineF> &edges, bool reversed, bool keepStart,
                  const SpaceGeometry::PointMapping &mapping)
{
    const QLineF path(start, reversed ? start - offset : start + offset);
    for (const QLineF &edge : edges) {
        QPointF crossing;
        if (path.intersects(edge, &crossing) != QLineF::BoundedIntersection)
            continue;
        // A crossing at the start means a move of zero; it is dropped unless asked for, so that a
        // point touching an edge is not held there.
        if (crossing == start && !keepStart)
            continue;
        outlineAddCandidate(candidates, mapping(reversed ? start - crossing : crossing - start));
    }
}

QPointF outlineTruncated(const QPointF &offset)
{
    return QPointF(std::trunc(offset.x()), std::trunc(offset.y()));
}

} // namespace

namespace SpaceGeometry {

QPointF identityMapping(const QPointF &offset)
{
    return offset;
}

} // namespace SpaceGeometry

QPolygonF spacePolygon(const Space &space)
{
    return QPolygonF(space.outline);
}

QPolygonF spaceOutlineInParent(const Space &space)
{
    return spacePolygon(space).translated(space.location.position);
}

QRectF spaceBounds(const Space &space)
{
    return spacePolygon(space).boundingRect();
}

// The predicate holds copies, so it may outlive the polygon passed in.
std::function<bool(const QPointF &)> containsPredicate(const QPolygonF &polygon)
{
    const QRectF bounds = polygon.boundingRect();
    if (outlineIsClosedRectangle(polygon, bounds))
        return [bounds](const QPointF &point) { return bounds.contains(point); };
    return [polygon](const QPointF &point) { return polygon.containsPoint(point, Qt::OddEvenFill); };
}

bool isPointInSpace(const QPointF &point, const Space &space)
{
    return containsPredicate(spacePolygon(space))(point);
}

bool isPointInSpaceId(const QPointF &point, quint32 spaceId)
{
    const auto space = Archive::getObject<Space>(spaceId, 0);
    return space && isPointInSpace(point, *space);
}

// Inner lies within outer when uniting them adds nothing. With outer spanning x 0 to 10 and inner
// 5 to 12, the strip from 10 to 12 remains and the answer is false.
bool polygonContains(const QPolygonF &outer, const QPolygonF &inner)
{
    return outlineIsEmpty(outer.united(inner).subtracted(outer));
}

bool isValidPolygon(const QPolygonF &polygon)
{
    const std::vector<QLineF> edges = outlineEdgesOf(polygon);
    const size_t m = edges.size();
    for (size_t i = 0; i < m; ++i) {
        // Neighbouring edges share an endpoint and would count as meeting. The indices wrap
        // because the last edge of a closed outline ends where the first begins.
        const size_t before = (i + m - 1) % m;
        const size_t after = (i + 1) % m;
        for (size_t j = 0; j < m; ++j) {
            if (j == i || j == before || j == after)
                continue;
            if (edges[i].intersects(edges[j], nullptr) == QLineF::BoundedIntersection)
                return false;
        }
    }
    // The shoelace sum is twice the signed area, so a unit square yields 2 or -2 depending on its
    // winding, and the limit applies to that doubled value.
    double area = 0.0;
    for (int k = 0; k + 1 < polygon.size(); ++k)
        area += polygon[k].x() * polygon[k + 1].y() - polygon[k + 1].x() * polygon[k].y();
    return std::fabs(area) > 0.001;
}

bool isValidShape(const Space &space, const QPolygonF &outline, const QPointF &position)
{
    if (!isValidPolygon(outline))
        return false;
    // Only this check needs the position, as children and placed points are already relative to
    // this space. Without a parent object it is skipped.
    if (const auto parent = Archive::getObject<Space>(space.location.spaceId, 0)) {
        if (!polygonContains(spacePolygon(*parent), outline.translated(position)))
            return false;
    }
    const bitvector children = UsageTracker::childSpaces(space.objectId(), 0);
    for (auto id = children.find_first(); id != bitvector::npos; id = children.find_next(id)) {
        const auto child = Archive::getObject<Space>(Archive::ObjectId(id), 0);
        if (child && !polygonContains(outline, spaceOutlineInParent(*child)))
            return false;
    }
    const auto contains = containsPredicate(outline);
    for (const QPointF &point : pointsInSpace(space.objectId())) {
        if (!contains(point))
            return false;
    }
    return true;
}

std::vector<QPointF> pointsInSpace(quint32 spaceId)
{
    std::vector<QPointF> points;
    const bitvector instances = UsageTracker::fixtureInstancesInSpace(spaceId, 0);
    for (auto id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
        if (const auto instance = Archive::getObject<FixtureInstance>(Archive::ObjectId(id), 0))
            points.push_back(instance->location.position);
    }
    const bitvector scenes = UsageTracker::scenesInSpace(spaceId, 0);
    for (auto id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id)) {
        const auto scene = Archive::getObject<Scene>(Archive::ObjectId(id), 0);
        // An Off scene adds no point, so its position cannot make isValidShape reject an outline.
        if (scene && scene->type != Scene::Off)
            points.push_back(scene->location.position);
    }
    const bitvector stations = UsageTracker::stationsInSpace(spaceId, 0);
    for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
        if (const auto station = Archive::getObject<Station>(Archive::ObjectId(id), 0))
            points.push_back(station->location.position);
    }
    return points;
}

bitvector enclosedChildSpaces(quint32 spaceId, const QPolygonF &polygon)
{
    bitvector children = UsageTracker::childSpaces(spaceId, 0);
    for (auto id = children.find_first(); id != bitvector::npos; id = children.find_next(id)) {
        const auto child = Archive::getObject<Space>(Archive::ObjectId(id), 0);
        if (!child || !polygonContains(polygon, spaceOutlineInParent(*child)))
            children.clearBit(id);
    }
    return children;
}

QPointF constrainPointMove(quint32 spaceId, const QPointF &start, const QPointF &offset,
                           const SpaceGeometry::PointMapping &mapping)
{
    const auto space = Archive::getObject<Space>(spaceId, 0);
    if (!space)
        return offset;
    OutlineCandidates candidates;
    outlineAddCandidate(candidates, mapping(offset));
    // A point on the outline may move inward, never out.
    const bool leaving = !isPointInSpace(start + offset, *space);
    outlineAddCrossings(candidates, start, offset, outlineEdgesOf(spacePolygon(*space)), false, leaving, mapping);
    // The shortest candidate is the first edge met, or the full offset if none is crossed: from
    // (5,5) in a square of side 10, an offset of (20,0) meets x = 10 and gives (5,0).
    return outlineTruncated(candidates.begin()->second);
}

QPointF constrainPointPlace(quint32 spaceId, const QPointF &start, const QPointF &place)
{
    const QPointF move = place - start;
    // From x = 2.5 to 10 the move is 7.5 and the allowed move 7, so 10 is returned, not 9.5. The
    // containment test is still needed: an edge met after 7.2 also truncates to 7, though the
    // place lies beyond it.
    const QPointF allowed = constrainPointMove(spaceId, start, move);
    // The bounds answer in whole units: a place they do not limit is taken
    // as given, or a point lying between whole units would stop short of
    // every typed, dropped, aligned or mirrored place by that fraction.
    if (allowed == QPointF(std::trunc(move.x()), std::trunc(move.y())) && isPointInSpaceId(place, spaceId))
        return place;
    return start + allowed;
}

QPointF constrainSpaceMove(const Space &space, const QPointF &offset, const SpaceGeometry::PointMapping &mapping)
{
    const auto parent = Archive::getObject<Space>(space.location.spaceId, 0);
    if (!parent)
        return outlineTruncated(mapping(offset));
    const QPolygonF moving = spaceOutlineInParent(space);
    const QPolygonF bounds = spacePolygon(*parent);
    const std::vector<QLineF> movingEdges = outlineEdgesOf(moving);
    const std::vector<QLineF> boundEdges = outlineEdgesOf(bounds);
    OutlineCandidates candidates;
    outlineAddCandidate(candidates, mapping(offset));
    for (const QPointF &point : moving)
        outlineAddCrossings(candidates, point, offset, boundEdges, false, false, mapping);
    // Parent corners are tried against the moving edges too, since an inward corner can strike the
    // middle of an edge that no moving corner reveals.
    for (const QPointF &point : bounds)
        outlineAddCrossings(candidates, point, offset, movingEdges, true, false, mapping);
    // The whole shape is tested at each candidate, longest first. A child spanning x 2 to 4 in a
    // parent spanning 0 to 10, moved by 20, has candidates 20, 8 and 6; only 6 keeps it inside.
    for (auto candidate = candidates.rbegin(); candidate != candidates.rend(); ++candidate) {
        if (outlineIsEmpty(moving.translated(candidate->second).subtracted(bounds)))
            return outlineTruncated(candidate->second);
    }
    return QPointF();
}
