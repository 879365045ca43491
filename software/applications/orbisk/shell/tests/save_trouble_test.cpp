// Saving and opening through the program's own operations when the disk
// fills, a folder turns read-only or goes away: the user hears what failed,
// the file that was there stays whole, nothing half-written stays beside it,
// and the program saves again once the trouble is gone.
#include "shell_test_support.h"
#include "small_disk.h"
#include "unanswered_modals.h"

#include "app_test_support.h"
#include "file_test_support.h"
#include "lock_holder.h"

#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_names.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

using AppTestSupport::ModalScript;
using TestSupport::readFile;
using TestSupport::writeFile;
using ShellTest::fillDisk;
using ShellTest::strays;

namespace {

// The application object is taken by reference and not created here, so a project left open would
// outlive its test; TearDown closes it. The tests combine a few helpers: saveNew makes a baseline
// file, setNotes makes a recognisable edit, failedSave runs a save that must end in one message
// box, and reopen reads the file back from disk.
class SaveTrouble : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A project object can exist without an open database, which a negative dbId marks.
        // Clearing the modified flag first keeps the close from asking whether to save, a question
        // no script would answer here.
        if (app.project() && app.project()->dbId() >= 0) {
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
        QCoreApplication::processEvents();
    }

    // The disk appears as "disk" inside the scratch folder. An empty path means there is no such
    // disk, and the tests then return before checking anything.
    QString smallDisk(const QString &size) { return ShellTest::smallDisk(scratch.path(), size); }

    VastelOrbiskProject *opened() const { return dynamic_cast<VastelOrbiskProject *>(app.project()); }
    // Call this only while a project is open: a dbId of -1 would turn into 4294967295.
    uint32_t db() const { return uint32_t(app.project()->dbId()); }

