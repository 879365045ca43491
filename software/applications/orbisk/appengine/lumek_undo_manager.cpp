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

    // The group's actions keep their texts and enabled states; their runs go
    // through this manager.
    m_undo.reset(m_group.createUndoAction(nullptr));
    QObject::disconnect(m_undo.get(), &QAction::triggered, &m_group, nullptr);
    QObject::connect(m_undo.get(), &QAction::triggered, [this] { undo(); });
    m_undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    m_redo.reset(m_group.createRedoAction(nullptr));
    QObject::disconnect(m_redo.get(), &QAction::triggered, &m_group, nullptr);
    QObject::connect(m_redo.get(), &QAction::triggered, [this] { redo(); });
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

namespace {

ArchiveCommand *archiveCommandAt(const QUndoStack &stack, int index)
{
    return dynamic_cast<ArchiveCommand *>(const_cast<QUndoCommand *>(stack.command(index)));
}

} // namespace

void LumekUndoManager::undo()
{
    QUndoStack *stack = m_group.activeStack();
    if (!stack || !stack->canUndo())
        return;
    ArchiveCommand *command = archiveCommandAt(*stack, stack->index() - 1);
    const int count = stack->count();
    stack->undo();
    // A command the stack dropped (its count changed) is gone.
    if (command && stack->count() == count && command->lastRunChangedNothing()) {
        command->passOverNextRun();
        stack->redo();
    }
}

void LumekUndoManager::redo()
{
    QUndoStack *stack = m_group.activeStack();
    if (!stack || !stack->canRedo())
        return;
    ArchiveCommand *command = archiveCommandAt(*stack, stack->index());
    const int count = stack->count();
    stack->redo();
    // A command the stack dropped (its count changed) is gone.
    if (command && stack->count() == count && command->lastRunChangedNothing()) {
        command->passOverNextRun();
        stack->undo();
    }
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
