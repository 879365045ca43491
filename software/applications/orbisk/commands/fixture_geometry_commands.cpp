/*
 * Moves, spreads, mirrors, turns and resizes fixture instances and sets the maximum intensity of
 * fixtures. Most constructors work out the target values and leave out objects that would not
 * change, so a command without entries is refused by canExecute. A redo then swaps the stored
 * values with those in the objects, which makes the same swap serve as the undo. The angle offset
 * is the exception: it adds a number and flips its sign. Edits to instances also note the spaces
 * they touch, tell the samplers about them, and queue the resulting builds in afterEdit.
 */
#include "orbisk/commands/fixture_geometry_commands.h"

#include "lx_gui/plan/space_outline.h"

#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/appengine/object_lookups.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>
#include <vector>

namespace {

using FixtureGeometry::PendingBuilds;

bitvector geometrySpaces()
{
    return bitvector(ObjectLookups::SpaceBits);
}

void geometryMarkSpace(bitvector &spaces, quint32 spaceId)
{
    // An id beyond the set, such as that of an instance without a valid space, is left out.
    if (spaceId < spaces.size())
        spaces.set(spaceId);
}

void geometryNotify(const bitvector &spaces, PendingBuilds &pending)
{
    if (spaces.any())
        FixtureSamplers::updateSpacesAndAncestors(spaces, pending);
}

void geometryQueue(PendingBuilds &pending)
{
    if (!pending.empty())
        TimelineBuilder::enqueuePending(pending);
    // Emptied after queueing, so the next undo or redo does not queue the same builds again.
    pending.clear();
}

template <class Ids> void forEachId(const bitvector &ids, Ids run)
{
    for (auto id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id))
        run(quint32(id));
}

// Compares the ids and ignores the values. Ids 3 and 5 match 3 and 5 whatever is stored for them,
// but not 3 and 7. The maps are ordered, so one walk in step is enough.
template <class Map> bool geometrySameKeys(const Map &a, const Map &b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto &x, const auto &y) { return x.first == y.first; });
}

quint16 geometryWrapAngle(int angle)
{
    // The remainder of a negative number is negative in C++, hence the added turn: -90 gives 270,
    // and 450 gives 90.
    return quint16((angle % 360 + 360) % 360);
}

// Swaps each stored angle with the instance's; marks their spaces.
void geometrySwapAngles(std::map<quint32, quint16> &angles, bitvector &spaces)
{
    for (auto &[instanceId, angle] : angles) {
        const auto instance = Archive::editObject<FixtureInstance>(instanceId, 0);
        std::swap(instance->angle, angle);
        geometryMarkSpace(spaces, instance->location.spaceId);
    }
}

} // namespace

namespace FixtureGeometry {

PositionRecord::PositionRecord() : m_spaces(geometrySpaces()) {}

// A coordinate that is not given keeps its current value. The wish then passes through
// constrainPointPlace, so the stored target can differ from what was asked for.
void PositionRecord::add(quint32 instanceId, std::optional<qreal> x, std::optional<qreal> y)
{
    const auto instance = Archive::getObject<FixtureInstance>(instanceId, 0);
    if (!instance)
        return;
    const QPointF current = instance->location.position;
    const QPointF wanted(x.value_or(current.x()), y.value_or(current.y()));
    const quint32 spaceId = instance->location.spaceId;
    record(instanceId, current, constrainPointPlace(spaceId, current, wanted), spaceId);
}

void PositionRecord::addStep(quint32 instanceId, const QPointF &offset)
{
    const auto instance = Archive::getObject<FixtureInstance>(instanceId, 0);
    if (!instance)
        return;
    const QPointF current = instance->location.position;
    const quint32 spaceId = instance->location.spaceId;
    // Here the constraint works on the offset and not on the end point; what it returns is added
    // to the current position.
    record(instanceId, current, current + constrainPointMove(spaceId, current, offset), spaceId);
}

void PositionRecord::record(quint32 instanceId, const QPointF &current, const QPointF &target,
                            quint32 spaceId)
{
    // An instance that would stay where it is gets no entry, so a move without effect leaves the
    // record empty.
    if (target == current)
        return;
    m_positions[instanceId] = target;
    geometryMarkSpace(m_spaces, spaceId);
}

bool PositionRecord::sameInstances(const PositionRecord &o) const
{
    return geometrySameKeys(m_positions, o.m_positions);
}

// Afterwards the record holds the positions the instances had before, so a second call puts them
// back. The spaces stay valid because only the position changes.
void PositionRecord::swap()
{
    for (auto &[instanceId, position] : m_positions) {
        const auto instance = Archive::editObject<FixtureInstance>(instanceId, 0);
        std::swap(instance->location.position, position);
    }
}

} // namespace FixtureGeometry

