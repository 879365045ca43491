#pragma once

#include <QEvent>

// Posted by the application object's constructor at high priority, so that
// the engine and the main window exist before anything else is handled.
class ApplicationLaunchedEvent : public QEvent
{
public:
    ApplicationLaunchedEvent() : QEvent(eventType()) {}
    static QEvent::Type eventType();
};
