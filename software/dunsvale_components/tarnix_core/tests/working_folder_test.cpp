/*
 * Exercises the life of a working folder on real files: naming, locking, unpacking, saving, moving
 * and cleaning up. TestProject supplies the project-specific hooks that WorkingFolder calls, with
 * switches that steer a save or a lock question, and EditorProject swaps two hooks for
 * FrameCaches. Most tests build a project file with makeProjectFile(), open it in fresh objects
 * and check what stays on disk once those are destroyed, so the inner blocks matter: they decide
 * when a destructor runs. Tests that write files do so in a temporary directory of their own.
 */
#include "tarnix_core/io/working_folder.h"

#include "os/durable_file.h"

#include "file_test_support.h"
#include "lock_holder.h"
#include "qt_test_app.h"
#include "tarnix_core/io/file_archive.h"
#include "tarnix_core/io/frame_caches.h"
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_database.h"

#include <QDataStream>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <iostream>

using TestSupport::readFile;
using TestSupport::runTool;
using TestSupport::writeFile;

namespace {

const QByteArray Magic("TPRJ");

// A project class of the smallest kind: a 20-byte header (magic and uuid),
// the folder's entries packed after it, dates from a "stamp" file.
class TestProject : public WorkingFolder
{
public:
    // With keep left false the folder goes when the object is destroyed; tests of folder reuse
    // pass true.
    TestProject(const QString &projects, bool keep = false) : WorkingFolder(keep, 6), m_projects(projects) {}

    // Written by writeFileHeader() and replaced by readFileHeader(). A test that saves a new
    // project sets it first, or the header would carry a null uuid.
    QUuid uuid;
    // The default declines, so an unexpected lock shows up as OpenLockDeclined and not as a broken
    // lock.
    bool answerBreakLock = false;
    // Counted whatever the answer is, so a test can also prove that no question was asked.
    int breakLockQuestions = 0;
    bool failContents = false;
    // Runs at the start of writeContents(), which lets a test change the disk in the middle of a
    // save.
    std::function<void()> duringContents;

