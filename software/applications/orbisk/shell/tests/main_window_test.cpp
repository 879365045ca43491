// The main window offscreen: its menu and tool bars, Escape, the theme
// toggle, the panels that follow the preferences, its geometry and splitters;
// and the engine's small aids and event handlers that it relies on.
#include "shell_test_support.h"
#include "app_test_support.h"

#include "orbisk/appengine/edit_validators.h"
#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/plan/tests/event_counter.h"
#include "orbisk/appengine/splitter_geometry_manager.h"
#include "orbisk/shell/lumek_app.h"

#include <QGuiApplication>
#include <QScreen>
#include "orbisk/shell/browser.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/shell/widgets/lumek_plan_view.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/shell/widgets/state_tool_bar.h"
#include "orbisk/shell/widgets/walkthrough_overlay.h"

#include "orbisk/appengine/engine_plan_members.h"

#include "tarnix_widgets/plan_transform_controller.h"
#include "tarnix_widgets/plan_view.h"
#include "tarnix_widgets/popover_widget_action.h"

#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/node_watcher.h"

#include "network_test_support.h"

#include "lx_engine/playback/playback_events.h"
#include "lx_engine/playback/tag_engine.h"

#include "lx_objects/fixture.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/bitvector.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives the application's main window and engine from outside, through actions, key presses and
// direct calls to event handlers, and checks texts, settings and a call log. The tests work on one
// application reached through window() and engine(), so preferences, stored settings, zoom and an
// open project carry over from one test to the next. For that reason tests put back what they
// change, close the projects they open and detach the log they install. One test builds a second
// engine with its own window beside the shared one, to watch the project page being made.
LumekGui &window() { return *ShellTest::app().engine()->gui(); }
LumekAppEngine &engine() { return *ShellTest::app().engine(); }

// What a menu or tool bar shows, in order: "-" for a separator, the object
// name of a widget, otherwise the text with "(off)" for a disabled action.
QStringList shown(const QList<QAction *> &actions, const QWidget *holder = nullptr)
{
    QStringList entries;
    for (QAction *action : actions) {
        if (action->isSeparator()) {
            entries << QStringLiteral("-");
            continue;
        }
        QString text = action->text();
        if (auto *bar = qobject_cast<const QToolBar *>(holder)) {
            // A tool bar creates the widget behind an action itself, so only the bar can name it.
            // An action "Add..." on a button named painterToolButton is listed as
            // "painterToolButton:Add...", while a nameless widget whose action has no text falls
            // back to its class name. Without a holder, as for a menu, the cast gives null and the
            // plain text stays.
            QWidget *widget = bar->widgetForAction(action);
            if (widget && !widget->objectName().isEmpty())
                text = widget->objectName() + QLatin1Char(':') + text;
            else if (text.isEmpty() && widget)
                text = QString::fromLatin1(widget->metaObject()->className());
        }
        // The mark goes on last, so it also follows an object name or a class name, not only an
        // action's own text.
        entries << text + (action->isEnabled() ? QString() : QStringLiteral("(off)"));
    }
    return entries;
}

// Lists compared as one readable line.
std::string joined(const QStringList &list) { return list.join(QStringLiteral(" | ")).toStdString(); }

// Restores a preference at the end of a test.
class PreferenceScope
{
public:
    // The value is read here, so the scope must be constructed before the test's first change to
    // that preference. The destructor also runs when a failed ASSERT returns early, and it writes
    // through the shared engine's preferences, so the window follows the value back.
    explicit PreferenceScope(unsigned id) : m_id(id), m_value(engine().preferences()->value(id)) {}
    ~PreferenceScope() { engine().preferences()->setValue(m_id, m_value); }

private:
    unsigned m_id;
    QVariant m_value;
};

} // namespace

