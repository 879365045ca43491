/*
 * Creates groups and keeps one default group per fixture model, found again through the key
 * registered in UsageTracker. findOrCreateDefaultGroup reuses the registered group or builds one
 * under group 1, and DefaultGroupAdder holds it open while fixtures are appended. Finishing the
 * adder drops that handle and collects the timeline elements that use the group or group 1 into
 * the caller's PendingRebuild.
 */
#include "lx_gui/operations/default_groups.h"

#include "lx_engine/programming/target_keys.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QObject>

#include <exception>

namespace VastelOperations {

namespace {

constexpr quint32 defaultGroupsParent = 1;

} // namespace

Archive::ObjectId createGroup(quint32 parentId, quint32 userNumber)
{
    auto *group = new Group;
    Archive::ObjectPtr<Archive::ObjectBase> handle(group, 0, 0);
    // Under group 1 the userNumber argument is ignored and nothing is claimed. Elsewhere the
    // number is claimed or allocated before the group has an id, hence INVALID_OBJECT as its
    // owner.
    if (parentId != defaultGroupsParent) {
        if (userNumber != 0)
            UsageTracker::claimUserNumber(Group::ARRAY_ID, userNumber, true, Archive::INVALID_OBJECT, 0);
        else
            userNumber = UsageTracker::allocateUserNumber(Group::ARRAY_ID, Archive::INVALID_OBJECT, 0);
        group->id.setNumber(userNumber);
    }
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    Archive::addObject(Group::ARRAY_ID, id, handle, 0);
    // The member key is built from the new id, so the group has to be in the archive before the
    // parent can list it.
    if (const auto parent = Archive::editObject<Group>(parentId, 0)) {
        parent->insertMember(groupKey(id).value, -1);
        // The usage index lists the members of user groups only.
        if (Group::withoutModel(parentId, parent.get()))
            UsageTracker::addReference(Group::ARRAY_ID, id, Group::ARRAY_ID, parentId, 0);
    }
    return id;
}

Archive::ObjectPtr<Group> createDefaultGroup(FixtureModelKey key)
{
    const Archive::ObjectId id = createGroup(defaultGroupsParent, 0);
    const auto group = Archive::editObject<Group>(id, 0);
    group->modelKey = key;
    // This registration is what findOrCreateDefaultGroup looks up; without it the next fixture of
    // the model would get a second default group.
    UsageTracker::addGroupKey(key.word(), id, 0);
    const Archive::ObjectId modelId = UsageTracker::fixtureModelForKey(key.word(), 0);
    if (const auto model = Archive::getLatestObject<FixtureModel>(modelId, 0)) {
        QString name = QObject::tr("All %1").arg(model->spec.name);
        if (model->spec.legacy)
            name += QObject::tr(" (Legacy)");
        group->id.setName(name);
    }
    return group;
}

Archive::ObjectPtr<Group> findOrCreateDefaultGroup(FixtureModelKey key)
{
    const Archive::ObjectId id = UsageTracker::groupForKey(key.word(), 0);
    // A registration whose group is gone makes a new group.
    if (id != Archive::INVALID_OBJECT && Archive::getLatestObject<Group>(id, 0))
        return Archive::editObject<Group>(id, 0);
    return createDefaultGroup(key);
}

DefaultGroupAdder::DefaultGroupAdder(FixtureModelKey key, PendingRebuild &pending)
    : m_pending(pending), m_uncaught(std::uncaught_exceptions())
{
    bindToModel(key);
}

// finish() can throw while collecting, so the destructor must be allowed to let exceptions out.
// Comparing with the count saved at construction, rather than with zero, keeps this right for an
// adder created while another exception is already unwinding.
DefaultGroupAdder::~DefaultGroupAdder() noexcept(false)
{
    // While an exception unwinds the caller's edit is abandoned anyway.
    if (std::uncaught_exceptions() == m_uncaught)
        finish();
}

void DefaultGroupAdder::bindToModel(FixtureModelKey key)
{
    // Without a valid key m_groupId stays -1, and addFixture then just works out keys.
    if (!key.isValid())
        return;
    m_group = findOrCreateDefaultGroup(key);
    if (m_group)
        m_groupId = qint32(m_group->objectId());
}

FixOrGroupKey DefaultGroupAdder::addFixture(Archive::ObjectId fixtureId)
{
    const auto fixture = Archive::editObject<Fixture>(fixtureId, 0);
    // A fixture that can't be opened still gets a key, built from its id cut to 16 bits.
    const FixOrGroupKey key = fixture ? fixture->fixOrGroupKey() : FixOrGroupKey(1, quint16(fixtureId));
    if (m_group)
        m_group->insertMember(key.value, -1);
    return key;
}

GroupRemovalUndo DefaultGroupAdder::makeRemovalUndo() const
{
    // Relies on m_groupId alone, so it still works after finish() has dropped the group handle.
    GroupRemovalUndo undo;
    undo.groupId = m_groupId;
    return undo;
}

void DefaultGroupAdder::finish()
{
    if (m_finished)
        return;
    // Set before collecting, so that the destructor does not repeat the work after an explicit
    // call, even one that threw. Fixtures must be added before this point, because addFixture no
    // longer has a group afterwards.
    m_finished = true;
    m_group = Archive::ObjectPtr<Group>();
    if (m_groupId >= 0)
        collectGroupRebuild(quint32(m_groupId), m_pending);
}

FixOrGroupKey addFixtureToDefaultGroup(const Fixture &fixture, PendingRebuild &pending)
{
    const auto model = Archive::getLatestObject<FixtureModel>(fixture.fixtureModelId(), 0);
    // The adder is a local, so its destructor finishes the group on return, after the key has been
    // worked out.
    DefaultGroupAdder adder(model ? model->spec.key : FixtureModelKey(), pending);
    return adder.addFixture(fixture.objectId());
}

void collectGroupRebuild(quint32 groupId, PendingRebuild &pending)
{
    collectTimelineElementsUsing(groupKey(groupId), pending, false);
    // Default groups are members of group 1, so a change in one also changes what group 1 covers.
    collectTimelineElementsUsing(groupKey(defaultGroupsParent), pending, false);
}

} // namespace VastelOperations
