// The main window's panels through the real application, engine and mode
// machine: the browser's pages, the properties table, the context tabs, the
// painter popover with its media import, the plan view's zoom, the state tool
// bar, the walkthrough overlay, and the objects' context menus run with the
// real QMenu::exec.

#include "browser_test_project.h"
#include "menu_run.h"
#include "real_x_drag.h"
#include "shell_test_support.h"

#include "orbisk/appengine/engine_log.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/commands/media_clip_commands.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/shell/browser.h"
#include "orbisk/shell/browser_item_delegates.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/shell/widgets/lumek_plan_view.h"
#include "orbisk/shell/widgets/painter_widget.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/shell/widgets/state_tool_bar.h"
#include "orbisk/shell/widgets/walkthrough_overlay.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/plan/tests/event_counter.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"
#include "orbisk/widgets/tests/widget_shots.h"
#include "orbisk/widgets/walkthrough_tool_tip.h"
#include "tarnix_widgets/properties_view.h"

#include "lumek_style/lumek_style.h"
#include "lx_engine/playback/engine_parts.h"
#include "lx_engine/playback/playback_engine.h"

#include "lx_engine/appengine/gui_features_manager.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/operations/fixture_creation.h"
#include "lx_objects/display_names.h"
#include "lx_objects/gui_features.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/elided_label.h"
#include "tarnix_widgets/plan_transform_controller.h"
#include "tarnix_widgets/plan_view.h"

#include <QAbstractState>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QWidgetAction>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using ShellTest::MenuRun;

using ShellTest::shotPath;

// Runs the application's own window, engine and mode machine against a new project that SetUp
// makes and TearDown closes. A test changes things through undo commands, posted mode events,
// signals or synthetic mouse events, then reads the result back from widgets, models, the database
// or grabbed pixels. Mode changes and many updates are queued, so the helpers post and setContext
// deliver them before they return and the next line can check the outcome. The application object
// is shared with the other tests of the run, so what a test changes outside the project, such as
// zoom, theme or features, has to be put back. The plain TEST cases further down build their own
// small widgets and machines instead.
class MainWindowPanels : public ::testing::Test
{
protected:
    // A failed assertion here keeps gtest from running the test body, but TearDown still runs,
    // which is why TearDown checks for a project before it closes one.
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = uint32_t(app.project()->dbId());
        QCoreApplication::processEvents();
        // Opening the project queues work for the mode machine. Without this flush a test body
        // could start before Select is active, and the menus and the browser depend on that mode.
        flushQueuedCalls(engine()->stateMachine());
    }
    void TearDown() override
    {
        EngineLog::install(nullptr);
        if (app.project() && app.project()->dbId() >= 0) {
            // The tests leave edits behind, so the flag is cleared first and closeProject sees an
            // unmodified project.
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
        QCoreApplication::processEvents();
    }

    // Puts the small fixture set into the project as one transaction, then lets the queued model
    // updates arrive, so that lists already show the rows when it returns. Callers rely on the
    // order of the ids: the fixture at index 1 lies in the space "Hall" and the one at index 0
    // does not. The browser tests count four fixtures.
    std::vector<Archive::ObjectId> addFixtures()
    {
        Archive::EditTransaction edit(db);
        auto fixtures = ShellTest::addBrowserFixtures(db);
        edit.commit();
        QCoreApplication::processEvents();
        return fixtures;
    }
    // An unknown state name gives false, just like a state that is not active. A check that a mode
    // is off therefore says something only if the same name is also seen as active somewhere.
    bool active(const char *state) const
    {
        const QAbstractState *found = engine()->stateMachine()->state(QString::fromLatin1(state));
        return found && found->active();
    }
    // The machine takes ownership of the event, so callers pass a fresh one from new and must not
    // touch it again. The transition happens while the queue is flushed, so the new mode is in
    // place on return.
    void post(QEvent *event)
    {
        engine()->stateMachine()->postEvent(event);
        flushQueuedCalls(engine()->stateMachine());
    }
    // Takes the route through the context manager, which the browser, the tabs, the properties and
    // the painter follow. Both the ordinary event queue and the mode machine are drained, because
    // the followers may react through either.
    void setContext(LumekContext context)
    {
        engine()->contextManager()->setContext(context);
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
    }

    LumekGui *gui() const { return app.engine()->gui(); }
    LumekAppEngine *engine() const { return app.engine(); }

    // gtest makes a new fixture object for each test, so db starts at 0 again, while this
    // reference leads to the application that the helper hands out.
    LumekApp &app = ShellTest::app();
    uint32_t db = 0;
};

} // namespace