// Whole lists are compared, so an entry that is added, moved, renamed or changes its enabled state
// fails the test. The expected states are those of a window with no project open and the dark
// theme, which later tests must leave behind them if this one is to pass in any order.
TEST(MainWindow, TheMenuAndTheToolBarsHoldTheirEntriesInOrder)
{
    LumekGui &gui = window();
    EXPECT_EQ(LumekGui::mainWindow(), &gui);
    EXPECT_EQ(gui.windowTitle(), "Orbisk");
    ASSERT_NE(gui.mainMenu(), nullptr);
    EXPECT_EQ(gui.mainMenu()->parent(), nullptr) << "the menu lives for the process";
    const QStringList menu{"New Project...",
                           "Open Project...",
                           "Upload project...(off)",
                           "Download Project...",
                           "Save Project(off)",
                           "Save Project as New...(off)",
                           "Save Project for Orbisk Control...(off)",
                           "Close Project(off)",
                           "-",
                           "Edit Project Properties...(off)",
                           "Configure Simple Ethernet API...(off)",
                           "-",
                           "Switch to Light Theme",
                           "Preferences...",
                           "New Release Available...(off)",
                           "About",
                           "Help Center(off)",
                           "-",
                           "Exit"};
    EXPECT_EQ(joined(shown(gui.mainMenu()->actions())), joined(menu));
    // Their shortcuts work from the window, not only from the open menu.
    for (QAction *action : gui.mainMenu()->actions()) {
        if (!action->isSeparator()) {
            EXPECT_TRUE(gui.actions().contains(action)) << action->text().toStdString();
        }
    }
    EXPECT_EQ(gui.mainMenu()->menuAction()->text(), "Main menu");
    EXPECT_TRUE(gui.mainMenu()->menuAction()->toolTip().contains("File management and project preferences"));

    // Outside developer mode: no style helper on the landing tool bar.
    ASSERT_FALSE(LumekApp::developerMode());
    EXPECT_EQ(gui.styleHelperAction(), nullptr);
    // The first two entries have neither an object name nor a text, so they appear under their
    // class names.
    EXPECT_EQ(joined(shown(gui.landingToolBar()->actions(), gui.landingToolBar())),
              joined({"Tarnix::ToolButtonWithoutMenuArrow", "QWidget", "Notifications (New)"}))
        << "the release notes shipped beside the program are the one new announcement";
    // The plan starts at its highest zoom; an earlier test may have left it
    // zoomed out.
    Tarnix::PlanTransformController *zoom = gui.planView()->transformController();
    // At the maximum, "Zoom in" is expected to be disabled and "Zoom out" enabled; any other level
    // would change the list compared next. The planView() call above also makes the project page
    // if no test has needed it yet.
    zoom->setZoomLevel(zoom->maximumZoom(), Tarnix::PlanTransformController::ZoomReset);
    EXPECT_EQ(joined(shown(gui.projectToolBar()->actions(), gui.projectToolBar())),
              joined({"Tarnix::ToolButtonWithoutMenuArrow", "-", "Browser", "Properties", "Tools", "-", "Undo(off)", "Redo(off)", "-",
                           "Zoom in(off)", "Zoom out", "Zoom to fit", "-", "Show grid",
                           "Snap to grid", "-", "planItemVisibilityMaskToolButton:Filter...", "QWidget",
                           "painterToolButton:Add...", "-", "Configure..."}));
    EXPECT_TRUE(gui.filterAction()->toolTip().contains("Select which item types to display on the canvas"));
    EXPECT_TRUE(gui.painterAction()->toolTip().contains("Add new items to the project"));
    EXPECT_EQ(gui.painterAction()->popoverEdge(), Qt::TopEdge);
    EXPECT_EQ(gui.projectToolBar()->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);

    // The plan view shows the engine's plan scene; the panels stand under
    // their object names.
    auto *plan = gui.findChild<LumekPlanView *>(QStringLiteral("pPlanView"));
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan, gui.planView());
    EXPECT_EQ(plan->scene(), engine().planScene());
    EXPECT_NE(gui.findChild<PropertiesWidget *>(QStringLiteral("pPropertiesWidget")), nullptr);
    EXPECT_NE(gui.findChild<ContextWidget *>(QStringLiteral("pContextWidget")), nullptr);
    EXPECT_NE(gui.findChild<StateToolBar *>(QStringLiteral("pStateToolBar")), nullptr);
    EXPECT_NE(gui.findChild<WalkthroughOverlay *>(QStringLiteral("pWalkthroughOverlay")), nullptr);
    EXPECT_NE(gui.findChild<Browser *>(QStringLiteral("pBrowser")), nullptr);
    EXPECT_EQ(gui.browserSplitter()->objectName(), "browserSplitter");
    EXPECT_EQ(gui.contextSplitter()->objectName(), "contextSplitter");
}

TEST(MainWindow, EscapeAsksTheModesToEndOncePerPress)
{
    LumekGui &gui = window();
    LumekStateMachine *machine = engine().stateMachine();
    // A state is given events only while it is active, so the counter has to sit on whichever of
    // the two is current. An earlier test may have left either one so.
    QState *current = machine->projectOpen()->active() ? machine->projectOpen() : machine->projectClosed();
    EventCounter escapes(current, ExitCurrentModeEvent::eventType());
    for (int press = 0; press < 3; ++press)
        QTest::keyClick(&gui, Qt::Key_Escape);
    // The key presses only leave work waiting for the state machine. Its queued calls and then the
    // event loop have to run before the count is read, or presses could still be missing from it.
    flushQueuedCalls(machine);
    QCoreApplication::processEvents();
    EXPECT_EQ(escapes.count, 3);
    // An ordinary key goes through the same flushing and must leave the count at 3, which shows
    // that the events come from Escape and not from just any key press.
    QTest::keyClick(&gui, Qt::Key_A);
    flushQueuedCalls(machine);
    QCoreApplication::processEvents();
    EXPECT_EQ(escapes.count, 3);
}

