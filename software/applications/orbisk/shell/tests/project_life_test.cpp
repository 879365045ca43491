// Opening, saving and closing projects through the real application object,
// engine and window: the runtime threads, the pages, the title, bad files.
#include "shell_test_support.h"
#include "real_x_drag.h"
#include "browser_test_project.h"
#include "large_project.h"

#include "app_test_support.h"
#include "file_test_support.h"
#include "lock_holder.h"
#include "unanswered_modals.h"

#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/commands/media_clip_commands.h"
#include "orbisk/shell/widgets/walkthrough_overlay.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/walkthrough_tool_tip.h"
#include "orbisk/widgets/media_clip_properties_widget.h"

#include "lx_engine/appengine/media_metadata_provider.h"
#include "orbisk/shell/browser.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/space_meta_data.h"
#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/landing_widget.h"
#include "orbisk/widgets/recent_projects_widget.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/tests/operations_project_support.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/gui_features.h"
#include "lx_engine/appengine/gui_features_manager.h"
#include "lx_objects/space.h"

#include "lumek_style/lumek_style.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/editor/editor.h"
#include "lx_engine/io_modules/io_modules_api.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/playback_engine.h"

#include "lx_objects/flavour_definition.h"
#include "lx_objects/integrations/integration_property_library.h"
#include "lx_objects/project_cloud_connection.h"
#include "lx_objects/simple_ethernet_api_settings.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/archive/project_names.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/settings/recent_files.h"
#include "tarnix_core/tarnix_app/recent_files_model.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/progress_handler.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QDialog>
#include <QListView>
#include <QSignalSpy>
#include <QThread>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <atomic>
#include <stdexcept>

using AppTestSupport::ModalScript;
using TestSupport::readFile;
using TestSupport::writeFile;

namespace {

// Every report of a progress handler; optionally throws at one step count.
struct ProgressRecord
{
    // The raw step counts in the order they were reported. A count that is reported twice stays
    // here twice; steps() thins them out.
    std::vector<uint64_t> done;
    uint64_t total = 0;
    // Zero means that no report throws, so a count of zero can't be chosen as the failing step.
    uint64_t throwAt = 0;

    // A static function with an untyped pointer, because ProgressHandler is given a plain callback
    // and a user pointer. The count is stored before the throw, so the failing step is in the
    // record too. The exception travels out through whichever code reported the step.
    static void report(uint64_t done, uint64_t total, void *user)
    {
        auto *self = static_cast<ProgressRecord *>(user);
        self->done.push_back(done);
        self->total = total;
        if (self->throwAt != 0 && done == self->throwAt)
            throw std::runtime_error("a step failed");
    }
    // The number of steps reported, each once.
    size_t steps() const
    {
        // Works on a copy, so that done keeps the full sequence for callers that look at its last
        // entry.
        std::vector<uint64_t> distinct = done;
        // unique drops only neighbouring repeats, which is enough while the counts never go back.
        // Reports of 0, 0, 1, 1, 2 become 0, 1, 2 here and then 1, 2 without the zero, so two
        // steps. A sequence of 1, 2, 1 would count as three.
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        // A report of zero says that nothing is done yet, so it is no step of its own.
        distinct.erase(std::remove(distinct.begin(), distinct.end(), 0u), distinct.end());
        return distinct.size();
    }
};

// Each test gets a new fixture with its own folder, but the application object, its engine and its
// window are the same ones throughout. Whatever a test changes in them, such as preferences, the
// simulation rate or the window's visibility, is still there for the next test unless it is put
// back.
class ProjectLife : public ::testing::Test
{
protected:
    // The first member, so it is constructed before the others and destroyed after them.
    ShellTest::UnansweredModals unanswered;
    // Runs after a failed ASSERT as well, so a test may return with a project still open. The
    // members are destroyed later, so the temporary folder still exists while the project is
    // closed.
    void TearDown() override { ShellTest::closeProjectUnsaved(); }

    QString inFolder(const QString &name) const { return folder.path() + QLatin1Char('/') + name; }

    // A project file made through the program's own New and Save.
    QString savedProject(const QString &name)
    {
        // EXPECT rather than ASSERT, since a function that returns a value can't use ASSERT. The
        // path therefore comes back even when a step failed, and the caller's own open then shows
        // the failure.
        EXPECT_TRUE(app.newProject());
        const QString path = inFolder(name);
        // The answer is queued before the save, because the file dialog is modal and saveProject
        // doesn't return until it is answered. A new project has no file yet, so Save has to ask
        // for one.
        ModalScript script;
        script.pick(path);
        EXPECT_TRUE(app.saveProject());
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(app.closeProject());
        // Lets work that the close left in the event loop run now, so that it doesn't arrive in
        // the middle of the test's own steps.
        QCoreApplication::processEvents();
        return path;
    }

    // Both page checks compare widget pointers in the window's stack, so they tell which page is
    // current and not whether the window itself is visible.
    bool onProjectPage() const { return gui()->stack()->currentWidget() == gui()->projectPage(); }
    bool onLandingPage() const { return gui()->stack()->currentWidget() == gui()->landingPage(); }
    LumekGui *gui() const { return app.engine()->gui(); }
    LumekAppEngine *engine() const { return app.engine(); }
    // Null when no project is set or when it is of another class, so callers check the pointer
    // before they use it.
    VastelOrbiskProject *opened() const { return dynamic_cast<VastelOrbiskProject *>(app.project()); }

    // A reference to the shared application, not one made for the test.
    LumekApp &app = ShellTest::app();
    QTemporaryDir folder;
};

} // namespace

TEST_F(ProjectLife, OpeningShowsTheProjectPageAndClosingTheLandingPage)
{
    const QString path = savedProject(QStringLiteral("show.kmproj"));
    EXPECT_TRUE(onLandingPage());
    EXPECT_EQ(gui()->windowTitle(), "Orbisk");
    EXPECT_FALSE(engine()->runtimeRunning());
    EXPECT_EQ(IoModulesAPI::runtime(), nullptr);

    ASSERT_TRUE(app.openProjectFile(path));
    EXPECT_TRUE(onProjectPage());
    // The "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it as it was set,
    // and isWindowModified() decides whether the mark is drawn, so the two are checked apart.
    EXPECT_EQ(gui()->windowTitle(), "show.kmproj[*] - Orbisk");
    EXPECT_FALSE(gui()->isWindowModified()) << "opening alone changes nothing";
    EXPECT_TRUE(engine()->runtimeRunning());
    EXPECT_NE(IoModulesAPI::runtime(), nullptr);
    // The project plays: the reload's suspension is lifted and the clock runs.
    EXPECT_TRUE(PlaybackEngine::instance().isRunning());
    EXPECT_FALSE(PlaybackEngine::instance().isSuspended());
    EXPECT_FALSE(PlaybackEngine::instance().isPaused());

    // Sets the flag without a real edit, which is enough to make the close ask its question.
    app.setProjectModified(true);
    EXPECT_TRUE(gui()->isWindowModified());
    {
        // Closing a modified project asks; Cancel keeps it open.
        ModalScript script;
        // Queued before closeProject, which blocks in the question until a button is pressed. The
        // refused close must leave both the page and the runtime as they were.
        script.click(QStringLiteral("Cancel"));
        EXPECT_FALSE(app.closeProject());
        EXPECT_TRUE(onProjectPage());
        EXPECT_TRUE(engine()->runtimeRunning());
    }
    {
        ModalScript script;
        script.click(QStringLiteral("Discard"));
        EXPECT_TRUE(app.closeProject());
        // An ASSERT, because the next line reads the first entry. Exactly one dialog also means
        // that Discard leads to no second question.
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, "Project is modified");
    }
    EXPECT_TRUE(onLandingPage());
    EXPECT_EQ(gui()->windowTitle(), "Orbisk");
    EXPECT_FALSE(engine()->runtimeRunning());
    EXPECT_EQ(IoModulesAPI::runtime(), nullptr);
    EXPECT_FALSE(PlaybackEngine::instance().isRunning());
    // The discarded close must leave a project file on disk, which is recognised by its first four
    // bytes.
    EXPECT_EQ(readFile(path).left(4), "Wrel");
}

