/*
 * Tests the application shell as a whole: its actions and texts, and the life of a project from
 * new through save, close, open, revert and exit. Test projects are written by savedProject and
 * opened again, and their content is compared as a list of item values read from the archive
 * database. Switches on the shell make single steps fail, while its record of calls shows which
 * hooks ran and with what. Dialogs are answered by a ModalScript set up beforehand; where none is
 * expected, a script still stands ready in several tests so that a stray box gets counted and not
 * waited for.
 */
#include "test_shell_app.h"

#include "../../tests/lock_holder.h"
#include "os/durable_file.h"
#include "tarnix_core/archive/transponders.h"
#include "tarnix_core/settings/recent_files.h"
#include "tarnix_core/util/edit_hooks.h"
#include "tarnix_core/util/warning_sink.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <utility>

#include <gtest/gtest.h>

namespace {

using AppTestSupport::ModalScript;
using ShellTest::App;
using ShellTest::Item;
using ShellTest::ItemArray;

// Both suites below are aliases of this fixture, so a change to its setup affects the action tests
// and the project tests alike. The application is shared between tests, and a reset on either side
// of each one keeps state from leaking over.
class ShellTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        App &shell = ShellTest::app();
        shell.reset(folder.path() + QStringLiteral("/projects"));
        shell.recentFiles()->clear();
    }
    // Runs before the fixture's members are destroyed, so the shell is reset while the temporary
    // folder still exists.
    void TearDown() override { ShellTest::app().reset(QString()); }

    static App &shell() { return ShellTest::app(); }
    QString inFolder(const QString &name) const { return folder.path() + QLatin1Char('/') + name; }
    // Gives -1 when no project is open. Callers cast the result to an unsigned id, so that value
    // must be caught before it is used, as items() does.
    static int32_t db() { return shell().project() ? shell().project()->dbId() : -1; }

    // Needs an open project. It writes to the database directly, and tests that depend on the
    // modified flag set it themselves afterwards.
    static void addItem(int32_t value)
    {
        Archive::EditTransaction transaction{uint32_t(db())};
        Archive::ObjectPtr<Archive::ObjectBase> item(new Item(value), 0, 0);
        // Starts as INVALID_OBJECT because the item is new and has no place in the array yet.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(ItemArray, id, item, uint32_t(db()));
        transaction.commit();
    }
    static std::vector<int32_t> items()
    {
        std::vector<int32_t> values;
        // Without a project the cast below would turn -1 into the id of a database that does not
        // exist.
        if (db() < 0)
            return values;
        // Tries the ids 0 to 99 in turn. An id with no Item fails the cast and is skipped, so the
        // values come in id order; a test with more than 100 items would not see the rest.
        for (Archive::ObjectId id = 0; id < 100; ++id) {
            const auto object = Archive::getObject(ItemArray, id, uint32_t(db()));
            if (auto *item = dynamic_cast<Item *>(object.get()))
                values.push_back(item->value);
        }
        return values;
    }
    static bool actionEnabled(TarnixApp::FileAction action) { return shell().fileAction(action)->isEnabled(); }

    // A saved project file holding the given values; no project is left open.
    QString savedProject(const QString &name, const std::vector<int32_t> &values)
    {
        // EXPECT is needed here, as the ASSERT macros cannot return from a function that has a
        // result.
        EXPECT_TRUE(shell().newProject());
        for (int32_t value : values)
            addItem(value);
        const QString path = inFolder(name);
        ModalScript script;
        // The project has no path yet, so the save asks for a location and the script supplies it.
        script.pick(path);
        EXPECT_TRUE(shell().saveProject());
        EXPECT_TRUE(shell().closeProject());
        return path;
    }

    QTemporaryDir folder;
};

using ShellActionsTest = ShellTestBase;