// --- Position

SetFixtureInstancePositionCommand::SetFixtureInstancePositionCommand() = default;

SetFixtureInstancePositionCommand::SetFixtureInstancePositionCommand(const bitvector &instances,
                                                                     std::optional<qreal> x, std::optional<qreal> y)
{
    forEachId(instances, [&](quint32 id) { m_record.add(id, x, y); });
}

SetFixtureInstancePositionCommand::~SetFixtureInstancePositionCommand() = default;

int SetFixtureInstancePositionCommand::id() const
{
    // Nudges and typed positions are one kind of step.
    return commandIdOf<SetFixtureInstancePositionCommand>();
}

// Nothing has to be copied from the newer step. If x went from 0 to 5 and then to 8, this record
// still holds 0, and undoing the merged step goes straight back to it while storing 8 for the
// redo. That works only if both steps cover the same instances.
bool SetFixtureInstancePositionCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *move = dynamic_cast<const SetFixtureInstancePositionCommand *>(other);
    return move && m_record.sameInstances(move->m_record);
}

bool SetFixtureInstancePositionCommand::canExecute()
{
    return !m_record.empty();
}

void SetFixtureInstancePositionCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void SetFixtureInstancePositionCommand::doRedo()
{
    m_record.swap();
    // The samplers are told after the swap, when the instances already have their new positions.
    geometryNotify(m_record.spaces(), m_pending);
}

void SetFixtureInstancePositionCommand::doUndo()
{
    doRedo();
}

void SetFixtureInstancePositionCommand::afterEdit()
{
    geometryQueue(m_pending);
}

OffsetFixtureInstancePositionCommand::OffsetFixtureInstancePositionCommand(const bitvector &instances,
                                                                           const QPointF &offset)
{
    forEachId(instances, [&](quint32 id) { m_record.addStep(id, offset); });
}

OffsetFixtureInstancePositionCommand::~OffsetFixtureInstancePositionCommand() = default;

// --- Distribute

DistributeFixtureInstancePositionsCommand::DistributeFixtureInstancePositionsCommand(const bitvector &instances,
                                                                                     int axis)
{
    // Spreads the different coordinates evenly between the lowest and the highest, in x for axis 1
    // and in y otherwise. Instances that share a coordinate stay in line with each other. With x
    // at 0, 0, 3 and 10 the distinct values are 0, 3 and 10, so the 3 moves to 5 and the others
    // stay.
    std::vector<std::pair<quint32, qreal>> coordinates;
    forEachId(instances, [&](quint32 id) {
        if (const auto instance = Archive::getObject<FixtureInstance>(id, 0)) {
            const QPointF &at = instance->location.position;
            coordinates.emplace_back(id, axis == 1 ? at.x() : at.y());
        }
    });
    std::vector<qreal> distinct;
    for (const auto &entry : coordinates)
        distinct.push_back(entry.second);
    std::sort(distinct.begin(), distinct.end());
    // unique only drops neighbours that are equal, so the sort has to come first.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // One coordinate has no extent to spread over: nothing moves.
    if (distinct.size() < 2)
        return;
    const qreal low = distinct.front();
    const qreal span = distinct.back() - low;
    const qreal steps = qreal(distinct.size() - 1);
    for (const auto &[id, value] : coordinates) {
        // Each value is in the sorted list, so the search finds its exact rank, counted from 0.
        const auto k = std::lower_bound(distinct.begin(), distinct.end(), value) - distinct.begin();
        const qreal spread = low + qreal(k) / steps * span;
        if (axis == 1)
            m_record.add(id, spread, std::nullopt);
        else
            m_record.add(id, std::nullopt, spread);
    }
}

DistributeFixtureInstancePositionsCommand::~DistributeFixtureInstancePositionsCommand() = default;

bool DistributeFixtureInstancePositionsCommand::canExecute()
{
    return !m_record.empty();
}

void DistributeFixtureInstancePositionsCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void DistributeFixtureInstancePositionsCommand::doRedo()
{
    m_record.swap();
    geometryNotify(m_record.spaces(), m_pending);
}

void DistributeFixtureInstancePositionsCommand::doUndo()
{
    doRedo();
}

void DistributeFixtureInstancePositionsCommand::afterEdit()
{
    geometryQueue(m_pending);
}

// --- Reflect

