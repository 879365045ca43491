/*
 * Runs the built monitor and a crashing helper as real processes and judges them from outside, by
 * exit codes, log lines, the files in the crash folder and the dump. Each run gets a throwaway
 * MonitorTestHome, whose environment redirects the folders the programs write to. Some tests start
 * the monitor directly and wait for the process; the others start the helper with the monitor's
 * folder and hold no handle on the monitor. Those must wait for its Exited line in the log before
 * they look at what it left behind.
 */
#include "crash_monitor/crash_hand_over.h"
#include "crash_monitor/crash_monitor.h"
#include "crash_monitor/crash_monitor_application.h"
#include "minidump_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstring>

namespace {

// TIRNEL_BINARY_DIR has to be a string literal, as the compiler joins it with "/bin".
const QString MONITOR_BINARY_DIR = QStringLiteral(TIRNEL_BINARY_DIR "/bin");

// A private home for one run: runtime, data and home folders the programs use, and copies of the
// monitor and a stand-in reporter laid out as in a build tree.
struct MonitorTestHome
{
    // The folder is deleted with this object, so the home must outlive the programs that use it.
    QTemporaryDir root;
    // Starts from the caller's environment, so PATH and library paths still work; the constructor
    // replaces only what must be private.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();

    MonitorTestHome()
    {
        for (const char* folder : {"run", "home", "data", "config"})
            QDir(root.path()).mkpath(QString::fromLatin1(folder));
        // The XDG rules want the runtime folder open to its owner alone.
        QFile::setPermissions(path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        environment.insert(QStringLiteral("HOME"), path("home"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        // Under the sanitizers the crashing program must meet its own crash handler, not theirs.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":handle_segv=0:handle_abort=0:handle_sigfpe=0:handle_sigbus=0:handle_sigill=0"));
    }

    QString path(const QString& name) const { return root.path() + QLatin1Char('/') + name; }
    QString path(const char* name) const { return path(QString::fromLatin1(name)); }
    // The last part must match the third argument given to the crasher, since that names the
    // folder the dumps go to.
    QString crashFolder() const { return path("run/TirnelLumekCrashServices"); }
    QString logPath() const { return path("data/Tirnel Controls/PlantrixSystem/crash_monitor.log"); }
    // A log that does not exist yet gives an empty list, so callers can poll before the monitor
    // has created it. Empty lines are dropped, which keeps the indexes used by the tests stable.
    QStringList logLines() const
    {
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The monitor in <root>/crash_monitor; with a reporter script, that in <root>/crash_reporter.
    QString installMonitor(const QString& reporterScript) const
    {
        QDir(root.path()).mkpath(QStringLiteral("crash_monitor"));
        const QString monitor = path("crash_monitor/tirnel_monitor");
        // QFile::copy keeps the execute permission but does not overwrite, so install once for
        // each home.
        QFile::copy(MONITOR_BINARY_DIR + QStringLiteral("/tirnel_monitor"), monitor);
        // An empty script installs no reporter at all, which is how a test gets a monitor that
        // finds none.
        if (!reporterScript.isEmpty()) {
            QDir(root.path()).mkpath(QStringLiteral("crash_reporter"));
            QFile script(path("crash_reporter/tirnel_reporter"));
            script.open(QIODevice::WriteOnly);
            script.write("#!/bin/sh\n" + reporterScript.toUtf8());
            // Closed before anything runs it: Linux refuses to execute a file that is still open
            // for writing.
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // The folder, not the program: the crasher takes the folder as its argument.
        return path("crash_monitor");
    }

    // Compares whole lines, so the first log line, which goes on after "Crash Monitor started ",
    // cannot be awaited with its fixed part. The file is read afresh every 50 ms until the time is
    // up.
    bool waitForLogLine(const QString& line, int timeoutMs) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            if (logLines().contains(line))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
};

struct MonitorRun
{
    int exitCode = -100;
    // False after a timeout. The exit code then belongs to a killed process and says nothing about
    // the monitor.
    bool finished = false;
};

MonitorRun runMonitorProgram(const MonitorTestHome& home, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(home.environment);
    // The monitor's own output goes straight to the test's output, so there is nothing to read
    // back here.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(MONITOR_BINARY_DIR + QStringLiteral("/tirnel_monitor"), arguments);
    MonitorRun run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        // Lets the kill take effect, so that the process is gone before its home is deleted.
        process.waitForFinished(2000);
    }
    run.exitCode = process.exitCode();
    return run;
}

} // namespace

TEST(CrashMonitorProgram, RefusesAWrongCommandLine)
{
    // The cases are no arguments, a zero, negative or non-numeric process ID, one argument too
    // many, one too few and a bad key. The last uses the test's own process ID, which does exist,
    // so only the key is left as a reason to refuse.
    const QList<QStringList> cases = {
        {}, {QStringLiteral("0"), QStringLiteral("key")}, {QStringLiteral("-5"), QStringLiteral("key")},
        {QStringLiteral("abc"), QStringLiteral("key")}, {QStringLiteral("12"), QStringLiteral("key"), QStringLiteral("x")},
        {QStringLiteral("12")},
        // A key that would lead the private folder elsewhere.
        {QString::number(QCoreApplication::applicationPid()), QStringLiteral("../up")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        // A new home for each case, so the log holds the three lines of this run and no others.
        MonitorTestHome home;
        const MonitorRun run = runMonitorProgram(home, arguments, 20000);
        ASSERT_TRUE(run.finished);
        // Only the low eight bits of an exit status reach the parent, so -1 arrives as 255.
        EXPECT_EQ(run.exitCode, 255); // -1
        const QStringList lines = home.logLines();
        // An ASSERT, because the lines are indexed below.
        ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Crash Monitor started ")));
        EXPECT_EQ(lines[1], QStringLiteral("Failed to initialise crash monitor"));
        EXPECT_EQ(lines[2], QStringLiteral("Exited"));
    }
}

TEST(CrashMonitorProgram, EndsAtTheFirstCheckWhenTheProcessDoesNotRun)
{
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    ASSERT_TRUE(gone.waitForFinished(5000));
    // QProcess reports 0 once its program has ended, in which case 999999 is used.
    const qint64 pid = gone.processId() ? gone.processId() : 999999;
    MonitorTestHome home;
    QElapsedTimer clock;
    clock.start();
    const MonitorRun run = runMonitorProgram(home, {QString::number(pid > 0 ? pid : 999999), QStringLiteral("Svc")}, 20000);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    // The lower bound tells this case from a refused command line: a missing process is no
    // start-up error, and the monitor ends only after it has waited for its check.
    EXPECT_GE(clock.elapsed(), 1500);
    const QStringList lines = home.logLines();
    // The first line is left out because its end is not fixed; the rest must match exactly, with
    // no crash or connection lines between.
    EXPECT_EQ(lines.mid(1), (QStringList{QStringLiteral("Initialised crash monitor"),
                                         QStringLiteral("Initialised crash sentry application"),
                                         QStringLiteral("Exited")}));
}

TEST(CrashMonitorProgram, ASecondMonitorForTheSameProcessCannotStart)
{
    MonitorTestHome home;
    // The test's own process runs throughout, so the first monitor has no reason to end by itself.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    QProcess first;
    first.setProcessEnvironment(home.environment);
    first.start(MONITOR_BINARY_DIR + QStringLiteral("/tirnel_monitor"), {pid, QStringLiteral("Svc")});
    // Without this wait the second monitor could start first and win, and the wrong one would be
    // refused.
    ASSERT_TRUE(home.waitForLogLine(QStringLiteral("Initialised crash sentry application"), 20000));
    const QString firstLog = home.logPath() + QStringLiteral(".first");
    QFile::copy(home.logPath(), firstLog);
    const MonitorRun second = runMonitorProgram(home, {pid, QStringLiteral("Svc")}, 20000);
    EXPECT_EQ(second.exitCode, 255);
    // Both monitors use the same log path, so the line is looked for anywhere and not at a fixed
    // index.
    EXPECT_TRUE(home.logLines().contains(QStringLiteral("Failed to initialise crash monitor")));
    // The watched process is this test, so the first monitor has to be stopped by hand before its
    // home goes.
    first.terminate();
    first.waitForFinished(5000);
}

TEST(ReporterProgramPath, BesideTheMonitorElseInTheSiblingBuildFolder)
{
    // Folder a gets a reporter beside the monitor, folder b gets none, so each takes one branch of
    // the lookup.
    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("a/crash_monitor/bin"));
    QDir(root.path()).mkpath(QStringLiteral("b/crash_monitor/bin"));
    QFile beside(root.path() + QStringLiteral("/a/crash_monitor/bin/tirnel_reporter"));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();
    EXPECT_EQ(VastelCrashMonitorApplication::reporterProgram(root.path() + QStringLiteral("/a/crash_monitor/bin")),
              beside.fileName());
    // No file exists at the expected path: the fallback is a computed path, b/crash_monitor/bin
    // turning into b/crash_reporter/bin, and not proof that a reporter is there.
    EXPECT_EQ(VastelCrashMonitorApplication::reporterProgram(root.path() + QStringLiteral("/b/crash_monitor/bin")),
              root.path() + QStringLiteral("/b/crash_reporter/bin/tirnel_reporter"));
}

namespace {

struct CrasherRun
{
    QString output;
    // 0 when the crasher ended by itself, otherwise the number of the signal that ended it.
    int signal = 0;
    qint64 pid = 0;
};

// Runs the crasher to its end. The monitor may still be at work when this returns, so callers go
// on to wait for its log.
CrasherRun runCrasher(const MonitorTestHome& home, const QString& mode, const QString& monitorFolder)
{
    QProcess crasher;
    crasher.setProcessEnvironment(home.environment);
    crasher.start(MONITOR_BINARY_DIR + QStringLiteral("/crash_monitor_crasher"),
                  {mode, monitorFolder, QStringLiteral("TirnelLumekCrashServices")});
    CrasherRun run;
    crasher.waitForStarted(30000);
    // Taken while the process runs, since QProcess gives 0 after it has finished.
    run.pid = crasher.processId();
    if (!crasher.waitForFinished(90000)) {
        crasher.kill();
        crasher.waitForFinished(2000);
    }
    run.output = QString::fromUtf8(crasher.readAllStandardOutput());
    // On Unix, QProcess puts the signal number in the exit code of a crashed process. One killed
    // after the timeout shows up as SIGKILL, which none of the callers expects.
    if (crasher.exitStatus() == QProcess::CrashExit)
        run.signal = crasher.exitCode();
    return run;
}

QString lldbBacktrace(const QString& program, const QString& dump)
{
    QProcess lldb;
    // Batch mode makes the debugger quit after the command, and skipping the init file keeps a
    // user's own settings out of the output.
    lldb.start(QStringLiteral("lldb"), {QStringLiteral("--batch"), QStringLiteral("--no-lldbinit"), QStringLiteral("-c"),
                                        dump, program, QStringLiteral("-o"), QStringLiteral("thread backtrace")});
    if (!lldb.waitForFinished(120000)) {
        lldb.kill();
        lldb.waitForFinished(2000);
    }
    // Both channels are joined because the caller also looks for a warning, which may come on
    // either.
    return QString::fromUtf8(lldb.readAllStandardOutput() + lldb.readAllStandardError());
}

} // namespace

TEST(CrashMonitorProgram, EndsWithTheWatchedProcessWhenItExitsCleanly)
{
    MonitorTestHome home;
    const QString folder = home.installMonitor(QStringLiteral("echo connected\n"));
    const CrasherRun run = runCrasher(home, QStringLiteral("exit"), folder);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.output, QStringLiteral("registered 1\n"));
    ASSERT_TRUE(home.waitForLogLine(QStringLiteral("Exited"), 20000));
    const QStringList lines = home.logLines();
    // The start line, the three lines compared next and at least Exited make five.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.mid(1, 3), (QStringList{QStringLiteral("Initialised crash monitor"),
                                            QStringLiteral("Initialised crash sentry application"),
                                            QStringLiteral("Monitor process connected")}));
    // Two endings are accepted: the monitor logs the clean exit event and shuts down, or it ends
    // with Exited alone. Which one comes depends on timing between the two processes.
    const QStringList tail = lines.mid(4);
    EXPECT_TRUE(tail == (QStringList{QStringLiteral("Clean exit event"), QStringLiteral("Shutting down..."),
                                     QStringLiteral("Exited")}) ||
                tail == QStringList{QStringLiteral("Exited")})
        << tail.join(QLatin1Char('|')).toStdString();
    // No dump, and the hand-over socket went with the monitor.
    EXPECT_TRUE(QDir(home.crashFolder()).entryList(QDir::Files | QDir::System).isEmpty());
}