TEST(MainWindow, TheThemeToggleSwitchesBetweenDarkAndLight)
{
    LumekGui &gui = window();
    LumekPreferences *preferences = engine().preferences();
    PreferenceScope scope(LumekPreferences::Theme);
    struct Step
    {
        const char *before;
        const char *after;
        const char *text;
    };
    // The action's text names the theme that the next trigger would choose, so after a switch to
    // light it offers dark. A stored value that is neither name, such as "other", switches to
    // dark; only "dark" leads to light.
    for (const Step &step : {Step{"dark", "light", "Switch to Dark Theme"}, Step{"light", "dark", "Switch to Light Theme"},
                             Step{"other", "dark", "Switch to Light Theme"}}) {
        preferences->setValue(LumekPreferences::Theme, QString::fromLatin1(step.before));
        gui.themeAction()->trigger();
        EXPECT_EQ(preferences->value(LumekPreferences::Theme).toString(), step.after) << step.before;
        EXPECT_EQ(gui.themeAction()->text(), step.text) << step.before;
    }
}

TEST(MainWindow, ThePanelsFollowTheirPreferences)
{
    LumekGui &gui = window();
    LumekPreferences *preferences = engine().preferences();
    struct Panel
    {
        unsigned id;
        QWidget *widget;
    };
    for (const Panel &panel : {Panel{LumekPreferences::BrowserVisible, gui.browser()},
                               Panel{LumekPreferences::PropertiesVisible, gui.propertiesPanel()},
                               Panel{LumekPreferences::ToolsVisible, gui.contextWidget()}}) {
        // Declared inside the loop, so each panel's preference is put back before the next panel
        // is tried.
        PreferenceScope scope(panel.id);
        // Each pass ends with the preference reversed through its action. Starting with true, the
        // pass leaves false, so the second pass sets the value already in place, and the third
        // does the same with true. The checks thus cover changes from both sides as well as
        // setting an unchanged value.
        for (bool visible : {true, false, true}) {
            preferences->setValue(panel.id, visible);
            // isHidden() tells whether the panel itself was hidden. isVisible() would also be
            // false while a parent is not showing, for example when the stack is on its landing
            // page.
            EXPECT_EQ(!panel.widget->isHidden(), visible) << panel.id;
            // The tool bar's buttons show the preference and go through it.
            EXPECT_EQ(preferences->action(panel.id)->isChecked(), visible) << panel.id;
            preferences->action(panel.id)->setChecked(!visible);
            EXPECT_EQ(preferences->value(panel.id).toBool(), !visible) << panel.id;
            EXPECT_EQ(!panel.widget->isHidden(), !visible) << panel.id;
        }
    }
}

// A start shows the landing page; the project page's panels are made when
// first needed, and then follow what changed while they did not exist: the
// panels' preferences and their splitters' stored sizes. Only their own
// splitters are restored, not the sizes other windows' splitters have moved to.
TEST(MainWindow, TheProjectPageIsMadeWhenFirstNeeded)
{
    LumekApp &app = ShellTest::app();
    LumekGui &first = window();
    SplitterGeometryManager &splitters = SplitterGeometryManager::instance();
    VersionedSettings &settings = VersionedSettings::instance();
    const QString widthKey = QStringLiteral("Geometry/BrowserSplitterWidth");
    const QVariant storedWidth = settings.value(widthKey);
    // Taken before the second window exists, as the reference for showing that the first window's
    // registration keeps its size.
    const int firstWidth = splitters.registration(first.browserSplitter())->size;

    // A second engine brings a window whose project page has certainly not been made, which the
    // shared window can't promise once other tests have run. Both windows register their splitters
    // with the same SplitterGeometryManager instance.
    LumekAppEngine second(&app, app.flavour());
    LumekGui &gui = *second.gui();
    LumekPreferences *preferences = second.preferences();
    // PreferenceScope works on the shared engine's preferences, so the values of this second
    // engine are kept here and written back by hand at the end.
    const QVariant browserShown = preferences->value(LumekPreferences::BrowserVisible);
    const QVariant toolsShown = preferences->value(LumekPreferences::ToolsVisible);
    gui.buildLayout();
    EXPECT_EQ(gui.stack()->currentWidget(), gui.landingPage());
    EXPECT_EQ(gui.findChild<LumekPlanView *>(), nullptr) << "made with the window";
    EXPECT_EQ(gui.findChild<ContextWidget *>(), nullptr) << "made with the window";

    preferences->setValue(LumekPreferences::BrowserVisible, false);
    preferences->setValue(LumekPreferences::ToolsVisible, true);
    // The offset makes the stored width differ from the one the first window holds: with 260
    // there, 297 is stored. The two registrations can then be told apart. The write goes straight
    // to the settings, so no splitter is moved by it.
    settings.setValue(widthKey, firstWidth + 37);
    // This call is what makes the project page. The preferences and the width must be set before
    // it, since the test is about the new page picking up values that changed earlier.
    LumekPlanView *plan = gui.planView();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(gui.findChild<LumekPlanView *>(), plan);
    EXPECT_TRUE(gui.browser()->isHidden()) << "a preference set before the page existed";
    EXPECT_FALSE(gui.contextWidget()->isHidden());
    EXPECT_EQ(splitters.registration(gui.browserSplitter())->size, firstWidth + 37) << "restored when made";
    EXPECT_EQ(splitters.registration(first.browserSplitter())->size, firstWidth)
        << "another window's, untouched";
    EXPECT_EQ(gui.stack()->currentWidget(), gui.landingPage()) << "made, not shown";

    gui.ensureProjectPage();
    EXPECT_EQ(gui.planView(), plan) << "made once";
    EXPECT_EQ(gui.findChildren<LumekPlanView *>().size(), 1);
    preferences->setValue(LumekPreferences::BrowserVisible, true);
    EXPECT_FALSE(gui.browser()->isHidden()) << "and followed from then on";

    preferences->setValue(LumekPreferences::BrowserVisible, browserShown);
    preferences->setValue(LumekPreferences::ToolsVisible, toolsShown);
    // An invalid variant means that the key did not exist before the test. It is then removed
    // again, so later restores find nothing stored instead of this test's width.
    if (storedWidth.isValid())
        settings.setValue(widthKey, storedWidth);
    else
        settings.remove(widthKey, true);
}

