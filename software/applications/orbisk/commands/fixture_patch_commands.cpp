/*
 * Patches, repatches, unpatches and moves fixtures as undoable edits on sets of patch records.
 * canExecute() does more than test here: it works out the orphaned fixtures and, except when
 * unpatching, the records that are displaced, and the later steps rely on those results. A run
 * takes old records out into a byte buffer, deletes orphans and puts new records in, while undo
 * goes back through the saved data. Runs gather the affected builds in m_pending, which they clear
 * first and afterEdit() hands to queueBuilds().
 */
#include "orbisk/commands/fixture_patch_commands.h"

#include "orbisk/commands/operations/patch_operations.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/operations/default_groups.h"
#include "lx_gui/operations/group_cleanup.h"

#include "lx_engine/appengine/controller_patch_tally.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/group.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"

#include <algorithm>
#include <climits>

namespace {

constexpr quint32 patchCommandsFixtureArray = Fixture::ARRAY_ID;
constexpr quint32 patchCommandsFixtureBits = 2000;

bitvector patchCommandsFixtureSet()
{
    return bitvector(patchCommandsFixtureBits);
}

bool patchCommandsAny(const bitvector &bits)
{
    return bits.find_first() != bitvector::npos;
}

// The orphans go with the removal of the patch; their undo data is fresh on
// every run.
void patchCommandsDeleteOrphans(VastelOperations::FixtureRemovalUndo &removal, const bitvector &orphans,
                                VastelOperations::PendingRebuild &pending)
{
    // Cleared even when there are no orphans, because the commands' undo calls undo() on this data
    // without asking whether anything was removed. Leftovers from an earlier run would otherwise
    // be replayed.
    removal.clear();
    if (patchCommandsAny(orphans))
        VastelOperations::removeFixtures(removal, orphans, bitvector(4000), nullptr, pending);
}

} // namespace

// ---------------------------------------------------------------------------

CreateAndPatchFixturesCommand::CreateAndPatchFixturesCommand(FixtureModelKey key, quint64 count, quint32 universeId,
                                                             quint32 startAddress,
                                                             const PatchRecordContainer &displaced,
                                                             LumekAppEngine *engine, RecordsCallback callback)
    : LumekUndoCommand(tr("Patch Fixtures"), engine), m_key(key), m_count(count), m_universeId(universeId),
      m_startAddress(startAddress), m_displaced(displaced), m_callback(std::move(callback)),
      m_orphans(patchCommandsFixtureSet())
{
    const Archive::ObjectId model = UsageTracker::fixtureModelForKey(key.word(), 0);
    // The model id is fixed here, with -1 for a key that has no model in the project. canExecute()
    // then refuses, so the model must be in the project before the command is made.
    m_modelId = model == Archive::INVALID_OBJECT ? -1 : qint32(model);
}

CreateAndPatchFixturesCommand::~CreateAndPatchFixturesCommand() = default;

bool CreateAndPatchFixturesCommand::canExecute()
{
    if (m_modelId < 0)
        return false;
    const auto model = Archive::getObject<FixtureModel>(quint32(m_modelId), 0);
    if (!model)
        return false;
    // The fixtures lie back to back from the start.
    quint64 footprint = 0;
    // Patch groups of 3 and 5 addresses give a footprint of 8, so four fixtures cover 32 addresses
    // from the start. Negative sizes count as zero, here as in createFirstTime(), so that the
    // checked range matches the one that gets patched.
    for (const auto &point : model->patchGroups())
        footprint += quint64(std::max(0, point.second));
    // What the new fixtures cover is displaced even when the caller named
    // none of it, so that no channel is claimed twice.
    m_displaced = LumekOperations::mergedRecords(
        m_displaced,
        LumekOperations::recordsCoveringRange(m_universeId, m_startAddress, footprint * m_count, m_displaced));
    // Must follow the merge above: a fixture can lose its last patch through a record the caller
    // did not name.
    m_orphans = LumekOperations::orphanedFixtures(m_displaced);
    const qint32 count = qint32(std::min<quint64>(m_count, INT_MAX));
    // The orphans free their places only when the edit is saved, so they
    // make no room for the new fixtures.
    if (!confirmCapacity(patchCommandsFixtureArray, m_count))
        return false;
    // Elements take places of their own: ten fixtures of a model with two elements ask for twenty.
    if (!confirmCapacity(3, quint64(model->elements.size()) * m_count))
        return false;
    // A group is only asked for when the model's key has none yet; otherwise the new fixtures join
    // the existing one.
    if (UsageTracker::groupForKey(m_key.word(), 0) == Archive::INVALID_OBJECT &&
        !confirmGroupCapacity(1, true))
        return false;
    // The last fixture must end inside the universe.
    if (!LumekOperations::rangeFitsUniverse(m_universeId, m_startAddress, footprint * m_count))
        return false;
    return LumekOperations::confirmPatchCapacity(m_displaced, [&](ControllerPatchTally &tally) {
        tally.addModel(*model, count);
    });
}

