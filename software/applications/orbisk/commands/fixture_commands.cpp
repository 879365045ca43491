/*
 * Carries out five edits on fixtures and their placements: changing the type, combining, copying,
 * reassigning and deleting. In each command canExecute checks the request and mostly stores the
 * ids and sets that the edit needs, so it has to run before the first redo. beforeEdit then waits
 * for running builds, the first redo changes the objects, and later steps replay m_undo. Rebuild
 * work is gathered in m_pending along the way and is queued in afterEdit, once the objects are in
 * their new state.
 */
#include "orbisk/commands/fixture_commands.h"

#include "orbisk/commands/operations/patch_operations.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/operations/default_groups.h"
#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/operations/fixture_removal.h"
#include "lx_gui/operations/group_cleanup.h"
#include "lx_gui/operations/scene_cleanup.h"
#include "lx_gui/operations/universe_operations.h"

#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/appengine/object_lookups.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/group.h"
#include "lx_objects/programming/look.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"

namespace {

constexpr quint32 fixtureCommandsFixtureArray = Fixture::ARRAY_ID;
constexpr quint32 fixtureCommandsElementArray = FixtureElement::ARRAY_ID;
constexpr quint32 fixtureCommandsInstanceArray = FixtureInstance::ARRAY_ID;
// Array id under which the usage tracker keeps the references from fixtures to their models; the
// type change moves such a reference by hand.
constexpr quint32 fixtureCommandsModelArray = 34;
// The default groups of the models are members of group 1.
constexpr quint32 fixtureCommandsAllFixtures = 1;
constexpr quint32 fixtureCommandsDaliClass = FixtureModel::Dali;

bitvector fixtureCommandsFixtures()
{
    return bitvector(ObjectLookups::FixtureBits);
}

bitvector fixtureCommandsInstances()
{
    return bitvector(ObjectLookups::InstanceBits);
}

bitvector fixtureCommandsSpaces()
{
    return bitvector(ObjectLookups::SpaceBits);
}

// The set comes in by value, so the caller's set stays as it was and the changed copy is returned.
bitvector fixtureCommandsOne(bitvector bits, quint32 id)
{
    bits.setBit(id, false);
    return bits;
}

bool fixtureCommandsAny(const bitvector &bits)
{
    return bits.find_first() != bitvector::npos;
}

// Adds up the channel counts of the model's patch groups. A negative count adds nothing: groups of
// 3, -1 and 2 give 5.
quint32 fixtureCommandsChannels(const FixtureModel &model)
{
    quint32 total = 0;
    for (const auto &point : model.patchGroups())
        total += quint32(std::max(0, point.second));
    return total;
}

// The space that the kind-22 key and the samplers follow, with its ancestors.
void fixtureCommandsSpaceChanged(quint32 space, VastelOperations::PendingRebuild &pending)
{
    // A fixture without a space yields INVALID_OBJECT, and an id at or past SpaceBits has no bit
    // in the set. Both leave pending untouched.
    if (space == Archive::INVALID_OBJECT || space >= ObjectLookups::SpaceBits)
        return;
    FixtureSamplers::updateSpacesAndAncestors(fixtureCommandsOne(fixtureCommandsSpaces(), space), pending);
    VastelOperations::collectSpaceRebuild(space, pending);
}

// Serves fixtures that lose their last placement but stay in the project because they are patched:
// the scene cleanup runs for them, while the fixture objects are not deleted.
void fixtureCommandsRemoveReferences(const bitvector &fixtures, VastelOperations::PendingRebuild &pending)
{
    // The record is not needed: later runs replay the objects.
    VastelOperations::SceneCleanupUndo record;
    record.removeFixtures(fixtures, pending);
}

void fixtureCommandsDelete(const bitvector &fixtures, const bitvector &instances,
                           VastelOperations::PendingRebuild &pending)
{
    // Dropped on return, as the commands go back through their own EditUndoData and not through
    // this record.
    VastelOperations::FixtureRemovalUndo record;
    VastelOperations::removeFixtures(record, fixtures, instances, nullptr, pending);
}

} // namespace

