/*
 * Creates fixtures and instances in spaces, deletes instances, and moves them within or between
 * spaces. A command does its real work on the first run while the edits are recorded in m_undo;
 * later undo and redo runs replay that record instead of working the edits out again. Sampler
 * updates and programming rebuilds are gathered in m_pending during the run and queued in
 * afterEdit. Running builds are waited for in beforeEdit, before the edit starts. The helpers at
 * the top turn space ids into bit sets and tell a full space change from a plain rebuild.
 */
#include "orbisk/commands/fixture_placement_commands.h"

#include "orbisk/commands/operations/scene_operations.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/operations/default_groups.h"
#include "lx_gui/operations/fixture_removal.h"
#include "lx_gui/operations/group_cleanup.h"

#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/appengine/object_lookups.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/group.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"

#include <set>

namespace {

constexpr quint32 placementFixtureArray = Fixture::ARRAY_ID;
constexpr quint32 placementInstanceArray = FixtureInstance::ARRAY_ID;
constexpr quint32 placementElementArray = FixtureElement::ARRAY_ID;
constexpr quint32 placementFullIntensity = 0x10000;

// One bit per possible space id, with none set. Callers mark the spaces they touch.
bitvector placementSpaces()
{
    return bitvector(ObjectLookups::SpaceBits);
}

bool placementIsSpace(quint32 spaceId)
{
    // The range test comes first, so an id too large for the space bit sets is turned down without
    // a lookup.
    return spaceId < ObjectLookups::SpaceBits && Archive::getLatestObject<Space>(spaceId, 0);
}

// The engine's view of the spaces' fixtures, and the programming over them.
void placementSpacesChanged(const bitvector &spaces, VastelOperations::PendingRebuild &pending, bool rebuild = true)
{
    // With no space marked, neither the samplers nor the programming have anything to do.
    if (spaces.find_first() == bitvector::npos)
        return;
    // The samplers are updated for the marked spaces and their ancestors in either case. Passing
    // rebuild as false leaves out only the programming, which suits a move that stays inside its
    // space.
    FixtureSamplers::updateSpacesAndAncestors(spaces, pending);
    if (rebuild)
        VastelOperations::collectSpaceRebuild(spaces, pending);
}

void placementSpaceChanged(quint32 spaceId, VastelOperations::PendingRebuild &pending)
{
    // Ids outside the bit range are ignored. A signed -1 for "no space" arrives here as 4294967295
    // after the cast to quint32 and ends at this test.
    if (spaceId >= ObjectLookups::SpaceBits)
        return;
    bitvector spaces = placementSpaces();
    spaces.setBit(spaceId, false);
    placementSpacesChanged(spaces, pending);
}

// The lighter counterpart of placementSpaceChanged: it collects the programming rebuild but leaves
// the samplers alone, because a replay of recorded edits brings their state back itself.
void placementRebuildSpace(quint32 spaceId, VastelOperations::PendingRebuild &pending)
{
    if (spaceId < ObjectLookups::SpaceBits)
        VastelOperations::collectSpaceRebuild(spaceId, pending);
}

// How many of the wanted fixtures get a user number, searching forward
// from the first free one.
size_t placementNumberedCount(quint32 first, size_t wanted)
{
    // Zero is the tracker's answer for "no free number", so no fixture can be numbered.
    if (first == 0)
        return 0;
    // The first number is already known to be free and is counted before the loop. The wanted
    // count must therefore be at least 1, which canExecute ensures by refusing an empty list of
    // positions.
    size_t count = 1;
    // With first 5 and wanted 3, if the searches give 6 and then 9, count goes from 1 to 2 to 3
    // and the loop ends. If the second search gives 0 instead, the result is 2.
    for (quint32 number = first; count < wanted; ++count) {
        const quint32 next =
            UsageTracker::nextFreeUserNumber(placementFixtureArray, number, true, Archive::INVALID_OBJECT, 0);
        // Zero means the numbers have run out; getting the first number back means the search has
        // come round to its start. Without the second test, numbers would be counted twice.
        if (next == 0 || next == first)
            break;
        number = next;
    }
    return count;
}

} // namespace