TEST_F(ShellActionsTest, FileActionsTextsAndStates)
{
    App &app = shell();
    struct Expected
    {
        TarnixApp::FileAction action;
        const char *text;
        QKeySequence shortcut;
        bool enabled;
        QAction::MenuRole role;
    };
    const Expected expected[] = {
        {TarnixApp::NewAction, "New Project...", QKeySequence(QKeySequence::New), true, QAction::NoRole},
        {TarnixApp::OpenAction, "Open Project...", QKeySequence(QKeySequence::Open), true, QAction::NoRole},
        {TarnixApp::SaveAction, "Save Project", QKeySequence(QKeySequence::Save), false, QAction::NoRole},
        {TarnixApp::SaveAsNewAction, "Save Project As New...", QKeySequence("Ctrl+Shift+S"), false, QAction::NoRole},
        {TarnixApp::ArchiveAction, "Archive Project", QKeySequence(), false, QAction::NoRole},
        {TarnixApp::CloseAction, "Close Project", QKeySequence(QKeySequence::Close), false, QAction::NoRole},
        {TarnixApp::ExitAction, "Exit", QKeySequence(QKeySequence::Quit), true, QAction::QuitRole},
        {TarnixApp::PreferencesAction, "Preferences...", QKeySequence(QKeySequence::Preferences), true,
         QAction::PreferencesRole},
        {TarnixApp::AboutAction, "About", QKeySequence(), true, QAction::AboutRole},
        {TarnixApp::HelpAction, "Help", QKeySequence(QKeySequence::HelpContents), true, QAction::NoRole},
    };
    const QList<QAction *> children = app.findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    // The loop below reads the first ten children by index, so a shorter list has to end the test
    // here.
    ASSERT_GE(children.size(), 10);
    for (int i = 0; i < 10; ++i) {
        const Expected &e = expected[i];
        QAction *action = app.fileAction(e.action);
        // Pins the order of creation as well: the actions must be the first ten direct children,
        // in the order of the table.
        EXPECT_EQ(children.at(i), action) << e.text;
        EXPECT_EQ(action->text(), QString::fromLatin1(e.text));
        EXPECT_EQ(action->shortcut(), e.shortcut) << e.text;
        EXPECT_EQ(action->isEnabled(), e.enabled) << e.text;
        EXPECT_EQ(action->menuRole(), e.role) << e.text;
        if (e.action == TarnixApp::AboutAction)
            continue;
        // Qt's own derived tip, then the native shortcut text.
        QAction plain(QString::fromLatin1(e.text));
        // Qt derives the tip from the text and drops the trailing dots. With a shortcut of Ctrl+N,
        // "New Project..." becomes "New Project", three spaces and "Ctrl+N". An action without a
        // shortcut, such as the archive one, keeps the bare tip.
        QString tip = plain.toolTip();
        if (!e.shortcut.isEmpty())
            tip += QStringLiteral("   ") + e.shortcut.toString(QKeySequence::NativeText);
        EXPECT_EQ(action->toolTip(), tip) << e.text;
    }

    // The position in the table is the number of the text, so entries may not be moved. The two
    // null entries, 7 and 13, contain the application's name and are checked after the loop.
    const char *const texts[] = {
        "New Project...", "Open Project...", "Save Project", "Save Project As New...", "Archive Project",
        "Close Project", "Choose a project to open", nullptr, "New project", "Open project",
        "Failed to create the project", "Failed to open the project", "Cannot open the project", nullptr,
        "There was an error detected while validating the project.", "An error occurred while opening the project.",
        "Closing previous project...", "Choose a location for the project", "Failed to save project",
        "There was an error when saving the project.", "Choose a location for the archive", "Project archives",
        "Project is modified", "The project is modified. Do you want to save changes?", "Revert project",
        "The project, %1, is already open. Do you want to lose any changes and revert to the saved version?",
        "The project %1 was last saved in an old software version (%2).", "Saving project data...",
    };
    for (int kind = 0; kind < 28; ++kind) {
        if (texts[kind]) {
            EXPECT_EQ(app.uiText(kind), QString::fromLatin1(texts[kind])) << kind;
        }
    }
    EXPECT_EQ(app.uiText(7), QCoreApplication::applicationName() + " projects");
    EXPECT_EQ(app.uiText(13), "The project %2 was saved in a newer version of " + QCoreApplication::applicationName() + ".");
    EXPECT_EQ(app.uiText(27), QStringLiteral("Saving project data..."));
    EXPECT_EQ(app.uiText(19), QStringLiteral("There was an error when saving the project."));
    // A number outside 0 to 27 gives a placeholder on either side and does not read past the
    // texts.
    EXPECT_EQ(app.uiText(28), QStringLiteral("???"));
    EXPECT_EQ(app.uiText(-1), QStringLiteral("???"));
    EXPECT_EQ(QDir::searchPaths("tarnix"), QStringList{":/"});
    EXPECT_TRUE(app.isLaunched());
}

using ShellProjectTest = ShellTestBase;