// ---------------------------------------------------------------------------

ChangeFixtureTypeCommand::ChangeFixtureTypeCommand(quint32 fixtureId, FixtureModelKey newKey, LumekAppEngine *engine)
    : LumekUndoCommand(tr("Change Fixture Type"), engine), m_fixtureId(fixtureId), m_newKey(newKey)
{}

ChangeFixtureTypeCommand::~ChangeFixtureTypeCommand() = default;

// Looks up both models and stores what firstRedo needs. It refuses an unknown key, the model the
// fixture already has, and a model with another number of elements, so a fixture of 4 elements
// cannot become one of 3.
bool ChangeFixtureTypeCommand::canExecute()
{
    const auto fixture = Archive::getObject<Fixture>(m_fixtureId, 0);
    if (!fixture)
        return false;
    const Archive::ObjectId newModelId = UsageTracker::fixtureModelForKey(m_newKey.word(), 0);
    const Archive::ObjectId oldModelId = fixture->fixtureModelId();
    if (newModelId == oldModelId || newModelId == Archive::INVALID_OBJECT)
        return false;
    const auto oldModel = Archive::getObject<FixtureModel>(oldModelId, 0);
    const auto newModel = Archive::getObject<FixtureModel>(newModelId, 0);
    if (!oldModel || !newModel || oldModel->elements.size() != newModel->elements.size())
        return false;
    // The two sides differ when exactly one model is of the Dali class. Dali to Dali and other to
    // other pass; a change across that border is refused.
    if ((oldModel->spec.modelClass == fixtureCommandsDaliClass) !=
        (newModel->spec.modelClass == fixtureCommandsDaliClass))
        return false;
    // The old group that this change may empty frees its place only when the
    // edit is saved, so the new group needs room of its own.
    const bool hasGroup = UsageTracker::groupForKey(m_newKey.word(), 0) != Archive::INVALID_OBJECT;
    if (!hasGroup && !confirmGroupCapacity(1, true))
        return false;
    // The old key and channel total are kept here because firstRedo needs them after the fixture
    // has already been switched to the new model.
    m_oldKey = oldModel->spec.key;
    m_oldModelId = qint32(oldModelId);
    m_newModelId = qint32(newModelId);
    m_oldChannels = fixtureCommandsChannels(*oldModel);
    m_newChannels = fixtureCommandsChannels(*newModel);
    return true;
}

