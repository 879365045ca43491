#pragma once

// One step of a static scene's live look edit on the scene editor's own
// stack: the look before it, swapped with the live edit on undo and redo.

#include "lx_objects/programming/look.h"

#include <QUndoCommand>

class Editor;
class SceneEditor;

class ModifyEditorLookCommand : public QUndoCommand
{
public:
    ModifyEditorLookCommand(Editor *editor, SceneEditor *sceneEditor, Look before, int sequenceNum);

    void undo() override;
    void redo() override;
    int id() const override;
    // Modifications of one sequence number undo together; the earlier
    // command keeps the oldest look.
    bool mergeWith(const QUndoCommand *other) override;

    int sequenceNum() const { return m_sequenceNum; }

private:
    void swap();

    Editor *m_editor;
    SceneEditor *m_sceneEditor;
    Look m_look;
    int m_sequenceNum;
    // The modification is live already when the command is pushed.
    bool m_firstRedo = true;
};
