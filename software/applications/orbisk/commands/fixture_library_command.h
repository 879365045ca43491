/*
 * Declares an undoable command whose two model sets, the added and the removed, trade places in a
 * single holding member.
 */
#pragma once

// Copies fixture models from the fixture library into the project and
// removes models nothing uses, as one step.

#include "orbisk/commands/lumek_undo_command.h"

#include "lx_gui/operations/fixture_model_operations.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/fixture_model_key.h"

#include <QBitArray>
#include <QCoreApplication>
#include <QList>

#include <vector>

class AddAndRemoveFixtureModelsCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(AddAndRemoveFixtureModelsCommand)

public:
    AddAndRemoveFixtureModelsCommand(const QList<FixtureModelKey> &keysToAdd, const QList<FixtureModelKey> &keysToRemove,
                                     LumekAppEngine *engine);
    ~AddAndRemoveFixtureModelsCommand() override;

    bool canExecute() override;
    const bitvector &addedModels() const { return m_added; }
    const bitvector &modelsToRemove() const { return m_toRemove; }

protected:
    void doRedo() override;
    void doUndo() override;

private:
    // Library copies waiting for the first redo, empty after it.
    std::vector<FixtureModel> m_toAdd;
    bitvector m_toRemove;
    // Ids given out by the first redo; undo removes exactly these.
    bitvector m_added;
    QBitArray m_functionsNeeded;
    // After a redo the removed models, after an undo the added ones. doRedo() and doUndo() must
    // refill it on each run.
    VastelOperations::RemovedFixtureModels m_held;
};
