/*
 * Creates, deletes, moves, reshapes and retypes spaces as undoable commands. A command settles in
 * its constructor or canExecute() what it will touch, waits in beforeEdit() for builds, edits the
 * archive in doRedo() or doUndo(), and passes the rebuilds gathered in m_pending on in
 * afterEdit(). Creation and deletion record their first run in m_undo and replay it; the other
 * three exchange stored values with the project, so one swap() serves both directions. The active
 * space, colours, drags and pixel matrix images are reached through hooks that may be empty.
 */
#include "orbisk/commands/space_commands.h"

#include "orbisk/commands/operations/scene_operations.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/operations/fixture_removal.h"
#include "lx_gui/operations/scene_cleanup.h"
#include "lx_gui/operations/space_operations.h"
#include "lx_gui/operations/station_operations.h"
#include "lx_gui/operations/timeline_length_operations.h"
#include "lx_gui/plan/space_outline.h"

#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/appengine/object_lookups.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/scene.h"
#include "lx_objects/space_hierarchy.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"
#include "tarnix_core/util/warning_sink.h"

#include <algorithm>

namespace {

// Sizes of the id sets used below, and so the exclusive upper bound of the ids they can hold. Sets
// from elsewhere are resized to these before they are stored or united, so that both sides have
// the same length.
constexpr quint32 spaceCommandsSpaces = 30;
constexpr quint32 spaceCommandsStations = 100;
constexpr quint32 spaceCommandsScenes = 150;
constexpr quint32 spaceCommandsFixtures = 2000;
constexpr quint32 spaceCommandsInstances = 4000;

// A function-local static exists from its first use, so hooks can be installed during start-up
// regardless of the order in which other statics are built. Until then the hooks are empty, which
// is why callers test a hook before calling it.
SpaceCommandHooks &spaceCommandsHooks()
{
    static SpaceCommandHooks hooks;
    return hooks;
}

// An id outside the range gives an empty set of the right size, not an error.
bitvector spaceCommandsOne(quint32 id, quint32 size)
{
    bitvector bits(size);
    if (id < size)
        bits.setBit(id, true);
    return bits;
}

// Compares keys pair by pair and ignores the values: {3, 5} matches {3, 5} with other positions,
// but not {3, 7}. Both maps must iterate in the same order.
template <class Map> bool spaceCommandsSameKeys(const Map &a, const Map &b)
{
    // The sizes must be compared first, because std::equal with three iterators would otherwise
    // read past the end of a shorter b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto &x, const auto &y) { return x.first == y.first; });
}

template <class Map> bitvector spaceCommandsKeys(const Map &map)
{
    bitvector bits(spaceCommandsSpaces);
    for (const auto &entry : map) {
        if (entry.first < spaceCommandsSpaces)
            bits.setBit(entry.first, true);
    }
    return bits;
}

// Brings the pixel matrices of the spaces and their ancestors up to date and
// collects the builds of their users.
void spaceCommandsNotifyChanged(const bitvector &spaces, VastelOperations::PendingRebuild &pending)
{
    // Nothing is built at this point. Both calls add to pending, which the command hands over once
    // its edit has ended.
    FixtureSamplers::updateSpacesAndAncestors(spaces, pending);
    VastelOperations::collectSpaceRebuild(spaces, pending);
}

// The form for one space, used while several edits of the same command are still collecting into
// one pending set.
void spaceCommandsUpdateSpace(Archive::ObjectId space, VastelOperations::PendingRebuild &pending)
{
    FixtureSamplers::updateSpace(space, pending);
    VastelOperations::collectSpaceRebuild(space, pending);
}

// A free function has no tr() of its own, so the texts use the translation context of the command
// class.
void spaceCommandsDepthMessage()
{
    CapacityWarningText warning;
    warning.text = CreateSpaceCommand::tr("A space cannot be created here.");
    warning.informativeText =
        CreateSpaceCommand::tr("The maximum allowed depth of the space hierarchy is %1.").arg(CreateSpaceCommand::MAX_DEPTH);
    showWarning(warning);
}

} // namespace

