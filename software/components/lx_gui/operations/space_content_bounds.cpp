/*
 * Widens one running minimum and maximum over points, all of which pass through add. The
 * constructor asks the usage tracker which objects lie in a space and feeds child outlines and
 * object positions in. canvasSizeForContent then grows a canvas size to reach the resulting
 * rectangle, and leaves it alone when no point came in.
 */
#include "lx_gui/operations/space_content_bounds.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>
#include <cmath>

namespace VastelOperations {

SpaceContentBounds::SpaceContentBounds(Archive::ObjectId space, uint32_t dbId) : m_dbId(dbId)
{
    addChildSpaces(UsageTracker::childSpaces(space, 0, dbId));
    addFixtureInstances(UsageTracker::fixtureInstancesInSpace(space, dbId));
    addScenes(UsageTracker::scenesInSpace(space, dbId));
    addStations(UsageTracker::stationsInSpace(space, dbId));
}

// The extremes start inverted, so the first point sets all four. After (3, 5) and then (-1, 8), x
// runs from -1 to 3 and y from 5 to 8.
void SpaceContentBounds::add(double x, double y)
{
    m_maxX = std::max(m_maxX, x);
    m_minX = std::min(m_minX, x);
    m_maxY = std::max(m_maxY, y);
    m_minY = std::min(m_minY, y);
}

void SpaceContentBounds::addChildSpaces(const bitvector &spaces)
{
    for (auto id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id)) {
        const auto space = Archive::getObject<Space>(Archive::ObjectId(id), m_dbId);
        if (!space)
            continue;
        // Outlines are relative to the child's own position: vertex (2, 1) of a child at (10, 20)
        // counts as (12, 21). A child with an empty outline adds nothing, not even its position.
        const QPointF origin = space->location.position;
        for (const QPointF &vertex : space->outline)
            add(vertex.x() + origin.x(), vertex.y() + origin.y());
    }
}

template <class T> void SpaceContentBounds::addPositions(const bitvector &ids)
{
    for (auto id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
        const auto object = Archive::getObject<T>(Archive::ObjectId(id), m_dbId);
        if (object)
            add(object->location.position.x(), object->location.position.y());
    }
}

void SpaceContentBounds::addFixtureInstances(const bitvector &instances)
{
    addPositions<FixtureInstance>(instances);
}

void SpaceContentBounds::addScenes(const bitvector &scenes)
{
    addPositions<Scene>(scenes);
}

void SpaceContentBounds::addStations(const bitvector &stations)
{
    addPositions<Station>(stations);
}

QRectF SpaceContentBounds::rect() const
{
    // Without this check the inverted starting extremes would come out as a rectangle of huge
    // negative size.
    if (!hasContent())
        return QRectF();
    return QRectF(QPointF(m_minX, m_minY), QPointF(m_maxX, m_maxY));
}

QSize canvasSizeForContent(const QSize &size, Archive::ObjectId rootSpace, uint32_t dbId)
{
    const SpaceContentBounds content(rootSpace, dbId);
    if (!content.hasContent())
        return size;
    // Just the right and bottom edges count. A 100 x 80 canvas with content up to (120.3, 50)
    // becomes 121 x 80.
    const QRectF bounds = content.rect();
    // Content far out in a damaged file must not overflow the size.
    const auto limited = [](double value) {
        // The clamp works on the double, because converting a double outside the range of int is
        // undefined.
        return int(std::clamp(std::ceil(value), double(std::numeric_limits<int>::min()),
                              double(std::numeric_limits<int>::max())));
    };
    return size.expandedTo(QSize(limited(bounds.right()), limited(bounds.bottom())));
}

} // namespace VastelOperations
