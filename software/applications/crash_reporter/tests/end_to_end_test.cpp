/*
 * Runs a crashing program, the monitor and the reporter as real processes and watches them from
 * outside: through the monitor's log, /proc and the files in the crash folder. A temporary root
 * holds their runtime, home, data and configuration folders and copies of both tools, which keeps
 * the run apart from the user's own and gives the reporter a path no other process has. The steps
 * build on each other: display, crash, log, reporter process, crash folder. The reporter's dialog
 * waits for a user, so the test ends it with a signal.
 */
#include "reporter_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

const QString E2E_BINARY_DIR = QStringLiteral(TIRNEL_BINARY_DIR "/bin");

// The processes whose program is the given file: how the test finds the reporter it caused.
QList<qint64> e2eProcessesOf(const QString& program)
{
    QList<qint64> found;
    // The link in /proc holds the resolved path, so the wanted path is resolved too; a temporary
    // folder reached through a symbolic link would otherwise match nothing.
    const QString wanted = QFileInfo(program).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        // Entries such as "self" are no numbers and drop out here. A process that has ended since
        // the listing has no link left and does not match either.
        if (ok && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == wanted)
            found.append(pid);
    }
    return found;
}

} // namespace

TEST(CrashReporterProgram, StartedByTheMonitorAfterARealCrashTakesTheHandOver)
{
    QTemporaryDir root;
    for (const char* folder : {"run", "home", "data", "config", "bin"})
        QDir(root.path()).mkpath(QString::fromLatin1(folder));
    // The XDG rules ask for a runtime folder that its owner alone can enter.
    QFile::setPermissions(root.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* program : {"tirnel_monitor", "tirnel_reporter"})
        ASSERT_TRUE(QFile::copy(E2E_BINARY_DIR + QLatin1Char('/') + QString::fromLatin1(program),
                                root.path() + QStringLiteral("/bin/") + QString::fromLatin1(program)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path() + QStringLiteral("/run"));
    environment.insert(QStringLiteral("HOME"), root.path() + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.path() + QStringLiteral("/config"));
    // A real X server of the test's own for the reporter's window.
    QProcess xserver;
    xserver.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("1024x768x24")});
    // With -displayfd 1 the server picks a free display and prints its number once it is ready, so
    // this wait also covers its start. A printed 7 becomes the display ":7".
    ASSERT_TRUE(xserver.waitForReadyRead(30000)) << "Xvfb did not start";
    const QString display = QStringLiteral(":") + QString::fromLatin1(xserver.readLine().trimmed());
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Under the sanitizers the crashing program must meet its own crash handler, not theirs.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), environment.value(QStringLiteral("ASAN_OPTIONS")) +
                       QStringLiteral(":handle_segv=0:handle_abort=0:handle_sigfpe=0:handle_sigbus=0:handle_sigill=0"
                                  // the keyboard library of the X connection trips the strict check
                                  ":strict_string_checks=0"));

    QProcess crasher;
    // The crashed program's output is a pipe that closes when it ends: the tools write their
    // messages into it and must live on.
    crasher.setProcessEnvironment(environment);
    crasher.start(E2E_BINARY_DIR + QStringLiteral("/crash_monitor_crasher"),
                  {QStringLiteral("segv"), root.path() + QStringLiteral("/bin"), QStringLiteral("TirnelLumekCrashServices")});
    ASSERT_TRUE(crasher.waitForFinished(90000));
    // The process has to end by a signal: its crash handling must not turn the crash into a normal
    // exit.
    EXPECT_EQ(crasher.exitStatus(), QProcess::CrashExit);

    const QString logPath = root.path() + QStringLiteral("/data/Tirnel Controls/PlantrixSystem/crash_monitor.log");
    QElapsedTimer clock;
    clock.start();
    QString log;
    // The monitor can outlive the crashed program, so the end of that program says nothing about
    // the log. The file may not exist yet and is read whole each round until the closing "Exited"
    // appears or a minute is over.
    while (clock.elapsed() < 60000 && !log.contains(QStringLiteral("Exited"))) {
        QThread::msleep(100);
        QFile file(logPath);
        if (file.open(QIODevice::ReadOnly))
            log = QString::fromUtf8(file.readAll());
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Started reporter\nReporter connected\nExited\n"))) << log.toStdString();

    const QString reporter = root.path() + QStringLiteral("/bin/tirnel_reporter");
    const QList<qint64> running = e2eProcessesOf(reporter);
    ASSERT_EQ(running.size(), 1) << "the reporter keeps running after the monitor";
    const QString crashFolder = root.path() + QStringLiteral("/run/TirnelLumekCrashServices");
    // The hand-over is read and gone; the dump stays while the dialog is open.
    QStringList files;
    clock.restart();
    // The body runs at least once, so the checks after the loop have a listing even when the
    // hand-over is already gone.
    do {
        QThread::msleep(100);
        files = QDir(crashFolder).entryList(QDir::Files);
    } while (clock.elapsed() < 20000 && files.filter(QStringLiteral("PlantrixSystem.")).size() > 0);
    EXPECT_TRUE(files.filter(QStringLiteral("PlantrixSystem.")).isEmpty()) << files.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(files.filter(QStringLiteral(".dmp")).size(), 1) << files.join(QLatin1Char(' ')).toStdString();

    ::kill(int(running.first()), SIGKILL);
    // The reporter is not a child of this test and cannot be waited for directly, so /proc is
    // polled. It should be gone before the temporary root is deleted.
    clock.restart();
    while (clock.elapsed() < 10000 && !e2eProcessesOf(reporter).isEmpty())
        QThread::msleep(50);
    xserver.terminate();
    if (!xserver.waitForFinished(5000))
        xserver.kill();
}