// Replaces the whole set at once; a hook left empty in the new set is gone even if it was
// installed before.
void SpaceCommandHooks::install(SpaceCommandHooks hooks)
{
    spaceCommandsHooks() = std::move(hooks);
}

// Returns a reference to the one shared set, so a later install() also changes what a kept
// reference shows.
const SpaceCommandHooks &SpaceCommandHooks::installed()
{
    return spaceCommandsHooks();
}

// --- Create

CreateSpaceCommand::CreateSpaceCommand(Archive::ObjectId parent, const QPointF &position, const QPolygonF &outline,
                                       LumekAppEngine *engine)
    : LumekUndoCommand(QObject::tr("Create Space"), engine), m_parent(parent), m_position(position),
      m_outline(outline), m_enclosed(spaceCommandsSpaces)
{}

CreateSpaceCommand::~CreateSpaceCommand() = default;

// Besides checking, this fills m_enclosed, which build() reads, so it has to run before the first
// redo. The capacity questions come first, then the parent, then the depth of the new space and of
// the spaces it would push down.
bool CreateSpaceCommand::canExecute()
{
    if (!confirmSpaceCapacity(1) || !confirmPixelMatrixCapacity(1))
        return false;
    // The new space's Off scene needs a scene and its content; a full array
    // found only half way through the edit would end it as an internal error.
    if (!confirmCapacity(Scene::ARRAY_ID, 1) || !confirmCapacity(StaticScene::ARRAY_ID, 1))
        return false;
    // A parent that is gone leaves nothing to draw in.
    if (!Archive::getObject<Space>(m_parent, 0))
        return false;
    // The new space lies one level below its parent, so a parent at MAX_DEPTH - 1 is still
    // accepted and one at MAX_DEPTH is refused.
    if (VastelOperations::spaceDepth(m_parent) >= MAX_DEPTH) {
        spaceCommandsDepthMessage();
        return false;
    }
    // The outline is in the new space's own coordinates and has to be shifted into the parent's
    // before comparing. A 10 by 10 outline at position (20, 5) covers (20, 5) to (30, 15) there.
    m_enclosed = enclosedChildSpaces(m_parent, m_outline.translated(m_position));
    m_enclosed.resize(spaceCommandsSpaces);
    // Every enclosed space and all below it move one level down.
    bitvector moving = m_enclosed;
    // The descendants go into the copy only. m_enclosed must keep just the direct children, since
    // build() gives those a new parent and the deeper spaces follow along.
    moving |= UsageTracker::descendantSpaces(m_enclosed, 0);
    for (auto id = moving.find_first(); id != bitvector::npos; id = moving.find_next(id)) {
        if (VastelOperations::spaceDepth(Archive::ObjectId(id)) >= MAX_DEPTH) {
            spaceCommandsDepthMessage();
            return false;
        }
    }
    return true;
}

void CreateSpaceCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    // Redone at this point means that an undo is about to start, and a negative id that no space
    // has been created. The rest is needed only for undo, while the space still exists and can be
    // deselected.
    if (state() != Redone || m_spaceId < 0)
        return;
    SelectionManager *selection = selectionManager();
    const SpaceCommandHooks &hooks = SpaceCommandHooks::installed();
    // The lock covers both the switch of the active space and the deselection. unlock() is called
    // by hand, so no return may be added in between.
    if (selection)
        selection->lock();
    // Reading and setting are separate hooks and both are needed. The parent becomes active only
    // if the user is in the space that is about to vanish.
    if (hooks.activeSpace && hooks.setActiveSpace && hooks.activeSpace(engine()) == Archive::ObjectId(m_spaceId))
        hooks.setActiveSpace(engine(), m_parent);
    select(Space::ARRAY_ID, spaceCommandsOne(quint32(m_spaceId), spaceCommandsSpaces), SelectionManager::Remove);
    if (selection)
        selection->unlock();
}

