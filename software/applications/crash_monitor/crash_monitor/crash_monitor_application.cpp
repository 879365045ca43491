/*
 * Runs the monitor program as a chain of events. The constructor posts a launch event; its handler
 * opens the log, starts the monitor, calls the subclass's init and then signals readiness. A crash
 * event stores the dump path and time, from which launchReporter writes a hand-over file and
 * starts the reporter. A non-empty dumpPath means this program still owns the dump, and the
 * destructor removes it if it lies in the private folder.
 */
#include "crash_monitor/crash_monitor_application.h"

#include "crash_monitor/crash_hand_over.h"
#include "crash_monitor/crash_monitor.h"
#include "crash_monitor/crash_monitor_events.h"
#include "crash_monitor/crash_tool_constants.h"
#include "os/named_semaphore.h"
#include "os/process.h"
#include "tarnix_core/util/crash_client.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// The reporter outlives the monitor: its process object is kept, never destroyed, since
// destroying it would end the child.
QProcess* g_monitorReporterProcess = nullptr;

} // namespace

CrashMonitorApplication::CrashMonitorApplication(int& argc, char** argv)
    : QCoreApplication(argc, argv), monitor(std::make_unique<CrashMonitor>())
{
    // Without exactly two arguments the id stays 0, which the monitor's start refuses, so the
    // launch ends with exit code -1.
    processId = 0;
    if (argc == 3) {
        processId = QString::fromUtf8(argv[1]).toInt();
        qDebug("Got processId %d", processId);
        key = QString::fromUtf8(argv[2]);
        qDebug("Got key \"%s\"", qPrintable(key));
    } else {
        qDebug("Error: wrong command line invocation. Should be \"crash_app.exe pid key\"");
    }
    // Posted, not called: the event is handled once exec() runs, when the derived object is
    // complete, so that init reaches its override and exit() has an event loop to end.
    QCoreApplication::postEvent(this, new CrashMonitorEvents::ApplicationLaunchedEvent);
}

CrashMonitorApplication::~CrashMonitorApplication()
{
    log(QStringLiteral("Exited"));
    // A dump no reporter took over; only files of our own folder are ever removed.
    if (!dumpPath.isEmpty() && isInCrashToolsFolder(dumpPath))
        QFile::remove(dumpPath);
    // The stream lets go of the file before the file closes. The monitor goes last, while the
    // application object its callbacks post to still exists.
    logStream.setDevice(nullptr);
    logFile.close();
    monitor.reset();
}

void CrashMonitorApplication::log(const QString& line)
{
    // Without an open log file this does nothing, so callers need not check whether opening
    // succeeded.
    if (!logStream.device())
        return;
    logStream << line << '\n';
    logStream.flush();
}

bool CrashMonitorApplication::event(QEvent* event)
{
    // The types are registered at run time, so they are compared one by one rather than in a
    // switch.
    const QEvent::Type type = event->type();
    if (type == CrashMonitorEvents::applicationLaunchedType()) {
        launch();
        return true;
    }
    if (type == CrashMonitorEvents::monitorConnectedType()) {
        log(QStringLiteral("Monitor process connected"));
        return true;
    }
    if (type == CrashMonitorEvents::crashDumpType()) {
        log(QStringLiteral("Crash dump event"));
        // Path and time are stored before the handler runs, because launchReporter reads them. The
        // time is that of receiving the event.
        dumpPath = static_cast<CrashMonitorEvents::CrashDumpEvent*>(event)->dumpPath;
        crashTime = QDateTime::currentDateTime();
        onCrashTriggered();
        return true;
    }
    if (type == CrashMonitorEvents::safeShutdownType()) {
        log(QStringLiteral("Clean exit event"));
        shutdown();
        return true;
    }
    return QCoreApplication::event(event);
}

void CrashMonitorApplication::launch()
{
    qDebug("Application launched event");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (!QDir(folder).exists()) {
        qDebug("Log directory doesn't exist, creating");
        qDebug(QDir().mkpath(folder) ? "creation succeeded" : "failed to make log directory");
    }
    logFile.setFileName(folder + QStringLiteral("/crash_monitor.log"));
    if (logFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        logStream.setDevice(&logFile);
        log(QStringLiteral("Crash Monitor started ") + QDateTime::currentDateTime().toString(Qt::TextDate));
    } else {
        qDebug("failed to open logfile");
    }

    if (!monitor->start(processId, key)) {
        log(QStringLiteral("Failed to initialise crash monitor"));
        QCoreApplication::exit(-1);
        return;
    }
    log(QStringLiteral("Initialised crash monitor"));
    if (!init(processId)) {
        log(QStringLiteral("Failed to initialise crash sentry application"));
        QCoreApplication::exit(-1);
        return;
    }
    log(QStringLiteral("Initialised crash sentry application"));

    // Signalled last, after the server listens and init has succeeded, so that whoever waits on
    // the semaphore does not go ahead too early. A semaphore that cannot be opened does not stop
    // the launch.
    Os::NamedSemaphore ready;
    if (ready.open(crashSemaphoreName(key, processId).toStdString(), 0)) {
        ready.release();
        ready.close();
    }
}