std::vector<quint32> CreateAndPatchFixturesCommand::createdFixtures() const
{
    std::vector<quint32> ids;
    for (const VastelOperations::CreatedFixture &record : m_created.records)
        ids.push_back(quint32(record.fixtureId));
    return ids;
}

void CreateAndPatchFixturesCommand::beforeEdit()
{
    LumekUndoCommand::beforeEdit();
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    // Whatever the coming step deletes has to leave the selection first. In state Redone that is
    // the created fixtures, which undo removes; otherwise it is the orphans, which redo removes.
    if (state() == Redone) {
        bitvector created = patchCommandsFixtureSet();
        for (const quint32 id : createdFixtures())
            created.setBit(id, false);
        select(patchCommandsFixtureArray, created, SelectionManager::Remove);
    } else {
        select(patchCommandsFixtureArray, m_orphans, SelectionManager::Remove);
    }
}

void CreateAndPatchFixturesCommand::removeDisplaced()
{
    VastelOperations::removePatchesWithUsers(m_displaced, &m_displacedBytes, m_pending);
    patchCommandsDeleteOrphans(m_orphanRemoval, m_orphans, m_pending);
}

// Creates the fixtures, numbers them, adds them to the default group of their model and builds
// m_newRecords, without patching anything itself. doRedo() puts the records in place afterwards.
// Later redos go through recreate() instead, so that fixtures keep their ids, numbers and group
// positions.
void CreateAndPatchFixturesCommand::createFirstTime()
{
    const auto model = Archive::getLatestObject<FixtureModel>(quint32(m_modelId), 0);
    if (!model)
        return;
    const QList<QPair<qint32, qint32>> footprint = model->patchGroups();
    m_created.records.clear();
    m_created.records.reserve(size_t(std::min<quint64>(m_count, patchCommandsFixtureBits)));
    m_newRecords.clear();
    quint32 address = m_startAddress;
    VastelOperations::DefaultGroupAdder adder(m_key, m_pending);
    for (quint64 i = 0; i < m_count; ++i) {
        const quint32 number =
            UsageTracker::nextFreeUserNumber(patchCommandsFixtureArray, m_lastNumber, true, Archive::INVALID_OBJECT, 0);
        // With no free number left the loop ends early. m_created and m_newRecords then describe
        // just the fixtures that were made, and undo works from those.
        if (number == 0)
            break;
        const auto fixture = VastelOperations::newFixture(quint32(m_modelId));
        // The search goes on from the last number given, so the pool's own
        // cursor stays where undo finds it.
        VastelOperations::setFixtureNumber(*fixture, number, false);
        m_lastNumber = number;
        VastelOperations::CreatedFixture record;
        record.fixtureId = qint32(fixture->objectId());
        record.memberKey = adder.addFixture(fixture->objectId());
        record.groupPosition = VastelOperations::CreatedFixture::InGroup;
        m_created.records.push_back(std::move(record));
        // The address runs on across patch groups and fixtures. From address 1 with groups of 3
        // and 5, the first fixture gets 1 and 4, the second 9 and 12.
        for (const auto &point : footprint) {
            m_newRecords.patchFixture(fixture->objectId(), point.first, m_universeId, address);
            address += quint32(std::max(0, point.second));
        }
    }
    adder.finish();
    m_created.groupChange = adder.makeRemovalUndo();
    // Looked up after finish(), since the group may not have existed before this run. The id is
    // kept because undo and redo find the group by it, with -1 meaning there is none to update.
    const Archive::ObjectId group = UsageTracker::groupForKey(m_key.word(), 0);
    m_created.groupChange.groupId = group == Archive::INVALID_OBJECT ? -1 : qint32(group);
}

