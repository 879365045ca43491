#pragma once

// The automatic fixture-type group that new fixtures of one model join.

#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/group.h"

#include "tarnix_core/archive/object_ptr.h"

#include <map>

namespace VastelOperations {

struct FixtureTemplate;

struct FixtureGroupChange
{
    qint32 groupId = -1;
    // The group object while the group itself is removed.
    Archive::ObjectPtr<Group> keptGroup;
    qint32 firstValue = 0;
    qint32 secondValue = 0;
    std::map<quint32, qint32> parentPositions;
    std::map<quint32, qint32> secondMap;
};

// Finds the group of the template's model key, creating it (listed in group
// 1, the parent of the automatic groups) when there is none, and opens it for
// edit. A template without a model key joins no group.
class FixtureGroupBuilder
{
public:
    FixtureGroupBuilder(const FixtureTemplate &fixtureTemplate, PendingRebuild &pending);
    FixtureGroupBuilder(const FixtureGroupBuilder &) = delete;
    FixtureGroupBuilder &operator=(const FixtureGroupBuilder &) = delete;

    // Appends the fixture's key at the end of the group and returns it.
    FixOrGroupKey addFixture(Archive::ObjectId fixture);
    // Collects the timeline rows of the group and of group 1 and hands over
    // the change; the builder is done afterwards.
    FixtureGroupChange finish();

private:
    PendingRebuild &m_pending;
    Archive::ObjectPtr<Group> m_group;
    FixtureGroupChange m_change;
    bool m_finished = false;
};

} // namespace VastelOperations
