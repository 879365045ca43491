#include "os/durable_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

bool writeWhole(const QString &path, const QByteArray &content)
{
    Os::DurableFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(DurableFile, ReplacesWholeKeepsPermissionsAndLeavesNothingAside)
{
    QTemporaryDir temp;
    const QString path = temp.path() + "/settings.bin";
    // Larger than the write buffer, so both the buffered and the direct path run.
    const QByteArray big(200000, 'b');
    ASSERT_TRUE(writeWhole(path, "first"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_TRUE(writeWhole(path, QByteArray("x") + big));
    EXPECT_EQ(readFile(path), QByteArray("x") + big);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(temp.path()), QStringList{"settings.bin"});
}

TEST(DurableFile, AbandonedOrCancelledWritesLeaveTheOldFile)
{
    QTemporaryDir temp;
    const QString path = temp.path() + "/settings.bin";
    ASSERT_TRUE(writeWhole(path, "old"));
    {
        Os::DurableFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("new");
        file.cancelWriting();
        EXPECT_FALSE(file.commit());
    }
    {
        Os::DurableFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("never committed");
    }
    EXPECT_EQ(readFile(path), QByteArray("old"));
    EXPECT_EQ(entries(temp.path()), QStringList{"settings.bin"});

    Os::DurableFile missing(temp.path() + "/no/such/folder/file");
    EXPECT_FALSE(missing.open(QIODevice::WriteOnly));
    EXPECT_EQ(missing.error(), QFileDevice::OpenError);
    EXPECT_FALSE(missing.commit());
}

// A killed save leaves its temporary file; the next save of the same file
// clears it, and never one that a live writer still holds.
TEST(DurableFile, TheTempFilesOfDeadWritersGoAndLiveOnesStay)
{
    QTemporaryDir temp;
    const QString path = temp.path() + "/show.kmproj";
    ASSERT_TRUE(writeWhole(path, "saved"));
    const QStringList others = {".show.kmproj.bak.k3x9.tmp", ".other.kmproj.k3x9.tmp", ".show.kmproj.tmp",
                                "show.kmproj.k3x9.tmp"};
    for (const QString &name : others + QStringList{".show.kmproj.dead1.tmp", ".show.kmproj.dead2.tmp"}) {
        QFile left(temp.path() + "/" + name);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("left by a killed save");
    }

    Os::DurableFile live(path);
    ASSERT_TRUE(live.open(QIODevice::WriteOnly));
    live.write("newer");
    const QString staged = QFileInfo(live.stagedPath()).fileName();
    Os::removeAbandonedTempFiles(path);
    QStringList expected = others + QStringList{"show.kmproj", staged};
    expected.sort();
    EXPECT_EQ(entries(temp.path()).join('|').toStdString(), expected.join('|').toStdString());

    ASSERT_TRUE(live.commit());
    EXPECT_EQ(readFile(path), QByteArray("newer"));
    expected.removeAll(staged);
    EXPECT_EQ(entries(temp.path()).join('|').toStdString(), expected.join('|').toStdString());
}

// Another program's clean-up that runs while a save has closed its data but
// not yet renamed it finds the file still held: the save goes through.
TEST(DurableFile, TheTempFileIsHeldUntilItIsRenamed)
{
    QTemporaryDir temp;
    const QString path = temp.path() + "/show.kmproj";
    ASSERT_TRUE(writeWhole(path, "saved"));
    static QString cleaned;
    cleaned = path;
    Os::DurableFileCalls calls = Os::systemFileCalls();
    calls.rename = [](const char *from, const char *to) {
        Os::removeAbandonedTempFiles(cleaned);
        return ::rename(from, to);
    };
    Os::setDurableFileCalls(&calls);
    Os::DurableFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("newer");
    const bool committed = file.commit();
    Os::setDurableFileCalls(nullptr);
    EXPECT_TRUE(committed) << file.errorString().toStdString();
    EXPECT_EQ(readFile(path), QByteArray("newer"));
    EXPECT_EQ(entries(temp.path()), QStringList{"show.kmproj"});

    // The files of a batch stay held until the batch is gone, past the
    // renames its owner makes.
    Os::DurableBatch batch("b4tch");
    {
        Os::DurableBatch::Scope scope(batch);
        Os::DurableFile staged(path);
        ASSERT_TRUE(staged.open(QIODevice::WriteOnly));
        staged.write("batched");
        ASSERT_TRUE(staged.commit());
    }
    ASSERT_TRUE(batch.sync());
    Os::removeAbandonedTempFiles(path);
    ASSERT_EQ(batch.entries().size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(batch.entries()[0].staged));
    ASSERT_TRUE(Os::renameFile(batch.entries()[0].staged, path));
    batch.release();
    EXPECT_EQ(readFile(path), QByteArray("batched"));
}

// Saved through a link, the file it names is replaced and the link stays.
TEST(DurableFile, ALinkedFileIsReplacedWhereItLies)
{
    QTemporaryDir temp;
    ASSERT_TRUE(QDir().mkpath(temp.path() + "/real"));
    const QString real = temp.path() + "/real/show.kmproj";
    ASSERT_TRUE(writeWhole(real, "old"));
    const QString link = temp.path() + "/show.kmproj";
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(writeWhole(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), QByteArray("new"));

    // A link to a file not made yet makes it.
    const QString dangling = temp.path() + "/next.kmproj";
    ASSERT_TRUE(QFile::link(temp.path() + "/real/next.kmproj", dangling));
    ASSERT_TRUE(writeWhole(dangling, "first"));
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(readFile(temp.path() + "/real/next.kmproj"), QByteArray("first"));
    EXPECT_EQ(entries(temp.path() + "/real"), (QStringList{"next.kmproj", "show.kmproj"}));
}

namespace {

// The child of the test below, run as a user without privileges: the
// folder is writable, one file is and one is not.
void replaceAsAnOrdinaryUser(const QString &folder)
{
    Os::DurableFile refused(folder + "/protected.kmproj");
    EXPECT_FALSE(refused.open(QIODevice::WriteOnly));
    EXPECT_EQ(refused.systemError(), EACCES);
    EXPECT_EQ(refused.error(), QFileDevice::OpenError);
    EXPECT_TRUE(writeWhole(folder + "/open.kmproj", "replaced"));
}

} // namespace

TEST(DurableFileChild, ReplacesAsAnOrdinaryUserWhenStartedAsAChild)
{
    const QString folder = qEnvironmentVariable("TIRNEL_DURABLE_FILE_CHILD");
    if (!folder.isEmpty())
        replaceAsAnOrdinaryUser(folder);
}

// A file its owner made read-only is not replaced, as it would not be
// edited in place, though its folder would let a rename through.
TEST(DurableFile, AFileThatMayNotBeWrittenIsRefused)
{
    QTemporaryDir temp;
    const QString folder = temp.path() + "/shared";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(temp.path()).constData(), 0755), 0);
    for (const auto &[name, mode] : {std::pair<const char *, mode_t>{"protected.kmproj", 0444}, {"open.kmproj", 0666}}) {
        const QString path = folder + "/" + name;
        ASSERT_TRUE(writeWhole(path, "as it was"));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }
    if (::geteuid() != 0) {
        replaceAsAnOrdinaryUser(folder);
    } else {
        // Root may write any file: the check runs as nobody.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TIRNEL_DURABLE_FILE_CHILD", folder);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", QFile::symLinkTarget("/proc/self/exe"),
                                "--gtest_filter=DurableFileChild.*"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
    EXPECT_EQ(readFile(folder + "/protected.kmproj"), QByteArray("as it was"));
    EXPECT_EQ(readFile(folder + "/open.kmproj"), QByteArray("replaced"));
    EXPECT_EQ(entries(folder), (QStringList{"open.kmproj", "protected.kmproj"}));
}

TEST(DurableFile, ABatchStagesFilesAndDropsThemUnlessReleased)
{
    QTemporaryDir temp;
    const QString first = temp.path() + "/a.bin";
    const QString second = temp.path() + "/b.bin";
    for (bool release : {false, true}) {
        Os::DurableBatch batch("gen7");
        {
            Os::DurableBatch::Scope scope(batch);
            EXPECT_TRUE(writeWhole(first, "one"));
            EXPECT_TRUE(writeWhole(second, "two"));
        }
        ASSERT_EQ(batch.entries().size(), 2u);
        EXPECT_EQ(batch.entries()[0].target, first);
        EXPECT_EQ(batch.entries()[0].staged, Os::durableTempPath(first, "gen7"));
        EXPECT_TRUE(Os::isDurableTempName(QFileInfo(batch.entries()[0].staged).fileName()));
        EXPECT_FALSE(QFileInfo::exists(first));
        ASSERT_TRUE(batch.sync());
        EXPECT_EQ(readFile(batch.entries()[1].staged), QByteArray("two"));
        if (release) {
            batch.release();
            for (const auto &entry : batch.entries())
                ASSERT_TRUE(Os::renameFile(entry.staged, entry.target));
        }
    }
    // The first batch took its files with it; the second moved them into place.
    EXPECT_EQ(entries(temp.path()), (QStringList{"a.bin", "b.bin"}));
    EXPECT_EQ(readFile(second), QByteArray("two"));
}
