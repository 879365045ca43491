/*
 * Collects new fixtures into the default group of their model, creating and registering the group
 * when the key has none. The constructor binds the group, addFixture appends to it, and finish
 * collects the affected timeline elements and hands the change record to the caller. Call them in
 * that order, with finish last.
 */
#include "lx_gui/operations/fixture_group_builder.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/operations/target_keys.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/fixture.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <utility>

namespace VastelOperations {

namespace {

constexpr quint32 builderOpsAutomaticParent = 1;

} // namespace

FixtureGroupBuilder::FixtureGroupBuilder(const FixtureTemplate &fixtureTemplate, PendingRebuild &pending)
    : m_pending(pending)
{
    const FixtureModelKey key = FixtureModelKey::fromWord(fixtureTemplate.modelKey);
    if (!key.isValid())
        return;
    Archive::ObjectId groupId = UsageTracker::groupForKey(key.word(), 0);
    // A registered id is not enough: if its group is gone, a new group is made and registered
    // under the same key.
    if (groupId == Archive::INVALID_OBJECT || !Archive::getLatestObject<Group>(groupId, 0)) {
        auto *group = new Group;
        group->modelKey = key;
        Archive::ObjectPtr<Archive::ObjectBase> handle(group, 0, 0);
        groupId = Archive::INVALID_OBJECT;
        Archive::addObject(Group::ARRAY_ID, groupId, handle, 0);
        UsageTracker::addGroupKey(key.word(), groupId, 0);
        if (const auto parent = Archive::editObject<Group>(builderOpsAutomaticParent, 0))
            parent->insertMember(groupKey(groupId).value, -1);
    }
    // Found and new groups are both opened here, and the id is recorded only if that works.
    m_group = Archive::editObject<Group>(groupId, 0);
    if (m_group)
        m_change.groupId = qint32(groupId);
}

FixOrGroupKey FixtureGroupBuilder::addFixture(Archive::ObjectId fixtureId)
{
    // The fixture is only read for its key, so no edit handle is needed.
    const auto fixture = Archive::getLatestObject<Fixture>(fixtureId, 0);
    const FixOrGroupKey key = fixture ? fixture->fixOrGroupKey() : FixOrGroupKey(1, quint16(fixtureId));
    if (m_group)
        m_group->insertMember(key.value, -1);
    return key;
}

FixtureGroupChange FixtureGroupBuilder::finish()
{
    if (!m_finished) {
        // Only the first call collects. The record is moved out below, so the caller should keep
        // the result of that call.
        m_finished = true;
        if (m_change.groupId >= 0)
            collectTimelineElementsUsing(groupKey(quint32(m_change.groupId)), m_pending, false);
        // Group 1 is collected whether or not a model group was bound.
        collectTimelineElementsUsing(groupKey(builderOpsAutomaticParent), m_pending, false);
    }
    return std::move(m_change);
}

} // namespace VastelOperations