// Each menu's entries in order, only in the modes that allow it; the
// entries of the menus' own act, and the borrowed actions lose their data.
TEST_F(MainWindowPanels, ContextMenusListTheirEntriesInOrderOnlyInTheirModes)
{
    // The menus open in Select. In another mode the runs below would return empty strings and fail
    // for a reason that has nothing to do with the entries.
    ASSERT_TRUE(active("Select"));
    const std::vector<Archive::ObjectId> fixtures = addFixtures();
    // The web entry follows the last word from the network, which an earlier
    // test of the run may have given: hear it now, with no controller there.
    engine()->controllerPropertyModel()->refreshFromNode();
    // Opens a menu through the callback it is given and returns the entries as text: "|" between
    // entries, "-" for a separator, "(off)" after a disabled entry and brackets around a submenu.
    // The text is empty when no menu opened. A second argument names the entry to choose, and
    // during is called with the menu while it is open.
    MenuRun menu;
    const QPoint at(100, 100);
    struct Row
    {
        const char *name;
        std::function<void()> open;
        const char *entries;
    };
    // The table is used twice: here for the expected entries in Select, and at the end of the test
    // to show that the same calls open nothing in the space painter.
    const Row rows[] = {
        {"controller", [&] { engine()->execNetworkContextMenu(at); },
         "Change controller...|-|Upload project...|Reload firmware...|Configure controller...|-|"
         "View log...|View web interface(off)|-|Log in...(off)|Log out(off)"},
        {"space", [&] { engine()->execSpaceContextMenu(at); }, "Enable space edits|-|Delete(off)"},
        {"station", [&] { engine()->execStationContextMenu(at); },
         "Edit interface...(off)|-|Preview interface(off)|-|Change station...(off)|Reload firmware...(off)|"
         "Configure station...(off)|-|Delete(off)"},
        {"media clip", [&] { engine()->execMediaClipContextMenu(at, 1); }, "Delete(off)"},
        {"scene", [&] { engine()->execSceneContextMenu(at, 7); }, "Edit...|-|Delete(off)"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(menu.run(row.open).toStdString(), row.entries) << row.name;

    // The short form from the browser; the long form from the plan, with the
    // data lent to the actions while it is open.
    EXPECT_EQ(
        menu.run([&] { engine()->execFixtureContextMenu(at, true, fixtures[0], 0xFFFFFFFF); }).toStdString(),
        "Clone(off)|-|Unpatch(off)|-|Delete(off)")
        << "nothing selected";
    FixturePropertyModel *model = engine()->fixturePropertyModel();
    // Filled from inside the open menu, because the actions have lost their data again by the time
    // run returns.
    QVariant combineData, alignData;
    menu.during = [&](QMenu *) {
        combineData = model->action(FixturePropertyModel::CombineAction)->data();
        alignData = model->action(FixturePropertyModel::AlignWithThisXAction)->data();
    };
    // The fixture id and 42 are different values passed in one call, so the checks below can tell
    // which action got which: Combine carries the fixture's id and the align action carries 42.
    const QString full = menu.run([&] { engine()->execFixtureContextMenu(at, false, fixtures[1], 42); });
    // The callback refers to local variables and would run again with the next menu, so it is
    // taken out as soon as its values are read.
    menu.during = nullptr;
    QString plain = full;
    // The order of the entries is checked without regard to what is enabled. The check for "Change
    // space[Project Space" uses the untouched text instead: a disabled entry would read "Change
    // space(off)" and not match, so a match proves that the entry is enabled.
    plain.remove(QStringLiteral("(off)"));
    EXPECT_TRUE(plain.startsWith("Clone|Combine|Change space[")) << full.toStdString();
    EXPECT_TRUE(full.contains("Change space[Project Space")) << "enabled, listing the spaces";
    EXPECT_TRUE(
        plain.contains("|Align[Align left|Align center (horizontally)|Align right|Align top|"
                       "Align center (vertically)|Align bottom|-|Align with this horizontally|"
                       "Align with this vertically|-|Distribute horizontally|Distribute vertically|-|"
                       "Reflect horizontally|Reflect vertically]|-|Remove from canvas|Unpatch|-|Delete"))
        << full.toStdString();
    EXPECT_EQ(combineData.toUInt(), fixtures[1]);
    EXPECT_EQ(alignData.toUInt(), 42u);
    // The actions belong to the property model and outlive the menu. Data left on them would carry
    // this fixture over to a later use of the same action from somewhere else.
    for (int id : {FixturePropertyModel::CombineAction, FixturePropertyModel::AlignWithThisXAction,
                   FixturePropertyModel::AlignWithThisYAction})
        EXPECT_FALSE(model->action(id)->data().isValid()) << id;
    QImage shot;
    // The picture has to be taken while the menu is open, so the menu is opened a second time just
    // for it.
    menu.during = [&](QMenu *open) { shot = open->grab().toImage(); };
    menu.run([&] { engine()->execFixtureContextMenu(at, false, fixtures[1], 42); });
    menu.during = nullptr;
    EXPECT_TRUE(shot.save(shotPath("orbisk_fixture_context_menu.png")));

    // "Edit..." opens the scene in the editor.
    const auto sceneIds = [this] {
        std::vector<Archive::ObjectId> found;
        for (auto objects = Archive::objects<Scene>(db); objects.next();)
            found.push_back(objects->objectId());
        return found;
    };
    const std::vector<Archive::ObjectId> before = sceneIds();
    SpaceLocation location;
    location.position = QPointF(100, 100);
    // The undo manager takes ownership of the command and runs it, so the scene exists in the
    // database once push has returned.
    engine()->undoManager()->push(
        std::make_unique<CreateSceneCommand>(Scene::TimelineScene, location, false, engine()));
    const std::vector<Archive::ObjectId> after = sceneIds();
    ASSERT_EQ(after.size(), before.size() + 1);
    // Choosing the entry is the point here, not the text that run returns. The editor must then
    // hold the very id that was handed to the menu.
    menu.run([&] { engine()->execSceneContextMenu(at, after.back()); }, QStringLiteral("Edit..."));
    EXPECT_EQ(engine()->sceneEditor()->currentScene(), after.back());
    // The open editor is a mode of its own. It has to be left, with Select active again, before
    // the painter is entered below.
    engine()->sceneEditor()->cancelAction()->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(active("Select"));

    // In the space painter nothing opens, the scene menu included.
    post(new LumekStateChangeEvent<ActivateSpacePainterName>);
    ASSERT_FALSE(active("Select"));
    // A null and an empty QString compare equal, so this holds for a menu that did not open,
    // whichever of the two run returns.
    for (const Row &row : rows)
        EXPECT_EQ(menu.run(row.open), QString()) << row.name;
    EXPECT_EQ(menu.run([&] { engine()->execFixtureContextMenu(at, true, fixtures[0], 0xFFFFFFFF); }),
              QString());
    // Brings the shared machine back to Select, which also shows that the painter was what held
    // the menus back.
    post(new ExitPainterEvent);
    EXPECT_TRUE(active("Select"));
}

// The five pages, numbered as the contexts; texts; empty texts; the
// context-menu request from a row leaves a painter first.
TEST_F(MainWindowPanels, TheBrowserShowsFivePagesThatFollowTheContext)
{
    Browser *browser = gui()->browser();
    const char *const texts[][3] = {
        {"Fixtures", "View and manage fixtures in the project", "There are no fixtures"},
        {"Stations", "View and manage stations in the project", "There are no stations"},
        {"Scenes", "View and manage scenes in the project", "There are no scenes"},
        {"Spaces", "View and manage spaces in the project", "There are no spaces"},
        {"Media", "View and manage media in the project", "There is no media"},
    };
    // Pages count from 1 while the texts and the lists count from 0. Page 3, for example, is
    // checked against texts[2] and list 2, the scenes.
    for (int page = 1; page <= 5; ++page) {
        QAction *action = browser->pageAction(page);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), texts[page - 1][0]);
        EXPECT_TRUE(action->toolTip().contains(texts[page - 1][1])) << page;
        EXPECT_EQ(browser->list(Browser::List(page - 1))->emptyText(), texts[page - 1][2]);
    }
    // 0 and 6 lie just outside the range of pages and must give null rather than the nearest page.
    EXPECT_EQ(browser->pageAction(0), nullptr);
    EXPECT_EQ(browser->pageAction(6), nullptr);

    // Contexts pick pages; NoContext and unknown pages change nothing.
    for (LumekContext context :
         {SceneContext, SpaceContext, StationContext, MediaClipContext, FixtureContext}) {
        setContext(context);
        // The cast works because a context has the same value as its page. Anyone who renumbers
        // one of the two enumerations has to renumber the other.
        EXPECT_EQ(browser->currentPage(), int(context));
    }
    // Starts from a page other than the first, so a fall back to the fixtures page on NoContext or
    // on page 9 would show.
    setContext(SpaceContext);
    setContext(NoContext);
    EXPECT_EQ(browser->currentPage(), Browser::SpacesPage);
    browser->showPage(9);
    EXPECT_EQ(browser->currentPage(), Browser::SpacesPage);

    // An empty list draws its text; the fixtures page lists the project.
    browser->resize(260, 500);
    browser->show();
    EXPECT_TRUE(browser->grab().save(shotPath("orbisk_browser_spaces_empty.png")));
    const std::vector<Archive::ObjectId> fixtures = addFixtures();
    browser->showFixturesPage();
    EXPECT_EQ(browser->currentPage(), Browser::FixturesPage);
    BrowserItemView *list = browser->list(Browser::FixtureList);
    // Must hold before the test goes on, because the first row is used further down to aim the
    // context menu request.
    ASSERT_EQ(list->model()->rowCount(), 4);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection) << "Select is on";
    EXPECT_TRUE(browser->grab().save(shotPath("orbisk_browser_fixtures_page.png")));

    // A request over empty space does nothing, not even leave the painter.
    post(new LumekStateChangeEvent<ActivateSpacePainterName>);
    ASSERT_TRUE(active("SpacePainter"));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::NoSelection) << "Select is off";
    MenuRun menu;
    // At y 480 the point is below the four cards, so no row is under it. The empty text shows that
    // no menu opened, and the next line that the painter is still on.
    EXPECT_EQ(menu.run([&] { emit list->customContextMenuRequested(QPoint(5, 480)); }), QString());
    EXPECT_TRUE(active("SpacePainter"));
    // Over a row: the painter ends before the short-form menu opens.
    const QPoint row = list->visualRect(list->model()->index(0, 0)).center();
    EXPECT_EQ(menu.run([&] { emit list->customContextMenuRequested(row); }).toStdString(),
              "Clone(off)|-|Unpatch(off)|-|Delete(off)");
    EXPECT_TRUE(active("Select"));
    // The browser belongs to the shared window, so it is hidden again for the tests that follow.
    browser->hide();
}

