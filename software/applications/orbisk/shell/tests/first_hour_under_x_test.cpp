// A designer's first hour in the main window on a real X server, by hand
// only: every press and key comes from xdotool through the server, as from
// a person; the test reads the window only to know where to point and to
// check what the steps left. A new project, two rooms, the shipped RGB and
// dimmer placed, one patched by hand, a room's scene made blue, played on
// the plan, saved, closed and opened again through the file dialogs.

#include "plan_by_hand.h"
#include "real_x_drag.h"
#include "shell_test_support.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/commands/fixture_library_command.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/shell/browser.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/shell/widgets/lumek_plan_view.h"
#include "orbisk/shell/widgets/painter_widget.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/walkthrough_tool_tip.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/colour/colour_editor_cards.h"
#include "orbisk/widgets/fixture_library_widget.h"
#include "orbisk/widgets/patch_view.h"
#include "orbisk/widgets/patch_widget.h"
#include "orbisk/widgets/plan/space_transform_cache.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene/scene_editor_context_widget.h"
#include "orbisk/widgets/scene/scene_library_widget.h"
#include "orbisk/widgets/scene/static_scene_context_widget.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/fixture_model_key.h"
#include "lx_objects/layout.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_widgets/popover_widget_action.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace first_hour {

using Archive::ObjectId;

// Runs one test twice: the outer run starts an Xvfb server and runs the same test there as a
// child, told apart by this marker. In the child, helpers turn plan or widget positions into
// screen points, send them to the pointer program, and settle the application before the next
// step. Ids and positions read after early steps (hall, foyer, rgb, look) carry through to the end
// and are compared with the reopened project, so the steps depend on their order.
constexpr const char *FirstHourMarker = "TIRNEL_FIRST_HOUR_X_CHILD";
const FixtureModelKey DimmerKey(0, 1, 0);
const FixtureModelKey RgbKey(0, 3, 0);
const QString SaveTitle = QStringLiteral("Choose a disk location for this file");
const QString OpenTitle = QStringLiteral("Choose a project to open");

QString shotFolder()
{
    // The build directory is a string literal joined to the path at compile time. mkpath also
    // succeeds when the folder is already there, so this can run before each picture.
    const QString folder = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots/first_hour");
    QDir().mkpath(folder);
    return folder;
}

