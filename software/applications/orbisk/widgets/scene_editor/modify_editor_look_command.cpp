/*
 * Undo and redo are the same exchange: the held look goes live and the replaced one is held
 * instead, so each call reverses the one before.
 */
#include "orbisk/widgets/scene_editor/modify_editor_look_command.h"

#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_engine/editor/editor.h"

#include "tarnix_core/tarnix_app/archive_command.h"

#include <QCoreApplication>

ModifyEditorLookCommand::ModifyEditorLookCommand(Editor *editor, SceneEditor *sceneEditor, Look before,
                                                 int sequenceNum)
    : QUndoCommand(QCoreApplication::translate("SceneEditor", "Modify Scene")), m_editor(editor),
      m_sceneEditor(sceneEditor), m_look(std::move(before)), m_sequenceNum(sequenceNum)
{
}

void ModifyEditorLookCommand::redo()
{
    // QUndoStack::push calls redo at once; without this skip that first call would put the old
    // look back.
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    swap();
}

void ModifyEditorLookCommand::undo()
{
    swap();
}

void ModifyEditorLookCommand::swap()
{
    if (m_editor)
        m_editor->swapLook(m_look);
    if (m_sceneEditor)
        m_sceneEditor->lookExchanged();
}

int ModifyEditorLookCommand::id() const
{
    return commandIdOf<ModifyEditorLookCommand>();
}

bool ModifyEditorLookCommand::mergeWith(const QUndoCommand *other)
{
    const auto *look = dynamic_cast<const ModifyEditorLookCommand *>(other);
    // On true the stack deletes the newer command, and its look with it.
    return look && look->m_sequenceNum == m_sequenceNum;
}