namespace {

// Whether a pixel of colour lies in area, each channel within tolerance: a
// one-pixel border falls between pixels and is blended with its neighbours.
bool hasColour(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 2)
{
    // QRect's right and bottom are the last pixels inside the rectangle, hence the <= in both
    // loops. The area is in image pixels, so a rectangle taken from a widget fits as it stands
    // only at a device pixel ratio of 1.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            // The three channels must match at the same pixel. With tolerance 40 a wanted value of
            // 100 accepts 60 to 140, which lets a thin blended border count. The default of 2 is
            // for flat fills.
            if (std::abs(seen.red() - colour.red()) <= tolerance &&
                std::abs(seen.green() - colour.green()) <= tolerance &&
                std::abs(seen.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

// Records the scenes the playback engine is asked to start.
struct StartedScenes : AbstractSpaceEngine
{
    // Notes the scene and its fade in order of arrival and plays nothing. The third argument is
    // dropped because no check looks at it.
    void startScene(uint32_t scene, int32_t fade, int64_t) override { started.emplace_back(scene, fade); }
    std::vector<std::pair<uint32_t, int32_t>> started;
};

} // namespace

// Cards: the strip in the space's colour, the Positive border on the row
// under the mouse, and the play button on scene cards only in simulation.
TEST_F(MainWindowPanels, TheBrowserCardsShowSpaceColourHoverAndPlayButton)
{
    const std::vector<Archive::ObjectId> fixtures = addFixtures();
    // A browser of its own, on the application's engine, at a usual width.
    Browser own(engine());
    Browser *browser = &own;
    browser->resize(260, 500);
    browser->show();
    QCoreApplication::processEvents();
    browser->showFixturesPage();
    BrowserItemView *list = browser->list(Browser::FixtureList);
    // The checks below use separate places along a card: the strip at the left edge, a click 20
    // pixels in from the left and one 30 pixels in from the right. On a very narrow card these
    // would run into each other.
    ASSERT_GE(list->viewport()->width(), 150);
    ASSERT_NE(qobject_cast<BrowserItemDelegate *>(list->itemDelegate()), nullptr);
    ASSERT_EQ(list->model()->rowCount(), 4);
    // The expected colour goes through the style as well, so it is compared as the style resolves
    // it and not as the raw value.
    const QColor hall = LumekStyle::resolveColour(QColor::fromRgba(0xFF3060C0));
    const QColor positive = LumekStyle::installedPalette().colour(LumekStyle::Positive);
    // "Spot" is in the hall; the top space has no colour, so no strip.
    auto rowOf = [&](Archive::ObjectId id) {
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 0).data(257).toUInt() == id)
                return list->visualRect(list->model()->index(row, 0));
        return QRect();
    };
    // A small patch a little inside the left edge, at mid height, clear of the card's border. For
    // a card at (0, 0) that is 44 high, the centre is at y 21, so the patch covers x 2 to 7 and y
    // 19 to 22.
    auto strip = [](const QRect &card) { return QRect(card.left() + 2, card.center().y() - 2, 6, 4); };
    // Eight by eight pixels at the top middle of the card. The border is a thin line through this
    // patch, so one matching pixel has to be enough.
    auto border = [](const QRect &card) { return QRect(card.center().x() - 4, card.top(), 8, 8); };
    const QRect spot = rowOf(fixtures[1]);
    const QRect washLeft = rowOf(fixtures[0]);
    ASSERT_FALSE(spot.isEmpty());
    // The viewport is grabbed rather than the list, because the card rectangles are in viewport
    // coordinates and a frame around the list would shift them.
    QImage shot = list->viewport()->grab().toImage();
    EXPECT_TRUE(hasColour(shot, strip(spot), hall));
    EXPECT_FALSE(hasColour(shot, strip(washLeft), hall));
    EXPECT_FALSE(hasColour(shot, border(spot), positive, 40)) << "nothing under the mouse";

    // Sets the engine's shared record of the hovered item directly, without moving a mouse. The
    // browser draws its border from that record, not from its own mouse events alone.
    engine()->itemUnderMouse()->setFixture(fixtures[1]);
    QCoreApplication::processEvents();
    shot = list->viewport()->grab().toImage();
    EXPECT_TRUE(hasColour(shot, border(spot), positive, 40));
    EXPECT_FALSE(hasColour(shot, border(washLeft), positive, 40));
    EXPECT_TRUE(browser->grab().save(shotPath("orbisk_browser_fixture_cards.png")));
    // The record belongs to the engine and would otherwise still name this fixture after the test.
    engine()->itemUnderMouse()->clear();

    // Scene cards: the play button only while the project simulation runs.
    SpaceLocation location;
    location.position = QPointF(100, 100);
    engine()->undoManager()->push(
        std::make_unique<CreateSceneCommand>(Scene::TimelineScene, location, false, engine()));
    QCoreApplication::processEvents();
    // This browser was made on the application's engine, so it follows the same context manager
    // and turns to the scenes page along with the main window's.
    setContext(SceneContext);
    BrowserItemView *scenes = browser->list(Browser::SceneList);
    auto *delegate = qobject_cast<SceneBrowserItemDelegate *>(scenes->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    ASSERT_GE(scenes->model()->rowCount(), 1);
    const QModelIndex first = scenes->model()->index(0, 0);
    const Archive::ObjectId sceneId = first.data(257).toUInt();
    QStyleOptionViewItem option;
    // Takes the palette, font and state from the viewport and the rectangle from the card, so that
    // the layout asked for below describes the card as it lies on the screen.
    option.initFrom(scenes->viewport());
    option.rect = scenes->visualRect(first);
    // Looks for the button instead of assuming where it is: from the right edge along the card's
    // middle line, it asks the delegate's layout which button lies under each point. The result is
    // the first hit, inside the button at its right end, or (-1, -1) when the layout has no play
    // button there.
    auto playButton = [&] {
        const CardStyle card = delegate->cardLayout(option, first);
        for (int x = option.rect.right(); x > option.rect.left(); --x) {
            const QPoint at(x, option.rect.center().y());
            if (cardButtonAt(card, at).first == SceneBrowserItemDelegate::PlayButton)
                return at;
        }
        return QPoint(-1, -1);
    };

    // Whatever the playback engine is asked goes to a recorder while the
    // engine is stopped, so that a start shows as a call.
    PlaybackEngine &playback = PlaybackEngine::instance();
    // The playback engine is one object for the whole process, so its running state is remembered
    // here and restored at the end of the test.
    const bool wasRunning = playback.isRunning();
    if (wasRunning)
        playback.stop();
    auto recorder = std::make_unique<StartedScenes>();
    // The recorder is about to be moved into the playback engine. This plain pointer is kept to
    // read the calls and is good only while the playback engine holds the recorder.
    StartedScenes *started = recorder.get();
    playback.setSpaceEngine(std::move(recorder));
    auto click = [&](const QPoint &at) {
        // Item views receive their mouse events on the viewport, and the positions used here are
        // in its coordinates.
        QTest::mouseClick(scenes->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    };

    EXPECT_FALSE(delegate->simulationActive());
    EXPECT_EQ(playButton(), QPoint(-1, -1)) << "no button outside simulation";
    // Clicks near the right end of the card while no button is there, so a delegate that reacted
    // to the place alone, without looking at the mode, would be caught.
    click(QPoint(option.rect.right() - 30, option.rect.center().y()));
    EXPECT_TRUE(started->started.empty());

    // The mode is entered on the application's machine. The delegate and the browser are not told
    // separately, so the checks below show that both follow the machine.
    post(new ActivateProjectSimulationEvent);
    ASSERT_TRUE(active("ProjectSimulationActive"));
    EXPECT_TRUE(delegate->simulationActive());
    EXPECT_TRUE(browser->simulationActive());
    const QPoint play = playButton();
    ASSERT_NE(play, QPoint(-1, -1));
    EXPECT_TRUE(browser->grab().save(shotPath("orbisk_browser_scene_cards_simulation.png")));
    // Off the button the card is only selected; on it the scene starts.
    click(QPoint(option.rect.left() + 20, option.rect.center().y()));
    EXPECT_TRUE(started->started.empty());
    QTest::mouseClick(scenes->viewport(), Qt::RightButton, Qt::NoModifier, play);
    EXPECT_TRUE(started->started.empty()) << "only the left button plays";
    // The only click in this test that may start a scene. Exactly one recorded call also rules out
    // that press and release each started it.
    click(play);
    ASSERT_EQ(started->started.size(), 1u);
    EXPECT_EQ(started->started[0].first, sceneId);
    EXPECT_EQ(started->started[0].second, 0x7FFFFFFF);

    // Order matters from here on: the simulation ends while the recorder is still in place, then
    // the recorder goes, then playback resumes if it ran before.
    post(new DeactivateProjectSimulationEvent);
    EXPECT_FALSE(delegate->simulationActive());
    EXPECT_EQ(playButton(), QPoint(-1, -1));
    // Gives up the recorder, so started must not be used after this line.
    playback.setSpaceEngine(nullptr);
    if (wasRunning)
        playback.start();
}

// A scene card's fill follows its play state: none when stopped, the
// style's brush of the state otherwise; the flag goes with the brush.
TEST(SceneBrowserCards, FillFollowsTheSceneState)
{
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("Evening"));
    model.appendRow(item);
    // Without an engine the delegate knows of no simulation. The layout is then free of buttons,
    // and the fill can be looked at by itself.
    SceneBrowserItemDelegate delegate(nullptr);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 240, 44);
    option.state = QStyle::State_Enabled;
    // 99 stands for a value outside the small run of states. What is expected comes from the style
    // at each step, so the test does not fix which states have a brush, only that the card agrees
    // with the style.
    for (int state : {0, 1, 2, 3, 99}) {
        item->setData(state, SceneBrowserItemDelegate::SceneStateRole);
        const CardStyle card = delegate.cardLayout(option, model.index(0, 0));
        // Built with the pixel ratio that the card itself reports, so that both brushes are made
        // for the same scale.
        const QBrush expected = LumekStyle::sceneStateBrush(state, card.devicePixelRatio);
        EXPECT_EQ(bool(card.flags & CardStyle::ShowPattern), expected.style() != Qt::NoBrush) << state;
        EXPECT_EQ(card.patternBrush.style(), expected.style()) << state;
        // The colour is compared only for solid brushes. For other brush styles the test settles
        // for the same style.
        if (expected.style() == Qt::SolidPattern) {
            EXPECT_EQ(card.patternBrush.color(), expected.color()) << state;
        }
        EXPECT_TRUE(card.buttons.isEmpty()) << "no simulation without an engine";
    }
}

// The columns of the table of context and selection, and the history kept
// for the editing modes.
TEST_F(MainWindowPanels, ThePropertiesPanelShowsTheEditorOfContextAndSelection)
{
    PropertiesWidget *properties = gui()->propertiesWidget();
    EXPECT_EQ(properties->width(), int(dpiScaled(300)));
    // Equal limits mean that the panel cannot be resized, so the width checked above holds in
    // whatever layout it is put.
    EXPECT_EQ(properties->minimumWidth(), properties->maximumWidth());
    NoSelectionLabel *label = properties->stack()->noSelectionLabel();
    EXPECT_EQ(label->text(), "Nothing is selected");
    EXPECT_EQ(int(label->alignment()), 0x84);
    EXPECT_FALSE(label->isEnabled());

    const std::vector<Archive::ObjectId> fixtures = addFixtures();
    LumekSelectionManager *selection = engine()->selectionManager();
    // Called with -1 where the test wants nothing at all selected. Further down clear(2) empties
    // just the array in which the fixture was selected.
    selection->clear(-1);
    setContext(FixtureContext);
    // An empty editor name means that the label is showing instead of an editor.
    EXPECT_EQ(properties->currentEditorName(), QString());
    properties->resize(properties->width(), 400);
    EXPECT_TRUE(properties->grab().save(shotPath("orbisk_properties_nothing_selected.png")));
    selection->selectOne(2, fixtures[0], 5);
    EXPECT_EQ(properties->currentEditorName(), "FixturePropertyWidget");
    EXPECT_TRUE(properties->grab().save(shotPath("orbisk_properties_fixture.png")));
    // NoContext leaves the page; another context without its kind selected
    // shows the label.
    setContext(NoContext);
    selection->clear(2);
    EXPECT_EQ(properties->currentEditorName(), "FixturePropertyWidget");
    setContext(SceneContext);
    EXPECT_EQ(properties->currentEditorName(), QString());

    // A mode's page returns to the page it covered; an editor shown through
    // the table empties the history.
    PropertiesStackedWidget *stack = properties->stack();
    QWidget *fixturePage = properties->editor(PropertiesWidget::FixtureProperties);
    QWidget *timeline = properties->editor(PropertiesWidget::TimelineElementPainter);
    QWidget *sampler = properties->editor(PropertiesWidget::FixtureSamplerProperties);
    // Pushing remembers the covered page and popping goes back to it: the fixture page is shown,
    // the timeline page covers it, and the pop brings the fixture page back.
    stack->showEditor(fixturePage);
    stack->pushEditor(timeline);
    EXPECT_EQ(stack->currentEditor(), timeline);
    stack->popPage();
    EXPECT_EQ(stack->currentEditor(), fixturePage);
    // Here the covering page is replaced through showEditor instead of being popped. The
    // remembered page is forgotten with it, so the next pop has nothing to return to and ends at
    // the label.
    stack->pushEditor(sampler);
    stack->showEditor(fixturePage);
    EXPECT_TRUE(stack->history().empty());
    stack->popPage();
    EXPECT_EQ(stack->currentEditor(), nullptr) << "the label when nothing is kept";

    // Each editor has one page beside the label, made when first asked for.
    for (int which = 0; which < PropertiesWidget::EditorCount; ++which)
        properties->editor(PropertiesWidget::Editor(which));
    EXPECT_EQ(properties->stack()->count(), 12);
}

// A page made when it is first shown, with the selection already made,
// shows what the page made before the selection shows.
TEST_F(MainWindowPanels, APropertiesPageMadeOnFirstShowShowsWhatOneMadeBeforeShows)
{
    const std::vector<Archive::ObjectId> fixtures = addFixtures();
    // Stays invalid if no space is called "Hall". The assertion after the loop then stops the test
    // before the id is used for a selection.
    Archive::ObjectId hall = Archive::INVALID_OBJECT;
    for (auto spaces = Archive::objects<Space>(db); spaces.next();)
        if (spaces->id.name() == QLatin1String("Hall"))
            hall = spaces->objectId();
    ASSERT_NE(hall, Archive::INVALID_OBJECT);
    const struct
    {
        LumekContext context;
        Archive::ArrayId array;
        Archive::ObjectId object;
        PropertiesWidget::Editor editor;
        const char *page;
    } cases[] = {
        {FixtureContext, 2, fixtures[1], PropertiesWidget::FixtureProperties, "FixturePropertyWidget"},
        {SpaceContext, Space::ARRAY_ID, hall, PropertiesWidget::SpaceProperties, "SpacePropertiesWidget"},
    };
    LumekSelectionManager *selection = engine()->selectionManager();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        selection->clear(-1);
        setContext(c.context);
        // The early panel gets its page before anything is selected and has to follow the
        // selection when it comes. The late panel is made afterwards and has to read the selection
        // as it finds it. Both are apart from the main window's own panel.
        PropertiesWidget early(engine());
        early.editor(c.editor);
        selection->selectOne(c.array, c.object, 5);
        QCoreApplication::processEvents();
        PropertiesWidget late(engine());
        // Taken before the panel is shown. One page more after updatePage proves that the
        // constructor did not make the editor in advance.
        const int before = late.stack()->count();
        for (PropertiesWidget *panel : {&early, &late}) {
            panel->resize(panel->width(), 400);
            panel->show();
            panel->updatePage();
            EXPECT_EQ(panel->currentEditorName(), c.page);
        }
        EXPECT_EQ(late.stack()->count(), before + 1) << "the page is made when first shown";
        // Settled (the page's sections open with an animation) and alike.
        QImage last;
        // Tries again until the condition holds or five seconds have passed. Two grabs of the late
        // panel in a row must be equal, which shows that it has come to rest, and the early one
        // must look the same at that moment. The first try fails in any case, because last is
        // still an empty image.
        EXPECT_TRUE(RealXDrag::Hand::within(
            [&] {
                const QImage now = late.grab().toImage();
                const bool settled = now == last && now == early.grab().toImage();
                last = now;
                return settled;
            },
            5000));
        EXPECT_TRUE(late.grab().save(shotPath(QStringLiteral("orbisk_properties_%1_made_on_first_show.png")
                                                  .arg(QLatin1String(c.page))
                                                  .toLatin1()
                                                  .constData())));
    }
    // The selection belongs to the engine and outlasts the two panels.
    selection->clear(-1);
}