    // A new project saved through the program's Save at path, left open.
    bool saveNew(const QString &path)
    {
        if (!app.newProject())
            return false;
        // The script has to exist before the save starts, because the file dialog is modal and
        // blocks inside saveProject. finished() then confirms that the path really was asked for
        // and picked.
        ModalScript script;
        script.pick(path);
        return app.saveProject() && script.finished();
    }
    // The edit goes straight to the archive inside a transaction, bypassing the user interface.
    // The modified flag is raised explicitly afterwards, so the project counts as unsaved whatever
    // the archive edit does to it.
    void setNotes(const QString &notes)
    {
        Archive::EditTransaction edit(db());
        Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db())->notes = notes;
        edit.commit();
        app.setProjectModified(true);
    }
    QString notes() const
    {
        return Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db())->notes;
    }
    // Saves, expecting the failure box; its informative text.
    QString failedSave(const std::function<void()> &save, const char *title)
    {
        ModalScript script;
        script.click(QStringLiteral("OK"));
        save();
        // A function that returns a value cannot use ASSERT, so the count is checked with EXPECT
        // and the empty case returns early; otherwise seen[0] would read past the end.
        EXPECT_EQ(script.seen.size(), 1u) << title;
        if (script.seen.empty())
            return QString();
        EXPECT_EQ(script.seen[0].title, QString::fromLatin1(title));
        // Both parts of the box are joined so that a caller can look for the system's error text
        // without knowing which part carries it.
        return script.seen[0].text + QLatin1Char('\n') + script.seen[0].informative;
    }
    // The database of the open project lives in its own working folder.
    void expectDatabaseAtHome() const
    {
        // Used after a failed copy: the open project must not stay attached to the database folder
        // prepared for that copy. Converting to std::string gives readable output when the paths
        // differ.
        EXPECT_EQ(Archive::Database::find(db()).path().toStdString(),
                  (app.projectFolderPath() + QLatin1Char('/') + DatabaseFolderName).toStdString());
    }
    QStringList workingFolders() const
    {
        // Lists the siblings of the open project's folder, itself included. Comparing the list
        // before and after a failed copy reveals a working folder that was left behind.
        return QDir(QFileInfo(app.projectFolderPath()).path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // Closes the project and opens the file again.
    void reopen(const QString &path)
    {
        // The unsaved state is dropped on purpose, so what the test reads afterwards comes from
        // the file and not from memory.
        app.setProjectModified(false);
        ASSERT_TRUE(app.closeProject());
        ASSERT_TRUE(app.openProjectFile(path));
    }

    ShellTest::UnansweredModals unanswered;
    LumekApp &app = ShellTest::app();
    // Declared last and so destroyed first, after TearDown has closed the project that may have
    // files in it.
    QTemporaryDir scratch;
};

// One full disk is met by four ways of saving: Save, Save as New, the controller copy and the save
// offered on closing. The checks on the file, the open project and leftovers come after all four,
// so damage from one of them shows there; then the space is freed and the same project is saved.
TEST_F(SaveTrouble, AFullDiskFailsEverySaveClearlyAndTheNextSaveWorks)
{
    const QString disk = smallDisk(QStringLiteral("4m"));
    if (disk.isEmpty())
        return;
    const QString path = disk + QStringLiteral("/show.kmproj");
    ASSERT_TRUE(saveNew(path));
    setNotes(QStringLiteral("before"));
    ASSERT_TRUE(app.saveProject());
    // These bytes are the reference for "the file stays whole". They are read after the second
    // save, so they hold the notes "before", while the edit made on the full disk says "after".
    const QByteArray saved = readFile(path);
    ASSERT_FALSE(saved.isEmpty());
    const QString folder = app.projectFolderPath();

    const QString filler = disk + QStringLiteral("/filler");
    // The filler shares the disk with the project file, so removing it later is enough to make
    // room again. A result of zero would mean nothing was filled and the failures below would
    // prove nothing.
    ASSERT_GT(fillDisk(filler), 0);
    setNotes(QStringLiteral("after"));
    const QStringList expected = {QStringLiteral("show.kmproj"), QStringLiteral("filler")};

    // The expected text is taken from the system at run time, so the check does not depend on the
    // wording or language of the message.
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    EXPECT_TRUE(failedSave([&] { EXPECT_FALSE(app.saveProject()); }, "Save Project").contains(noSpace));
    EXPECT_TRUE(app.project()->isModified());

    const QString other = disk + QStringLiteral("/other.kmproj");
    const QStringList foldersBefore = workingFolders();
    {
        ModalScript script;
        script.pick(other).click(QStringLiteral("OK"));
        app.saveProjectAsNew();
        // Two dialogs are expected: seen[0] is the file choice and seen[1] the failure box. A
        // count of one would mean that the failure was not reported.
        ASSERT_EQ(script.seen.size(), 2u);
        EXPECT_EQ(script.seen[1].title, QStringLiteral("Save Project as New..."));
        EXPECT_TRUE(script.seen[1].informative.contains(noSpace)) << script.seen[1].informative.toStdString();
    }
    // A failed copy must not move the project: its path, working folder and database are still
    // those of the original, so a later Save goes to the first file.
    EXPECT_EQ(app.projectPath(), path);
    EXPECT_EQ(app.projectFolderPath(), folder);
    expectDatabaseAtHome();
    EXPECT_EQ(workingFolders(), foldersBefore) << "the copy's working folder is gone";

    const QString upload = disk + QStringLiteral("/show.upload.kmproj");
    {
        ModalScript script;
        script.pick(upload).click(QStringLiteral("OK"));
        app.saveProjectForController();
        ASSERT_EQ(script.seen.size(), 2u) << "the controller copy reports the full disk";
        EXPECT_EQ(script.seen[1].title, QStringLiteral("Failed to save project"));
    }
    // Closing asks to save; a save that fails keeps the project open.
    {
        ModalScript script;
        script.click(QStringLiteral("Save")).click(QStringLiteral("OK"));
        // The script answers "Save" to the closing question and "OK" to the failure that follows.
        // closeProject has to return false here, or the edit would be lost with the project.
        EXPECT_FALSE(app.closeProject());
        EXPECT_EQ(script.seen.size(), 2u);
    }
    ASSERT_TRUE(app.project() && app.project()->dbId() >= 0);
    EXPECT_EQ(notes(), QStringLiteral("after"));
    EXPECT_EQ(readFile(path), saved);
    EXPECT_EQ(strays(disk, expected), QStringList());

    // Room again: the same project saves, and its file holds the last edit.
    ASSERT_TRUE(QFile::remove(filler));
    // No script is needed: the project still has its path, so this save asks nothing.
    ASSERT_TRUE(app.saveProject());
    reopen(path);
    EXPECT_EQ(notes(), QStringLiteral("after"));
    EXPECT_EQ(strays(disk, {QStringLiteral("show.kmproj")}), QStringList());
}

// The working folders fill their disk: the database cannot be written there.
TEST_F(SaveTrouble, AFullDiskUnderTheWorkingFolderFailsTheSaveAndKeepsTheFile)
{
    const QString disk = smallDisk(QStringLiteral("16m"));
    if (disk.isEmpty())
        return;
    // This project is built only to learn where working folders are kept; it is not opened in the
    // application.
    VastelOrbiskProject probe(nullptr, false);
    const QString projects = QDir::cleanPath(probe.projectsFolder());
    // The folder about to be removed holds the working folders, so no project may be open at this
    // point.
    ASSERT_FALSE(app.project() && app.project()->dbId() >= 0);
    if (QFileInfo(projects).isDir()) {
        ASSERT_TRUE(QDir(projects).removeRecursively());
    }
    ASSERT_TRUE(QDir().mkpath(QFileInfo(projects).path()));
    // The link takes the place of the projects folder and leads to the small disk, so the name
    // must be free and its parent must exist first. The project file itself stays in the scratch
    // folder, outside the small disk, which confines the shortage to the working folder.
    ASSERT_TRUE(QFile::link(disk, projects));

    const QString path = scratch.path() + QStringLiteral("/show.kmproj");
    ASSERT_TRUE(saveNew(path));
    const QByteArray saved = readFile(path);
    const QString filler = disk + QStringLiteral("/filler");
    ASSERT_GT(fillDisk(filler), 0);
    setNotes(QStringLiteral("after"));
    const QString text = failedSave([&] { EXPECT_FALSE(app.saveProject()); }, "Save Project");
    // Only some explanation is required here, not a particular system error as in the test before.
    EXPECT_FALSE(text.trimmed().isEmpty());
    EXPECT_TRUE(app.project()->isModified());
    EXPECT_EQ(readFile(path), saved);
    EXPECT_EQ(strays(scratch.path(), {QStringLiteral("show.kmproj"), QStringLiteral("disk")}), QStringList());

    // Nor can the copy's folder or database.
    const QStringList foldersBefore = workingFolders();
    {
        ModalScript script;
        script.pick(scratch.path() + QStringLiteral("/other.kmproj")).click(QStringLiteral("OK"));
        app.saveProjectAsNew();
        ASSERT_EQ(script.seen.size(), 2u);
        EXPECT_EQ(script.seen[1].title, QStringLiteral("Save Project as New..."));
        EXPECT_FALSE(script.seen[1].informative.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(scratch.path() + QStringLiteral("/other.kmproj")));
    EXPECT_EQ(app.projectPath(), path);
    expectDatabaseAtHome();
    EXPECT_EQ(workingFolders(), foldersBefore);

    ASSERT_TRUE(QFile::remove(filler));
    ASSERT_TRUE(app.saveProject());
    reopen(path);
    EXPECT_EQ(notes(), QStringLiteral("after"));
    // The project is closed before the link goes, because its working folder is reached through
    // that link. Removing the link leaves the disk behind it untouched and keeps later tests from
    // working there.
    ASSERT_TRUE(app.closeProject());
    ASSERT_TRUE(QFile::remove(projects));
}

// Two troubles follow each other on one disk. It is remounted read-only and then writable again,
// and later the project's folder is renamed away and back. After each, a plain Save must succeed
// without further help.
TEST_F(SaveTrouble, AReadOnlyOrVanishedFolderFailsTheSaveAndKeepsTheFile)
{
    const QString disk = smallDisk(QStringLiteral("4m"));
    if (disk.isEmpty())
        return;
    const QString path = disk + QStringLiteral("/show.kmproj");
    ASSERT_TRUE(saveNew(path));
    const QByteArray saved = readFile(path);
    const QString folder = app.projectFolderPath();
    // The remount needs the right to mount; execute returns the command's exit code, so anything
    // but 0 ends the test before the save is tried on a writable disk.
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), disk}), 0);
    setNotes(QStringLiteral("after"));
    const QString readOnly = QString::fromLocal8Bit(std::strerror(EROFS));
    EXPECT_TRUE(failedSave([&] { EXPECT_FALSE(app.saveProject()); }, "Save Project").contains(readOnly));
    {
        ModalScript script;
        script.pick(disk + QStringLiteral("/other.kmproj")).click(QStringLiteral("OK"));
        app.saveProjectAsNew();
        ASSERT_EQ(script.seen.size(), 2u);
        EXPECT_TRUE(script.seen[1].informative.contains(readOnly)) << script.seen[1].informative.toStdString();
    }
    EXPECT_EQ(app.projectPath(), path);
    EXPECT_EQ(app.projectFolderPath(), folder);
    expectDatabaseAtHome();
    EXPECT_EQ(readFile(path), saved);
    EXPECT_EQ(strays(disk, {QStringLiteral("show.kmproj")}), QStringList());
    ASSERT_EQ(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,rw"), disk}), 0);
    ASSERT_TRUE(app.saveProject());

    // The project's folder goes away while it is open; it comes back.
    const QString inner = disk + QStringLiteral("/inner");
    ASSERT_TRUE(QDir().mkpath(inner));
    const QString innerPath = inner + QStringLiteral("/show.kmproj");
    {
        ModalScript script;
        script.pick(innerPath);
        app.saveProjectAsNew();
    }
    // Saving as new moves the open project to the copy, so from here on Save writes into the inner
    // folder. This check is what shows that the copy succeeded, since the call's result is not
    // used.
    ASSERT_EQ(app.projectPath(), innerPath);
    // Renaming makes the path invalid but keeps the contents, so the folder can come back exactly
    // as it was.
    ASSERT_TRUE(QDir().rename(inner, disk + QStringLiteral("/gone")));
    setNotes(QStringLiteral("while gone"));
    const QString noFolder = QString::fromLocal8Bit(std::strerror(ENOENT));
    EXPECT_TRUE(failedSave([&] { EXPECT_FALSE(app.saveProject()); }, "Save Project").contains(noFolder));
    ASSERT_TRUE(QDir().rename(disk + QStringLiteral("/gone"), inner));
    ASSERT_TRUE(app.saveProject());
    reopen(innerPath);
    EXPECT_EQ(notes(), QStringLiteral("while gone"));
}

