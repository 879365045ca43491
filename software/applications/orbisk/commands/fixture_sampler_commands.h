/*
 * Declares the undoable commands for fixture samplers, each able to run back and forth between two
 * states. They keep the value to exchange in members that change with each run, and an emptied
 * optional or a flag records that the sampler had nothing stored before. The builds a run calls
 * for wait in m_pending from the edit until afterEdit. Row and column changes share one base class
 * that differs only in the half of the resolution it touches.
 */
#pragma once

// The grid resolution and the placement of fixture samplers, one property
// at a time. An absent value is the engine's computed default: a change
// starts from the default and its undo removes the stored value again.

#include "lx_objects/fixture_sampler.h"

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/tarnix_app/archive_command.h"
#include "tarnix_core/util/bitvector.h"

#include <QCoreApplication>
#include <QPointF>
#include <QSizeF>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace FixtureSamplerCommands {
using PendingBuilds = std::map<quint32, std::set<quint32>>;
} // namespace FixtureSamplerCommands

class ResetFixtureSamplerGeometryCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(ResetFixtureSamplerGeometryCommand)

public:
    explicit ResetFixtureSamplerGeometryCommand(const bitvector &samplers);
    ~ResetFixtureSamplerGeometryCommand() override;

    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    // What one sampler had stored before the reset. An absent optional is a state of its own and
    // is put back as absent.
    struct Entry
    {
        quint32 sampler;
        std::optional<FixtureSamplerGeometry> geometry;
        std::optional<std::pair<quint16, quint16>> resolution;
    };
    std::vector<Entry> m_entries;
    FixtureSamplerCommands::PendingBuilds m_pending;
};

// Turns several samplers to one angle as a single step. Commands over the same set of samplers
// merge, so a continuous turn can be undone at once.
class SetFixtureSamplerAngleCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(SetFixtureSamplerAngleCommand)

public:
    SetFixtureSamplerAngleCommand(const bitvector &samplers, double angle);
    ~SetFixtureSamplerAngleCommand() override;

    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    // Sampler -> (angle to put, whether a geometry was stored).
    std::map<quint32, std::pair<double, bool>> m_entries;
    FixtureSamplerCommands::PendingBuilds m_pending;
};

class SetFixtureSamplerPositionCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(SetFixtureSamplerPositionCommand)

public:
    SetFixtureSamplerPositionCommand(quint32 sampler, const QPointF &position);
    ~SetFixtureSamplerPositionCommand() override;

    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    quint32 m_sampler;
    // The point to put at the next run. Empty after a redo that had to create the geometry, which
    // tells undo to remove it instead of moving it back.
    std::optional<QPointF> m_position;
    FixtureSamplerCommands::PendingBuilds m_pending;
};

// Changes centre and size together, since resizing by one corner or edge moves the centre as well.
class SetFixtureSamplerRectCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(SetFixtureSamplerRectCommand)

public:
    SetFixtureSamplerRectCommand(quint32 sampler, const QPointF &position, const QSizeF &size);
    ~SetFixtureSamplerRectCommand() override;

    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    quint32 m_sampler;
    // Set or empty together with m_size; doRedo and doUndo act on the pair only when both are
    // present.
    std::optional<QPointF> m_position;
    std::optional<QSizeF> m_size;
    FixtureSamplerCommands::PendingBuilds m_pending;
};

// Holds all the logic for changing one count of the grid. A derived class supplies countOf to pick
// the half of the pair, and an id() of its own, which mergeWithNewer compares to keep rows and
// columns apart.
class SetFixtureSamplerGridCommand : public ArchiveCommand
{
public:
    ~SetFixtureSamplerGridCommand() override;

    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;

protected:
    SetFixtureSamplerGridCommand(const QString &text, quint32 sampler, quint16 value);
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;
    // Rows or columns of the stored resolution (columns, rows).
    virtual quint16 &countOf(std::pair<quint16, quint16> &resolution) const = 0;

private:
    quint32 m_sampler;
    // The new count before a redo and the replaced one after it; if redo created the resolution,
    // it still holds the new count.
    quint16 m_value;
    // Whether a resolution existed when redo ran, which decides if undo swaps the count back or
    // removes the resolution. Set by doRedo, so the initial value is not what undo goes by.
    bool m_wasStored = true;
    FixtureSamplerCommands::PendingBuilds m_pending;
};

class SetFixtureSamplerRowCountCommand : public SetFixtureSamplerGridCommand
{
    Q_DECLARE_TR_FUNCTIONS(SetFixtureSamplerRowCountCommand)

public:
    SetFixtureSamplerRowCountCommand(quint32 sampler, quint16 rows);
    int id() const override;

protected:
    // Rows are the second half: for (16, 9) this gives the 9.
    quint16 &countOf(std::pair<quint16, quint16> &resolution) const override { return resolution.second; }
};

class SetFixtureSamplerColumnCountCommand : public SetFixtureSamplerGridCommand
{
    Q_DECLARE_TR_FUNCTIONS(SetFixtureSamplerColumnCountCommand)

public:
    SetFixtureSamplerColumnCountCommand(quint32 sampler, quint16 columns);
    int id() const override;

protected:
    // Columns are the first half: for (16, 9) this gives the 16.
    quint16 &countOf(std::pair<quint16, quint16> &resolution) const override { return resolution.first; }
};

// Everything done while the sampler editor was open, as one step.
class CommitFixtureSamplerEditorCommand : public ArchiveCommand
{
public:
    // Expects edits that are already applied to the archive, as the first redo does not replay
    // them.
    CommitFixtureSamplerEditorCommand(quint32 sampler, Archive::EditUndoData edits);
    ~CommitFixtureSamplerEditorCommand() override;

    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void collectRebuild();

    quint32 m_sampler;
    Archive::EditUndoData m_edits;
    FixtureSamplerCommands::PendingBuilds m_pending;
};
