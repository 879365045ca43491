#include "tarnix_core/util/crash_client.h"

#include "os/crash_handler.h"
#include "os/crash_handover.h"
#include "os/named_semaphore.h"
#include "os/process.h"
#include "os/tests/scoped_environment.h"
#include "qt_test_app.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

bool allZero(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        if (p[i])
            return false;
    return true;
}

// Helper processes: the test program started again with one of these variables set plays the
// reading tool or the crash monitor, before any test runs, and ends.

// Reads the block the way the crash reporting tool does.
void readerRole(const QString& key, int size)
{
    // The contents must be kept here, since the reader is after what the other process wrote.
    auto* info = static_cast<SharedClientInfo*>(CrashClient::attachSharedInfo(size, key, CrashClient::KEEP_CONTENTS));
    if (!info) {
        printf("reader: no block\n");
        return;
    }
    const SoftwareVersion version =
        SoftwareVersion::fromByteArray(QByteArray(reinterpret_cast<const char*>(info->softwareVersion), 4));
    printf("reader: %s %d.%d.%d %s\n", info->applicationName, version.major, version.minor, version.build,
           info->projectPath);
}

// A stand-in monitor, started by a script named like the monitor: it attaches the block, listens
// for the hand-over, releases the semaphore and records what it saw.
void monitorRole(int64_t pid, const QString& services)
{
    // The relative name puts the report in the folder the monitor was started in, which is where
    // the test looks for it.
    QFile report("monitor-report");
    if (!report.open(QIODevice::WriteOnly))
        return;
    QSharedMemory block(QStringLiteral("YuxhoqFGLye_%1").arg(pid));
    report.write(block.attach() ? QByteArray("attached ") + QByteArray::number(block.size()) + "\n" : "no block\n");

    const QString folder = QString::fromStdString(Os::privateCrashFolder(services.toStdString()));
    const QString path = crashHandoverPath(folder, pid);
    // A socket file left by an earlier process with this id would make listen fail.
    QLocalServer::removeServer(path);
    QLocalServer server;
    Os::NamedSemaphore ready;
    // Listening comes before the release below. The semaphore tells the client it may connect, so
    // releasing it first could send the client to a socket that is not there yet.
    if (!server.listen(path) || !ready.open(crashSemaphoreName(services, pid).toStdString(), 0)) {
        report.write("cannot listen\n");
        return;
    }
    ready.release();
    if (!server.waitForNewConnection(10000)) {
        report.write("nobody came\n");
        return;
    }
    QLocalSocket* client = server.nextPendingConnection();
    Os::CrashHandover::Message hello;
    // The message may arrive in pieces, so this waits until a whole one is buffered. A timeout or
    // a lost connection ends the loop too, and the size check on the read catches that.
    while (client->bytesAvailable() < qint64(sizeof hello) && client->waitForReadyRead(10000)) {
    }
    if (client->read(reinterpret_cast<char*>(&hello), sizeof hello) != qint64(sizeof hello)) {
        report.write("short hello\n");
        return;
    }
    report.write(QByteArray("register ") + QByteArray::number(hello.type) + " " + QByteArray::number(hello.pid) + "\n");
    Os::CrashHandover::Message answer;
    answer.type = Os::CrashHandover::REGISTERED;
    client->write(reinterpret_cast<const char*>(&answer), sizeof answer);
    client->waitForBytesWritten(5000);
    QElapsedTimer waited;
    waited.start();
    // Keeps the connection open until the client closes it, for at most 20 seconds. The short
    // waits also let the socket notice the disconnect.
    while (client->state() == QLocalSocket::ConnectedState && waited.elapsed() < 20000)
        client->waitForReadyRead(100);
    report.write("client gone\n");
}

