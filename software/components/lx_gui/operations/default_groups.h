#pragma once

// The default group of each fixture model (a member of group 1, "All
// Fixtures"), which the fixtures of the model join.

#include "lx_gui/operations/group_cleanup.h"

#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/fixture_model_key.h"
#include "lx_objects/group.h"

#include "tarnix_core/archive/object_ptr.h"

class Fixture;

namespace VastelOperations {

// An empty group listed at the end of the parent's members. Its user number
// is 0 under group 1; elsewhere the given number, or the next free one for 0.
Archive::ObjectId createGroup(quint32 parentId, quint32 userNumber);
// A new default group "All <model>" of the model key, open for change.
Archive::ObjectPtr<Group> createDefaultGroup(FixtureModelKey key);
Archive::ObjectPtr<Group> findOrCreateDefaultGroup(FixtureModelKey key);

// Adds fixtures of one model to the model's default group, creating the
// group when there is none; finish() (or the destructor) collects the
// programming that the group's change calls for. An invalid key binds no
// group: the fixtures join none.
class DefaultGroupAdder
{
public:
    DefaultGroupAdder(FixtureModelKey key, PendingRebuild &pending);
    ~DefaultGroupAdder() noexcept(false);
    DefaultGroupAdder(const DefaultGroupAdder &) = delete;
    DefaultGroupAdder &operator=(const DefaultGroupAdder &) = delete;

    // Appends the fixture's key to the group and returns it.
    FixOrGroupKey addFixture(Archive::ObjectId fixture);
    // The undo record of the bound group, with nothing removed.
    GroupRemovalUndo makeRemovalUndo() const;
    qint32 groupId() const { return m_groupId; }
    void finish();

private:
    void bindToModel(FixtureModelKey key);

    PendingRebuild &m_pending;
    qint32 m_groupId = -1;
    Archive::ObjectPtr<Group> m_group;
    bool m_finished = false;
    int m_uncaught = 0;
};

FixOrGroupKey addFixtureToDefaultGroup(const Fixture &fixture, PendingRebuild &pending);
// The programming of the group and of group 1.
void collectGroupRebuild(quint32 groupId, PendingRebuild &pending);

} // namespace VastelOperations