ReflectFixtureInstancesCommand::ReflectFixtureInstancesCommand(const bitvector &instances, qreal mirror, int axis)
{
    forEachId(instances, [&](quint32 id) {
        const auto instance = Archive::getObject<FixtureInstance>(id, 0);
        if (!instance)
            return;
        const QPointF &at = instance->location.position;
        // Mirrors the coordinate at the line: with the mirror at 100, an x of 30 becomes 170. An
        // instance on the line itself does not move but may still turn.
        if (axis == 1)
            m_record.add(id, 2 * mirror - at.x(), std::nullopt);
        else
            m_record.add(id, std::nullopt, 2 * mirror - at.y());
        // On axis 1 an angle of 30 becomes 150 and 200 becomes 340, while 90 stays and gets no
        // entry. On the other axis 30 becomes 330.
        const quint16 angle = geometryWrapAngle(axis == 1 ? 180 - int(instance->angle) : -int(instance->angle));
        if (angle != instance->angle)
            m_angles[id] = angle;
    });
}

ReflectFixtureInstancesCommand::~ReflectFixtureInstancesCommand() = default;

bool ReflectFixtureInstancesCommand::canExecute()
{
    // One kind of change is enough, as an instance can turn without moving or move without
    // turning.
    return !m_record.empty() || !m_angles.empty();
}

void ReflectFixtureInstancesCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void ReflectFixtureInstancesCommand::doRedo()
{
    m_record.swap();
    // A copy, because instances that only turn add their spaces to it and the record's own set
    // must not grow.
    bitvector spaces = m_record.spaces();
    geometrySwapAngles(m_angles, spaces);
    geometryNotify(spaces, m_pending);
}

void ReflectFixtureInstancesCommand::doUndo()
{
    doRedo();
}

void ReflectFixtureInstancesCommand::afterEdit()
{
    geometryQueue(m_pending);
}

// --- Angle

SetFixtureInstanceAngleCommand::SetFixtureInstanceAngleCommand(const bitvector &instances, quint16 angle)
    : ArchiveCommand(tr("Set Fixture Angle"))
{
    forEachId(instances, [&](quint32 id) {
        const auto instance = Archive::getObject<FixtureInstance>(id, 0);
        // Instances that already have the angle are left out, so they take no part in the swap or
        // in the comparison for a merge.
        if (instance && instance->angle != angle)
            m_angles[id] = angle;
    });
}

SetFixtureInstanceAngleCommand::~SetFixtureInstanceAngleCommand() = default;

int SetFixtureInstanceAngleCommand::id() const
{
    return commandIdOf<SetFixtureInstanceAngleCommand>();
}

bool SetFixtureInstanceAngleCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *turn = dynamic_cast<const SetFixtureInstanceAngleCommand *>(other);
    // As with positions, this command already holds the angles from before both steps, so matching
    // instances are all a merge needs.
    return turn && geometrySameKeys(m_angles, turn->m_angles);
}

bool SetFixtureInstanceAngleCommand::canExecute()
{
    return !m_angles.empty();
}

void SetFixtureInstanceAngleCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void SetFixtureInstanceAngleCommand::doRedo()
{
    // Gathered anew on each run, since the swap opens each instance anyway and can read its space
    // there.
    bitvector spaces = geometrySpaces();
    geometrySwapAngles(m_angles, spaces);
    geometryNotify(spaces, m_pending);
}

void SetFixtureInstanceAngleCommand::doUndo()
{
    doRedo();
}

void SetFixtureInstanceAngleCommand::afterEdit()
{
    geometryQueue(m_pending);
}

OffsetFixtureInstanceAngleCommand::OffsetFixtureInstanceAngleCommand(const bitvector &instances, int offset)
    : ArchiveCommand(tr("Set Fixture Angle")), m_instances(instances), m_offset(offset)
{}

OffsetFixtureInstanceAngleCommand::~OffsetFixtureInstanceAngleCommand() = default;

int OffsetFixtureInstanceAngleCommand::id() const
{
    return commandIdOf<OffsetFixtureInstanceAngleCommand>();
}

// Merges only for exactly the same set of instances. Turns of +30 and +20 leave offsets of -30 and
// -20, so the sum of -50 undoes both, and the flip after that makes the redo +50.
bool OffsetFixtureInstanceAngleCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *turn = dynamic_cast<const OffsetFixtureInstanceAngleCommand *>(other);
    if (!turn || turn->m_instances != m_instances)
        return false;
    // Both offsets were flipped by their redo, so the sum turns back both.
    m_offset += turn->m_offset;
    return true;
}

bool OffsetFixtureInstanceAngleCommand::canExecute()
{
    return m_instances.any();
}

