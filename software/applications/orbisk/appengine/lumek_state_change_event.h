#pragma once

#include <QEvent>

// A request to the mode state machine. Each name has one event type for the
// life of the process, registered the first time it is needed; the machine's
// transitions compare with the same value.
template <const char *Name> class LumekStateChangeEvent : public QEvent
{
public:
    LumekStateChangeEvent() : QEvent(eventType()) {}
    static QEvent::Type eventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    static const char *name() { return Name; }
};