// The space is created first because its id is the target of the placements that follow. Child
// spaces, fixture instances and stations are then moved in, and the Off scene is added last.
void CreateSpaceCommand::build()
{
    const Archive::ObjectId spaceId = VastelOperations::createSpace(m_position, m_outline, m_parent);
    m_spaceId = qint32(spaceId);
    // Without this hook the colour stays as createSpace() left it. The hook receives the parent's
    // colour, or 0 if the parent is not found.
    if (const auto &nextColour = SpaceCommandHooks::installed().nextColour) {
        const auto parent = Archive::getLatestObject<Space>(m_parent, 0);
        Archive::editObject<Space>(spaceId, 0)->colour = nextColour(engine(), parent ? parent->colour : 0);
    }

    std::vector<VastelOperations::Placement> children;
    for (auto id = m_enclosed.find_first(); id != bitvector::npos; id = m_enclosed.find_next(id)) {
        const auto child = Archive::getLatestObject<Space>(Archive::ObjectId(id), 0);
        if (!child)
            continue;
        VastelOperations::Placement placement;
        placement.objectId = Archive::ObjectId(id);
        placement.location.spaceId = spaceId;
        // Subtracting the new origin keeps the child where it is on the plan: at (25, 12) in the
        // parent and with the new space at (20, 5), it gets (5, 7).
        placement.location.position = child->location.position - m_position;
        children.push_back(placement);
    }
    VastelOperations::swapSpacePlacements(children);

    // Points inside the outline placed in the parent's coordinates.
    const QPolygonF placed = m_outline.translated(m_position);
    // An object counts as inside by its position point alone, not by its extent. With the odd-even
    // rule, a part that a self-crossing outline encloses twice counts as outside.
    const auto inside = [&placed](const QPointF &point) { return placed.containsPoint(point, Qt::OddEvenFill); };

    const bitvector parentInstances = UsageTracker::fixtureInstancesInSpace(m_parent, 0);
    bitvector marked(spaceCommandsInstances);
    bitvector fixtures(spaceCommandsFixtures);
    // First pass: marks the instances inside the outline and notes their fixtures, so that the
    // next loop can check each fixture as a whole.
    for (auto id = parentInstances.find_first(); id != bitvector::npos; id = parentInstances.find_next(id)) {
        const auto instance = Archive::getLatestObject<FixtureInstance>(Archive::ObjectId(id), 0);
        if (!instance || !inside(instance->location.position))
            continue;
        marked.setBit(quint32(id), false);
        if (instance->fixture < spaceCommandsFixtures)
            fixtures.setBit(instance->fixture, false);
    }
    // A fixture moves only with all its instances.
    for (auto id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id)) {
        // Looks up the fixture's instances wherever they are, not just those in the parent. With
        // four instances and three inside the outline, the three marks are cleared again and the
        // fixture stays entirely where it was.
        bitvector all(spaceCommandsInstances);
        UsageTracker::collectFixtureInstances(Archive::ObjectId(id), all, 0);
        bool whole = true;
        for (auto i = all.find_first(); i != bitvector::npos && whole; i = all.find_next(i))
            whole = i < marked.size() && marked.test(i);
        if (!whole) {
            for (auto i = all.find_first(); i != bitvector::npos; i = all.find_next(i)) {
                if (i < marked.size())
                    marked.clearBit(quint32(i));
            }
        }
    }
    std::vector<VastelOperations::Placement> instances;
    for (auto id = marked.find_first(); id != bitvector::npos; id = marked.find_next(id)) {
        // The lookup is not tested again: an id was marked only after its instance had been found,
        // and nothing is removed in between.
        const auto instance = Archive::getLatestObject<FixtureInstance>(Archive::ObjectId(id), 0);
        VastelOperations::Placement placement;
        placement.objectId = Archive::ObjectId(id);
        placement.location.spaceId = spaceId;
        placement.location.position = instance->location.position - m_position;
        instances.push_back(placement);
    }
    // The matrices can be updated only after the placements have changed, as they have to reflect
    // the new contents.
    if (!instances.empty()) {
        VastelOperations::swapFixtureInstancePlacements(instances);
        spaceCommandsUpdateSpace(m_parent, m_pending);
    }
    // The spaces taken in bring their fixtures into the new space's matrix.
    if (!instances.empty() || !children.empty())
        spaceCommandsUpdateSpace(spaceId, m_pending);

    const bitvector parentStations = UsageTracker::stationsInSpace(m_parent, 0);
    VastelOperations::StationPlacements stations;
    for (auto id = parentStations.find_first(); id != bitvector::npos; id = parentStations.find_next(id)) {
        const auto station = Archive::getLatestObject<Station>(Archive::ObjectId(id), 0);
        // A station has no parts to keep together, so its own position decides.
        if (!station || !inside(station->location.position))
            continue;
        SpaceLocation location;
        location.spaceId = spaceId;
        location.position = station->location.position - m_position;
        stations.emplace_back(Archive::ObjectId(id), location);
    }
    VastelOperations::moveStations(stations);

    // Comes last because the scene needs the finished space. Its fade is a tenth of the default,
    // so a default of 2000 gives 200.
    LumekOperations::createOffScene(spaceId, LumekOperations::defaultSceneFadeTime() / 10);
}

