// The browser's cards renamed in place with the pointer and the keyboard and
// dragged by a real pointer straight onto the plan beside them, and the scene
// editor page's rebuild spinner, in the real main window: what a person sees
// and what the project keeps, over undo and while playing.

#include "large_project.h"
#include "real_x_drag.h"
#include "shown_window_fixture.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/shell/browser.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/lumek_plan_view.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_engine/programming/build_queue.h"
#include "lx_gui/widgets/rebuild_progress_action.h"
#include "lx_objects/display_names.h"
#include "lx_objects/scene.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QTimeLine>
#include <QToolTip>
#include <QUndoStack>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

class CardsAndSpinnerInTheWindow : public ShellTest::ShownWindowTest
{
protected:
    void SetUp() override
    {
        ShownWindowTest::SetUp();
        if (!HasFatalFailure())
            fixtures = addFixtures();
    }

    std::vector<Archive::ObjectId> fixtures;
};

} // namespace

// A click on a selected card opens the editor over its title; Enter keeps
// what was typed as one undoable step, Escape drops it; the same while the
// project plays.
TEST_F(CardsAndSpinnerInTheWindow, ASecondClickOnACardRenamesItInPlace)
{
    if (!gui()->browser()->isVisible())
        engine()->preferences()->action(LumekPreferences::BrowserVisible)->trigger();
    Browser *browser = gui()->browser();
    browser->showFixturesPage();
    settle();
    ASSERT_TRUE(browser->isVisible());
    BrowserItemView *list = browser->list(Browser::FixtureList);
    QAbstractItemModel *rows = list->model();
    const Archive::ObjectId spot = fixtures[1];
    const auto cardOf = [&]() {
        for (int row = 0; row < rows->rowCount(); ++row)
            if (rows->index(row, 0).data(257).toUInt() == spot)
                return list->visualRect(rows->index(row, 0));
        return QRect();
    };
    // A closed editor is deleted later; the one shown is the open one.
    const auto editor = [&]() -> QLineEdit * {
        for (QLineEdit *edit : list->viewport()->findChildren<QLineEdit *>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    };
    const auto click = [&]() {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cardOf().center());
        // Past the double-click time: a second press is a click of its own.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        settle();
    };
    const auto nameOf = [&]() { return DisplayNames::fixtureName(qint32(spot)); };
    const QString longName = QString(200, QLatin1Char('L'));

    click();
    ASSERT_EQ(editor(), nullptr) << "the first click selects";
    struct Case
    {
        const char *what;
        bool playing;
        QString typed;
        Qt::Key key;
        QString kept;
    };
    const Case cases[] = {
        {"Enter", false, longName, Qt::Key_Return, longName},
        {"Escape", false, QStringLiteral("Dropped"), Qt::Key_Escape, longName},
        {"Enter while playing", true, QStringLiteral("Spot while playing"), Qt::Key_Return,
         QStringLiteral("Spot while playing")},
        {"Escape while playing", true, QStringLiteral("Dropped"), Qt::Key_Escape, QStringLiteral("Spot while playing")},
    };
    for (const Case &c : cases) {
        if (c.playing && !ShellTest::simulating(engine())) {
            ASSERT_TRUE(ShellTest::pressPlay(engine())) << c.what;
        }
        const QString before = nameOf();
        const int steps = projectStack()->count();
        click();
        QLineEdit *open = editor();
        ASSERT_NE(open, nullptr) << c.what << ": a click on the selected card opens its editor";
        EXPECT_EQ(open->text(), before) << c.what;
        EXPECT_EQ(open->selectedText(), before) << c.what << ": all of the name is selected, to be typed over";
        const QRect card = cardOf();
        EXPECT_TRUE(card.contains(open->geometry())) << c.what << ": the editor lies on its card";
        EXPECT_GT(open->geometry().left(), card.left()) << c.what << ": it leaves the space stripe free";
        QTest::keyClicks(open, c.typed);
        QTest::keyClick(open, c.key);
        settle();
        EXPECT_EQ(editor(), nullptr) << c.what << ": the editor closes";
        EXPECT_EQ(nameOf(), c.kept) << c.what;
        const bool kept = c.key == Qt::Key_Return;
        ASSERT_EQ(projectStack()->count(), steps + (kept ? 1 : 0)) << c.what;
        if (!kept)
            continue;
        EXPECT_EQ(projectStack()->text(steps), QStringLiteral("Set fixture name")) << c.what;
        projectStack()->undo();
        settle();
        EXPECT_EQ(nameOf(), before) << c.what << ": undo gives the old name back";
        EXPECT_EQ(rows->data(rows->index(list->indexAt(cardOf().center()).row(), 0)).toString(), before) << c.what;
        projectStack()->redo();
        settle();
        EXPECT_EQ(nameOf(), c.kept) << c.what;
    }
    EXPECT_TRUE(ShellTest::simulating(engine())) << "renaming leaves the project playing";
    EXPECT_TRUE(gui()->grab().save(ShellTest::shotPath("orbisk_browser_card_renamed.png")));
}