TEST_F(ShellProjectTest, NewSaveCloseAndOpenAgain)
{
    App &app = shell();
    ASSERT_TRUE(app.newProject());
    // A new project counts as modified from the start and has no path, which is why Save is
    // enabled before anything is edited.
    EXPECT_TRUE(app.project()->isModified());
    EXPECT_TRUE(app.projectPath().isEmpty());
    EXPECT_TRUE(actionEnabled(TarnixApp::SaveAction));
    EXPECT_TRUE(actionEnabled(TarnixApp::CloseAction));
    EXPECT_EQ(app.calls.current, std::vector<int32_t>{db()});
    addItem(11);
    addItem(22);

    // Cancelling the location leaves the new project unsaved and modified.
    {
        ModalScript script;
        // An empty pick stands for a cancelled file dialog.
        script.pick(QString());
        EXPECT_FALSE(app.saveProject());
        EXPECT_TRUE(app.project()->isModified());
    }
    const QString path = inFolder("first.tstp");
    int saved = 0;
    QObject receiver; // ends the connection with the test
    QObject::connect(&app, &TarnixApp::saveOperationCompleted, &receiver, [&] { ++saved; });
    {
        ModalScript script;
        // Picked without an extension; the path checked below shows that ".tstp" is added.
        script.pick(inFolder("first"));
        ASSERT_TRUE(app.saveProject());
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, app.uiText(17));
    }
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(app.projectPath(), path);
    EXPECT_FALSE(app.project()->isModified());
    EXPECT_FALSE(actionEnabled(TarnixApp::SaveAction));
    EXPECT_EQ(app.recentFiles()->at(0), QFileInfo(path).canonicalFilePath());
    // Just one entry, although saveProject ran twice: the cancelled attempt ended before it
    // reached the pre-save hook.
    EXPECT_EQ(app.calls.preSaveKinds, std::vector<int>{0});

    ASSERT_TRUE(app.closeProject());
    EXPECT_EQ(app.project(), nullptr);
    EXPECT_FALSE(actionEnabled(TarnixApp::CloseAction));
    // Closing reports -1 as the current database, an empty folder and a null project id, so that
    // listeners do not keep hold of the closed project.
    EXPECT_EQ(app.calls.current.back(), -1);
    EXPECT_EQ(app.calls.identities.back().folder, QString());
    EXPECT_TRUE(app.calls.identities.back().uuid.isNull());
    EXPECT_EQ(Archive::currentDatabaseId(), Archive::NoId);

    // A pick from the recent-files list opens it.
    emit app.recentFiles()->triggered(path);
    ASSERT_NE(app.project(), nullptr);
    EXPECT_EQ(items(), (std::vector<int32_t>{11, 22}));
    EXPECT_FALSE(app.project()->isModified());
    EXPECT_EQ(app.projectPath(), path);
    EXPECT_EQ(app.calls.identities.back().folder, app.projectFolderPath());
    EXPECT_EQ(app.calls.identities.back().uuid, app.project()->projectUuid());
    EXPECT_EQ(Archive::currentDatabaseId(), uint32_t(db()));

    // The success hook of undoable edits marks the project modified.
    EditHooks::success()();
    EXPECT_TRUE(app.project()->isModified());
    EXPECT_TRUE(actionEnabled(TarnixApp::SaveAction));
    // Saving a project with a path asks nothing and rewrites the file.
    addItem(33);
    ASSERT_TRUE(app.saveProject());
    ASSERT_TRUE(app.closeProject());
    ASSERT_TRUE(app.openProjectFile(path));
    // The third value was added after the project was reopened, so finding it proves that the
    // second save packed the current database and not an older state.
    EXPECT_EQ(items(), (std::vector<int32_t>{11, 22, 33}));
}