void CreateSpaceCommand::doRedo()
{
    recordOrReplay(m_undo, [this] { build(); });
}

// The image is dropped before the replay, because pixelMatrixId can be read only while the space
// still exists.
void CreateSpaceCommand::doUndo()
{
    if (m_spaceId >= 0) {
        const auto space = Archive::getLatestObject<Space>(Archive::ObjectId(m_spaceId), 0);
        const auto &drop = SpaceCommandHooks::installed().dropPixelMatrixImage;
        if (space && drop)
            drop(engine(), space->pixelMatrixId);
    }
    // The function is empty because an undo has no new edit to make; the changes recorded in
    // m_undo are taken back.
    recordOrReplay(m_undo, [] {});
}

void CreateSpaceCommand::afterEdit()
{
    // Selects the space after its first creation only. A later redo brings it back and leaves the
    // selection alone.
    if (state() == New && m_spaceId >= 0)
        select(Space::ARRAY_ID, spaceCommandsOne(quint32(m_spaceId), spaceCommandsSpaces), SelectionManager::Replace);
    queueBuilds(m_pending);
}

// --- Delete

DeleteSpacesCommand::DeleteSpacesCommand(const bitvector &spaces, LumekAppEngine *engine)
    : LumekUndoCommand(tr("Delete Spaces"), engine), m_spaces(spaces), m_spacesAbove(spaceCommandsSpaces),
      m_instances(spaceCommandsInstances), m_fixtures(spaceCommandsFixtures), m_patchedFixtures(spaceCommandsFixtures),
      m_scenes(spaceCommandsScenes), m_stations(spaceCommandsStations), m_touchStationsStaying(spaceCommandsStations)
{
    // Id 0 is taken out of the request, even if the caller passed it.
    m_spaces.resize(spaceCommandsSpaces);
    m_spaces.clearBit(0);
    // Ids that name no space are no part of the deletion.
    for (auto id = m_spaces.find_first(); id != bitvector::npos; id = m_spaces.find_next(id)) {
        if (!Archive::getObject<Space>(Archive::ObjectId(id), 0))
            m_spaces.clearBit(quint32(id));
    }
    // The remaining sets stay empty here, and canExecute() refuses the command because m_spaces is
    // empty.
    if (!m_spaces.any())
        return;
    // A space takes everything below it along, so the contents must be collected after this union
    // and not before.
    m_spaces |= UsageTracker::descendantSpaces(m_spaces, 0);
    m_spaces.resize(spaceCommandsSpaces);

    for (auto id = m_spaces.find_first(); id != bitvector::npos; id = m_spaces.find_next(id)) {
        const Archive::ObjectId space = Archive::ObjectId(id);
        bitvector instances = UsageTracker::fixtureInstancesInSpace(space, 0);
        instances.resize(spaceCommandsInstances);
        m_instances |= instances;
        bitvector scenes = UsageTracker::scenesInSpace(space, 0);
        scenes.resize(spaceCommandsScenes);
        m_scenes |= scenes;
        bitvector stations = UsageTracker::stationsInSpace(space, 0);
        stations.resize(spaceCommandsStations);
        m_stations |= stations;
    }

    // A fixture is treated as a whole only if all its instances are being deleted. With both of
    // its two instances here it goes to m_fixtures, or to m_patchedFixtures if it has patch
    // records. With one instance elsewhere it is in neither set and loses just the instance in
    // m_instances.
    bitvector whole = fullySelectedFixtures(m_instances, 0);
    whole.resize(spaceCommandsFixtures);
    const PatchRecordContainer &records = patchCache().records();
    for (auto id = whole.find_first(); id != bitvector::npos; id = whole.find_next(id)) {
        if (records.recordsOfFixture(quint32(id)).empty())
            m_fixtures.setBit(quint32(id), false);
        else
            m_patchedFixtures.setBit(quint32(id), false);
    }

    // The space to make active if the current one is deleted. When the common space is itself
    // among the deleted, as when a space goes together with its children, its parent is taken
    // instead.
    const Archive::ObjectId common = nearestCommonSpace(m_spaces);
    m_fallback = common;
    if (common < spaceCommandsSpaces && m_spaces.test(common)) {
        const auto space = Archive::getObject<Space>(common, 0);
        m_fallback = space ? space->location.spaceId : Archive::INVALID_OBJECT;
    }

    // Collects the remaining ancestors, whose matrices lose content. The walk stops at a deleted
    // ancestor, since that one makes its own walk: in the chain 0, 2, 5, 7 with 5 and 7 deleted, 7
    // stops at once and 5 adds 2 and 0.
    for (auto id = m_spaces.find_first(); id != bitvector::npos; id = m_spaces.find_next(id)) {
        const auto space = Archive::getObject<Space>(Archive::ObjectId(id), 0);
        Archive::ObjectId above = space ? space->location.spaceId : Archive::INVALID_OBJECT;
        // A parent cycle of a damaged project ends within the array's size.
        for (quint32 steps = 0; above < spaceCommandsSpaces && !m_spaces.test(above) && steps < spaceCommandsSpaces;
             ++steps) {
            m_spacesAbove.setBit(above, false);
            const auto parent = Archive::getObject<Space>(above, 0);
            above = parent ? parent->location.spaceId : Archive::INVALID_OBJECT;
        }
    }

    // Touch stations share the array with other stations and are told apart by their class. Those
    // that stay may still refer to a deleted space, so run() passes them to
    // removeSpaceReferences().
    for (auto it = Archive::objects<Station>(0); it.next();) {
        const Archive::ObjectId id = it->objectId();
        if (id < spaceCommandsStations && !m_stations.test(id) && dynamic_cast<const TouchStation *>(it.operator->()))
            m_touchStationsStaying.setBit(id, false);
    }
}