// The four tabs and their contexts; Control's choice among its three; the
// simulated clock with the simulation.
TEST_F(MainWindowPanels, TheContextTabsAndTheContextFollowEachOther)
{
    ContextWidget *context = gui()->contextWidget();
    EXPECT_EQ(context->currentPage(), ContextWidget::SelectionContextPage) << "Select shows the tabs";
    SelectionContextWidget *tabs = context->selectionContext();
    LumekTabWidget *tabWidget = tabs->tabWidget();
    EXPECT_EQ(tabWidget->objectName(), "selectionContextTabWidget");
    EXPECT_EQ(tabs->page(SelectionContextWidget::ControlTab)->objectName(), "controlContextWidget");
    const char *const texts[][2] = {{"Home", "Programming suggestions, walkthroughs and online help"},
                                    {"Patch", "Map fixtures on your canvas to physical fixtures"},
                                    {"Control", "Tools to manage how your lighting is activated"},
                                    {"Network", "Manage the lighting control hardware"}};
    for (int tab = 0; tab < 4; ++tab) {
        EXPECT_EQ(tabWidget->tabText(tab), texts[tab][0]);
        EXPECT_TRUE(tabWidget->tabToolTip(tab).contains(texts[tab][1])) << tab;
    }
    auto choose = [&](int tab) {
        // Changes the tab as a user's click would in the end, and leaves it to the connections
        // between tab and context to do the rest.
        tabWidget->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    };
    LumekContextManager *contexts = engine()->contextManager();
    const struct
    {
        int tab;
        LumekContext context;
    } pairs[] = {{0, NoContext}, {1, FixtureContext}, {3, StationContext}, {2, SceneContext}};
    // Control comes last and is reached from the station context, which is none of its own. With
    // nothing chosen among its three contexts it falls back to scenes.
    for (const auto &pair : pairs) {
        choose(pair.tab);
        EXPECT_EQ(contexts->context(), pair.context) << pair.tab;
    }
    // Already a Control context: kept.
    setContext(MediaClipContext);
    EXPECT_EQ(tabWidget->currentIndex(), 2);
    choose(0);
    EXPECT_EQ(tabWidget->currentIndex(), 0) << "NoContext selects Home";
    // Spaces win over media clips when Control is chosen.
    const std::vector<Archive::ObjectId> fixtures = addFixtures();
    (void)fixtures;
    QTemporaryDir none;
    LumekSelectionManager *selection = engine()->selectionManager();
    // Starts from an empty selection, so the two kinds selected below are the only ones that can
    // sway the choice.
    selection->clear(-1);
    bitvector spaces(8), clips(8);
    spaces.setBit(1, true);
    clips.setBit(2, true);
    selection->select(45, spaces, 4 | 1);
    selection->select(7, clips, 4 | 1);
    // The test is on Home at this point, so choosing Control has to pick a context anew. Spaces
    // and clips are both selected, which makes the result a matter of precedence.
    choose(2);
    EXPECT_EQ(contexts->context(), SpaceContext);
    selection->clear(-1);

    // The clock and its separator show together, only in simulation.
    EXPECT_FALSE(tabs->isSimulatedClockVisible());
    // The setter is called directly. What is checked is that clock and separator agree after each
    // switch, without having to run a simulation.
    tabs->setSimulatedClockVisible(true);
    EXPECT_TRUE(tabs->isSimulatedClockVisible());
    tabs->setSimulatedClockVisible(false);
    EXPECT_FALSE(tabs->isSimulatedClockVisible());

    context->resize(900, 200);
    for (int tab = 0; tab < 4; ++tab) {
        choose(tab);
        EXPECT_TRUE(context->grab().save(
            shotPath(QStringLiteral("orbisk_context_tab_%1.png").arg(tab).toUtf8().constData())));
    }
}

