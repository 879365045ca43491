#pragma once

// A small memory file system for one test: the test runs again, alone, in a
// mount namespace of its own with the file system mounted at a folder.
// Shared by the tests of every library that needs a full disk.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace SmallDisk {

constexpr const char *SmallDiskMarker = "TIRNEL_SMALL_DISK";

// Runs one test of this executable again in a mount namespace of its own
// with a small memory file system at folder; its output, starting with
// "FAILED" when it failed.
inline QString runOnSmallDisk(const QString &filter, const QString &folder, const QString &size)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(SmallDiskMarker), folder);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QStringLiteral("unshare"),
        {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("mount -t tmpfs -o size=%1 tirnel \"$1\" && shift && exec \"$0\" \"$@\"").arg(size),
         QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(), folder,
         QStringLiteral("--gtest_filter=") + filter});
    if (!child.waitForStarted(10000))
        return QStringLiteral("FAILED\nunshare did not start");
    if (!child.waitForFinished(180000)) {
        child.kill();
        child.waitForFinished(10000);
        return QStringLiteral("FAILED\nthe child did not finish\n") + QString::fromLocal8Bit(child.readAll());
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                        output.contains(QStringLiteral("[  PASSED  ] 1 test"));
    return passed ? output : QStringLiteral("FAILED\n") + output;
}

// In the child: the small disk's folder. In the parent: runs the current
// test again on one, made under scratch, and checks how it ended; then empty.
inline QString smallDisk(const QString &scratch, const QString &size)
{
    const QString disk = qEnvironmentVariable(SmallDiskMarker);
    if (!disk.isEmpty())
        return disk;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = scratch + QStringLiteral("/disk");
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString output = runOnSmallDisk(QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.') +
                                              QString::fromLatin1(test->name()),
                                          folder, size);
    EXPECT_FALSE(output.startsWith(QStringLiteral("FAILED"))) << output.toStdString();
    return QString();
}

} // namespace SmallDisk
