/*
 * Keeps two things in step: a stack pushed onto the engine's undo group and the archive's
 * recording of edits. open() starts both, and close() rolls back, commits or restarts them by the
 * leave reason. The stack is popped before a commit is pushed, so the step lands on the enclosing
 * stack. Archive exceptions caught here go to the EditHooks handlers, not to the caller.
 */
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/tarnix_app/edit_undo_command.h"
#include "tarnix_core/util/debug.h"
#include "tarnix_core/util/edit_hooks.h"

#include <QUndoStack>

namespace {

void reportArchiveFailure(const Archive::archive_exception &error)
{
    if (const auto &hook = EditHooks::archiveError())
        hook(QString(), error);
}

void reportOtherFailure()
{
    if (const auto &hook = EditHooks::otherError())
        hook(QString());
}

} // namespace

HelperUndoManager::HelperUndoManager(LumekAppEngine *engine)
    : m_engine(engine), m_stack(std::make_unique<QUndoStack>())
{}

HelperUndoManager::~HelperUndoManager()
{
    // A paused scope still has its stack in the group and its recording
    // open: it goes as an active one would, so neither outlives it.
    if (state.isPaused())
        state.value = Active;
    // A scope that was never opened or is already closed is not active, so there is nothing to
    // roll back.
    if (isCurrentStack())
        rollBack();
    TARNIX_ASSERT(!state.isActive());
}

bool HelperUndoManager::isCurrentStack() const
{
    if (!isActive() || !m_engine || !m_engine->undoManager())
        return false;
    return m_engine->undoManager()->group()->activeStack() == m_stack.get();
}

bool HelperUndoManager::hasUndoableChanges() const
{
    return isCurrentStack() && m_stack->canUndo();
}

void HelperUndoManager::activate()
{
    TARNIX_ASSERT(!isPaused());
    TARNIX_ASSERT(!isActive());
    state.value = Active;
}

void HelperUndoManager::deactivate()
{
    TARNIX_ASSERT(!isPaused());
    TARNIX_ASSERT(isActive());
    state.value = Inactive;
}

void HelperUndoManager::resume()
{
    state.value = Active;
}

void HelperUndoManager::setPaused(bool paused)
{
    state.value = paused ? Paused : Active;
}

void HelperUndoManager::open()
{
    // While paused, the stack and recording from the first open() are still in place. Doing
    // nothing here and in close() lets a page be left and entered again without nesting a second
    // scope.
    if (isPaused())
        return;
    activate();
    if (m_engine && m_engine->undoManager())
        m_engine->undoManager()->pushStack(m_stack.get());
    try {
        Archive::startRecordingEdits(0);
    } catch (const Archive::archive_exception &error) {
        reportArchiveFailure(error);
    }
}

void HelperUndoManager::close(HelperLeaveReason reason)
{
    if (isPaused())
        return;
    TARNIX_ASSERT(isCurrentStack());
    switch (reason) {
    case HelperLeave::Back:
    case HelperLeave::Cancel:
        rollBack();
        break;
    case HelperLeave::Next:
    case HelperLeave::Finish:
        commit();
        break;
    case HelperLeave::Home:
        // Home keeps the scope open: its stack stays in the group and the state stays Active.
        // revert() ended the recording, so a new one starts for the edits that follow.
        revert();
        m_stack->clear();
        try {
            Archive::startRecordingEdits(0);
        } catch (const Archive::archive_exception &error) {
            reportArchiveFailure(error);
        }
        break;
    default:
        break;
    }
}

void HelperUndoManager::rollBack()
{
    m_engine->undoManager()->popStack();
    // The commands' edits go with the recording, not one by one.
    m_stack->clear();
    deactivate();
    revert();
}

void HelperUndoManager::commit()
{
    m_engine->undoManager()->popStack();
    m_stack->clear();
    deactivate();
    Archive::EditUndoData data;
    try {
        data = Archive::stopRecordingEdits(0);
    } catch (const Archive::archive_exception &error) {
        // Without the recorded data no step can be built, so the failure is reported and nothing
        // is pushed.
        reportArchiveFailure(error);
        return;
    }
    auto command = std::make_unique<EditUndoCommand>(std::move(data), undoText);
    command->beforeReplayCallback = beforeReplayHook;
    command->afterEditCallback = afterEditHook;
    // Refused when nothing was recorded: a scope without edits leaves no step.
    m_engine->undoManager()->push(std::move(command));
}

void HelperUndoManager::revert()
{
    // Tells whether the recording was ended. If opening the transaction throws, it is still
    // running and the second attempt below stops it; if only applying the data fails, it has
    // already stopped. Errors of that second attempt are dropped because the first was reported.
    bool taken = false;
    try {
        Archive::EditTransaction transaction(0);
        const Archive::EditUndoData data = Archive::stopRecordingEdits(0);
        taken = true;
        Archive::applyEditUndoData(data, 0);
        transaction.commit();
    } catch (const Archive::archive_exception &error) {
        reportArchiveFailure(error);
    } catch (...) {
        reportOtherFailure();
    }
    if (!taken) {
        // The recording must not outlive its scope, or the next one nests wrong.
        try {
            Archive::stopRecordingEdits(0);
        } catch (...) {
        }
    }
}