// Initialised before main, so a helper copy ends here and never reaches the tests. In a normal run
// neither variable is set and the value is simply false.
const bool g_helperRole = [] {
    if (qEnvironmentVariableIsSet("TIRNEL_CRASH_INFO_READER")) {
        const QByteArray size = qgetenv("TIRNEL_CRASH_INFO_SIZE");
        readerRole(qEnvironmentVariable("TIRNEL_CRASH_INFO_READER"), size.isEmpty() ? SHARED_CLIENT_INFO_SIZE : size.toInt());
        // _Exit need not flush the standard streams, so the reader's output has to be pushed out
        // first.
        fflush(stdout);
        std::_Exit(0);
    }
    if (qEnvironmentVariableIsSet("TIRNEL_FAKE_MONITOR_PID")) {
        // QCoreApplication keeps a reference to argc and uses argv throughout its life, so both
        // are locals that outlive it.
        int argc = 1;
        char name[] = "monitor";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        monitorRole(qgetenv("TIRNEL_FAKE_MONITOR_PID").toLongLong(), qEnvironmentVariable("TIRNEL_FAKE_MONITOR_SERVICES"));
        // The report file was closed when monitorRole returned, so nothing is lost by skipping the
        // remaining destructors.
        std::_Exit(0);
    }
    return false;
}();

TEST(CrashClient, SharedBlockLayout)
{
    struct Field
    {
        size_t offset, expected;
    };
    // Another program reads this block by position, so a moved field would break it without any
    // compile error.
    const Field fields[] = {
        {offsetof(SharedClientInfo, applicationName), 0},   {offsetof(SharedClientInfo, productName), 32},
        {offsetof(SharedClientInfo, brandName), 64},         {offsetof(SharedClientInfo, projectExtension), 80},
        {offsetof(SharedClientInfo, databaseName), 88},      {offsetof(SharedClientInfo, softwareVersion), 120},
        {offsetof(SharedClientInfo, sourceRevision), 124},   {offsetof(SharedClientInfo, formatTag), 156},
        {offsetof(SharedClientInfo, projectUuid), 160},      {offsetof(SharedClientInfo, projectKind), 176},
        {offsetof(SharedClientInfo, projectPath), 177},
    };
    for (const Field& f : fields)
        EXPECT_EQ(f.offset, f.expected);
    EXPECT_EQ(sizeof(SharedClientInfo), 436u);
    // The path starts at 177 and is 256 bytes long, ending at 433. Three bytes of padding bring
    // the struct to 436.
    EXPECT_EQ(offsetof(SharedClientInfo, projectPath) + sizeof(SharedClientInfo::projectPath), 433u);

    EXPECT_EQ(crashSemaphoreName("TirnelLumekCrashServices", 4242), QStringLiteral("semaphore_TirnelLumekCrashServices_4242"));
    // The callback hands back its last argument, the success flag, unchanged.
    EXPECT_TRUE(minidumpCallback("/x.dmp", "", nullptr, nullptr, nullptr, true));
    EXPECT_FALSE(minidumpCallback("/x.dmp", "", nullptr, nullptr, nullptr, false));
}

TEST(CrashClient, TextRuleLeavesOneZeroByte)
{
    char field[32];
    std::memset(field, 'x', sizeof field);
    // 32 characters fill the field and leave no room for the closing zero, so the write is
    // refused.
    EXPECT_FALSE(writeCrashInfoText(field, sizeof field, QString(32, 'p')));
    EXPECT_EQ(field[0], 'x'); // not written at all
    // The limit counts bytes, not characters: 15 two-byte letters and two plain ones make 32 bytes
    // from only 17 characters.
    EXPECT_FALSE(writeCrashInfoText(field, sizeof field, QString(15, QChar(0x00E9)) + "ab")); // 32 UTF-8 bytes
    EXPECT_TRUE(writeCrashInfoText(field, sizeof field, QString(31, 'p')));
    EXPECT_EQ(field[30], 'p');
    EXPECT_EQ(field[31], '\0');
    EXPECT_TRUE(writeCrashInfoText(field, sizeof field, QString::fromUtf8("Grün")));
    EXPECT_EQ(QByteArray(field), QByteArray("Gr\xc3\xbcn"));
    // The text takes five bytes, and the rest must be cleared, or the earlier run of p would show
    // behind it.
    EXPECT_TRUE(allZero(field + 5, sizeof field - 5));
}

