/*
 * Registers each event type on first use and returns the same number afterwards. Function-local
 * statics make that first use thread-safe, as the server's thread and the main thread both ask for
 * types.
 */
#include "crash_monitor/crash_monitor_events.h"

namespace CrashMonitorEvents {

QEvent::Type applicationLaunchedType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type monitorConnectedType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type crashDumpType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

QEvent::Type safeShutdownType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace CrashMonitorEvents
