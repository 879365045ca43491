/*
 * Undoes and redoes recorded edits from a single holder, whose content each replay swaps for its
 * own reverse.
 */
#include "tarnix_core/tarnix_app/edit_undo_command.h"

#include <utility>

EditUndoCommand::EditUndoCommand(Archive::EditUndoData data, const QString &text, QUndoCommand *parent)
    : ArchiveCommand(text, parent), m_data(std::move(data))
{}

bool EditUndoCommand::canExecute()
{
    return !m_data.isEmpty();
}

void EditUndoCommand::doRedo()
{
    // The recorded edits are in the database already.
    if (state() != New)
        replayUndoData(m_data);
}

void EditUndoCommand::doUndo()
{
    replayUndoData(m_data);
}

void EditUndoCommand::beforeEdit()
{
    // A New command's redo replays nothing, so there is nothing to announce yet.
    if (state() != New && beforeReplayCallback)
        beforeReplayCallback(m_data);
}

void EditUndoCommand::afterEdit()
{
    if (afterEditCallback)
        afterEditCallback(m_data);
}