TEST(MainWindow, TheTitleFollowsTheProject)
{
    LumekApp &app = ShellTest::app();
    LumekGui &gui = window();
    EXPECT_EQ(gui.windowTitle(), "Orbisk");
    ASSERT_TRUE(app.newProject());
    // windowTitle() returns the text as it was set, with Qt's "[*]" placeholder still in it
    // whether or not the window is modified. The state itself is read from isWindowModified().
    EXPECT_EQ(gui.windowTitle(), "Unsaved[*] - Orbisk");
    EXPECT_TRUE(gui.isWindowModified()) << "a new project has never been saved";
    EXPECT_EQ(gui.stack()->currentWidget(), gui.projectPage());
    // The two actions are opposites: saving for the controller needs an open project, while
    // downloading is offered only when none is open. Both are checked again after closing.
    EXPECT_TRUE(gui.saveForControllerAction()->isEnabled());
    EXPECT_FALSE(gui.downloadProjectAction()->isEnabled());
    // Clearing the flag first means the project has no unsaved changes when it is closed.
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    EXPECT_EQ(gui.windowTitle(), "Orbisk");
    EXPECT_EQ(gui.stack()->currentWidget(), gui.landingPage());
    EXPECT_FALSE(gui.saveForControllerAction()->isEnabled());
    EXPECT_TRUE(gui.downloadProjectAction()->isEnabled());
    // Lets whatever closing left in the event queue run here and not in the middle of the next
    // test.
    QCoreApplication::processEvents();
}

// The window system shows the title with the modified mark put in: a "[*]"
// of the file's own name stays as it is.
TEST(MainWindow, TheTitleShowsAFileNameWithTheModifiedMarksOwnSign)
{
    LumekApp &app = ShellTest::app();
    LumekGui &gui = window();
    // The native window exists only once the widget has been shown or otherwise created. Its title
    // is the text with the placeholder already resolved, whereas the widget's windowTitle() still
    // holds the raw form.
    gui.show();
    ASSERT_NE(gui.windowHandle(), nullptr);
    QTemporaryDir folder;
    struct Case
    {
        const char *name;
        const char *unmodified;
        const char *modified;
    };
    // Qt takes a single "[*]" in a title for the placeholder and a doubled one for a literal
    // "[*]". The mark in "a[*]b.kmproj" therefore has to be doubled on its way into the title, and
    // the two adjacent marks of the second name have to become four. The star belongs directly
    // after the file name, before " - Orbisk".
    const Case cases[] = {
        {"a[*]b.kmproj", "a[*]b.kmproj - Orbisk", "a[*]b.kmproj* - Orbisk"},
        {"[*][*].kmproj", "[*][*].kmproj - Orbisk", "[*][*].kmproj* - Orbisk"},
        {"plain.kmproj", "plain.kmproj - Orbisk", "plain.kmproj* - Orbisk"},
    };
    // Saved under a plain name (the save dialog takes no star), then copied.
    const QString saved = folder.path() + QStringLiteral("/saved.kmproj");
    ASSERT_TRUE(app.newProject());
    {
        AppTestSupport::ModalScript script;
        // A new project has no file yet, so saving asks for a name. The answer has to be scripted
        // before saveProject() is called, and the braces end the script before the project is
        // closed.
        script.pick(saved);
        ASSERT_TRUE(app.saveProject());
    }
    ASSERT_TRUE(app.closeProject());
    for (const Case &c : cases) {
        const QString path = folder.path() + QLatin1Char('/') + QString::fromLatin1(c.name);
        // QFile::copy does not overwrite an existing file. It succeeds for each case because the
        // names differ and the folder is new.
        ASSERT_TRUE(QFile::copy(saved, path)) << c.name;
        ASSERT_TRUE(app.openProjectFile(path)) << c.name;
        EXPECT_EQ(gui.windowHandle()->title(), QString::fromLatin1(c.unmodified));
        app.setProjectModified(true);
        EXPECT_EQ(gui.windowHandle()->title(), QString::fromLatin1(c.modified));
        // The flag was set only to see the star, and has to be cleared before the project is
        // closed and the next case opened.
        app.setProjectModified(false);
        ASSERT_TRUE(app.closeProject());
    }
    EXPECT_EQ(gui.windowHandle()->title(), "Orbisk");
}