    QUuid projectUuid() const override { return uuid; }
    QString projectsFolder() const override { return m_projects; }
    // A missing or empty stamp gives a null date, which marks the folder as undated for the stale
    // folder cleanup.
    QDateTime lastModified(const QString &folder) const override
    {
        const QByteArray stamp = readFile(folder + "/stamp");
        return stamp.isEmpty() ? QDateTime() : QDateTime::fromString(QString::fromLatin1(stamp), Qt::ISODate);
    }
    bool confirmBreakLock() override
    {
        ++breakLockQuestions;
        return answerBreakLock;
    }
    // Four bytes of magic and the 16 bytes of the RFC 4122 uuid make 20; a short write counts as
    // failure.
    bool writeFileHeader(QIODevice &device) override
    {
        return device.write(Magic + uuid.toRfc4122()) == 20;
    }
    // Returns the header's length, or a negative number on failure: -2 for a file too short to
    // hold a header, with error left alone, and -1 with a message for the wrong magic. Reading
    // exactly 20 bytes leaves the device at the first byte of the archive.
    int readFileHeader(QIODevice &device, QString &error) override
    {
        const QByteArray header = device.read(20);
        if (header.size() < 20)
            return -2;
        if (!header.startsWith(Magic)) {
            error = "Unrecognised file format";
            return -1;
        }
        // Skips the four magic bytes; the 16 that remain are the uuid.
        uuid = QUuid::fromRfc4122(header.mid(4));
        return 20;
    }
    // Packs each top-level entry of the folder straight into the device, behind whatever is
    // already written there. A false from any step, or from the final close(), fails the save.
    bool writeContents(QIODevice &device, int64_t &storedSize, ProgressHandler *) override
    {
        if (duringContents)
            duringContents();
        if (failContents)
            return false;
        FileArchive archive;
        if (!archive.open(FileArchive::Write, &device, FileArchive::TarGz, 0))
            return false;
        for (const QFileInfo &entry :
             QDir(folderPath()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            // The lock belongs to the running instance, not to the project, so it must not travel
            // in the file. Hidden entries are listed on purpose, which is why it has to be skipped
            // by name.
            if (entry.fileName() != ".lock" && !archive.add(entry.filePath()))
                return false;
        }
        storedSize = archive.storedSize();
        return archive.close();
    }

private:
    QString m_projects;
};

// Fixed, so that tests can work out folder names and header bytes for themselves.
const QUuid ProjectUuid("{6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8}");

QString projectsIn(const QTemporaryDir &temp)
{
    return temp.path() + "/projects";
}

// Makes a project file at path holding data/content.txt.
void makeProjectFile(const QTemporaryDir &temp, const QString &path, const QByteArray &content)
{
    // A failed ASSERT returns from this helper only; the calling test goes on and fails at its
    // next use of the file.
    TestProject project(projectsIn(temp));
    // saveToFile() gets the header from this member, so it needs the same uuid that createNew() is
    // given.
    project.uuid = ProjectUuid;
    ASSERT_TRUE(project.createNew(ProjectUuid, QString()));
    writeFile(project.folderPath() + "/data/content.txt", content);
    ASSERT_TRUE(project.saveToFile(path, nullptr)) << project.lastError().toStdString();
}

} // namespace

// A project without a path is named by its uuid alone; one with a path gets a dash and the MD5 of
// that path added. Backslashes count as forward slashes, but letter case makes a different folder.
TEST(WorkingFolder, FolderNamesFollowUuidAndPathDigest)
{
    EXPECT_EQ(WorkingFolder::folderName(QString(), ProjectUuid), "{6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8}");
    const QString path = "C:\\Projects\\Lobby.tnrl";
    const auto digest = runTool("md5sum", {}, "C:/Projects/Lobby.tnrl");
    ASSERT_EQ(digest.exitCode, 0);
    // md5sum prints 32 hex digits and then the input's name, so only the first 32 characters are
    // the digest.
    const QString expected = "{6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8}-" + QString::fromLatin1(digest.output.left(32));
    EXPECT_EQ(WorkingFolder::folderName(path, ProjectUuid), expected);
    EXPECT_EQ(WorkingFolder::folderName("C:/Projects/Lobby.tnrl", ProjectUuid), expected);
    EXPECT_NE(WorkingFolder::folderName("C:/projects/lobby.tnrl", ProjectUuid), expected);
}

TEST(WorkingFolder, SaveAndOpenRoundTripWithLockAndCleanup)
{
    QTemporaryDir temp;
    const QString file = temp.path() + "/show.tprj";
    makeProjectFile(temp, file, "the show");
    EXPECT_TRUE(readFile(file).startsWith(Magic + ProjectUuid.toRfc4122()));
    EXPECT_TRUE(QDir(projectsIn(temp)).isEmpty()) << "the new project's folder went with it";

    QString folder;
    {
        // This project does not keep its folder, so the end of the block must remove it, lock
        // included.
        TestProject project(projectsIn(temp));
        ASSERT_EQ(project.openFile(file, nullptr), WorkingFolder::OpenOk) << project.lastError().toStdString();
        folder = project.folderPath();
        EXPECT_EQ(folder, projectsIn(temp) + "/" + WorkingFolder::folderName(file, ProjectUuid));
        EXPECT_EQ(project.filePath(), file);
        EXPECT_EQ(readFile(folder + "/data/content.txt"), "the show");
        EXPECT_TRUE(QFileInfo::exists(folder + "/.lock"));
    }
    EXPECT_FALSE(QFileInfo::exists(folder));

    {
        TestProject kept(projectsIn(temp), true);
        ASSERT_EQ(kept.openFile(file, nullptr), WorkingFolder::OpenOk);
        // This file is not in the project file. Finding it later proves that the folder itself
        // survived, since unpacking could not bring it back.
        writeFile(folder + "/cache.bin", "cached");
    }
    EXPECT_TRUE(QFileInfo::exists(folder + "/cache.bin"));
    // Keeping the folder must still release the lock, or the next open would find it taken.
    EXPECT_FALSE(QFileInfo::exists(folder + "/.lock"));
    {
        // The kept folder is found again and unpacked over.
        TestProject again(projectsIn(temp), true);
        ASSERT_EQ(again.openFile(file, nullptr), WorkingFolder::OpenOk);
        EXPECT_EQ(again.folderPath(), folder);
        EXPECT_EQ(readFile(folder + "/cache.bin"), "cached");
    }
}

// A save killed half way leaves its hidden temporary file beside the
// project; the next open clears it, but never one that a live writer holds.
TEST(WorkingFolder, OpeningClearsTheTempFilesOfKilledSavesOnly)
{
    QTemporaryDir temp;
    const QString file = temp.path() + "/show.tprj";
    makeProjectFile(temp, file, "the show");
    // A leading dot, the project file's name, a varying part and ".tmp": the shape by which the
    // next open recognises leftovers of this project.
    const QString killed = temp.path() + "/.show.tprj.k1lled.tmp";
    writeFile(killed, "half a save");
    const QString other = temp.path() + "/.other.tprj.k1lled.tmp";
    writeFile(other, "another project's");
    // Stays open across openFile() below, because being held is what sets its staged file apart
    // from the killed one.
    Os::DurableFile live(file);
    ASSERT_TRUE(live.open(QIODevice::WriteOnly));
    live.write("a save under way");

    TestProject project(projectsIn(temp));
    ASSERT_EQ(project.openFile(file, nullptr), WorkingFolder::OpenOk) << project.lastError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(live.stagedPath())) << "held by a live writer";
    EXPECT_TRUE(QFileInfo::exists(other)) << "not of this project";
    live.discard();
}

