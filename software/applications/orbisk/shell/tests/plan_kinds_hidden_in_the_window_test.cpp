// The plan's kinds of items hidden and shown by mouse through the main
// window's filter popover: what the plan draws and what a click or a rubber
// band still picks, what the tools show while they work, the fixtures edited
// while hidden with undo and redo, and what the project keeps of the choice.

#include "editing_while_simulated_fixture.h"

#include "orbisk/appengine/scene_painter.h"
#include "orbisk/appengine/station_painter.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/shell/plan_item_visibility_mask_action.h"
#include "orbisk/shell/widgets/lumek_plan_view.h"
#include "orbisk/widgets/plan/fixture_order_line_items.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/plan_item_visibility_masks.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/station.h"
#include "lx_objects/station_records.h"

#include <QListView>
#include <QMouseEvent>
#include <QUndoStack>

namespace editing_while_simulated {

namespace {

enum Row { FixturesRow = 0, StationsRow = 1, ScenesRow = 2, SpacesRow = 3 };

class KindsHiddenInTheWindow : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        EditingWhileSimulated::SetUp();
        if (HasFatalFailure())
            return;
        auto command = std::make_unique<CreateStationCommand>(builtInStationModels().front().modelId,
                                                              SpaceLocation{hall, QPointF(700, 250)}, engine());
        CreateStationCommand *made = command.get();
        ASSERT_TRUE(push(std::move(command)));
        station = ObjectId(made->stationId());
        engine()->undoManager()->projectStack()->clear();
        showTheWindow();
        if (HasFatalFailure())
            return;
        surroundInSight();
        filter = qobject_cast<PlanItemVisibilityMaskAction *>(gui()->filterAction());
        ASSERT_TRUE(filter);
        button = toolButtonOf(filter);
        ASSERT_TRUE(button);
        list = filter->widget()->findChild<QListView *>();
        ASSERT_TRUE(list);
    }
    void TearDown() override
    {
        if (list && list->isVisible())
            QTest::mouseClick(button, Qt::LeftButton);
        engine()->sceneEditor()->cancelAction()->trigger();
        flushQueuedCalls(engine()->stateMachine());
        gui()->hide();
        EditingWhileSimulated::TearDown();
    }

    LumekPlanView *view() const { return gui()->planView(); }
    // Half size: the hall and the surround above and left of the canvas in
    // sight, where a band starts.
    void surroundInSight()
    {
        view()->setTransform(QTransform::fromScale(0.5, 0.5));
        view()->centerOn(QPointF(700, 300));
        QCoreApplication::processEvents();
    }
    PlanItemVisibilityMasks *masks() const { return engine()->planItemVisibilityMasks(); }

    // A click on the row in the popover, opened for it and closed after.
    void clickRow(int row)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(list->isVisible());
        const QModelIndex at = list->model()->index(row, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(at).center());
        QCoreApplication::processEvents();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    int checkOf(int row) const { return list->model()->index(row, 0).data(Qt::CheckStateRole).toInt(); }
    bool enabled(int row) const
    {
        return list->model()->flags(list->model()->index(row, 0)).testFlag(Qt::ItemIsEnabled);
    }

