#pragma once

// Where fixture instances sit on the plan and how large and turned they are
// drawn, and the maximum intensity of fixtures. Each command works out the
// new values once, when it is made; a run swaps them with the stored ones.

#include "tarnix_core/tarnix_app/archive_command.h"
#include "tarnix_core/util/bitvector.h"

#include <QCoreApplication>
#include <QPointF>

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace FixtureGeometry {

using PendingBuilds = std::map<quint32, std::set<quint32>>;

// Instances and the positions a run puts in place, each move already passed
// through its space's bounds; the spaces touched.
class PositionRecord
{
public:
    PositionRecord();
    // To a place given in the space: where the bounds let it through, the
    // instance lands on it exactly.
    void add(quint32 instanceId, std::optional<qreal> x, std::optional<qreal> y);
    // By a step, kept to whole units as the bounds keep it.
    void addStep(quint32 instanceId, const QPointF &offset);
    bool empty() const { return m_positions.empty(); }
    bool sameInstances(const PositionRecord &o) const;
    void swap();
    const bitvector &spaces() const { return m_spaces; }
    const std::map<quint32, QPointF> &positions() const { return m_positions; }

private:
    void record(quint32 instanceId, const QPointF &current, const QPointF &target, quint32 spaceId);

    std::map<quint32, QPointF> m_positions;
    bitvector m_spaces;
};

} // namespace FixtureGeometry

class SetFixtureInstancePositionCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(SetFixtureInstancePositionCommand)

public:
    SetFixtureInstancePositionCommand(const bitvector &instances, std::optional<qreal> x, std::optional<qreal> y);
    ~SetFixtureInstancePositionCommand() override;

    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;
    const FixtureGeometry::PositionRecord &record() const { return m_record; }

protected:
    SetFixtureInstancePositionCommand();
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

    FixtureGeometry::PositionRecord m_record;
    FixtureGeometry::PendingBuilds m_pending;
};

class OffsetFixtureInstancePositionCommand : public SetFixtureInstancePositionCommand
{
public:
    OffsetFixtureInstancePositionCommand(const bitvector &instances, const QPointF &offset);
    ~OffsetFixtureInstancePositionCommand() override;
};

class DistributeFixtureInstancePositionsCommand : public ArchiveCommand
{
public:
    // Axis 1 is x, anything else y.
    DistributeFixtureInstancePositionsCommand(const bitvector &instances, int axis);
    ~DistributeFixtureInstancePositionsCommand() override;

    bool canExecute() override;
    const FixtureGeometry::PositionRecord &record() const { return m_record; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    FixtureGeometry::PositionRecord m_record;
    FixtureGeometry::PendingBuilds m_pending;
};

class ReflectFixtureInstancesCommand : public ArchiveCommand
{
public:
    // Axis 1 mirrors across the vertical line x = mirror, anything else
    // across the horizontal line y = mirror.
    ReflectFixtureInstancesCommand(const bitvector &instances, qreal mirror, int axis);
    ~ReflectFixtureInstancesCommand() override;

    bool canExecute() override;
    const std::map<quint32, quint16> &angles() const { return m_angles; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    FixtureGeometry::PositionRecord m_record;
    std::map<quint32, quint16> m_angles;
    FixtureGeometry::PendingBuilds m_pending;
};

class SetFixtureInstanceAngleCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(SetFixtureInstanceAngleCommand)

public:
    SetFixtureInstanceAngleCommand(const bitvector &instances, quint16 angle);
    ~SetFixtureInstanceAngleCommand() override;

    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    std::map<quint32, quint16> m_angles;
    FixtureGeometry::PendingBuilds m_pending;
};

class OffsetFixtureInstanceAngleCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(OffsetFixtureInstanceAngleCommand)

public:
    OffsetFixtureInstanceAngleCommand(const bitvector &instances, int offset);
    ~OffsetFixtureInstanceAngleCommand() override;

    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void turn();

    bitvector m_instances;
    int m_offset;
    FixtureGeometry::PendingBuilds m_pending;
};

class SetFixtureInstanceSizeCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(SetFixtureInstanceSizeCommand)

public:
    SetFixtureInstanceSizeCommand(const bitvector &instances, std::optional<quint16> width,
                                  std::optional<quint16> height);
    ~SetFixtureInstanceSizeCommand() override;

    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    std::map<quint32, std::pair<quint16, quint16>> m_sizes;
    bitvector m_spaces;
    FixtureGeometry::PendingBuilds m_pending;
};

class SetFixtureMaximumIntensity : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(SetFixtureMaximumIntensity)

public:
    SetFixtureMaximumIntensity(const bitvector &fixtures, quint32 maximumIntensity);
    ~SetFixtureMaximumIntensity() override;

    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    std::map<quint32, quint32> m_intensities;
};
