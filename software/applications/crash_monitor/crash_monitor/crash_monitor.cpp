/*
 * Watches one process in two ways: a hand-over server reports its connection, crash or exit
 * through callbacks, and a timer polls whether it still runs. The callbacks post events to the
 * application object, which acts on them in its own event loop. The flag for a requested dump is
 * shared by both ways, so that a crash is not taken for a plain exit. On destruction an empty dump
 * file left by the process is removed.
 */
#include "crash_monitor/crash_monitor.h"

#include "crash_monitor/crash_monitor_events.h"
#include "os/crash_handover_server.h"
#include "os/process.h"
#include "os/process_watch.h"
#include "tarnix_core/util/crash_client.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

CrashMonitor::CrashMonitor(QObject* parent) : QObject(parent) {}

CrashMonitor::~CrashMonitor()
{
    removeUnusedFallbackDump();
}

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
    m_folder = folder;
    Os::CrashHandoverServer::Callbacks callbacks;
    callbacks.connected = [] { QCoreApplication::postEvent(QCoreApplication::instance(), new CrashMonitorEvents::MonitorConnectedEvent); };
    callbacks.dumped = [this](const std::string& path) {
        // Set before posting: the exited callback or a poll may run before the event is handled,
        // and must already see that a dump was requested.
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
    // The crashed process may be gone before its dump event is handled; quitting here would lose
    // the crash.
    if (m_dumpRequested)
        return;
    if (!m_watch || !m_watch->isRunning()) {
        QCoreApplication::quit();
        return;
    }
    m_lastSeenRunning = QDateTime::currentDateTimeUtc();
}

void CrashMonitor::removeUnusedFallbackDump()
{
    // The time is first set by a poll, 2000 ms after a successful start. A monitor that failed to
    // start therefore removes nothing, not even when another one serves the process.
    if (m_folder.isEmpty() || !m_watch || !m_lastSeenRunning.isValid())
        return;
    // Stricter than the wildcard below: for process 41 both accept 41-7.dmp, but only the wildcard
    // accepts 41-old.dmp.
    const QRegularExpression name(QStringLiteral("^%1-[0-9]+\\.dmp$").arg(m_processId));
    QFileInfoList unused;
    for (const QFileInfo& file : QDir(m_folder).entryInfoList({QStringLiteral("%1-*.dmp").arg(m_processId)},
                                                                QDir::Files | QDir::NoSymLinks | QDir::Hidden)) {
        // A written dump is never empty; it stays for whoever reports it.
        if (name.match(file.fileName()).hasMatch() && file.size() == 0 &&
            file.lastModified().toUTC() <= m_lastSeenRunning)
            unused.append(file);
    }
    if (unused.isEmpty())
        return;
    // The hand-over socket closes while the process is still being torn down.
    for (int i = 0; i < 50 && m_watch->isRunning(); ++i)
        QThread::msleep(20);
    // Still running after 50 waits of 20 ms, about 1 s: the process may yet use its file, so it
    // stays.
    if (m_watch->isRunning())
        return;
    for (const QFileInfo& file : unused)
        QFile::remove(file.filePath());
}
