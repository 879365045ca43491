/*
 * Keeps the current context and reports each real change twice, first as an event posted to the
 * state machine if there is one, then as a signal.
 */
#include "orbisk/appengine/lumek_context_manager.h"

#include <QCoreApplication>
#include <QStateMachine>

LumekContextManager::LumekContextManager(QStateMachine *stateMachine) : m_stateMachine(stateMachine)
{
    qRegisterMetaType<LumekContext>("LumekContext");
}

void LumekContextManager::setContext(LumekContext context)
{
    if (context == m_context)
        return;
    m_context = context;
    if (m_stateMachine)
        m_stateMachine->postEvent(new SwitchContextEvent);
    emit contextChanged(context);
}

void LumekContextManager::resetContext() { setContext(NoContext); }
