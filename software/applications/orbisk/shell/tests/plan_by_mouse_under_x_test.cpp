// The plan worked with a real pointer on a real X server, as a designer
// works it: an array of fixtures drawn from the library painter, moved by
// its middle, widened by its edge and committed; a playing clip's pixel grid
// stretched by its edge and its corner. Each test re-runs itself as a child
// on an Xvfb of its own; xdotool moves the pointer from outside the process.

#include "plan_under_x_fixture.h"

namespace editing_while_simulated {

namespace {

// A press on the hall with the library's dimmer, dragged: a rectangle of
// dimmers whose count, centre and corner come from the drag; moved by its
// middle and widened by its right edge; each drag one step back on the
// tool's own history; a press beside it makes every dimmer in one project
// step, numbered row by row in a snake from the top left.
TEST_F(ArrayByMouse, ARectangleDrawnMovedWidenedAndCommitted)
{
    if (!runsHere())
        return;
    const quint32 lastBefore = highestNumber();
    paintTheLibraryDimmer();
    if (HasFatalFailure())
        return;
    // No spacing.
    ASSERT_EQ(array()->value(FixtureArrayTool::SpacingProperty).toSizeF(), QSizeF(0, 0));

    // Drawn: from a point of the hall 190 and 110 pixels right and down (the
    // pointer lets go one further). Columns: (191 - 20) / 40 = 4.3 -> 4
    // beyond the first; rows (111 - 20) / 40 = 2.3 -> 2.
    const QPoint a = onView(hallAt + QPointF(400, 250));
    const QPointF anchor = onPlan(a);
    drag(a, a + QPoint(190, 110));
    ASSERT_TRUE(inState("RectangularFixtureArrayPainter"));
    EXPECT_EQ(array()->value(FixtureArrayTool::SpaceProperty).toInt(), qint32(hall));
    EXPECT_EQ(size(), QSize(5, 3));
    // The first dimmer sits on the press: the centre lies two pitches right
    // and one down of it.
    const QPointF drawn = anchor + QPointF(80, 40);
    EXPECT_NEAR(centre().x(), drawn.x(), 1);
    EXPECT_NEAR(centre().y(), drawn.y(), 1);
    EXPECT_EQ(array()->value(FixtureArrayTool::StartCornerProperty).toInt(), 3);
    EXPECT_EQ(array()->value(FixtureArrayTool::DirectionProperty).toInt(), 0) << "fewer rows than columns";
    ASSERT_EQ(toolStack()->count(), 1);
    EXPECT_EQ(toolStack()->text(0), QStringLiteral("Initialise array tool"));

    // Moved by its middle: the middle follows the pointer.
    drag(onView(drawn), onView(drawn) + QPoint(100, 60));
    const QPointF moved = drawn + QPointF(101, 61);
    EXPECT_EQ(size(), QSize(5, 3));
    EXPECT_NEAR(centre().x(), moved.x(), 1);
    EXPECT_NEAR(centre().y(), moved.y(), 1);

    // Widened by its right edge (100 right of the middle) by 81: two more
    // columns, the left edge where it was.
    const QPointF rightEdge = moved + QPointF(100, 0);
    drag(onView(rightEdge), onView(rightEdge) + QPoint(80, 0));
    const QPointF widened = moved + QPointF(40, 0);
    EXPECT_EQ(size(), QSize(7, 3));
    EXPECT_NEAR(centre().x(), widened.x(), 1);
    EXPECT_NEAR(centre().y(), widened.y(), 1);
    shot(QStringLiteral("plan_by_mouse_array_widened.png"));

    // Each drag is one step of the tool's history.
    ASSERT_EQ(toolStack()->count(), 3);
    EXPECT_EQ(engine()->undoManager()->group()->activeStack(), toolStack());
    toolStack()->undo();
    EXPECT_EQ(size(), QSize(5, 3));
    EXPECT_NEAR(centre().x(), moved.x(), 1);
    toolStack()->undo();
    EXPECT_NEAR(centre().x(), drawn.x(), 1);
    EXPECT_NEAR(centre().y(), drawn.y(), 1);
    toolStack()->redo();
    toolStack()->redo();
    EXPECT_EQ(size(), QSize(7, 3));
    EXPECT_NEAR(centre().x(), widened.x(), 1);

    // A press beside the array commits it and goes back to single dimmers.
    const int projectSteps = engine()->undoManager()->projectStack()->count();
    click(onView(hallAt + QPointF(100, 500)));
    EXPECT_TRUE(inState("SingleFixturePainter"));
    ASSERT_EQ(engine()->undoManager()->projectStack()->count(), projectSteps + 1);
    EXPECT_EQ(engine()->undoManager()->projectStack()->text(projectSteps), QStringLiteral("Create Fixture Array"));
    const std::vector<FixtureInstance> made = instancesFrom(lastBefore + 1);
    ASSERT_EQ(made.size(), 21u);
    // Horizontal snake from the top left: rows run left, right, left.
    const QPointF middle = widened - hallAt;
    std::string wrong;
    for (size_t k = 0; k < made.size(); ++k) {
        const int row = int(k / 7), along = int(k % 7);
        const int column = row % 2 ? 6 - along : along;
        const QPointF want = middle + QPointF((column - 3) * 40, (row - 1) * 40);
        const QPointF got = made[k].location.position;
        if (made[k].location.spaceId != hall || std::abs(got.x() - want.x()) > 1.5 || std::abs(got.y() - want.y()) > 1.5
            || made[k].angle != 0)
            wrong += "dimmer " + std::to_string(k + 1) + " at (" + std::to_string(got.x()) + ", " +
                     std::to_string(got.y()) + ") not (" + std::to_string(want.x()) + ", " +
                     std::to_string(want.y()) + "); ";
    }
    EXPECT_TRUE(wrong.empty()) << wrong;
    engine()->fixturePainter()->cancel();
    flushQueuedCalls(engine()->stateMachine());
    shot(QStringLiteral("plan_by_mouse_array_committed.png"));

    // One project undo takes every dimmer of the array away, redo brings them.
    undo();
    EXPECT_TRUE(instancesFrom(lastBefore + 1).empty());
    redo();
    EXPECT_EQ(instancesFrom(lastBefore + 1).size(), 21u);
}

class SamplerHandlesByMouse : public OnThePlanUnderX<MediaOnPixels>
{
protected:
    FixtureSamplerEditor *editor() const { return engine()->fixtureSamplerEditor(); }
    // A point of the wall in plan coordinates.
    QPointF onWall(double x, double y) const { return QPointF(100, 900) + QPointF(x, y); }
};

// The wall's clip plays; the pixel grid editor opened over it; the grid's
// right edge and then its top-left corner dragged with the pointer. After
// Commit each pixel plays the cell of the stretched grid under it, worked
// out from the grid's new sides; one undo gives back the grid and colours of
// before.
TEST_F(SamplerHandlesByMouse, TheGridStretchedByItsEdgeAndCornerWhileAClipPlays)
{
    if (!runsHere())
        return;
    addMediaScene();
    start();
    expectColours("played", asPlaced);

    // The grid: 160 x 80 about (160, 120) of the wall, sides at 80, 240 (x)
    // and 80, 160 (y); the pixels' centres at x 100 .. 220, y 100 and 140.
    showAround(onWall(240, 120));
    engine()->selectionManager()->selectSpace(wall, 5);
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor()->editAction()->isEnabled());
    editor()->editAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_TRUE(engine()->stateMachine()->editSpaceFixtureSampler()->active());

