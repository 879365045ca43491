/*
 * Removes fixtures and instances together with their traces in scenes, groups, timelines, custom
 * properties and usage records. removeFixtures drives the work: scenes first, then instances, then
 * each fixture with its elements, and last the model groups left empty. Each step stores what it
 * took in the FixtureRemovalUndo record, and undo() puts it back in an order where objects exist
 * before anything refers to them. Affected timeline rows gather in the PendingRebuild passed
 * through all steps.
 */
#include "lx_gui/operations/fixture_removal.h"

#include "lx_engine/programming/target_keys.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_objects/custom_properties.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

namespace VastelOperations {

namespace {

constexpr Archive::ArrayId removalOpsFixtureArray = Fixture::ARRAY_ID;
constexpr Archive::ArrayId removalOpsModelArray = 34;
// GUI feature 5 counts the DALI fixtures.
constexpr qint32 removalOpsDaliFeature = 5;

Archive::ObjectPtr<CustomProperties> removalOpsEditProperties()
{
    // The result can be empty, so both users test it before touching the properties.
    return Archive::ObjectPtr<CustomProperties>(Archive::editObject(0, CustomProperties::OBJECT_ID, 0));
}

bool removalOpsIsDali(const Fixture &fixture)
{
    // The value 255 stands for a fixture that is not DALI.
    return fixture.daliColourKind() != 255;
}

template <class T> Archive::ObjectPtr<Archive::ObjectBase> removalOpsBase(const Archive::ObjectPtr<T> &object)
{
    return Archive::ObjectPtr<Archive::ObjectBase>(object);
}

} // namespace

Archive::ObjectPtr<Fixture> removeFixture(Archive::ObjectId fixtureId, const RemovalCallback &callback)
{
    // The latest view: the same transaction may have edited the fixture.
    const auto fixture = Archive::getLatestObject<Fixture>(fixtureId, 0);
    // No usage record has been touched yet, so an unknown id changes nothing and the callback is
    // not run.
    if (!fixture)
        return fixture;
    Archive::removeObject(removalOpsFixtureArray, removalOpsBase(fixture), 0);
    // The number, feature use and model reference given up here are the ones restoreFixture takes
    // again. A change to one side needs the same change on the other, or the counts drift with
    // each undo.
    UsageTracker::releaseUserNumber(removalOpsFixtureArray, fixture->userObjectId().number(), fixtureId, 0);
    if (removalOpsIsDali(*fixture))
        UsageTracker::removeGuiFeatureUse(removalOpsDaliFeature, 0);
    UsageTracker::removeReference(removalOpsModelArray, fixture->fixtureModelId(), removalOpsFixtureArray, fixtureId,
                                  0);
    // Called once the fixture is out of the archive and its usage records are updated. An empty
    // callback is allowed.
    if (callback)
        callback(fixtureId);
    return fixture;
}

Archive::ObjectPtr<FixtureInstance> removeFixtureInstance(Archive::ObjectId instanceId)
{
    const auto instance = Archive::getLatestObject<FixtureInstance>(instanceId, 0);
    if (!instance)
        return instance;
    Archive::removeObject(FixtureInstance::ARRAY_ID, removalOpsBase(instance), 0);
    UsageTracker::removeFixtureInstance(*instance, 0);
    return instance;
}

void restoreFixture(const Archive::ObjectPtr<Fixture> &fixture)
{
    if (!fixture)
        return;
    Archive::restoreObject(removalOpsFixtureArray, removalOpsBase(fixture), Archive::INVALID_OBJECT, 0);
    const Archive::ObjectId id = fixture->objectId();
    // The fixture must be back in the archive first; these calls then reverse the bookkeeping of
    // removeFixture.
    UsageTracker::claimUserNumber(removalOpsFixtureArray, fixture->userObjectId().number(), false, id, 0);
    UsageTracker::addReference(removalOpsModelArray, fixture->fixtureModelId(), removalOpsFixtureArray, id, 0);
    if (removalOpsIsDali(*fixture))
        UsageTracker::addGuiFeatureUse(removalOpsDaliFeature, 0);
}

void removeFixtureInstances(const bitvector &instances, FixtureRemovalUndo &record)
{
    for (auto id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
        auto instance = removeFixtureInstance(Archive::ObjectId(id));
        // Ids without an instance are not recorded, so undo() meets no empty handles.
        if (instance)
            record.removedInstances.push_back(std::move(instance));
    }
}

void removeFixtureWithReferences(FixtureRemovalUndo &record, Archive::ObjectId fixtureId, RemovalCallback callback,
                                 PendingRebuild &pending)
{
    // The returned handle keeps the fixture readable, and the steps below take its keys, elements
    // and model from it.
    const auto fixture = removeFixture(fixtureId, callback);
    if (!fixture)
        return;
    record.removedFixtures.push_back(fixture);
    // A DALI fixture can also be a group member under keys built from its id and a patch group
    // number. These keys are taken out of groups only, not out of timelines.
    if (removalOpsIsDali(*fixture)) {
        for (const qint32 number : fixture->patchGroupIds(0))
            removeKeyFromGroups(modelTargetKey(fixtureId, number), record.memberships, pending);
    }
    // Noted for removeEmptiedModelGroups, which finds the model's group by this key. Fixtures of
    // one model add a single entry.
    if (const auto model = Archive::getLatestObject<FixtureModel>(fixture->fixtureModelId(), 0))
        record.modelKeys.insert(model->spec.key.word());
    record.removedFixtureIds.setBit(fixtureId, true);

    const FixOrGroupKey ownKey = fixture->fixOrGroupKey();
    removeTargetFromTimelines(ownKey, record.timelineTargets, pending);
    removeKeyFromGroups(ownKey, record.memberships, pending);

    for (const quint32 elementId : fixture->elementIds()) {
        // An element id without an object is skipped together with its key.
        const auto element = Archive::getLatestObject<FixtureElement>(elementId, 0);
        if (!element)
            continue;
        Archive::removeObject(FixtureElement::ARRAY_ID, removalOpsBase(element), 0);
        record.removedElements.push_back(element);
        // Elements are targets in their own right, so each key has to leave timelines and groups
        // just as the fixture's own key did.
        const FixOrGroupKey key = fixtureElementKey(fixtureId, elementId);
        removeTargetFromTimelines(key, record.timelineTargets, pending);
        removeKeyFromGroups(key, record.memberships, pending);
    }

    if (const auto properties = removalOpsEditProperties()) {
        // takeValues hands the values over to the record, from where undo() adds them again under
        // the same fixture id.
        QMap<QString, QString> values = properties->takeValues(removalOpsFixtureArray, fixtureId);
        record.customProperties.emplace(fixtureId, std::move(values));
    }
}

void removeFixtures(FixtureRemovalUndo &record, const bitvector &fixtures, const bitvector &instances,
                    const RemovalCallback &callback, PendingRebuild &pending)
{
    // With nothing selected, neither the project nor the record is touched.
    if (fixtures.find_first() == bitvector::npos && instances.find_first() == bitvector::npos)
        return;
    // Scenes are cleaned while the fixtures are still in the archive.
    record.scenes.removeFixtures(fixtures, pending);
    removeFixtureInstances(instances, record);
    for (auto id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id))
        removeFixtureWithReferences(record, Archive::ObjectId(id), callback, pending);
    // Waits for the last fixture, because a group may empty only then: with two fixtures of one
    // model, it still has a member after the first is gone.
    record.removeEmptiedModelGroups(pending);
}