// A process ended by a signal its crash handler does not take (a kill, the end of the session)
// leaves the dump file it prepared empty: the monitor clears it away when it ends.
TEST(CrashMonitorProgram, ClearsTheUnusedDumpFileOfAProcessEndedFromOutside)
{
    // SIGKILL cannot be caught by any program, so at least there the cleaning up has to be done by
    // the monitor.
    for (const int signal : {SIGTERM, SIGKILL, SIGHUP}) {
        SCOPED_TRACE(signal);
        MonitorTestHome home;
        const QString folder = home.installMonitor(QStringLiteral("echo connected\n"));
        QProcess crasher;
        crasher.setProcessEnvironment(home.environment);
        crasher.start(MONITOR_BINARY_DIR + QStringLiteral("/crash_monitor_crasher"),
                      {QStringLiteral("wait"), folder, QStringLiteral("TirnelLumekCrashServices")});
        // The line shows that registration is over; a signal sent earlier could arrive before the
        // dump file exists.
        ASSERT_TRUE(crasher.waitForReadyRead(30000));
        EXPECT_EQ(crasher.readLine(), QByteArray("registered 1\n"));
        // Dump names begin with the process ID and a dash, so process 1234 is matched by
        // "1234-*.dmp". The dash keeps 12345 from matching.
        const QString prepared = QStringLiteral("%1-").arg(crasher.processId());
        // Shows that there is a file to clear; without it the empty folder at the end would prove
        // nothing.
        EXPECT_EQ(QDir(home.crashFolder()).entryList({prepared + QStringLiteral("*.dmp")}, QDir::Files).size(), 1);
        // Past the monitor's first look at the process.
        QThread::msleep(2 * CrashMonitor::EXIT_CHECK_INTERVAL_MS + 500);
        ::kill(pid_t(crasher.processId()), signal);
        ASSERT_TRUE(crasher.waitForFinished(10000));
        ASSERT_TRUE(home.waitForLogLine(QStringLiteral("Exited"), 20000));
        QElapsedTimer clock;
        clock.start();
        // Polled, because files may still be going after the Exited line is written. QDir::System
        // is needed to list sockets, which QDir::Files alone leaves out.
        while (clock.elapsed() < 5000 && !QDir(home.crashFolder()).entryList(QDir::Files | QDir::System).isEmpty())
            QThread::msleep(50);
        EXPECT_TRUE(QDir(home.crashFolder()).entryList(QDir::Files | QDir::System).isEmpty())
            << QDir(home.crashFolder()).entryList(QDir::Files | QDir::System).join(QLatin1Char(' ')).toStdString();
    }
}

