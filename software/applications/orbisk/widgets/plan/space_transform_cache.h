#pragma once

// Conversions between a space's own coordinates and plan coordinates, with
// one cached transform per space, and the spaces that enclose plan points.

#include "lx_objects/space_location.h"

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/util/bitvector.h"

#include <QPointF>
#include <QPolygonF>
#include <QTransform>

#include <map>
#include <memory>
#include <vector>

class Space;
template <class T> struct ArrayChanges;

class SpaceTransformCache
{
public:
    explicit SpaceTransformCache(uint32_t dbId = 0) : m_dbId(dbId) {}

    // From the space's coordinates to plan coordinates, built on first use.
    const QTransform &transform(qint32 spaceId);
    QPolygonF planPolygon(qint32 spaceId);
    QPointF mapToSpace(const QPointF &planPoint, qint32 spaceId);
    // Locations name the plan itself with space id -1 (all ones).
    SpaceLocation locate(const QPointF &planPoint, qint32 spaceId);
    QPointF mapToPlan(const SpaceLocation &location);
    SpaceLocation mapLocation(const SpaceLocation &location, qint32 targetSpaceId);

    // Drops the entries of moved spaces with their descendants, and of removed ones.
    void invalidate(const ArrayChanges<Space> &changes);
    void applyChanges(const ArrayChanges<Space> &changes) { invalidate(changes); }
    void clear() { m_transforms.clear(); }
    size_t cachedCount() const { return m_transforms.size(); }
    bool isCached(qint32 spaceId) const { return m_transforms.count(spaceId) != 0; }
    uint32_t dbId() const { return m_dbId; }

private:
    uint32_t m_dbId;
    std::map<qint32, QTransform> m_transforms;
};

// Spaces (30 bits) whose outlines hold every point, from the project space down.
bitvector enclosingSpacesOfPoints(SpaceTransformCache &cache, const std::vector<QPointF> &planPoints);
// The same for the plan positions of fixture instances (4) or stations (50);
// any other array gives every space reachable from the project space.
bitvector enclosingSpacesOfObjects(SpaceTransformCache &cache, int arrayId, const bitvector &objectIds);

struct StationRelocation
{
    uint32_t stationId = 0;
    SpaceLocation location;
};
std::vector<StationRelocation> relocateStations(SpaceTransformCache &cache, const bitvector &stationIds,
                                                qint32 targetSpaceId);