bool CrashMonitorApplication::init(int32_t)
{
    // A subclass must override this; otherwise the launch ends with exit code -1.
    return false;
}

void CrashMonitorApplication::shutdown()
{
    log(QStringLiteral("Shutting down..."));
    QCoreApplication::quit();
}

void CrashMonitorApplication::launchReporter(const QString& program)
{
    log(QStringLiteral("Crash detected"));
    // The hand-over names a dump of process memory: it goes to the private folder too.
    const QString folder = crashToolsFolder();
    QTemporaryFile handOverFile(folder + QLatin1Char('/') + applicationName() + QStringLiteral(".XXXXXX"));
    if (folder.isEmpty() || !handOverFile.open()) {
        log(QStringLiteral("Error: cannot create temporary file for crash dump"));
        return;
    }
    // The reporter reads the file by name after this object is gone, so it must not vanish with
    // it.
    handOverFile.setAutoRemove(false);
    CrashHandOver handOver{QFileInfo(dumpPath).absoluteFilePath(), crashTime, monitor->outputLog()};
    // The stream can report success while data still sits in the file's buffer; the flush brings a
    // failed write to light before the reporter starts.
    const bool written = writeCrashHandOver(handOverFile, handOver) && handOverFile.flush();
    const QString handOverPath = QFileInfo(handOverFile.fileName()).absoluteFilePath();
    handOverFile.close();
    if (!written) {
        QFile::remove(handOverPath);
        log(QStringLiteral("Error: cannot create temporary file for crash dump"));
        return;
    }

    auto* reporter = new QProcess;
    g_monitorReporterProcess = reporter;
    reporter->setReadChannel(QProcess::StandardOutput);
    // Only standard output is read; a pipe for the rest would break once the monitor has gone.
    reporter->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    reporter->start(program, {QString::number(processId), handOverPath}, QIODevice::ReadWrite);
    log(QStringLiteral("Starting reporter..."));
    if (reporter->waitForStarted(REPORTER_START_TIMEOUT_MS)) {
        log(QStringLiteral("Started reporter"));
        // From here the dump is the reporter's; with the path cleared, the destructor leaves the
        // file alone.
        dumpPath.clear();
        for (;;) {
            // A line may already be buffered with no more data to come, so that is checked before
            // waiting. 1000 ms without new output, or the reporter's end, stops the loop; a
            // partial line or a different one keeps it going.
            if (!reporter->canReadLine() && !reporter->waitForReadyRead(REPORTER_LINE_TIMEOUT_MS))
                break;
            if (!reporter->canReadLine())
                continue;
            if (reporter->readLine().startsWith("connected")) {
                log(QStringLiteral("Reporter connected"));
                break;
            }
        }
    } else {
        // Nobody will read the hand-over.
        QFile::remove(handOverPath);
    }
    // Reached whether or not the reporter started. If it did not, dumpPath is still set and the
    // destructor removes the dump.
    QCoreApplication::quit();
}

VastelCrashMonitorApplication::VastelCrashMonitorApplication(int& argc, char** argv)
    : CrashMonitorApplication(argc, argv)
{
    // The names decide the log folder and the prefix of the hand-over file, so they are set before
    // the launch event is handled.
    setOrganizationName(CrashTools::ORGANISATION_NAME);
    setApplicationName(CrashTools::PLANTRIX_SYSTEM_NAME);
}

bool VastelCrashMonitorApplication::init(int32_t processId)
{
    // The block belongs to the desktop: the monitor keeps what it finds.
    setCrashInfoKey(processId, CrashClient::KEEP_CONTENTS);
    return true;
}

QString VastelCrashMonitorApplication::reporterProgram(const QString& programFolder)
{
    const QString name = QStringLiteral("/tirnel_reporter");
    if (QFileInfo::exists(programFolder + name))
        return programFolder + name;
    // Every occurrence is replaced: /b/crash_monitor/bin gives
    // /b/crash_reporter/bin/tirnel_reporter. This path is not checked here; a missing program
    // shows as a failed start in launchReporter.
    QString folder = programFolder;
    folder.replace(QStringLiteral("crash_monitor"), QStringLiteral("crash_reporter"));
    return folder + name;
}

void VastelCrashMonitorApplication::onCrashTriggered()
{
    launchReporter(reporterProgram(applicationDirPath()));
}