TEST_F(ProjectLife, AnOpenedProjectsFixturesReachTheLiveEditor)
{
    ASSERT_TRUE(app.newProject());
    ShellTest::LargeProject made;
    ASSERT_TRUE(ShellTest::buildLargeProject(engine(), made, 1));
    // The selection and the element sets below are compared with this same 16, so a different
    // build size would make those checks meaningless.
    ASSERT_EQ(made.fixtures.size(), 16u);
    const QString path = inFolder(QStringLiteral("editor.kmproj"));
    {
        ModalScript script;
        script.pick(path);
        ASSERT_TRUE(app.saveProject());
    }
    ASSERT_TRUE(app.closeProject());
    // Suites that ran before may have taken the process's editor with theirs.
    std::unique_ptr<Editor> ownEditor;
    // When there is no editor the test makes one and owns it through the pointer declared outside
    // the loop, so it lives through both rounds and goes away at the end of the test body, before
    // TearDown closes the project. The mapping it is given returns each element unchanged.
    if (!Editor::instance())
        ownEditor = Editor::create(engine()->selectionManager(), [](quint32 element) { return element; });
    // Opened from the landing page, then again from a new project: the
    // editor knows exactly the opened project's elements each time.
    for (const int round : {0, 1}) {
        SCOPED_TRACE(round);
        // No script is waiting here to answer a question about unsaved changes, so the flag is
        // cleared before the open replaces the current project.
        app.setProjectModified(false);
        ASSERT_TRUE(app.openProjectFile(path));
        // Fetched again in each round instead of being kept, so the checks run on whichever editor
        // is current after the open.
        Editor *live = Editor::instance();
        ASSERT_NE(live, nullptr);
        std::set<quint32> elements;
        // The expected set comes from the opened database itself and not from what was built, so
        // the editor is compared with what the file really brought in.
        for (auto it = Archive::objects<Fixture>(Archive::currentDatabaseId()); it.next();)
            for (const quint32 element : it->elementIds())
                elements.insert(element);
        // Without this count the comparison below could pass on two empty sets.
        ASSERT_EQ(elements.size(), 16u);
        std::set<quint32> edited;
        for (const auto &entry : live->elementEdits().elements)
            edited.insert(entry.first);
        // Set equality works in both directions: an element that the editor lacks fails, and so
        // does one left over from the project that was open before.
        EXPECT_EQ(edited, elements);

        // One bit for each instance id. The ids were noted when the project was built, so this
        // relies on saving and opening keeping the object ids.
        bitvector all(4000);
        for (const quint32 id : made.instances)
            all.setBit(id, true);
        engine()->selectionManager()->selectFixtureInstances(all, SelectionManager::Replace);
        QCoreApplication::processEvents();
        EXPECT_EQ(live->dmxSelection().count(), 16u);
        // Walks the set bits from one to the next until npos. Together with the count of 16 above
        // this shows that the selected elements are the edited ones, not just equally many.
        for (auto bit = live->dmxSelection().find_first(); bit != bitvector::npos;
             bit = live->dmxSelection().find_next(bit))
            EXPECT_EQ(edited.count(quint32(bit)), 1u) << "selected element " << bit << " has no edit";
        // The second round has to start with another project open, so the new project stays open
        // here and the next openProjectFile replaces it. The first round started from the landing
        // page.
        if (round == 0) {
            app.setProjectModified(false);
            ASSERT_TRUE(app.newProject());
            QCoreApplication::processEvents();
        }
    }
}

