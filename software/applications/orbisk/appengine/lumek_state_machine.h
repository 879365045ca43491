#pragma once

#include "orbisk/appengine/lumek_state_change_event.h"

#include <QEvent>
#include <QList>
#include <QStateMachine>

class LumekAppEngine;
class QAbstractState;
class QState;

// Runs an object's queued calls now, so that an event just posted to a state
// machine (or its start) is handled before the caller goes on.
void flushQueuedCalls(QObject *object);

inline constexpr char ExitCurrentModeName[] = "ExitCurrentMode";
inline constexpr char OpenProjectName[] = "OpenProject";
inline constexpr char CloseProjectName[] = "CloseProject";
inline constexpr char DeactivateProjectSimulationName[] = "DeactivateProjectSimulation";
using ExitCurrentModeEvent = LumekStateChangeEvent<ExitCurrentModeName>;
using OpenProjectEvent = LumekStateChangeEvent<OpenProjectName>;
using CloseProjectEvent = LumekStateChangeEvent<CloseProjectName>;
using DeactivateProjectSimulationEvent = LumekStateChangeEvent<DeactivateProjectSimulationName>;

// Stand-in for the mode state machine: the named mode states that windows
// follow ("ProjectClosed" first, then "Select", the painters and editors),
// each reachable from every other through goTo, and a count of the events
// it was asked to handle. The editing tools' package replaces it.
class LumekStateMachine : public QStateMachine
{
    Q_OBJECT
public:
    explicit LumekStateMachine(LumekAppEngine *engine);

    QState *projectClosedState() const { return m_projectClosed; }
    // Null for a name the machine does not have.
    QAbstractState *state(const QString &name) const;
    // Posts the request to enter the named state.
    void goTo(const QString &name);
    int handledCount(QEvent::Type type) const;

    void applyTheme();
    void retranslate();

protected:
    void beginSelectTransitions(QEvent *event) override;

private:
    QState *m_projectClosed;
    QList<int> m_handled;
};