TEST(MainWindow, GeometryAndSplittersAreSavedWhenTheWindowHides)
{
    LumekGui &gui = window();
    VersionedSettings &settings = VersionedSettings::instance();
    gui.move(40, 30);
    // A window alone with its first panels may not shrink to 700 high; ask
    // for a size it can take, so what is saved is what was asked for.
    const QSize wanted = QSize(1500, 700).expandedTo(gui.minimumSizeHint() + QSize(20, 20));
    gui.resize(wanted);
    ASSERT_EQ(gui.size(), wanted);
    // QSplitter emits splitterMoved when a handle is moved, not when setSizes() is called. The
    // signal is therefore emitted by hand, so that the registered size is updated before hiding
    // saves it.
    gui.contextSplitter()->setSizes({500, 120});
    emit gui.contextSplitter()->splitterMoved(500, 1);
    gui.hide();
    EXPECT_EQ(settings.value(QStringLiteral("Geometry/LumekGui/Position")).toPoint(), gui.pos());
    EXPECT_EQ(settings.value(QStringLiteral("Geometry/LumekGui/Size")).toSize(), wanted);
    EXPECT_EQ(settings.value(QStringLiteral("Geometry/LumekGui/Maximised")).toBool(), false);
    // Compared with the size the splitter really gave the pane: it shares out the available height
    // and honours minimum sizes, so the requested 120 need not be exact.
    EXPECT_EQ(settings.value(QStringLiteral("Geometry/ContextTabSplitterHeight")).toInt(),
              gui.contextSplitter()->sizes().at(1));
    // Later tests use the same window, so it is shown again.
    gui.show();
}

TEST(SplitterGeometry, RegistrationsRestoreAndSaveOnePane)
{
    SplitterGeometryManager &manager = SplitterGeometryManager::instance();
    VersionedSettings &settings = VersionedSettings::instance();
    // The manager is shared with the application's windows, so the checks count relative to what
    // is already registered.
    const size_t before = manager.count();
    {
        QSplitter splitter(Qt::Horizontal);
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        splitter.resize(400, 100);
        // A value left in the settings by an earlier run would be restored in place of the initial
        // size, so the key is removed first.
        settings.remove(QStringLiteral("Test/First"), true);
        manager.registerSplitter(&splitter, 1, QStringLiteral("Test/First"), 0);
        // Same splitter, but another pane, key and initial size. The call must change nothing: the
        // count rises by one in total, the key remains "Test/First", and the later sizes are those
        // of pane 1.
        manager.registerSplitter(&splitter, 0, QStringLiteral("Test/Second"), 70);
        ASSERT_EQ(manager.count(), before + 1);
        EXPECT_EQ(manager.registration(&splitter)->key, "Test/First") << "the first registration stays";
        QSignalSpy moved(&splitter, &QSplitter::splitterMoved);

        // Nothing stored: the initial size.
        manager.restore();
        EXPECT_EQ(manager.registration(&splitter)->size, 0);

        // A stored value that is no number keeps the size it had.
        settings.setValue(QStringLiteral("Test/First"), QStringLiteral("wide"));
        manager.restore();
        EXPECT_EQ(manager.registration(&splitter)->size, 0);
        settings.setValue(QStringLiteral("Test/First"), 90);
        manager.restore();
        EXPECT_EQ(manager.registration(&splitter)->size, 90);

        splitter.setSizes({250, 146});
        // Emitted by hand because setSizes() does not do it; the manager takes the pane's new size
        // from this signal. The expectations read the size back from the splitter, which may
        // adjust the requested 146.
        emit splitter.splitterMoved(250, 1);
        EXPECT_EQ(manager.registration(&splitter)->size, splitter.sizes().at(1));
        manager.save();
        EXPECT_EQ(settings.value(QStringLiteral("Test/First")).toInt(), splitter.sizes().at(1));
    }
    EXPECT_EQ(manager.count(), before) << "a destroyed splitter leaves no registration behind";
    // With the splitter destroyed at the end of the block, a registration left behind would make
    // this call work on a dead pointer.
    manager.save();
}