TEST(WorkingFolder, OpenFailuresNameTheirCause)
{
    QTemporaryDir temp;
    // One object goes through all the failed opens, so each one must also replace the error text
    // of the one before.
    TestProject project(projectsIn(temp));
    EXPECT_EQ(project.openFile(temp.path() + "/missing.tprj", nullptr), WorkingFolder::OpenFailed);
    EXPECT_EQ(project.lastError(), "File doesn't exist");

    QDir().mkpath(temp.path() + "/folder.tprj");
    EXPECT_EQ(project.openFile(temp.path() + "/folder.tprj", nullptr), WorkingFolder::OpenFailed);
    // Qt refuses a folder itself, so no C runtime number is left behind.
    EXPECT_TRUE(project.lastError().startsWith("Error ")) << project.lastError().toStdString();
    EXPECT_TRUE(project.lastError().contains("directory")) << project.lastError().toStdString();

    // Nothing writes to the pipe: opening it would wait for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(temp.path() + "/pipe.tprj").constData(), 0600), 0);
    EXPECT_EQ(project.openFile(temp.path() + "/pipe.tprj", nullptr), WorkingFolder::OpenFailed);
    EXPECT_EQ(project.lastError(), "This is not a project file: it is not an ordinary file.");

    // Forty bytes are enough for a full header, so the open gets past the length check and fails
    // on the magic.
    writeFile(temp.path() + "/other.tprj", QByteArray(40, 'q'));
    EXPECT_EQ(project.openFile(temp.path() + "/other.tprj", nullptr), WorkingFolder::OpenFailed);
    EXPECT_EQ(project.lastError(), "Unrecognised file format");

    // A header followed by no archive: the partial folder goes, the lock too.
    writeFile(temp.path() + "/broken.tprj", Magic + ProjectUuid.toRfc4122() + "not gzip");
    // The header is valid, so the uuid is known and the folder can be named and locked before
    // unpacking fails. That is why folderPath() still has an answer below.
    EXPECT_EQ(project.openFile(temp.path() + "/broken.tprj", nullptr), WorkingFolder::OpenFailed);
    EXPECT_EQ(project.folderPath(), projectsIn(temp) + "/" + WorkingFolder::folderName(temp.path() + "/broken.tprj", ProjectUuid));
    EXPECT_FALSE(QFileInfo::exists(project.folderPath() + "/.lock"));

    writeFile(temp.path() + "/plain", "x");
    // The parent of this projects folder is an ordinary file, so creating anything below it fails
    // with ENOTDIR, which is 20 on Linux.
    TestProject blocked(temp.path() + "/plain/projects");
    EXPECT_FALSE(blocked.createNew(ProjectUuid, QString()));
    EXPECT_EQ(blocked.lastError(), "Unable to create working folder - error 20 (Not a directory)");
    // The folder exists already, but no lock file can be created in /proc, so this gets past the
    // creation step and fails on the lock.
    EXPECT_FALSE(blocked.createFolder("/proc/self"));
    EXPECT_TRUE(blocked.lastError().startsWith("Failed to lock the working folder - error "))
        << blocked.lastError().toStdString();
    EXPECT_TRUE(QFileInfo::exists("/proc/self")) << "a folder it did not make is left alone";
}