void FixtureRemovalUndo::removeEmptiedModelGroups(PendingRebuild &pending)
{
    if (modelKeys.empty())
        return;
    // A set, so that a group is removed once even if several keys lead to it.
    std::set<quint32> emptied;
    for (const quint32 key : modelKeys) {
        const Archive::ObjectId groupId = UsageTracker::groupForKey(key, 0);
        if (groupId == Archive::INVALID_OBJECT)
            continue;
        // The latest view already lacks the members removed earlier in this transaction; an older
        // view would still show them.
        const auto group = Archive::getLatestObject<Group>(groupId, 0);
        if (group && group->members.isEmpty())
            emptied.insert(groupId);
    }
    if (emptied.empty())
        return;
    // This replaces the contents of removedGroups. The groups' timeline targets go into the same
    // timelineTargets as those of fixtures and elements.
    recordRemovedGroups(emptied, removedGroups);
    removeRecordedGroups(removedGroups, timelineTargets, pending);
}

void FixtureRemovalUndo::undo(PendingRebuild &pending)
{
    // Models return before the fixtures whose references point at them.
    restoreFixtureModels(removedModels);
    // No timeline record is passed, because the group targets share timelineTargets and are
    // restored below, once fixtures and elements exist too.
    restoreRemovedGroups(removedGroups, nullptr, pending);
    for (const auto &fixture : removedFixtures)
        restoreFixture(fixture);
    for (const auto &element : removedElements)
        Archive::restoreObject(FixtureElement::ARRAY_ID, removalOpsBase(element), Archive::INVALID_OBJECT, 0);
    for (const auto &instance : removedInstances) {
        Archive::restoreObject(FixtureInstance::ARRAY_ID, removalOpsBase(instance), Archive::INVALID_OBJECT, 0);
        UsageTracker::addFixtureInstance(*instance, 0);
    }
    restoreTargetInTimelines(timelineTargets, pending);
    // Needs the groups back first: a model group was removed empty and gets its members here, and
    // a group that cannot be found is skipped.
    restoreGroupMemberships(memberships, pending);
    scenes.restore(pending);
    if (customProperties.empty())
        return;
    const auto properties = removalOpsEditProperties();
    if (!properties)
        return;
    for (const auto &entry : customProperties)
        properties->addProperties(removalOpsFixtureArray, entry.first, entry.second);
}

void FixtureRemovalUndo::clear()
{
    // undo() leaves most lists filled, so a record must be cleared before it takes another
    // removal. Otherwise the next undo would restore the earlier objects again.
    scenes.clear();
    removedFixtures.clear();
    removedElements.clear();
    removedInstances.clear();
    customProperties.clear();
    modelKeys.clear();
    removedModels = RemovedFixtureModels();
    memberships.clear();
    removedGroups.clear();
    timelineTargets.clear();
    removedFixtureIds.reset();
}

} // namespace VastelOperations