// A save as new that fails after the database was re-homed into the copy's
// folder must hand it back: else the next save packs the old folder, which
// lacks every edit since.
TEST_F(ShellProjectTest, AFailedSaveAsNewKeepsTheDatabaseInTheProjectsFolder)
{
    App &app = shell();
    const QString path = savedProject("home.tstp", {1});
    ASSERT_TRUE(app.openProjectFile(path));
    const QString folder = app.projectFolderPath();
    const QUuid uuid = Archive::databaseUuid(uint32_t(db()));
    // Made after the last save, so the value 2 exists in the open database alone. Should a failed
    // save as new leave the shell with another folder, this is the edit that would be lost.
    addItem(2);
    app.setProjectModified(true);

    struct Case
    {
        const char *name;
        bool failPack;
        bool preSaveAgrees;
        bool preSaveThrows;
        // Counts the file dialog too: 2 means the dialog and an error box, 1 means that the dialog
        // was all. A refusal by the hook therefore brings no box from the shell.
        size_t boxes;
    };
    const Case cases[] = {
        {"the pack fails", true, true, false, 2},
        {"the pre-save hook refuses", false, false, false, 1},
        {"an archive error", false, true, true, 2},
    };
    for (const Case &c : cases) {
        app.failPack = c.failPack;
        app.preSaveAgrees = c.preSaveAgrees;
        app.preSaveThrows = c.preSaveThrows;
        // Cleared for each case, so that the check at the end of the loop sees the one
        // notification of this attempt.
        app.calls.saveAsNewFinished.clear();
        ModalScript script;
        script.pick(inFolder("elsewhere.tstp")).click("OK");
        app.saveProjectAsNew();
        EXPECT_EQ(script.seen.size(), c.boxes) << c.name;
        // Also a condition for the next case: a file left behind would bring up an overwrite
        // question that the script does not answer.
        EXPECT_FALSE(QFileInfo::exists(inFolder("elsewhere.tstp"))) << c.name;
        EXPECT_EQ(app.projectPath(), path) << c.name;
        EXPECT_EQ(app.projectFolderPath(), folder) << c.name;
        // The path is read from the database itself and not from the project, since the two could
        // disagree after a failed move.
        EXPECT_EQ(Archive::Database::find(uint32_t(db())).path().toStdString(),
                  (folder + QLatin1Char('/') + DatabaseFolderName).toStdString())
            << c.name;
        // The database must have its old id back as well, not just its old folder.
        EXPECT_EQ(Archive::databaseUuid(uint32_t(db())).toString().toStdString(), uuid.toString().toStdString())
            << c.name;
        // One folder remains, that of the open project; the one prepared for the copy has to be
        // gone.
        EXPECT_EQ(QDir(app.projectsFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1) << c.name;
        EXPECT_TRUE(app.project()->isModified()) << c.name;
        EXPECT_EQ(app.calls.saveAsNewFinished, std::vector<bool>{false}) << c.name << ": background work resumes";
    }
    app.failPack = false;
    app.preSaveAgrees = true;
    app.preSaveThrows = false;

    // One edit from before the failed attempts and one from after them: reading 1, 2 and 3 back
    // shows that both went into the file.
    addItem(3);
    // Stands ready for a box that should not come; the empty list at the end confirms that the
    // save, close and reopen were silent.
    ModalScript unexpected;
    unexpected.click("OK");
    ASSERT_TRUE(app.saveProject());
    ASSERT_TRUE(app.closeProject());
    ASSERT_TRUE(app.openProjectFile(path));
    EXPECT_EQ(items(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(unexpected.seen.empty());
}

TEST_F(ShellProjectTest, RevertAndModifiedQuestions)
{
    App &app = shell();
    const QString first = savedProject("a.tstp", {1});
    const QString second = savedProject("b.tstp", {2});
    ASSERT_TRUE(app.openProjectFile(first));
    addItem(5);
    app.setProjectModified(true);

    // Any path to the open file is the open project.
    ASSERT_TRUE(QFile::link(first, inFolder("link.tstp")));
    // The same file by its own path, through a symbolic link, and by a detour. With a temporary
    // folder /tmp/abc the last one reads /tmp/abc/../abc/a.tstp, so comparing the path strings
    // would take it for another file.
    for (const QString &path :
         {first, inFolder("link.tstp"), inFolder("../") + QFileInfo(folder.path()).fileName() + "/a.tstp"}) {
        SCOPED_TRACE(path.toStdString());
        ModalScript script;
        script.click("Cancel");
        EXPECT_FALSE(app.openProjectFile(path));
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, QStringLiteral("Revert project"));
        EXPECT_TRUE(script.seen[0].buttons.contains("Lose Changes"));
        // The unsaved 5 is still there, so Cancel ended the open before anything was reloaded.
        EXPECT_EQ(items(), (std::vector<int32_t>{1, 5}));
        EXPECT_EQ(app.projectPath(), first);
    }
    {
        ModalScript script;
        script.click("Lose Changes");
        EXPECT_TRUE(app.openProjectFile(first));
        EXPECT_EQ(script.seen.size(), 1u);
        // Read from the file again, which never received the 5.
        EXPECT_EQ(items(), std::vector<int32_t>{1});
        EXPECT_FALSE(app.project()->isModified());
    }

    addItem(6);
    app.setProjectModified(true);
    {
        ModalScript script;
        script.click("Cancel");
        // A different file brings the question about saving and not the one about reverting, as
        // the open project would be closed rather than reloaded.
        EXPECT_FALSE(app.openProjectFile(second));
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, QStringLiteral("Project is modified"));
        EXPECT_EQ(script.seen[0].text, QStringLiteral("The project is modified. Do you want to save changes?"));
        EXPECT_EQ(app.projectPath(), first);
        EXPECT_EQ(items(), (std::vector<int32_t>{1, 6}));
    }
    {
        ModalScript script;
        script.click("Discard");
        EXPECT_TRUE(app.openProjectFile(second));
        EXPECT_EQ(app.projectPath(), second);
        EXPECT_EQ(items(), std::vector<int32_t>{2});
    }
    // The file on disk kept what was saved.
    ASSERT_TRUE(app.openProjectFile(first));
    EXPECT_EQ(items(), std::vector<int32_t>{1});

    // Choosing the open file in the Open dialog reloads it without the revert question.
    addItem(7);
    app.setProjectModified(true);
    {
        ModalScript script;
        // The order matters: the modified project is dealt with first, and then the file dialog
        // appears. The dialog is therefore seen[1].
        script.click("Discard").pick(first);
        EXPECT_TRUE(app.chooseAndOpenProject());
        ASSERT_EQ(script.seen.size(), 2u);
        EXPECT_EQ(script.seen[1].title, app.uiText(6));
        EXPECT_EQ(items(), std::vector<int32_t>{1});
    }
}

TEST_F(ShellProjectTest, BadFilesLeaveTheOpenProjectAlone)
{
    App &app = shell();
    const QString good = savedProject("good.tstp", {3});
    const QByteArray goodBytes = TestSupport::readFile(good);
    const QString truncated = inFolder("truncated.tstp");
    // Half of a good project file: it begins like a project but breaks off.
    TestSupport::writeFile(truncated, goodBytes.left(goodBytes.size() / 2));
    const QString notProject = inFolder("not.tstp");
    TestSupport::writeFile(notProject, "just some text, no project");
    const QString tiny = inFolder("tiny.tstp");
    TestSupport::writeFile(tiny, "TS");
    // Writes one project in a format one above the current, which the shell must later refuse as
    // too new. The setting goes back right after, so that later saves use the current format.
    app.writeFormat = CurrentStreamVersion + 1;
    const QString newer = savedProject("newer.tstp", {4});
    app.writeFormat = CurrentStreamVersion;

    ASSERT_TRUE(app.openProjectFile(good));
    const uint32_t openDb = uint32_t(db());
    struct Case
    {
        QString path;
        const char *title;
        const char *text;
        // True where the failed open also takes the file off the recent files list. Of these cases
        // this applies to the newer format; damaged files stay listed.
        bool leavesRecentFiles;
    };
    const Case cases[] = {
        {truncated, "Open project", "Failed to open the project", false},
        {notProject, "Open project", "Failed to open the project", false},
        {tiny, "Open project", "Failed to open the project", false},
        {inFolder("missing.tstp"), "Open project", "Failed to open the project", false},
        {newer, "Cannot open the project", nullptr, true},
    };
    for (const Case &c : cases) {
        // A file that does not exist has no canonical path to look up, so it is neither added here
        // nor checked below.
        if (QFileInfo::exists(c.path))
            app.recentFiles()->add(c.path);
        const QByteArray before = TestSupport::readFile(c.path);
        ModalScript script;
        script.click("OK");
        EXPECT_FALSE(app.openProjectFile(c.path)) << c.path.toStdString();
        ASSERT_EQ(script.seen.size(), 1u) << c.path.toStdString();
        EXPECT_EQ(script.seen[0].title, QString::fromLatin1(c.title));
        // The text has a single placeholder, %2. arg() replaces the lowest number present, so the
        // path goes there although no %1 was filled before.
        const QString text = c.text ? QString::fromLatin1(c.text) : app.uiText(13).arg(c.path);
        EXPECT_EQ(script.seen[0].text, text);
        EXPECT_EQ(app.projectPath(), good);
        // The same id as before, so the open project was kept throughout and not closed and loaded
        // again.
        EXPECT_EQ(uint32_t(db()), openDb);
        EXPECT_EQ(Archive::currentDatabaseId(), openDb);
        EXPECT_EQ(items(), std::vector<int32_t>{3});
        // A failed open must not alter the file it could not read.
        EXPECT_EQ(TestSupport::readFile(c.path), before);
        if (QFileInfo::exists(c.path)) {
            EXPECT_EQ(app.recentFiles()->files().contains(QFileInfo(c.path).canonicalFilePath()), !c.leavesRecentFiles)
                << c.path.toStdString();
        }
    }
    ASSERT_EQ(cases[4].title, std::string("Cannot open the project"));
    {
        ModalScript script;
        script.click("OK");
        app.openProjectFile(newer);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].informative,
                  QStringLiteral("You must use version %1 or later to open it.").arg(runningSoftwareVersion().toString(false)));
    }

    // A refused validation rolls back as well and forgets the file.
    app.validateResult = 1;
    const QString twin = inFolder("twin.tstp");
    ASSERT_TRUE(QFile::copy(good, twin));
    app.recentFiles()->add(twin);
    {
        ModalScript script;
        script.click("OK");
        // Added to the list by its plain path but opened by a detour, so removing it works only if
        // both are reduced to the canonical path.
        EXPECT_FALSE(
            app.openProjectFile(inFolder("../") + QFileInfo(folder.path()).fileName() + "/twin.tstp"));
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].text, app.uiText(14));
        EXPECT_EQ(script.seen[0].informative, QStringLiteral("validation refused"));
    }
    EXPECT_EQ(uint32_t(db()), openDb);
    EXPECT_FALSE(app.recentFiles()->files().contains(QFileInfo(twin).canonicalFilePath()));
}

