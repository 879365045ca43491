/*
 * Keeps an undo stack for the array and puts it before the undo manager while the painter state is
 * active. Changes become commands on that stack, and a command that cannot execute is dropped. A
 * commit takes the stack off and pushes a single creation command to the manager instead. m_opened
 * records whether the stack is currently on the manager, so that each push is matched by one pop.
 */
#include "orbisk/widgets/plan/array_creation_tool_undo_framework.h"

#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/fixture_array_commands.h"
#include "orbisk/property_models/array_creation_tool_property_model.h"
#include "orbisk/widgets/plan/states/lumek_state.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include <QStateMachine>
#include <QUndoGroup>

ArrayCreationToolUndoFramework::ArrayCreationToolUndoFramework(LumekAppEngine *engine, LumekUndoManager *undo,
                                                               ArrayCreationToolPropertyModel *model,
                                                               QStateMachine *stateMachine,
                                                               CommittableState *arrayPainter)
    : m_engine(engine), m_undo(undo), m_model(model), m_stateMachine(stateMachine)
{
    if (!arrayPainter)
        return;
    // A refused commit posts no ending event, so the array stays open with its steps.
    connect(arrayPainter, &CommittableState::committed, this, [this] {
        if (commit())
            endArrayPainting();
    });
    connect(arrayPainter, &CommittableState::cancelled, this, [this] { endArrayPainting(); });
    connect(arrayPainter, &QAbstractState::activeChanged, this, [this](bool active) {
        if (!m_undo)
            return;
        if (active) {
            m_undo->pushStack(&m_stack);
            m_opened = true;
        } else {
            // A commit already closed it; closing twice would close another's.
            if (m_opened)
                m_undo->popStack();
            m_opened = false;
            // Runs after a commit and a cancel alike, so the next array starts with an empty
            // history.
            m_stack.clear();
        }
    });
}

ArrayCreationToolUndoFramework::~ArrayCreationToolUndoFramework() = default;

namespace {

// A refused command is deleted with its unique_ptr. QUndoStack::push() takes ownership and calls
// redo() at once, so the command must not have been carried out beforehand.
bool pushOnto(QUndoStack &stack, std::unique_ptr<GenericCommand> command)
{
    if (!command->canExecute())
        return false;
    stack.push(command.release());
    return true;
}

} // namespace

bool ArrayCreationToolUndoFramework::initialise()
{
    return pushOnto(m_stack, std::make_unique<InitialiseFixtureArrayCommand>(m_engine, m_stateMachine, m_model));
}

bool ArrayCreationToolUndoFramework::setProperty(int propertyId, const QVariant &value)
{
    return pushOnto(m_stack, std::make_unique<SetFixtureArrayPropertyCommand>(propertyId, value, m_model));
}

bool ArrayCreationToolUndoFramework::setProperties(const FixtureArrayTool::Values &change)
{
    if (change.size() == 1)
        return setProperty(change.begin()->first, change.begin()->second);
    return pushOnto(m_stack, std::make_unique<SetFixtureArrayPropertyCommand>(change, m_model));
}

bool ArrayCreationToolUndoFramework::isActive() const
{
    return m_undo && m_undo->group()->activeStack() == &m_stack;
}

bool ArrayCreationToolUndoFramework::commit()
{
    if (!m_model || !m_undo)
        return false;
    // Checked first: the command reads the project when it is made.
    if (m_model->errorStatus()->hasError())
        return false;
    auto command = std::make_unique<CreateFixtureArrayCommand>(m_engine, m_model->arrayParameters(), m_model->positions());
    const bool wasOpen = m_opened;
    // The private stack comes off before the push, because the result belongs to the project's
    // history.
    if (wasOpen) {
        m_undo->popStack();
        m_opened = false;
    }
    const bool pushed = m_undo->push(std::move(command));
    // The steps were not cleared, so reopening the stack lets the user carry on and undo as
    // before.
    if (!pushed && wasOpen) {
        m_undo->pushStack(&m_stack);
        m_opened = true;
    }
    return pushed;
}

void ArrayCreationToolUndoFramework::commitAndComplete()
{
    // The commit comes first in the test, so it runs even without a state machine.
    if (commit() && m_stateMachine)
        m_stateMachine->postEvent(new CommitAndCompleteFixtureArrayPainterEvent);
}

void ArrayCreationToolUndoFramework::endArrayPainting()
{
    // The machine takes ownership of the event and handles it later from its own loop, so it has
    // to be on the heap.
    if (m_stateMachine)
        m_stateMachine->postEvent(new EndingFixtureArrayPainterEvent);
}