// Switches the model first and then brings along what depends on it: patches, default group, usage
// references, the size and shape of the placements, scenes and samplers. The steps after the
// switch work with a fixture that already has its new model.
void ChangeFixtureTypeCommand::firstRedo()
{
    const auto fixture = Archive::editObject<Fixture>(m_fixtureId, 0);
    if (!fixture)
        return;
    fixture->changeFixtureModel(quint32(m_newModelId), 0);

    // With equal channel totals the patches stay as they are. Otherwise they are all removed, and
    // only a smaller fixture is patched again: going from 6 channels to 4 rebuilds the patch from
    // the old records, going from 4 to 6 leaves the fixture unpatched.
    if (m_oldChannels != m_newChannels) {
        // Taken before the removal, since the repatch below is worked out from these records.
        const PatchRecordContainer records = patchCache().records().subsetOfFixture(m_fixtureId);
        VastelOperations::SavedChannelBytes bytes;
        VastelOperations::removePatchesWithUsers(records, &bytes, m_pending);
        if (m_newChannels < m_oldChannels) {
            const PatchRecordContainer repatched = LumekOperations::repatchFixtureFromRecords(records, m_fixtureId);
            VastelOperations::restorePatchesWithUsers(repatched, nullptr, m_pending);
        }
    }

    const FixOrGroupKey key = fixture->fixOrGroupKey();
    const Archive::ObjectId oldGroupId = UsageTracker::groupForKey(m_oldKey.word(), 0);
    if (const auto oldGroup = Archive::editObject<Group>(oldGroupId, 0)) {
        // A negative result means that the fixture was not a member, so the group has not changed
        // and needs no rebuild.
        if (oldGroup->removeMember(key.value) >= 0)
            VastelOperations::collectGroupRebuild(oldGroupId, m_pending);
        // A default group without members is removed together with its membership of group 1. This
        // comes before the fixture joins the group of its new model.
        if (oldGroup->members.isEmpty()) {
            VastelOperations::GroupRemovalUndo removal;
            VastelOperations::removeGroup(removal, oldGroupId, fixtureCommandsAllFixtures);
        }
    }
    VastelOperations::addFixtureToDefaultGroup(*fixture, m_pending);

    // The usage tracker must follow the switch: the fixture stops counting as a user of the old
    // model and starts counting as one of the new. Leaving out either call would make its answers
    // about the two models wrong.
    UsageTracker::removeReference(fixtureCommandsModelArray, quint32(m_oldModelId), fixtureCommandsFixtureArray,
                                  m_fixtureId, 0);
    UsageTracker::addReference(fixtureCommandsModelArray, quint32(m_newModelId), fixtureCommandsFixtureArray,
                               m_fixtureId, 0);

    if (const auto model = Archive::getLatestObject<FixtureModel>(quint32(m_newModelId), 0)) {
        // Placements carry their own width, height and shape, so each one of this fixture has to
        // take over the values of the new model. Those that already match are not opened for
        // editing.
        bitvector instances = fixtureCommandsInstances();
        UsageTracker::collectFixtureInstances(m_fixtureId, instances, 0);
        for (auto id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
            const auto current = Archive::getLatestObject<FixtureInstance>(quint32(id), 0);
            if (!current || (current->width == model->spec.elementWidth &&
                             current->height == model->spec.elementHeight && current->shape == model->spec.shape))
                continue;
            const auto instance = Archive::editObject<FixtureInstance>(quint32(id), 0);
            instance->width = model->spec.elementWidth;
            instance->height = model->spec.elementHeight;
            instance->shape = quint8(model->spec.shape);
        }
    }

    // The former looks are only needed to make the call; undo brings the scenes back from the
    // recorded objects.
    std::map<Archive::ObjectId, Look> former;
    VastelOperations::renormaliseStaticScenes(former, m_pending);
    fixtureCommandsSpaceChanged(UsageTracker::spaceOfFixture(m_fixtureId, 0), m_pending);
}

void ChangeFixtureTypeCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void ChangeFixtureTypeCommand::doRedo()
{
    // The lambda is the first run. In this command nothing else clears or fills m_pending, so an
    // undo or a later redo hands the rebuilds gathered then to afterEdit again.
    recordOrReplay(m_undo, [this] {
        m_pending.clear();
        firstRedo();
    });
}

void ChangeFixtureTypeCommand::doUndo()
{
    // An undo can only replay, so there is no first run to pass.
    recordOrReplay(m_undo, {});
}

void ChangeFixtureTypeCommand::afterEdit()
{
    LumekUndoCommand::afterEdit();
    queueBuilds(m_pending);
}

// ---------------------------------------------------------------------------

CombineFixtureInstancesCommand::CombineFixtureInstancesCommand(const bitvector &instances, quint32 targetFixture,
                                                               LumekAppEngine *engine)
    : LumekUndoCommand(tr("Combine Fixture Instances"), engine), m_instances(instances),
      m_selectedInstances(fixtureCommandsInstances()), m_target(targetFixture),
      m_targetSpace(UsageTracker::spaceOfFixture(targetFixture, 0)), m_deleted(fixtureCommandsFixtures()),
      m_kept(fixtureCommandsFixtures())
{
    // Brings the caller's set to the size of the other instance sets, whatever size it arrived
    // with.
    m_instances.resize(ObjectLookups::InstanceBits);
}

