/*
 * Drives saving, dated backups, save as new and archiving through the one shell application, on
 * real files in a temporary folder. A test first brings a saved project into being with openSaved,
 * then sets switches on the shell such as failPack, preSaveAgrees or archiveCopies, runs the
 * operation and looks at the files, the project state and the calls the shell recorded. Dialogs
 * are modal, so a ModalScript with the answers has to exist before the call that opens them. The
 * shell outlives the single test, which is why the fixture resets it before and after.
 */
#include "test_shell_app.h"

#include "tarnix_core/settings/recent_files.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using AppTestSupport::ModalScript;
using ShellTest::App;

// Dated backup names are local times: the tests fix the zone.
class SaveOperationsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // A null array means that TZ was not set at all, which differs from set but empty.
        // TearDown needs the difference to put the environment back as it was.
        const QByteArray tz = qgetenv("TZ");
        hadZone = !tz.isNull();
        oldZone = tz;
        qputenv("TZ", "UTC");
        // The C library keeps the zone it read earlier, so it has to be told to read TZ again,
        // here and after the old value is restored.
        tzset();
        // The working folders go into a subfolder. names() lists plain files directly in the
        // temporary folder, so they do not show up in its result.
        shell().reset(folder.path() + QStringLiteral("/projects"));
        shell().recentFiles()->clear();
    }
    void TearDown() override
    {
        // The shell lets go of the projects folder while it still exists: the fixture's members,
        // and with them the temporary folder, are destroyed after TearDown.
        shell().reset(QString());
        if (hadZone)
            qputenv("TZ", oldZone);
        else
            qunsetenv("TZ");
        tzset();
    }
    static App &shell() { return ShellTest::app(); }
    QString inFolder(const QString &name) const { return folder.path() + QLatin1Char('/') + name; }
    QStringList names() const
    {
        QStringList list = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
        return list;
    }
    // An open project saved at the given name.
    QString openSaved(const QString &name)
    {
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a QString. A new project has no path, so saving it opens the file
        // dialog that the script answers.
        EXPECT_TRUE(shell().newProject());
        ModalScript script;
        script.pick(inFolder(name));
        EXPECT_TRUE(shell().saveProject());
        return inFolder(name);
    }

    QTemporaryDir folder;
    bool hadZone = false;
    QByteArray oldZone;
};

// The limit counts the copy that is about to be made: with 3 allowed and 5 present, the 2 newest
// stay and the next backup becomes the third.
TEST_F(SaveOperationsTest, PruneKeepsOnlyWhatRoomIsMadeFor)
{
    const QString path = openSaved("proj.tstp");
    // The names are out of date order on purpose. The two written last are those of 2019 and 2022,
    // while the two that must survive are those of 2021 and 2022, so the age has to come from the
    // name and not from the order of writing.
    const QStringList dated = {
        "proj_bak_2020-01-02_03-04-05.tstp", "proj_bak_2020-01-01_00-00-00.tstp", "proj_bak_2021-06-01_12-00-00.tstp",
        "proj_bak_2019-12-31_23-59-59.tstp", "proj_bak_2022-01-01_00-00-01.tstp",
    };
    // Near misses that pruning must leave alone: another project's backup, another extension, a
    // suffix that is no date, and the project file itself.
    const QStringList others = {
        "other_bak_2020-01-02_03-04-05.tstp", "proj_bak_2020-01-02_03-04-05.txt", "proj_bak_yesterday.tstp",
        "proj.tstp",
    };
    for (const QString &name : dated + others)
        TestSupport::writeFile(inFolder(name), "x");

    // Backups off: nothing of the user's is deleted.
    shell().pruneDatedBackups(path, 0);
    for (const QString &name : dated + others)
        EXPECT_TRUE(QFileInfo::exists(inFolder(name))) << name.toStdString();

    shell().pruneDatedBackups(path, 3);
    QStringList expected = others;
    expected << "proj_bak_2021-06-01_12-00-00.tstp" << "proj_bak_2022-01-01_00-00-01.tstp";
    // names() returns the files sorted by name, so the expected list needs the same order before
    // the two are compared.
    expected.sort();
    EXPECT_EQ(names(), expected);
}