// Save as new onto a file that is already in use: the project's own file,
// or one that another instance of the program has open.
TEST_F(SaveTrouble, SaveAsNewOntoAFileInUseReplacesItWhole)
{
    const QString own = scratch.filePath(QStringLiteral("own.kmproj"));
    const QString theirs = scratch.filePath(QStringLiteral("theirs.kmproj"));
    ASSERT_TRUE(saveNew(theirs));
    setNotes(QStringLiteral("theirs"));
    ASSERT_TRUE(app.saveProject());
    // Opened from its file, the project works in the folder named after it.
    reopen(theirs);
    const QString theirFolder = app.projectFolderPath();
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    // Closing may have removed the working folder, so it is made again; mkpath also succeeds if it
    // is still there. The marker file and the held lock then stand for another instance with
    // unsaved work.
    ASSERT_TRUE(QDir().mkpath(theirFolder));
    TestSupport::writeFile(theirFolder + QStringLiteral("/their edits"), "unsaved");
    TestSupport::LockHolder other(theirFolder + QStringLiteral("/.lock"));
    ASSERT_TRUE(other.locked());

    ASSERT_TRUE(saveNew(own));
    // The identifier from the first save serves both cases: after each overwrite the project must
    // carry a different one.
    const QUuid before = opened()->projectUuid();
    struct Case
    {
        const char *name;
        QString path;
    };
    const Case cases[] = {{"its own file", own}, {"another instance's file", theirs}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray old = readFile(c.path);
        // The case's name becomes the notes, so the new file must differ from the old bytes and
        // can be recognised after reopening.
        setNotes(QString::fromLatin1(c.name));
        ModalScript script;
        script.pick(c.path).click(QStringLiteral("Overwrite"));
        app.saveProjectAsNew();
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(app.projectPath(), c.path);
        EXPECT_FALSE(app.project()->isModified());
        EXPECT_NE(opened()->projectUuid(), before);
        expectDatabaseAtHome();
        EXPECT_NE(readFile(c.path), old);
        EXPECT_EQ(strays(scratch.path(), {QStringLiteral("own.kmproj"), QStringLiteral("theirs.kmproj")}),
                  QStringList());
        // In the second case the lock in theirFolder is still held, yet the file has to open with
        // no script to answer a question.
        reopen(c.path);
        EXPECT_EQ(notes(), QString::fromLatin1(c.name));
        // The other instance's working folder is its own, whatever became of the file.
        EXPECT_EQ(readFile(theirFolder + QStringLiteral("/their edits")), "unsaved");
        EXPECT_TRUE(QFileInfo::exists(theirFolder + QStringLiteral("/.lock")));
    }
}

