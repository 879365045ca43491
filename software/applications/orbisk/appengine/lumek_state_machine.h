#pragma once

#include <QEvent>
#include <QList>
#include <QStateMachine>

class LumekAppEngine;
class QState;

// Runs an object's queued calls now, so that an event just posted to a state
// machine (or its start) is handled before the caller goes on.
void flushQueuedCalls(QObject *object);

// Stand-in for the mode state machine: one state, "ProjectClosed", and a
// count of the events it was asked to handle.
class LumekStateMachine : public QStateMachine
{
    Q_OBJECT
public:
    explicit LumekStateMachine(LumekAppEngine *engine);

    QState *projectClosedState() const { return m_projectClosed; }
    int handledCount(QEvent::Type type) const;

protected:
    void beginSelectTransitions(QEvent *event) override;

private:
    QState *m_projectClosed;
    QList<int> m_handled;
};