// The spinner of the scene editor's page comes only for a build that lasts
// past its half second, turns while it lasts, tells the tasks left when
// hovered, and goes when the build ends, also after the editor was left.
TEST_F(CardsAndSpinnerInTheWindow, TheSceneEditorsRebuildSpinnerShowsOnlyForALongBuild)
{
    auto create = std::make_unique<CreateSceneCommand>(quint8(Scene::TimelineScene), SpaceLocation{0, QPointF(300, 300)},
                                                       false, engine());
    CreateSceneCommand *created = create.get();
    ASSERT_TRUE(engine()->undoManager()->push(std::move(create)));
    const Archive::ObjectId scene = Archive::ObjectId(created->sceneId());
    ASSERT_TRUE(ShellTest::within([] { return TimelineBuilder::pendingCount() == 0; }, 20000));
    engine()->sceneEditor()->editScene(scene);
    settle();
    ASSERT_EQ(engine()->sceneEditor()->currentScene(), scene);
    RebuildProgressAction *progress = engine()->sceneEditor()->rebuildProgressAction();
    const auto spinner = [&]() -> RebuildProgressWidget * {
        for (RebuildProgressWidget *widget : gui()->findChildren<RebuildProgressWidget *>())
            if (widget->isVisible())
                return widget;
        return nullptr;
    };
    ASSERT_EQ(spinner(), nullptr) << "no build, no spinner";

    // The queue's events as the build queue posts them to the application.
    const auto post = [](bool busy) { QCoreApplication::postEvent(qApp, new TimelineBuilder::QueueEvent(busy)); };
    post(true);
    QTest::qWait(300);
    EXPECT_EQ(spinner(), nullptr) << "a build is not shown before its half second";
    post(false);
    QTest::qWait(400);
    EXPECT_EQ(spinner(), nullptr) << "a build that ended in time is never shown";

    post(true);
    ASSERT_TRUE(ShellTest::within([&] { return spinner() != nullptr; }, 2000));
    RebuildProgressWidget *shown = spinner();
    const QColor link = shown->palette().color(QPalette::Link);
    // The quarter arc, in the link colour, somewhere else a little later.
    const auto arcPixels = [&]() {
        const QImage image = shown->grab().toImage();
        std::vector<QPoint> lit;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor seen = image.pixelColor(x, y);
                if (std::abs(seen.red() - link.red()) < 40 && std::abs(seen.green() - link.green()) < 40 &&
                    std::abs(seen.blue() - link.blue()) < 40)
                    lit.push_back(QPoint(x, y));
            }
        return lit;
    };
    const std::vector<QPoint> first = arcPixels();
    EXPECT_GT(first.size(), 10u) << "the arc is drawn in the link colour";
    EXPECT_TRUE(shown->grab().save(ShellTest::shotPath("orbisk_rebuild_spinner.png")));
    QTest::qWait(250);
    EXPECT_NE(arcPixels(), first) << "the arc turns";
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), shown->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(shown, &hover);
    EXPECT_EQ(QToolTip::text(),
              RebuildProgressWidget::remainingText(TimelineBuilder::pendingCount()));
    QToolTip::hideText();

    // Left while building: the build's end still takes the spinner away, so
    // the next scene opened does not show a build that is over. Left by
    // its cancel button, as a person leaves it, which closes its undo stack.
    ShellTest::discardOpenScene(engine());
    settle();
    post(false);
    QTest::qWait(100);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_NE(progress->spinner()->state(), QTimeLine::Running) << "a hidden spinner stops turning";
    engine()->sceneEditor()->editScene(scene);
    settle();
    QTest::qWait(700);
    EXPECT_EQ(spinner(), nullptr);
    ShellTest::discardOpenScene(engine());
    settle();
}