    // The right edge from 240 to 401: cells of 80.25; pixels at 100 and 140
    // in the first column, 180 and 220 in the second.
    drag(onView(onWall(240, 120)), onView(onWall(240, 120)) + QPoint(160, 0));
    FixtureSamplerGeometry grid = FixtureSamplers::geometry(wall);
    EXPECT_NEAR(grid.size.width(), 321, 1);
    EXPECT_NEAR(grid.size.height(), 80, 0.01);
    EXPECT_NEAR(grid.centre.x(), (80 + 401) / 2.0, 1);
    EXPECT_NEAR(grid.centre.y(), 120, 0.01);

    // The top-left corner from (80, 80) to (121, 61): columns of 70 from 121,
    // rows of 49.5 from 61. The pixels at 100 lie left of the grid.
    drag(onView(onWall(80, 80)), onView(onWall(80, 80)) + QPoint(40, -20));
    grid = FixtureSamplers::geometry(wall);
    EXPECT_NEAR(grid.size.width(), 280, 1);
    EXPECT_NEAR(grid.size.height(), 99, 1);
    EXPECT_NEAR(grid.centre.x(), (121 + 401) / 2.0, 1);
    EXPECT_NEAR(grid.centre.y(), (61 + 160) / 2.0, 1);
    // Every step of both drags resized the same sampler: one merged step.
    ASSERT_EQ(editor()->undoStack()->count(), 1);
    EXPECT_EQ(editor()->undoStack()->text(0), QStringLiteral("Set Fixture Sampler Size"));
    shot(QStringLiteral("plan_by_mouse_grid_stretched.png"));