// Runs the reading role in a fresh process; answers its standard output and error together.
QByteArray runReader(const QString& key, int size)
{
    QProcess reader;
    reader.setProgram(QFile::symLinkTarget("/proc/self/exe"));
    // Should the helper role not take over, the child only lists the tests instead of running the
    // whole suite again.
    reader.setArguments({"--gtest_list_tests"});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TIRNEL_CRASH_INFO_READER", key);
    env.insert("TIRNEL_CRASH_INFO_SIZE", QString::number(size));
    reader.setProcessEnvironment(env);
    // Attach errors may go to standard error, so both channels are gathered for the callers to
    // search.
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start();
    if (!reader.waitForFinished(30000))
        return "reader did not finish";
    return reader.readAll();
}

TEST(CrashClient, SegmentsThatCannotBeUsedAreReported)
{
    TestSupport::application();
    const QString key = QStringLiteral("YuxhoqFGLye_test_%1").arg(QCoreApplication::applicationPid());
    QSharedMemory small(key);
    // 100 bytes cannot hold the 436-byte block. The 2 expected in the messages equals
    // QSharedMemory::InvalidSize, which also fits the request for zero bytes further down.
    ASSERT_TRUE(small.create(100));
    QByteArray seen = runReader(key, SHARED_CLIENT_INFO_SIZE);
    EXPECT_TRUE(seen.contains("Failed to attach SharedClientInfo shared memory: 2")) << seen.toStdString();
    EXPECT_TRUE(seen.contains("reader: no block"));
    seen = runReader(key + "_none", 0);
    EXPECT_TRUE(seen.contains("Failed to create SharedClientInfo shared memory: 2")) << seen.toStdString();
}

// Fills the block and reads it back from another process, as the crash reporting tool does.
TEST(CrashClient, SharedMemoryIsFilledAndReadableByAnotherProcess)
{
    TestSupport::application();
    const int64_t pid = QCoreApplication::applicationPid();
    const QString key = QStringLiteral("YuxhoqFGLye_%1").arg(pid);

    // A segment left behind under the same key (the process id came round again) is cleared.
    QSharedMemory leftover(key);
    // This object stays attached for the whole test, so the old segment still exists when
    // prepareCrashClient asks for the same key.
    if (!leftover.create(SHARED_CLIENT_INFO_SIZE)) {
        // A run killed under this process id before left a real one.
        ASSERT_EQ(leftover.error(), QSharedMemory::AlreadyExists);
        ASSERT_TRUE(leftover.attach());
        ASSERT_GE(leftover.size(), int(SHARED_CLIENT_INFO_SIZE));
    }
    // Filled with a non-zero pattern, so the all-zero check below proves that the block was
    // cleared.
    std::memset(leftover.data(), 0xAA, SHARED_CLIENT_INFO_SIZE);

    CrashClient settings;
    std::string argv0 = "/nowhere/orbisk/bin/tirnel_orbisk";
    char* argv[] = {argv0.data(), nullptr};
    prepareCrashClient(1, argv, settings, "lumek");
    EXPECT_EQ(crashInfoKey(), key);
    SharedClientInfo* info = crashInfoSharedMemory();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(allZero(info, SHARED_CLIENT_INFO_SIZE));
    // No monitor lies beside the program, so the folder is built from the parent of its
    // application folder: /nowhere/orbisk/bin leads to /nowhere, then crash_monitor/bin and the
    // name passed in.
    EXPECT_EQ(settings.monitorFolder, QStringLiteral("/nowhere/crash_monitor/bin/lumek"));
    EXPECT_EQ(settings.monitorExecutable, QStringLiteral("/tirnel_monitor"));

    CrashInfoFields fields;
    fields.softwareVersion = SoftwareVersion::fromString("1.2.3 RC4");
    fields.sourceRevision = "3f9c2a1";
    fields.productName = QString(32, 'P'); // too long: the field stays as it was
    writeCrashInfoFields(fields);
    // This is a copy, a snapshot taken before the project is written, while info keeps pointing at
    // the live block.
    const QByteArray bytes(reinterpret_cast<const char*>(info), SHARED_CLIENT_INFO_SIZE);
    EXPECT_EQ(bytes.mid(0, 7), QByteArray("Orbisk\0", 7));
    EXPECT_TRUE(allZero(bytes.constData() + 32, 32));
    EXPECT_EQ(bytes.mid(64, 7), QByteArray("Tirnel\0", 7));
    EXPECT_EQ(bytes.mid(80, 7), QByteArray("kmproj\0", 7));
    EXPECT_EQ(bytes.mid(88, 13), QByteArray("archive.wrel\0", 13));
    // RC4 ends up in the fourth version byte as 0x44, after the three plain numbers.
    EXPECT_EQ(bytes.mid(120, 4), QByteArray("\x01\x02\x03\x44", 4));
    EXPECT_EQ(bytes.mid(124, 8), QByteArray("3f9c2a1\0", 8));
    EXPECT_EQ(bytes.mid(156, 4), QByteArray("\x6C\x65\x72\x57", 4));
    EXPECT_EQ(bytes.at(176), 2);
    EXPECT_TRUE(allZero(bytes.constData() + 160, 16));
    // 259 is 436 - 177, so this covers the path and the padding behind it.
    EXPECT_TRUE(allZero(bytes.constData() + 177, 259));

    const QUuid uuid("{67c8770b-44f1-410a-ab9a-f9b5446f13ee}");
    writeCrashInfoProject(QString::fromUtf8("/home/u/Projekte/Büro.kmproj"), uuid);
    EXPECT_EQ(QByteArray(info->projectPath), QString::fromUtf8("/home/u/Projekte/Büro.kmproj").toUtf8());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(info->projectUuid), 16), uuid.toRfc4122());

    // Another process attaches the block and sees what was written.
    const QByteArray seen = runReader(key, SHARED_CLIENT_INFO_SIZE);
    EXPECT_TRUE(seen.contains("reader: Orbisk 1.2.3 /home/u/Projekte/B\xc3\xbcro.kmproj")) << seen.toStdString();

    // A path of 256 UTF-8 bytes does not fit: the path stays clear while the uuid is written.
    writeCrashInfoProject(QString(256, 'p'), uuid);
    // Unlike the product name, a path that does not fit clears the old one, so the block never
    // shows an earlier project's path beside a newly written uuid.
    EXPECT_TRUE(allZero(info->projectPath, 256));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(info->projectUuid), 16), uuid.toRfc4122());
    // A null path and uuid wipe the project from the block.
    writeCrashInfoProject(QString(), QUuid());
    EXPECT_TRUE(allZero(info->projectUuid, 16));
}