    void mouse(QEvent::Type type, const QPointF &planPoint, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = {})
    {
        QWidget *viewport = view()->viewport();
        const QPointF local = view()->mapFromScene(planPoint);
        QMouseEvent event(type, local, local, viewport->mapToGlobal(local.toPoint()), button, buttons, modifiers);
        QApplication::sendEvent(viewport, &event);
    }
    void click(const QPointF &planPoint)
    {
        mouse(QEvent::MouseMove, planPoint, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, planPoint, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, planPoint, Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    void drag(const QPointF &from, const QPointF &to, bool release = true)
    {
        mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * (i / 4.0), Qt::NoButton, Qt::LeftButton);
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        if (release) {
            mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
            QCoreApplication::processEvents();
            flushQueuedCalls(engine()->stateMachine());
            QCoreApplication::processEvents();
        }
    }
    void post(QEvent *event)
    {
        engine()->stateMachine()->postEvent(event);
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }


    QPointF onPlan(ObjectId space, const QPointF &local) const
    {
        return engine()->spaceTransformCache()->mapToPlan(SpaceLocation{space, local});
    }
    // Which fixtures of the project the plan shows, by instance.
    std::vector<ObjectId> shownFixtures() const
    {
        std::vector<ObjectId> shown;
        for (auto instances = Archive::objects<FixtureInstance>(db); instances.next();) {
            LumekPlanFixtureItem *item = engine()->planScene()->fixtureItem(instances->objectId());
            if (item && item->isVisible())
                shown.push_back(instances->objectId());
        }
        return shown;
    }
    size_t instanceCount() const
    {
        size_t n = 0;
        for (auto instances = Archive::objects<FixtureInstance>(db); instances.next();)
            ++n;
        return n;
    }
    std::vector<ObjectId> instancesOf(std::initializer_list<Placed> fixtures) const
    {
        std::vector<ObjectId> ids;
        for (const Placed &p : fixtures)
            ids.push_back(p.instance);
        return ids;
    }
    QGraphicsItem *itemOf(int row) const
    {
        LumekPlanScene *plan = engine()->planScene();
        switch (row) {
        case FixturesRow: return plan->fixtureItem(dimmerA.instance);
        case StationsRow: return plan->stationItem(station);
        case ScenesRow: return plan->sceneItem(hallScene);
        default: return plan->spaceItem(hall);
        }
    }
    bool kindShown(int row) const { return itemOf(row)->isVisible(); }
    void shot(const QString &name, QWidget *what = nullptr) const
    {
        QCoreApplication::processEvents();
        (what ? what : gui())->grab().save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) +
                                           QLatin1Char('/') + name);
    }
    // The chain of the fixture order drawn on the plan: its shown items.
    int shownOrderItems() const
    {
        int shown = 0;
        for (QGraphicsItem *item : engine()->planScene()->items())
            if ((dynamic_cast<FixtureOrderLineItem *>(item) || dynamic_cast<FixtureOrderNodeItem *>(item)) &&
                item->isVisible())
                ++shown;
        return shown;
    }
    void leaveTheTool()
    {
        for (int press = 0; press < 3 && !engine()->stateMachine()->select()->active(); ++press)
            post(new ExitCurrentModeEvent);
        ASSERT_TRUE(engine()->stateMachine()->select()->active());
    }
    std::set<quint32> stored() const
    {
        const auto object = Archive::getObject(35, PlanItemMaskState::OBJECT_ID, db);
        const auto *state = dynamic_cast<const PlanItemMaskState *>(object.get());
        return state ? state->maskedArrays : std::set<quint32>{};
    }

    ObjectId station = Archive::INVALID_OBJECT;
    PlanItemVisibilityMaskAction *filter = nullptr;
    QToolButton *button = nullptr;
    QListView *list = nullptr;
};

} // namespace

// Each kind hidden by a click on its row: its items leave the plan and the
// pointer, the other kinds stay, and a second click brings them back.
TEST_F(KindsHiddenInTheWindow, AHiddenKindIsNeitherDrawnNorPicked)
{
    const QPointF bandFrom(-40, -40), bandTo(1250, 650);
    // The pointer off the canvas, so no item is drawn hovered.
    const auto pointerAway = [&] {
        surroundInSight();
        mouse(QEvent::MouseMove, bandFrom, Qt::NoButton, Qt::NoButton);
        QCoreApplication::processEvents();
    };
    pointerAway();
    const QImage shown = plan();
    const struct
    {
        int row;
        Archive::ArrayId array;
        ObjectId id;
        QPointF at;
        const char *what;
    } kinds[] = {
        {FixturesRow, FixtureInstance::ARRAY_ID, dimmerA.instance, onPlan(hall, {100, 100}), "fixtures"},
        {StationsRow, Station::ARRAY_ID, station, onPlan(hall, {700, 250}), "stations"},
        {ScenesRow, Scene::ARRAY_ID, hallScene, onPlan(hall, {250, 420}), "scenes"},
        {SpacesRow, Space::ARRAY_ID, hall, onPlan(hall, {1000, 150}), "spaces"},
    };
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.what);
        clearSelection();
        click(kind.at);
        ASSERT_EQ(selected(kind.array), std::vector<ObjectId>{kind.id}) << "picked while shown";
        // Hidden and shown again, it is still selected and drawn so.
        clickRow(kind.row);
        EXPECT_EQ(selected(kind.array), std::vector<ObjectId>{kind.id}) << "hiding keeps the selection";
        clickRow(kind.row);
        EXPECT_TRUE(itemOf(kind.row)->isSelected()) << "shown again as selected";

        clearSelection();
        clickRow(kind.row);
        EXPECT_EQ(checkOf(kind.row), int(Qt::Unchecked));
        EXPECT_EQ(stored(), std::set<quint32>{kind.array});
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(kindShown(other), other != kind.row) << "row " << other;
        EXPECT_NE(plan().pixelColor(kind.at.toPoint()), shown.pixelColor(kind.at.toPoint()));
        shot(QStringLiteral("plan_without_%1.png").arg(QLatin1String(kind.what)));

        // Neither a click on its place nor a band over the hall picks it;
        // the band starts on the surround, off the canvas.
        click(kind.at);
        EXPECT_TRUE(selected(kind.array).empty());
        clearSelection();
        surroundInSight();
        ASSERT_TRUE(view()->viewport()->rect().contains(view()->mapFromScene(bandFrom)));
        ASSERT_TRUE(view()->viewport()->rect().contains(view()->mapFromScene(bandTo)));
        drag(bandFrom, bandTo);
        EXPECT_TRUE(selected(kind.array).empty());
        if (kind.row != FixturesRow) {
            EXPECT_FALSE(selected(FixtureInstance::ARRAY_ID).empty()) << "the band picks the shown fixtures";
        }

        clickRow(kind.row);
        EXPECT_EQ(checkOf(kind.row), int(Qt::Checked));
        EXPECT_TRUE(stored().empty());
        EXPECT_TRUE(kindShown(kind.row));
        clearSelection();
        click(kind.at);
        EXPECT_EQ(selected(kind.array), std::vector<ObjectId>{kind.id}) << "picked again once shown";
    }
    pointerAway();
    EXPECT_EQ(plan(), shown);
}