// A second window on the same file: it cannot take the file while the first
// lives, and after the first crashed it opens what was saved, not what the
// crashed one left unsaved in its working folder.
TEST_F(SaveTrouble, ASecondInstanceOnOneFileWaitsForTheFirstOrItsCrash)
{
    const QString path = scratch.filePath(QStringLiteral("shared.kmproj"));
    ASSERT_TRUE(saveNew(path));
    setNotes(QStringLiteral("saved"));
    ASSERT_TRUE(app.saveProject());
    const QByteArray saved = readFile(path);
    reopen(path);
    setNotes(QStringLiteral("never saved"));
    // This writes the edit to the database in the working folder but not to the project file, so
    // the two now disagree: "never saved" in the one, "saved" in the other.
    Archive::saveDatabase(db(), 0);
    const QString folder = app.projectFolderPath();
    const QString database = folder + QLatin1Char('/') + DatabaseFolderName;
    const QString aside = scratch.filePath(QStringLiteral("unsaved database"));
    // The database is moved out before the close, which may clear the working folder, and moved
    // back afterwards. Whatever the close leaves under its name is removed first, because a rename
    // cannot replace a folder that has contents.
    ASSERT_TRUE(QDir().rename(database, aside));
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    // The first instance's folder as it had it: the unsaved edit in its database.
    ASSERT_TRUE(QDir().mkpath(folder));
    QDir(database).removeRecursively();
    ASSERT_TRUE(QDir().rename(aside, database));

    TestSupport::LockHolder first(folder + QStringLiteral("/.lock"));
    ASSERT_TRUE(first.locked());
    {
        ModalScript script;
        // Asking to break the lock must fail while its holder is alive: the second box says so,
        // and the file is not opened.
        script.click(QStringLiteral("Break Lock")).click(QStringLiteral("OK"));
        EXPECT_FALSE(app.openProjectFile(path));
        ASSERT_EQ(script.seen.size(), 2u);
        EXPECT_EQ(script.seen[0].title, "Project is locked");
        EXPECT_TRUE((script.seen[1].text + script.seen[1].informative).contains("The lock couldn't be broken."))
            << script.seen[1].informative.toStdString();
    }
    EXPECT_FALSE(app.project() && app.project()->dbId() >= 0);
    EXPECT_TRUE(QFileInfo::exists(database)) << "the first instance's folder is left alone";

    first.crash();
    {
        // The script has no answers and serves to record dialogs; an empty list proves that the
        // open asked nothing.
        ModalScript script;
        ASSERT_TRUE(app.openProjectFile(path));
        EXPECT_TRUE(script.seen.empty()) << "a lock left by a crash is taken without asking";
    }
    EXPECT_EQ(app.projectFolderPath(), folder);
    EXPECT_EQ(notes(), QStringLiteral("saved"));
    EXPECT_FALSE(app.project()->isModified());
    EXPECT_EQ(readFile(path), saved);
}