DeleteSpacesCommand::~DeleteSpacesCommand() = default;

bool DeleteSpacesCommand::canExecute()
{
    if (!m_spaces.any())
        return false;
    // Has an effect beyond the check: a drag of these spaces is cancelled before they are removed.
    if (const auto &cancel = SpaceCommandHooks::installed().cancelDragOf)
        cancel(engine(), m_spaces);
    return true;
}

void DeleteSpacesCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    // Before an undo there is nothing to deselect, as the objects are not in the project then.
    if (state() == Redone)
        return;
    SelectionManager *selection = selectionManager();
    if (selection)
        selection->lock();
    // Must happen while the objects still exist. The patched fixtures are not deselected, because
    // they remain in the project.
    select(Space::ARRAY_ID, m_spaces, SelectionManager::Remove);
    select(Fixture::ARRAY_ID, m_fixtures, SelectionManager::Remove);
    select(FixtureInstance::ARRAY_ID, m_instances, SelectionManager::Remove);
    select(Scene::ARRAY_ID, m_scenes, SelectionManager::Remove);
    select(Station::ARRAY_ID, m_stations, SelectionManager::Remove);
    const SpaceCommandHooks &hooks = SpaceCommandHooks::installed();
    if (hooks.activeSpace && hooks.setActiveSpace) {
        const Archive::ObjectId active = hooks.activeSpace(engine());
        if (active < spaceCommandsSpaces && m_spaces.test(active))
            hooks.setActiveSpace(engine(), m_fallback);
    }
    if (selection)
        selection->unlock();
}