// Brings back what undo took out, in dependency order: the fixtures, then the group if undo
// removed it, then the memberships.
void CreateAndPatchFixturesCommand::recreate()
{
    m_created.restore();
    VastelOperations::restoreGroup(m_created.groupChange);
    // Drops the held group once it is restored, so that the next undo starts without one and fills
    // it again only if it removes the group.
    m_created.groupChange.group = Archive::ObjectPtr<Group>();
    if (m_created.groupChange.groupId < 0)
        return;
    const auto group = Archive::editObject<Group>(quint32(m_created.groupChange.groupId), 0);
    if (!group)
        return;
    // Backwards, so that every key lands at the index it had.
    for (auto record = m_created.records.rbegin(); record != m_created.records.rend(); ++record) {
        // Undo removed the keys front to back, so each position counts without the keys before it.
        // For created A and B ahead of C, both were recorded at 0; putting back B and then A at 0
        // gives A, B, C again. A record still marked InGroup is passed as -1.
        group->insertMember(record->memberKey.value,
                            record->groupPosition == VastelOperations::CreatedFixture::InGroup ? -1
                                                                                                 : record->groupPosition);
        record->groupPosition = VastelOperations::CreatedFixture::InGroup;
    }
    VastelOperations::collectGroupRebuild(quint32(m_created.groupChange.groupId), m_pending);
}

void CreateAndPatchFixturesCommand::doRedo()
{
    m_pending.clear();
    // Displaced records leave before the new ones arrive, so that the addresses are free when
    // m_newRecords goes in at the end. The fixtures must exist by then, as the records refer to
    // them by id.
    removeDisplaced();
    if (state() == New)
        createFirstTime();
    else
        recreate();
    // m_newBytes is filled by undo, so the first run has nothing to give back and passes null.
    VastelOperations::restorePatchesWithUsers(m_newRecords, state() == New ? nullptr : &m_newBytes, m_pending);
}

void CreateAndPatchFixturesCommand::doUndo()
{
    m_pending.clear();
    // The new patches go first, while their fixtures still exist, and their bytes are kept for the
    // next redo.
    VastelOperations::removePatchesWithUsers(m_newRecords, &m_newBytes, m_pending);
    const qint32 groupId = m_created.groupChange.groupId;
    const auto group = groupId < 0 ? Archive::ObjectPtr<Group>() : Archive::editObject<Group>(quint32(groupId), 0);
    if (group) {
        // Each position is the index at the moment of removal, which ties this forward loop to the
        // backward one in recreate(). Changing the direction of one without the other would
        // reorder the group.
        for (VastelOperations::CreatedFixture &record : m_created.records)
            record.groupPosition = group->removeMember(record.memberKey.value);
        VastelOperations::collectGroupRebuild(quint32(groupId), m_pending);
    }
    m_created.remove(nullptr);
    m_orphanRemoval.undo(m_pending);
    // Tested only after the created fixtures have left the group and the orphans are back. The
    // removed group is kept in groupChange, where recreate() looks for it.
    if (group && group->members.isEmpty()) {
        VastelOperations::GroupRemovalUndo &removal = m_created.groupChange;
        VastelOperations::removeGroup(removal, quint32(groupId), 1);
    }
    // Comes last: the addresses are free again by now, and orphans that owned some of these
    // records exist again.
    VastelOperations::restorePatchesWithUsers(m_displaced, &m_displacedBytes, m_pending);
}

void CreateAndPatchFixturesCommand::afterEdit()
{
    LumekUndoCommand::afterEdit();
    // Selecting the new fixtures and reporting their records happens on the first run only. A redo
    // does neither, so the callback must not be relied on to follow later changes.
    if (state() == New) {
        bitvector created = patchCommandsFixtureSet();
        for (const quint32 id : createdFixtures())
            created.setBit(id, false);
        select(patchCommandsFixtureArray, created, SelectionManager::Replace);
        if (m_callback)
            m_callback(m_newRecords);
    }
    queueBuilds(m_pending);
}

// ---------------------------------------------------------------------------