// The child of the test below: saves one project again and again, a new
// generation in its notes each time, until it is killed.
TEST_F(SaveTrouble, SavesUntilKilledWhenStartedAsAChild)
{
    // The variable is set by the parent test. In an ordinary run it is empty and this test ends at
    // once, as the loop below has no end of its own.
    const QString path = qEnvironmentVariable("TIRNEL_SAVE_LOOP");
    if (path.isEmpty())
        return;
    ASSERT_TRUE(saveNew(path));
    // Big enough that a save takes a while: random text packs to its size.
    QByteArray bulk;
    QRandomGenerator random(7);
    // 3000000 / 8 gives 375000 rounds of 8 bytes, so 3000000 random bytes, which become 4000000
    // characters of Base64. The fixed seed gives the same padding in each run.
    for (int i = 0; i < 3000000 / 8; ++i) {
        const quint64 word = random.generate64();
        bulk.append(reinterpret_cast<const char *>(&word), 8);
    }
    const QString padding = QString::fromLatin1(bulk.toBase64());
    for (int generation = 1;; ++generation) {
        // The number comes first and a space follows it, so the parent can cut it off without
        // reading the padding.
        setNotes(QStringLiteral("generation %1 ").arg(generation) + padding);
        ASSERT_TRUE(app.saveProject());
        std::printf("saved %d\n", generation);
        // Output to a pipe is buffered, and a kill would lose lines not yet flushed. Since the
        // line is printed after the save returns, the parent may know of one generation fewer than
        // the file holds.
        std::fflush(stdout);
    }
}