TEST_F(ProjectLife, OneClickOnTheLandingPageOpensARecentProject)
{
    const QString path = savedProject(QStringLiteral("recent.kmproj"));
    ASSERT_TRUE(onLandingPage());
    auto *landing = gui()->landingPage()->findChild<LandingWidget *>();
    ASSERT_NE(landing, nullptr);
    QListView *list = landing->recentProjects()->view();
    ASSERT_GT(list->model()->rowCount(), 0);
    const QModelIndex first = list->model()->index(0, 0);
    // The project that was just saved must lead the list. The list holds normalised paths, so the
    // test's own path is put into the same form before the comparison.
    ASSERT_EQ(first.data(RecentFilesModel::PathRole).toString(), RecentFiles::normalisedPath(path));
    EXPECT_EQ(first.data().toString(), "recent.kmproj");

    // visualRect is in the coordinates of the viewport, so the click goes to the viewport and not
    // to the list widget around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    // The open waits for the event loop, after the click.
    EXPECT_TRUE(onLandingPage());
    // The wait ends after ten seconds at the latest, so an open that never comes fails the check
    // below instead of hanging the run. Each pass handles events for up to 50 ms.
    QDeadlineTimer deadline(10000);
    while (!onProjectPage() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(onProjectPage());
    // Just the file name is compared, so a different spelling of the folder in the stored path
    // doesn't matter.
    EXPECT_EQ(QFileInfo(app.projectPath()).fileName(), "recent.kmproj");
}

TEST_F(ProjectLife, TheStepsReportThroughTheProgressHandlerAndFailuresStopTheRuntime)
{
    const QString path = savedProject(QStringLiteral("steps.kmproj"));
    ASSERT_TRUE(app.openProjectFile(path));
    VastelOrbiskProject *project = opened();
    ASSERT_NE(project, nullptr);
    // Copied while the project is open, since the direct engine calls below need the folder again
    // after the engine has closed it.
    const QString working = project->folderPath();

    ProgressRecord closing;
    {
        // From here on the test calls the engine and not the application. The application's
        // project object therefore stays alive after the close and can be handed to openProject
        // again.
        ProgressHandler handler(&ProgressRecord::report, nullptr, &closing);
        engine()->closeProject(&handler);
    }
    // The distinct counts must match the declared constant, so a step that is added without
    // raising the constant fails here, and so does a constant raised without a step.
    EXPECT_EQ(closing.steps(), size_t(LumekAppEngine::CloseStepCount));
    // The literal pins the constant as well, so a change in the number of steps has to be made on
    // purpose in both places.
    EXPECT_EQ(LumekAppEngine::CloseStepCount, 36);
    // The last report has to reach the total, or a progress bar would stop short of its end.
    EXPECT_EQ(closing.done.back(), closing.total);
    EXPECT_TRUE(onLandingPage());
    EXPECT_FALSE(engine()->runtimeRunning());
    EXPECT_EQ(IoModulesAPI::runtime(), nullptr);
    // Closing twice is harmless.
    engine()->closeProject(nullptr);

    ProgressRecord opening;
    {
        ProgressHandler handler(&ProgressRecord::report, nullptr, &opening);
        engine()->openProject(*project, working, &handler);
    }
    EXPECT_EQ(opening.steps(), size_t(LumekAppEngine::OpenStepCount));
    EXPECT_EQ(LumekAppEngine::OpenStepCount, 32);
    EXPECT_TRUE(onProjectPage());
    EXPECT_TRUE(engine()->runtimeRunning());
    engine()->closeProject(nullptr);

    // A step that throws after the runtime started: the open stops it again
    // and passes the exception on; the next open starts it afresh.
    for (uint64_t failingStep : {3u, 10u, 31u}) {
        ProgressRecord failing;
        // With 3 the reports 1 and 2 pass, and the report of 3 throws from inside openProject. The
        // other two values fail in the middle and just before the end of the 32 steps, when more
        // has been started that must be taken down again.
        failing.throwAt = failingStep;
        // Made anew for each failing step together with its record, so nothing from the attempt
        // before is carried over.
        ProgressHandler handler(&ProgressRecord::report, nullptr, &failing);
        EXPECT_THROW(engine()->openProject(*project, working, &handler), std::runtime_error) << failingStep;
        EXPECT_FALSE(engine()->runtimeRunning()) << failingStep;
        EXPECT_EQ(IoModulesAPI::runtime(), nullptr) << failingStep;
        // The same pass runs three times on the same project object, so a failed open must also
        // leave the engine fit for the next attempt.
        EXPECT_TRUE(onLandingPage()) << failingStep;
    }
    // A null handler opens without reports. The success after three failures shows that nothing
    // they left behind blocks a new start. The project stays open and TearDown closes it.
    engine()->openProject(*project, working, nullptr);
    EXPECT_TRUE(engine()->runtimeRunning());
    EXPECT_NE(IoModulesAPI::runtime(), nullptr);
}

TEST_F(ProjectLife, TenOpensAndClosesWithTheRealThreads)
{
    const QString path = savedProject(QStringLiteral("ten.kmproj"));
    for (int round = 0; round < 10; ++round) {
        // The ASSERTs in the loop end the test at the first round that fails, as the rounds after
        // it would start from a wrong state.
        ASSERT_TRUE(app.openProjectFile(path)) << round;
        ASSERT_NE(IoModulesAPI::runtime(), nullptr) << round;
        EXPECT_TRUE(IoModulesAPI::thread().isRunning()) << round;
        // Gives the work that the open has queued a turn before the close, so the project is
        // closed from a running state.
        QCoreApplication::processEvents();
        ASSERT_TRUE(app.closeProject()) << round;
        EXPECT_EQ(IoModulesAPI::runtime(), nullptr) << round;
        EXPECT_FALSE(engine()->runtimeRunning()) << round;
    }
}

TEST_F(ProjectLife, TheFirstProjectWalkthroughStartsOnceForANeverSavedProject)
{
    VersionedSettings &settings = *engine()->versionedSettings();
    const QString key = LumekAppEngine::walkthroughSeenKey(LumekAppEngine::firstProjectWalkthrough());
    // The literal pins the stored key. The mark is looked up under this name in the settings, so
    // with another name the walkthrough would count as unseen and show again for users who have
    // had it.
    EXPECT_EQ(key, "Walkthrough/{9d1f2a2d-f578-429b-8c94-90e72396dbf6}/Seen");
    // Must come before the key is removed: it makes a new project of its own, which can start the
    // walkthrough and mark it as seen.
    const QString saved = savedProject(QStringLiteral("walk.kmproj"));
    settings.remove(key, true);
    // The tour shows the panels; later tests find them as they were.
    LumekPreferences *preferences = engine()->preferences();
    // Id and value pairs of the three panel preferences, put back at the end of the test.
    std::vector<std::pair<unsigned, QVariant>> panels;
    for (unsigned id : {LumekPreferences::BrowserVisible, LumekPreferences::PropertiesVisible,
                        LumekPreferences::ToolsVisible})
        panels.emplace_back(id, preferences->value(id));

    // Opens a project through the given function, closes it again and returns how often the
    // walkthrough was started in between. The log is installed just around the open and one pass
    // of the event loop, so starts from elsewhere aren't counted.
    auto starts = [&](const std::function<bool()> &open) {
        QStringList log;
        EngineLog::install(&log);
        EXPECT_TRUE(open());
        // Comes before the log is taken out, so a start that waits for the event loop is counted
        // too.
        QCoreApplication::processEvents();
        // The log is a local list, so the engine must let go of its pointer before the lambda
        // returns.
        EngineLog::install(nullptr);
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        // count() compares whole entries, so a log line with any text beyond this one wouldn't be
        // counted.
        return int(log.count(QStringLiteral("WalkthroughExecutor::start {9d1f2a2d-f578-429b-8c94-90e72396dbf6}")));
    };
    // A saved project has provenance: no walkthrough.
    EXPECT_EQ(starts([&] { return app.openProjectFile(saved); }), 0);
    // Opening the saved project must not set the mark either, or the new project that follows
    // would get no walkthrough.
    EXPECT_FALSE(settings.value(key, false).toBool());
    EXPECT_EQ(starts([&] { return app.newProject(); }), 1);
    EXPECT_TRUE(settings.value(key, false).toBool());
    EXPECT_EQ(starts([&] { return app.newProject(); }), 0) << "seen once";
    // Ends any sequence first, so that finishing it can't change the panels after their old values
    // are back.
    engine()->walkthroughExecutor()->finish();
    for (const auto &[id, value] : panels)
        preferences->setValue(id, value);
}

TEST_F(ProjectLife, BadFilesLeaveTheLandingPageAndTheFileAlone)
{
    const QString good = savedProject(QStringLiteral("good.kmproj"));
    const QByteArray goodBytes = readFile(good);
    // Makes sure that there is content behind the header. The header-only case and the flipped
    // bytes below depend on it.
    ASSERT_GT(goodBytes.size(), ProjectFileHeader::CurrentLength);

    // A newer format: the database saved by a later version of the program.
    ASSERT_TRUE(app.openProjectFile(good));
    const QString newer = inFolder(QStringLiteral("newer.kmproj"));
    {
        VastelOrbiskProject *project = opened();
        ASSERT_NE(project, nullptr);
        // Written aside, then put in place of the working folder's database.
        const QString aside = inFolder(QStringLiteral("newer_database"));
        const QString database = project->folderPath() + QLatin1Char('/') + DatabaseFolderName;
        // Just the stream version is raised, by one. The project's own saveToFile then writes the
        // file around this database, so the refusal has to come from the database and not from a
        // damaged file. That is why this case expects a title of its own.
        Archive::saveDatabaseAs(aside, CurrentStreamVersion + 1, 0, 0, nullptr, uint32_t(project->dbId()));
        // The old folder has to go first, because a rename onto an existing folder fails.
        ASSERT_TRUE(QDir(database).removeRecursively());
        ASSERT_TRUE(QDir().rename(aside, database));
        ASSERT_TRUE(project->saveToFile(newer, nullptr)) << project->lastError().toStdString();
    }
    ASSERT_TRUE(app.closeProject());
    QByteArray otherEdition = goodBytes;
    // Byte 28 of the header holds the edition, which the save test compares with the flavour's.
    // Adding one gives an edition other than the one that wrote the file, with all the other bytes
    // left as they were.
    otherEdition[28] = char(otherEdition.at(28) + 1);

    // Empty bytes mean that the loop writes nothing and uses what is already at that path: the
    // newer file, the empty file and the folder are all made beforehand.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *title;
    };
    QByteArray flipped = goodBytes;
    // Changes one byte 40 places behind the header, one in the middle and one 12 bytes before the
    // end. XOR with a value other than zero always changes the byte, and the header stays intact,
    // so the damage lies in the content.
    for (int at : {ProjectFileHeader::CurrentLength + 40, int(goodBytes.size() / 2), int(goodBytes.size() - 12)})
        flipped[at] = char(flipped.at(at) ^ 0x5a);
    writeFile(inFolder(QStringLiteral("empty.kmproj")), QByteArray());
    ASSERT_TRUE(QDir().mkpath(inFolder(QStringLiteral("folder.kmproj"))));
    const Case cases[] = {
        {"truncated.kmproj", goodBytes.left(goodBytes.size() / 2), "Open project"},
        {"notes.kmproj", "some notes, not a project at all", "Open project"},
        {"edition.kmproj", otherEdition, "Open project"},
        {"newer.kmproj", QByteArray(), "Cannot open the project"},
        {"header.kmproj", goodBytes.left(ProjectFileHeader::CurrentLength), "Open project"},
        {"flipped.kmproj", flipped, "Open project"},
        {"empty.kmproj", QByteArray(), "Open project"},
        {"folder.kmproj", QByteArray(), "Open project"},
    };
    // Taken after the good project was saved and opened, so any difference afterwards comes from
    // the bad files alone.
    const QStringList recentBefore = app.recentFiles()->files();
    for (const Case &c : cases) {
        const QString path = inFolder(QString::fromLatin1(c.name));
        if (!c.bytes.isEmpty())
            writeFile(path, c.bytes);
        // Read after the case's bytes are written and before the open, so the later comparison
        // shows whether the failed open touched the file.
        const QByteArray before = readFile(path);
        ModalScript script;
        script.click(QStringLiteral("OK"));
        EXPECT_FALSE(app.openProjectFile(path)) << c.name;
        // One message for each bad file, neither silence nor a second dialog. It is an ASSERT
        // because the entry is read next.
        ASSERT_EQ(script.seen.size(), 1u) << c.name;
        EXPECT_EQ(script.seen[0].title, QString::fromLatin1(c.title)) << c.name;
        EXPECT_FALSE(script.seen[0].informative.isEmpty()) << c.name << ": the reason is shown";
        EXPECT_TRUE(onLandingPage()) << c.name;
        EXPECT_EQ(gui()->windowTitle(), "Orbisk") << c.name;
        EXPECT_FALSE(engine()->runtimeRunning()) << c.name;
        // Either having no project or having one with a negative database id counts as closed.
        EXPECT_TRUE(!app.project() || app.project()->dbId() < 0) << c.name;
        EXPECT_EQ(readFile(path), before) << c.name;
    }
    EXPECT_EQ(app.recentFiles()->files(), recentBefore) << "files that never opened are not remembered";

    // Another instance holds the project's working folder: declining to
    // break its lock ends the open quietly.
    ASSERT_TRUE(app.openProjectFile(good));
    // The path of the lock can be learned only while the project is open. It is closed again
    // before the holder takes the lock, and the next open is expected to use the same working
    // folder.
    const QString lock = opened()->folderPath() + QStringLiteral("/.lock");
    ASSERT_TRUE(app.closeProject());
    TestSupport::LockHolder holder(lock);
    // If the holder didn't get the lock, the open below would succeed and the rest would test
    // nothing.
    ASSERT_TRUE(holder.locked());
    ModalScript script;
    script.click(QStringLiteral("Cancel"));
    EXPECT_FALSE(app.openProjectFile(good));
    // A single dialog: after Cancel there must be no further message that the open failed.
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].title, "Project is locked");
    EXPECT_TRUE(script.missed.isEmpty());
    EXPECT_TRUE(onLandingPage());
    EXPECT_FALSE(engine()->runtimeRunning());
    EXPECT_EQ(readFile(good), goodBytes);
}