TEST(EditValidators, PasswordsAndUserNames)
{
    // The spy can record the signal's argument only if its type is registered under the name used
    // in the signal, so this comes before the spy is made.
    qRegisterMetaType<PasswordEditValidator::Flags>("Flags");
    PasswordEditValidator password;
    QSignalSpy passwordChanges(&password, &PasswordEditValidator::flagsChanged);
    password.setPassword(QStringLiteral("secret"));
    EXPECT_EQ(password.flags(), 0x1u) << "not validated yet";
    password.setConfirmation(QStringLiteral("secret"));
    // The setters may emit flagsChanged as well, so the count is taken after them. Only the single
    // change caused by the first validate() is then added; the second call finds nothing to do.
    const int edits = passwordChanges.count();
    password.validate();
    password.validate();
    EXPECT_EQ(passwordChanges.count(), edits + 1) << "validate works once";
    // The expected values in this test fit four bits: 0x1 for a password that isn't empty, 0x2 for
    // validated, 0x4 for long enough, 0x8 for an equal confirmation. "secret" has six units and
    // passes the length check, while "short" with five does not.
    EXPECT_EQ(password.flags(), 0xFu);
    // The validated bit stays set through later edits, so from here on the flags follow each
    // change without another validate(). Only reset() clears it.
    password.setPassword(QStringLiteral("short"));
    EXPECT_EQ(password.flags(), 0x3u) << "five units, and no longer confirmed";
    password.setPassword(QString());
    password.setConfirmation(QString());
    EXPECT_EQ(password.flags(), 0xAu) << "empty equals empty";
    password.reset();
    EXPECT_EQ(password.flags(), 0u);

    // The names already taken are those the controller itself reports.
    NetTest::FakeNode fake;
    ASSERT_TRUE(fake.startLocal());
    // The port has to match the direct node given to the controller, and the type and serial have
    // to match the key given to the watcher. If they differ, the watcher never finds this node and
    // the wait below runs out.
    fake.command({{"cmd", "node"},
                  {"serial", "V1"},
                  {"port", 38121},
                  {"groups", 4},
                  {"identity", QJsonObject{{"type", 7}}},
                  {"config", QJsonObject{{"users", QJsonArray{QJsonArray{"admin", 4}, QJsonArray{"operator", 2}}}}}});
    NodeController controller;
    controller.setDirectNodes({QStringLiteral("127.0.0.1:38121")});
    NodeWatcher watcher(&controller);
    NodeKey key;
    key.deviceType = 7;
    key.serial = QStringLiteral("V1");
    watcher.setKey(key);
    // The user list arrives over the network some time after the key is set. Both names come in
    // the same configuration, so waiting for one is enough before the validator is tried.
    ASSERT_TRUE(NetTest::waitUntil([&] { return watcher.hasUser(QStringLiteral("operator")); }, 10000));
    UsernameEditValidator name(&watcher);
    struct Case
    {
        QString initial;
        QString name;
        bool acceptable;
    };
    // The limit is 28 bytes of UTF-8, not 28 characters: é takes two bytes, so 14 of them make 28
    // and pass, while 28 make 56 and fail. A name already taken is refused unless it is the
    // initial one, so "operator" may keep its own name but "guest" may not become "admin".
    const Case cases[] = {
        {QString(), QString(28, QLatin1Char('a')), true},
        {QString(), QString(29, QLatin1Char('a')), false},
        {QString(), QString(28, QChar(0x00E9)), false},
        {QString(), QString(14, QChar(0x00E9)), true},
        {QString(), QString(), false},
        {QString(), QStringLiteral("operator"), false},
        {QStringLiteral("operator"), QStringLiteral("operator"), true},
        {QStringLiteral("guest"), QStringLiteral("admin"), false},
    };
    for (const Case &c : cases) {
        // Resetting also ends the validated state of the previous case. That is why even a good
        // name is not acceptable until validate() is called again.
        name.reset(c.initial);
        name.setUserName(c.name);
        EXPECT_FALSE(name.isAcceptable()) << "not validated yet";
        name.validate();
        EXPECT_EQ(name.isAcceptable(), c.acceptable) << c.name.toStdString();
    }
}

