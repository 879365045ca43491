#pragma once

// A nested undo scope over the open project: while open, its own stack
// takes the commands pushed and the database records every committed edit;
// closing either reverts the recording or makes it one undo step on the
// stack that encloses it.

#include "orbisk/widgets/util/helper/helper_types.h"

#include "tarnix_core/archive/edit_undo_data.h"

#include <QString>

#include <functional>
#include <memory>

class LumekAppEngine;
class QUndoStack;

class HelperUndoManager
{
public:
    enum StateValue : int
    {
        Inactive = 0,
        Paused = 1,
        Active = 2
    };
    using Hook = std::function<void(const Archive::EditUndoData &data)>;

    explicit HelperUndoManager(LumekAppEngine *engine);
    ~HelperUndoManager();
    HelperUndoManager(const HelperUndoManager &) = delete;
    HelperUndoManager &operator=(const HelperUndoManager &) = delete;

    void open();
    void close(HelperLeaveReason reason);
    // Re-arms a paused scope; nothing else happens.
    void resume();
    // The page's pause switch: paused or active, neither opened nor closed.
    void setPaused(bool paused);

    bool hasUndoableChanges() const;
    bool isActive() const { return state.isActive(); }
    bool isPaused() const { return state.isPaused(); }
    // Active, and its stack is the one the group pushes onto.
    bool isCurrentStack() const;
    int stateValue() const { return state.value; }

    QUndoStack *stack() const { return m_stack.get(); }
    LumekAppEngine *engine() const { return m_engine; }

    // The committed step's text and hooks; copied into it.
    QString undoText;
    Hook beforeReplayHook;
    Hook afterEditHook;

private:
    struct State
    {
        int value = Inactive;
        bool isActive() const { return value == Active; }
        bool isPaused() const { return value == Paused; }
    };

    void activate();
    void deactivate();
    void rollBack();
    void commit();
    void revert();

    State state;
    LumekAppEngine *m_engine;
    std::unique_ptr<QUndoStack> m_stack;
};