CombineFixtureInstancesCommand::~CombineFixtureInstancesCommand() = default;

// Sorts the fixtures that would lose their last placement into m_deleted and m_kept. If fixture 7
// has instances 20 and 21 and both are moved to fixture 3, it lands in one of the sets; if only 20
// is moved, it is in neither. An instance that is missing or lies outside the target's space
// refuses the whole command.
bool CombineFixtureInstancesCommand::canExecute()
{
    const bitvector losing = fullySelectedFixtures(m_instances, 0);
    // Both sets start empty, so a second call does not add to the answer of the first.
    m_deleted.reset();
    m_kept.reset();
    for (auto id = m_instances.find_first(); id != bitvector::npos; id = m_instances.find_next(id)) {
        const auto instance = Archive::getObject<FixtureInstance>(quint32(id), 0);
        if (!instance || instance->location.spaceId != m_targetSpace)
            return false;
        const quint32 fixture = instance->fixture;
        // The target is passed over even when all its own instances are selected, as it gets them
        // back and must not be deleted.
        if (fixture == m_target || fixture >= losing.size() || !losing.test(fixture))
            continue;
        // A patched fixture survives without placements, so its patch is not lost; an unpatched
        // one has nothing left to stay for.
        if (patchCache().isFixturePatched(fixture))
            m_kept.setBit(fixture, false);
        else
            m_deleted.setBit(fixture, false);
    }
    return true;
}

void CombineFixtureInstancesCommand::beforeEdit()
{
    LumekUndoCommand::beforeEdit();
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    SelectionManager *selection = selectionManager();
    if (!selection)
        return;
    SelectionManager::Lock lock(*selection);
    // Has to be read before the removal below, after which none of these instances would be
    // selected and afterEdit would have nothing to bring back.
    m_selectedInstances = selectedPart(fixtureCommandsInstanceArray, m_instances);
    selection->select(fixtureCommandsInstanceArray, m_instances, SelectionManager::Remove);
    if (state() != Redone)
        selection->select(fixtureCommandsFixtureArray, m_deleted, SelectionManager::Remove);
}

void CombineFixtureInstancesCommand::refreshTargetSpace()
{
    if (m_targetSpace < ObjectLookups::SpaceBits)
        FixtureSamplers::updateSpace(m_targetSpace, m_pending);
}

void CombineFixtureInstancesCommand::doRedo()
{
    if (state() == New) {
        m_pending.clear();
        // The instances move first, so the fixtures deleted below no longer own them. That is why
        // the deletion is given an empty instance set: the placements live on under the target.
        for (auto id = m_instances.find_first(); id != bitvector::npos; id = m_instances.find_next(id))
            LumekOperations::moveInstanceToFixture(m_target, quint32(id));
        VastelOperations::collectSpaceRebuild(m_targetSpace, m_pending);
        if (fixtureCommandsAny(m_deleted))
            fixtureCommandsDelete(m_deleted, fixtureCommandsInstances(), m_pending);
        if (fixtureCommandsAny(m_kept))
            fixtureCommandsRemoveReferences(m_kept, m_pending);
    } else {
        replayUndoData(m_undo);
    }
    // The samplers are refreshed on a first run and on a replay alike. keepUndoData comes last and
    // leaves m_undo ready for the step in the other direction.
    refreshTargetSpace();
    keepUndoData(m_undo);
}

void CombineFixtureInstancesCommand::doUndo()
{
    replayUndoData(m_undo);
    refreshTargetSpace();
    keepUndoData(m_undo);
}

void CombineFixtureInstancesCommand::afterEdit()
{
    LumekUndoCommand::afterEdit();
    // The moved instances keep their ids, so one saved set serves after redo and undo.
    select(fixtureCommandsInstanceArray, m_selectedInstances, SelectionManager::Replace);
    queueBuilds(m_pending);
}

// ---------------------------------------------------------------------------