// Fills the templates that createFirstTime later copies for each position. The order number is
// read here, at construction, while the user number waits until the first run. If the model cannot
// be found, the footprint and dimmer curve stay unset.
CreateFixtureCommand::CreateFixtureCommand(FixtureModelKey key, quint32 spaceId, const std::vector<QPoint> &positions,
                                           LumekAppEngine *engine)
    : LumekUndoCommand(tr("New Fixture"), engine), m_key(key), m_spaceId(spaceId), m_positions(positions)
{
    m_fixture.modelKey = key.word();
    m_fixture.modelId = UsageTracker::fixtureModelForKey(key.word(), 0);
    m_fixture.orderNumber = nextFixtureOrderInSpace(spaceId, 0);
    m_fixture.settings[1] = qint32(placementFullIntensity);
    m_instance.spaceId = qint32(spaceId);
    if (const auto model = Archive::getObject<FixtureModel>(m_fixture.modelId, 0)) {
        m_fixture.settings[0] = model->spec.dimmerCurve;
        m_instance.takeFootprint(model->spec);
        m_elementsPerFixture = quint64(model->elements.size());
    }
}

CreateFixtureCommand::~CreateFixtureCommand() = default;

bool CreateFixtureCommand::canExecute()
{
    const quint64 n = m_positions.size();
    // A key without a model leaves modelId invalid, and the command stops here before it asks
    // about capacity.
    if (n == 0 || m_fixture.modelId == Archive::INVALID_OBJECT)
        return false;
    // Elements are counted per fixture: 10 positions of a model with 4 elements ask for room for
    // 10 fixtures, 10 instances and 40 elements. The first refusal ends the chain, so the later
    // questions are not asked.
    if (!confirmCapacity(placementFixtureArray, n) || !confirmCapacity(placementInstanceArray, n) ||
        !confirmCapacity(placementElementArray, n * m_elementsPerFixture))
        return false;
    // Room for one more group matters only when the key has no group yet.
    if (UsageTracker::groupForKey(m_key.word(), 0) == Archive::INVALID_OBJECT && !confirmGroupCapacity(1, true))
        return false;
    return true;
}

// Reads the same records in the same order as createdInstances, so equal indexes in the two lists
// belong together. Both lists are empty until the first run has filled m_created.
std::vector<quint32> CreateFixtureCommand::createdFixtures() const
{
    std::vector<quint32> ids;
    for (const auto &record : m_created.records)
        ids.push_back(quint32(record.fixtureId));
    return ids;
}

std::vector<quint32> CreateFixtureCommand::createdInstances() const
{
    std::vector<quint32> ids;
    for (const auto &record : m_created.records)
        ids.push_back(quint32(record.instanceId));
    return ids;
}

void CreateFixtureCommand::createFirstTime()
{
    const auto model = Archive::getLatestObject<FixtureModel>(m_fixture.modelId, 0);
    if (!model)
        return;
    // A result of 0 makes placementNumberedCount return 0, which empties the positions below, so
    // nothing is created.
    m_fixture.userNumber =
        qint32(UsageTracker::nextFreeUserNumber(placementFixtureArray, 0, true, Archive::INVALID_OBJECT, 0));
    m_fixture.name = model->spec.name;
    if (model->spec.legacy)
        m_fixture.name += tr(" (Legacy)");
    // Fixtures without a number cannot be addressed: a drop beyond the free
    // numbers makes fewer of them.
    std::vector<QPoint> positions = m_positions;
    // Shrinking drops positions from the end: with 5 positions and 3 free numbers, the first 3 are
    // used.
    positions.resize(placementNumberedCount(quint32(m_fixture.userNumber), positions.size()));
    if (positions.empty())
        return;
    VastelOperations::createFixtures(m_created, positions, m_fixture, m_instance, {}, m_pending);
    const Archive::ObjectId group = UsageTracker::groupForKey(m_key.word(), 0);
    // The group is looked up after createFixtures, so one that came into being during that call is
    // found too. The field is signed, and -1 stands for no group.
    m_created.groupChange.groupId = group == Archive::INVALID_OBJECT ? -1 : qint32(group);
}

void CreateFixtureCommand::doRedo()
{
    // The first run makes the fixtures, their instances and the default
    // group; every later run replays the recorded edits, which also gives
    // the number pool back exactly as it was.
    if (state() != New)
        placementRebuildSpace(m_spaceId, m_pending);
    // The callable runs only on the first run. A replay skips it, which is why the rebuild for
    // later runs is collected separately above.
    recordOrReplay(m_undo, [this] {
        createFirstTime();
        placementSpaceChanged(m_spaceId, m_pending);
    });
}

