#pragma once

// One undo step for edits that were already made and committed while the
// database recorded them (an editing pass, a wizard step).

#include "tarnix_core/tarnix_app/archive_command.h"

#include <functional>

class EditUndoCommand : public ArchiveCommand
{
public:
    using Callback = std::function<void(const Archive::EditUndoData &data)>;

    explicit EditUndoCommand(Archive::EditUndoData data, const QString &text = QString(),
                             QUndoCommand *parent = nullptr);

    // Before a replay's transaction opens; may be empty.
    Callback beforeReplayCallback;
    // After every successful commit, the first redo included; may be empty.
    Callback afterEditCallback;

    bool canExecute() override;
    const Archive::EditUndoData &undoData() const { return m_data; }

protected:
    void doRedo() override;
    void doUndo() override;
    void beforeEdit() override;
    void afterEdit() override;

private:
    Archive::EditUndoData m_data;
};
