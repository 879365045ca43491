#include "crash_monitor/crash_monitor.h"

#include "crash_monitor/crash_monitor_events.h"
#include "os/crash_handover_server.h"
#include "os/process.h"
#include "os/process_watch.h"
#include "tarnix_core/util/crash_client.h"

#include <QCoreApplication>
#include <QTimer>

CrashMonitor::CrashMonitor(QObject* parent) : QObject(parent) {}

CrashMonitor::~CrashMonitor() = default;

bool CrashMonitor::start(int32_t processId, const QString& key)
{
    if (processId <= 0)
        return false;
    m_processId = processId;
    // The watch pins the process now, so that a later process with the same id is not taken for it.
    m_watch = std::make_unique<Os::ProcessWatch>(processId);

    const QString folder = QString::fromStdString(Os::privateCrashFolder(key.toStdString()));
    if (folder.isEmpty())
        return false;
    Os::CrashHandoverServer::Callbacks callbacks;
    callbacks.connected = [] { QCoreApplication::postEvent(QCoreApplication::instance(), new CrashMonitorEvents::MonitorConnectedEvent); };
    callbacks.dumped = [this](const std::string& path) {
        m_dumpRequested = true;
        QCoreApplication::postEvent(QCoreApplication::instance(), new CrashMonitorEvents::CrashDumpEvent(QString::fromStdString(path)));
    };
    callbacks.exited = [this] {
        if (!m_dumpRequested)
            QCoreApplication::postEvent(QCoreApplication::instance(), new CrashMonitorEvents::SafeShutdownEvent);
    };
    m_server = std::make_unique<Os::CrashHandoverServer>(
        processId, crashHandoverPath(folder, processId).toStdString(), folder.toStdString(), std::move(callbacks));
    if (!m_server->start())
        return false;

    m_exitCheckTimer = new QTimer(this);
    connect(m_exitCheckTimer, &QTimer::timeout, this, &CrashMonitor::doExitCheck);
    m_exitCheckTimer->setSingleShot(false);
    m_exitCheckTimer->start(EXIT_CHECK_INTERVAL_MS);
    return true;
}

void CrashMonitor::doExitCheck()
{
    if (m_dumpRequested)
        return;
    if (!m_watch || !m_watch->isRunning())
        QCoreApplication::quit();
}