void CreateFixtureCommand::doUndo()
{
    // An undo always follows a run that has filled m_undo, so this call replays and the empty
    // callable has nothing to do.
    recordOrReplay(m_undo, [] {});
    placementRebuildSpace(m_spaceId, m_pending);
}

void CreateFixtureCommand::beforeEdit()
{
    LumekUndoCommand::beforeEdit();
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    // Redone at this point means that an undo is about to start. The fixtures are taken out of the
    // selection while they still exist; on any other run there is nothing to deselect.
    if (state() != Redone)
        return;
    bitvector fixtures(ObjectLookups::FixtureBits);
    for (const quint32 id : createdFixtures())
        fixtures.setBit(id, false);
    select(placementFixtureArray, fixtures, SelectionManager::Remove);
}

void CreateFixtureCommand::afterEdit()
{
    LumekUndoCommand::afterEdit();
    // The state is still New after the first run, so only that run replaces the selection. A later
    // redo leaves the user's selection as it is.
    if (state() == New) {
        bitvector fixtures(ObjectLookups::FixtureBits);
        bitvector instances(ObjectLookups::InstanceBits);
        for (const auto &record : m_created.records) {
            fixtures.setBit(quint32(record.fixtureId), false);
            instances.setBit(quint32(record.instanceId), false);
        }
        if (SelectionManager *selection = selectionManager()) {
            // Fixtures and instances are replaced under one lock, and the inner scope releases it
            // before the builds are queued.
            SelectionManager::Lock lock(*selection);
            selection->select(placementFixtureArray, fixtures, SelectionManager::Replace);
            selection->select(placementInstanceArray, instances, SelectionManager::Replace);
        }
    }
    queueBuilds(m_pending);
    // Both doRedo and doUndo collect their rebuilds anew, so anything left here would be queued
    // again with the next run.
    m_pending.clear();
}

// ---------------------------------------------------------------------------

CreateFixtureInstanceCommand::CreateFixtureInstanceCommand(quint32 fixtureId,
                                                           const VastelOperations::FixtureInstanceTemplate &instanceTemplate,
                                                           const std::vector<QPoint> &positions, LumekAppEngine *engine)
    : LumekUndoCommand(tr("New Fixture Instance"), engine), m_fixtureId(fixtureId), m_template(instanceTemplate),
      m_positions(positions), m_created(ObjectLookups::InstanceBits)
{
}

CreateFixtureInstanceCommand::~CreateFixtureInstanceCommand() = default;

bool CreateFixtureInstanceCommand::canExecute()
{
    if (m_positions.empty() || !Archive::getObject<Fixture>(m_fixtureId, 0))
        return false;
    if (!confirmCapacity(placementInstanceArray, m_positions.size()))
        return false;
    // Only a fixture that has no instances yet gets an order number in the target space; one
    // already placed keeps its own. This has to be settled before firstRedo, because the new
    // instances would make the test fail.
    if (!UsageTracker::fixtureHasInstances(m_fixtureId, 0) && m_template.spaceId >= 0)
        m_newOrder = nextFixtureOrderInSpace(quint32(m_template.spaceId), 0);
    return true;
}

void CreateFixtureInstanceCommand::firstRedo()
{
    // The positions share one template and one fixture. The ids go into a bit set, so the order of
    // creation is not kept.
    for (const QPoint &position : m_positions)
        m_created.setBit(VastelOperations::createFixtureInstance(m_fixtureId, QPointF(position), m_template), false);
    // A negative m_newOrder means canExecute has found no need for a new order number, and the
    // fixture is then left unedited.
    if (m_newOrder >= 0) {
        if (const auto fixture = Archive::editObject<Fixture>(m_fixtureId, 0))
            fixture->setFixtureLastWord(quint32(m_newOrder));
    }
    // A template without a space has a negative id, which the cast turns into a huge number that
    // the range test in placementSpaceChanged drops.
    placementSpaceChanged(quint32(m_template.spaceId), m_pending);
}

void CreateFixtureInstanceCommand::doRedo()
{
    recordOrReplay(m_undo, [this] { firstRedo(); });
}

void CreateFixtureInstanceCommand::doUndo()
{
    // The same callable as in doRedo is passed, but by now m_undo is filled, so it is replayed and
    // firstRedo does not run again.
    recordOrReplay(m_undo, [this] { firstRedo(); });
}