// From the keyboard: Space on the current row toggles it, as a click does;
// a greyed row cannot become the current one, so Space leaves it alone.
TEST_F(KindsHiddenInTheWindow, SpaceTogglesTheCurrentRow)
{
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->isVisible());
    list->setFocus(Qt::OtherFocusReason);
    list->setCurrentIndex(list->model()->index(StationsRow, 0));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(checkOf(StationsRow), int(Qt::Unchecked));
    EXPECT_FALSE(kindShown(StationsRow));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(checkOf(StationsRow), int(Qt::Checked));
    EXPECT_TRUE(kindShown(StationsRow));
    QTest::mouseClick(button, Qt::LeftButton);

    engine()->scenePainter()->setSceneType(Scene::Static);
    flushQueuedCalls(engine()->stateMachine());
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    list->setFocus(Qt::OtherFocusReason);
    list->setCurrentIndex(list->model()->index(SpacesRow, 0));
    EXPECT_EQ(list->currentIndex().row(), int(StationsRow));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(checkOf(SpacesRow), int(Qt::Checked));
    EXPECT_EQ(stored(), std::set<quint32>{Station::ARRAY_ID});
    QTest::mouseClick(button, Qt::LeftButton);
    leaveTheTool();
}

// The tools show the kinds they work on, with those rows greyed and checked,
// and the user's choice comes back as each tool is left.
TEST_F(KindsHiddenInTheWindow, ToolsShowTheirKindsWhileTheyWork)
{
    clickRow(FixturesRow);
    clickRow(SpacesRow);
    clickRow(StationsRow);
    ASSERT_TRUE(shownFixtures().empty());
    ASSERT_FALSE(kindShown(SpacesRow));

    // Painting: fixtures and spaces shown, the fixture placed and hidden
    // with the rest once the painter is left.
    engine()->fixturePainter()->paintFromLibrary(dimmerKey, false);
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    EXPECT_EQ(shownFixtures().size(), 5u);
    EXPECT_TRUE(kindShown(SpacesRow));
    EXPECT_FALSE(kindShown(StationsRow));
    for (int row : {FixturesRow, SpacesRow}) {
        EXPECT_FALSE(enabled(row)) << row;
        EXPECT_EQ(checkOf(row), int(Qt::Checked)) << row;
    }
    EXPECT_TRUE(enabled(StationsRow));
    const size_t before = shownFixtures().size();
    click(onPlan(hall, {500, 300}));
    EXPECT_EQ(shownFixtures().size(), before + 1) << "the placed fixture is shown while painting";
    post(new ExitCurrentModeEvent);
    post(new ExitCurrentModeEvent);
    EXPECT_TRUE(engine()->stateMachine()->select()->active());
    EXPECT_TRUE(shownFixtures().empty());
    EXPECT_FALSE(kindShown(SpacesRow));
    EXPECT_TRUE(enabled(FixturesRow));
    EXPECT_EQ(checkOf(FixturesRow), int(Qt::Unchecked));
    // Undone and redone while hidden, the fixture comes and goes unseen.
    const size_t instances = instanceCount();
    undo();
    EXPECT_EQ(instanceCount(), instances - 1);
    redo();
    EXPECT_EQ(instanceCount(), instances);
    EXPECT_TRUE(shownFixtures().empty());

    // The scene editor with fixtures hidden: those of the open scene's space.
    SceneEditor *editor = engine()->sceneEditor();
    editor->editScene(foyerScene);
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->currentScene(), foyerScene);
    EXPECT_EQ(shownFixtures(), instancesOf({dimmerF, colourF}));
    shot(QStringLiteral("scene_editor_with_fixtures_hidden.png"));
    EXPECT_FALSE(enabled(FixturesRow));
    editor->cancelAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    EXPECT_TRUE(shownFixtures().empty());
    EXPECT_TRUE(enabled(FixturesRow));

    // Playing keeps the choice.
    play({hallScene});
    EXPECT_TRUE(shownFixtures().empty());
    EXPECT_FALSE(kindShown(SpacesRow));
    stop();
}