SpacePointMapping::~SpacePointMapping() = default;

CopyFixtureInstanceCommand::CopyFixtureInstanceCommand(const bitvector &instances, quint32 targetSpace,
                                                       const QPointF &offset, LumekAppEngine *engine,
                                                       const SpacePointMapping *mapping)
    : LumekUndoCommand(tr("Copy Fixtures"), engine), m_instances(instances), m_targetSpace(targetSpace),
      m_offset(offset), m_mapping(mapping)
{
    m_instances.resize(ObjectLookups::InstanceBits);
}

CopyFixtureInstanceCommand::~CopyFixtureInstanceCommand() = default;

// Asks for room in three arrays, because copying placements also copies their fixtures and
// elements. Five instances that belong to two fixtures with three elements each need 5 instances,
// 2 fixtures and 6 elements.
bool CopyFixtureInstanceCommand::canExecute()
{
    if (!confirmCapacity(fixtureCommandsInstanceArray, m_instances.count()))
        return false;
    const bitvector fixtures = fixturesOfFixtureInstances(m_instances, 0);
    if (!confirmCapacity(fixtureCommandsFixtureArray, fixtures.count()))
        return false;
    quint64 elements = 0;
    for (auto id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id)) {
        if (const auto fixture = Archive::getObject<Fixture>(quint32(id), 0))
            elements += quint64(fixture->elementIds().size());
    }
    return confirmCapacity(fixtureCommandsElementArray, elements);
}

// Without a mapping the offset is simply added: (5, 5) moved by (10, 0) becomes (15, 5). With one,
// the point goes from its own space to the plan, is moved there, and then goes into the frame of
// the target space, so the offset is always in plan units.
QPointF CopyFixtureInstanceCommand::mapped(quint32 fromSpace, const QPointF &point) const
{
    if (!m_mapping)
        return point + m_offset;
    return m_mapping->fromPlan(m_targetSpace, m_mapping->toPlan(fromSpace, point) + m_offset);
}

// Copies each fixture once and then each instance, attaching it to the copy of its own fixture.
// Two instances of one fixture therefore share one new fixture. At the end m_instances holds the
// copies instead of the sources.
void CopyFixtureInstanceCommand::firstRedo()
{
    const bitvector fixtures = fixturesOfFixtureInstances(m_instances, 0);
    std::map<quint32, quint32> copies;
    for (auto id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id)) {
        const auto fixture = Archive::getLatestObject<Fixture>(quint32(id), 0);
        if (!fixture)
            continue;
        VastelOperations::FixtureTemplate copy;
        VastelOperations::fixtureTemplateOf(copy, *fixture);
        const quint32 number = UsageTracker::nextFreeUserNumber(
            fixtureCommandsFixtureArray, fixture->userObjectId().number(), true, Archive::INVALID_OBJECT, 0);
        // A copy without a number would be a fixture nobody can address.
        if (number == 0)
            continue;
        copy.userNumber = qint32(number);
        const Archive::ObjectId created = VastelOperations::createFixture(copy);
        if (const auto made = Archive::getLatestObject<Fixture>(created, 0))
            VastelOperations::addFixtureToDefaultGroup(*made, m_pending);
        // Links source to copy for the second loop. A fixture skipped above has no entry, and its
        // instances are skipped there too.
        copies[quint32(id)] = created;
    }

    // The source ids are set aside because m_instances is emptied and refilled with the ids of the
    // copies.
    const bitvector old = m_instances;
    m_instances.reset();
    for (auto id = old.find_first(); id != bitvector::npos; id = old.find_next(id)) {
        const auto instance = Archive::getLatestObject<FixtureInstance>(quint32(id), 0);
        if (!instance)
            continue;
        const auto copy = copies.find(instance->fixture);
        if (copy == copies.end())
            continue;
        VastelOperations::FixtureInstanceTemplate instanceTemplate;
        VastelOperations::instanceTemplateOf(instanceTemplate, *instance);
        // The template comes from the source instance; only its space is replaced. The position is
        // mapped separately, from the source's space to the target's.
        instanceTemplate.spaceId = qint32(m_targetSpace);
        const QPointF position = mapped(instance->location.spaceId, instance->location.position);
        const Archive::ObjectId created =
            VastelOperations::createFixtureInstance(copy->second, position, instanceTemplate);
        m_instances.setBit(created, false);
    }
    fixtureCommandsSpaceChanged(m_targetSpace, m_pending);
    // Later runs replay objects and never call mapped(), so the borrowed pointer is not held
    // beyond this point.
    m_mapping = nullptr;
}