TEST_F(ProjectLife, SaveAndSaveAsNewKeepTheRuntimeAndFollowTheNewFile)
{
    const QString path = savedProject(QStringLiteral("first.kmproj"));
    ASSERT_TRUE(app.openProjectFile(path));
    const QString firstFolder = app.projectFolderPath();
    app.setProjectModified(true);
    // No script is needed here, because the project already has a file and Save writes to it
    // without asking.
    ASSERT_TRUE(app.saveProject());
    EXPECT_FALSE(gui()->isWindowModified());
    const QByteArray header = readFile(path).left(ProjectFileHeader::CurrentLength);
    EXPECT_EQ(header.left(4), "Wrel");
    // Byte 27 holds the kind of file. The controller copy has another value in the same place, see
    // its own test.
    EXPECT_EQ(int(header.at(27)), int(VastelOrbiskProject::ProjectKind));
    // Goes through quint8 because char may be signed: an edition of 200 would otherwise read as
    // -56 and never match.
    EXPECT_EQ(int(quint8(header.at(28))), int(app.flavour()->edition()));

    const QString copy = inFolder(QStringLiteral("copy.kmproj"));
    {
        ModalScript script;
        script.pick(copy);
        app.saveProjectAsNew();
        EXPECT_TRUE(script.finished());
    }
    // After saving as new the application works on the copy: the path, the working folder and the
    // title all change, while the page and the runtime stay up.
    EXPECT_EQ(app.projectPath(), copy);
    EXPECT_NE(app.projectFolderPath(), firstFolder);
    EXPECT_EQ(gui()->windowTitle(), "copy.kmproj[*] - Orbisk");
    EXPECT_TRUE(onProjectPage());
    EXPECT_TRUE(engine()->runtimeRunning());
    EXPECT_EQ(readFile(copy).left(4), "Wrel");
}