    const int projectSteps = engine()->undoManager()->projectStack()->count();
    editor()->commitAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_FALSE(engine()->stateMachine()->editSpaceFixtureSampler()->active());
    ASSERT_TRUE(simulating()) << "the simulation comes back when the editor is left";
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), projectSteps + 1);
    const auto column = [](size_t p) { return int(p % 4); };
    const auto row = [](size_t p) { return int(p / 4); };
    expectColours("stretched by edge and corner", [&](int second, size_t p) {
        return column(p) == 0 ? Unlit : clipColour(second, column(p) == 3 ? 1 : 0, row(p));
    });
    wallShot(QStringLiteral("plan_by_mouse_grid_stretched_playing.png"));

    undo();
    grid = FixtureSamplers::geometry(wall);
    EXPECT_EQ(grid.centre, QPointF(160, 120));
    EXPECT_EQ(grid.size, QSizeF(160, 80));
    expectColours("undone", asPlaced);
}

// Bands drawn from the surround above and left of the canvas over the
// hall, whose three fixtures (40 wide) stand at plan x 200, 300 and 400,
// y 200: a band selects exactly the fixtures whose outlines it meets and
// clears what was selected in the foyer; with Ctrl it adds and keeps; Escape puts back what was selected
// when it began.
TEST_F(PlanOfTheWindowUnderX, BandsSelectWhatTheyMeetAddWithCtrlAndEscapeGoesBack)
{
    if (!runsHere())
        return;
    LumekSelectionManager *selection = engine()->selectionManager();
    const auto only = [&](quint32 instance) {
        selection->selectFixtureInstance(instance, SelectionManager::Replace);
        QCoreApplication::processEvents();
    };
    const QPointF outside(-40, -40);
    ASSERT_FALSE(engine()->planScene()->sceneRect().contains(outside));

    // To 340: the second fixture's outline (280 .. 320) is met, the third's
    // (from 380) not.
    only(dimmerF.instance);
    drag(outside, QPointF(340, 240), false, false);
    EXPECT_EQ(selectedInstances(), (std::vector<quint32>{dimmerA.instance, dimmerB.instance}));
    EXPECT_EQ(engine()->planScene()->interaction(), 0);

    only(dimmerF.instance);
    drag(outside, QPointF(440, 240), true, false);
    EXPECT_EQ(selectedInstances(),
              (std::vector<quint32>{dimmerA.instance, dimmerB.instance, colourA.instance, dimmerF.instance}))
        << "Ctrl adds what the band meets and keeps the foyer's";

    only(dimmerB.instance);
    drag(outside, QPointF(440, 240), true, true);
    EXPECT_EQ(selectedInstances(), std::vector<quint32>{dimmerB.instance}) << "Escape during the band";
    EXPECT_EQ(engine()->planScene()->interaction(), 0);
}