TEST(WorkingFolder, SaveFailuresLeaveThePreviousFile)
{
    QTemporaryDir temp;
    const QString file = temp.path() + "/show.tprj";
    makeProjectFile(temp, file, "first");
    const QByteArray before = readFile(file);

    TestProject project(projectsIn(temp));
    ASSERT_EQ(project.openFile(file, nullptr), WorkingFolder::OpenOk);
    // Makes the folder differ from the saved file, so a save that wrongly went through would
    // change the bytes compared below.
    writeFile(project.folderPath() + "/data/content.txt", "second");
    project.failContents = true;
    EXPECT_FALSE(project.saveToFile(file, nullptr));
    EXPECT_EQ(readFile(file), before);

    project.failContents = false;
    // The parent folder is missing, so the error is ENOENT, number 2.
    EXPECT_FALSE(project.saveToFile(temp.path() + "/no/such/folder/x.tprj", nullptr));
    EXPECT_TRUE(project.lastError().startsWith("Error 2 (")) << project.lastError().toStdString();

    // The target turns into a non-empty folder while the file is written.
    const QString target = temp.path() + "/replaced.tprj";
    writeFile(target, "old");
    // The old file is gone and a folder with something in it stands in its place by the time the
    // finished save is to be moved there. Such a folder can't be replaced by a file, so the very
    // last step fails.
    project.duringContents = [&] {
        QFile::remove(target);
        writeFile(target + "/inside", "x");
    };
    EXPECT_FALSE(project.saveToFile(target, nullptr));
    EXPECT_EQ(project.lastError(), "Failed to save file. If it already exists, it might not be writable.");
    // The hook would otherwise run again in the next save, and it captures target by reference.
    project.duringContents = nullptr;

    // The same object can still save after three failures, and success clears the last error.
    EXPECT_TRUE(project.saveToFile(file, nullptr));
    EXPECT_NE(readFile(file), before);
    EXPECT_TRUE(project.lastError().isEmpty());
}