// The cards, the pages with Back, one ExitPainter per page change, the
// context rules and the media import through Qt's own file dialog.
TEST_F(MainWindowPanels, ThePainterWidgetOpensLibrariesAndImportsMedia)
{
    PainterWidget *painter = gui()->painterWidget();
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(painter->button(PainterWidget::FixturesAction)->objectName(), "fixturePainterButton");
    EXPECT_EQ(painter->button(PainterWidget::ScenesAction)->objectName(), "scenePainterButton");
    EXPECT_EQ(painter->button(PainterWidget::SpaceAction)->objectName(), "spacePainterButton");
    EXPECT_EQ(painter->button(PainterWidget::FixturesAction)->cardStyle.flags, 5u);
    EXPECT_EQ(painter->button(PainterWidget::MediaAction)->cardStyle.flags, 1u);
    keepWidgetShot(*painter, "painter_buttons");
    EXPECT_EQ(PainterWidget::mediaFilter(), "Media files (*.asf *.avi *.divx *.dv *.f4v *.flv *.m2v *.m4v "
                                            "*.mov *.mp2 *.mp4 *.mpe *.mpeg2 *.mpeg4 "
                                            "*.mpg *.wmv *.jpg *.jpeg)");
    // Hidden features hide their cards, not only grey them.
    for (PainterWidget::ActionId id : {PainterWidget::StationsAction, PainterWidget::MediaAction})
        EXPECT_EQ(painter->button(id)->isHidden(), !painter->action(id)->isVisible()) << id;
    painter->resize(280, 420);
    EXPECT_TRUE(painter->grab().save(shotPath("orbisk_painter_cards.png")));

    auto *select = qobject_cast<QState *>(engine()->stateMachine()->state(QStringLiteral("Select")));
    ASSERT_NE(select, nullptr);
    // Counts the exit events that reach Select. They matter because a page change in the painter
    // has to end a painting mode that may still be on.
    EventCounter exits(select, ExitPainterEvent::eventType());
    auto settle = [&] {
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
    };
    painter->action(PainterWidget::FixturesAction)->trigger();
    settle();
    EXPECT_EQ(painter->currentPage(), PainterWidget::FixtureLibraryPage);
    EXPECT_NE(painter->findChild<QWidget *>(QStringLiteral("fixtureLibraryWidget")), nullptr);
    EXPECT_TRUE(painter->grab().save(shotPath("orbisk_painter_fixture_library.png")));
    setContext(FixtureContext);
    EXPECT_EQ(painter->currentPage(), PainterWidget::FixtureLibraryPage) << "its own context keeps the page";
    setContext(StationContext);
    EXPECT_EQ(painter->currentPage(), PainterWidget::ButtonsPage);
    // Opening the scene library and going back happen without settling in between. Both events
    // wait in the queue and are counted when settle runs.
    painter->action(PainterWidget::ScenesAction)->trigger();
    painter->action(PainterWidget::BackAction)->trigger();
    settle();
    // The four are: the fixture library opens, the station context brings the cards back, the
    // scene library opens, and Back returns to the cards. The fixture context in between changed
    // no page and adds nothing.
    EXPECT_EQ(exits.count, 4) << "one per page change, the way back too";

    // Cancel: nothing pushed, the remembered path kept.
    VersionedSettings &settings = VersionedSettings::instance();
    // A known value is stored first, so a cancelled dialog that still wrote a path would be
    // noticed.
    settings.setValue(QStringLiteral("File/LastMedia"), QStringLiteral("/nowhere/before.jpg"));
    QUndoStack *stack = engine()->undoManager()->projectStack();
    ASSERT_NE(stack, nullptr);
    const int before = stack->count();
    {
        // The script has to exist before the action is triggered, because trigger does not return
        // until the modal dialog is closed. The braces end its life before the next script is set
        // up. An empty pick stands for Cancel.
        AppTestSupport::ModalScript script;
        script.pick(QString());
        painter->action(PainterWidget::MediaAction)->trigger();
        EXPECT_TRUE(script.finished());
    }
    EXPECT_EQ(stack->count(), before);
    EXPECT_EQ(settings.value(QStringLiteral("File/LastMedia")).toString(), "/nowhere/before.jpg");

    // A real clip with an upper-case name is imported as one undoable edit.
    QTemporaryDir folder;
    const QString clip = folder.path() + QStringLiteral("/CLIP.MP4");
    QProcess ffmpeg;
    // Makes a one-second clip of 64 by 48 pixels, so that the import has real video to open. The
    // ffmpeg program has to be found on the path. If it cannot start, takes over a minute or
    // reports an error, the test stops at the assertion.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=d=1:s=64x48", clip});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
    {
        AppTestSupport::ModalScript script;
        script.pick(clip);
        painter->action(PainterWidget::MediaAction)->trigger();
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(script.seen.size(), 1u);
    }
    // One more entry on the stack, together with one clip in the list below, shows that the import
    // is a single undo step.
    EXPECT_EQ(stack->count(), before + 1);
    EXPECT_EQ(settings.value(QStringLiteral("File/LastMedia")).toString(), clip);
    EXPECT_EQ(engine()->mediaClips()->rowCount(), 1);

    // A chosen file that is no media, or one gone before the import, is
    // named in a warning and nothing is pushed.
    const QString words = folder.path() + QStringLiteral("/notes.mp4");
    {
        // The file object is closed at the end of this block, so the words are on disk before the
        // import tries to read them.
        QFile file(words);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("just some words, not a video\n");
    }
    const QString gone = folder.path() + QStringLiteral("/gone.jpg");
    // The first file exists with a media name but has other contents, while the second was never
    // created. Both must end in the same warning.
    for (const QString &refused : {words, gone}) {
        // A new script for each file, so that seen holds the dialogs of this round only and its
        // size of 1 means one warning per refused import.
        AppTestSupport::ModalScript script;
        script.click(QStringLiteral("OK"));
        // push gives false when the command refuses to run. The stack count after the loop
        // confirms that a refused command leaves no entry behind.
        EXPECT_FALSE(engine()->undoManager()->push(
            std::make_unique<ImportMediaClipCommand>(engine(), QStringList{refused})));
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].title, QStringLiteral("Import Media"));
        EXPECT_EQ(script.seen[0].text, QStringLiteral("1 file could not be opened as media."));
        EXPECT_EQ(script.seen[0].informative, QDir::toNativeSeparators(refused));
    }
    EXPECT_EQ(stack->count(), before + 1);
    EXPECT_EQ(engine()->mediaClips()->rowCount(), 1);
}

// Zoom 1 to 100 per cent over the presets, checked in screen pixels.
TEST_F(MainWindowPanels, ThePlanViewZoomsWithinItsLimits)
{
    LumekPlanView *view = gui()->planView();
    Tarnix::PlanTransformController *zoom = view->transformController();
    EXPECT_EQ(zoom->minimumZoom(), 1);
    EXPECT_EQ(zoom->maximumZoom(), 100);
    EXPECT_EQ(zoom->zoomPresets, (std::set<double>{1, 2, 5, 10, 20, 50, 100}));
    EXPECT_EQ(view->sceneRectMode(), 2);
    EXPECT_EQ(view->sceneRectMargin(), 3);
    for (double percent : {1.0, 50.0, 100.0}) {
        zoom->setZoom(percent);
        // 100 scene units across the screen at that zoom.
        const QPoint a = view->mapFromScene(QPointF(0, 0));
        // 1000 scene units are 500 pixels at 50 per cent, which is where 10 * percent comes from.
        // Taking the difference of two points keeps the scroll position out of it, and the
        // tolerance of 1 allows for rounding to whole pixels.
        const QPoint b = view->mapFromScene(QPointF(1000, 0));
        EXPECT_NEAR(b.x() - a.x(), 10 * percent, 1) << percent;
    }
    zoom->setZoom(100);
    EXPECT_FALSE(view->zoomInAction()->isEnabled());
    // A disabled QAction ignores trigger, so the zoom stays at its upper limit.
    view->zoomInAction()->trigger();
    EXPECT_EQ(zoom->zoom(), 100);
    view->zoomOutAction()->trigger();
    EXPECT_EQ(zoom->zoom(), 50) << "to the next preset down";
    // Values outside the limits are pulled to the nearest limit and not refused: 500 becomes 100,
    // and 0.01 becomes 1.
    zoom->setZoom(500);
    EXPECT_EQ(zoom->zoom(), 100);
    zoom->setZoom(0.01);
    EXPECT_EQ(zoom->zoom(), 1);
    // The plan view is shared, so it is left at full zoom rather than at the 1 per cent of the
    // last check.
    zoom->setZoom(100);

    // The painter repaints the whole viewport.
    EXPECT_EQ(view->viewportUpdateMode(), QGraphicsView::MinimalViewportUpdate);
    post(new LumekStateChangeEvent<ActivateSpacePainterName>);
    EXPECT_EQ(view->viewportUpdateMode(), QGraphicsView::FullViewportUpdate);
    post(new ExitPainterEvent);
    EXPECT_EQ(view->viewportUpdateMode(), QGraphicsView::MinimalViewportUpdate);
}

// The bar shows the innermost mode and is empty without one.
namespace {

// A page with freely chosen actions and an optional header, just enough to look at what the
// container builds around it.
class TestPropertiesPage : public PropertiesView<QWidget>
{
public:
    TestPropertiesPage(QList<QAction *> leading, QList<QAction *> trailing, bool header) : m_header(header)
    {
        for (QAction *action : leading)
            addLeadingAction(action);
        for (QAction *action : trailing)
            addTrailingAction(action);
    }
    // Counts the requests, because each call makes a new label. A container that asked twice would
    // get a second one, which the test would see in headerRequests.
    QWidget *headerWidget() override
    {
        ++headerRequests;
        return m_header ? new QLabel(QStringLiteral("header")) : nullptr;
    }
    int headerRequests = 0;

private:
    bool m_header;
};

} // namespace