void CreateFixtureInstanceCommand::beforeEdit()
{
    LumekUndoCommand::beforeEdit();
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    // An undo is about to remove these instances, so they leave the selection first.
    if (state() == Redone)
        select(placementInstanceArray, m_created, SelectionManager::Remove);
}

void CreateFixtureInstanceCommand::afterEdit()
{
    LumekUndoCommand::afterEdit();
    if (state() == New)
        select(placementInstanceArray, m_created, SelectionManager::Replace);
    queueBuilds(m_pending);
}

// ---------------------------------------------------------------------------

DeleteFixtureInstanceCommand::DeleteFixtureInstanceCommand(const bitvector &instances, LumekAppEngine *engine)
    : LumekUndoCommand(tr("Delete Fixture"), engine), m_instances(instances), m_spaces(placementSpaces())
{
    // Gives the set the full instance range whatever size the caller's set had.
    m_instances.resize(ObjectLookups::InstanceBits);
}

DeleteFixtureInstanceCommand::~DeleteFixtureInstanceCommand() = default;

bool DeleteFixtureInstanceCommand::canExecute()
{
    if (m_instances.find_first() == bitvector::npos)
        return false;
    // The spaces must be read while the instances exist, since afterwards nothing tells where they
    // stood. Both branches of run depend on this set.
    m_spaces = spacesOfFixtureInstances(m_instances, 0);
    return true;
}

// Serves both directions. The first run removes the instances; each later run applies m_undo,
// which then holds the reverse of the run before it.
void DeleteFixtureInstanceCommand::run()
{
    if (state() == New) {
        // This record is dropped at the end of the block. Undo relies on m_undo alone.
        VastelOperations::FixtureRemovalUndo record;
        VastelOperations::removeFixtureInstances(m_instances, record);
        placementSpacesChanged(m_spaces, m_pending);
    } else {
        // The record holds the samplers' state of that run too; only the
        // programming needs building again.
        Archive::applyEditUndoData(m_undo, 0);
        VastelOperations::collectSpaceRebuild(m_spaces, m_pending);
    }
    // Must come after the edits of either branch, because it keeps the undo data of the run just
    // made for the next one to apply.
    keepUndoData(m_undo);
}

void DeleteFixtureInstanceCommand::doRedo()
{
    run();
}

void DeleteFixtureInstanceCommand::doUndo()
{
    run();
}

void DeleteFixtureInstanceCommand::beforeEdit()
{
    LumekUndoCommand::beforeEdit();
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    // In this state an undo is next, which brings the instances back, so there is nothing to
    // deselect. Before a first run or a redo they are deselected ahead of their removal.
    if (state() == Redone)
        return;
    if (SelectionManager *selection = selectionManager()) {
        SelectionManager::Lock lock(*selection);
        selection->select(placementInstanceArray, m_instances, SelectionManager::Remove);
    }
}

void DeleteFixtureInstanceCommand::afterEdit()
{
    LumekUndoCommand::afterEdit();
    queueBuilds(m_pending);
    // Both branches of run collect their work anew, so nothing may carry over to the next run.
    m_pending.clear();
}

// ---------------------------------------------------------------------------

SetFixtureInstanceLocationCommand::SetFixtureInstanceLocationCommand(const bitvector &instances,
                                                                     const QPointF &offset, LumekAppEngine *engine)
    : LumekUndoCommand(tr("Move Fixture"), engine)
{
    // A zero offset leaves m_entries empty, and canExecute then refuses the command, so no empty
    // step lands in the undo history.
    if (offset.isNull())
        return;
    for (auto id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
        // Entries hold the final position, not the offset. The space stays the same, so
        // spaceChanges is false.
        if (const auto instance = Archive::getObject<FixtureInstance>(quint32(id), 0))
            m_entries.push_back({quint32(id), instance->location.spaceId, instance->location.position + offset, false});
    }
}