PatchFixturesCommand::PatchFixturesCommand(const PatchRecordContainer &newRecords,
                                           const PatchRecordContainer &oldRecords, LumekAppEngine *engine,
                                           RecordsCallback callback)
    : LumekUndoCommand(tr("Patch Fixtures"), engine), m_newRecords(newRecords), m_oldRecords(oldRecords),
      m_callback(std::move(callback)), m_orphans(patchCommandsFixtureSet())
{}

PatchFixturesCommand::~PatchFixturesCommand() = default;

bool PatchFixturesCommand::canExecute()
{
    // New records that overlap one another are refused, since displacing old records could not
    // resolve a clash inside the new set.
    if (m_newRecords.empty() || LumekOperations::recordsOverlapEachOther(m_newRecords))
        return false;
    // Old records are those the caller named plus whatever the new ones cover. Both are removed by
    // redo and restored by undo, so the merged set has to be in place before the first run.
    m_oldRecords = LumekOperations::mergedRecords(
        m_oldRecords, LumekOperations::recordsCoveredBy(m_newRecords, m_oldRecords));
    m_orphans = LumekOperations::orphanedFixtures(m_oldRecords);
    // A fixture that loses its old address but appears in the new records is only moving. Going
    // from address 1 to 20, it would count as an orphan by the old records alone and be deleted
    // just before its new patch is stored.
    for (const PatchRecordContainer::Entry &record : m_newRecords) {
        if (record.fixtureId < m_orphans.size())
            m_orphans.reset(record.fixtureId);
    }
    if (!LumekOperations::recordsFitUniverses(m_newRecords))
        return false;
    // The tally takes the old records along with the new, so the question is about the patch as it
    // will be after the exchange.
    return LumekOperations::confirmPatchCapacity(m_oldRecords, [this](ControllerPatchTally &tally) {
        tally.addRecords(m_newRecords);
    });
}

void PatchFixturesCommand::beforeEdit()
{
    LumekUndoCommand::beforeEdit();
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    if (state() != Redone)
        select(patchCommandsFixtureArray, m_orphans, SelectionManager::Remove);
}

void PatchFixturesCommand::doRedo()
{
    m_pending.clear();
    VastelOperations::removePatchesWithUsers(m_oldRecords, &m_oldBytes, m_pending);
    patchCommandsDeleteOrphans(m_orphanRemoval, m_orphans, m_pending);
    VastelOperations::restorePatchesWithUsers(m_newRecords, state() == New ? nullptr : &m_newBytes, m_pending);
}

void PatchFixturesCommand::doUndo()
{
    m_pending.clear();
    VastelOperations::removePatchesWithUsers(m_newRecords, &m_newBytes, m_pending);
    // The orphans return before their records do, because the records name them by id.
    m_orphanRemoval.undo(m_pending);
    VastelOperations::restorePatchesWithUsers(m_oldRecords, &m_oldBytes, m_pending);
}

void PatchFixturesCommand::afterEdit()
{
    LumekUndoCommand::afterEdit();
    if (state() == New && m_callback)
        m_callback(m_newRecords);
    queueBuilds(m_pending);
}

// ---------------------------------------------------------------------------

UnpatchFixturesCommand::UnpatchFixturesCommand(const PatchRecordContainer &records, LumekAppEngine *engine)
    : LumekUndoCommand(tr("Unpatch Fixtures"), engine), m_records(records), m_orphans(patchCommandsFixtureSet())
{}

UnpatchFixturesCommand::~UnpatchFixturesCommand() = default;

bool UnpatchFixturesCommand::canExecute()
{
    if (m_records.empty())
        return false;
    // Fixtures that keep another patch outside these records are not orphans and stay in the
    // project.
    m_orphans = LumekOperations::orphanedFixtures(m_records);
    return true;
}

void UnpatchFixturesCommand::beforeEdit()
{
    LumekUndoCommand::beforeEdit();
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    if (state() != Redone)
        select(patchCommandsFixtureArray, m_orphans, SelectionManager::Remove);
}

void UnpatchFixturesCommand::doRedo()
{
    m_pending.clear();
    VastelOperations::removePatchesWithUsers(m_records, &m_bytes, m_pending);
    // Deleted after unpatching, so the records and their bytes are saved separately from the
    // fixtures. doUndo() mirrors this with fixtures first and patches second.
    patchCommandsDeleteOrphans(m_orphanRemoval, m_orphans, m_pending);
}