TEST(PropertiesPageOnItsOwn, ToolBarTakesLeadingThenSpacerThenTrailingLastFirst)
{
    // The actions live on the stack ahead of the containers, so they outlast the bars and pages
    // that refer to them.
    QAction l1(QStringLiteral("L1")), l2(QStringLiteral("L2")), a(QStringLiteral("A")),
        b(QStringLiteral("B"));
    struct Case
    {
        QList<QAction *> leading, trailing;
        bool header;
        QStringList bar; // "|" is the spacer
    };
    // Trailing actions appear in reverse, so the first one listed ends up at the right edge: A and
    // B give "B", "A" after the spacer. With no trailing actions there is no spacer either.
    const std::vector<Case> cases = {
        {{&l1, &l2}, {&a, &b}, true, {"L1", "L2", "|", "B", "A"}},
        {{}, {&a}, false, {"|", "A"}},
        {{&l1}, {}, false, {"L1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bar.join(' ').toStdString());
        // Made with new and handed to the container. Nothing here deletes it.
        auto *page = new TestPropertiesPage(c.leading, c.trailing, c.header);
        PropertiesContainerWidget container(page, PropertiesContainerWidget::Fixed);
        EXPECT_EQ(page->headerRequests, 1);
        QStringList bar;
        // A widget placed in a tool bar is represented by a QWidgetAction, while the test's own
        // actions are plain ones. That is how the spacer is told apart and written as "|".
        for (QAction *action : container.toolBar()->actions())
            bar << (qobject_cast<QWidgetAction *>(action) ? QStringLiteral("|") : action->text());
        EXPECT_EQ(bar, c.bar);
        // The page holds the actions too, so their shortcuts reach it.
        EXPECT_EQ(page->actions().size(), c.leading.size() + c.trailing.size());
        EXPECT_EQ(container.findChildren<QLabel *>().size(), c.header ? 1 : 0);
        if (!c.trailing.isEmpty()) {
            container.resize(300, 200);
            container.show();
            // Positions in the bar mean nothing until the layout has run, so the container is
            // shown and its events are handled before the geometry is read.
            QCoreApplication::processEvents();
            // The last trailing action in the bar is the first listed: rightmost.
            QWidget *first = container.toolBar()->widgetForAction(c.trailing.first());
            ASSERT_NE(first, nullptr);
            // In a container 300 wide the action must start to the right of 150. Without the
            // spacer it would sit at the left, next to the leading ones.
            EXPECT_GT(first->geometry().left(), container.width() / 2);
        }
    }
}

TEST(StateToolBarOnItsOwn, FollowsTheTopOfTheModeStack)
{
    LumekStateMachine machine(nullptr);
    machine.start();
    // start only queues the entry into the first state. The flush carries it out, so the bar is
    // built on a machine that is already running.
    flushQueuedCalls(&machine);
    // The bar watches the mode stack that belongs to the machine. It is declared after the machine
    // and therefore destroyed before it.
    StateToolBar bar(machine.stack());
    // With a project open but no mode entered the stack has no top, so the bar must be empty and
    // its title hidden.
    postOpenProject(&machine);
    EXPECT_TRUE(bar.actions().isEmpty());
    EXPECT_TRUE(bar.titleLabel()->isHidden());
    machine.postEvent(new LumekStateChangeEvent<ActivateSpacePainterName>);
    flushQueuedCalls(&machine);
    // Must hold before the test goes on, because the top of the stack is used further down to
    // change the title.
    ASSERT_NE(machine.stack()->top(), nullptr);
    EXPECT_EQ(bar.titleLabel()->text(), "Painting spaces...");
    EXPECT_FALSE(bar.titleLabel()->isHidden());
    EXPECT_TRUE(bar.tipLabel()->text().startsWith("Click to start a freeform space."));
    EXPECT_GE(bar.actions().size(), 3) << "the mode's actions, then the two labels";
    bar.resize(700, 40);
    EXPECT_TRUE(bar.grab().save(shotPath("orbisk_state_tool_bar_space_painter.png")));
    // Changes the text of the mode that is already showing. The bar has to listen to the mode's
    // text and not just read it once when the mode is entered.
    machine.stack()->top()->stateText()->setTitleText(QStringLiteral("Renamed"));
    EXPECT_EQ(bar.titleLabel()->text(), "Renamed");
    machine.postEvent(new ExitCurrentModeEvent);
    flushQueuedCalls(&machine);
    EXPECT_EQ(machine.stack()->top(), nullptr);
    EXPECT_TRUE(bar.actions().isEmpty());
    EXPECT_TRUE(bar.titleLabel()->isHidden());
    EXPECT_TRUE(bar.tipLabel()->isHidden());
}

// A narrow bar keeps the mode's title whole; only the tip gives way.
TEST(StateToolBarOnItsOwn, ANarrowBarKeepsTheTitleWhole)
{
    LumekStateMachine machine(nullptr);
    machine.start();
    flushQueuedCalls(&machine);
    StateToolBar bar(machine.stack());
    postOpenProject(&machine);
    machine.postEvent(new LumekStateChangeEvent<ActivateSpacePainterName>);
    flushQueuedCalls(&machine);
    ASSERT_NE(machine.stack()->top(), nullptr);
    // The tags are there on purpose: a label that took the title for markup would draw a bold word
    // and need less room than the characters as typed.
    const QString title = QStringLiteral("Adding static scenes <b>here</b>");
    machine.stack()->top()->stateText()->setTitleText(title);
    bar.resize(600, 40);
    // The labels get their real widths only once the bar is shown and laid out.
    bar.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.titleLabel()->text(), title) << "shown as typed";
    // Measured with the label's own font over the full string, tags included. A label at least
    // this wide does not have to shorten its title.
    EXPECT_GE(bar.titleLabel()->width(), QFontMetrics(bar.titleLabel()->font()).horizontalAdvance(title))
        << "the whole title";
    EXPECT_TRUE(bar.grab().save(shotPath("orbisk_state_tool_bar_narrow.png")));
    machine.postEvent(new ExitCurrentModeEvent);
    flushQueuedCalls(&machine);
}

namespace {

// A step that just points at a widget and leaves the moving on to the overlay.
struct OverlayStep : WalkthroughStep
{
    // Turns to null by itself if the widget is deleted, so target gives null then and not a stale
    // pointer.
    QPointer<QWidget> widget;
    QWidget *target() const override { return widget; }
    // An empty rectangle leaves the choice to the overlay, which then highlights the whole target.
    // The test expects the button's full geometry for that reason.
    QRect highlightRect() const override { return QRect(); }
    QString prompt() const override { return QStringLiteral("Click the target."); }
    QString detail() const override { return QString(); }
    WalkthroughAnchor tipAnchor() const override { return 0x0001; }
    WalkthroughAnchor targetAnchor() const override { return 0x0201; }
    // The step is not completed by what happens on its target, so the step changes in the test
    // come from the tip's Next.
    bool observeEvent(QObject *, QEvent *) override { return false; }
};

// Each step it creates points at the same widget, whatever index is asked for, so going on to the
// next step leaves the highlight where it was.
struct OverlaySequence : WalkthroughSequence
{
    QWidget *widget;
    explicit OverlaySequence(QWidget *widget) : WalkthroughSequence(3, 1), widget(widget) {}
    QString title() const override { return QStringLiteral("Tour"); }
    std::unique_ptr<WalkthroughStep> createStep(qint64) override
    {
        auto step = std::make_unique<OverlayStep>();
        step->widget = widget;
        return step;
    }
};

// Builds a left press with one position for all three coordinate kinds. The tests hand it straight
// to filterEvent in window coordinates, without sending it through the application.
QMouseEvent press(const QPoint &windowPos)
{
    return QMouseEvent(QEvent::MouseButtonPress, windowPos, windowPos, windowPos, Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
}

} // namespace

// The shade with its hole, presses on the tip forwarded, a press outside
// ends the walkthrough; a target in another window gets no shade.
TEST(WalkthroughOverlayOnItsOwn, ShadesAroundTheTargetAndForwardsPressesToTheTip)
{
    QWidget window;
    window.resize(600, 400);
    auto *target = new QPushButton(QStringLiteral("Target"), &window);
    target->setGeometry(250, 60, 120, 40);
    WalkthroughExecutor executor;
    // The overlay is a child of window but lives on the stack. It is declared after window and so
    // destroyed first. The other way round, window would delete a child that was not made with
    // new.
    WalkthroughOverlay overlay(&executor, &window);
    window.show();
    EXPECT_TRUE(overlay.isHidden());
    executor.start(std::make_unique<OverlaySequence>(target));
    ASSERT_FALSE(overlay.isHidden());
    EXPECT_EQ(overlay.size(), window.size());
    EXPECT_EQ(overlay.highlightedRect(), QRect(250, 60, 120, 40));
    // Tip's top centre on the target's bottom centre.
    EXPECT_EQ(overlay.toolTipRect().top(), 100);
    EXPECT_NEAR(overlay.toolTipRect().center().x(), 310, 1);
    EXPECT_EQ(overlay.toolTip()->title(), "Tour");
    EXPECT_EQ(overlay.toolTip()->prompt(), "Click the target.");
    EXPECT_TRUE(overlay.toolTip()->isNavigable());

    const QImage shot = window.grab().toImage();
    EXPECT_TRUE(shot.save(shotPath("orbisk_walkthrough_overlay.png")));
    // The button's own colour at (5, 5), grabbed without the window. In the window the same spot
    // is at (255, 65), and equal colours mean that the shade has left it alone.
    const QColor plain = target->grab().toImage().pixelColor(5, 5);
    EXPECT_EQ(shot.pixelColor(255, 65), plain) << "no shade over the target";

    // Next, pressed through the overlay, steps on.
    WalkthroughToolTip *tip = overlay.toolTip();
    // The Next area is given in the tip's own coordinates and has to be mapped to the window,
    // because that is where the filter receives its presses.
    const QPoint onNext = tip->mapTo(&window, tip->nextRect().center().toPoint());
    QMouseEvent onTip = press(onNext);
    // True tells the caller that the press is used up: the overlay has passed it to the tip, so it
    // must not reach whatever lies underneath.
    EXPECT_TRUE(overlay.filterEvent(&window, &onTip));
    EXPECT_EQ(executor.sequence()->stepIndex(), 1);
    // On the target: passes, nothing ends.
    QMouseEvent onTarget = press(QPoint(260, 70));
    // False lets the press go on to the button, so a user can do what the step asks for.
    EXPECT_FALSE(overlay.filterEvent(&window, &onTarget));
    EXPECT_NE(executor.sequence(), nullptr);
    // Elsewhere: the walkthrough ends and the press still passes.
    QMouseEvent outside = press(QPoint(590, 20));
    EXPECT_FALSE(overlay.filterEvent(&window, &outside));
    EXPECT_EQ(executor.sequence(), nullptr);
    EXPECT_TRUE(overlay.isHidden());

    // A target in another window: no hole, no shade, presses pass.
    QWidget dialog;
    dialog.show();
    // The overlay covers one window only. With the target elsewhere there is nothing to highlight,
    // and a press in this window must not end the tour either.
    executor.start(std::make_unique<OverlaySequence>(&dialog));
    EXPECT_TRUE(overlay.highlightedRect().isNull());
    QMouseEvent anywhere = press(QPoint(300, 300));
    EXPECT_FALSE(overlay.filterEvent(&window, &anywhere));
    EXPECT_NE(executor.sequence(), nullptr);
    // Ends the tour while the dialog it points at still exists.
    executor.finish();
}

namespace {

// Switches GUI features as a committed record would, one after another.
struct FeatureSwitches
{
    // Starts from a copy of the stored record if there is one, and from a default record
    // otherwise. Switching features later changes the copy and leaves the stored object alone.
    explicit FeatureSwitches(LumekAppEngine *engine) : engine(engine)
    {
        const Archive::ObjectPtr<GuiFeatures> stored(
            Archive::getObject(0, GuiFeatures::OBJECT_ID, Archive::currentDatabaseId()));
        if (stored)
            record = *stored;
    }
    // Changes add up in the copy, so switching one feature keeps what was set for the others. The
    // manager works from the record passed to it, and nothing is written to the database.
    void set(int feature, int state)
    {
        record.setFeature(feature, state);
        engine->guiFeaturesManager()->recompute(record);
    }
    LumekAppEngine *engine;
    GuiFeatures record;
};

} // namespace

// A full list of 2000 fixtures, among them a name of 1000 characters, a
// right-to-left one and an empty one: all listed in number order, the long
// one elided within the panel, which keeps its width.
TEST_F(MainWindowPanels, TheBrowserListsTwoThousandFixturesWithOddNames)
{
    Browser *browser = gui()->browser();
    browser->resize(260, 500);
    browser->show();
    browser->showFixturesPage();
    // Taken before the odd names exist, to compare with the hint once they are listed.
    const QSize hint = browser->sizeHint();
    const QString longName = QString(1000, QLatin1Char('W'));
    const QString rightToLeft =
        QStringLiteral(u"\u0645\u0635\u0628\u0627\u062D \u0627\u0644\u0645\u0633\u0631\u062D");
    std::vector<Archive::ObjectId> fixtures;
    {
        // All the fixtures go in with one commit, so the list hears of them together and not two
        // thousand times.
        Archive::EditTransaction edit(db);
        const std::vector<Archive::ObjectId> made = ShellTest::addBrowserFixtures(db);
        const auto first = Archive::getLatestObject<Fixture>(made[0], db);
        ASSERT_TRUE(first);
        // The new fixtures use the same model as the first of the small set, which saves setting
        // up another one.
        const Archive::ObjectId model = first->fixtureModelId();
        // The small set counts towards the total: with its 4 fixtures there is room for 1996 more.
        const size_t room = 2000 - made.size();
        for (size_t i = 0; i < room; ++i) {
            const auto fixture = VastelOperations::newFixture(model);
            QString name = QStringLiteral("Fixture %1").arg(i);
            if (i == 0)
                name = longName;
            else if (i == 1)
                name = rightToLeft;
            else if (i == 2)
                name.clear();
            // The numbers run on from 100 without gaps, so the long, right-to-left and empty names
            // get 100, 101 and 102. The ids in fixtures are in the same order.
            fixture->setUserObjectId(UserObjectId(quint32(100 + i), name));
            fixtures.push_back(fixture->objectId());
        }
        edit.commit();
    }
    QCoreApplication::processEvents();
    BrowserItemView *list = browser->list(Browser::FixtureList);
    QAbstractItemModel *rows = list->model();
    ASSERT_EQ(rows->rowCount(), 2000);
    // Numbers 1-4 of the small project's spaces first; then 100 upwards in
    // the project space: the sort is by space order, then number.
    std::vector<QString> names;
    // Reads the text of each row, odd names included, so fetching a name is tried for the whole
    // list and not only for the rows in view.
    for (int row = 0; row < rows->rowCount(); ++row)
        names.push_back(rows->index(row, 0).data().toString());
    // Gives the row of an object by its id under role 257, or -1 if it is not listed.
    auto rowOf = [&](Archive::ObjectId id) {
        for (int row = 0; row < rows->rowCount(); ++row)
            if (rows->index(row, 0).data(257).toUInt() == id)
                return row;
        return -1;
    };
    const int longRow = rowOf(fixtures[0]);
    const int rtlRow = rowOf(fixtures[1]);
    const int emptyRow = rowOf(fixtures[2]);
    ASSERT_GE(longRow, 0);
    // Neighbours, because the numbers 100, 101 and 102 decide the order. A sort by name would pull
    // a row of W, an Arabic name and an empty one apart.
    EXPECT_EQ(rtlRow, longRow + 1);
    EXPECT_EQ(emptyRow, longRow + 2);
    EXPECT_EQ(names[size_t(longRow)], DisplayNames::fixtureName(qint32(fixtures[0])));
    EXPECT_TRUE(names[size_t(longRow)].contains(longName));
    EXPECT_TRUE(names[size_t(rtlRow)].contains(rightToLeft));
    // The row of the nameless fixture must still show the text that the rest of the program uses
    // for it.
    EXPECT_EQ(names[size_t(emptyRow)], DisplayNames::fixtureName(qint32(fixtures[2])));
    EXPECT_EQ(rowOf(fixtures.back()), 1999);

    // The cards stay within the panel; the panel asks for no more width.
    list->scrollTo(rows->index(longRow, 0));
    QCoreApplication::processEvents();
    const QRect card = list->visualRect(rows->index(longRow, 0));
    EXPECT_LE(card.width(), list->viewport()->width());
    EXPECT_EQ(browser->sizeHint(), hint);
    const QImage shot = browser->grab().toImage();
    // The grabbed image is measured in device pixels and the hint in widget pixels, hence the
    // factor.
    EXPECT_EQ(shot.width(), hint.width() * int(shot.devicePixelRatio())) << "the panel's fixed width";
    EXPECT_TRUE(shot.save(shotPath("orbisk_browser_odd_names.png")));
    list->scrollToBottom();
    EXPECT_TRUE(browser->grab().save(shotPath("orbisk_browser_last_rows.png")));
    browser->hide();
}

// Features 41 (stations) and 7 (media) show and hide their pages; a page
// that goes while shown gives way to the fixtures page.
TEST_F(MainWindowPanels, TheStationAndMediaPagesFollowTheirFeatures)
{
    Browser *browser = gui()->browser();
    struct Row
    {
        int feature;
        int page;
    };
    FeatureSwitches features(engine());
    // Both features are switched on first, so the loop starts from two visible pages whatever the
    // stored record says.
    features.set(41, GuiFeatures::Enabled);
    features.set(7, GuiFeatures::Enabled);
    for (const Row row : {Row{41, Browser::StationsPage}, Row{7, Browser::MediaPage}}) {
        EXPECT_TRUE(browser->pageAction(row.page)->isVisible()) << row.feature;
        browser->showPage(row.page);
        ASSERT_EQ(browser->currentPage(), row.page);
        // The page is taken away while it is the one on show, which is the case that needs another
        // page to step in.
        features.set(row.feature, GuiFeatures::Disabled);
        EXPECT_FALSE(browser->pageAction(row.page)->isVisible()) << row.feature;
        EXPECT_EQ(browser->currentPage(), Browser::FixturesPage) << row.feature;
        // The other gated page is not touched.
        const int other = row.page == Browser::StationsPage ? Browser::MediaPage : Browser::StationsPage;
        EXPECT_TRUE(browser->pageAction(other)->isVisible()) << row.feature;
        // Switched on again before the next round, because that round expects the other gated page
        // to be visible throughout.
        features.set(row.feature, GuiFeatures::Enabled);
        EXPECT_TRUE(browser->pageAction(row.page)->isVisible()) << row.feature;
        EXPECT_EQ(browser->currentPage(), Browser::FixturesPage)
            << "a page that comes back is not shown by itself";
    }
    // The switches above were made in the manager only. Reloading puts it back for the tests that
    // follow.
    engine()->guiFeaturesManager()->reload();
}

// A double click opens a scene in the editor only in the modes that allow
// it, fits a space into the plan view and does nothing on a fixture.
TEST_F(MainWindowPanels, DoubleClicksOpenScenesAndFitSpaces)
{
    const std::vector<Archive::ObjectId> fixtures = addFixtures();
    // The window shown, so that the plan view has its size.
    const bool windowShown = gui()->isVisible();
    gui()->show();
    Browser *browser = gui()->browser();
    const bool browserHidden = browser->isHidden();
    browser->show();
    QCoreApplication::processEvents();
    LumekPlanView *view = gui()->planView();
    const double zoomBefore = view->transformController()->zoom();
    // A shown browser narrows the plan's side for the suites after this one.
    const auto restore = qScopeGuard([&] {
        view->transformController()->setZoom(zoomBefore);
        if (browserHidden)
            browser->hide();
        if (!windowShown)
            gui()->hide();
    });
    // Turns to the page of the list, whose number is one higher, and scrolls the row into view
    // first: a click aimed at a row outside the viewport would miss it. The flush at the end lets
    // a mode change that the click caused take effect.
    auto doubleClick = [&](Browser::List which, int row) {
        BrowserItemView *list = browser->list(which);
        browser->showPage(int(which) + 1);
        QCoreApplication::processEvents();
        list->scrollTo(list->model()->index(row, 0));
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
    };
    SpaceLocation location;
    location.position = QPointF(100, 100);
    ASSERT_TRUE(engine()->undoManager()->push(
        std::make_unique<CreateSceneCommand>(Scene::Static, location, false, engine())));
    QCoreApplication::processEvents();
    BrowserItemView *scenes = browser->list(Browser::SceneList);
    int row = -1;
    Archive::ObjectId scene = Archive::INVALID_OBJECT;
    // Looks for a static scene by its type in the database, since the row of the new scene depends
    // on how the list is sorted.
    for (int r = 0; r < scenes->model()->rowCount(); ++r) {
        const auto object = Archive::getObject<Scene>(scenes->model()->index(r, 0).data(257).toUInt(), db);
        if (object && object->type == Scene::Static) {
            row = r;
            scene = object->objectId();
        }
    }
    ASSERT_GE(row, 0);

    // In the space painter nothing opens; in Select the scene does.
    post(new LumekStateChangeEvent<ActivateSpacePainterName>);
    ASSERT_TRUE(active("SpacePainter"));
    doubleClick(Browser::SceneList, row);
    EXPECT_EQ(engine()->sceneEditor()->currentScene(), Archive::INVALID_OBJECT);
    post(new ExitPainterEvent);
    ASSERT_TRUE(active("Select"));
    doubleClick(Browser::SceneList, row);
    EXPECT_EQ(engine()->sceneEditor()->currentScene(), scene);
    engine()->sceneEditor()->cancelAction()->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(active("Select"));

    // The space "Hall" fills the plan view from a far zoom.
    view->transformController()->setZoom(1);
    BrowserItemView *spaces = browser->list(Browser::SpaceList);
    int hall = -1;
    for (int r = 0; r < spaces->model()->rowCount(); ++r)
        if (spaces->model()->index(r, 0).data().toString().contains(QStringLiteral("Hall")))
            hall = r;
    ASSERT_GE(hall, 0);
    const Archive::ObjectId hallId = spaces->model()->index(hall, 0).data(257).toUInt();
    // The view's own signal: a mouse double click on a space row selects
    // the space first, and under the shown window the second press does
    // not reach the list as one on the same row.
    browser->showPage(Browser::SpacesPage);
    emit spaces->doubleClicked(spaces->model()->index(hall, 0));
    QCoreApplication::processEvents();
    // The visible part of the plan in scene units, which makes it comparable with the bounds of
    // the space's item.
    const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
    const QRectF space = engine()->planScene()->spaceItem(hallId)->sceneBoundingRect();
    // The space is shrunk by one unit on each side, so rounding at the edge of the view does not
    // fail the check.
    EXPECT_TRUE(shown.contains(space.adjusted(1, 1, -1, -1)));
    EXPECT_GT(view->transformController()->zoom(), 1);
    // View and space seldom have the same proportions, so just one direction has to be tight. A
    // space of 200 by 200 in a view of 300 by 900 passes by its width, as 300 is less than 400.
    EXPECT_TRUE(shown.width() < 2 * space.width() || shown.height() < 2 * space.height())
        << "fitted, not merely inside";

    // A fixture's double click changes nothing.
    const int stackCount = engine()->undoManager()->projectStack()->count();
    doubleClick(Browser::FixtureList, 0);
    EXPECT_TRUE(active("Select"));
    EXPECT_EQ(engine()->sceneEditor()->currentScene(), Archive::INVALID_OBJECT);
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), stackCount);
}