TEST_F(ShellProjectTest, LockedProjectFolderEndsTheOpenSilently)
{
    App &app = shell();
    const QString path = savedProject("locked.tstp", {8});
    // Opened once just to learn which working folder belongs to the file; the folder is then free
    // to be locked by someone else.
    ASSERT_TRUE(app.openProjectFile(path));
    const QString workingFolder = app.projectFolderPath();
    ASSERT_TRUE(app.closeProject());

    // Another instance holds the folder of that file.
    ASSERT_TRUE(QDir().mkpath(workingFolder));
    TestSupport::LockHolder holder(workingFolder + QStringLiteral("/.lock"));
    ASSERT_TRUE(holder.locked());
    ModalScript script;
    // Answers a box in case one comes, so that a failure shows up in the empty check below and
    // does not block the test.
    script.click("OK");
    EXPECT_FALSE(app.openProjectFile(path));
    EXPECT_TRUE(script.seen.empty());
    EXPECT_EQ(app.project(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(ShellProjectTest, FailedStartLeavesNoRuntimeAndTheNextOpenWorks)
{
    App &app = shell();
    const QString path = savedProject("start.tstp", {9});
    app.startThrows = true;
    // Starts a fresh record, as started and stopped are compared as whole lists and must hold this
    // open alone.
    app.calls = App::Calls();
    {
        ModalScript script;
        script.click("OK");
        EXPECT_FALSE(app.openProjectFile(path));
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, QStringLiteral("Error"));
        EXPECT_EQ(script.seen[0].text, app.uiText(15));
        // The end of the detail names the place of the error. The database number is not fixed, so
        // it is taken from the recorded start.
        EXPECT_TRUE(script.seen[0].informative.endsWith(QStringLiteral("Database %1 Array 1 Object INVALID")
                                                            .arg(app.calls.started.at(0))));
    }
    EXPECT_EQ(app.project(), nullptr);
    ASSERT_EQ(app.calls.started.size(), 1u);
    // What was started must be stopped, with the same id, even though the start itself threw.
    EXPECT_EQ(app.calls.stopped, app.calls.started);
    EXPECT_TRUE(app.calls.identities.back().uuid.isNull());
    EXPECT_EQ(Archive::currentDatabaseId(), Archive::NoId);
    EXPECT_FALSE(actionEnabled(TarnixApp::CloseAction));

    // Any other exception of the start is handled the same way.
    app.startThrows = false;
    // An exception other than an archive error takes a different way to the same box: its own text
    // becomes the detail.
    app.startThrowsOther = true;
    app.calls = App::Calls();
    {
        ModalScript script;
        script.click("OK");
        EXPECT_FALSE(app.openProjectFile(path));
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].text, app.uiText(15));
        EXPECT_EQ(script.seen[0].informative, QStringLiteral("the engine refused the project"));
    }
    EXPECT_EQ(app.project(), nullptr);
    EXPECT_EQ(app.calls.stopped, app.calls.started);
    EXPECT_EQ(Archive::currentDatabaseId(), Archive::NoId);

    app.startThrowsOther = false;
    app.startChanges = true;
    // The same file opens now, so the two failed attempts left no lock or database behind that
    // would block it.
    ASSERT_TRUE(app.openProjectFile(path));
    EXPECT_EQ(items(), std::vector<int32_t>{9});
    // A start that changed the project leaves it modified.
    EXPECT_TRUE(app.project()->isModified());
    EXPECT_TRUE(actionEnabled(TarnixApp::SaveAction));
}

