#pragma once

#include "orbisk/commands/fixture_commands.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_objects/space_location.h"

// The plan's space frames for the commands that take instances from one
// space into another; without it they would keep the numbers of the old
// frame in the new one.
class CachedSpaceFrames : public SpacePointMapping
{
public:
    explicit CachedSpaceFrames(SpaceTransformCache &cache) : m_cache(cache) {}
    QPointF toPlan(quint32 spaceId, const QPointF &point) const override
    {
        SpaceLocation location;
        location.spaceId = spaceId;
        location.position = point;
        return m_cache.mapToPlan(location);
    }
    QPointF fromPlan(quint32 spaceId, const QPointF &point) const override
    {
        return m_cache.mapToSpace(point, qint32(spaceId));
    }

private:
    SpaceTransformCache &m_cache;
};
