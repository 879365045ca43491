/*
 * Declares four undoable commands built on one pattern: canExecute() is the public gate, while the
 * protected beforeEdit, doRedo, doUndo and afterEdit hooks are overridden for the base class to
 * call. Each command keeps its inputs, an Archive::EditUndoData and a PendingBuilds as members, so
 * this state lives exactly as long as the command. Where a command has results to show, they are
 * read back through const accessors.
 */
#pragma once

// Putting fixtures on the plan, taking them off and moving them: new
// fixtures of a library model, further instances of a fixture, deleting
// instances (the fixtures stay, patched) and moving instances by an offset,
// optionally into another space.

#include "orbisk/commands/fixture_commands.h"
#include "orbisk/commands/lumek_undo_command.h"

#include "lx_gui/operations/fixture_creation.h"

#include "lx_objects/fixture_model_key.h"

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/util/bitvector.h"

#include <QCoreApplication>
#include <QPoint>
#include <QPointF>

#include <vector>

class CreateFixtureCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(CreateFixtureCommand)

public:
    CreateFixtureCommand(FixtureModelKey key, quint32 spaceId, const std::vector<QPoint> &positions,
                         LumekAppEngine *engine);
    ~CreateFixtureCommand() override;

    bool canExecute() override;
    // In creation order; empty until the first redo.
    std::vector<quint32> createdFixtures() const;
    std::vector<quint32> createdInstances() const;
    // Hands out a reference into the command, valid only while the command lives. An undo stack
    // may delete its commands, so copy whatever has to outlast this one.
    const VastelOperations::FixtureTemplate &fixtureTemplate() const { return m_fixture; }
    const VastelOperations::FixtureInstanceTemplate &instanceTemplate() const { return m_instance; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void createFirstTime();

    FixtureModelKey m_key;
    quint32 m_spaceId;
    std::vector<QPoint> m_positions;
    VastelOperations::FixtureTemplate m_fixture;
    VastelOperations::FixtureInstanceTemplate m_instance;
    // Starts at 0, as none of the constructor's arguments carries an element count.
    quint64 m_elementsPerFixture = 0;
    VastelOperations::CreatedFixtures m_created;
    Archive::EditUndoData m_undo;
    PendingBuilds m_pending;
};

class CreateFixtureInstanceCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(CreateFixtureInstanceCommand)

public:
    CreateFixtureInstanceCommand(quint32 fixtureId, const VastelOperations::FixtureInstanceTemplate &instanceTemplate,
                                 const std::vector<QPoint> &positions, LumekAppEngine *engine);
    ~CreateFixtureInstanceCommand() override;

    bool canExecute() override;
    // A set of ids with no creation order, unlike the vectors of CreateFixtureCommand; walking it
    // gives ascending ids. The reference ends with the command.
    const bitvector &createdInstances() const { return m_created; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void firstRedo();

    quint32 m_fixtureId;
    // Held by value, so the caller's template may change or go away once the command is built.
    VastelOperations::FixtureInstanceTemplate m_template;
    std::vector<QPoint> m_positions;
    // -1 while the fixture keeps its order.
    qint32 m_newOrder = -1;
    bitvector m_created;
    Archive::EditUndoData m_undo;
    PendingBuilds m_pending;
};

class DeleteFixtureInstanceCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(DeleteFixtureInstanceCommand)

public:
    DeleteFixtureInstanceCommand(const bitvector &instances, LumekAppEngine *engine);
    ~DeleteFixtureInstanceCommand() override;

    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void run();

    // Held by value, so a later change of the caller's selection does not reach the command.
    bitvector m_instances;
    bitvector m_spaces;
    Archive::EditUndoData m_undo;
    PendingBuilds m_pending;
};

class SetFixtureInstanceLocationCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(SetFixtureInstanceLocationCommand)

public:
    // One instance's part of the move. Space and flag are kept per entry, so a single command can
    // hold instances that change space beside others that stay in theirs.
    struct Entry
    {
        quint32 instanceId;
        quint32 spaceId;
        // Fractional coordinates, whereas the create commands take whole-number QPoint positions.
        QPointF position;
        bool spaceChanges;
    };

    // Takes no target space: this overload serves moves by an offset alone.
    SetFixtureInstanceLocationCommand(const bitvector &instances, const QPointF &offset, LumekAppEngine *engine);
    // Without a mapping every space shares the plan's frame; the mapping is
    // used only here.
    SetFixtureInstanceLocationCommand(const bitvector &instances, quint32 targetSpace, const QPointF &offset,
                                      LumekAppEngine *engine, const SpacePointMapping *mapping = nullptr);
    ~SetFixtureInstanceLocationCommand() override;

    bool canExecute() override;
    const std::vector<Entry> &entries() const { return m_entries; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void firstRedo();

    std::vector<Entry> m_entries;
    Archive::EditUndoData m_undo;
    PendingBuilds m_pending;
};