// Adds the offset to every instance and then flips its sign, so the next call turns back. 350
// turned by 20 becomes 10, and the undo takes 10 - 20 = -10 to 350 again.
void OffsetFixtureInstanceAngleCommand::turn()
{
    bitvector spaces = geometrySpaces();
    forEachId(m_instances, [&](quint32 id) {
        // An id without an instance is passed over, as the set comes straight from the caller and
        // was not checked when the command was built.
        if (!Archive::getLatestObject<FixtureInstance>(id, 0))
            return;
        const auto instance = Archive::editObject<FixtureInstance>(id, 0);
        instance->angle = geometryWrapAngle(int(instance->angle) + m_offset % 360);
        geometryMarkSpace(spaces, instance->location.spaceId);
    });
    geometryNotify(spaces, m_pending);
    m_offset = -m_offset;
}

void OffsetFixtureInstanceAngleCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void OffsetFixtureInstanceAngleCommand::doRedo()
{
    turn();
}

void OffsetFixtureInstanceAngleCommand::doUndo()
{
    turn();
}

void OffsetFixtureInstanceAngleCommand::afterEdit()
{
    geometryQueue(m_pending);
}

// --- Size

SetFixtureInstanceSizeCommand::SetFixtureInstanceSizeCommand(const bitvector &instances,
                                                             std::optional<quint16> width,
                                                             std::optional<quint16> height)
    : ArchiveCommand(tr("Set Fixture Position")), m_spaces(geometrySpaces())
{
    forEachId(instances, [&](quint32 id) {
        const auto instance = Archive::getObject<FixtureInstance>(id, 0);
        if (!instance)
            return;
        // A side that is not given keeps the instance's own value, so width and height can be set
        // separately.
        const std::pair<quint16, quint16> wanted(width.value_or(instance->width), height.value_or(instance->height));
        if (wanted == std::make_pair(instance->width, instance->height))
            return;
        m_sizes[id] = wanted;
        // Resizing never changes the space, so the spaces can be noted once here and used for
        // every undo and redo.
        geometryMarkSpace(m_spaces, instance->location.spaceId);
    });
}

SetFixtureInstanceSizeCommand::~SetFixtureInstanceSizeCommand() = default;

int SetFixtureInstanceSizeCommand::id() const
{
    return commandIdOf<SetFixtureInstanceSizeCommand>();
}

bool SetFixtureInstanceSizeCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *resize = dynamic_cast<const SetFixtureInstanceSizeCommand *>(other);
    // The newer sizes are already in the instances and this command holds the oldest ones, so the
    // merge has nothing to take over.
    return resize && geometrySameKeys(m_sizes, resize->m_sizes);
}

bool SetFixtureInstanceSizeCommand::canExecute()
{
    return !m_sizes.empty();
}

void SetFixtureInstanceSizeCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void SetFixtureInstanceSizeCommand::doRedo()
{
    // After the loop the map holds the former sizes, ready for doUndo, which runs the same
    // exchange.
    for (auto &[id, size] : m_sizes) {
        const auto instance = Archive::editObject<FixtureInstance>(id, 0);
        std::swap(instance->width, size.first);
        std::swap(instance->height, size.second);
    }
    geometryNotify(m_spaces, m_pending);
}

void SetFixtureInstanceSizeCommand::doUndo()
{
    doRedo();
}

void SetFixtureInstanceSizeCommand::afterEdit()
{
    geometryQueue(m_pending);
}

// --- Maximum intensity

SetFixtureMaximumIntensity::SetFixtureMaximumIntensity(const bitvector &fixtures, quint32 maximumIntensity)
    : ArchiveCommand(tr("Set Maximum Intensity For Fixture"))
{
    forEachId(fixtures, [&](quint32 id) {
        const auto fixture = Archive::getObject<Fixture>(id, 0);
        // Fixtures that already have this value get no entry; if that holds for all of them,
        // canExecute refuses the command.
        if (fixture && fixture->fixtureWord() != maximumIntensity)
            m_intensities[id] = maximumIntensity;
    });
}

SetFixtureMaximumIntensity::~SetFixtureMaximumIntensity() = default;

bool SetFixtureMaximumIntensity::canExecute()
{
    return !m_intensities.empty();
}

void SetFixtureMaximumIntensity::doRedo()
{
    for (auto &[id, intensity] : m_intensities) {
        const auto fixture = Archive::editObject<Fixture>(id, 0);
        // The value is reached through a getter and a setter, so the exchange needs a temporary
        // where the other commands can use std::swap. No samplers are told here, as nothing in the
        // geometry changes.
        const quint32 current = fixture->fixtureWord();
        fixture->setFixtureWord(intensity);
        intensity = current;
    }
}

void SetFixtureMaximumIntensity::doUndo()
{
    doRedo();
}
