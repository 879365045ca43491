#pragma once

#include <QAction>
#include <QEvent>
#include <QPointer>

class QAbstractState;

namespace Tarnix {

// An action that mirrors one state of a state machine: the user switches it
// to post the on or off event, and the state's entry and exit switch it back
// without posting.
class StateAction : public QAction
{
    Q_OBJECT
public:
    StateAction(QAbstractState *state, QObject *parent = nullptr);

    // An off event of 0 makes a plain, not checkable action.
    void setEventTypes(int onEvent, int offEvent);
    int onEvent() const { return m_onEvent; }
    int offEvent() const { return m_offEvent; }
    QAbstractState *state() const { return m_state; }

signals:
    void aboutToPostEvent(QEvent::Type type);

private:
    void onToggled(bool on);
    void onTriggered();
    void post(int type);
    void follow(bool on);

    QPointer<QAbstractState> m_state;
    int m_onEvent = 0;
    int m_offEvent = 0;
    bool m_reacting = true;
};

} // namespace Tarnix

using Tarnix::StateAction;