TEST(AppEngine, ThePlaybackEventsReachTheStationsAndTheTagModel)
{
    LumekAppEngine &lumek = engine();
    QStringList log;
    EngineLog::install(&log);

    // The states are passed on in the order of the list, not sorted: space 2 is logged before
    // space 0. The scene monitor gets one call for the whole event, logged with the count 2.
    lumek.onSpaceStatesChanged(PlaybackAPI::SpaceStatesChangeEvent(bitvector(30), {{2, 5, 1}, {0, 1, 3}}));

    std::map<uint32_t, OverrideValues> overrides;
    OverrideValues intensity;
    // Words are fixed point with 65536 as one, so 32768 is logged as 0.5. The parts this override
    // does not set are logged as "none" and -1.
    intensity.words[0] = 32768;
    overrides[4] = intensity;
    OverrideValues colour;
    colour.words[1] = 65536;
    // Words 1 to 3 are the colour channels: 65536, 0 and 32768 become ff, 00 and 80, giving
    // #ff0080. Word 4 uses the same scale, so 65536 * 3200 is logged as 3200.
    colour.words[2] = 0;
    colour.words[3] = 32768;
    colour.words[4] = 65536 * 3200;
    overrides[6] = colour;
    // An override with no word set must be passed over: the expected log has no line for space 8.
    overrides[8] = OverrideValues();
    lumek.onSpaceOverridesChanged(PlaybackAPI::SpaceOverrideChangeEvent(overrides));

    bitvector spaces(30);
    // Set in descending order on purpose of the check: the log must list 3 before 9, since the
    // spaces are taken by index and not in the order in which they were set.
    spaces.set(9);
    spaces.set(3);
    PlaybackAPI::GroupFaderChangeEvent faders(3, spaces);
    faders.spaceLevels[3] = 65535;
    faders.spaceLevels[9] = 0;
    lumek.onGroupFadersChanged(faders);
    // Made with 1 where the event above has 3. It names the same spaces, yet the expected log
    // gains no line from it.
    PlaybackAPI::GroupFaderChangeEvent groups(1, spaces);
    lumek.onGroupFadersChanged(groups);

    QStandardItemModel sets;
    for (int set = 0; set < 2; ++set) {
        auto *row = new QStandardItem(QStringLiteral("set"));
        for (int tag = 0; tag < 3; ++tag)
            row->appendRow(new QStandardItem(QStringLiteral("tag")));
        sets.appendRow(row);
    }
    // A set without tags has no rows to report, so three sets are expected to give only two
    // dataChanged signals.
    sets.appendRow(new QStandardItem(QStringLiteral("empty set")));
    TagSetSimulationProxyModel &tags = *lumek.tagSetSimulationProxyModel();
    // The engine's own source model is kept and put back after the call, so the proxy does not
    // stay on the local model, which ends with this test.
    QAbstractItemModel *source = tags.sourceModel();
    tags.setSourceModel(&sets);
    QSignalSpy changed(&tags, &QAbstractItemModel::dataChanged);
    bitvector active(200);
    active.set(12);
    active.set(5);
    lumek.onActiveTagsChanged(PlaybackAPI::ActiveTagsChangeEvent(active, bitvector(200)));
    tags.setSourceModel(source);
    // The log is a local list, so it has to be detached before the test returns, or later calls
    // would write to a destroyed object. Doing it before the assertions means that a failed ASSERT
    // can't skip it.
    EngineLog::install(nullptr);

    const QStringList expected{
        "SceneStateMonitor::onSpaceStatesChanged 2",
        "StationSimulationManager::onSpaceStateChanged 2 5 1",
        "StationSimulationManager::onSpaceStateChanged 0 1 3",
        "StationSimulationManager::onSpaceOverrideChanged 4 0.5 none -1",
        "StationSimulationManager::onSpaceOverrideChanged 6 -1 #ff0080 3200",
        "StationSimulationManager::onGroupFaderChanged 3 1",
        "StationSimulationManager::onGroupFaderChanged 9 0",
        "StationSimulationManager::onTagActive 5",
        "StationSimulationManager::onTagActive 12",
    };
    EXPECT_EQ(joined(log), joined(expected));
    ASSERT_EQ(changed.count(), 2) << "one signal per tag set with tags";
    // Each signal spans rows 0 to 2, that is all three tags of its set, and names a single role. A
    // set is thus refreshed as one range and not tag by tag.
    for (const QList<QVariant> &signal : changed) {
        EXPECT_EQ(signal.at(0).toModelIndex().row(), 0);
        EXPECT_EQ(signal.at(1).toModelIndex().row(), 2);
        EXPECT_EQ(signal.at(2).value<QVector<int>>(), QVector<int>{512});
    }
}