void UnpatchFixturesCommand::doUndo()
{
    m_pending.clear();
    m_orphanRemoval.undo(m_pending);
    VastelOperations::restorePatchesWithUsers(m_records, &m_bytes, m_pending);
}

void UnpatchFixturesCommand::afterEdit()
{
    LumekUndoCommand::afterEdit();
    queueBuilds(m_pending);
}

// ---------------------------------------------------------------------------

MovePatchToFixtureCommand::MovePatchToFixtureCommand(quint32 sourceFixture, quint32 targetFixture,
                                                     LumekAppEngine *engine)
    : LumekUndoCommand(tr("Patch Fixture"), engine), m_source(sourceFixture), m_target(targetFixture),
      m_removed(patchCommandsFixtureSet())
{}

MovePatchToFixtureCommand::~MovePatchToFixtureCommand() = default;

bool MovePatchToFixtureCommand::canExecute()
{
    if (m_source == m_target)
        return false;
    m_sourceRecords = patchCache().records().subsetOfFixture(m_source);
    if (m_sourceRecords.empty())
        return false;
    // The source's records are rewritten for the target, which takes over the place in the patch
    // while the source fixture itself is deleted.
    m_targetRecords = LumekOperations::repatchFixtureFromRecords(m_sourceRecords, m_target);
    // What the target already has stays; undo must not take it away.
    const PatchRecordContainer &current = patchCache().records();
    PatchRecordContainer fresh;
    // If the target already holds one of two rewritten records, only the other stays in
    // m_targetRecords. Redo adds that one and undo removes that one.
    for (const PatchRecordContainer::Entry &record : m_targetRecords) {
        if (!current.contains(record))
            fresh.appendRecord(record);
    }
    m_targetRecords = fresh;
    // A wider target can cover its neighbours, or its own patch points one
    // another: what it covers is displaced as a drop in the patch does.
    if (!LumekOperations::recordsFitUniverses(m_targetRecords) ||
        LumekOperations::recordsOverlapEachOther(m_targetRecords))
        return false;
    m_displacedRecords = LumekOperations::recordsCoveredBy(m_targetRecords, m_sourceRecords);
    m_removed = LumekOperations::orphanedFixtures(m_displacedRecords);
    // The target may lose a record of its own to the new ones and look orphaned, yet it is about
    // to be patched. The source is added regardless, since all its records are taken away.
    if (m_target < m_removed.size())
        m_removed.reset(m_target);
    m_removed.setBit(m_source, false);
    return true;
}

void MovePatchToFixtureCommand::beforeEdit()
{
    LumekUndoCommand::beforeEdit();
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    if (state() != Redone)
        select(patchCommandsFixtureArray, m_removed, SelectionManager::Remove);
}

void MovePatchToFixtureCommand::doRedo()
{
    m_pending.clear();
    // Source and displaced records are removed separately, each with its own buffer, and both
    // before the target's records claim the addresses. The fixtures go last, once none of these
    // records refers to them.
    VastelOperations::removePatchesWithUsers(m_sourceRecords, &m_sourceBytes, m_pending);
    VastelOperations::removePatchesWithUsers(m_displacedRecords, &m_displacedBytes, m_pending);
    VastelOperations::restorePatchesWithUsers(m_targetRecords, state() == New ? nullptr : &m_targetBytes,
                                              m_pending);
    patchCommandsDeleteOrphans(m_removal, m_removed, m_pending);
}

void MovePatchToFixtureCommand::doUndo()
{
    m_pending.clear();
    // The exact reverse of redo: fixtures return first, the target's records then free the
    // addresses, and the displaced and source records go back with the bytes saved for them.
    m_removal.undo(m_pending);
    VastelOperations::removePatchesWithUsers(m_targetRecords, &m_targetBytes, m_pending);
    VastelOperations::restorePatchesWithUsers(m_displacedRecords, &m_displacedBytes, m_pending);
    VastelOperations::restorePatchesWithUsers(m_sourceRecords, &m_sourceBytes, m_pending);
}

void MovePatchToFixtureCommand::afterEdit()
{
    LumekUndoCommand::afterEdit();
    queueBuilds(m_pending);
}
