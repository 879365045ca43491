/*
 * Wraps each undo and redo in one guarded transaction and turns its result into the flags the undo
 * stack and its manager read. runEdit calls beforeEdit, then the subclass's step, the commit and
 * afterEdit, then editFailed on failure and editFinished in either case. Exceptions from these
 * stages go to the hooks instead of the caller. m_state changes after the run, so the overridden
 * methods can still see what the previous run was.
 */
#include "tarnix_core/tarnix_app/archive_command.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/util/edit_hooks.h"

#include <QObject>

#include <atomic>
#include <utility>

namespace {

QString commandFailureLabel(const QUndoCommand &command)
{
    return QObject::tr("%1 command").arg(command.text(), 0, QLatin1Char(' '));
}

// Runs one stage of the pipeline; a failure is reported through the hooks
// and answers false, so that nothing leaves the command.
template <class Stage> bool commandGuarded(const QUndoCommand &command, Stage &&stage)
{
    try {
        stage();
        return true;
    } catch (const Archive::archive_exception &error) {
        if (const auto &hook = EditHooks::archiveError())
            hook(commandFailureLabel(command), error);
    } catch (...) {
        if (const auto &hook = EditHooks::otherError())
            hook(commandFailureLabel(command));
    }
    return false;
}

} // namespace

ArchiveCommand::ArchiveCommand(const QString &text, QUndoCommand *parent) : QUndoCommand(text, parent) {}

ArchiveCommand::~ArchiveCommand() = default;

// Uses up a pending skip: the flags move as if the run had happened, but no transaction opens. It
// works once per request.
bool ArchiveCommand::passedOver(State stateAfter)
{
    if (!m_skipNextRun)
        return false;
    m_skipNextRun = false;
    m_lastRunChangedNothing = false;
    m_state = stateAfter;
    return true;
}

void ArchiveCommand::passOverNextRun()
{
    m_skipNextRun = true;
}

void ArchiveCommand::undo()
{
    if (passedOver(Undone))
        return;
    m_lastRunChangedNothing = runEdit(&ArchiveCommand::doUndo) == Outcome::FailedBeforeCommit;
    m_state = Undone;
}

void ArchiveCommand::redo()
{
    if (passedOver(Redone))
        return;
    // Taken before the run because m_state is overwritten below.
    const bool first = m_state == New;
    const Outcome outcome = runEdit(&ArchiveCommand::doRedo);
    m_lastRunChangedNothing = outcome == Outcome::FailedBeforeCommit;
    m_state = Redone;
    // A first run that failed before its commit changed nothing: the stack
    // drops it rather than keep a step that does nothing.
    if (first && outcome == Outcome::FailedBeforeCommit)
        setObsolete(true);
}

bool ArchiveCommand::runBeforePush()
{
    if (m_state != New)
        return !isObsolete();
    // A run that failed after its commit is not made obsolete, so it still answers true: its edit
    // is in the database and needs its place on the stack.
    redo();
    m_skipNextRun = !isObsolete();
    return m_skipNextRun;
}

bool ArchiveCommand::mergeWith(const QUndoCommand *other)
{
    return other && !other->isObsolete() && mergeWithNewer(other);
}

bool ArchiveCommand::mergeWithNewer(const QUndoCommand *)
{
    return false;
}

bool ArchiveCommand::canExecute()
{
    return true;
}

bool ArchiveCommand::isReserved() const
{
    return false;
}

void ArchiveCommand::beforeEdit() {}

void ArchiveCommand::afterEdit() {}

void ArchiveCommand::editFailed() {}

void ArchiveCommand::editFinished() {}

ArchiveCommand::Outcome ArchiveCommand::runEdit(void (ArchiveCommand::*step)())
{
    // The hooks before and after the transaction are guarded too: an
    // exception leaving undo or redo would end the program in the event loop.
    bool committed = false;
    bool done = commandGuarded(*this, [this] { beforeEdit(); });
    if (done) {
        done = commandGuarded(*this, [this, step, &committed] {
            Archive::EditTransaction transaction(0);
            (this->*step)();
            transaction.commit();
            // Set right after the commit: if afterEdit or the success hook throws, the result is
            // FailedAfterCommit and the command is not taken for one that changed nothing.
            committed = true;
            afterEdit();
            if (const auto &hook = EditHooks::success())
                hook();
        });
    }
    if (!done)
        commandGuarded(*this, [this] { editFailed(); });
    commandGuarded(*this, [this] { editFinished(); });
    if (done)
        return Outcome::Done;
    return committed ? Outcome::FailedAfterCommit : Outcome::FailedBeforeCommit;
}

void ArchiveCommand::keepUndoData(Archive::EditUndoData &holder)
{
    holder = Archive::pendingUndoData(0);
}

void ArchiveCommand::replayUndoData(Archive::EditUndoData &holder)
{
    // Applying the data is itself an edit, whose reverse then replaces it in the holder, so one
    // holder serves undo and redo in turn.
    Archive::applyEditUndoData(holder, 0);
    keepUndoData(holder);
}

int takeCommandId()
{
    static std::atomic<int> counter{0};
    return counter.fetch_add(1);
}
