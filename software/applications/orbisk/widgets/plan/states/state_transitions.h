#pragma once

#include <QAbstractTransition>
#include <QEvent>

#include <functional>

// Taken for events of one type, whatever the event carries.
class StateMachineEventTransition : public QAbstractTransition
{
public:
    explicit StateMachineEventTransition(QEvent::Type type) : m_type(type) {}

protected:
    bool eventTest(QEvent *event) override { return event && event->type() == m_type; }
    void onTransition(QEvent *) override {}

private:
    QEvent::Type m_type;
};

// Taken for events of one type only when the callback agrees; the callback
// may ask the user, so it runs only for a matching event.
class ConfirmedEventTransition : public QAbstractTransition
{
public:
    ConfirmedEventTransition(QEvent::Type type, std::function<bool()> confirm)
        : m_type(type), m_confirm(std::move(confirm))
    {
    }

protected:
    bool eventTest(QEvent *event) override
    {
        if (!event || event->type() != m_type)
            return false;
        return m_confirm();
    }
    void onTransition(QEvent *) override {}

private:
    QEvent::Type m_type;
    std::function<bool()> m_confirm;
};