// The hall's fixtures numbered by hand in the main window's fixture order
// mode: two picked with the pointer (the second with Ctrl), "+" pressed
// twice and "-" once on the keyboard; Commit writes the numbers in one
// project step, which one undo takes back.
TEST_F(PlanOfTheWindowUnderX, OrderNumbersPickedWithThePointerAndStepsWithTheKeys)
{
    if (!runsHere())
        return;
    FixtureOrderEditor *editor = engine()->fixtureOrderEditor();
    engine()->selectionManager()->setActiveSpace(hall);
    engine()->stateMachine()->postEvent(new QEvent(ActivateFixtureOrderEditorType::eventType()));
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_TRUE(editor->isActive());
    const std::vector<Placed> hallFixtures{dimmerA, dimmerB, colourA};
    std::vector<int> before;
    for (const Placed &p : hallFixtures)
        before.push_back(editor->orderOf(p.fixture));
    const auto stored = [&] {
        std::vector<int> numbers;
        for (const Placed &p : hallFixtures)
            numbers.push_back(int(Archive::getObject<Fixture>(p.fixture, db)->fixtureLastWord()));
        return numbers;
    };
    ASSERT_EQ(stored(), before);

    const auto at = [&](const Placed &p) {
        const QPoint screen = onScreen(engine()->planScene()->fixtureItem(p.instance)->sceneBoundingRect().center());
        return QStringList{QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()),
                           QStringLiteral("sleep"), QStringLiteral("0.2")};
    };
    const QStringList pause{QStringLiteral("sleep"), QStringLiteral("0.3")};
    {
        RealXDrag::PointerRun pointer(at(dimmerA) << QStringLiteral("click") << QStringLiteral("1") << pause
                                                  << at(dimmerB) << QStringLiteral("keydown") << QStringLiteral("ctrl")
                                                  << QStringLiteral("click") << QStringLiteral("1")
                                                  << QStringLiteral("keyup") << QStringLiteral("ctrl") << pause);
        EXPECT_TRUE(pointer.finish());
    }
    QCoreApplication::processEvents();
    const bitvector &fixtures = engine()->selectionManager()->selection(Fixture::ARRAY_ID);
    EXPECT_TRUE(fixtures.testBit(dimmerA.fixture) && fixtures.testBit(dimmerB.fixture) && fixtures.count() == 2)
        << "the clicks pick fixtures, not instances, in this mode";
    {
        RealXDrag::PointerRun keys(QStringList{QStringLiteral("key"), QStringLiteral("plus")} << pause
                                   << QStringLiteral("key") << QStringLiteral("plus") << pause
                                   << QStringLiteral("key") << QStringLiteral("minus") << pause);
        EXPECT_TRUE(keys.finish());
    }
    QCoreApplication::processEvents();
    const std::vector<int> stepped{before[0] + 1, before[1] + 1, before[2]};
    EXPECT_EQ(editor->orderOf(dimmerA.fixture), stepped[0]);
    EXPECT_EQ(editor->orderOf(dimmerB.fixture), stepped[1]);
    EXPECT_EQ(editor->orderOf(colourA.fixture), stepped[2]);
    EXPECT_EQ(stored(), before) << "nothing written before Commit";

    const int projectSteps = engine()->undoManager()->projectStack()->count();
    editor->commitAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->isActive());
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), projectSteps + 1);
    EXPECT_EQ(stored(), stepped);
    undo();
    EXPECT_EQ(stored(), before);
}

// A selected fixture dragged on the window's plan with the real pointer:
// moved, and with Ctrl held through the drag copied; each drag one project
// step that one undo takes back.
TEST_F(PlanOfTheWindowUnderX, AFixtureDraggedMovesOrWithCtrlCopiesAndUndoTakesEachBack)
{
    if (!runsHere())
        return;
    LumekPlanScene *plan = engine()->planScene();
    plan->setSnapToGrid(false);
    engine()->selectionManager()->selectFixtureInstance(dimmerB.instance, SelectionManager::Replace);
    QCoreApplication::processEvents();
    const auto placeOf = [&](quint32 instance) {
        const auto object = Archive::getObject<FixtureInstance>(instance, db);
        return object ? object->location.position : QPointF(-1, -1);
    };
    const QPointF from = plan->fixtureItem(dimmerB.instance)->sceneBoundingRect().center();
    const QPointF was = placeOf(dimmerB.instance);
    const auto dragDown = [&](bool ctrl) { drag(from, from + QPointF(0, 200), ctrl, false); };
    QUndoStack *project = engine()->undoManager()->projectStack();
    const int steps = project->count();
    const size_t instancesBefore = instanceIds().size();

    // A view pixel is two plan units.
    dragDown(false);
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_EQ(project->text(steps), QStringLiteral("Move Fixture"));
    EXPECT_NEAR(placeOf(dimmerB.instance).x(), was.x(), 4);
    EXPECT_NEAR(placeOf(dimmerB.instance).y(), was.y() + 200, 4);
    EXPECT_EQ(instanceIds().size(), instancesBefore);
    undo();
    EXPECT_EQ(placeOf(dimmerB.instance), was);

    engine()->selectionManager()->selectFixtureInstance(dimmerB.instance, SelectionManager::Replace);
    QCoreApplication::processEvents();
    dragDown(true);
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_EQ(project->text(steps), QStringLiteral("Copy Fixtures"));
    EXPECT_EQ(placeOf(dimmerB.instance), was) << "the source stays";
    const std::vector<ObjectId> after = instanceIds();
    ASSERT_EQ(after.size(), instancesBefore + 1);
    const auto copy = Archive::getObject<FixtureInstance>(after.back(), db);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->location.spaceId, hall);
    EXPECT_NEAR(copy->location.position.y(), was.y() + 200, 4);
    undo();
    EXPECT_EQ(instanceIds().size(), instancesBefore);
    plan->setSnapToGrid(true);
}

} // namespace

} // namespace editing_while_simulated