TEST_F(SaveTrouble, AProgramKilledWhileSavingLeavesTheOldOrTheNewFile)
{
    // Keeps a child from starting children of its own, should it ever run this test.
    if (!qEnvironmentVariableIsEmpty("TIRNEL_SAVE_LOOP"))
        return;
    QRandomGenerator random(20261220);
    const QString path = scratch.path() + QStringLiteral("/show.kmproj");
    constexpr int Kills = 5;
    int interrupted = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        // The child's script picks a path but does not confirm an overwrite, so the file of the
        // previous round has to go first.
        QFile::remove(path);
        const QString childTemp = scratch.path() + QStringLiteral("/child%1").arg(kill);
        ASSERT_TRUE(QDir().mkpath(childTemp));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TIRNEL_SAVE_LOOP"), path);
        // The child's own folders, left behind by the kill, stay in the scratch folder.
        environment.insert(QStringLiteral("TMPDIR"), childTemp);
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=SaveTrouble.SavesUntilKilledWhenStartedAsAChild")});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray output;
        QElapsedTimer waited;
        waited.start();
        // Waiting for the second save ensures that a complete file exists before the kill and that
        // the child is replacing it. The wait ends early if the child exits and gives up after two
        // minutes.
        while (!output.contains("saved 2") && waited.elapsed() < 120000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            output += child.readAllStandardOutput();
        }
        ASSERT_TRUE(output.contains("saved 2")) << output.toStdString() << child.readAllStandardError().toStdString();
        // The delay is 0 to 899 ms, so the kills land at different points of the save loop.
        QThread::msleep(random.bounded(0, 900));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        output += child.readAllStandardOutput();
        int completed = 0;
        // The last complete report wins: "saved 2", "saved 3" leaves completed at 3. Output that
        // arrived between the last read and the kill was added just before, so no report is
        // missed.
        for (const QByteArray &line : output.split('\n'))
            if (line.startsWith("saved "))
                completed = line.mid(6).toInt();

        // The child folders also count as strays here, hence the filter: a .tmp name beside the
        // file shows that this kill hit a write in progress.
        if (!strays(scratch.path(), {QStringLiteral("show.kmproj")}).filter(QStringLiteral(".tmp")).isEmpty())
            ++interrupted;
        ASSERT_TRUE(app.openProjectFile(path));
        // Keeps the first two words: "generation 7 AbCd..." becomes "generation 7".
        const QString generation = notes().section(QLatin1Char(' '), 0, 1);
        // With completed at 7, the file may hold 7, or 8 if the kill came after the file was
        // replaced but before its line was printed. Anything else means a lost or damaged save.
        EXPECT_TRUE(generation == QStringLiteral("generation %1").arg(completed) ||
                    generation == QStringLiteral("generation %1").arg(completed + 1))
            << "after generation " << completed << " the file holds " << generation.toStdString();
        // Saved again, nothing of the killed save stays beside the file.
        app.setProjectModified(true);
        ASSERT_TRUE(app.saveProject());
        EXPECT_EQ(strays(scratch.path(), {QStringLiteral("show.kmproj")}).filter(QStringLiteral(".tmp")),
                  QStringList());
        app.setProjectModified(false);
        ASSERT_TRUE(app.closeProject());
    }
    // The number of interrupted writes is printed and not checked, because it depends on timing.
    std::printf("%d kills, %d of them in the middle of writing the file\n", Kills, interrupted);
}

} // namespace