void CopyFixtureInstanceCommand::beforeEdit()
{
    LumekUndoCommand::beforeEdit();
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    // By now m_instances names the copies, which an undo takes away again, so they leave the
    // selection before the edit.
    if (state() == Redone)
        select(fixtureCommandsInstanceArray, m_instances, SelectionManager::Remove);
}

void CopyFixtureInstanceCommand::doRedo()
{
    recordOrReplay(m_undo, [this] {
        m_pending.clear();
        firstRedo();
    });
}

void CopyFixtureInstanceCommand::doUndo()
{
    recordOrReplay(m_undo, {});
}

void CopyFixtureInstanceCommand::afterEdit()
{
    LumekUndoCommand::afterEdit();
    // Only the first run moves the selection to the copies; undo and later redos select nothing
    // here.
    if (state() == New)
        select(fixtureCommandsInstanceArray, m_instances, SelectionManager::Replace);
    queueBuilds(m_pending);
}

// ---------------------------------------------------------------------------

ReassignFixtureInstanceCommand::ReassignFixtureInstanceCommand(quint32 instanceId, FixtureModelKey key,
                                                               LumekAppEngine *engine)
    : LumekUndoCommand(tr("Reassign Fixture Instance"), engine), m_instance(instanceId), m_newFixture(true)
{
    m_template.key = key;
    const Archive::ObjectId model = UsageTracker::fixtureModelForKey(key.word(), 0);
    // -1 marks a key without a model in the project, which canExecute refuses.
    m_template.modelId = model == Archive::INVALID_OBJECT ? -1 : qint32(model);
    if (const auto instance = Archive::getObject<FixtureInstance>(instanceId, 0))
        m_instanceSpace = qint32(instance->location.spaceId);
}

ReassignFixtureInstanceCommand::ReassignFixtureInstanceCommand(quint32 instanceId, quint32 targetFixture,
                                                               LumekAppEngine *engine)
    : LumekUndoCommand(tr("Reassign Fixture Instance"), engine), m_instance(instanceId),
      m_target(qint32(targetFixture))
{
    if (const auto instance = Archive::getObject<FixtureInstance>(instanceId, 0))
        m_instanceSpace = qint32(instance->location.spaceId);
}

ReassignFixtureInstanceCommand::~ReassignFixtureInstanceCommand() = default;

