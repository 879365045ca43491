#pragma once

// The one way an edit of the open project reaches an undo history: the
// project's own stack, or the innermost stack an editor or wizard opened.

#include <QUndoGroup>
#include <QUndoStack>

#include <memory>
#include <vector>

class ArchiveCommand;
class QAction;

class LumekUndoManager
{
public:
    LumekUndoManager();
    ~LumekUndoManager();
    LumekUndoManager(const LumekUndoManager &) = delete;
    LumekUndoManager &operator=(const LumekUndoManager &) = delete;

    QAction *undoAction() const { return m_undo.get(); }
    QAction *redoAction() const { return m_redo.get(); }
    QUndoGroup *group() { return &m_group; }
    QUndoStack *projectStack() { return &m_projectStack; }

    // True when the command ran and was kept (or merged into the one
    // before); a refused command is deleted unrun, and one whose first run
    // failed is dropped with the history left as it was.
    bool push(std::unique_ptr<ArchiveCommand> command);
    // Undo and redo of the active stack, as the window's actions run them:
    // a run that changed nothing leaves the stack where it was.
    void undo();
    void redo();
    // The caller keeps the stack; nested stacks close last-in first-out.
    void pushStack(QUndoStack *stack);
    // The project's own stack is never popped.
    void popStack();

    // While raised (it nests), every push is refused and the active stack
    // stays the blocking one; nested stacks still open and close.
    void raiseBlock();
    void lowerBlock();
    bool blocked() const { return m_blockDepth > 0; }

    void updateIcons();

private:
    void activateInnermost();

    // Declared first so that they go last: the group's actions point into it.
    std::unique_ptr<QAction> m_undo;
    std::unique_ptr<QAction> m_redo;
    QUndoGroup m_group;
    QUndoStack m_projectStack;
    QUndoStack m_blockingStack;
    std::vector<QUndoStack *> m_stacks;
    int m_blockDepth = 0;
};
