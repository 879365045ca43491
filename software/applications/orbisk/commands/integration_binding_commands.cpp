/*
 * Runs the edits on integration bindings as undoable steps. Each doRedo passes its work as a
 * lambda to recordOrReplay together with m_undo, and each doUndo replays that same m_undo, so no
 * command needs reverse logic of its own. Changes to the archive therefore belong inside the
 * lambda.
 */
#include "orbisk/commands/integration_binding_commands.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"

#include <QObject>

CreateIntegrationBindingCommand::CreateIntegrationBindingCommand(const IntegrationBinding &binding,
                                                                 LumekAppEngine *engine)
    : LumekUndoCommand(QObject::tr("Create Interaction"), engine), m_binding(binding)
{}

CreateIntegrationBindingCommand::~CreateIntegrationBindingCommand() = default;

void CreateIntegrationBindingCommand::doRedo()
{
    recordOrReplay(m_undo, [this] {
        // Adds a clone, so the archive's object is separate from the m_binding kept by the
        // command.
        Archive::ObjectPtr<Archive::ObjectBase> object(m_binding.clone(), 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(IntegrationBinding::ARRAY_ID, id, object, 0);
        // Set only after addObject has returned, so a failed add does not leave a made-up id
        // behind.
        m_createdId = id;
    });
}

void CreateIntegrationBindingCommand::doUndo()
{
    replayUndoData(m_undo);
}

ReplaceIntegrationBindingCommand::ReplaceIntegrationBindingCommand(quint32 bindingId,
                                                                   const IntegrationBinding &binding,
                                                                   LumekAppEngine *engine)
    : LumekUndoCommand(QObject::tr("Edit Interaction"), engine), m_bindingId(bindingId), m_binding(binding)
{}

ReplaceIntegrationBindingCommand::~ReplaceIntegrationBindingCommand() = default;

bool ReplaceIntegrationBindingCommand::canExecute()
{
    // Rules out only an id that was never valid. Whether the binding still exists is found out in
    // doRedo.
    return m_bindingId != Archive::INVALID_OBJECT;
}

void ReplaceIntegrationBindingCommand::doRedo()
{
    recordOrReplay(m_undo, [this] {
        const auto binding = Archive::editObject<IntegrationBinding>(m_bindingId, 0);
        // Throws when the binding is gone, so the edit fails visibly instead of leaving a step
        // that changed nothing.
        if (!binding)
            throw Archive::archive_exception(19, m_bindingId, IntegrationBinding::ARRAY_ID, 0);
        // Copies these three fields and not the whole object, so the stored binding keeps its
        // identity and whatever else it holds.
        binding->source = m_binding.source;
        binding->target = m_binding.target;
        binding->transform = m_binding.transform;
    });
}

void ReplaceIntegrationBindingCommand::doUndo()
{
    replayUndoData(m_undo);
}

DeleteIntegrationBindingsCommand::DeleteIntegrationBindingsCommand(const bitvector &bindings, LumekAppEngine *engine)
    : LumekUndoCommand(QObject::tr("Delete Interactions"), engine), m_bindings(bindings)
{}

DeleteIntegrationBindingsCommand::~DeleteIntegrationBindingsCommand() = default;

bool DeleteIntegrationBindingsCommand::canExecute()
{
    // An empty selection makes no undo step.
    return m_bindings.any();
}

void DeleteIntegrationBindingsCommand::doRedo()
{
    recordOrReplay(m_undo, [this] {
        for (auto id = m_bindings.find_first(); id != bitvector::npos; id = m_bindings.find_next(id)) {
            const auto binding = Archive::getLatestObject<IntegrationBinding>(Archive::ObjectId(id), 0);
            Archive::removeObject(IntegrationBinding::ARRAY_ID, Archive::ObjectPtr<Archive::ObjectBase>(binding), 0);
        }
    });
}

void DeleteIntegrationBindingsCommand::doUndo()
{
    replayUndoData(m_undo);
}
