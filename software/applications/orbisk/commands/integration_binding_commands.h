/*
 * Declares three undoable commands that take their input by value and keep the archive's undo data
 * beside it, so each can be undone and redone without its caller.
 */
#pragma once

// Creating, editing and deleting integration bindings (the user's
// interactions). A copy of a binding shares its transform.

#include "orbisk/commands/lumek_undo_command.h"

#include "lx_objects/integrations/integration_binding.h"

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/util/bitvector.h"

class CreateIntegrationBindingCommand : public LumekUndoCommand
{
public:
    CreateIntegrationBindingCommand(const IntegrationBinding &binding, LumekAppEngine *engine);
    ~CreateIntegrationBindingCommand() override;

    // The database's id for the binding; -1 before the first redo.
    Archive::ObjectId createdId() const { return m_createdId; }

protected:
    void doRedo() override;
    void doUndo() override;

private:
    IntegrationBinding m_binding;
    // Stays invalid until a redo has added the binding, so callers have to run the command before
    // asking for the id.
    Archive::ObjectId m_createdId = Archive::INVALID_OBJECT;
    Archive::EditUndoData m_undo;
};

class ReplaceIntegrationBindingCommand : public LumekUndoCommand
{
public:
    ReplaceIntegrationBindingCommand(quint32 bindingId, const IntegrationBinding &binding, LumekAppEngine *engine);
    ~ReplaceIntegrationBindingCommand() override;

    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    quint32 m_bindingId;
    // Only its source, target and transform reach the stored binding; other fields set here have
    // no effect.
    IntegrationBinding m_binding;
    Archive::EditUndoData m_undo;
};

class DeleteIntegrationBindingsCommand : public LumekUndoCommand
{
public:
    DeleteIntegrationBindingsCommand(const bitvector &bindings, LumekAppEngine *engine);
    ~DeleteIntegrationBindingsCommand() override;

    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    // The command's own copy of the ids, so a later change of the selection does not change what
    // is deleted.
    bitvector m_bindings;
    Archive::EditUndoData m_undo;
};