// The whole screen as the server shows it.
QImage screen()
{
    // Window id 0 stands for the whole screen, so open menus and file dialogs are in the picture
    // along with the main window.
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

class FirstHourUnderX : public ::testing::Test
{
protected:
    LumekAppEngine *engine() const { return app.engine(); }
    LumekGui *gui() const { return engine()->gui(); }
    QGraphicsView *plan() const { return gui()->planView(); }
    bool in(const char *state) const { return engine()->stateMachine()->state(QString::fromLatin1(state))->active(); }
    // A project object alone is not enough: a negative database id counts as closed, while 0
    // counts as open.
    bool projectOpen() const { return app.project() && app.project()->dbId() >= 0; }

    void settle()
    {
        // Handling one round of events can queue calls that post further events, so a single pass
        // could return with work still waiting.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            if (engine())
                flushQueuedCalls(engine()->stateMachine());
        }
    }
    // Waits, with the events running, until the condition holds.
    bool within(const std::function<bool()> &condition, int milliseconds = 20000)
    {
        QElapsedTimer waited;
        waited.start();
        // The condition is tested before the clock, so one that already holds returns at once, and
        // one that turns true during the last 50 ms wait still counts even when the limit has
        // passed.
        while (!condition()) {
            if (waited.elapsed() > milliseconds)
                return false;
            QTest::qWait(50);
        }
        return true;
    }
    // One run of the pointer and key program, its effects settled. Dialogs
    // that open on the way run their own loops inside the wait.
    void run(const QStringList &steps)
    {
        RealXDrag::PointerRun pointer(steps);
        // A failed or overlong run is recorded but does not stop the test, so later steps still
        // run and their own checks show how far it got.
        EXPECT_TRUE(pointer.finish(60000)) << steps.join(QLatin1Char(' ')).toStdString();
        // The program can end before the window has received its last events from the server, so
        // settling at once could miss them.
        QTest::qWait(200);
        settle();
    }
    static QStringList moveTo(const QPoint &at)
    {
        // The result is the start of a longer program: click() and activate() append their own
        // steps to it. The pause lets the window see the pointer arrive before a button goes down.
        return {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("sleep"),
                QStringLiteral("0.2")};
    }
    void click(const QPoint &at, int button = 1, int count = 1)
    {
        // For count 2 the program reads: mousemove x y, sleep 0.2, click --repeat 2 --delay 80 1,
        // sleep 0.3. The options have to stand before the button number, and 80 ms between presses
        // is short enough for Qt to take them as a double click.
        QStringList steps = moveTo(at) << QStringLiteral("click");
        if (count > 1)
            steps << QStringLiteral("--repeat") << QString::number(count) << QStringLiteral("--delay")
                  << QStringLiteral("80");
        run(steps << QString::number(button) << QStringLiteral("sleep") << QStringLiteral("0.3"));
    }
    // The pointer program works in screen coordinates, so a point inside a widget must be mapped
    // first.
    void clickOn(QWidget *widget, const QPoint &at) { click(widget->mapToGlobal(at)); }
    void clickOn(QWidget *widget) { clickOn(widget, widget->rect().center()); }
    void drag(const QPoint &from, const QPoint &to, double hold = 0.4)
    {
        run(RealXDrag::heldDragSteps(from, to, false, hold));
    }
    // Keys typed into the main window, which holds the keyboard.
    void keys(const QString &sequence)
    {
        // Focus is set with --sync before the key is sent, so the key cannot go out while another
        // window still holds the keyboard. The sequence uses xdotool's names, such as ctrl+n or
        // Escape.
        run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(gui()->winId()),
             QStringLiteral("key"), QStringLiteral("--clearmodifiers"), sequence, QStringLiteral("sleep"),
             QStringLiteral("0.3")});
    }
    void throughFileDialog(const QString &shortcut, const QString &title, const QString &path, const char *shotName)
    {
        // The picture is passed in as a callback because it has to be taken while the dialog is on
        // the screen, and that falls inside this call.
        PlanByHand::throughFileDialog(gui(), shortcut, title, path, [&] { shot(shotName); });
        settle();
    }
    void shot(const char *name)
    {
        // Settling handles what is queued, and the further 300 ms gives repaints time to reach the
        // server. shot("01_landing") writes first_hour_01_landing.png; a picture that cannot be
        // saved fails the test without stopping it.
        settle();
        QTest::qWait(300);
        EXPECT_TRUE(screen().save(shotFolder() + QStringLiteral("/first_hour_") + QLatin1String(name) +
                                  QStringLiteral(".png")))
            << name;
    }

    // The visible button of the window that shows the action.
    QToolButton *buttonFor(QAction *action, QWidget *in = nullptr) const
    {
        // One action can sit on several buttons, so the match must also be visible to be clicked.
        // Without a parent widget the whole main window is searched, and the result is null when
        // no button fits. Here the parameter hides the method in().
        for (QToolButton *button : (in ? in : gui())->findChildren<QToolButton *>())
            if (button->defaultAction() == action && button->isVisible())
                return button;
        return nullptr;
    }
    QPoint onScreen(const QPointF &planPoint) const { return PlanByHand::onScreen(plan(), planPoint); }
    // Callers pass x and y between 0 and 1, so the steps do not depend on the plan's size in
    // pixels.
    QPoint viewAt(double x, double y) const { return PlanByHand::canvasAt(plan(), db(), x, y); }
    // Needs an open project: the cast would turn a negative id into a large number.
    uint32_t db() const { return uint32_t(app.project()->dbId()); }
    QPointF planAt(const QPoint &screenPoint) const
    {
        return plan()->mapToScene(plan()->viewport()->mapFromGlobal(screenPoint));
    }

    // The add panel opened from its tool bar button, on its buttons page.
    PainterWidget *openAddPanel()
    {
        // Brings the panel to its buttons page from whatever state the last step left: hidden, or
        // on a library page. The checks are EXPECT because googletest's ASSERT macros cannot be
        // used in a method that returns a value, so the panel is returned even after a failure.
        PainterWidget *panel = gui()->painterWidget();
        if (!panel->isVisible()) {
            QToolButton *add = buttonFor(gui()->painterAction());
            EXPECT_NE(add, nullptr) << "the add button";
            if (add)
                clickOn(add);
            EXPECT_TRUE(within([&] { return panel->isVisible(); })) << "the add panel opens";
        }
        if (panel->currentPage() != PainterWidget::ButtonsPage) {
            // The search is limited to the panel, so a button elsewhere in the window that shows
            // the same action cannot be picked.
            QToolButton *back = buttonFor(panel->action(PainterWidget::BackAction), panel);
            EXPECT_NE(back, nullptr) << "the add panel's way back";
            if (back)
                clickOn(back);
        }
        EXPECT_EQ(panel->currentPage(), PainterWidget::ButtonsPage);
        return panel;
    }
    void pickCard(PainterWidget::ActionId card)
    {
        PainterWidget *panel = openAddPanel();
        clickOn(panel->button(card));
    }
    // A row of a list view by its display text.
    static QModelIndex rowNamed(QAbstractItemView *view, const QString &name)
    {
        QAbstractItemModel *rows = view->model();
        // Looks through the top level rows and takes the first whose text matches exactly. With no
        // match the index is invalid, which clickRow() reports.
        for (int row = 0; row < rows->rowCount(); ++row)
            if (rows->index(row, 0).data().toString() == name)
                return rows->index(row, 0);
        return QModelIndex();
    }
    void clickRow(QAbstractItemView *view, const QModelIndex &index)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so callers check the
        // resulting state themselves, as with SingleFixturePainter after the RGB row.
        ASSERT_TRUE(index.isValid());
        // A row outside the visible part has a rectangle outside the viewport, and a click there
        // would miss the list. Scrolling has to settle before the rectangle is read.
        view->scrollTo(index);
        settle();
        clickOn(view->viewport(), view->visualRect(index).center());
    }
    using Placed = PlanByHand::Placed;
    // The project's fixture of the model, if one was placed.
    Placed placedOf(const FixtureModelKey &key) const
    {
        const std::vector<Placed> found = PlanByHand::placedOf(engine(), db(), key);
        // With several fixtures of the model the last one found is taken. With none, a default
        // Placed comes back, and the test recognises it by its INVALID_OBJECT instance.
        return found.empty() ? Placed() : found.back();
    }
    std::vector<ObjectId> rooms() const { return PlanByHand::rooms(db()); }
    std::vector<ObjectId> staticScenesIn(ObjectId space) const { return PlanByHand::scenesIn(db(), space); }
    QPointF sceneAt(ObjectId scene) const { return PlanByHand::sceneAt(engine(), db(), scene); }
    // The patch page of the context panel, shown from its tab.
    PatchWidget *patchPage() const
    {
        // The cast gives null when the page is of another class, so the test checks the result
        // before using it.
        return qobject_cast<PatchWidget *>(
            gui()->contextWidget()->selectionContext()->page(SelectionContextWidget::PatchTab));
    }
    std::map<quint32, qint32> patch() const
    {
        // Maps fixture id to start channel, counted from 0: a fixture on channel 1 appears as 0.
        // emplace keeps the first record when a fixture has more than one.
        std::map<quint32, qint32> found;
        for (const PatchModel::PatchRecord &r : engine()->patchModel()->records())
            found.emplace(quint32(r.fixtureId), r.startChannel);
        return found;
    }
    // The plan's pixel at a point, on the screen.
    static QColor pixelAt(const QPoint &at) { return screen().pixelColor(at); }
    // The limits are strict but leave room for blending at the edges: (0, 0, 255) and (40, 40,
    // 220) pass, while (0, 0, 200) does not.
    static bool blue(const QColor &c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }

    // The run controls' Play and Stop pressed on their buttons.
    void press(int simulatorAction)
    {
        QAction *action = engine()->simulationController()->actions().action(simulatorAction);
        QToolButton *button = buttonFor(action);
        ASSERT_NE(button, nullptr) << "the button of " << action->text().toStdString();
        clickOn(button);
    }
    // The scene started from its menu on the plan while the project plays.
    void activate(ObjectId scene)
    {
        // Button 3 opens the scene's menu, Down moves to its first entry and Return triggers it,
        // so starting the scene must be the entry that first Down reaches. It is one program
        // because the menu has to stay open between the click and the keys.
        run(moveTo(onScreen(sceneAt(scene)))
            << QStringLiteral("click") << QStringLiteral("3") << QStringLiteral("sleep") << QStringLiteral("0.6")
            << QStringLiteral("key") << QStringLiteral("Down") << QStringLiteral("sleep") << QStringLiteral("0.2")
            << QStringLiteral("key") << QStringLiteral("Return") << QStringLiteral("sleep") << QStringLiteral("0.3"));
    }

    void TearDown() override
    {
        // The outer run opens no project of its own, so there is nothing to undo in it. In the
        // child this also runs after a failed ASSERT, which may leave a scene open or the project
        // playing; both end before the project closes.
        if (!RealXDrag::inChild(FirstHourMarker) || !engine())
            return;
        ShellTest::discardOpenScene(engine());
        ShellTest::stopSimulation(engine());
        ShellTest::closeProjectUnsaved();
    }

    // Set when the test object is built, so the application is also fetched in the outer run.
    LumekApp &app = ShellTest::app();
};