// Follows one crash along the whole chain: the signal, the monitor's log, the arguments and
// hand-over file given to the reporter, then the dump's contents and what a debugger makes of it.
TEST(CrashMonitorProgram, WritesTheDumpOfACrashAndHandsItToTheReporter)
{
    struct Case
    {
        const char* mode;
        int signal;
        // A function name that the debugger's backtrace has to contain.
        const char* function;
    };
    // A stack overflow also ends in SIGSEGV, so it shares the signal with the first case and
    // differs in the function and the stack checks.
    const Case cases[] = {
        {"segv", SIGSEGV, "crasherWriteThroughNull"},
        {"abort", SIGABRT, "crasherAbort"},
        {"fpe", SIGFPE, "crasherDivide"},
        {"overflow", SIGSEGV, "crasherOverflow"},
    };
    // Looked up once. Without the debugger the other checks still run for each case, and the test
    // fails at its end.
    const bool haveLldb = !QStandardPaths::findExecutable(QStringLiteral("lldb")).isEmpty();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MonitorTestHome home;
        // The stand-in reporter keeps what it was given, then says it is there.
        const QString folder = home.installMonitor(QStringLiteral("echo \"$@\" > '%1'\ncp \"$2\" '%2'\necho hello\necho connected\n")
                                                       .arg(home.path("reporter_args"), home.path("hand_over_copy")));
        const CrasherRun run = runCrasher(home, QString::fromLatin1(c.mode), folder);
        EXPECT_EQ(run.signal, c.signal);
        EXPECT_EQ(run.output, QStringLiteral("registered 1\n"));
        ASSERT_TRUE(home.waitForLogLine(QStringLiteral("Exited"), 60000)) << home.logLines().join(QLatin1Char('|')).toStdString();
        // Skips the start line and the two initialisation lines. From there the order is fixed and
        // nothing may come between.
        EXPECT_EQ(home.logLines().mid(3), (QStringList{QStringLiteral("Monitor process connected"),
                                                       QStringLiteral("Crash dump event"), QStringLiteral("Crash detected"),
                                                       QStringLiteral("Starting reporter..."),
                                                       QStringLiteral("Started reporter"),
                                                       QStringLiteral("Reporter connected"), QStringLiteral("Exited")}));

        // The reporter script copied its second argument here, so the contents can be read after
        // the monitor has ended.
        QFile handOverFile(home.path("hand_over_copy"));
        ASSERT_TRUE(handOverFile.open(QIODevice::ReadOnly));
        CrashHandOver handOver;
        ASSERT_TRUE(readCrashHandOver(handOverFile, handOver));
        EXPECT_TRUE(handOver.outputLog.isEmpty());
        // The tolerance covers the time the crash, the dump and the log wait take on a slow
        // machine.
        EXPECT_LE(qAbs(handOver.crashTime.secsTo(QDateTime::currentDateTime())), 120);
        EXPECT_EQ(QFileInfo(handOver.dumpPath).absolutePath(), home.crashFolder());
        QFile args(home.path("reporter_args"));
        ASSERT_TRUE(args.open(QIODevice::ReadOnly));
        // Splitting at spaces works only while neither argument contains one.
        const QStringList given = QString::fromUtf8(args.readAll()).trimmed().split(QLatin1Char(' '));
        ASSERT_EQ(given.size(), 2);
        EXPECT_EQ(QFileInfo(given[1]).absolutePath(), home.crashFolder());

        QFile dumpFile(handOver.dumpPath);
        ASSERT_TRUE(dumpFile.open(QIODevice::ReadOnly));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::WriteOther | QFile::ExeOther;
        // Exactly read and write for the owner: a dump holds the memory of the process. The mask
        // drops the separate bits Qt reports for the current user.
        EXPECT_EQ(dumpFile.permissions() & (others | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
                  QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray bytes = dumpFile.readAll();
        EXPECT_TRUE(bytes.startsWith("MDMP"));
        const MonitorTestMinidump dump(bytes);
        ASSERT_TRUE(dump.valid);
        Os::Minidump::MdMiscInfo misc{};
        // Must hold before at() is called below, which throws for a missing key.
        ASSERT_EQ(dump.streams.count(Os::Minidump::STREAM_MISC_INFO), 1u);
        ASSERT_TRUE(dump.read(dump.streams.at(Os::Minidump::STREAM_MISC_INFO), 0, misc));
        const uint32_t miscFlags = misc.flags1, miscPid = misc.processId;
        EXPECT_EQ(miscFlags, Os::Minidump::MISC1_PROCESS_ID);
        EXPECT_EQ(miscPid, uint32_t(run.pid));
        EXPECT_GE(dump.threads.size(), 4u); // main, two idle threads and the crashing one
        const uint32_t code = dump.exception.code;
        // The exception code carries the plain signal number, SIGSEGV giving 11 on Linux.
        EXPECT_EQ(code, uint32_t(c.signal));
        const auto crashing = std::find_if(dump.threads.begin(), dump.threads.end(),
                                           [&](const MonitorTestMinidump::Thread& t) { return t.id == dump.exception.threadId; });
        // The crashing thread must also be in the thread list, as its registers and stack are
        // compared next.
        ASSERT_NE(crashing, dump.threads.end());
        // Copies: the packed records' fields cannot be bound to references.
        const uint64_t rip = crashing->context.rip, exceptionRip = dump.exceptionContext.rip;
        const uint64_t rsp = crashing->context.rsp;
        // The registers are stored twice, in the thread's record and in the exception stream, and
        // both must show the same point of the crash.
        EXPECT_EQ(rip, exceptionRip);
        if (std::strcmp(c.mode, "overflow") == 0) {
            // The stack pointer ran into the guard page just below the stack that is copied.
            EXPECT_LT(rsp, crashing->stackStart);
            // Unsigned arithmetic: a stack pointer above stackStart would wrap to a huge
            // difference and fail here too.
            EXPECT_LE(crashing->stackStart - rsp, 64u * 1024u);
        } else {
            // The copied range excludes its end: a stack at 0x1000 with 0x200 bytes holds stack
            // pointers from 0x1000 to 0x11FF.
            EXPECT_GE(rsp, crashing->stackStart);
            EXPECT_LT(rsp, crashing->stackStart + uint64_t(crashing->stack.size()));
        }
        for (const auto& thread : dump.threads)
            EXPECT_FALSE(thread.stack.isEmpty()) << thread.id;
        // Links are resolved first because the name is compared exactly with the module's path in
        // the dump.
        const QString crasher = QFileInfo(MONITOR_BINARY_DIR + QStringLiteral("/crash_monitor_crasher")).canonicalFilePath();
        const auto module = std::find_if(dump.modules.begin(), dump.modules.end(),
                                         [&](const MonitorTestMinidump::Module& m) { return m.name == crasher; });
        ASSERT_NE(module, dump.modules.end());
        // The build ID lets a debugger match the module to the right binary and symbols.
        EXPECT_FALSE(module->buildId.isEmpty());
        EXPECT_TRUE(std::any_of(dump.modules.begin(), dump.modules.end(), [](const MonitorTestMinidump::Module& m) {
            return m.name.contains(QStringLiteral("libQt5Core"));
        }));
        if (haveLldb) {
            const QString backtrace = lldbBacktrace(crasher, handOver.dumpPath);
            EXPECT_TRUE(backtrace.contains(QString::fromLatin1(c.function))) << backtrace.toStdString();
            // Without the misc-info stream the debugger warns that it cannot find the process id.
            EXPECT_FALSE(backtrace.contains(QStringLiteral("process ID"), Qt::CaseInsensitive)) << backtrace.toStdString();
        }
    }
    // Reported once after the loop, so a missing debugger fails the test without hiding the
    // results of the cases.
    if (!haveLldb)
        ADD_FAILURE() << "lldb is missing: scripts/install-deps.sh installs it";
}

TEST(CrashMonitorProgram, DeletesTheDumpWhenNoReporterStarts)
{
    MonitorTestHome home;
    // The empty script leaves the reporter out, so the monitor's attempt to start it fails.
    const QString folder = home.installMonitor(QString());
    const CrasherRun run = runCrasher(home, QStringLiteral("segv"), folder);
    EXPECT_EQ(run.signal, SIGSEGV);
    ASSERT_TRUE(home.waitForLogLine(QStringLiteral("Exited"), 60000));
    const QStringList lines = home.logLines();
    // The attempt is logged, but the line for a started reporter must not follow.
    EXPECT_TRUE(lines.contains(QStringLiteral("Starting reporter...")));
    EXPECT_FALSE(lines.contains(QStringLiteral("Started reporter")));
    // Sockets do not count here, since QDir::Files lists only regular files: the check is for a
    // dump or hand-over file left behind.
    EXPECT_TRUE(QDir(home.crashFolder()).entryList(QDir::Files).isEmpty())
        << QDir(home.crashFolder()).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString();
}