TEST(WorkingFolder, ASecondInstanceFindsTheFolderLocked)
{
    QTemporaryDir temp;
    const QString file = temp.path() + "/show.tprj";
    makeProjectFile(temp, file, "shared");
    const QString folder = projectsIn(temp) + "/" + WorkingFolder::folderName(file, ProjectUuid);
    // The folder must exist before the holder can put its lock file in it.
    QDir().mkpath(folder);

    TestSupport::LockHolder holder(folder + "/.lock");
    ASSERT_TRUE(holder.locked());
    {
        TestProject declining(projectsIn(temp), true);
        // answerBreakLock is false here: the question is asked once and the refusal gets a result
        // of its own, apart from OpenFailed.
        EXPECT_EQ(declining.openFile(file, nullptr), WorkingFolder::OpenLockDeclined);
        EXPECT_EQ(declining.breakLockQuestions, 1);
    }
    {
        TestProject breaking(projectsIn(temp), true);
        // Consent is not enough while the holder lives: the lock stays and the open fails.
        breaking.answerBreakLock = true;
        EXPECT_EQ(breaking.openFile(file, nullptr), WorkingFolder::OpenFailed);
        EXPECT_EQ(breaking.lastError(), "The lock couldn't be broken.");
    }
    {
        // Cleaning up never touches a folder that a live instance holds.
        TestProject other(projectsIn(temp));
        // A fresh uuid gives this project another folder, so it is not stopped by the held lock
        // and its cleanup gets to run.
        ASSERT_TRUE(other.createNew(QUuid::createUuid(), QString()));
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }

    // From here on the lock file has no live owner, which is the one difference from the attempts
    // above.
    holder.crash();
    EXPECT_TRUE(QFileInfo::exists(folder + "/.lock")) << "a killed holder leaves its lock file";
    TestProject after(projectsIn(temp));
    ASSERT_EQ(after.openFile(file, nullptr), WorkingFolder::OpenOk) << after.lastError().toStdString();
    EXPECT_EQ(after.breakLockQuestions, 0) << "a stale lock is taken without asking";
    EXPECT_EQ(readFile(folder + "/data/content.txt"), "shared");
}

// One file is one project however its path is written: an instance that
// opens it through a link, "..", or a relative path finds the first one's
// lock, just as it does through the same path.
TEST(WorkingFolder, ASecondInstanceFindsTheLockThroughAnyPathToTheFile)
{
    QTemporaryDir temp;
    const QString file = temp.path() + "/show.tprj";
    makeProjectFile(temp, file, "shared");
    ASSERT_TRUE(QDir().mkpath(temp.path() + "/sub"));
    ASSERT_TRUE(QFile::link(file, temp.path() + "/link.tprj"));
    // The current directory belongs to the whole process, so it is put back at the end for the
    // tests that follow.
    const QString kept = QDir::currentPath();
    // The relative path below is resolved from here: "../show.tprj" seen from sub is the project
    // file.
    ASSERT_TRUE(QDir::setCurrent(temp.path() + "/sub"));

    // Holds its lock until the test ends. The lock works between two objects in one process too,
    // so no helper process is needed.
    TestProject first(projectsIn(temp));
    ASSERT_EQ(first.openFile(file, nullptr), WorkingFolder::OpenOk) << first.lastError().toStdString();
    const struct
    {
        const char *how;
        QString path;
    } paths[] = {
        {"the same path", file},
        {"a link to the file", temp.path() + "/link.tprj"},
        {"a path through ..", temp.path() + "/sub/../show.tprj"},
        {"a relative path", "../show.tprj"},
        {"a doubled slash", temp.path() + "//show.tprj"},
    };
    for (const auto &p : paths) {
        SCOPED_TRACE(p.how);
        // A new object for each spelling starts its question count at zero. A path taken for
        // another project would open without a question and fail both checks.
        TestProject second(projectsIn(temp), true);
        EXPECT_EQ(second.openFile(p.path, nullptr), WorkingFolder::OpenLockDeclined);
        EXPECT_EQ(second.breakLockQuestions, 1);
    }
    QDir::setCurrent(kept);
}