// The next durable write finds the disk full; later ones go through.
class DiskFullOnce
{
public:
    // Puts the table in place for the whole process, so the object should live no longer than the
    // step it is meant for; the destructor removes the table again.
    DiskFullOnce() { Os::setDurableFileCalls(&Calls); }
    ~DiskFullOnce() { Os::setDurableFileCalls(nullptr); }

private:
    // Static because the table holds plain function pointers: the lambdas capture nothing and
    // cannot reach an object.
    static inline bool s_failed = false;
    static constexpr Os::DurableFileCalls Calls = {
        [](int fd, const void *data, size_t size) -> ssize_t {
            // exchange returns the old value and stores true. The first write sees false and
            // fails; the next sees true and goes to the system.
            if (!std::exchange(s_failed, true)) {
                // A failing write returns -1 and leaves the reason in errno, from which the text
                // shown to the user is made later.
                errno = ENOSPC;
                return -1;
            }
            return Os::systemFileCalls().write(fd, data, size);
        },
        [](int fd) { return Os::systemFileCalls().fdatasync(fd); },
        [](int fd) { return Os::systemFileCalls().syncfs(fd); },
        [](int fd) { return Os::systemFileCalls().fsync(fd); },
        [](int fd) { return Os::systemFileCalls().close(fd); },
        [](const char *from, const char *to) { return Os::systemFileCalls().rename(from, to); },
    };
};

TEST_F(ShellProjectTest, OldFormatOffersABackup)
{
    App &app = shell();
    const QString path = savedProject("old.tstp", {12});
    const QByteArray original = TestSupport::readFile(path);
    // The file was written in the current format. Raising the shell's own format above that makes
    // the file count as old, without a prepared old file.
    app.formatVersion = CurrentStreamVersion + 3;
    {
        ModalScript script;
        // Cancel gives up the whole open, not just the backup.
        script.click("Cancel");
        EXPECT_FALSE(app.openProjectFile(path));
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, QStringLiteral("Save a backup"));
        EXPECT_EQ(script.seen[0].informative,
                  QStringLiteral("Do you want to save a backup of the current file before making any changes?"));
        EXPECT_EQ(app.project(), nullptr);
    }
    // An existing backup name is asked about; refusing asks for the place again.
    const QString backup = inFolder("backup.tstp");
    TestSupport::writeFile(backup, "older backup");
    {
        ModalScript script;
        // Five dialogs in a row: the offer, the file dialog, the overwrite question refused, the
        // file dialog again, and the question accepted.
        script.click("Save").pick(backup).click("Cancel").pick(backup).click("Overwrite");
        ASSERT_TRUE(app.openProjectFile(path));
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(script.seen.size(), 5u);
        const QString version = runningSoftwareVersion().toString(false);
        // The suggested name is the project's base name, ".bck_", the running version and the
        // extension.
        EXPECT_EQ(QFileInfo(script.seen[1].selectedFile).fileName(), "old.bck_" + version + ".tstp");
    }
    EXPECT_EQ(TestSupport::readFile(backup), original);
    // Loading converted the project in memory while the file is still in the old format, so it
    // counts as modified.
    EXPECT_TRUE(app.project()->isModified());
    EXPECT_EQ(items(), std::vector<int32_t>{12});

    // A backup that cannot be written says why before the place is asked again.
    app.setProjectModified(false);
    // Nothing was saved, so the file is still old and the next open offers the backup again.
    ASSERT_TRUE(app.closeProject());
    const QString full = inFolder("full.tstp");
    const QString second = inFolder("second backup.tstp");
    {
        DiskFullOnce diskFull;
        ModalScript script;
        // Whatever comes after the failed copy is answered, so that a missing
        // report fails the test rather than hang it.
        script.click("Save").pick(full).then([&](QWidget *widget) {
            // The step handles the box itself, so it also has to add the description to the list;
            // the checks below count on it as the third of four.
            script.seen.push_back(AppTestSupport::describeModal(widget));
            // A file dialog in place of the report would have no "OK" button and gets closed,
            // which lets the open go on and the checks fail.
            if (!AppTestSupport::clickButton(widget, "OK"))
                widget->close();
        });
        script.pick(second);
        ASSERT_TRUE(app.openProjectFile(path));
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(script.seen.size(), 4u);
        EXPECT_EQ(script.seen[2].title, QStringLiteral("Save a backup"));
        // The report has to name the file that could not be written, in the platform's own
        // notation, and give the system's reason.
        EXPECT_TRUE(script.seen[2].text.contains(QDir::toNativeSeparators(full))) << script.seen[2].text.toStdString();
        EXPECT_TRUE(script.seen[2].informative.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
            << script.seen[2].informative.toStdString();
    }
    // The failed copy must not leave a part of a file under the chosen name.
    EXPECT_FALSE(QFileInfo::exists(full));
    EXPECT_EQ(TestSupport::readFile(second), original);
}

