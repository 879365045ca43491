/*
 * Declares the undo steps behind laying out fixtures as an array. The first two act on an
 * ArrayCreationToolProperties model that they do not own: each holds it through a QPointer, which
 * reads null once the model is destroyed. The third keeps its settings and positions as members of
 * its own and holds no model, so it can be replayed after the tool has gone. It works through the
 * beforeEdit, doRedo, doUndo and afterEdit hooks.
 */
#pragma once

// The array creation tool's own steps (its set-up and every property
// change, on the tool's stack) and the one project step that creates the
// whole array of fixtures.

#include "orbisk/commands/lumek_undo_command.h"
#include "orbisk/commands/operations/fixture_array_tool.h"

#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include "lx_gui/operations/fixture_creation.h"

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/tarnix_app/generic_command.h"

#include <QCoreApplication>
#include <QPointer>

#include <vector>

class InitialiseFixtureArrayCommand : public GenericCommand
{
    Q_DECLARE_TR_FUNCTIONS(InitialiseFixtureArrayCommand)

public:
    InitialiseFixtureArrayCommand(LumekAppEngine *engine, QObject *stateMachine, ArrayCreationToolProperties *model);
    ~InitialiseFixtureArrayCommand() override;

private:
    QPointer<QObject> m_stateMachine;
    QPointer<ArrayCreationToolProperties> m_model;
};

class SetFixtureArrayPropertyCommand : public GenericCommand
{
    Q_DECLARE_TR_FUNCTIONS(SetFixtureArrayPropertyCommand)

public:
    SetFixtureArrayPropertyCommand(int property, const QVariant &value, ArrayCreationToolProperties *model);
    SetFixtureArrayPropertyCommand(const FixtureArrayTool::Values &values, ArrayCreationToolProperties *model);
    ~SetFixtureArrayPropertyCommand() override;

    int id() const override;
    // Qt's undo stack tries this only when both commands return the same id. A true result makes
    // this command stand for both, so undoing it must take back the two changes together.
    bool mergeWith(const QUndoCommand *other) override;
    bool canExecute() override;
    const FixtureArrayTool::Values &values() const { return m_values; }

private:
    void swap();

    FixtureArrayTool::Values m_values;
    // Reads null once the model is destroyed. The plain pointer below does not change then, so
    // only this one can show whether the model still exists.
    QPointer<ArrayCreationToolProperties> m_guarded;
    ArrayCreationToolProperties *m_model;
};

class CreateFixtureArrayCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(CreateFixtureArrayCommand)

public:
    CreateFixtureArrayCommand(LumekAppEngine *engine, const FixtureArrayTool::Settings &settings,
                              const std::vector<FixtureArrayTool::Position> &positions);
    ~CreateFixtureArrayCommand() override;

    bool canExecute() override;
    std::vector<quint32> createdFixtures() const;
    std::vector<quint32> createdInstances() const;
    const VastelOperations::FixtureTemplate &fixtureTemplate() const { return m_fixture; }
    const VastelOperations::FixtureInstanceTemplate &instanceTemplate() const { return m_instance; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void createFirstTime();
    bitvector createdSet(quint32 bits, bool instances) const;

    FixtureArrayTool::Settings m_settings;
    std::vector<FixtureArrayTool::Position> m_positions;
    VastelOperations::FixtureTemplate m_fixture;
    VastelOperations::FixtureInstanceTemplate m_instance;
    VastelOperations::CreatedFixtures m_created;
    Archive::EditUndoData m_undo;
    PendingBuilds m_pending;
};
