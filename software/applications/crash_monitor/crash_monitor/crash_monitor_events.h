#pragma once

#include <QEvent>
#include <QString>

// Events the monitor posts to its application object; the server's thread posts the last three.
namespace CrashMonitorEvents {

QEvent::Type applicationLaunchedType();
QEvent::Type monitorConnectedType();
QEvent::Type crashDumpType();
QEvent::Type safeShutdownType();

} // namespace CrashMonitorEvents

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