// Checks the move and decides what becomes of the fixture the instance leaves. A new fixture needs
// a known model and free room; an existing one must differ from the current fixture and fit the
// instance's space.
bool ReassignFixtureInstanceCommand::canExecute()
{
    const auto instance = Archive::getObject<FixtureInstance>(m_instance, 0);
    if (!instance)
        return false;
    const quint32 current = instance->fixture;
    if (!m_newFixture && current == quint32(m_target))
        return false;

    m_deleted = m_kept = -1;
    // A count of 1 means that this instance is the last one, so its fixture ends up without a
    // placement: kept if patched, deleted if not. With two or more instances both members stay -1
    // and the old fixture is left alone.
    if (UsageTracker::instanceCountOfFixture(current, 0) == 1) {
        if (patchCache().isFixturePatched(current))
            m_kept = qint32(current);
        else
            m_deleted = qint32(current);
    }

    if (m_newFixture) {
        const auto model = m_template.modelId < 0 ? Archive::ObjectPtr<FixtureModel>()
                                                  : Archive::getObject<FixtureModel>(quint32(m_template.modelId), 0);
        if (!model)
            return false;
        // The fixture this command deletes frees its places only when the
        // edit is saved: the new one needs room of its own.
        if (!confirmCapacity(fixtureCommandsFixtureArray, 1) ||
            !confirmCapacity(fixtureCommandsElementArray, quint64(model->elements.size())))
            return false;
        if (UsageTracker::groupForKey(m_template.key.word(), 0) == Archive::INVALID_OBJECT &&
            !confirmGroupCapacity(1, true))
            return false;
    } else {
        // A target without a space accepts an instance from anywhere. Otherwise the spaces must
        // match: an instance in space 2 cannot join a fixture in space 4.
        const Archive::ObjectId targetSpace = UsageTracker::spaceOfFixture(quint32(m_target), 0);
        m_targetSpace = targetSpace == Archive::INVALID_OBJECT ? -1 : qint32(targetSpace);
        if (m_targetSpace != -1 && m_targetSpace != m_instanceSpace)
            return false;
    }
    return true;
}

void ReassignFixtureInstanceCommand::firstRedo()
{
    if (m_newFixture) {
        m_template.userNumber =
            UsageTracker::nextFreeUserNumber(fixtureCommandsFixtureArray, 0, true, Archive::INVALID_OBJECT, 0);
        const auto fixture = VastelOperations::newFixture(quint32(m_template.modelId));
        if (m_template.userNumber != 0)
            VastelOperations::setFixtureNumber(*fixture, m_template.userNumber, true);
        VastelOperations::addFixtureToDefaultGroup(*fixture, m_pending);
        // From here on targetFixture() returns the new fixture; before the first redo it returns
        // -1 for this kind of command.
        m_target = qint32(fixture->objectId());
    }
    LumekOperations::moveInstanceToFixture(quint32(m_target), m_instance);
    FixtureSamplers::updateInstanceSpaces(m_instance, m_pending);
    if (m_instanceSpace >= 0)
        VastelOperations::collectSpaceRebuild(quint32(m_instanceSpace), m_pending);
    // Comes after the move, when the old fixture no longer owns the instance. The empty instance
    // set keeps the deletion away from it. At most one of m_deleted and m_kept is set.
    if (m_deleted >= 0)
        fixtureCommandsDelete(fixtureCommandsOne(fixtureCommandsFixtures(), quint32(m_deleted)),
                              fixtureCommandsInstances(), m_pending);
    else if (m_kept >= 0)
        fixtureCommandsRemoveReferences(fixtureCommandsOne(fixtureCommandsFixtures(), quint32(m_kept)), m_pending);
}

void ReassignFixtureInstanceCommand::beforeEdit()
{
    LumekUndoCommand::beforeEdit();
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    // Must be read before the instance is taken out of the selection on the next line, as
    // afterEdit uses it to decide whether to add it back.
    m_wasSelected = isSelected(fixtureCommandsInstanceArray, m_instance);
    select(fixtureCommandsInstanceArray, fixtureCommandsOne(fixtureCommandsInstances(), m_instance),
           SelectionManager::Remove);
}

void ReassignFixtureInstanceCommand::doRedo()
{
    recordOrReplay(m_undo, [this] {
        m_pending.clear();
        firstRedo();
    });
}

void ReassignFixtureInstanceCommand::doUndo()
{
    recordOrReplay(m_undo, {});
}

void ReassignFixtureInstanceCommand::afterEdit()
{
    LumekUndoCommand::afterEdit();
    const bitvector instance = fixtureCommandsOne(fixtureCommandsInstances(), m_instance);
    // The first run makes the instance the whole selection. Later runs only put it back if it was
    // selected just before, and leave the rest of the selection alone.
    if (state() == New)
        select(fixtureCommandsInstanceArray, instance, SelectionManager::Replace);
    else if (m_wasSelected)
        select(fixtureCommandsInstanceArray, instance, SelectionManager::Add);
    queueBuilds(m_pending);
}

