#include "orbisk/appengine/lumek_state_machine.h"

#include "orbisk/appengine/engine_log.h"

#include <QCoreApplication>
#include <QState>

void flushQueuedCalls(QObject *object)
{
    QCoreApplication::sendPostedEvents(object, QEvent::MetaCall);
}

LumekStateMachine::LumekStateMachine(LumekAppEngine *) : m_projectClosed(new QState(this))
{
    setObjectName(QStringLiteral("LumekStateMachine"));
    m_projectClosed->setObjectName(QStringLiteral("ProjectClosed"));
    setInitialState(m_projectClosed);
}

int LumekStateMachine::handledCount(QEvent::Type type) const { return int(m_handled.count(int(type))); }

void LumekStateMachine::beginSelectTransitions(QEvent *event)
{
    // The machine's own start and stop arrive without an event.
    if (event && event->type() >= QEvent::User) {
        m_handled.append(int(event->type()));
        EngineLog::note(QStringLiteral("LumekStateMachine::event %1").arg(int(event->type())));
    }
    QStateMachine::beginSelectTransitions(event);
}