// Every kind hidden: each tool shows the kinds it works on, their rows
// greyed with their check marks, and leaves the rest hidden; left, every
// kind is hidden again and its row free.
TEST_F(KindsHiddenInTheWindow, EachToolShowsItsOwnKinds)
{
    for (int row : {FixturesRow, StationsRow, ScenesRow, SpacesRow})
        clickRow(row);
    const struct
    {
        const char *what;
        std::function<void()> enter;
        std::set<int> shown;
    } tools[] = {
        {"scene painter", [&] { engine()->scenePainter()->setSceneType(Scene::Static); }, {ScenesRow, SpacesRow}},
        {"station painter",
         [&] { engine()->stationPainter()->setStationModelKey(builtInStationModels().front().modelId); },
         {StationsRow, SpacesRow}},
        {"space painter", [&] { engine()->stateMachine()->postEvent(new ActivateSpacePainterType); },
         {SpacesRow, FixturesRow, StationsRow}},
        {"fixture order", [&] { enterOrderMode(); }, {FixturesRow}},
    };
    for (const auto &tool : tools) {
        SCOPED_TRACE(tool.what);
        tool.enter();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        ASSERT_FALSE(engine()->stateMachine()->select()->active());
        for (int row = 0; row < 4; ++row) {
            const bool forced = tool.shown.count(row) != 0;
            EXPECT_EQ(kindShown(row), forced) << "row " << row;
            EXPECT_EQ(enabled(row), !forced) << "row " << row;
            EXPECT_EQ(checkOf(row), int(forced ? Qt::Checked : Qt::Unchecked)) << "row " << row;
        }
        if (tool.shown.count(FixturesRow)) {
            EXPECT_EQ(shownFixtures().size(), 5u);
        }
        if (engine()->fixtureOrderEditor()->isActive()) {
            EXPECT_GT(shownOrderItems(), 0) << "the order's chain over the shown fixtures";
            shot(QStringLiteral("plan_order_with_fixtures_hidden.png"));
            QTest::mouseClick(button, Qt::LeftButton);
            shot(QStringLiteral("filter_with_fixtures_forced.png"), list->window());
            QTest::mouseClick(button, Qt::LeftButton);
            clickRow(FixturesRow);
            EXPECT_EQ(checkOf(FixturesRow), int(Qt::Checked)) << "a greyed row takes no click";
            EXPECT_EQ(stored().count(FixtureInstance::ARRAY_ID), 1u);
        }
        leaveTheTool();
        if (HasFatalFailure())
            return;
        for (int row = 0; row < 4; ++row) {
            EXPECT_FALSE(kindShown(row)) << "row " << row;
            EXPECT_TRUE(enabled(row)) << "row " << row;
        }
        EXPECT_TRUE(shownFixtures().empty());
        EXPECT_EQ(shownOrderItems(), 0);
    }
    EXPECT_TRUE(masks()->anyHidden());
}