TEST_F(ShellProjectTest, BusyGuardRefusesNestedOperationsAndPostponesPostedFiles)
{
    App &app = shell();
    const QString first = savedProject("one.tstp", {1});
    const QString second = savedProject("two.tstp", {2});
    ASSERT_TRUE(app.openProjectFile(first));
    // Makes chooseAndOpenProject stop at the question about changes; the nested calls are made
    // while that box is open.
    app.setProjectModified(true);

    // Both start as true, so false afterwards proves that the calls were made and refused.
    bool nestedOpen = true;
    bool nestedNew = true;
    ModalScript script;
    script.then([&](QWidget *box) {
        nestedOpen = app.openProjectFile(second);
        nestedNew = app.newProject();
        QCoreApplication::postEvent(&app, new FileOpenedEvent(second));
        // Delivers the posted file at once, while the outer operation still runs. It must neither
        // open now nor get lost.
        QCoreApplication::sendPostedEvents(&app, FileOpenedEvent::eventType());
        // Ends the outer operation without opening anything; the box would otherwise stay open and
        // chooseAndOpenProject would not return.
        AppTestSupport::clickButton(box, "Cancel");
    });
    EXPECT_FALSE(app.chooseAndOpenProject());
    EXPECT_FALSE(nestedOpen);
    EXPECT_FALSE(nestedNew);
    EXPECT_EQ(app.projectPath(), first);

    // The postponed file asks about the modified project first.
    ModalScript discard;
    discard.click("Discard");
    // The postponed file is taken up from the event loop, after the outer operation has returned,
    // so the loop has to run until the path changes.
    ASSERT_TRUE(TestSupport::spinUntil([&] { return app.projectPath() == second; }, 5000));
    ASSERT_EQ(discard.seen.size(), 1u);
    EXPECT_EQ(discard.seen[0].title, QStringLiteral("Project is modified"));
    EXPECT_EQ(items(), std::vector<int32_t>{2});

    // An empty path does nothing.
    QCoreApplication::postEvent(&app, new FileOpenedEvent(QString()));
    QCoreApplication::sendPostedEvents(&app, FileOpenedEvent::eventType());
    EXPECT_EQ(app.projectPath(), second);

    bool ran = false;
    QCoreApplication::postEvent(&app, new RunOnMainEvent([&] { ran = true; }));
    QCoreApplication::sendPostedEvents(&app, RunOnMainEvent::eventType());
    EXPECT_TRUE(ran);
}

TEST_F(ShellProjectTest, DatabaseCallbackReachesTheGuiThread)
{
    App &app = shell();
    ASSERT_TRUE(app.newProject());
    addItem(1);
    // A commit on the GUI thread is reported before commit returns, since no event loop has run in
    // between.
    EXPECT_EQ(app.calls.archiveEdits, 1);
    EXPECT_TRUE(app.calls.editOnGuiThread);

    const uint32_t dbId = uint32_t(db());
    // The id is copied into the lambda, so the worker does not have to ask the shell, which
    // belongs to the GUI thread.
    QThread *worker = QThread::create([dbId] {
        Archive::EditTransaction transaction(dbId);
        Archive::ObjectPtr<Archive::ObjectBase> item(new Item(2), 0, 0);
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(ItemArray, id, item, dbId);
        transaction.commit();
    });
    worker->start();
    // Waits without running the event loop. The commit is done by then, but its report is still
    // queued, so the count below is still 1.
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    // Still true from the first edit; cleared so that the later check speaks for the worker's
    // edit.
    app.calls.editOnGuiThread = false;
    EXPECT_EQ(app.calls.archiveEdits, 1);
    ASSERT_TRUE(TestSupport::spinUntil([&] { return app.calls.archiveEdits == 2; }, 5000));
    EXPECT_TRUE(app.calls.editOnGuiThread);
    // Another round of the loop would bring in a second report of the same commit.
    QCoreApplication::processEvents();
    EXPECT_EQ(app.calls.archiveEdits, 2);
}