// A card dragged by a real pointer from the browser straight onto the plan
// beside it: the plan is painting by the time the pointer arrives, and the
// drop in the fixture's space places one more instance, one step to undo.
TEST(BrowserCardDraggedOntoThePlan, PlacesAnInstanceInItsSpace)
{
    if (!RealXDrag::runsInChild("TIRNEL_BROWSER_CARD_DRAG_CHILD", QStringLiteral("1600x900x24")))
        return;
    LumekApp &app = ShellTest::app();
    ASSERT_TRUE(app.newProject());
    const uint32_t db = uint32_t(app.project()->dbId());
    LumekAppEngine *engine = app.engine();
    ShellTest::LargeProject made;
    ASSERT_TRUE(ShellTest::buildLargeProject(engine, made, 1));
    LumekGui *gui = engine->gui();
    ASSERT_TRUE(RealXDrag::showAt(gui, QPoint(0, 0)));
    gui->resize(1500, 850);
    if (!gui->browser()->isVisible())
        engine->preferences()->action(LumekPreferences::BrowserVisible)->trigger();
    gui->browser()->showFixturesPage();
    QTest::qWait(300);
    BrowserItemView *list = gui->browser()->list(Browser::FixtureList);
    QAbstractItemModel *rows = list->model();
    const Archive::ObjectId fixture = made.fixtures[0];
    QPoint card;
    for (int row = 0; row < rows->rowCount(); ++row)
        if (rows->index(row, 0).data(257).toUInt() == fixture)
            card = list->visualRect(rows->index(row, 0)).center();
    ASSERT_FALSE(card.isNull());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, card);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    engine->planScene()->setSnapToGrid(false);
    QGraphicsView *plan = gui->planView();
    plan->fitInView(QRectF(0, 0, 8200, 6000), Qt::KeepAspectRatio);
    QCoreApplication::processEvents();
    // The first space (200, 200 on, 3700 by 2700), away from its fixtures.
    const QPointF target(2000, 2700);
    QUndoStack *stack = engine->undoManager()->projectStack();
    const int steps = stack->count();
    const quint32 before = UsageTracker::instanceCountOfFixture(fixture, db);
    {
        // Four quick steps: the first is over the plan already.
        RealXDrag::PointerRun pointer(list->viewport()->mapToGlobal(card),
                                      plan->viewport()->mapToGlobal(plan->mapFromScene(target)), 0.8);
        EXPECT_TRUE(pointer.finish());
    }
    QTest::qWait(300);
    flushQueuedCalls(engine->stateMachine());
    ASSERT_EQ(stack->count(), steps + 1);
    EXPECT_EQ(stack->text(steps), QStringLiteral("New Fixture Instance"));
    EXPECT_EQ(UsageTracker::instanceCountOfFixture(fixture, db), before + 1);
    stack->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(UsageTracker::instanceCountOfFixture(fixture, db), before);
    stack->redo();
    QCoreApplication::processEvents();
    EXPECT_EQ(UsageTracker::instanceCountOfFixture(fixture, db), before + 1);
    gui->hide();
    app.setProjectModified(false);
    EXPECT_TRUE(app.closeProject());
}