// Hidden fixtures picked elsewhere (the browser's selection) are moved and
// deleted as shown ones are, unseen, and undo brings them back unseen.
TEST_F(KindsHiddenInTheWindow, HiddenFixturesEditedWithUndo)
{
    // Selected while hidden: drawn selected once shown.
    clickRow(FixturesRow);
    clearSelection();
    engine()->selectionManager()->selectFixtureInstance(dimmerB.instance, 5);
    QCoreApplication::processEvents();
    EXPECT_FALSE(engine()->planScene()->fixtureItem(dimmerB.instance)->isVisible());
    clickRow(FixturesRow);
    EXPECT_TRUE(engine()->planScene()->fixtureItem(dimmerB.instance)->isSelected());
    EXPECT_FALSE(engine()->planScene()->fixtureItem(dimmerA.instance)->isSelected());
    clickRow(FixturesRow);

    ASSERT_TRUE(push(std::make_unique<DeleteFixturesCommand>(bitsOf({dimmerB.fixture}), engine())));
    EXPECT_EQ(engine()->planScene()->fixtureItem(dimmerB.instance), nullptr);
    undo();
    ASSERT_NE(engine()->planScene()->fixtureItem(dimmerB.instance), nullptr);
    EXPECT_FALSE(engine()->planScene()->fixtureItem(dimmerB.instance)->isVisible());
    redo();
    EXPECT_EQ(engine()->planScene()->fixtureItem(dimmerB.instance), nullptr);
    undo();

    // Undo and redo take back the edits, never the choice.
    EXPECT_EQ(stored(), std::set<quint32>{FixtureInstance::ARRAY_ID});
    while (engine()->undoManager()->projectStack()->canUndo())
        undo();
    EXPECT_EQ(stored(), std::set<quint32>{FixtureInstance::ARRAY_ID});
    EXPECT_TRUE(shownFixtures().empty());
    EXPECT_EQ(checkOf(FixturesRow), int(Qt::Unchecked));
}

// The choice is kept in the project: saved, opened again, and each project
// opened shows its own; what a tool forced is not kept.
TEST_F(KindsHiddenInTheWindow, TheChoiceIsKeptWithTheProject)
{
    const QString first = QDir(ShellTest::root()).filePath(QStringLiteral("kinds_hidden.kmproj"));
    QFile::remove(first);
    ASSERT_TRUE(saveAsNew(first));
    EXPECT_FALSE(app.project()->isModified());
    clickRow(ScenesRow);
    clickRow(SpacesRow);
    EXPECT_TRUE(app.project()->isModified()) << "the choice is a change to save";
    EXPECT_TRUE(app.fileAction(TarnixApp::SaveAction)->isEnabled());
    EXPECT_TRUE(gui()->isWindowModified());
    // A tool in force at the save: its kinds are shown but not stored so.
    engine()->fixturePainter()->paintFromLibrary(dimmerKey, false);
    flushQueuedCalls(engine()->stateMachine());
    ASSERT_TRUE(kindShown(SpacesRow));
    ASSERT_TRUE(app.saveProject());
    QCoreApplication::processEvents();

    // Closed with the painter still in force: the tool's kinds go with it.
    ASSERT_TRUE(closeAndOpen(first));
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(enabled(row)) << row;
    EXPECT_EQ(stored(), (std::set<quint32>{Scene::ARRAY_ID, Space::ARRAY_ID}));
    EXPECT_EQ(checkOf(ScenesRow), int(Qt::Unchecked));
    EXPECT_EQ(checkOf(SpacesRow), int(Qt::Unchecked));
    EXPECT_EQ(checkOf(FixturesRow), int(Qt::Checked));
    EXPECT_FALSE(engine()->planScene()->sceneItem(hallScene)->isVisible());
    EXPECT_FALSE(engine()->planScene()->spaceItem(hall)->isVisible());
    EXPECT_TRUE(engine()->planScene()->fixtureItem(dimmerA.instance)->isVisible());
    EXPECT_TRUE(engine()->planScene()->stationItem(station)->isVisible());
    EXPECT_TRUE(masks()->anyHidden());

    // A new project shows everything.
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
    EXPECT_FALSE(masks()->anyHidden());
    ASSERT_TRUE(app.newProject());
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();
    EXPECT_FALSE(masks()->anyHidden());
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(checkOf(row), int(Qt::Checked)) << row;
}

} // namespace editing_while_simulated
