#pragma once

#include <QAbstractTransition>
#include <QState>

// Counts the events of one type that reach a state while it is active,
// without ever being taken; removes itself with its scope.
class EventCounter : public QAbstractTransition
{
public:
    EventCounter(QState *source, QEvent::Type type) : m_source(source), m_type(type)
    {
        source->addTransition(this);
    }
    ~EventCounter() override
    {
        if (m_source && sourceState())
            m_source->removeTransition(this);
    }
    int count = 0;

protected:
    bool eventTest(QEvent *event) override
    {
        if (event && event->type() == m_type)
            ++count;
        return false;
    }
    void onTransition(QEvent *) override {}

private:
    QState *m_source;
    QEvent::Type m_type;
};