// ---------------------------------------------------------------------------

DeleteFixturesCommand::DeleteFixturesCommand(const bitvector &fixtures, LumekAppEngine *engine)
    : LumekUndoCommand(tr("Delete Fixtures"), engine), m_fixtures(fixtures), m_instances(fixtureCommandsInstances()),
      m_spaces(fixtureCommandsSpaces())
{
    m_fixtures.resize(ObjectLookups::FixtureBits);
}

DeleteFixturesCommand::~DeleteFixturesCommand() = default;

// Besides checking, this collects the instances and spaces of the fixtures and takes everything
// that will go out of the selection. An empty set is refused before any of that happens.
bool DeleteFixturesCommand::canExecute()
{
    if (!fixtureCommandsAny(m_fixtures))
        return false;
    m_instances.reset();
    UsageTracker::collectFixtureInstancesOfAll(m_fixtures, m_instances, 0);
    m_spaces.reset();
    // The spaces are noted while the fixtures still have their placements; run() needs them for
    // samplers and rebuilds after those are gone.
    for (auto id = m_fixtures.find_first(); id != bitvector::npos; id = m_fixtures.find_next(id)) {
        const Archive::ObjectId space = UsageTracker::spaceOfFixture(quint32(id), 0);
        if (space != Archive::INVALID_OBJECT)
            m_spaces.setBit(space, false);
    }
    if (SelectionManager *selection = selectionManager()) {
        // The elements go with their fixtures: a selected element of a
        // deleted fixture would leave the live editor editing nothing.
        bitvector elements(ObjectLookups::InstanceBits);
        for (auto id = m_fixtures.find_first(); id != bitvector::npos; id = m_fixtures.find_next(id)) {
            if (const auto fixture = Archive::getLatestObject<Fixture>(quint32(id), 0)) {
                for (const quint32 element : fixture->elementIds())
                    elements.setBit(element, true);
            }
        }
        SelectionManager::Lock lock(*selection);
        selection->select(fixtureCommandsFixtureArray, m_fixtures, SelectionManager::Remove);
        selection->select(fixtureCommandsElementArray, elements, SelectionManager::Remove);
        selection->select(fixtureCommandsInstanceArray, m_instances, SelectionManager::Remove);
    }
    return true;
}

// Serves redo and undo alike. The first run deletes; each later one applies m_undo, which
// keepUndoData then refills for the way back.
void DeleteFixturesCommand::run()
{
    if (state() == New) {
        m_firstPending.clear();
        // The patch records are read and removed while the fixtures still exist, ahead of their
        // deletion.
        const PatchRecordContainer records = patchCache().records().subsetOfFixtures(m_fixtures);
        VastelOperations::SavedChannelBytes bytes;
        VastelOperations::removePatchesWithUsers(records, &bytes, m_firstPending);
        fixtureCommandsDelete(m_fixtures, m_instances, m_firstPending);
        m_instances.reset();
        VastelOperations::collectSpaceRebuild(m_spaces, m_firstPending);
    } else {
        Archive::applyEditUndoData(m_undo, 0);
    }
    // afterEdit empties m_pending, so every run starts from a copy of the rebuilds gathered in the
    // first one and adds its own sampler updates. Without the copy, an undo would queue only the
    // latter.
    m_pending = m_firstPending;
    FixtureSamplers::updateSpacesAndAncestors(m_spaces, m_pending);
    keepUndoData(m_undo);
}

void DeleteFixturesCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void DeleteFixturesCommand::doRedo()
{
    run();
}

void DeleteFixturesCommand::doUndo()
{
    run();
}

void DeleteFixturesCommand::afterEdit()
{
    LumekUndoCommand::afterEdit();
    queueBuilds(m_pending);
    m_pending.clear();
}
