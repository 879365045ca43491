// Circles of fixtures laid with a real pointer on a real X server: a drawn
// rectangle turned into a circle, its ring dragged wider, turned by the
// rotation knob (to whole five degrees, and with Shift to whole degrees) and
// committed; the painter, entered again, draws the next circle from its
// centre and numbers it the way the drag went.

#include "plan_under_x_fixture.h"

#include "orbisk/commands/fixture_placement_commands.h"

#include <QtMath>

namespace editing_while_simulated {

namespace {

class CirclesByMouse : public ArrayByMouse
{
protected:
    double radius() const { return array()->value(FixtureArrayTool::RadiusProperty).toDouble(); }
    int count() const { return array()->value(FixtureArrayTool::WidthProperty).toInt(); }
    int angle() const { return array()->value(FixtureArrayTool::AngleProperty).toInt(); }
    int direction() const { return array()->value(FixtureArrayTool::DirectionProperty).toInt(); }
    // The knob stands 5/4 of the handle's 25 above the centre, turned with
    // the array; a press a little inside it.
    QPoint onKnob() const
    {
        const QPointF c = centre().toPoint();
        return onView(c + QTransform().rotate(angle()).map(QPointF(0, -28)));
    }
    // A drag with Shift held from before the press until after the release.
    void shiftDrag(const QPoint &from, const QPoint &to)
    {
        const QPoint a = view->viewport()->mapToGlobal(from), b = view->viewport()->mapToGlobal(to);
        const auto moveTo = [](const QPoint &p) {
            return QStringList{QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                               QStringLiteral("sleep"), QStringLiteral("0.1")};
        };
        QStringList steps = moveTo(a) << QStringLiteral("keydown") << QStringLiteral("shift")
                                      << QStringLiteral("mousedown") << QStringLiteral("1");
        for (int i = 1; i <= 4; ++i)
            steps << moveTo(a + (b - a) * i / 4);
        steps << moveTo(b + QPoint(1, 1)) << QStringLiteral("mouseup") << QStringLiteral("1")
              << QStringLiteral("keyup") << QStringLiteral("shift") << QStringLiteral("sleep") << QStringLiteral("0.2");
        RealXDrag::PointerRun pointer(steps);
        EXPECT_TRUE(pointer.finish());
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    // The dimmers of a committed circle of n around the centre (in the
    // hall's coordinates): the k-th from the top turned by k steps of 360/n
    // (clockwise, or anticlockwise for a step of -1) plus the array's angle,
    // each dimmer turned as far, in whole degrees of one turn.
    static std::string offCircle(const std::vector<FixtureInstance> &made, quint32 space, const QPointF &middle,
                                 double r, int n, int step, int turn)
    {
        std::string wrong;
        if (int(made.size()) != n)
            return std::to_string(made.size()) + " dimmers, not " + std::to_string(n);
        for (int k = 0; k < n; ++k) {
            const double e = double(step * k) * 360.0 / n + turn;
            const QPointF want = middle + QPointF(r * std::sin(qDegreesToRadians(e)), -r * std::cos(qDegreesToRadians(e)));
            const int wantAngle = (int(std::floor(e)) % 360 + 360) % 360;
            const QPointF got = made[size_t(k)].location.position;
            if (made[size_t(k)].location.spaceId != space || std::abs(got.x() - want.x()) > 1.5
                || std::abs(got.y() - want.y()) > 1.5 || std::abs(int(made[size_t(k)].angle) - wantAngle) > 1)
                wrong += "dimmer " + std::to_string(k + 1) + " at (" + std::to_string(got.x()) + ", " +
                         std::to_string(got.y()) + ") turned " + std::to_string(made[size_t(k)].angle) + ", not (" +
                         std::to_string(want.x()) + ", " + std::to_string(want.y()) + ") turned " +
                         std::to_string(wantAngle) + "; ";
        }
        return wrong;
    }
};

TEST_F(CirclesByMouse, ARectangleTurnedIntoACircleWidenedRotatedCommittedAndDrawnAgainFromItsCentre)
{
    if (!runsHere())
        return;
    const quint32 lastBefore = highestNumber();
    paintTheLibraryDimmer();
    if (HasFatalFailure())
        return;

    // A row of five dimmers (40 x 40) drawn, then made a circle: the five on
    // the ring that a rectangle of five wide gives, (40 + 40 / tan(pi / 5)) / 2,
    // around the rectangle's centre, numbered clockwise from the top.
    const QPoint a = onView(hallAt + QPointF(400, 250));
    const QPointF anchor = onPlan(a);
    drag(a, a + QPoint(190, 10));
    ASSERT_TRUE(inState("RectangularFixtureArrayPainter"));
    ASSERT_EQ(size(), QSize(5, 1));
    const QPointF c = anchor + QPointF(80, 0);
    const double firstRing = (40 + 40 / std::tan(M_PI / 5)) / 2;
    array()->setValue(FixtureArrayTool::ShapeProperty, 1);
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_TRUE(inState("CircularFixtureArrayPainter"));
    EXPECT_EQ(count(), 5);
    EXPECT_NEAR(radius(), firstRing, 0.01);
    EXPECT_EQ(direction(), 5) << "clockwise";
    EXPECT_NEAR(centre().x(), c.x(), 1);
    EXPECT_NEAR(centre().y(), c.y(), 1);
    const int afterShape = toolStack()->count();

    // The ring dragged outwards from its right: the radius is the distance
    // of where the pointer let go; the count stays.
    const QPoint onRing = onView(c + QPointF(firstRing, 0));
    drag(onRing, onRing + QPoint(100, 0));
    const double ring = QLineF(onPlan(onRing + QPoint(101, 1)), centre()).length();
    EXPECT_NEAR(radius(), ring, 0.01);
    EXPECT_EQ(count(), 5);
    ASSERT_EQ(toolStack()->count(), afterShape + 1);

    // The knob dragged to the upper right, 101 right and 57 up of the
    // centre: atan2(101, 57) = 60.6 degrees, to the nearest five: 60.
    const QPoint middle = onView(centre().toPoint());
    drag(onKnob(), middle + QPoint(100, -58));
    EXPECT_EQ(angle(), 60);
    EXPECT_NEAR(radius(), ring, 0.01) << "turning keeps the ring";
    shot(QStringLiteral("plan_circle_turned_60.png"));
    // With Shift to the lower left, 69 left and 42 down: -121.3 degrees,
    // 238.7 around, cut to the whole 238.
    shiftDrag(onKnob(), middle + QPoint(-70, 41));
    EXPECT_EQ(angle(), 238);
    shot(QStringLiteral("plan_circle_turned_238.png"));

    // Turns one after another are one step of the tool's history (a change
    // of the same property merges), the ring's another.
    ASSERT_EQ(toolStack()->count(), afterShape + 2);
    toolStack()->undo();
    EXPECT_EQ(angle(), 0);
    EXPECT_NEAR(radius(), ring, 0.01);
    toolStack()->undo();
    EXPECT_NEAR(radius(), firstRing, 0.01);
    toolStack()->redo();
    toolStack()->redo();
    EXPECT_EQ(angle(), 238);
    EXPECT_NEAR(radius(), ring, 0.01);

    // A press well beside the ring commits the five in one project step.
    const QPointF centreInHall = centre() - hallAt;
    const int projectSteps = engine()->undoManager()->projectStack()->count();
    click(onView(hallAt + QPointF(100, 500)));
    EXPECT_TRUE(inState("SingleFixturePainter"));
    ASSERT_EQ(engine()->undoManager()->projectStack()->count(), projectSteps + 1);
    EXPECT_EQ(engine()->undoManager()->projectStack()->text(projectSteps), QStringLiteral("Create Fixture Array"));
    std::string wrong = offCircle(instancesFrom(lastBefore + 1), hall, centreInHall, ring, 5, 1, 238);
    EXPECT_TRUE(wrong.empty()) << wrong;
    const quint32 lastOfFirst = highestNumber();

    // Drawn again from a press of the hall, the painter keeps the circle:
    // the press is the centre, the ring runs through where the pointer let
    // go (149 left, 1 down: a radius of 149.0); as many dimmers as fit,
    // pi / atan(20 / (149.0 - 20)) = 20.4 -> 20; drawn to the left, they
    // run anticlockwise; the angle of the last circle stays.
    const QPoint b = onView(hallAt + QPointF(350, 400));
    const QPointF second = onPlan(b).toPoint();
    drag(b, b + QPoint(-150, 0));
    ASSERT_TRUE(inState("CircularFixtureArrayPainter"));
    const double drawnRing = QLineF(onPlan(b + QPoint(-149, 1)), second).length();
    EXPECT_NEAR(centre().x(), second.x(), 1);
    EXPECT_NEAR(centre().y(), second.y(), 1);
    EXPECT_NEAR(radius(), drawnRing, 0.01);
    EXPECT_EQ(count(), int(M_PI / std::atan(20 / (drawnRing - 20))));
    EXPECT_EQ(direction(), 6) << "anticlockwise";
    EXPECT_EQ(angle(), 238);
    shot(QStringLiteral("plan_circle_drawn_anticlockwise.png"));
    click(onView(hallAt + QPointF(800, 100)));
    EXPECT_TRUE(inState("SingleFixturePainter"));
    wrong = offCircle(instancesFrom(lastOfFirst + 1), hall, second - hallAt, drawnRing, 20, -1, 238);
    EXPECT_TRUE(wrong.empty()) << wrong;
    engine()->fixturePainter()->cancel();
    flushQueuedCalls(engine()->stateMachine());
    shot(QStringLiteral("plan_circles_committed.png"));

    // Undo takes each circle away whole, the last first; redo brings both.
    undo();
    EXPECT_TRUE(instancesFrom(lastOfFirst + 1).empty());
    EXPECT_EQ(instancesFrom(lastBefore + 1).size(), 5u);
    undo();
    EXPECT_TRUE(instancesFrom(lastBefore + 1).empty());
    redo();
    redo();
    EXPECT_EQ(instancesFrom(lastBefore + 1).size(), 25u);
}

class FixtureListByMouse : public OnThePlanUnderX<EditingWhileSimulated>
{
protected:
    std::vector<FixtureInstance> instancesOf(quint32 fixture) const
    {
        std::vector<FixtureInstance> found;
        for (auto instances = Archive::objects<FixtureInstance>(db); instances.next();)
            if (instances->fixture == fixture)
                found.push_back(**instances);
        return found;
    }
};

// Fixtures dragged from the fixture list onto the plan with the real
// pointer (a stand-in row whose press starts the list's drag): a fixture
// with no instance yet gets one where it is dropped, in the space under the
// drop, turned 0 and of its model's size; a placed fixture gets a clone in
// its own space only, a drop in another space does nothing; each drop one
// project step that undo takes back.
TEST_F(FixtureListByMouse, AnUnplacedFixtureLandsWhereDroppedAndAPlacedOneOnlyInItsSpace)
{
    if (!runsHere())
        return;
    // The hall ends at plan x 1300, the foyer starts at 1400.
    const QPointF hallAt(100, 100);
    showAround(QPointF(1100, 400));
    RealXDrag::PressSource list;
    list.resize(160, 80);
    ASSERT_TRUE(RealXDrag::showAt(&list, QPoint(1050, 100)));
    QUndoStack *project = engine()->undoManager()->projectStack();

    // A dimmer whose only instance was deleted: in the list, not on the plan.
    const Placed spare = addFixtures(dimmerKey, hall, {{500, 300}}).front();
    const FixtureInstance was = *Archive::getObject<FixtureInstance>(spare.instance, db);
    bitvector gone(spare.instance + 1);
    gone.setBit(spare.instance, false);
    ASSERT_TRUE(push(std::make_unique<DeleteFixtureInstanceCommand>(gone, engine())));
    ASSERT_TRUE(Archive::getObject<Fixture>(spare.fixture, db));
    ASSERT_TRUE(instancesOf(spare.fixture).empty());

    const auto dropFromTheList = [&](quint32 fixture, const QPointF &at) {
        bool started = false;
        list.pressed = [&] {
            engine()->fixturePainter()->startFixtureDrag(fixture, &list);
            started = true;
        };
        RealXDrag::PointerRun pointer(&list, QPoint(80, 40), view->viewport(), onView(at), 0.8);
        EXPECT_TRUE(pointer.finish());
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        EXPECT_TRUE(started) << "the drag never started";
        EXPECT_FALSE(engine()->stateMachine()->state(QStringLiteral("FixturePainter"))->active())
            << "a drag held past half a second ends the painter";
        // Where the pointer let go, one pixel on, in plan units.
        return onPlan(onView(at) + QPoint(1, 1));
    };

    const int steps = project->count();
    const QPointF dropped = dropFromTheList(spare.fixture, QPointF(900, 450));
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_EQ(project->text(steps), QStringLiteral("New Fixture Instance"));
    std::vector<FixtureInstance> now = instancesOf(spare.fixture);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].location.spaceId, hall);
    EXPECT_EQ(now[0].location.position, QPointF((dropped - hallAt).toPoint()));
    EXPECT_EQ(now[0].angle, 0);
    EXPECT_EQ(now[0].width, was.width);
    EXPECT_EQ(now[0].height, was.height);
    shot(QStringLiteral("plan_fixture_from_the_list.png"));
    undo();
    EXPECT_TRUE(instancesOf(spare.fixture).empty());
    EXPECT_TRUE(Archive::getObject<Fixture>(spare.fixture, db)) << "undo takes the instance, not the fixture";

    // The hall's dimmer dropped in the foyer: not its space, nothing made.
    const size_t placedBefore = instancesOf(dimmerA.fixture).size();
    dropFromTheList(dimmerA.fixture, QPointF(1500, 450));
    EXPECT_EQ(project->count(), steps + 1) << "only the undone step, nothing new";
    EXPECT_EQ(instancesOf(dimmerA.fixture).size(), placedBefore);
    EXPECT_EQ(project->index(), steps);

    // In the hall: a clone of it where it was dropped.
    const QPointF cloned = dropFromTheList(dimmerA.fixture, QPointF(1000, 300));
    ASSERT_EQ(project->count(), steps + 1);
    now = instancesOf(dimmerA.fixture);
    ASSERT_EQ(now.size(), placedBefore + 1);
    EXPECT_EQ(now.back().location.spaceId, hall);
    EXPECT_EQ(now.back().location.position, QPointF((cloned - hallAt).toPoint()));
    undo();
    EXPECT_EQ(instancesOf(dimmerA.fixture).size(), placedBefore);
}

} // namespace

} // namespace editing_while_simulated