TEST(CrashClient, MonitorFolderBesideTheProgramOrInTheBuildTree)
{
    QTemporaryDir dir;
    const QString bin = dir.path() + "/apps/orbisk/bin";
    QDir().mkpath(bin);
    std::string argv0 = (bin + "/tirnel_orbisk").toStdString();
    char* argv[] = {argv0.data(), nullptr};

    CrashClient settings;
    prepareCrashClient(1, argv, settings, "lumek");
    EXPECT_EQ(settings.monitorFolder, dir.path() + "/apps/crash_monitor/bin/lumek");

    // An empty file is enough, since only its presence beside the program changes the choice of
    // folder.
    QFile monitor(bin + "/tirnel_monitor");
    ASSERT_TRUE(monitor.open(QIODevice::WriteOnly));
    monitor.close();
    prepareCrashClient(1, argv, settings, "lumek");
    EXPECT_EQ(settings.monitorFolder, bin);
    EXPECT_EQ(settings.monitorFolder + settings.monitorExecutable, bin + "/tirnel_monitor");

    // Started with a relative path from inside its own folder.
    const QString startFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(bin));
    std::string relative = "./tirnel_orbisk";
    char* relativeArgv[] = {relative.data(), nullptr};
    // With the neighbouring monitor gone, the build tree folder must be chosen again, this time
    // from a relative program path.
    QFile::remove(bin + "/tirnel_monitor");
    prepareCrashClient(1, relativeArgv, settings, "lumek");
    // The current folder belongs to the whole process, so it is put back before the temporary
    // folder is deleted.
    QDir::setCurrent(startFolder);
    EXPECT_EQ(settings.monitorFolder, dir.path() + "/apps/crash_monitor/bin/lumek");
}