// The whole first hour, each step's screen kept for a look.
TEST_F(FirstHourUnderX, ANewProjectLitSavedAndOpenedAgainByHand)
{
    if (!RealXDrag::inChild(FirstHourMarker)) {
        const QString missing = RealXDrag::missingPrograms();
        // Missing programs count as a failure, not as a skipped test.
        if (!missing.isEmpty()) {
            ADD_FAILURE() << "the first hour by hand needs " << missing.toStdString();
            return;
        }
        // The size equals the window geometry set in the child, so the window fills the screen. 24
        // bits of colour let the pixel checks compare full red, green and blue values.
        WidgetTestSupport::TestXServer server(
            {QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1600x900x24")});
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        // The child is chosen by its full test name, which must be changed together with the names
        // in TEST_F. With a stale name no test would run, and the PASSED check below would fail.
        const QString output = server.runChild(QStringLiteral("FirstHourUnderX.ANewProjectLitSavedAndOpenedAgainByHand"),
                                               QString::fromLatin1(FirstHourMarker), QStringLiteral("1"), 300000);
        // Two checks are needed: one for a run reported as FAILED, one for googletest's own
        // summary, which also catches a child that ended without running the test.
        EXPECT_FALSE(output.startsWith(QStringLiteral("FAILED"))) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    ShellTest::closeProjectUnsaved();
    // The folder is deleted when this object goes out of scope, so it has to live across both
    // saving and opening again.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("first hour.kmproj"));
    // A maximised window would not take the geometry set next, so it goes back to its normal state
    // first.
    gui()->showNormal();
    gui()->setGeometry(0, 0, 1600, 900);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gui(), 10000));
    QTest::qWait(300);
    shot("01_landing");

    // A new project from the keyboard.
    keys(QStringLiteral("ctrl+n"));
    ASSERT_TRUE(within([&] { return projectOpen(); })) << "Ctrl+N made no project";
    settle();
    ASSERT_TRUE(within([&] { return plan()->isVisible(); }));
    // The browser, where the fixtures' cards are, shown from its button.
    QAction *browserShown = engine()->preferences()->action(LumekPreferences::BrowserVisible);
    // The setting may already be on from the preferences, and then a click would hide the browser.
    if (!browserShown->isChecked()) {
        QToolButton *button = buttonFor(browserShown);
        ASSERT_NE(button, nullptr);
        clickOn(button);
    }
    ASSERT_TRUE(within([&] { return gui()->browser()->isVisible(); }));
    shot("02_new_project");

    // Two rooms dragged out with the add panel's space card.
    ASSERT_TRUE(rooms().empty());
    pickCard(PainterWidget::SpaceAction);
    ASSERT_TRUE(in("SpacePainter"));
    // The rooms span x 0.12 to 0.42 and 0.55 to 0.85, both with y 0.2 to 0.7. Their centres,
    // (0.27, 0.45) and (0.7, 0.45), are where the fixtures are placed later, so moving a room
    // means moving those clicks too.
    drag(viewAt(0.12, 0.2), viewAt(0.42, 0.7));
    // No card is picked again: the space tool has to stay active after the first room.
    drag(viewAt(0.55, 0.2), viewAt(0.85, 0.7));
    keys(QStringLiteral("Escape"));
    // Leaves the tool with as many Escapes as it takes, at most two more, and stops as soon as the
    // select state is active.
    for (int i = 0; i < 2 && !in("Select"); ++i)
        keys(QStringLiteral("Escape"));
    ASSERT_EQ(rooms().size(), 2u);
    // Relies on rooms() listing them in the order drawn. The later checks that the RGB fixture
    // lies in the hall and the dimmer in the foyer would show a swap.
    const ObjectId hall = rooms()[0], foyer = rooms()[1];
    shot("03_two_rooms");

    // The shipped models brought in as the library wizard brings them, one
    // of each placed from the add panel's fixture library.
    ASSERT_TRUE(engine()->undoManager()->push(std::make_unique<AddAndRemoveFixtureModelsCommand>(
        QList<FixtureModelKey>{RgbKey, DimmerKey}, QList<FixtureModelKey>{}, engine())));
    settle();
    pickCard(PainterWidget::FixturesAction);
    auto *library = gui()->painterWidget()->findChild<FixtureLibraryWidget *>();
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(within([&] { return library->view()->isVisible(); }));
    clickRow(library->view(), rowNamed(library->view(), QStringLiteral("RGB")));
    ASSERT_TRUE(in("SingleFixturePainter"));
    shot("04_library_armed");
    click(viewAt(0.27, 0.45));
    // The library page may have closed after the first fixture was placed; its card is picked
    // again only in that case.
    if (!library->view()->isVisible())
        pickCard(PainterWidget::FixturesAction);
    clickRow(library->view(), rowNamed(library->view(), QStringLiteral("Dimmer")));
    shot("05_dimmer_armed");
    click(viewAt(0.7, 0.45));
    for (int i = 0; i < 2 && !in("Select"); ++i)
        keys(QStringLiteral("Escape"));
    ASSERT_TRUE(in("Select"));
    // Read once and kept: the ids are compared after reopening, and rgb.at serves for the click,
    // the blue checks and the browser card's match.
    const Placed rgb = placedOf(RgbKey), dimmer = placedOf(DimmerKey);
    ASSERT_NE(rgb.instance, Archive::INVALID_OBJECT) << "no RGB fixture placed";
    ASSERT_NE(dimmer.instance, Archive::INVALID_OBJECT) << "no dimmer placed";
    EXPECT_EQ(rgb.space, hall);
    EXPECT_EQ(dimmer.space, foyer);
    shot("06_fixtures_placed");

    // The RGB fixture selected by a click on it.
    click(onScreen(rgb.at));
    EXPECT_TRUE(engine()->selectionManager()->isSelected(FixtureInstance::ARRAY_ID, rgb.instance));
    shot("07_fixture_selected");

    // Patched by hand: its card in the browser dragged onto channel 1 of
    // the patch page.
    LumekTabWidget *tabs = gui()->contextWidget()->selectionContext()->tabWidget();
    // The same PatchTab number picks the tab to click and the page that patchPage() returns, so
    // the two must stay in step.
    clickOn(tabs->tabBar(), tabs->tabBar()->tabRect(SelectionContextWidget::PatchTab).center());
    PatchWidget *page = patchPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(within([&] { return page->isVisible(); })) << "the patch tab shows the patch page";
    shot("08_patch_page");
    PatchView *grid = page->patchView();
    const PatchView::Geometry &g = grid->geometry();
    // The middle of the first cell: half a cell in from the grid's corner, less what is scrolled
    // away, then mapped to the screen. With both scroll bars at 0 it is simply half a cell right
    // and down.
    const QPoint channelOne = grid->viewport()->mapToGlobal(
        QPoint(g.cellWidth / 2, g.cellHeight / 2) -
        QPoint(grid->horizontalScrollBar()->value(), grid->verticalScrollBar()->value()));
    Browser *browser = gui()->browser();
    BrowserItemView *cards = browser->list(Browser::FixtureList);
    ASSERT_TRUE(cards->isVisible());
    QModelIndex card;
    // Role 257 is compared with the fixture's id, so the card is found by what it stands for and
    // not by its caption.
    for (int row = 0; row < cards->model()->rowCount(); ++row)
        if (cards->model()->index(row, 0).data(257).toUInt() == rgb.fixture)
            card = cards->model()->index(row, 0);
    ASSERT_TRUE(card.isValid()) << "the RGB fixture's card";
    // The button is held for 0.8 instead of the default 0.4 before the drop.
    drag(cards->viewport()->mapToGlobal(cards->visualRect(card).center()), channelOne, 0.8);
    ASSERT_TRUE(within([&] { return patch().count(rgb.fixture) != 0; })) << "the drop patched nothing";
    EXPECT_EQ(patch().at(rgb.fixture), 0) << "patched from channel 1";
    shot("09_patched");

    // A scene placed in the hall, opened and given the blue swatch.
    pickCard(PainterWidget::ScenesAction);
    auto *scenes = gui()->painterWidget()->findChild<SceneLibraryWidget *>();
    ASSERT_NE(scenes, nullptr);
    ASSERT_TRUE(within([&] { return scenes->view()->isVisible(); }));
    QModelIndex staticRow;
    // The row is recognised by its scene type, so the check does not depend on its text or place
    // in the list.
    for (int row = 0; row < scenes->view()->model()->rowCount(); ++row)
        if (scenes->view()->model()->index(row, 0).data(SceneLibraryWidget::SceneTypeRole).toInt() == Scene::Static)
            staticRow = scenes->view()->model()->index(row, 0);
    clickRow(scenes->view(), staticRow);
    ASSERT_TRUE(in("ScenePainter"));
    // Still inside the hall, whose y runs to 0.7, but below the RGB fixture at 0.45, so the scene
    // and the fixture can be clicked separately.
    click(viewAt(0.27, 0.62));
    // Also stops when a scene is already open in the editor, so that one is not sent an Escape.
    for (int i = 0; i < 2 && !in("Select") && engine()->sceneEditor()->currentScene() == Archive::INVALID_OBJECT; ++i)
        keys(QStringLiteral("Escape"));
    const std::vector<ObjectId> made = staticScenesIn(hall);
    ASSERT_EQ(made.size(), 1u) << "one static scene in the hall";
    const ObjectId look = made[0];
    shot("10_scene_placed");
    // Placing may already have opened the scene; the double click is for when it has not.
    if (engine()->sceneEditor()->currentScene() != look)
        click(onScreen(sceneAt(look)), 1, 2);
    ASSERT_EQ(engine()->sceneEditor()->currentScene(), look) << "the scene opens in its editor";
    auto *context = qobject_cast<SceneEditorContextWidget *>(
        gui()->contextWidget()->page(ContextWidget::SceneEditorPage));
    ASSERT_NE(context, nullptr);
    StaticSceneContextWidget *edit = context->staticScenePage();
    ASSERT_TRUE(within([&] { return edit->isVisible(); }));
    shot("11_scene_open");
    ColourSwatchButton *blueSwatch = nullptr;
    // Hue 240 is pure blue in degrees, which is what the later pixel check looks for. Greys have
    // hue -1 and cannot match.
    for (ColourSwatchButton *swatch : edit->swatchCard()->swatches())
        if (swatch->colour().hsvHue() == 240)
            blueSwatch = swatch;
    ASSERT_NE(blueSwatch, nullptr) << "a blue swatch";
    ASSERT_TRUE(blueSwatch->isEnabled()) << "the hall's fixture is selected in the scene";
    clickOn(blueSwatch);
    shot("12_scene_blue");
    QToolButton *commit = buttonFor(engine()->sceneEditor()->commitAction());
    ASSERT_NE(commit, nullptr);
    clickOn(commit);
    ASSERT_TRUE(within([&] { return engine()->sceneEditor()->currentScene() == Archive::INVALID_OBJECT; }));

    // Played: the fixture shows blue on the screen, and not after Stop.
    const QPoint rgbOnScreen = onScreen(rgb.at);
    // Without this check a fixture that was blue from the start would pass the playing check
    // below.
    EXPECT_FALSE(blue(pixelAt(rgbOnScreen))) << "blue before playing";
    press(SimulatorActions::Play);
    ASSERT_TRUE(within([&] { return ShellTest::simulating(engine()); }));
    activate(look);
    EXPECT_TRUE(within([&] { return blue(pixelAt(rgbOnScreen)); }))
        << "the fixture on the screen is " << pixelAt(rgbOnScreen).name().toStdString();
    shot("13_simulated");
    press(SimulatorActions::Stop);
    ASSERT_TRUE(within([&] { return !ShellTest::simulating(engine()); }));
    EXPECT_TRUE(within([&] { return !blue(pixelAt(rgbOnScreen)); })) << "still blue after Stop";

    // Saved, closed and opened again through the file dialogs.
    throughFileDialog(QStringLiteral("ctrl+s"), SaveTitle, file, "14_save_dialog");
    ASSERT_TRUE(within([&] { return QFileInfo::exists(file); })) << "nothing saved at " << file.toStdString();
    EXPECT_TRUE(within([&] { return gui()->windowTitle().startsWith(QStringLiteral("first hour.kmproj")); }))
        << gui()->windowTitle().toStdString();
    shot("15_saved");
    keys(QStringLiteral("ctrl+w"));
    // The project must be gone before opening again, or the next wait for an open project would be
    // met by the old one.
    ASSERT_TRUE(within([&] { return !projectOpen(); })) << "Ctrl+W left the project open";
    throughFileDialog(QStringLiteral("ctrl+o"), OpenTitle, file, "16_open_dialog");
    ASSERT_TRUE(within([&] { return projectOpen(); })) << "the saved project did not open";
    settle();
    shot("17_reopened");

    // What was made came back: the rooms, the patch and the scene's look.
    const std::vector<ObjectId> reopened = rooms();
    // Compares ids and their order, so it holds only if saving and loading keep both.
    EXPECT_EQ(reopened, (std::vector<ObjectId>{hall, foyer}));
    const Placed rgbAgain = placedOf(RgbKey), dimmerAgain = placedOf(DimmerKey);
    EXPECT_EQ(rgbAgain.fixture, rgb.fixture);
    EXPECT_EQ(rgbAgain.space, hall);
    EXPECT_EQ(dimmerAgain.space, foyer);
    EXPECT_EQ(staticScenesIn(hall), std::vector<ObjectId>{look});
    engine()->selectionManager()->selectFixture(rgb.fixture, SelectionManager::Replace);
    settle();
    // The count comes first because at() throws for a fixture that has no record yet, and this is
    // polled while the records may still be filling.
    EXPECT_TRUE(within([&] { return patch().count(rgb.fixture) != 0 && patch().at(rgb.fixture) == 0; }))
        << "the RGB fixture's patch from channel 1";
    press(SimulatorActions::Play);
    ASSERT_TRUE(within([&] { return ShellTest::simulating(engine()); }));
    activate(look);
    // Taken afresh from the reopened fixture, because the new view may show the plan at another
    // scroll or zoom.
    const QPoint againOnScreen = onScreen(rgbAgain.at);
    EXPECT_TRUE(within([&] { return blue(pixelAt(againOnScreen)); }))
        << "after reopening the fixture is " << pixelAt(againOnScreen).name().toStdString();
    shot("18_reopened_simulated");
    press(SimulatorActions::Stop);
    // The click on Stop is not waited for, so this ends the simulation before the project closes.
    ShellTest::stopSimulation(engine());
    ShellTest::closeProjectUnsaved();
}

} // namespace first_hour
