/*
 * Keeps the state stack and the tool bar actions in step with the state machine. Qt calls
 * onEntry() and onExit(), which update the stack, switch the state's actions on or off and then
 * run the subclass hook. The three specialised states create their actions while being
 * constructed, and get icons and texts later through separate calls.
 */
#include "orbisk/widgets/plan/states/lumek_state.h"

#include "orbisk/models/action_helpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QStateMachine>
#include <QToolBar>
#include <QWidget>

#include <algorithm>

void LumekStateStack::push(LumekState *state)
{
    m_states.push_back(state);
    emit stateChanged();
}

void LumekStateStack::remove(LumekState *state)
{
    // The regions of a parallel state exit independently, so the state that
    // leaves need not be the last one pushed.
    const auto found = std::find(m_states.rbegin(), m_states.rend(), state);
    // A reverse iterator's base() lies one element further on, hence the std::next: with A, B, C
    // and B to remove, next(found) is at A and its base() is at B.
    if (found != m_states.rend())
        m_states.erase(std::next(found).base());
    emit stateChanged();
}

LumekState::LumekState(LumekStateStack *stack, const QString &name, QState *parent)
    : TarnixState(name, parent), m_stack(stack)
{
}

void LumekState::addActionsTo(QToolBar *bar) const
{
    for (QAction *action : m_actions) {
        bar->addAction(action);
        // A tool bar may have no widget for an action, so the pointer is checked before the name
        // is copied to it.
        if (QWidget *widget = bar->widgetForAction(action))
            widget->setObjectName(action->objectName());
    }
}

void LumekState::onEntry(QEvent *event)
{
    TarnixState::onEntry(event);
    // Listeners of stateChanged() already find this state on top here, but its actions are enabled
    // only afterwards; entered() runs when both are done.
    m_stack->push(this);
    for (QAction *action : m_actions)
        action->setEnabled(true);
    entered();
}

void LumekState::onExit(QEvent *event)
{
    TarnixState::onExit(event);
    m_stack->remove(this);
    for (QAction *action : m_actions)
        action->setEnabled(false);
    exited();
}

QAction *LumekState::addAction(const QString &objectName)
{
    // The state is the action's parent and deletes it. The order of these calls is the order in
    // the tool bar.
    auto *action = new QAction(this);
    action->setObjectName(objectName);
    m_actions.push_back(action);
    return action;
}

void LumekState::postToMachine(QEvent::Type type)
{
    // A state outside a machine posts nothing; otherwise the machine takes ownership of the event.
    if (QStateMachine *owner = machine())
        owner->postEvent(new QEvent(type), QStateMachine::NormalPriority);
}

CancellableState::CancellableState(LumekStateStack *stack, const QString &name, QState *parent)
    : LumekState(stack, name, parent), m_cancel(addAction())
{
}

void CancellableState::updateIcons()
{
    m_cancel->setIcon(themeIcon(QStringLiteral("cancel")));
}

CommittableState::CommittableState(LumekStateStack *stack, const QString &name, QState *parent)
    : LumekState(stack, name, parent), m_commit(addAction()), m_cancel(addAction())
{
    // Signals are forwarded to signals, so users connect to the state and need not know its
    // actions.
    connect(m_commit, &QAction::triggered, this, &CommittableState::committed);
    connect(m_cancel, &QAction::triggered, this, &CommittableState::cancelled);
}

void CommittableState::updateIcons()
{
    m_commit->setIcon(themeIcon(QStringLiteral("commit")));
    m_cancel->setIcon(themeIcon(QStringLiteral("cancel")));
}

void CommittableState::setTexts(const char *commitDescription, const char *cancelDescription)
{
    setActionTexts(m_commit, QCoreApplication::translate("CommittableState", "Commit"),
                   QCoreApplication::translate("CommittableState", commitDescription));
    setActionTexts(m_cancel, QCoreApplication::translate("CommittableState", "Cancel"),
                   QCoreApplication::translate("CommittableState", cancelDescription));
}

FinishableState::FinishableState(LumekStateStack *stack, const QString &name, QState *parent)
    : LumekState(stack, name, parent), m_finish(addAction(QStringLiteral("finishAction")))
{
}

void FinishableState::updateIcons()
{
    m_finish->setIcon(themeIcon(QStringLiteral("finish")));
}

void FinishableState::setFinishTexts(const char *text, const char *description)
{
    // The description must not be null, as its first character is read; an empty one skips the
    // translation.
    setActionTexts(m_finish, QCoreApplication::translate("QState", text),
                   description[0] ? QCoreApplication::translate("QState", description) : QString());
}