// Qt's own dialog, as the painter opens it, offers an upper-case clip under
// the lower-case pattern, and nothing that matches no pattern.
TEST_F(MainWindowPanels, TheMediaDialogOffersUpperCaseNames)
{
    QTemporaryDir folder;
    // Two names match the filter when case is ignored, and the third matches no pattern at all.
    // The files stay empty, because the dialog goes by the names.
    for (const char *name : {"CLIP.MP4", "Still.JPG", "notes.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    VersionedSettings::instance().setValue(QStringLiteral("File/LastMedia"),
                                           folder.filePath(QStringLiteral("CLIP.MP4")));
    QStringList offered;
    // Starts as true, so the test also fails if the script never gets to see a file dialog.
    bool native = true;
    AppTestSupport::ModalScript script;
    script.then([&](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        // Some other modal window is simply closed. That lets trigger return, and the checks after
        // it then report what is missing instead of the test hanging.
        if (!dialog) {
            widget->close();
            return;
        }
        native = dialog->testOption(QFileDialog::DontUseNativeDialog) == false;
        dialog->setDirectory(folder.path());
        // The object name of the list inside Qt's own dialog. If it is not found, listed gives no
        // names and the comparison after the dialog fails.
        auto *files = dialog->findChild<QListView *>(QStringLiteral("listView"));
        auto listed = [&] {
            QStringList names;
            if (!files || !files->model())
                return names;
            // The file model is a tree, so the names of the folder are the rows below the view's
            // root index, not the top rows of the model.
            const QModelIndex root = files->rootIndex();
            for (int r = 0; r < files->model()->rowCount(root); ++r)
                names << files->model()->index(r, 0, root).data().toString();
            // Sorted here, so the comparison does not depend on the order in which the dialog
            // lists its files.
            names.sort();
            return names;
        };
        (void)QTest::qWaitFor([&] { return listed().size() >= 2; }, 5000);
        // Let the model settle past its first rows.
        QTest::qWait(100);
        offered = listed();
        // Ends the dialog as a cancel, so the action returns without importing and the undo stack
        // keeps its count.
        dialog->reject();
    });
    const int before = engine()->undoManager()->projectStack()->count();
    gui()->painterWidget()->action(PainterWidget::MediaAction)->trigger();
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(native) << "Qt's own dialog matches regardless of case";
    EXPECT_EQ(offered, (QStringList{QStringLiteral("CLIP.MP4"), QStringLiteral("Still.JPG")}));
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), before);
}