TEST_F(ProjectLife, ClosingTheWindowAsksAboutAModifiedProject)
{
    const QString path = savedProject(QStringLiteral("window.kmproj"));
    ASSERT_TRUE(app.openProjectFile(path));
    app.setProjectModified(true);
    {
        ModalScript script;
        script.click(QStringLiteral("Cancel"));
        // QWidget::close() returns false when the window refuses its close event, which is how
        // Cancel shows here.
        EXPECT_FALSE(gui()->close());
        EXPECT_TRUE(gui()->isVisible());
        EXPECT_TRUE(onProjectPage());
    }
    {
        ModalScript script;
        script.click(QStringLiteral("Discard"));
        EXPECT_TRUE(gui()->close());
        EXPECT_EQ(script.seen.size(), 1u);
    }
    EXPECT_FALSE(gui()->isVisible());
    EXPECT_TRUE(onLandingPage());
    EXPECT_TRUE(!app.project() || app.project()->dbId() < 0);
    // The window is shared by all the tests of the process, so it is shown again for the ones that
    // follow.
    gui()->show();
}

TEST_F(ProjectLife, TheControllerCopyHasItsHeaderAndAFailedWriteIsReported)
{
    // Cases for the proposed name. The folder and the last ".kmproj" are dropped and
    // ".upload.kmproj" is added, so "/x/a.b.kmproj" keeps its inner dot and gives
    // "a.b.upload.kmproj". A name without a suffix is kept whole, and an empty one stays empty.
    struct Name
    {
        const char *project;
        const char *proposal;
    };
    for (const Name &name : {Name{"/x/a.b.kmproj", "a.b.upload.kmproj"}, Name{"/x/show.kmproj", "show.upload.kmproj"},
                             Name{"plain", "plain.upload.kmproj"}, Name{"", ""}})
        EXPECT_EQ(LumekApp::controllerCopyName(QString::fromLatin1(name.project)), QString::fromLatin1(name.proposal));

    const QString path = savedProject(QStringLiteral("site.kmproj"));
    ASSERT_TRUE(app.openProjectFile(path));
    const QString copy = inFolder(QStringLiteral("site.upload.kmproj"));
    {
        ModalScript script;
        script.pick(copy);
        app.saveProjectForController();
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, "Choose a file to save the project to");
        EXPECT_TRUE(script.seen[0].selectedFile.endsWith("site.upload.kmproj")) << script.seen[0].selectedFile.toStdString();
    }
    const QByteArray bytes = readFile(copy);
    ASSERT_GT(bytes.size(), ProjectFileHeader::CurrentLength);
    EXPECT_EQ(bytes.left(4), "Wrel");
    // The UUID takes the 16 bytes from 6 to 21, so the flags start at byte 22.
    EXPECT_EQ(int(bytes.at(22)), 4) << "the flags after the UUID";
    EXPECT_EQ(int(bytes.at(27)), 2);
    EXPECT_EQ(int(quint8(bytes.at(28))), int(app.flavour()->edition()));
    // The UUID is stored as its 16 raw bytes, in the order that fromRfc4122 reads.
    EXPECT_EQ(QUuid::fromRfc4122(bytes.mid(6, 16)), Archive::databaseUuid(0));

    // The target's folder goes away once the name is chosen: the user hears
    // of it, and the file that was there stays as it was.
    const QString out = inFolder(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    // An older copy under the chosen name, to show afterwards that the failed write didn't damage
    // it.
    writeFile(out + QStringLiteral("/site.upload.kmproj"), "the copy from before");
    {
        ModalScript script;
        script
            .then([&](QWidget *widget) {
                auto *dialog = qobject_cast<QFileDialog *>(widget);
                ASSERT_NE(dialog, nullptr);
                dialog->selectFile(out + QStringLiteral("/site.upload.kmproj"));
                // accept() is protected in QFileDialog and public in QDialog. The function is
                // virtual, so the call through the base class still runs the file dialog's own
                // version.
                static_cast<QDialog *>(dialog)->accept();
                // Must follow accept(), because the dialog needs the folder to exist when it takes
                // the name. Renaming it now lets the write that comes next fail. An ASSERT in here
                // leaves just this lambda, so script.finished() and the checks below still run.
                ASSERT_TRUE(QDir().rename(out, inFolder(QStringLiteral("gone"))));
            })
            .click(QStringLiteral("OK"));
        app.saveProjectForController();
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, "Failed to save project");
        EXPECT_EQ(script.seen[0].text, "There was an error when saving the project.");
        EXPECT_FALSE(script.seen[0].informative.isEmpty());
    }
    // The folder was renamed and not deleted, so the older copy is looked for in its new place.
    EXPECT_EQ(readFile(inFolder(QStringLiteral("gone/site.upload.kmproj"))), "the copy from before");
    // The failed save must not create the missing folder again either.
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_TRUE(onProjectPage());
}

TEST_F(ProjectLife, EveryProjectGetsItsThreeObjectsAndAnotherClassThereFails)
{
    LumekApp &shell = app;
    // Prepares a fresh database, with an optional action that runs first in the same transaction.
    // Returns the database and whether the preparation went through. The database exists in both
    // cases, and the caller deletes it.
    auto prepared = [&](const std::function<void(uint32_t)> &before) {
        const uint32_t db = shell.createDatabase();
        bool ok = true;
        try {
            Archive::EditTransaction edit(db);
            if (before)
                before(db);
            shell.prepareDatabase(db);
            // Skipped when prepareDatabase throws: the transaction then goes out of scope without
            // a commit.
            edit.commit();
        } catch (const Archive::archive_exception &) {
            ok = false;
        }
        return std::make_pair(db, ok);
    };
    // The empty braces make an empty function, so nothing is placed before the preparation.
    const auto [db, ok] = prepared({});
    ASSERT_TRUE(ok);
    // The cast gives null both for a missing object and for one of another class, so one check
    // covers the two.
    EXPECT_TRUE(dynamic_cast<const IntegrationPropertyLibrary *>(
        Archive::getObject(IntegrationPropertyLibrary::ARRAY_ID, IntegrationPropertyLibrary::OBJECT_ID, db).get()));
    // The literals pin the places of these objects. Projects that are already saved hold them
    // under these numbers, so a changed constant would no longer find them.
    EXPECT_EQ(IntegrationPropertyLibrary::ARRAY_ID, 37u);
    EXPECT_EQ(IntegrationPropertyLibrary::OBJECT_ID, 33u);
    EXPECT_TRUE(dynamic_cast<const ProjectCloudConnection *>(
        Archive::getObject(ProjectCloudConnection::ARRAY_ID, ProjectCloudConnection::OBJECT_ID, db).get()));
    EXPECT_EQ(ProjectCloudConnection::OBJECT_ID, 34u);
    const Archive::ObjectPtr<Archive::ObjectBase> ethernet = Archive::getObject(0, SimpleEthernetApiSettings::OBJECT_ID, db);
    ASSERT_TRUE(ethernet.isValid());
    EXPECT_EQ(SimpleEthernetApiSettings::OBJECT_ID, 19u);
    EXPECT_EQ(ethernet->typeCode(), 553u);
    Archive::deleteDatabase(db);

    const auto [taken, takenOk] = prepared([](uint32_t target) {
        Archive::ObjectPtr<Archive::ObjectBase> other(new ProjectCloudConnection, 0, 0);
        // A variable and not the constant itself, since addObject also writes the id back to its
        // caller, as the browser test uses it. A valid id asks for exactly that place.
        Archive::ObjectId place = IntegrationPropertyLibrary::OBJECT_ID;
        Archive::addObject(IntegrationPropertyLibrary::ARRAY_ID, place, other, target);
    });
    EXPECT_FALSE(takenOk) << "another class at 37/33 fails the preparation";
    Archive::deleteDatabase(taken);
}

