#pragma once

#include "tarnix_core/tarnix_app/archive_command.h"
#include "tarnix_core/util/bitvector.h"

// Turns fixture instances by one signed delta each, each angle wrapping into
// 0 to 359 degrees; undo turns them back.
class OffsetFixtureInstanceAngleCommand : public ArchiveCommand
{
public:
    OffsetFixtureInstanceAngleCommand(const bitvector &instances, int delta);

    // False when no instance is selected or the delta is a whole turn.
    bool canExecute() override;

protected:
    void doRedo() override { turn(m_delta); }
    void doUndo() override { turn(-m_delta); }

private:
    void turn(int delta);

    bitvector m_instances;
    int m_delta;
};

#include <QPointF>

#include <map>

// New positions (in their spaces) for fixture instances; redo and undo swap
// the stored and the current positions.
class FixtureInstancePositionsCommand : public ArchiveCommand
{
public:
    FixtureInstancePositionsCommand(const QString &text, std::map<Archive::ObjectId, QPointF> positions);
    // False when every instance stands where it would be put.
    bool canExecute() override;
    const std::map<Archive::ObjectId, QPointF> &positions() const { return m_positions; }

protected:
    void doRedo() override { swap(); }
    void doUndo() override { swap(); }

private:
    void swap();

    std::map<Archive::ObjectId, QPointF> m_positions;
};

// Spreads the instances evenly between the outermost two, in the order of
// their positions: direction 1 horizontally, 2 vertically.
class DistributeFixtureInstancePositionsCommand : public FixtureInstancePositionsCommand
{
public:
    DistributeFixtureInstancePositionsCommand(const bitvector &instances, int direction);
};

// Mirrors the instances across the line at the axis coordinate: direction 1
// across a vertical line (x), 2 across a horizontal one (y).
class ReflectFixtureInstancesCommand : public FixtureInstancePositionsCommand
{
public:
    ReflectFixtureInstancesCommand(const bitvector &instances, double axis, int direction);
};