// Contents go before their container: fixtures, scenes and stations first, then the references to
// the spaces, then the spaces. The ancestors are updated at the end, when the deleted spaces no
// longer count. The two local undo objects are dropped after the run, since undo relies on m_undo.
void DeleteSpacesCommand::run()
{
    recordOrReplay(m_undo, [this] {
        VastelOperations::FixtureRemovalUndo removal;
        VastelOperations::removeFixtures(removal, m_fixtures, m_instances, nullptr, m_pending);
        // Patched fixtures stay in the project, unplaced.
        VastelOperations::SceneCleanupUndo cleanup;
        cleanup.removeFixtures(m_patchedFixtures, m_pending);
        LumekOperations::deleteScenes(m_scenes);
        VastelOperations::removeStations(m_stations);
        VastelOperations::removeSpaceReferences(m_spaces, m_touchStationsStaying);
        VastelOperations::deleteSpaces(m_spaces, m_pending);
        FixtureSamplers::updateSpaces(m_spacesAbove, m_pending);
    });
}

void DeleteSpacesCommand::doRedo()
{
    run();
}

void DeleteSpacesCommand::doUndo()
{
    run();
}

void DeleteSpacesCommand::afterEdit()
{
    queueBuilds(m_pending);
}

// --- Position

SetSpacePositionCommand::SetSpacePositionCommand(const bitvector &spaces, std::optional<qreal> x,
                                                 std::optional<qreal> y)
    : ArchiveCommand(tr("Set Space Position"))
{
    for (auto id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id)) {
        const auto space = Archive::getObject<Space>(Archive::ObjectId(id), 0);
        if (!space)
            continue;
        const QPointF current = space->location.position;
        // A coordinate that was not given keeps its current value. For a space at (10, 20) with
        // only x = 15 the wanted shift is (5, 0); if just 3 of it is allowed, (13, 20) is stored,
        // and if none is, the space is left out.
        const QPointF target(x.value_or(current.x()), y.value_or(current.y()));
        const QPointF allowed = constrainSpaceMove(*space, target - current);
        if (!allowed.isNull())
            m_positions[Archive::ObjectId(id)] = current + allowed;
    }
}

// Takes the positions as they are, without constrainSpaceMove(), so the caller is responsible for
// limiting them.
SetSpacePositionCommand::SetSpacePositionCommand(const PositionMap &positions)
    : ArchiveCommand(tr("Set Space Position")), m_positions(positions)
{}

SetSpacePositionCommand::~SetSpacePositionCommand() = default;

int SetSpacePositionCommand::id() const
{
    return commandIdOf<SetSpacePositionCommand>();
}

// Copies nothing from the newer command. After a run m_positions holds the positions from before
// the first move, and the project already has the latest: for moves from 10 to 12 to 15 this
// command keeps 10, so one undo returns to 10 and redo to 15.
bool SetSpacePositionCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *move = dynamic_cast<const SetSpacePositionCommand *>(other);
    return move && spaceCommandsSameKeys(m_positions, move->m_positions);
}

