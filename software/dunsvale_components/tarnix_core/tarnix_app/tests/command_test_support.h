#pragma once

// What the command tests share: a stand-in for the application's undo
// manager and a recorder of the edit hooks.

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/util/edit_hooks.h"

#include <QString>
#include <QUndoStack>

#include <memory>
#include <utility>
#include <vector>

namespace CommandTestSupport {

// Pushes as the undo manager does: canExecute is asked once; a refused
// command is deleted and never reaches the stack.
template <class Command> bool push(QUndoStack &stack, std::unique_ptr<Command> command)
{
    if (!command->canExecute())
        return false;
    stack.push(command.release());
    return true;
}

// Installs hooks that record each call; the hooks found are put back.
class EditHookRecorder
{
public:
    struct ArchiveError
    {
        QString label;
        int32_t code;
    };

    EditHookRecorder()
        : m_success(std::move(EditHooks::success())), m_archive(std::move(EditHooks::archiveError())),
          m_other(std::move(EditHooks::otherError()))
    {
        EditHooks::success() = [this] { ++successes; };
        EditHooks::archiveError() = [this](const QString &label, const Archive::archive_exception &error) {
            archiveErrors.push_back({label, error.code()});
        };
        EditHooks::otherError() = [this](const QString &label) { otherErrors.push_back(label); };
    }
    ~EditHookRecorder()
    {
        EditHooks::success() = std::move(m_success);
        EditHooks::archiveError() = std::move(m_archive);
        EditHooks::otherError() = std::move(m_other);
    }
    EditHookRecorder(const EditHookRecorder &) = delete;
    EditHookRecorder &operator=(const EditHookRecorder &) = delete;

    int successes = 0;
    std::vector<ArchiveError> archiveErrors;
    std::vector<QString> otherErrors;

private:
    std::function<void()> m_success;
    std::function<void(const QString &, const Archive::archive_exception &)> m_archive;
    std::function<void(const QString &)> m_other;
};

} // namespace CommandTestSupport