// The dated copy holds the bytes the file had before this save, so they are read before the save
// replaces them.
TEST_F(SaveOperationsTest, SaveWithBackupsTakesADatedCopy)
{
    const QString path = openSaved("kept.tstp");
    const QByteArray first = TestSupport::readFile(path);
    shell().keepBackups = 2;
    shell().setProjectModified(true);
    ASSERT_TRUE(shell().saveProject());
    const QStringList backups = names().filter("_bak_");
    ASSERT_EQ(backups.size(), 1);
    // The name is checked by its shape, as the time of the save is not known in advance: project
    // name, "_bak_", date, time, then the extension.
    EXPECT_TRUE(QRegularExpression("^kept_bak_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}\\.tstp$").match(backups[0]).hasMatch());
    EXPECT_EQ(TestSupport::readFile(inFolder(backups[0])), first);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(SaveOperationsTest, FailedOrRefusedSavesKeepTheOldFile)
{
    const QString path = openSaved("safe.tstp");
    const QByteArray before = TestSupport::readFile(path);
    ASSERT_FALSE(before.isEmpty());

    // A pack that fails without a reason still tells the user.
    shell().failPack = true;
    shell().setProjectModified(true);
    {
        ModalScript script;
        script.click("OK");
        EXPECT_FALSE(shell().saveProject());
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, QStringLiteral("Save Project"));
        EXPECT_EQ(script.seen[0].text, QStringLiteral("There was an error when saving the project."));
        EXPECT_EQ(script.seen[0].informative, QStringLiteral("The project could not be written to the file."));
    }
    EXPECT_TRUE(shell().project()->isModified());
    EXPECT_EQ(TestSupport::readFile(path), before);
    // Switched off again so that the next part can fail through the pre-save hook alone.
    shell().failPack = false;

    // Saving as new over an existing file that the pre-save hook refuses.
    const QString other = inFolder("other.tstp");
    TestSupport::writeFile(other, "someone's file");
    shell().preSaveAgrees = false;
    {
        ModalScript script;
        script.pick(other).click("Overwrite");
        shell().saveProjectAsNew();
        // Both steps were used up, so the file was picked and the overwrite confirmed. What keeps
        // the other file intact is then the refusal of the hook and not an unanswered question.
        EXPECT_TRUE(script.finished());
    }
    EXPECT_EQ(TestSupport::readFile(other), QByteArray("someone's file"));
    EXPECT_EQ(shell().projectPath(), path);
    EXPECT_EQ(shell().calls.preSaveKinds.back(), int(TarnixApp::SaveKindSaveAsNew));
}

// After a save as new the open project is the copy: path, project id and recent files follow it,
// while the original file stays on disk.
TEST_F(SaveOperationsTest, SaveAsNewMovesTheProjectToTheNewFile)
{
    const QString path = openSaved("orig.tstp");
    const QUuid oldUuid = shell().project()->projectUuid();
    shell().setProjectModified(true);
    const QString copy = inFolder("copy.tstp");
    int completed = 0;
    QObject receiver; // ends the connection with the test
    // The shell lives on after the test and the lambda refers to a local counter. The receiver is
    // declared after the counter, so it is destroyed first and cuts the connection in time.
    QObject::connect(&shell(), &TarnixApp::saveOperationCompleted, &receiver, [&] { ++completed; });
    {
        ModalScript script;
        script.pick(copy);
        shell().saveProjectAsNew();
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(QFileInfo(script.seen[0].selectedFile).fileName(), QStringLiteral("orig.tstp"));
    }
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(shell().calls.moveDatabase, 1);
    EXPECT_EQ(shell().projectPath(), copy);
    EXPECT_NE(shell().project()->projectUuid(), oldUuid);
    EXPECT_FALSE(shell().project()->isModified());
    // The recent files list holds canonical paths, so the expected path is made canonical too; the
    // temporary folder may itself be reached through a link.
    EXPECT_EQ(shell().recentFiles()->at(0), QFileInfo(copy).canonicalFilePath());
    EXPECT_EQ(shell().calls.identities.back().folder, shell().projectFolderPath());
    EXPECT_EQ(shell().calls.identities.back().uuid, shell().project()->projectUuid());
    EXPECT_TRUE(QFileInfo::exists(path));

    // Its database is still the open one and reopens from the new file.
    ASSERT_TRUE(shell().closeProject());
    ASSERT_TRUE(shell().openProjectFile(copy));
}