// Drops spaces that are gone or already in place, so that a command without effect does not reach
// the undo stack.
bool SetSpacePositionCommand::canExecute()
{
    for (auto it = m_positions.begin(); it != m_positions.end();) {
        const auto space = Archive::getObject<Space>(it->first, 0);
        if (!space || space->location.position == it->second)
            it = m_positions.erase(it);
        else
            ++it;
    }
    return !m_positions.empty();
}

void SetSpacePositionCommand::swap()
{
    // Exchanges the values but leaves the keys, so the same set of spaces is reported on redo and
    // on undo.
    VastelOperations::swapSpacePositions(m_positions);
    spaceCommandsNotifyChanged(spaceCommandsKeys(m_positions), m_pending);
}

void SetSpacePositionCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void SetSpacePositionCommand::doRedo()
{
    swap();
}

void SetSpacePositionCommand::doUndo()
{
    swap();
}

void SetSpacePositionCommand::afterEdit()
{
    // Cleared after handing over, so that the next undo or redo does not queue these builds again.
    TimelineBuilder::enqueuePending(m_pending);
    m_pending.clear();
}

// --- Shape

SetSpaceShapeCommand::SetSpaceShapeCommand(const QString &text, const OutlineMap &outlines,
                                           const PositionMap &spacePositions)
    : ArchiveCommand(text), m_outlines(outlines), m_spaces(spacePositions)
{}

SetSpaceShapeCommand::~SetSpaceShapeCommand() = default;

// Besides checking, this brings each outline to a top left corner of (0, 0) and moves the space
// and its contents to compensate. If the outline starts at (-5, 0) and the space is at (20, 10),
// the space goes to (15, 10) and a child at (8, 4) to (13, 4): 20 + 8 and 15 + 13 are both 28.
bool SetSpaceShapeCommand::canExecute()
{
    // Starts from the current position unless one is already planned, and returns a reference so
    // that shifts add up. A space that is reshaped and also lies in a reshaped parent receives
    // both.
    const auto currentPosition = [](PositionMap &map, Archive::ObjectId id, const QPointF &current) -> QPointF & {
        return map.try_emplace(id, current).first->second;
    };
    for (auto it = m_outlines.begin(); it != m_outlines.end();) {
        const auto space = Archive::getObject<Space>(it->first, 0);
        // Outlines of missing spaces, with fewer than three points or without a change are dropped
        // here, so they cause no shift.
        if (!space || it->second.size() < 3 || it->second == spacePolygon(*space)) {
            it = m_outlines.erase(it);
            continue;
        }
        QPolygonF &outline = it->second;
        const QPointF shift = outline.boundingRect().topLeft();
        if (!shift.isNull()) {
            outline.translate(-shift);
            currentPosition(m_spaces, it->first, space->location.position) += shift;
            const bitvector children = UsageTracker::childSpaces(it->first, 0, 0);
            for (auto id = children.find_first(); id != bitvector::npos; id = children.find_next(id)) {
                if (const auto child = Archive::getObject<Space>(Archive::ObjectId(id), 0))
                    currentPosition(m_spaces, Archive::ObjectId(id), child->location.position) -= shift;
            }
            const bitvector &instances = UsageTracker::fixtureInstancesInSpace(it->first, 0);
            for (auto id = instances.find_first(); id != bitvector::npos; id = instances.find_next(id)) {
                if (const auto instance = Archive::getObject<FixtureInstance>(Archive::ObjectId(id), 0))
                    currentPosition(m_instances, Archive::ObjectId(id), instance->location.position) -= shift;
            }
            const bitvector &scenes = UsageTracker::scenesInSpace(it->first, 0);
            for (auto id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id)) {
                if (const auto scene = Archive::getObject<Scene>(Archive::ObjectId(id), 0))
                    currentPosition(m_scenes, Archive::ObjectId(id), scene->location.position) -= shift;
            }
            const bitvector &stations = UsageTracker::stationsInSpace(it->first, 0);
            for (auto id = stations.find_first(); id != bitvector::npos; id = stations.find_next(id)) {
                if (const auto station = Archive::getObject<Station>(Archive::ObjectId(id), 0))
                    currentPosition(m_stations, Archive::ObjectId(id), station->location.position) -= shift;
            }
        }
        // std::unique merges only neighbouring equal points, so a closing point equal to the first
        // one is kept.
        outline.erase(std::unique(outline.begin(), outline.end()), outline.end());
        ++it;
    }
    // Has to wait until all outlines are done, because shifts from a space and its parent can
    // cancel each other out.
    for (auto it = m_spaces.begin(); it != m_spaces.end();) {
        const auto space = Archive::getObject<Space>(it->first, 0);
        if (!space || space->location.position == it->second)
            it = m_spaces.erase(it);
        else
            ++it;
    }
    // The maps of instances, scenes and stations need no test: they are filled only for an outline
    // that stays in m_outlines.
    return !m_outlines.empty() || !m_spaces.empty();
}