// Creating a project triggers the cleanup. Dated folders compete by age, undated ones go unless
// they hold frame caches, and a locked folder stays whatever its date.
TEST(WorkingFolder, StaleFolderCleanupKeepsTheNewestDatedOnes)
{
    QTemporaryDir temp;
    const QString projects = projectsIn(temp);
    const QDateTime base(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    // Seven dated folders, listed in no particular order, one undated, one locked.
    for (int i : {3, 0, 6, 1, 5, 2, 4})
        writeFile(projects + QString("/dated%1/stamp").arg(i), base.addDays(i).toString(Qt::ISODate).toLatin1());
    writeFile(projects + "/undated/file", "u");
    // Undated folders with frame caches stay; an empty cache folder holds none.
    writeFile(projects + "/cached/framearrays/{5d0c1a2e-8f44-4b7e-9c1d-2a6b3e4f5a60}.fa", "cache");
    ASSERT_TRUE(QDir().mkpath(projects + "/emptycache/framearrays"));
    // A hundred days older than the base, this would be the first dated folder to go if it were
    // not locked.
    writeFile(projects + "/held/stamp", base.addDays(-100).toString(Qt::ISODate).toLatin1());
    TestSupport::LockHolder holder(projects + "/held/.lock");
    ASSERT_TRUE(holder.locked());

    TestProject project(projects);
    ASSERT_TRUE(project.createNew(ProjectUuid, temp.path() + "/new.tprj"));
    // Sorted by character code, so the new project's folder comes last: "{" follows the lower-case
    // letters.
    QStringList left = QDir(projects).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Of the seven dated folders dated0 and dated1, the oldest, are gone, and so are undated and
    // emptycache.
    EXPECT_EQ(left, QStringList({"cached", "dated2", "dated3", "dated4", "dated5", "dated6", "held",
                                 WorkingFolder::folderName(temp.path() + "/new.tprj", ProjectUuid)}));
}

// The folder's name depends on the file's path, so a new path needs a new folder name. The folder
// is moved and not removed when the project closes, although keep is false here.
TEST(WorkingFolder, SaveUnderAnotherNameMovesTheFolderOnClose)
{
    QTemporaryDir temp;
    const QString file = temp.path() + "/show.tprj";
    const QString renamed = temp.path() + "/renamed.tprj";
    makeProjectFile(temp, file, "moving");
    {
        TestProject project(projectsIn(temp));
        ASSERT_EQ(project.openFile(file, nullptr), WorkingFolder::OpenOk);
        writeFile(project.folderPath() + "/cache.bin", "cache");
        ASSERT_TRUE(project.saveToFile(renamed, nullptr));
        EXPECT_EQ(project.filePath(), file) << "saving does not change the path";
        // The step that makes the new name count; saveToFile() alone would leave the project tied
        // to the old path.
        project.setFilePath(renamed);
        EXPECT_EQ(project.filePath(), renamed);
    }
    const QString moved = projectsIn(temp) + "/" + WorkingFolder::folderName(renamed, ProjectUuid);
    // Read before the renamed file is opened again, so the content can only come from the moved
    // folder, not from unpacking.
    EXPECT_EQ(readFile(moved + "/cache.bin"), "cache");
    EXPECT_FALSE(QFileInfo::exists(projectsIn(temp) + "/" + WorkingFolder::folderName(file, ProjectUuid)));

    TestProject reopened(projectsIn(temp));
    ASSERT_EQ(reopened.openFile(renamed, nullptr), WorkingFolder::OpenOk);
    EXPECT_EQ(reopened.folderPath(), moved);
    EXPECT_EQ(readFile(moved + "/data/content.txt"), "moving");
}

// Saves a database into the working folder, packs the folder, and loads the database again from
// the unpacked copy.
TEST(WorkingFolder, ProjectDatabaseTravelsInTheProjectFile)
{
    QTemporaryDir temp;
    const QString file = temp.path() + "/show.tprj";
    QUuid databaseUuid;
    {
        TestProject project(projectsIn(temp));
        project.uuid = ProjectUuid;
        ASSERT_TRUE(project.createNew(ProjectUuid, QString()));
        // The version text is also parsed: "version 505" gives a highestVersion of 505.
        Archive::LoadSettings settings = ProjectDatabase::loadSettings(project.folderPath(), false, "version 505");
        EXPECT_EQ(settings.path, project.folderPath() + "/archive.wrel");
        EXPECT_EQ(settings.highestVersion, 505);
        const uint32_t dbId = ProjectDatabase::open(settings);
        {
            Archive::EditTransaction transaction(dbId);
            Archive::ObjectPtr<Archive::ObjectBase> object(new Archive::ObjectBase, 0, 0);
            Archive::ObjectId id = Archive::INVALID_OBJECT;
            Archive::Database::find(dbId).addObject(0, id, object);
            transaction.commit();
        }
        // The database must be on disk before saveToFile(), which packs the folder's files and
        // knows nothing of objects in memory.
        Archive::saveDatabase(dbId, 0);
        databaseUuid = Archive::databaseUuid(dbId);
        // Dropping the copy in memory makes sure that the object counted later was really read
        // from the file.
        Archive::deleteDatabase(dbId);
        ASSERT_TRUE(project.saveToFile(file, nullptr));
    }

    TestProject reopened(projectsIn(temp));
    ASSERT_EQ(reopened.openFile(file, nullptr), WorkingFolder::OpenOk);
    // No version text is passed this time; the one checked below has to come out of the stored
    // database, and open() fills it into settings.
    Archive::LoadSettings settings = ProjectDatabase::loadSettings(reopened.folderPath(), true, QByteArray());
    const uint32_t dbId = ProjectDatabase::open(settings);
    EXPECT_EQ(settings.streamData, "version 505");
    EXPECT_EQ(settings.foundVersion, 505);
    EXPECT_EQ(Archive::databaseUuid(dbId), databaseUuid);
    EXPECT_EQ(Archive::arrayObjectCount(0, dbId), 1u);

    ProjectDatabase::saveAs(temp.path() + "/copy.wrel", dbId);
    EXPECT_TRUE(QFileInfo(temp.path() + "/copy.wrel/.vastel_project").isFile()) << "folder form kept";
    Archive::deleteDatabase(dbId);

    // A failed load leaves no database behind.
    Archive::LoadSettings missing = ProjectDatabase::loadSettings(temp.path() + "/nowhere", true, QByteArray());
    EXPECT_THROW(ProjectDatabase::open(missing), Archive::archive_exception);
    EXPECT_THROW(Archive::Database::find(dbId), Archive::archive_exception);
}

namespace {

// The editor project's reuse of a working folder.
class EditorProject : public TestProject
{
public:
    using TestProject::TestProject;
    QDateTime lastModified(const QString &folder) const override { return FrameCaches::lastModified(folder); }
    // Called when the folder to unpack into is already there. Removes the old database first; 1
    // means go on, 0 that the removal failed, with the reason in error.
    int prepareExistingFolder(const QString &folder, QString &error) override
    {
        return FrameCaches::removeCachedFolders(folder, {"archive.wrel"}, error) ? 1 : 0;
    }
};

} // namespace

TEST(WorkingFolder, ReopeningOverTheFolderDropsTheDatabaseAndKeepsTheCaches)
{
    QTemporaryDir temp;
    const QString file = temp.path() + "/show.tprj";
    QString folder;
    {
        EditorProject project(projectsIn(temp));
        project.uuid = ProjectUuid;
        ASSERT_TRUE(project.createNew(ProjectUuid, QString()));
        // Packed into the project file, so it must come back after the old database folder has
        // been removed.
        writeFile(project.folderPath() + "/archive.wrel/.vastel_project", "saved");
        ASSERT_TRUE(project.saveToFile(file, nullptr));
    }
    {
        EditorProject first(projectsIn(temp), true);
        ASSERT_EQ(first.openFile(file, nullptr), WorkingFolder::OpenOk);
        folder = first.folderPath();
        // Not in the project file. Plain unpacking would leave it there, as it leaves cache.bin in
        // the round trip test, and mix two states of the database.
        writeFile(folder + "/archive.wrel/stale.wrel", "left from the last run");
        writeFile(folder + "/framearrays/{a}.ffa", "frames");
    }
    EditorProject second(projectsIn(temp), true);
    ASSERT_EQ(second.openFile(file, nullptr), WorkingFolder::OpenOk);
    // The three checks tell the cases apart: removed and not restored, removed and unpacked again,
    // never touched.
    EXPECT_FALSE(QFileInfo::exists(folder + "/archive.wrel/stale.wrel"));
    EXPECT_EQ(readFile(folder + "/archive.wrel/.vastel_project"), "saved");
    EXPECT_EQ(readFile(folder + "/framearrays/{a}.ffa"), "frames");
    EXPECT_FALSE(second.lastModified(folder).isNull()) << "a folder with a database is dated";
}