TEST_F(ShellProjectTest, LaterHandlerForAnArrayReplacesTheEarlier)
{
    App &app = shell();
    int earlier = 0;
    int later = 0;
    int object = 0;
    // Set before the project is created, so they are in place when its database is opened. Two
    // handlers name the same array and a third names one object in it.
    app.handlers = {
        ArchiveChangeHandler::forArray(ItemArray, [&](const Archive::ArrayChangeSignal &) { ++earlier; }),
        ArchiveChangeHandler::forObject(ItemArray, 0, [&](const Archive::ObjectChangeSignal &) { ++object; }),
        ArchiveChangeHandler::forArray(ItemArray, [&](const Archive::ArrayChangeSignal &) { ++later; }),
    };
    ASSERT_TRUE(app.newProject());
    addItem(1);
    addItem(2);
    // Two items are added: the later array handler hears of both and the earlier one of neither.
    // The object handler hears of the first alone, which has id 0, so a handler for the array does
    // not displace one for an object.
    EXPECT_EQ(earlier, 0);
    EXPECT_EQ(later, 2);
    EXPECT_EQ(object, 1);
}

TEST_F(ShellProjectTest, EditErrorHooksShowTheirBoxes)
{
    App &app = shell();
    (void)app;
    {
        ModalScript script;
        script.click("OK");
        // The arguments are the error code, object, array and database, and the box lists them the
        // other way round: database 2, array 4, and an object that is invalid.
        EditHooks::archiveError()("Rename command", Archive::archive_exception(3, Archive::INVALID_OBJECT, 4, 2));
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, QStringLiteral("Edit error"));
        EXPECT_EQ(script.seen[0].text, QStringLiteral("An internal error occurred when editing via Rename command"));
        EXPECT_EQ(script.seen[0].informative, Archive::errorText(3) + QStringLiteral("\nDatabase 2 Array 4 Object INVALID"));
    }
    {
        ModalScript script;
        script.click("OK");
        // This hook gets no error object, so the box can name nothing but the command.
        EditHooks::otherError()("Move command");
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].text, QStringLiteral("An unknown error occurred when editing via:"));
        EXPECT_EQ(script.seen[0].informative, QStringLiteral("Move command"));
    }
    {
        // Refusals of the editing operations reach the user as a box too.
        ModalScript script;
        script.click("OK");
        showWarning({QString(), QStringLiteral("There is insufficient capacity to create the scene(s)."),
                     QStringLiteral("You can only create 2 more scene(s) in this project.")});
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].text, QStringLiteral("There is insufficient capacity to create the scene(s)."));
        EXPECT_EQ(script.seen[0].informative, QStringLiteral("You can only create 2 more scene(s) in this project."));
        EXPECT_EQ(script.seen[0].buttons, QStringList{QStringLiteral("OK")});
    }
}

TEST_F(ShellProjectTest, CloseWithoutProjectAndExitCode)
{
    App &app = shell();
    // With nothing open there is nothing to do, and that counts as success.
    EXPECT_TRUE(app.closeProject());
    // Quitting has no effect before the event loop runs, so the exit is queued and happens once
    // exec() has started.
    QTimer::singleShot(0, &app, [&] { app.exitApplication(); });
    EXPECT_EQ(app.exec(), 0);

    // A modified project asks first; Cancel stops the exit.
    ASSERT_TRUE(app.newProject());
    {
        ModalScript script;
        script.click("Cancel");
        // False tells the caller that the application goes on; the project has to be still open.
        EXPECT_FALSE(app.exitApplication());
        EXPECT_NE(app.project(), nullptr);
    }
}

TEST_F(ShellProjectTest, CloseWithPromptAsksOnlyAboutAModifiedProject)
{
    App &app = shell();
    // No script is ready here, as no question may appear when nothing is open.
    EXPECT_TRUE(app.closeProjectWithPrompt()) << "nothing open";
    ASSERT_TRUE(app.newProject());
    {
        ModalScript script;
        // The new project was never edited, yet it counts as modified, so the question comes.
        // Cancel must leave it open with its actions enabled.
        script.click("Cancel");
        EXPECT_FALSE(app.closeProjectWithPrompt());
        EXPECT_EQ(script.seen.size(), 1u);
    }
    EXPECT_NE(app.project(), nullptr);
    EXPECT_TRUE(actionEnabled(TarnixApp::CloseAction));
    {
        ModalScript script;
        script.click("Discard");
        // Discard closes the project without a file dialog, although it was never saved.
        EXPECT_TRUE(app.closeProjectWithPrompt());
    }
    EXPECT_EQ(app.project(), nullptr);
    EXPECT_FALSE(actionEnabled(TarnixApp::CloseAction));
    EXPECT_FALSE(actionEnabled(TarnixApp::SaveAsNewAction));
    EXPECT_FALSE(actionEnabled(TarnixApp::ArchiveAction));
}

} // namespace