TEST(CrashClient, StartsTheMonitorAndRegisters)
{
    TestSupport::application();
    QTemporaryDir dir;
    const QString runtime = dir.path() + "/run";
    QDir().mkpath(runtime);
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The monitor process inherits this variable, so both sides arrive at the same private crash
    // folder.
    ScopedEnvironment xdg("XDG_RUNTIME_DIR", runtime.toUtf8());
    const qint64 pid = QCoreApplication::applicationPid();

    const QString monitorFolder = dir.path() + "/monitor";
    QDir().mkpath(monitorFolder);
    QFile script(monitorFolder + "/tirnel_monitor");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script notes its arguments and working folder, passes the process id and services name
    // on as variables, and then becomes a copy of this test program in the monitor role.
    script.write("#!/bin/sh\necho \"$@\" > arguments\npwd >> arguments\n"
                 "TIRNEL_FAKE_MONITOR_PID=\"$1\" TIRNEL_FAKE_MONITOR_SERVICES=\"$2\" exec '" +
                 QFile::symLinkTarget("/proc/self/exe").toUtf8() + "' --gtest_list_tests\n");
    // Linux refuses to run a file that is still open for writing, and closing it also flushes the
    // text.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    CrashClient settings;
    settings.monitorFolder = monitorFolder;
    settings.monitorExecutable = "/tirnel_monitor";
    settings.servicesName = "TestCrashServices";
    // The monitor attaches the block by this process id, so the key must be set before the client
    // starts it.
    setCrashInfoKey(pid);
    testing::internal::CaptureStderr();
    {
        // The inner scope ends the client's life early. That drops the connection, which is what
        // makes the monitor write its last line.
        CrashClient client(CrashClient::REGISTER, settings);
        const std::string output = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(client.monitorStarted());
        EXPECT_TRUE(client.registeredWithServer());
        EXPECT_NE(output.find("Registered with crash dump server\n"), std::string::npos) << output;
        ASSERT_TRUE(client.handler);
        EXPECT_TRUE(QString::fromStdString(client.handler->fallbackDumpPath()).startsWith(runtime + "/TestCrashServices/"));
    }
    const QString reportPath = monitorFolder + "/monitor-report";
    // The monitor finishes in its own time, so the report is reopened until the last line appears.
    const bool done = TestSupport::spinUntil([&] {
        QFile f(reportPath);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("client gone");
    });
    ASSERT_TRUE(done);
    QFile report(reportPath);
    report.open(QIODevice::ReadOnly);
    EXPECT_EQ(QString::fromUtf8(report.readAll()),
              QStringLiteral("attached 436\nregister 1 %1\nclient gone\n").arg(pid));
    QFile arguments(monitorFolder + "/arguments");
    arguments.open(QIODevice::ReadOnly);
    // The second line is the working folder, which shows the monitor was started inside its own.
    EXPECT_EQ(QString::fromUtf8(arguments.readAll()), QStringLiteral("%1 TestCrashServices\n%2\n").arg(pid).arg(monitorFolder));
    // Unlinking fails because the semaphore name is already gone, so nothing stays behind in the
    // system.
    EXPECT_FALSE(Os::NamedSemaphore::unlink(crashSemaphoreName("TestCrashServices", pid).toStdString()));
}

TEST(CrashClient, WithoutMonitorItSaysSoAndDumpsItself)
{
    QTemporaryDir dir;
    ScopedEnvironment xdg("XDG_RUNTIME_DIR", dir.path().toUtf8());
    CrashClient settings;
    settings.monitorFolder = dir.path() + "/missing";
    settings.monitorExecutable = "/tirnel_monitor";
    settings.servicesName = "TestCrashServices";
    testing::internal::CaptureStderr();
    QElapsedTimer started;
    // The clock starts just before the constructor, which does all the starting and waiting.
    started.start();
    CrashClient client(CrashClient::REGISTER, settings);
    // No monitor can say it is ready: the start does not wait for one (the
    // wait for a started monitor is two seconds).
    EXPECT_LT(started.elapsed(), 2000);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(client.monitorStarted());
    EXPECT_FALSE(client.registeredWithServer());
    EXPECT_NE(output.find("Could not start the crash monitor " + settings.monitorFolder.toStdString() + "/tirnel_monitor"),
              std::string::npos);
    EXPECT_NE(output.find("Internal crash dump generation\n"), std::string::npos);
    ASSERT_TRUE(client.handler);
    EXPECT_TRUE(client.handler->isInstalled());
    // The dump file already exists before any crash has happened.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(client.handler->fallbackDumpPath())));
}

} // namespace
