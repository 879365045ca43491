/*
 * Relays a child QTimer's timeout as its own signal, which can also be emitted directly, so
 * listeners handle timed and forced ticks alike.
 */
#include "orbisk/appengine/simulation/forceable_timer.h"

#include <QTimer>

ForceableTimer::ForceableTimer() : m_timer(new QTimer(this))
{
    m_timer->setInterval(INTERVAL_MS);
    connect(m_timer, &QTimer::timeout, this, &ForceableTimer::timeout);
}

ForceableTimer::~ForceableTimer() = default;

void ForceableTimer::start()
{
    m_timer->start();
}

void ForceableTimer::fireNow()
{
    // Stopped before the emit, so a listener that asks isActive() gets false.
    m_timer->stop();
    emit timeout();
}

void ForceableTimer::force()
{
    emit timeout();
}

bool ForceableTimer::isActive() const
{
    return m_timer->isActive();
}