SetFixtureInstanceLocationCommand::SetFixtureInstanceLocationCommand(const bitvector &instances, quint32 targetSpace,
                                                                     const QPointF &offset, LumekAppEngine *engine,
                                                                     const SpacePointMapping *mapping)
    : LumekUndoCommand(tr("Move Fixture"), engine)
{
    // A space that is not there can take no fixture.
    if (!placementIsSpace(targetSpace))
        return;
    for (auto id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
        const auto instance = Archive::getObject<FixtureInstance>(quint32(id), 0);
        if (!instance)
            continue;
        const quint32 from = instance->location.spaceId;
        // Skips an instance that would end up where it already is. A zero offset still counts as a
        // move when the space differs.
        if (offset.isNull() && from == targetSpace)
            continue;
        QPointF position = instance->location.position + offset;
        // With a mapping, the old position is taken to plan coordinates, the offset is added
        // there, and the result is brought into the target space. Without one, the offset is added
        // to the space's own coordinates: (2, 3) with offset (1, 0) gives (3, 3).
        if (mapping)
            position = mapping->fromPlan(targetSpace, mapping->toPlan(from, instance->location.position) + offset);
        m_entries.push_back({quint32(id), targetSpace, position, from != targetSpace});
    }
}

SetFixtureInstanceLocationCommand::~SetFixtureInstanceLocationCommand() = default;

bool SetFixtureInstanceLocationCommand::canExecute()
{
    return !m_entries.empty();
}

// Works in three passes: take the old space entries out while the instances still hold their old
// space, write the new locations, then clean up the scenes.
void SetFixtureInstanceLocationCommand::firstRedo()
{
    struct Crossing
    {
        quint32 fixture, from, to;
    };
    std::vector<Crossing> crossings;
    std::set<quint32> noted;
    for (const Entry &entry : m_entries) {
        if (!entry.spaceChanges)
            continue;
        const auto instance = Archive::getLatestObject<FixtureInstance>(entry.instanceId, 0);
        if (!instance)
            continue;
        // Must happen before the second loop overwrites the space id, because the entry is found
        // through the instance's current values.
        UsageTracker::removeSpaceEntry(*instance, 0);
        if (noted.insert(instance->fixture).second)
            crossings.push_back({instance->fixture, instance->location.spaceId, entry.spaceId});
    }

    bitvector marked = placementSpaces();
    bool anySpaceChanged = false;
    for (const Entry &entry : m_entries) {
        const auto instance = Archive::editObject<FixtureInstance>(entry.instanceId, 0);
        if (!instance)
            continue;
        // The old space is marked as well as the new one, since both lose or gain a fixture.
        if (instance->location.spaceId < ObjectLookups::SpaceBits)
            marked.setBit(instance->location.spaceId, false);
        instance->location.spaceId = entry.spaceId;
        instance->location.position = entry.position;
        if (entry.spaceChanges) {
            UsageTracker::addSpaceEntry(*instance, 0);
            marked.setBit(entry.spaceId, false);
            anySpaceChanged = true;
        }
    }

    // A fixture leaves the content of the scenes that only its old space
    // and that space's ancestors see.
    for (const Crossing &crossing : crossings) {
        // Scenes seen from both the old and the new space are struck out. If the old chain has
        // scenes 1, 4 and 7 and the new one 4 and 9, then 4 is cleared, and the fixture leaves 1
        // and 7.
        bitvector left = LumekOperations::staticScenesInSpaceChain(crossing.from);
        const bitvector kept = LumekOperations::staticScenesInSpaceChain(crossing.to);
        for (auto id = kept.find_first(); id != bitvector::npos; id = kept.find_next(id)) {
            // The two sets may differ in size, so an id beyond the end of the first is skipped; it
            // could not be set there anyway.
            if (id < left.size())
                left.clearBit(id);
        }
        if (left.find_first() != bitvector::npos)
            LumekOperations::removeFixtureFromStaticScenes(crossing.fixture, left);
    }
    // Moves within a space still refresh the samplers, because positions have changed. The
    // programming is rebuilt only if at least one instance has changed its space.
    placementSpacesChanged(marked, m_pending, anySpaceChanged);
}

void SetFixtureInstanceLocationCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void SetFixtureInstanceLocationCommand::doRedo()
{
    recordOrReplay(m_undo, [this] { firstRedo(); });
}

void SetFixtureInstanceLocationCommand::doUndo()
{
    recordOrReplay(m_undo, [this] { firstRedo(); });
}

void SetFixtureInstanceLocationCommand::afterEdit()
{
    LumekUndoCommand::afterEdit();
    // Hands over what firstRedo gathered: sampler updates for the marked spaces and, after a
    // change of space, the programming rebuild.
    queueBuilds(m_pending);
}