// archiveCopies is not switched on here. The file dialog still appears, but no file results, no
// further box follows, and the project keeps its path and its modified state.
TEST_F(SaveOperationsTest, ArchiveWithoutAnArchiveDatabaseWritesNothing)
{
    const QString path = openSaved("arch.tstp");
    shell().setProjectModified(true);
    {
        ModalScript script;
        script.pick(inFolder("arch.archive.tstp"));
        shell().archiveProject();
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, shell().uiText(20));
        EXPECT_EQ(script.seen[0].nameFilters, QStringList{"Project archives (*.archive.tstp)"});
        EXPECT_EQ(QFileInfo(script.seen[0].selectedFile).fileName(), QStringLiteral("arch.archive.tstp"));
    }
    EXPECT_FALSE(QFileInfo::exists(inFolder("arch.archive.tstp")));
    EXPECT_EQ(shell().projectPath(), path);
    EXPECT_TRUE(shell().project()->isModified());
}

// The archive is a copy with a database of its own, which packing reads;
// that database goes once the file is written, and the open project stays
// as it was.
TEST_F(SaveOperationsTest, ArchiveWritesACopyWithItsOwnDatabase)
{
    const QString path = openSaved("show.tstp");
    const int32_t open = shell().project()->dbId();
    const QUuid uuid = shell().project()->projectUuid();
    {
        // The item must be committed before archiving, as it serves as the proof that the archive
        // carries the project's data. It is the first in its array and is read back below as
        // object 0.
        Archive::EditTransaction transaction{uint32_t(open)};
        Archive::ObjectPtr<Archive::ObjectBase> item(new ShellTest::Item(42), 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(ShellTest::ItemArray, id, item, uint32_t(open));
        transaction.commit();
    }
    shell().setProjectModified(true);
    shell().archiveCopies = true;
    const QString archived = inFolder("show.archive.tstp");
    {
        ModalScript script;
        // The "OK" is there for an error box that should not come. If one does, it is answered and
        // the count below fails, instead of the test waiting for ever.
        script.pick(archived).click("OK");
        shell().archiveProject();
        EXPECT_EQ(script.seen.size(), 1u) << "no error box after the file dialog";
    }
    ASSERT_TRUE(QFileInfo::exists(archived));
    ASSERT_EQ(shell().calls.archiveDatabases.size(), 1u);
    // Looking up the id throws once the database is gone, which shows that the archive's temporary
    // database was dropped.
    EXPECT_THROW(Archive::Database::find(shell().calls.archiveDatabases[0]), Archive::archive_exception);
    EXPECT_EQ(shell().project()->dbId(), open);
    EXPECT_EQ(shell().projectPath(), path);
    EXPECT_TRUE(shell().project()->isModified());

    shell().setProjectModified(false);
    ASSERT_TRUE(shell().closeProject());
    ASSERT_TRUE(shell().openProjectFile(archived));
    // The archive is a project with an id of its own, not a second file with the same identity.
    EXPECT_NE(shell().project()->projectUuid(), uuid);
    const auto item = Archive::getObject(ShellTest::ItemArray, 0, uint32_t(shell().project()->dbId()));
    // A null result or an object of another type ends the test here, before the next line
    // dereferences the cast.
    ASSERT_TRUE(dynamic_cast<const ShellTest::Item *>(item.get()));
    EXPECT_EQ(dynamic_cast<const ShellTest::Item *>(item.get())->value, 42);
}

TEST_F(SaveOperationsTest, AFailedArchiveSaysWhyAndDropsItsDatabase)
{
    openSaved("show.tstp");
    shell().archiveCopies = true;
    shell().failPack = true;
    {
        ModalScript script;
        script.pick(inFolder("show.archive.tstp")).click("OK");
        shell().archiveProject();
        // The file dialog comes first and the error box second, so the box is seen[1]. The
        // database made for the archive must go on this path as well, and no file may be left.
        ASSERT_EQ(script.seen.size(), 2u);
        EXPECT_EQ(script.seen[1].title, QStringLiteral("Archive Project"));
        EXPECT_EQ(script.seen[1].text, QStringLiteral("There was an error when saving the project."));
        EXPECT_FALSE(script.seen[1].informative.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(inFolder("show.archive.tstp")));
    ASSERT_EQ(shell().calls.archiveDatabases.size(), 1u);
    EXPECT_THROW(Archive::Database::find(shell().calls.archiveDatabases[0]), Archive::archive_exception);
}

} // namespace