TEST_F(ProjectLife, ProjectSimulationDrivesTheRunningPlaybackEngine)
{
    const QString path = savedProject(QStringLiteral("simulated.kmproj"));
    ASSERT_TRUE(app.openProjectFile(path));
    ASSERT_TRUE(PlaybackEngine::instance().isRunning());
    SimulationController *simulation = engine()->simulationController();
    ASSERT_TRUE(simulation->isProjectSimulatorCurrent());
    SimulatorActions &actions = simulation->actions();
    ASSERT_TRUE(actions.action(SimulatorActions::Play)->isEnabled());

    // Play waits for the engine's frames and leaves its clock running.
    simulation->simulatedTime()->setRate(60);
    actions.action(SimulatorActions::Play)->trigger();
    EXPECT_EQ(simulation->stateMachine().state(), SimulatorState::Playing);
    EXPECT_FALSE(PlaybackEngine::instance().isSuspended());
    QCoreApplication::processEvents();

    // Forward at rate 60 moves the engine 600 s on, the clock 10 minutes.
    const int64_t before = PlaybackAPI::currentTime();
    const QDateTime shown = simulation->simulatedTime()->dateTime();
    actions.action(SimulatorActions::Forward)->trigger();
    EXPECT_GE(PlaybackAPI::currentTime() - before, 60000);
    EXPECT_GE(shown.secsTo(simulation->simulatedTime()->dateTime()), 600);

    actions.action(SimulatorActions::Pause)->trigger();
    EXPECT_EQ(simulation->stateMachine().state(), SimulatorState::Paused);
    // Without the sync the next check could look at the engine before it has taken the command.
    PlaybackAPI::sync(); // the pause is posted, not waited for
    EXPECT_TRUE(PlaybackEngine::instance().isPaused());

    // Stop halts the engine clock; waiting calls then return at once.
    actions.action(SimulatorActions::Stop)->trigger();
    EXPECT_EQ(simulation->stateMachine().state(), SimulatorState::Stopped);
    EXPECT_TRUE(PlaybackEngine::instance().isSuspended());
    // Must return even though the engine's clock has stopped. If it waited for a frame, the test
    // would hang here.
    PlaybackAPI::sync();
    QCoreApplication::processEvents();
    // The controller belongs to the shared engine, so its rate is put back for later tests.
    simulation->simulatedTime()->setRate(1);
}

// Ten simulated minutes at the fastest rate: a clock command per simulated
// minute must not pile up in front of the engine.
TEST_F(ProjectLife, TheFastestSimulationKeepsTheEngineQueueBounded)
{
    const QString path = savedProject(QStringLiteral("fast.kmproj"));
    ASSERT_TRUE(app.openProjectFile(path));
    ASSERT_TRUE(PlaybackEngine::instance().isRunning());
    SimulationController *simulation = engine()->simulationController();
    SimulatorActions &actions = simulation->actions();
    simulation->simulatedTime()->setRate(3600);
    actions.action(SimulatorActions::Play)->trigger();
    const QDateTime start = simulation->simulatedTime()->dateTime();
    // The largest queue length seen so far, sampled after each short pass of the event loop.
    size_t deepest = 0;
    QDeadlineTimer deadline(20000);
    // Ends after 600 simulated seconds or 20 real ones, whichever comes first. The check after the
    // loop tells the two apart, so a clock that stands still fails there and doesn't pass with an
    // empty queue.
    while (start.secsTo(simulation->simulatedTime()->dateTime()) < 600 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        deepest = std::max(deepest, PlaybackEngine::instance().queuedCommandCount());
    }
    EXPECT_GE(start.secsTo(simulation->simulatedTime()->dateTime()), 600) << "the clock ran ten minutes on";
    EXPECT_LE(deepest, 16u) << "commands are taken as fast as the clock posts them";
    actions.action(SimulatorActions::Stop)->trigger();
    PlaybackAPI::sync();
    QCoreApplication::processEvents();
    // Puts the rate of the shared controller back, after Stop and the last events.
    simulation->simulatedTime()->setRate(1);
}