TEST(AppEngine, ThemeAndLanguageChangesReachTheMembersInOrder)
{
    LumekAppEngine &lumek = engine();
    QStringList log;
    EngineLog::install(&log);
    lumek.onThemeChanged();
    // Copied before the clear, because the same list goes on to collect the language calls.
    const QStringList theme = log;
    log.clear();
    QAction *browser = lumek.preferences()->action(LumekPreferences::BrowserVisible);
    // The planted text shows that retranslate() really writes the action again; without it, an
    // action never touched would still read "Browser".
    browser->setText(QStringLiteral("stale"));
    lumek.retranslate();
    EXPECT_EQ(browser->text(), "Browser") << "the preferences' actions are re-translated too";
    const QStringList language = log;
    EngineLog::install(nullptr);

    // The order is part of the check, so a member added to the engine's theme handling must be
    // added here at the place where it is called. Some members are reached through updateIcons and
    // not applyTheme.
    const QStringList themeOrder{
        "ProjectCanvasPropertyModel::applyTheme", "ControllerPropertyModel::applyTheme",
        "FixturePropertyModel::applyTheme",       "FixtureSamplerPropertyModel::applyTheme",
        "LumekItemColourModel::applyTheme",       "MediaClipPropertyModel::applyTheme",
        "ScenePropertyModel::applyTheme",         "SpacePropertyModel::applyTheme",
        "StationPropertyModel::applyTheme",       "TimelineElementPainter::updateIcons",
        "AnnouncementDatabase::applyTheme",       "LumekCloudFacade::applyTheme",
        "FixtureSamplerEditor::applyTheme",       "HelperLaunchActions::applyTheme",
        "LiveOutputManager::updateIcons",          "LumekPlanScene::applyTheme",
        "StationSvgRenderers::applyTheme",
        "SceneEditor::updateIcons",                "SimulationController::updateIcons",
        "SpaceModel::applyTheme",                 "SpacePainter::applyTheme",
        "SuggestionLibrary::applyTheme"};
    EXPECT_EQ(joined(theme), joined(themeOrder));
    const QStringList languageOrder{
        "AnnouncementDatabase::retranslate", "LumekCloudFacade::retranslate", "FixtureOrderEditor::retranslate",
        "FixturePainter::retranslate", "FixtureSamplerEditor::retranslate", "HelperLaunchActions::retranslate",
        "LiveOutputManager::retranslateActions", "OnlineNotificationMonitor::retranslate",
        "SceneEditor::retranslate", "ScenePainter::retranslate",
        "SimulationController::retranslateActions", "TimelineElementPainter::retranslate",
        "IntegrationBindings::retranslate", "ProjectCanvasPropertyModel::retranslateActions",
        "ConfigureOutputsPropertyModel::retranslateActions", "ControllerPropertyModel::retranslateActions",
        "FixturePropertyModel::retranslateActions", "FixtureSamplerPropertyModel::retranslateActions",
        "MediaClipPropertyModel::retranslateActions", "ScenePropertyModel::retranslateActions",
        "SpacePropertyModel::retranslateActions", "StationPropertyModel::retranslateActions"};
    EXPECT_EQ(joined(language), joined(languageOrder));
}

// A project opened in a window on a small screen (the offscreen screen is
// 800 x 600): the window stays inside the screen's free area once the
// project page's minimum lets it, and never grows past it for good.
TEST(MainWindow, OpeningAProjectKeepsTheWindowOnASmallScreen)
{
    LumekApp &app = ShellTest::app();
    LumekGui &gui = window();
    // A project left open by an earlier test would already have the project page showing, and the
    // step from the landing page is the one under test.
    if (app.project() && app.project()->dbId() >= 0) {
        app.setProjectModified(false);
        ASSERT_TRUE(app.closeProject());
    }
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    gui.show();
    // Starts below the free area where possible: on 800 x 600 the window becomes at most 700 x
    // 500, so any growth comes from opening the project.
    gui.resize(available.size().boundedTo(QSize(700, 500)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(app.newProject());
    // Handling one round of events can post more, such as further layout requests, so several
    // rounds run before the size is judged.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const QSize settled = gui.minimumSizeHint();
    SCOPED_TRACE(std::to_string(settled.width()) + " x " + std::to_string(settled.height()) + " settled minimum");
    // A window can't be made smaller than its minimum, so a direction is checked only if the
    // minimum fits. With a minimum of 900 x 500 on a free area of 800 x 600, the width is passed
    // over and the height still tested.
    if (settled.width() <= available.width()) {
        EXPECT_LE(gui.width(), available.width());
    }
    if (settled.height() <= available.height()) {
        EXPECT_LE(gui.height(), available.height());
    }
    app.setProjectModified(false);
    EXPECT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
}
