#pragma once

// The undoable edits of spaces: creating one from a drawn outline, deleting
// a set with everything inside, moving spaces, changing their outline and
// their type. Create and delete record their first run and replay it; the
// others swap values with the project on every run.

#include "orbisk/commands/lumek_undo_command.h"
#include "orbisk/commands/tracked_renumber_command.h"

#include "lx_objects/space.h"

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/util/bitvector.h"

#include <QCoreApplication>
#include <QPointF>
#include <QPolygonF>

#include <functional>
#include <map>
#include <optional>

// What the space commands ask of the engine's painter, editor and selection;
// the engine installs them when it starts, and without them the commands
// keep no active space and leave colours and drags alone.
struct SpaceCommandHooks
{
    // The next colour of the space colour rotation, skipping the parent's.
    std::function<quint32(LumekAppEngine *engine, quint32 parentColour)> nextColour;
    // Ends a vertex drag on any of the spaces.
    std::function<void(LumekAppEngine *engine, const bitvector &spaces)> cancelDragOf;
    std::function<Archive::ObjectId(LumekAppEngine *engine)> activeSpace;
    std::function<void(LumekAppEngine *engine, Archive::ObjectId space)> setActiveSpace;
    // Frees the engine's cached image of the pixel matrix.
    std::function<void(LumekAppEngine *engine, Archive::ObjectId pixelMatrix)> dropPixelMatrixImage;

    static void install(SpaceCommandHooks hooks);
    static const SpaceCommandHooks &installed();
};

class CreateSpaceCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(CreateSpaceCommand)

public:
    static constexpr quint32 MAX_DEPTH = 10;

    // The outline is relative to the position, the position to the parent.
    CreateSpaceCommand(Archive::ObjectId parent, const QPointF &position, const QPolygonF &outline,
                       LumekAppEngine *engine);
    ~CreateSpaceCommand() override;

    bool canExecute() override;
    // -1 until the first run.
    qint32 spaceId() const { return m_spaceId; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void build();

    Archive::ObjectId m_parent;
    QPointF m_position;
    QPolygonF m_outline;
    bitvector m_enclosed;
    qint32 m_spaceId = -1;
    Archive::EditUndoData m_undo;
    PendingBuilds m_pending;
};

class DeleteSpacesCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // The project space is left out; descendants are added.
    DeleteSpacesCommand(const bitvector &spaces, LumekAppEngine *engine);
    ~DeleteSpacesCommand() override;

    bool canExecute() override;
    const bitvector &spaces() const { return m_spaces; }
    Archive::ObjectId fallbackSpace() const { return m_fallback; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void run();

    bitvector m_spaces;
    Archive::ObjectId m_fallback = Archive::INVALID_OBJECT;
    bitvector m_spacesAbove;
    bitvector m_instances;
    bitvector m_fixtures;
    bitvector m_patchedFixtures;
    bitvector m_scenes;
    bitvector m_stations;
    bitvector m_touchStationsStaying;
    PendingBuilds m_pending;
    Archive::EditUndoData m_undo;
};

class SetSpacePositionCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    using PositionMap = std::map<Archive::ObjectId, QPointF>;

    // Spaces keep the coordinates not given and move only as far as their
    // parent allows.
    SetSpacePositionCommand(const bitvector &spaces, std::optional<qreal> x, std::optional<qreal> y);
    explicit SetSpacePositionCommand(const PositionMap &positions);
    ~SetSpacePositionCommand() override;

    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;
    const PositionMap &positions() const { return m_positions; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void swap();

    PositionMap m_positions;
    LumekUndoCommand::PendingBuilds m_pending;
};

class SetSpaceShapeCommand : public ArchiveCommand
{
public:
    using OutlineMap = std::map<Archive::ObjectId, QPolygonF>;
    using PositionMap = std::map<Archive::ObjectId, QPointF>;

    SetSpaceShapeCommand(const QString &text, const OutlineMap &outlines, const PositionMap &spacePositions);
    ~SetSpaceShapeCommand() override;

    // Normalises each outline to start at its bounding box, moving the space
    // and its contents so that nothing moves on the plan.
    bool canExecute() override;
    const OutlineMap &outlines() const { return m_outlines; }
    const PositionMap &spacePositions() const { return m_spaces; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void swap();

    OutlineMap m_outlines;
    PositionMap m_instances;
    PositionMap m_scenes;
    PositionMap m_spaces;
    PositionMap m_stations;
    LumekUndoCommand::PendingBuilds m_pending;
};

// A space's user number; refused when another space holds it.
class SetSpaceNumberCommand : public TrackedRenumberCommand<Space, &Space::id>
{
public:
    SetSpaceNumberCommand(Archive::ObjectId space, quint32 number, const QString &text)
        : TrackedRenumberCommand(text, space, number, false)
    {
    }
};

class SetSpaceTypeCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    SetSpaceTypeCommand(const bitvector &spaces, quint8 type);
    ~SetSpaceTypeCommand() override;

    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void swap();

    std::map<Archive::ObjectId, quint8> m_types;
    LumekUndoCommand::PendingBuilds m_pending;
};
