#include "tarnix_core/tarnix_app/state_action.h"

#include <QAbstractState>
#include <QStateMachine>

namespace Tarnix {

StateAction::StateAction(QAbstractState *state, QObject *parent) : QAction(parent), m_state(state)
{
    connect(this, &QAction::toggled, this, &StateAction::onToggled);
    connect(this, &QAction::triggered, this, &StateAction::onTriggered);
    if (state) {
        connect(state, &QAbstractState::entered, this, [this] { follow(true); });
        connect(state, &QAbstractState::exited, this, [this] { follow(false); });
    }
}

void StateAction::setEventTypes(int onEvent, int offEvent)
{
    m_onEvent = onEvent;
    m_offEvent = offEvent;
    setCheckable(offEvent != 0);
}

void StateAction::onToggled(bool on)
{
    if (!m_reacting)
        return;
    const int type = on ? m_onEvent : m_offEvent;
    if (type != 0)
        post(type);
}

void StateAction::onTriggered()
{
    // A plain action never toggles; triggering it is its way of switching on.
    if (m_reacting && !isCheckable() && m_onEvent != 0)
        post(m_onEvent);
}

void StateAction::post(int type)
{
    emit aboutToPostEvent(QEvent::Type(type));
    if (m_state && m_state->machine())
        m_state->machine()->postEvent(new QEvent(QEvent::Type(type)), QStateMachine::NormalPriority);
}

void StateAction::follow(bool on)
{
    m_reacting = false;
    setChecked(on);
    m_reacting = true;
}

} // namespace Tarnix
