#pragma once

#include <QEvent>
#include <QString>

// Events the monitor posts to its application object; the server's thread posts the last three.
// Kept in a namespace: the desktop program has an ApplicationLaunchedEvent of its own.
namespace CrashMonitorEvents {

QEvent::Type applicationLaunchedType();
QEvent::Type monitorConnectedType();
QEvent::Type crashDumpType();
QEvent::Type safeShutdownType();

class ApplicationLaunchedEvent : public QEvent
{
public:
    ApplicationLaunchedEvent() : QEvent(CrashMonitorEvents::applicationLaunchedType()) {}
};

class MonitorConnectedEvent : public QEvent
{
public:
    MonitorConnectedEvent() : QEvent(CrashMonitorEvents::monitorConnectedType()) {}
};

class CrashDumpEvent : public QEvent
{
public:
    explicit CrashDumpEvent(const QString& path) : QEvent(CrashMonitorEvents::crashDumpType()), dumpPath(path) {}
    const QString dumpPath;
};

class SafeShutdownEvent : public QEvent
{
public:
    SafeShutdownEvent() : QEvent(CrashMonitorEvents::safeShutdownType()) {}
};

} // namespace CrashMonitorEvents