namespace {

// Marks the process started on the X server. The same name goes to inChild and to runOnServer,
// which is how the second run knows what it is.
constexpr const char *LightPanelsMarker = "TIRNEL_LIGHT_PANELS_CHILD";

} // namespace

// What a person sees under a real X server in the light set: the project
// page with its panels filled, and one context menu of each kind, opened by
// the real QMenu::exec; saved for a look.
TEST_F(MainWindowPanels, TheLightPanelsAndMenusOnARealServer)
{
    // The test runs in two processes. The outer one starts this same test again on an X server and
    // judges its output. The inner one finds the marker, skips this block and does the real work.
    if (!RealXDrag::inChild(LightPanelsMarker)) {
        const QString missing = RealXDrag::missingPrograms();
        if (!missing.isEmpty())
            GTEST_SKIP() << "a real X run needs " << missing.toStdString();
        // The name must stay equal to that of this test, since it selects what the second process
        // runs.
        const QString output =
            RealXDrag::runOnServer(QStringLiteral("MainWindowPanels.TheLightPanelsAndMenusOnARealServer"),
                                   LightPanelsMarker, QStringLiteral("1600x900x24"));
        EXPECT_FALSE(output.startsWith(QStringLiteral("FAILED"))) << output.toStdString();
        // gtest's own summary line. A name that matched nothing would report 0 tests and not
        // match, so a run that did no work cannot count as a pass.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    // The action is named after the theme it leads to. "Switch to Light Theme" therefore means
    // that the dark one is on now and has to be changed.
    if (gui()->themeAction()->text() == QStringLiteral("Switch to Light Theme"))
        gui()->themeAction()->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(gui()->themeAction()->text(), QStringLiteral("Switch to Dark Theme"));
    const std::vector<Archive::ObjectId> fixtures = addFixtures();
    SpaceLocation location;
    location.position = QPointF(300, 300);
    ASSERT_TRUE(engine()->undoManager()->push(
        std::make_unique<CreateSceneCommand>(Scene::Static, location, false, engine())));
    ASSERT_TRUE(RealXDrag::showAt(gui(), QPoint(0, 0)));
    gui()->resize(1500, 850);
    gui()->browser()->show();
    gui()->browser()->showFixturesPage();
    // Gives the window time to be laid out and painted on the server after the resize, before it
    // is grabbed.
    QTest::qWait(200);
    const QImage page = gui()->grab().toImage();
    EXPECT_LE(page.width(), 1600) << "the window fits the screen";
    EXPECT_EQ(gui()->browser()->width(), gui()->browser()->sizeHint().width()) << "the browser's fixed width";
    EXPECT_TRUE(page.save(shotPath("orbisk_project_page_light.png")));
    // The light set's window colour behind the panels.
    EXPECT_GT(QColor(gui()->browser()->grab().toImage().pixel(2, gui()->browser()->height() - 3)).lightness(),
              128);

    MenuRun menu;
    // Menus are placed in screen coordinates, so the point in the window is mapped first.
    const QPoint at = gui()->mapToGlobal(QPoint(300, 300));
    const struct
    {
        const char *kind;
        std::function<void()> open;
    } kinds[] = {
        {"controller", [&] { engine()->execNetworkContextMenu(at); }},
        {"space", [&] { engine()->execSpaceContextMenu(at); }},
        {"station", [&] { engine()->execStationContextMenu(at); }},
        {"media_clip", [&] { engine()->execMediaClipContextMenu(at, 1); }},
        {"scene", [&] { engine()->execSceneContextMenu(at, 7); }},
        {"fixture", [&] { engine()->execFixtureContextMenu(at, false, fixtures[1], 0xFFFFFFFF); }},
    };
    for (const auto &kind : kinds) {
        QImage shot;
        // Set again in each round, because it writes to that round's own image. The short wait
        // runs inside the open menu's event loop and lets the server paint it before the grab.
        menu.during = [&](QMenu *open) {
            QTest::qWait(50);
            shot = open->grab().toImage();
        };
        EXPECT_FALSE(menu.run(kind.open).isEmpty()) << kind.kind;
        // An empty image would mean that the menu never opened or was not drawn, and there would
        // be nothing to save.
        ASSERT_FALSE(shot.isNull()) << kind.kind;
        EXPECT_TRUE(shot.save(shotPath(QStringLiteral("orbisk_context_menu_light_%1.png")
                                           .arg(QLatin1String(kind.kind))
                                           .toUtf8()
                                           .constData())));
    }
    // Switches away from the light theme again, so the process ends in the dark one, whichever it
    // began with.
    gui()->themeAction()->trigger();
    QCoreApplication::processEvents();
}
