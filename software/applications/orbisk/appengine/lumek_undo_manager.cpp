#include "orbisk/appengine/lumek_undo_manager.h"

#include "orbisk/models/action_helpers.h"

#include "tarnix_core/tarnix_app/archive_command.h"

#include <QAction>
#include <QKeySequence>

LumekUndoManager::LumekUndoManager()
{
    m_stacks.push_back(&m_projectStack);
    m_group.addStack(&m_projectStack);
    activateInnermost();

    m_undo.reset(m_group.createUndoAction(nullptr));
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo.reset(m_group.createRedoAction(nullptr));
    m_redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
}

LumekUndoManager::~LumekUndoManager() = default;

bool LumekUndoManager::push(std::unique_ptr<ArchiveCommand> command)
{
    if (!command)
        return false;
    if (blocked() || !command->canExecute())
        return false;
    // The first run comes before the stack's push, which drops the undone
    // steps at once: an edit that changed nothing must leave them to redo.
    if (!command->runBeforePush())
        return false;
    m_group.activeStack()->push(command.release());
    return true;
}

void LumekUndoManager::pushStack(QUndoStack *stack)
{
    if (!stack)
        return;
    m_stacks.push_back(stack);
    m_group.addStack(stack);
    activateInnermost();
}

void LumekUndoManager::popStack()
{
    if (m_stacks.size() <= 1)
        return;
    m_group.removeStack(m_stacks.back());
    m_stacks.pop_back();
    activateInnermost();
}

void LumekUndoManager::raiseBlock()
{
    if (m_blockDepth++ == 0) {
        m_group.addStack(&m_blockingStack);
        m_group.setActiveStack(&m_blockingStack);
    }
}

void LumekUndoManager::lowerBlock()
{
    if (m_blockDepth == 0)
        return;
    if (--m_blockDepth == 0) {
        m_group.removeStack(&m_blockingStack);
        activateInnermost();
    }
}

void LumekUndoManager::updateIcons()
{
    m_undo->setIcon(themeIcon(QStringLiteral("undo")));
    m_redo->setIcon(themeIcon(QStringLiteral("redo")));
}

void LumekUndoManager::activateInnermost()
{
    // The block keeps the active stack; lowering it activates the innermost.
    if (m_blockDepth == 0)
        m_group.setActiveStack(m_stacks.back());
}