// The browser of an open project lists the real fixtures, sorted by the
// rank of their spaces and by number within a space, and follows the commits.
TEST_F(ProjectLife, TheBrowserListsTheProjectsFixtures)
{
    ASSERT_TRUE(app.newProject());
    const uint32_t db = uint32_t(app.project()->dbId());
    std::vector<Archive::ObjectId> fixtures;
    {
        Archive::EditTransaction edit(db);
        // The returned ids are used by position below: entry 1 is "Spot" and entry 2 is "Wash
        // right".
        fixtures = ShellTest::addBrowserFixtures(db);
        edit.commit();
    }
    // The model follows the commit through the event loop, so its rows are read after a pass.
    QCoreApplication::processEvents();
    auto *list = gui()->browser()->findChild<QListView *>(QStringLiteral("fixtureList"));
    ASSERT_TRUE(list);
    QAbstractItemModel *rows = list->model();
    // Reads the rows anew at each call, so the same helper serves before and after a change.
    auto texts = [rows] {
        QStringList found;
        for (int row = 0; row < rows->rowCount(); ++row)
            found << rows->index(row, 0).data().toString();
        return found;
    };
    // The project space ranks first, so its fixtures lead.
    EXPECT_EQ(texts(), (QStringList{"Wash right", "Wash left", "Spot", "Strip"}));
    // Role 257 gives the fixture's id. Row 2 is "Spot", the first row after the two fixtures of
    // the project space.
    EXPECT_EQ(rows->index(2, 0).data(257).toUInt(), fixtures[1]);

    // The plan's hover tracker reaches the rows, and their views hear of it.
    QSignalSpy repaints(rows, &QAbstractItemModel::dataChanged);
    engine()->itemUnderMouse()->setFixture(fixtures[1]);
    EXPECT_GE(repaints.count(), 1);
    // Role 261 tells whether the row's fixture is under the mouse. The row before it is checked as
    // well, so marking the whole list would fail.
    EXPECT_TRUE(rows->index(2, 0).data(261).toBool());
    EXPECT_FALSE(rows->index(1, 0).data(261).toBool());
    engine()->itemUnderMouse()->clear();
    EXPECT_FALSE(rows->index(2, 0).data(261).toBool());

    // The ranks and colours are the space display data's, and follow it: a
    // space numbered before the hall takes the hall's rank, and a new hall
    // colour reaches its rows.
    const SpaceMetaData *spaces = engine()->spaceMetaData();
    const Archive::ObjectId hall = UsageTracker::spaceOfFixture(fixtures[1], db);
    ASSERT_NE(hall, Archive::ObjectId(0));
    EXPECT_EQ(spaces->order(hall), 1);
    // Role 259 gives the rank of the row's space: 0 for the project space with rows 0 and 1, and 1
    // for the hall with rows 2 and 3.
    EXPECT_EQ(rows->index(0, 0).data(259).toUInt(), 0u);
    EXPECT_EQ(rows->index(2, 0).data(259).toUInt(), 1u);
    // The hover changes above have already been recorded, so they are dropped before the signals
    // of the new ranks are looked for.
    repaints.clear();
    {
        Archive::EditTransaction edit(db);
        auto *annex = new Space;
        annex->id = UserObjectId(1, QStringLiteral("Annex"));
        annex->location.spaceId = 0;
        annex->outline = {QPointF(600, 0), QPointF(900, 0), QPointF(900, 300), QPointF(600, 300)};
        // The invalid id leaves the choice to addObject, which writes the new id into this
        // variable. The next statement looks the space up by it.
        Archive::ObjectId id = Archive::INVALID_OBJECT;
        Archive::ObjectPtr<Archive::ObjectBase> handle(annex, 0, 0);
        Archive::addObject(Space::ARRAY_ID, id, handle, db);
        // Tells the usage tracker about the space inside the same transaction, before the commit.
        UsageTracker::addSpace(*Archive::getLatestObject<Space>(id, db), db);
        edit.commit();
    }
    QCoreApplication::processEvents();
    // The annex has number 1 and goes in front of the hall, so the order is now project space 0,
    // annex 1, hall 2.
    EXPECT_EQ(spaces->order(hall), 2);
    EXPECT_EQ(rows->index(2, 0).data(259).toUInt(), 2u);
    EXPECT_EQ(rows->index(3, 0).data(259).toUInt(), 2u);
    // The third argument of dataChanged is the list of changed roles. Role 259 has to be named in
    // it: an empty list, which Qt reads as every role, wouldn't count here.
    const bool rankSignalled = std::any_of(repaints.begin(), repaints.end(), [](const QList<QVariant> &signal) {
        return signal.at(2).value<QVector<int>>().contains(259);
    });
    EXPECT_TRUE(rankSignalled) << "the rows hear of the new ranks";
    // The order of the rows stays the same, because the annex has no fixtures and the hall still
    // comes after the project space.
    EXPECT_EQ(texts(), (QStringList{"Wash right", "Wash left", "Spot", "Strip"}));
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<Space>(hall, db)->colour = 0xFF20A040u;
        edit.commit();
    }
    QCoreApplication::processEvents();
    // Role 258 gives the colour as the style resolves it and not as it is stored, so the expected
    // value goes through the same function. The display data must agree with it.
    EXPECT_EQ(rows->index(2, 0).data(258).value<QColor>(), LumekStyle::resolveColour(QColor::fromRgba(0xFF20A040u)));
    EXPECT_EQ(rows->index(2, 0).data(258).value<QColor>(), spaces->colour(hall));

    // Selecting a row selects the fixture in the manager.
    list->selectionModel()->select(rows->index(0, 0), QItemSelectionModel::ClearAndSelect);
    // Row 0 is "Wash right", so the third added fixture must be the one selected.
    EXPECT_TRUE(engine()->selectionManager()->isSelected(2, fixtures[2]));
    // A fixed size keeps the screenshot independent of how the window was laid out before.
    gui()->browser()->resize(260, 700);
    const QString shots = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots");
    QDir().mkpath(shots);
    EXPECT_TRUE(gui()->browser()->grab().save(shots + QStringLiteral("/orbisk_browser_fixtures.png")));
    app.setProjectModified(false);
}

namespace {

// The same constant goes to inChild and to runOnServer, so that the test can tell its second run
// from the first.
const char MediaReopenMarker[] = "TIRNEL_MEDIA_REOPEN_UNDER_X";

// A left click at a point of a widget, from outside the process.
void xClick(QWidget *widget, const QPoint &at)
{
    // xdotool works in screen coordinates, so the widget's point is mapped first. The window
    // therefore has to be on the screen and must not be covered at that point.
    const QPoint global = widget->mapToGlobal(at);
    // Blocks until xdotool has finished. The short sleep between the move and the click lets the
    // pointer arrive first.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                                  QString::number(global.y()), QStringLiteral("sleep"),
                                                  QStringLiteral("0.1"), QStringLiteral("click"), QStringLiteral("1")});
    // The event loop didn't run while xdotool was working, so the click is delivered to the
    // widgets during this wait.
    QTest::qWait(300);
}

// Returns the asked fields of the file's first video stream as one line, such as "1920,1080". When
// ffprobe can't start or reports an error without output the result is empty, and the caller's
// comparison fails.
QString probeField(const QString &file, const QString &entries)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                            QStringLiteral("v:0"), QStringLiteral("-show_entries"), entries,
                                            QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    probe.waitForFinished(30000);
    return QString::fromLatin1(probe.readAllStandardOutput()).trimmed();
}

} // namespace