// Positions are exchanged before the outlines, so that each matrix update sees the new shape
// together with the moved contents.
void SetSpaceShapeCommand::swap()
{
    VastelOperations::swapFixtureInstancePositions(m_instances);
    VastelOperations::swapScenePositions(m_scenes);
    VastelOperations::swapSpacePositions(m_spaces);
    VastelOperations::swapStationPositions(m_stations);
    for (auto &entry : m_outlines) {
        const auto space = Archive::editObject<Space>(entry.first, 0);
        if (!space)
            continue;
        // The old outline must be read before it is overwritten. It then takes the place of the
        // new one in the map, which makes the next call the reverse of this one.
        QPolygonF old = spacePolygon(*space);
        space->setOutline(entry.second);
        entry.second = std::move(old);
        spaceCommandsUpdateSpace(entry.first, m_pending);
    }
}

void SetSpaceShapeCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void SetSpaceShapeCommand::doRedo()
{
    swap();
}

void SetSpaceShapeCommand::doUndo()
{
    swap();
}

void SetSpaceShapeCommand::afterEdit()
{
    TimelineBuilder::enqueuePending(m_pending);
    m_pending.clear();
}

// --- Type

SetSpaceTypeCommand::SetSpaceTypeCommand(const bitvector &spaces, quint8 type) : ArchiveCommand(tr("Set Space Type"))
{
    for (auto id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id)) {
        const auto space = Archive::getObject<Space>(Archive::ObjectId(id), 0);
        // Spaces that already have the type are left out, so canExecute() only needs to look for
        // an empty map.
        if (space && space->type != type)
            m_types[Archive::ObjectId(id)] = type;
    }
}

SetSpaceTypeCommand::~SetSpaceTypeCommand() = default;

int SetSpaceTypeCommand::id() const
{
    return commandIdOf<SetSpaceTypeCommand>();
}

// As with positions, the older command keeps the types from before its first run: after changes
// from 1 to 2 to 3, one undo gives 1 again.
bool SetSpaceTypeCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *typed = dynamic_cast<const SetSpaceTypeCommand *>(other);
    return typed && spaceCommandsSameKeys(m_types, typed->m_types);
}

bool SetSpaceTypeCommand::canExecute()
{
    return !m_types.empty();
}

// Reports the spaces once, after all types have been exchanged, so that updates do not see a half
// changed set. An entry whose space is not found keeps its value.
void SetSpaceTypeCommand::swap()
{
    for (auto &entry : m_types) {
        const auto space = Archive::editObject<Space>(entry.first, 0);
        if (space)
            std::swap(space->type, entry.second);
    }
    spaceCommandsNotifyChanged(spaceCommandsKeys(m_types), m_pending);
}

void SetSpaceTypeCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void SetSpaceTypeCommand::doRedo()
{
    swap();
}

void SetSpaceTypeCommand::doUndo()
{
    swap();
}

void SetSpaceTypeCommand::afterEdit()
{
    TimelineBuilder::enqueuePending(m_pending);
    m_pending.clear();
}
