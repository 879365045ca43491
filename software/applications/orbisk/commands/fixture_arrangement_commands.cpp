/*
 * Rotates fixture instances, or moves them to positions worked out beforehand. The distribute and
 * reflect commands compute their target map while being constructed and hand it to the shared
 * positions command, which exchanges it with the archive on redo and on undo. Targets thus reflect
 * where the instances stood at construction, not at execution.
 */
#include "orbisk/commands/fixture_arrangement_commands.h"

#include "lx_objects/fixture_instance.h"

#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>

OffsetFixtureInstanceAngleCommand::OffsetFixtureInstanceAngleCommand(const bitvector &instances, int delta)
    : ArchiveCommand(QCoreApplication::translate("QObject", "Rotate Fixtures")), m_instances(instances),
      m_delta(delta % 360)
{
}

bool OffsetFixtureInstanceAngleCommand::canExecute()
{
    return m_delta != 0 && m_instances.any();
}

void OffsetFixtureInstanceAngleCommand::turn(int delta)
{
    for (auto bit = m_instances.find_first(); bit != bitvector::npos; bit = m_instances.find_next(bit)) {
        if (const auto instance = Archive::editObject<FixtureInstance>(Archive::ObjectId(bit), 0))
            instance->rotateBy(delta);
    }
}

#include <algorithm>
#include <vector>

namespace {

std::map<Archive::ObjectId, QPointF> currentPositions(const bitvector &instances)
{
    std::map<Archive::ObjectId, QPointF> positions;
    for (auto bit = instances.find_first(); bit != bitvector::npos; bit = instances.find_next(bit)) {
        // Ids without an instance are left out, so the result can be smaller than the selection.
        if (const auto instance = Archive::getLatestObject<FixtureInstance>(Archive::ObjectId(bit), 0))
            positions.emplace(Archive::ObjectId(bit), instance->location.position);
    }
    return positions;
}

std::map<Archive::ObjectId, QPointF> distributed(const bitvector &instances, int direction)
{
    std::map<Archive::ObjectId, QPointF> positions = currentPositions(instances);
    // Two instances are already the outermost pair, and a single one would make the step below
    // divide by zero. Returning the positions unchanged makes canExecute report nothing to do.
    if (positions.size() < 3 || (direction != 1 && direction != 2))
        return positions;
    auto along = [direction](const QPointF &point) { return direction == 1 ? point.x() : point.y(); };
    std::vector<std::pair<Archive::ObjectId, QPointF>> order(positions.begin(), positions.end());
    // Instances level with each other keep their id order, since the list is filled from a map
    // sorted by id.
    std::stable_sort(order.begin(), order.end(),
                     [&](const auto &a, const auto &b) { return along(a.second) < along(b.second); });
    const double first = along(order.front().second);
    // The two ends stay put and the gaps become equal: x values 0, 10 and 100 give a step of 50
    // and end up at 0, 50 and 100. The other coordinate is untouched.
    const double step = (along(order.back().second) - first) / double(order.size() - 1);
    for (size_t i = 0; i < order.size(); ++i) {
        QPointF &point = positions[order[i].first];
        (direction == 1 ? point.rx() : point.ry()) = first + step * double(i);
    }
    return positions;
}

std::map<Archive::ObjectId, QPointF> reflected(const bitvector &instances, double axis, int direction)
{
    std::map<Archive::ObjectId, QPointF> positions = currentPositions(instances);
    for (auto &entry : positions) {
        // A point at x 30 mirrored at axis 100 lands at 170. Directions other than 1 and 2 leave
        // the positions as they are.
        if (direction == 1)
            entry.second.setX(2 * axis - entry.second.x());
        else if (direction == 2)
            entry.second.setY(2 * axis - entry.second.y());
    }
    return positions;
}

} // namespace

FixtureInstancePositionsCommand::FixtureInstancePositionsCommand(const QString &text,
                                                                 std::map<Archive::ObjectId, QPointF> positions)
    : ArchiveCommand(text), m_positions(std::move(positions))
{
}

bool FixtureInstancePositionsCommand::canExecute()
{
    for (const auto &entry : m_positions) {
        const auto instance = Archive::getLatestObject<FixtureInstance>(entry.first, 0);
        // QPointF compares with a tolerance, so mere rounding differences do not count as a move.
        if (instance && instance->location.position != entry.second)
            return true;
    }
    return false;
}

// After a redo the map holds the former positions, so positions() gives the targets only before it
// or after an undo. The same exchange serves both ways.
void FixtureInstancePositionsCommand::swap()
{
    for (auto &entry : m_positions) {
        if (const auto instance = Archive::editObject<FixtureInstance>(entry.first, 0))
            std::swap(instance->location.position, entry.second);
    }
}

DistributeFixtureInstancePositionsCommand::DistributeFixtureInstancePositionsCommand(const bitvector &instances,
                                                                                     int direction)
    : FixtureInstancePositionsCommand(QCoreApplication::translate("QObject", "Distribute Fixtures"),
                                      distributed(instances, direction))
{
}

ReflectFixtureInstancesCommand::ReflectFixtureInstancesCommand(const bitvector &instances, double axis,
                                                               int direction)
    : FixtureInstancePositionsCommand(QCoreApplication::translate("QObject", "Reflect Fixtures"),
                                      reflected(instances, axis, direction))
{
}
