#pragma once

// The undoable edit of the object database: every redo and undo runs as one
// edit transaction on the current database, committed in one piece, with
// failures reported through the application's edit hooks.

#include "tarnix_core/archive/edit_undo_data.h"

#include <QUndoCommand>

class ArchiveCommand : public QUndoCommand
{
public:
    // What the last run was; a run that failed counts as well.
    enum State
    {
        New = 0,
        Redone = 1,
        Undone = 2,
    };

    explicit ArchiveCommand(const QString &text = QString(), QUndoCommand *parent = nullptr);
    ~ArchiveCommand() override;

    void undo() override;
    void redo() override;
    // A newer command whose first run failed changed nothing and is about to
    // be dropped: folding it in would make this step undo or redo an edit
    // that never happened, so only a newer command that ran reaches
    // mergeWithNewer.
    bool mergeWith(const QUndoCommand *other) final;

    // Asked once, before the first redo, by the undo manager; may work out
    // what the first redo needs.
    virtual bool canExecute();
    // Keeps its place after canExecute in the table; nothing asks it.
    virtual bool isReserved() const;

    // The first redo, run by the undo manager before the command reaches a
    // stack: a stack's push throws away the undone steps before it looks at
    // the command, so one that changed nothing must never get there. False
    // when the run changed nothing; otherwise the stack's own call of redo
    // that follows does nothing.
    bool runBeforePush();

    // The previous run's state while a run is under way.
    int state() const { return m_state; }

    // True when the last undo or redo failed before its commit, so the
    // project is as it was before that run.
    bool lastRunChangedNothing() const { return m_lastRunChangedNothing; }
    // For the undo manager: after a run that changed nothing the stack has
    // still moved past this command, and the stack's only way back is the
    // opposite run; that next run does nothing and the state returns to
    // what the project holds.
    void passOverNextRun();

protected:
    virtual void doRedo() = 0;
    virtual void doUndo() = 0;
    virtual void beforeEdit();
    // Only after a successful commit.
    virtual void afterEdit();
    virtual void editFailed();
    // After success and after failure.
    virtual void editFinished();
    // The class's own merge rule; false unless a class overrides it.
    virtual bool mergeWithNewer(const QUndoCommand *newer);

    // Record and replay: keeps what reverts the calling thread's pending
    // edits in the holder, freeing what it held.
    static void keepUndoData(Archive::EditUndoData &holder);
    // Applies the held data and keeps what reverts that.
    static void replayUndoData(Archive::EditUndoData &holder);

private:
    enum class Outcome
    {
        Done,
        FailedBeforeCommit,
        FailedAfterCommit,
    };
    Outcome runEdit(void (ArchiveCommand::*step)());

    // Answers true when the run is to be passed over.
    bool passedOver(State stateAfter);

    int m_state = New;
    bool m_skipNextRun = false;
    bool m_lastRunChangedNothing = false;
};

// A number from the process-wide counter of merge ids, rising by one per call.
int takeCommandId();

// The merge id of a class (or of any tag type standing for one kind of
// command), taken from the counter on first use.
template <class Kind> int commandIdOf()
{
    static const int id = takeCommandId();
    return id;
}