// A person's media page before and after a reopen, on a real X server: the
// first-project tour is closed with its own button, a clip is imported, the
// media page is reached with the browser's page button and the clip's card;
// after the project is saved, closed and opened again the page shows the same
// metadata from "media_images" with no decode job and the cache files as
// they were.
TEST_F(ProjectLife, TheMediaPageShowsTheCachedMetaDataAfterAReopen)
{
    // The test runs twice. The outer run starts this same test on an X server of its own and
    // judges the output; the code below this block is reached in the child only.
    if (!RealXDrag::inChild(MediaReopenMarker)) {
        const QString missing = RealXDrag::missingPrograms();
        if (!missing.isEmpty())
            GTEST_SKIP() << "the media page under X needs " << missing.toStdString();
        // The name has to match the test's own, so renaming the test means changing it here too.
        const QString output = RealXDrag::runOnServer(
            QStringLiteral("ProjectLife.TheMediaPageShowsTheCachedMetaDataAfterAReopen"), MediaReopenMarker,
            QStringLiteral("1600x900x24"));
        // An empty output stands for a child that didn't finish, and the prefix below for one that
        // ran and failed.
        EXPECT_FALSE(output.isEmpty()) << "the child did not finish";
        EXPECT_FALSE(output.startsWith(QStringLiteral("FAILED"))) << output.toStdString();
        return;
    }
    const QString clip = inFolder(QStringLiteral("sunrise.mp4"));
    // Makes three seconds of test picture and tone, so the test needs no media file of its own.
    // The size is set here, so the value that the page must show is known.
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                 QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=1920x1080:rate=25"),
                                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("sine=frequency=440"), QStringLiteral("-t"), QStringLiteral("3"),
                                 QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                                 clip}),
              0);
    // ffprobe separates the two numbers with a comma. The page shows them with an "x", so
    // "1920,1080" is turned into "1920x1080" for the comparison.
    const QString probedSize = probeField(clip, QStringLiteral("stream=width,height")).replace(QLatin1Char(','), QLatin1Char('x'));
    ASSERT_EQ(probedSize, QStringLiteral("1920x1080"));

    LumekPreferences *preferences = engine()->preferences();
    const QVariant browserShown = preferences->value(LumekPreferences::BrowserVisible);
    const QVariant propertiesShown = preferences->value(LumekPreferences::PropertiesVisible);
    preferences->setValue(LumekPreferences::BrowserVisible, true);
    preferences->setValue(LumekPreferences::PropertiesVisible, true);
    MediaMetaDataProvider *provider = engine()->mediaMetaDataProvider();
    // Atomic, so that the count stays right if the gate is called from another thread than the one
    // reading it.
    std::atomic<int> jobs{0};
    provider->setJobGate([&](Archive::ObjectId) { ++jobs; });
    LumekGui *window = gui();
    window->showNormal();
    // Puts the window in the corner of the 1600x900 screen, so that the points to be clicked lie
    // on it.
    window->move(0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 10000));

    // What the media page shows of the clip, reached as a person reaches it.
    auto shownMetaData = [&](const char *shot) {
        // Clicks through to the clip's card and returns the five values of its properties page, or
        // an empty list when the button or the card isn't there. The callers' comparisons then
        // fail instead of the clicks going astray.
        Browser *browser = window->browser();
        QWidget *pageButton = browser->pageToolBar()->widgetForAction(browser->pageAction(Browser::MediaPage));
        EXPECT_NE(pageButton, nullptr);
        EXPECT_TRUE(pageButton && pageButton->isVisible()) << "the media page's button";
        if (!pageButton || !pageButton->isVisible())
            return QStringList();
        xClick(pageButton, pageButton->rect().center());
        QListView *list = browser->list(Browser::MediaClipList);
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(list->model()->rowCount(), 1);
        if (!list->isVisible() || list->model()->rowCount() != 1)
            return QStringList();
        // Without this the clip could still be selected from before, and the click would change no
        // selection.
        list->clearSelection();
        xClick(list->viewport(), list->visualRect(list->model()->index(0, 0)).center());
        MediaClipPropertiesWidget *page = window->findChild<MediaClipPropertiesWidget *>();
        QStringList values;
        // Up to 300 turns of 100 ms, so about 30 seconds, because the metadata may arrive later
        // than the page. The labels are read from scratch in each turn.
        for (int turn = 0; turn < 300; ++turn) {
            values.clear();
            if (page && page->isVisible())
                for (int row = 0; row < 5; ++row)
                    values << page->valueLabel(row)->text();
            // Row 1 holds the picture size and serves as the sign that the metadata has arrived.
            // value(1) gives an empty string while the page isn't visible, so the loop goes on
            // without an index error.
            if (values.value(1) == probedSize)
                break;
            QTest::qWait(100);
        }
        QTest::qWait(200);
        // Window 0 means the whole screen, so the picture also shows anything that covers the
        // window.
        QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots/") +
                                                            QLatin1String(shot));
        return values;
    };

    // The first project of a new user: the tour shows; its Close button ends it.
    engine()->versionedSettings()->remove(LumekAppEngine::walkthroughSeenKey(LumekAppEngine::firstProjectWalkthrough()),
                                          true);
    ASSERT_TRUE(app.newProject());
    QTest::qWait(300);
    ASSERT_NE(engine()->walkthroughExecutor()->sequence(), nullptr) << "the first project's tour";
    WalkthroughToolTip *tip = window->walkthroughOverlay()->toolTip();
    xClick(tip, tip->closeRect().center().toPoint());
    EXPECT_EQ(engine()->walkthroughExecutor()->sequence(), nullptr) << "closed by its button";

    // The media feature switched on for the project, as its features page does.
    {
        const uint32_t db = uint32_t(app.project()->dbId());
        Archive::EditTransaction transaction(db);
        Archive::ObjectPtr<GuiFeatures> features(Archive::editObject(0, GuiFeatures::OBJECT_ID, db));
        ASSERT_TRUE(features);
        features->setFeature(int(Browser::MediaFeature), GuiFeatures::Enabled);
        // A copy, because it is used after the commit, when the editable object should no longer
        // be relied on.
        const GuiFeatures record = *features;
        transaction.commit();
        // Comes after the commit, so the manager works out the features when the database already
        // holds the change.
        engine()->guiFeaturesManager()->recompute(record);
    }
    ASSERT_TRUE(engine()->undoManager()->push(std::make_unique<ImportMediaClipCommand>(engine(), QStringList{clip})));
    QTest::qWait(300);
    const QStringList first = shownMetaData("orbisk_media_page_first.png");
    // Must hold before single entries are read below, as the helper can return an empty list.
    ASSERT_EQ(first.size(), 5);
    EXPECT_EQ(first[1], probedSize);
    EXPECT_FALSE(first[0].isEmpty()) << "the format";
    // The count is read after the running jobs are done, so it doesn't depend on timing.
    provider->waitForJobs();
    EXPECT_GE(jobs.load(), 1) << "the first look decodes the clip";

    const QString path = inFolder(QStringLiteral("media.kmproj"));
    ModalScript script;
    script.pick(path);
    ASSERT_TRUE(app.saveProject());
    EXPECT_TRUE(script.finished());
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();

    // The saved file opened: its working folder is its own from now on.
    ASSERT_TRUE(app.openProjectFile(path));
    // Jobs may still run at this first open, as they aren't counted until the next one. It fills
    // the cache that the reopen is then measured against.
    EXPECT_EQ(shownMetaData("orbisk_media_page_opened.png"), first);
    provider->waitForJobs();
    const QString cache = app.project()->folderPath() + QStringLiteral("/media_images");
    const QStringList files = QDir(cache).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2) << files.join(QLatin1Char(' ')).toStdString();
    // The time and the content of each cache file, in the order of the sorted names, so that index
    // i means the same file here and in the comparison.
    std::vector<std::pair<QDateTime, QByteArray>> before;
    for (const QString &name : files)
        before.emplace_back(QFileInfo(cache + QLatin1Char('/') + name).lastModified(),
                            readFile(cache + QLatin1Char('/') + name));
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();

    // Set back after the close, so that decode jobs of the earlier opens aren't counted for the
    // reopen.
    jobs = 0;
    ASSERT_TRUE(app.openProjectFile(path));
    EXPECT_EQ(app.project()->folderPath() + QStringLiteral("/media_images"), cache) << "the same working folder";
    const QStringList again = shownMetaData("orbisk_media_page_reopened.png");
    // Zero jobs proves something only once a job that started late has had the chance to be
    // counted.
    provider->waitForJobs();
    EXPECT_EQ(again, first) << "the same metadata";
    EXPECT_EQ(jobs.load(), 0) << "nothing decoded after the reopen";
    // The same names in the same order, which the comparison by index below needs.
    ASSERT_EQ(QDir(cache).entryList(QDir::Files, QDir::Name), files);
    for (size_t i = 0; i < before.size(); ++i) {
        const QString file = cache + QLatin1Char('/') + files[int(i)];
        // The time is checked as well as the bytes, since a file written again with the same
        // content would pass the second check alone.
        EXPECT_EQ(QFileInfo(file).lastModified(), before[i].first) << files[int(i)].toStdString();
        EXPECT_EQ(readFile(file), before[i].second) << files[int(i)].toStdString();
    }

    // The gate refers to the local counter, so it is taken off before that goes out of scope.
    provider->setJobGate(nullptr);
    preferences->setValue(LumekPreferences::BrowserVisible, browserShown);
    preferences->setValue(LumekPreferences::PropertiesVisible, propertiesShown);
}
