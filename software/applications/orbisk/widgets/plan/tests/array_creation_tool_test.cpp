// The array creation tool on its real property model: the positions of the
// fixtures, the checks of the values, drawing, resizing and turning with the
// mouse, and the tool's own history in the real undo group.

#include "plan_interaction_support.h"

#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/property_models/array_creation_tool_property_model.h"
#include "orbisk/widgets/plan/array_creation_tool.h"
#include "orbisk/widgets/plan/array_creation_tool_undo_framework.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lumek_style/lumek_style.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/plan/space_outline.h"
#include "lx_gui/tests/command_round_trip.h"

#include "tarnix_widgets/dpi.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QUndoGroup>

#include <gtest/gtest.h>

#include <cmath>

using FixtureArrayTool::Position;
using FixtureArrayTool::Values;
namespace A = FixtureArrayTool;

namespace {

// Keeps the order of the positions, since the tests compare the walk and not just the set of
// cells. Rounding to whole points removes the small remainders that sine and cosine leave after a
// turn, so the lists can be compared exactly.
std::vector<QPoint> cellsOf(const std::vector<Position> &positions)
{
    std::vector<QPoint> points;
    for (const Position &p : positions)
        points.push_back(QPointF(p.x, p.y).toPoint());
    return points;
}

// A model whose checks need no project: room and space given by the test.
struct ToolModel
{
    // The hooks capture this object, so a ToolModel has to stay at its address for as long as its
    // model lives. They read the members at the time of the call: a test may change the room or
    // the space later and needs a refresh for the model to judge itself again.
    explicit ToolModel(quint64 room = 1000)
    {
        ArrayCreationToolPropertyModel::Hooks hooks;
        hooks.errorHooks.remaining = [this](quint32) { return this->room; };
        hooks.errorHooks.spaceContains = [this](qint32, const QPointF &p) { return space.contains(p); };
        // The parameter hides the member of the same name, hence the explicit pointer. The member
        // is set before the model is built and refreshed, so a hook called during either step
        // reads a real number.
        this->room = room;
        model = std::make_unique<ArrayCreationToolPropertyModel>(hooks);
        // A space id that is not negative and a fixture of 20 by 10. Without spacing this makes
        // the pitch 20 across and 10 down, the numbers behind the drawing tests below.
        model->setValues(Values{{A::SpaceProperty, 1}, {A::FixtureSizeProperty, QSize(20, 10)}});
        model->refresh();
    }
    quint64 room;
    // Reaches from -10000 to 10000 both ways around the origin, so arrays of the sizes used here
    // lie inside unless a test puts another rectangle in its place. The hook ignores the space id
    // and looks at the point alone.
    QRectF space{-10000, -10000, 20000, 20000};
    // Declared last and so destroyed first, while the room and the space that its hooks read still
    // exist.
    std::unique_ptr<ArrayCreationToolPropertyModel> model;
};

} // namespace

TEST(ArrayPositions, RectanglesWalkFromTheirStartCornerAndCirclesRunRound)
{
    // 3 columns by 2 rows, pitch 10: columns at -10, 0, 10; rows at -5, 5.
    struct Case
    {
        // The corners are sums of two edges: 3 starts top left, 6 bottom left, 9 top right and 12
        // bottom right, with y growing downwards. The single edge 2 gives the same walk as 3, and
        // 8 the same as 12.
        int corner;
        // 0 and 2 walk row by row, 1 and 3 column by column. 0 and 1 are snakes that turn back at
        // the end of each line, while 2 and 3 begin each line again at the same side: after (10,
        // -5), direction 0 goes on to (10, 5) and direction 2 to (-10, 5).
        int direction;
        std::vector<QPoint> cells;
    };
    const Case cases[] = {
        {3, 0, {{-10, -5}, {0, -5}, {10, -5}, {10, 5}, {0, 5}, {-10, 5}}},
        {3, 2, {{-10, -5}, {0, -5}, {10, -5}, {-10, 5}, {0, 5}, {10, 5}}},
        {3, 1, {{-10, -5}, {-10, 5}, {0, 5}, {0, -5}, {10, -5}, {10, 5}}},
        {3, 3, {{-10, -5}, {-10, 5}, {0, -5}, {0, 5}, {10, -5}, {10, 5}}},
        {9, 0, {{10, -5}, {0, -5}, {-10, -5}, {-10, 5}, {0, 5}, {10, 5}}},
        {6, 2, {{-10, 5}, {0, 5}, {10, 5}, {-10, -5}, {0, -5}, {10, -5}}},
        {12, 1, {{10, 5}, {10, -5}, {0, -5}, {0, 5}, {-10, 5}, {-10, -5}}},
        {12, 3, {{10, 5}, {10, -5}, {0, 5}, {0, -5}, {-10, 5}, {-10, -5}}},
        // Single edges count as the corner they start.
        {2, 2, {{-10, -5}, {0, -5}, {10, -5}, {-10, 5}, {0, 5}, {10, 5}}},
        {8, 2, {{10, 5}, {0, 5}, {-10, 5}, {10, -5}, {0, -5}, {-10, -5}}},
    };
    for (const Case &c : cases) {
        // The arguments are the shape, the columns and rows, the pitch, the ring's radius, the
        // turn of the array, the extra turn of each fixture, the corner and the direction. A
        // rectangle takes its places from the pitch, so the radius stays 0 here.
        const auto positions = arrayPositions(0, QSize(3, 2), QSizeF(10, 10), 0, 0, 0, c.corner, c.direction);
        EXPECT_EQ(cellsOf(positions), c.cells) << "corner " << c.corner << " direction " << c.direction;
    }
    // Turned by 90 degrees the first cell of the top-left start lies at (5, -10).
    const auto turned = arrayPositions(0, QSize(3, 2), QSizeF(10, 10), 0, 90, 15, 3, 0);
    // A quarter turn clockwise with y pointing down sends (x, y) to (-y, x), which takes the first
    // cell from (-10, -5) to (5, -10).
    EXPECT_EQ(cellsOf(turned).front(), QPoint(5, -10));
    // The fixture turns with the array and adds its own angle: 90 + 15 = 105.
    EXPECT_EQ(turned.front().angle, 105);

    // Four fixtures on a ring of 100 stand 90 degrees apart, beginning straight above the centre.
    // The pitch is left empty because the ring takes its places from the radius. Direction 5 goes
    // to the right first, direction 6 to the left.
    const auto clockwise = arrayPositions(1, QSize(4, 1), QSizeF(), 100, 0, 0, 3, 5);
    EXPECT_EQ(cellsOf(clockwise), (std::vector<QPoint>{{0, -100}, {100, 0}, {0, 100}, {-100, 0}}));
    // The second fixture stands a quarter of the way round and is itself turned by those 90
    // degrees, although both angles passed in are 0.
    EXPECT_EQ(clockwise[1].angle, 90);
    const auto anticlockwise = arrayPositions(1, QSize(4, 1), QSizeF(), 100, 0, 0, 3, 6);
    EXPECT_EQ(cellsOf(anticlockwise), (std::vector<QPoint>{{0, -100}, {-100, 0}, {0, 100}, {100, 0}}));
    // A ring with a count of zero gives an empty list, not a lone fixture at the top.
    EXPECT_TRUE(arrayPositions(1, QSize(0, 1), QSizeF(), 100, 0, 0, 3, 5).empty());
}

TEST(ArrayValues, NamesChecksAndCapacity)
{
    OperationsTestSupport::widgetApplication();
    EXPECT_EQ(FixtureArray::directionName(0), "Horizontal snake");
    // 4 lies between the rectangle's directions 0 to 3 and the circle's 5 and 6 and has no name of
    // its own. A number without a name gives an empty text.
    EXPECT_EQ(FixtureArray::directionName(4), QString());
    EXPECT_EQ(FixtureArray::startCornerName(3), "Top left corner");
    EXPECT_EQ(FixtureArray::shapeName(1), "Circle");
    EXPECT_EQ(FixtureArray::directionIconName(6), "fixture_array_tool/anti_clockwise_array");
    // Qt finds a type by its name only once it is registered, and answers UnknownType until then.
    // The check therefore covers the registration and that the name leads to the same id as the
    // function.
    EXPECT_EQ(QMetaType::type("FixtureArray::Direction"), FixtureArray::directionMetaType());
    EXPECT_NE(QMetaType::type("ElementShape"), int(QMetaType::UnknownType));
    // A rectangle counts columns times rows, 5 x 4 = 20. A circle counts its width alone, so the
    // height of 4 is ignored and 7 remain. Shape 2 counts as one fixture whatever the size.
    EXPECT_EQ(FixtureArray::fixtureCountOf(0, QSize(5, 4)), 20u);
    EXPECT_EQ(FixtureArray::fixtureCountOf(1, QSize(7, 4)), 7u);
    EXPECT_EQ(FixtureArray::fixtureCountOf(2, QSize(7, 4)), 1u);

    ToolModel tool;
    ArrayCreationToolPropertyModel &model = *tool.model;
    // A Direction is judged against the Shape the model holds.
    EXPECT_FALSE(FixtureArray::isValidArrayPropertyValue(&model, A::DirectionProperty, 5));
    // The change is judged as a whole against the model as it stands before. The model still holds
    // shape 0, so direction 5 is refused even though the same change would bring in the circle it
    // belongs to.
    EXPECT_FALSE(FixtureArray::isValidArrayPropertyChange(&model, {{A::ShapeProperty, 1}, {A::DirectionProperty, 5}}));
    // An angle runs from 0 up to but not including 360. 359.9 is accepted and read back as 359:
    // the fraction is cut off, whereas rounding would give 360, a value outside the range.
    EXPECT_FALSE(model.setValue(A::AngleProperty, 360));
    EXPECT_FALSE(model.setValue(A::AngleProperty, -1));
    EXPECT_TRUE(model.setValue(A::AngleProperty, 359.9));
    EXPECT_EQ(model.value(A::AngleProperty).toInt(), 359);
    // A radius has to be above zero, but a width of zero is a valid value and stands for an array
    // without fixtures.
    EXPECT_FALSE(model.setValue(A::RadiusProperty, 0.0));
    EXPECT_TRUE(model.setValue(A::WidthProperty, 0));

    // Room for 100 fixtures, 50 instances and 300 elements of a 4-element model.
    const std::map<quint32, quint64> room{{2, 100}, {3, 300}, {4, 50}};
    // The lookup throws for an id that is not in the map, so the capacity has to be worked out
    // from ids 2, 3 and 4 alone. The limits are 100 fixtures, 50 instances and 300 / 4 = 75
    // fixtures by elements, and the smallest wins: 50.
    FixtureArray::ErrorStatus status({[&](quint32 id) { return room.at(id); },
                                      [](FixtureModelKey) { return 4u; },
                                      [](qint32, const QPointF &p) { return p.x() < 100; }});
    status.updateCapacity(FixtureModelKey());
    EXPECT_EQ(status.capacity(), 50u);
    FixtureArray::ErrorStatus unknownModel({[&](quint32 id) { return room.at(id); },
                                            [](FixtureModelKey) { return 0u; }, {}});
    // A model with no known elements sets no limit by elements. It must not lead to a division by
    // zero or to a capacity of zero, so 50 instances stay the tightest limit.
    unknownModel.updateCapacity(FixtureModelKey());
    EXPECT_EQ(unknownModel.capacity(), 50u);

    // Connected after the capacity is known, so only the checks below are counted. 50 still fits,
    // 51 raises the count error and 60 finds it raised already. 200 then raises the space error
    // and 300 repeats it. That makes two signals, one for each change of what is shown.
    QSignalSpy shown(&status, &FixtureArray::ErrorStatus::errorDisplayChanged);
    status.checkCount(50);
    status.checkCount(51);
    status.checkCount(60);
    EXPECT_TRUE(status.countExceeded());
    status.checkPositions({{10, 0, 0}, {20, 0, 0}}, QPointF());
    status.checkPositions({{10, 0, 0}, {200, 0, 0}}, QPointF());
    status.checkPositions({{10, 0, 0}, {300, 0, 0}}, QPointF());
    EXPECT_TRUE(status.outsideSpace());
    EXPECT_EQ(shown.count(), 2);
}

TEST(ArrayTool, RotationSnapsToFiveDegreesOrWholeDegreesWithShift)
{
    // Without shift the angle goes to the nearest multiple of 5, with a half going up: 7.5 gives
    // 10 and -2.5 gives 0. With shift it is rounded down to a whole degree, so -0.5 gives -1.
    // Negative results are brought into the range 0 to 359, as -3 to -5 to 355 and -1 to 359.
    struct Case
    {
        double degrees;
        bool shift;
        int expected;
    };
    const Case cases[] = {{7.4, false, 5},  {7.5, false, 10}, {-2.5, false, 0},   {-3, false, 355},
                          {-10, false, 350}, {-0.5, true, 359}, {45.7, true, 45}, {180, false, 180}};
    for (const Case &c : cases)
        EXPECT_EQ(ArrayCreationToolInterface::snappedAngle(c.degrees, c.shift), c.expected) << c.degrees;
    // 0 points up, clockwise positive.
    EXPECT_EQ(ArrayCreationToolInterface::rotationAngle(QPointF(10, 10), QPointF(110, 10), false), 90);
    // The first point is the centre and the second the pointer. (10, -90) lies straight above (10,
    // 10) because y grows downwards, so it is the zero direction, and a pointer to the left gives
    // 270 and not -90.
    EXPECT_EQ(ArrayCreationToolInterface::rotationAngle(QPointF(10, 10), QPointF(10, -90), false), 0);
    EXPECT_EQ(ArrayCreationToolInterface::rotationAngle(QPointF(10, 10), QPointF(-90, 10), false), 270);
    // In each pair the two indexes add up to 3. The pair changes by quarter turns, and the limits
    // are not alike: 225 still belongs to the quarter before it, while 315 already counts with 0.
    EXPECT_EQ(ArrayCreationTool::toolTipAnchors(0), std::make_pair(0, 3));
    EXPECT_EQ(ArrayCreationTool::toolTipAnchors(46), std::make_pair(1, 2));
    EXPECT_EQ(ArrayCreationTool::toolTipAnchors(225), std::make_pair(3, 0));
    EXPECT_EQ(ArrayCreationTool::toolTipAnchors(226), std::make_pair(2, 1));
    EXPECT_EQ(ArrayCreationTool::toolTipAnchors(315), std::make_pair(0, 3));
}

TEST(ArrayTool, HandleGeometry)
{
    OperationsTestSupport::widgetApplication();
    ArrayRotationHandle handle;
    handle.setLevelOfDetail(0.5);
    // The size is divided by the level of detail so that the handle looks equally large on screen
    // at every zoom: at 0.5 it measures 50 in the plan's units before the dpi scaling.
    const double s = dpiScaled(25 / 0.5);
    EXPECT_DOUBLE_EQ(handle.screenSize(), s);
    // The knob's middle lies 5/4 of the handle's size away from the centre, straight up at angle
    // 0. With a size of 50 that is (0, -62.5), and the centre itself is not part of the knob.
    EXPECT_TRUE(handle.knobContains(QPointF(0, -5 * s / 4)));
    EXPECT_FALSE(handle.knobContains(QPointF(0, 0)));
    handle.setAngle(90);
    // The knob's shape is rebuilt after the angle has changed, before it is asked for. At 90
    // degrees its middle moves from (0, -62.5) to (62.5, 0) for a size of 50.
    handle.rebuildKnob();
    EXPECT_TRUE(handle.knobContains(QPointF(5 * s / 4, 0)));
    EXPECT_TRUE(handle.knob().boundingRect().contains(QPointF(5 * s / 4, 0)));
}

class ArrayDrawing : public ::testing::Test
{
protected:
    // The tool works on the model through a plain pointer. The model's holder is declared before
    // the tool in this class, so the tool is destroyed first. The rectangular interface belongs to
    // the tool and is merely borrowed here.
    void SetUp() override
    {
        OperationsTestSupport::widgetApplication();
        ArrayToolServices services;
        services.model = tool.model.get();
        arrayTool = std::make_unique<ArrayCreationTool>(services, nullptr);
        rect = arrayTool->rectangularInterface();
    }
    ToolModel tool;
    std::unique_ptr<ArrayCreationTool> arrayTool;
    RectangularArrayCreationToolInterface *rect = nullptr;
    ArrayCreationToolPropertyModel &model() { return *tool.model; }
};

TEST_F(ArrayDrawing, ARectangleTakesItsCornerAndDirectionFromTheDrag)
{
    // Fixtures 20 x 10 without spacing.
    struct Case
    {
        // The drag is an offset from the anchor. In these cases the count is the distance divided
        // by the fixture's size, rounded up: 55 / 20 = 2.75 gives 3 columns and 45 / 10 = 4.5
        // gives 5 rows.
        QPointF to;
        QSize size;
        // The walk starts at the anchor's corner, with an exception for single lines: one row
        // starts at the bottom and one column at the right. So (55, 3) gets 6 although it moves
        // down, and (15, 45) gets 9 although it moves right.
        int corner;
        // The size alone does not settle a square array: dragged up and left, 3 x 3 becomes a
        // vertical snake, while the other two 3 x 3 drags give a horizontal one.
        int direction;
    };
    const Case cases[] = {
        {{5, 3}, {1, 1}, 3, 0},     // less than half a fixture: one fixture
        {{55, 3}, {3, 1}, 6, 0},    // right
        {{-55, -3}, {3, 1}, 12, 0}, // left: bottom right start, as up-left
        {{-55, -25}, {3, 3}, 12, 1},
        {{35, 45}, {2, 5}, 3, 1},   // more rows than columns: vertical snake
        {{15, 45}, {1, 5}, 9, 1},
        {{45, -25}, {3, 3}, 6, 0},
        {{-45, 25}, {3, 3}, 9, 0},
    };
    for (const Case &c : cases) {
        // Every case starts a new drawing, so that its corner and direction come from its own drag
        // and not from what the case before left in the model.
        rect->startDrawing(QPointF(100, 100));
        rect->drawTo(QPointF(100, 100) + c.to);
        EXPECT_EQ(model().value(A::SizeProperty).toSize(), c.size) << c.to.x() << ',' << c.to.y();
        EXPECT_EQ(model().value(A::StartCornerProperty).toInt(), c.corner) << c.to.x() << ',' << c.to.y();
        EXPECT_EQ(model().value(A::DirectionProperty).toInt(), c.direction) << c.to.x() << ',' << c.to.y();
    }
    // The first corner stays at the anchor's fixture: 3 x 1 to the left ends at x 110.
    rect->startDrawing(QPointF(100, 100));
    rect->drawTo(QPointF(45, 103));
    // The anchor is the middle of the first fixture, not its edge. With the anchor at 100 and a
    // half width of 10, the array's right side stays at 110 however far the drag goes left.
    EXPECT_EQ(rect->geometryRect().right(), 110);
    // Radius of a row of 3: (h + w / tan(pi / 3)) / 2.
    EXPECT_NEAR(model().value(A::RadiusProperty).toDouble(), (10 + 20 / std::tan(3.14159265 / 3)) / 2, 1e-4);
}

TEST_F(ArrayDrawing, ResizingByAnEdgeKeepsTheOppositeSideAndNeverGoesBelowOne)
{
    rect->startDrawing(QPointF(0, 0));
    rect->drawTo(QPointF(85, 3)); // 5 x 1 from x -10 to 90
    rect->release(QPointF(85, 3));
    ASSERT_EQ(model().value(A::SizeProperty).toSize(), QSize(5, 1));
    // Taken before the press because it is the side that must hold still. It is 90 here: the first
    // fixture is centred on 0 and five columns of 20 begin at -10.
    const double right = rect->geometryRect().right();
    // Press on the left edge and drag it 40 to the right: two columns fewer.
    rect->press(QPointF(rect->geometryRect().left(), 0), QPointF(rect->geometryRect().left(), 0));
    ASSERT_EQ(rect->mode(), ArrayCreationToolInterface::Resizing);
    // The target is worked out from the left edge before the move changes it. 100 wide less 40
    // leaves 60, which is three columns of 20, and the right side must still be at 90.
    rect->move(QPointF(rect->geometryRect().left() + 40, 0), Qt::NoModifier);
    EXPECT_EQ(model().value(A::SizeProperty).toSize(), QSize(3, 1));
    EXPECT_DOUBLE_EQ(rect->geometryRect().right(), right);
    // The pointer goes 500 past the fixed side. The array stops at one column and does not turn
    // over to grow on the other side.
    rect->move(QPointF(right + 500, 0), Qt::NoModifier);
    EXPECT_EQ(model().value(A::SizeProperty).toSize(), QSize(1, 1));
    rect->release(QPointF(right + 500, 0));
    EXPECT_EQ(rect->mode(), ArrayCreationToolInterface::Idle);
}

TEST_F(ArrayDrawing, ACircleNeedsRoomForItsRing)
{
    // Choosing the shape on the tool decides which interface is current. The model gets the shape
    // together with direction 5, because the rectangle's directions do not apply to a ring.
    arrayTool->setShape(1);
    model().setValues(Values{{A::ShapeProperty, 1}, {A::DirectionProperty, 5}});
    ArrayCreationToolInterface *circle = arrayTool->circularInterface();
    ASSERT_EQ(arrayTool->currentInterface(), circle);
    circle->startDrawing(QPointF());
    // The drag's length is the radius. The count comes from the inner side of the ring, where
    // fixtures meet first: half a width of 10 at 100 - 5 = 95 from the centre takes about 0.105
    // radians, so pi / 0.105 gives 29 whole fixtures.
    circle->drawTo(QPointF(100, 0));
    // pi / atan(10 / 95) fixtures of 20 x 10 on a ring of 100.
    EXPECT_EQ(model().value(A::WidthProperty).toInt(), int(3.1415927410125732 / std::atan(10.0 / 95)));
    EXPECT_DOUBLE_EQ(model().value(A::RadiusProperty).toDouble(), 100);
    // Dragging to the left turns the numbering anticlockwise. It also sets a ring of 200, whose
    // radius and count are the values the refused drags below must leave alone.
    circle->drawTo(QPointF(-200, 0));
    EXPECT_EQ(model().value(A::DirectionProperty).toInt(), 6);
    const Values before{{A::RadiusProperty, model().value(A::RadiusProperty)},
                        {A::WidthProperty, model().value(A::WidthProperty)}};
    // At these points the radius is at most 5, half the fixture's height, so no distance remains
    // between the centre and the inner side of the fixtures. Such a drag is ignored and the last
    // good ring stays.
    for (const QPointF &inside : {QPointF(0, 5), QPointF(0, 2), QPointF()}) {
        circle->drawTo(inside);
        EXPECT_EQ(model().value(A::RadiusProperty), before.at(A::RadiusProperty));
        EXPECT_EQ(model().value(A::WidthProperty), before.at(A::WidthProperty));
    }
    // A fixture without width would give endless fixtures: nothing changes;
    // a very narrow one is capped at the room left.
    model().setValues(Values{{A::FixtureSizeProperty, QSize(0, 10)}});
    circle->drawTo(QPointF(300, 0));
    EXPECT_EQ(model().value(A::WidthProperty), before.at(A::WidthProperty));
    tool.room = 30;
    // The refresh has the model ask for the room again, so the new limit of 30 applies to the next
    // drag. A width of 1 on a ring of 300 would otherwise give about 1853 fixtures.
    model().refresh();
    model().setValues(Values{{A::FixtureSizeProperty, QSize(1, 10)}});
    circle->drawTo(QPointF(300, 0));
    EXPECT_EQ(model().value(A::WidthProperty).toInt(), 30);
}

class ArrayHistory : public ::testing::Test
{
protected:
    // The order matters. The machine must have started and opened a project before its states are
    // used, the states are attached to the model, and the framework exists before the hooks are
    // set, since two of them call it. These hooks replace the ones ToolModel gave the model, so
    // its room and space no longer count.
    void SetUp() override
    {
        OperationsTestSupport::widgetApplication();
        machine = std::make_unique<LumekStateMachine>(nullptr);
        machine->start();
        // A state machine starts and handles posted events through the event loop. Each stage is
        // flushed so that the project's event reaches a machine that is running.
        flushQueuedCalls(machine.get());
        postOpenProject(machine.get());
        flushQueuedCalls(machine.get());
        arrayState = qobject_cast<CommittableState *>(machine->state(QStringLiteral("FixtureArrayPainter")));
        ASSERT_NE(arrayState, nullptr);
        model().attachStates(arrayState, machine->state(QStringLiteral("RectangularFixtureArrayPainter")),
                             machine->state(QStringLiteral("CircularFixtureArrayPainter")));
        framework = std::make_unique<ArrayCreationToolUndoFramework>(nullptr, &undo, &model(), machine.get(),
                                                                      arrayState);
        ArrayCreationToolPropertyModel::Hooks hooks;
        hooks.stateMachine = machine.get();
        // Asked on each change: while the framework is active a change is handed to it instead of
        // being written at once, and the framework decides whether it becomes a step.
        hooks.undoActive = [this] { return framework->isActive(); };
        hooks.pushChange = [this](const Values &change) { return framework->setProperties(change); };
        hooks.errorHooks.remaining = [](quint32) { return quint64(1000); };
        hooks.errorHooks.spaceContains = [](qint32, const QPointF &) { return true; };
        model().setHooks(hooks);
    }
    // The array painter is entered by way of the fixture painter. Both events wait in the queue
    // and are handled in the order posted, so one flush is enough.
    void enterArrayPainter()
    {
        machine->postEvent(new ActivateFixturePainterEvent);
        machine->postEvent(new ActivateFixtureArrayPainterEvent);
        flushQueuedCalls(machine.get());
    }
    ArrayCreationToolPropertyModel &model() { return *tool.model; }
    ToolModel tool;
    LumekUndoManager undo;
    std::unique_ptr<LumekStateMachine> machine;
    CommittableState *arrayState = nullptr;
    std::unique_ptr<ArrayCreationToolUndoFramework> framework;
};

TEST_F(ArrayHistory, ChangesAreStepsOfTheToolsOwnStackUntilTheArrayPainterEnds)
{
    enterArrayPainter();
    ASSERT_TRUE(arrayState->active());
    EXPECT_TRUE(framework->isActive());
    EXPECT_EQ(undo.group()->activeStack(), framework->stack());
    // Before the first drawing ends the changes apply directly.
    EXPECT_TRUE(model().setValue(A::WidthProperty, 4));
    EXPECT_EQ(framework->stack()->count(), 0);
    // The initialisation is itself the first step of the stack. The width of 4 was set before it
    // and therefore survives the undos further down.
    ASSERT_TRUE(framework->initialise());
    EXPECT_EQ(framework->stack()->text(0), "Initialise array tool");
    EXPECT_TRUE(model().setValue(A::AngleProperty, 30));
    // Two properties set in one call make one step with a general text, not one step each. The
    // stack now holds the initialisation, the angle and this pair.
    EXPECT_TRUE(model().setValues(Values{{A::WidthProperty, 5}, {A::HeightProperty, 4}}, true));
    ASSERT_EQ(framework->stack()->count(), 3);
    EXPECT_EQ(framework->stack()->text(1), "Set array property: Angle");
    EXPECT_EQ(framework->stack()->text(2), "Set array property values");
    // A refused value is no step.
    EXPECT_FALSE(model().setValue(A::AngleProperty, 400));
    EXPECT_EQ(framework->stack()->count(), 3);
    // The first undo takes back width and height together, the second the angle. The group sends
    // both to the tool's stack because that is the active one, so the project's stack stays empty.
    undo.group()->undo();
    undo.group()->undo();
    EXPECT_EQ(model().value(A::AngleProperty).toInt(), 0);
    EXPECT_EQ(model().value(A::WidthProperty).toInt(), 4);
    EXPECT_EQ(undo.projectStack()->count(), 0);
    // Undoing the initialisation ends the array painter.
    undo.group()->undo();
    // The undo asks the machine to leave the state, which happens once its queue runs. Only then
    // is the project's stack active again and the tool's stack empty, with nothing left to redo.
    flushQueuedCalls(machine.get());
    EXPECT_FALSE(arrayState->active());
    EXPECT_EQ(undo.group()->activeStack(), undo.projectStack());
    EXPECT_EQ(framework->stack()->count(), 0);
}

TEST_F(ArrayHistory, CancelDropsTheHistoryAndAnErrorKeepsThePainter)
{
    enterArrayPainter();
    ASSERT_TRUE(framework->initialise());
    // The second step after the initialisation. The stack must still hold both after the refused
    // commit, which shows that a refusal costs the user none of the work.
    model().setValue(A::AngleProperty, 45);
    // Every fixture outside the space: the commit is refused and nothing moves.
    ArrayCreationToolPropertyModel::Hooks hooks;
    hooks.stateMachine = machine.get();
    hooks.undoActive = [this] { return framework->isActive(); };
    hooks.pushChange = [this](const Values &change) { return framework->setProperties(change); };
    hooks.errorHooks.remaining = [](quint32) { return quint64(1000); };
    hooks.errorHooks.spaceContains = [](qint32, const QPointF &) { return false; };
    model().setHooks(hooks);
    arrayState->commitAction()->trigger();
    flushQueuedCalls(machine.get());
    EXPECT_TRUE(arrayState->active());
    EXPECT_TRUE(framework->isActive());
    EXPECT_EQ(framework->stack()->count(), 2);
    EXPECT_EQ(undo.projectStack()->count(), 0);
    arrayState->cancelAction()->trigger();
    flushQueuedCalls(machine.get());
    EXPECT_FALSE(arrayState->active());
    EXPECT_EQ(framework->stack()->count(), 0);
    EXPECT_EQ(undo.group()->activeStack(), undo.projectStack());
    // Leaving resets the array.
    EXPECT_EQ(model().value(A::SizeProperty).toSize(), QSize(1, 1));
    EXPECT_EQ(model().value(A::SpaceProperty).toInt(), -1);
}

TEST(ArrayPreview, RotatedRectangleWithOverflowAndOutsideFixtures)
{
    OperationsTestSupport::widgetApplication();
    // The style belongs to the whole process, so its name is kept and set again at the end.
    // QApplication takes ownership of the new style and deletes it when another is set, so the
    // pointer must not be used after that.
    const QString previous = QApplication::style()->objectName();
    auto *style = new LumekStyle;
    QApplication::setStyle(style);
    ToolModel tool(12);
    // The right side of the space is -10000 + 10400 = 400, which is also the x of the array's
    // centre. Fixtures with a positive x relative to that centre lie outside.
    tool.space = QRectF(-10000, -10000, 10400, 20000); // right of the centre lies outside
    ArrayCreationToolPropertyModel &model = *tool.model;
    model.setValues(Values{{A::SizeProperty, QSize(5, 4)},
                           {A::SpacingProperty, QSizeF(20, 20)},
                           {A::FixtureSizeProperty, QSize(40, 30)},
                           {A::AngleProperty, 30},
                           {A::LocalPositionProperty, QPointF(400, 300)}});
    // The space was exchanged after the model was built, so the model is refreshed to judge its
    // fixtures against the new rectangle and the room of 12.
    model.refresh();
    ArrayToolServices services;
    services.model = &model;
    services.spaceColour = [](qint32) { return 0xFF2060C0u; };
    ArrayCreationTool arrayTool(services, nullptr);
    arrayTool.setLevelOfDetail(1.0);
    arrayTool.rectangularInterface()->updateGeometry();
    arrayTool.currentInterface()->syncHandle();
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The painter has its own scope because it must have finished with the image before the
        // image is saved and read.
        QPainter painter(&image);
        arrayTool.drawForeground(&painter, style->standardPalette());
    }
    image.save(QCoreApplication::applicationDirPath() + QStringLiteral("/array_preview_rectangle.png"));
    // Past the capacity (12 of 20) in the Text colour, outside the space in
    // the Negative colour, the rest in the half-transparent AlternateBase.
    const std::vector<Position> &positions = model.positions();
    auto pixelAt = [&](size_t i) {
        // The point lies 8 to the left of and 8 below the fixture's middle, about 11.3 away. This
        // is less than the half height of 15, so it stays inside the 40 by 30 fixture at any turn.
        return image.pixelColor((QPointF(400, 300) + QPointF(positions[i].x, positions[i].y)).toPoint() + QPoint(-8, 8));
    };
    const QColor text = style->standardPalette().color(QPalette::Text);
    EXPECT_EQ(pixelAt(19).rgb(), text.rgb());
    EXPECT_EQ(pixelAt(12).rgb(), text.rgb());
    size_t outside = 0;
    // Looks among the twelve fixtures that fit for one right of the centre, with a margin of 1
    // against rounding. Later ones would have the Text colour instead. Zero doubles as not found,
    // which the assertion after the loop rules out.
    for (size_t i = 0; i < 12; ++i) {
        if (positions[i].x > 1)
            outside = i;
    }
    ASSERT_GT(outside, 0u);
    EXPECT_EQ(pixelAt(outside).rgb(), style->palette().colour(LumekStyle::Negative).rgb());
    QApplication::setStyle(previous);
}

TEST(ArrayPreview, CircleWithItsNumberingPath)
{
    OperationsTestSupport::widgetApplication();
    const QString previous = QApplication::style()->objectName();
    auto *style = new LumekStyle;
    QApplication::setStyle(style);
    ToolModel tool;
    ArrayCreationToolPropertyModel &model = *tool.model;
    model.setValues(Values{{A::ShapeProperty, 1},
                           {A::DirectionProperty, 5},
                           {A::SizeProperty, QSize(12, 1)},
                           {A::RadiusProperty, 200.0},
                           {A::FixtureSizeProperty, QSize(40, 30)},
                           {A::LocalPositionProperty, QPointF(400, 300)}});
    ArrayToolServices services;
    services.model = &model;
    ArrayCreationTool arrayTool(services, nullptr);
    arrayTool.setShape(1);
    arrayTool.currentInterface()->updateGeometry();
    arrayTool.currentInterface()->syncHandle();
    // Twelve is the width alone, as a ring ignores the height. The assertion comes before the
    // list's first entry is read.
    ASSERT_EQ(model.positions().size(), 12u);
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        arrayTool.drawForeground(&painter, style->standardPalette());
    }
    image.save(QCoreApplication::applicationDirPath() + QStringLiteral("/array_preview_circle.png"));
    // The first fixture straight above the centre, the ring's outline through it.
    EXPECT_NEAR(model.positions().front().x, 0, 1e-9);
    EXPECT_NEAR(model.positions().front().y, -200, 1e-9);
    EXPECT_TRUE(arrayTool.outline().boundingRect().contains(QPointF(400, 100.5)));
    // The first fixture is centred on (400, 100) and measures 40 by 30, so (390, 110) lies within
    // it and must have been painted.
    EXPECT_NE(image.pixelColor(390, 110), QColor(Qt::white));
    QApplication::setStyle(previous);
}

namespace {

class ArrayCommit : public PlanInteractionSupport::PlanProject
{
protected:
    void SetUp() override
    {
        // The base goes first: it provides the machine, the transforms and the spaces used below.
        PlanProject::SetUp();
        arrayState = qobject_cast<CommittableState *>(machine->state(QStringLiteral("FixtureArrayPainter")));
        ASSERT_NE(arrayState, nullptr);
        arrayModel.attachStates(arrayState, machine->state(QStringLiteral("RectangularFixtureArrayPainter")),
                                machine->state(QStringLiteral("CircularFixtureArrayPainter")));
        framework = std::make_unique<ArrayCreationToolUndoFramework>(nullptr, &undo, &arrayModel, machine.get(),
                                                                      arrayState);
        ArrayCreationToolPropertyModel::Hooks hooks;
        hooks.transforms = transforms.get();
        hooks.stateMachine = machine.get();
        hooks.undoActive = [this] { return framework->isActive(); };
        hooks.pushChange = [this](const Values &change) { return framework->setProperties(change); };
        hooks.errorHooks.remaining = [](quint32 arrayId) { return remainingCapacity(arrayId); };
        hooks.errorHooks.elementCount = [](FixtureModelKey) { return 3u; };
        hooks.errorHooks.spaceContains = [](qint32 space, const QPointF &p) {
            // The sign is tested before the cast. The space is -1 when none is set, and as an
            // unsigned number that would become 4294967295 and be looked up as if it were an id.
            return space >= 0 && isPointInSpaceId(p, quint32(space));
        };
        arrayModel.setHooks(hooks);
        machine->postEvent(new ActivateFixturePainterEvent);
        machine->postEvent(new ActivateFixtureArrayPainterEvent);
        flushQueuedCalls(machine.get());
        ASSERT_TRUE(arrayState->active());
        // Set before the initialisation, so these values are the starting point of the array and
        // not steps of its stack. Fixtures of 40 with a spacing of 20 stand 60 apart.
        arrayModel.setValues(Values{{A::SpaceProperty, qint32(left)},
                                    {A::FixtureTypeProperty, QVariant::fromValue(FixtureModelKey(9, 1, 0))},
                                    {A::FixtureSizeProperty, QSize(40, 40)},
                                    {A::SpacingProperty, QSizeF(20, 20)},
                                    {A::SizeProperty, QSize(3, 2)},
                                    {A::LocalPositionProperty, QPointF(400, 500)}},
                             true);
        arrayModel.refresh();
        ASSERT_TRUE(framework->initialise());
    }
    void TearDown() override
    {
        // The framework works with plain pointers to the machine and its state, so it is released
        // before the base takes the project down.
        framework.reset();
        PlanProject::TearDown();
    }
    LumekUndoManager undo;
    ArrayCreationToolPropertyModel arrayModel;
    CommittableState *arrayState = nullptr;
    std::unique_ptr<ArrayCreationToolUndoFramework> framework;
};

} // namespace

TEST_F(ArrayCommit, CommitMakesTheWholeArrayOneProjectStep)
{
    const quint32 fixturesBefore = quint32(remainingCapacity(2));
    ASSERT_FALSE(arrayModel.errorStatus()->hasError());
    arrayState->commitAction()->trigger();
    flushQueuedCalls(machine.get());
    ASSERT_EQ(undo.projectStack()->count(), 1);
    EXPECT_EQ(undo.projectStack()->text(0), "Create Fixture Array");
    // 3 x 2 = 6 fixtures are created by the commit, yet the project gains a single step, and its
    // undo gives back all six places at once.
    EXPECT_EQ(remainingCapacity(2), fixturesBefore - 6);
    EXPECT_FALSE(arrayState->active());
    EXPECT_EQ(undo.group()->activeStack(), undo.projectStack());
    undo.group()->undo();
    EXPECT_EQ(remainingCapacity(2), fixturesBefore);
}

TEST_F(ArrayCommit, AnArrayOutsideItsSpaceOrBeyondTheRoomIsRefused)
{
    // Moved half out of the left space.
    arrayModel.setValue(A::LocalPositionProperty, QPointF(820, 500));
    EXPECT_TRUE(arrayModel.errorStatus()->outsideSpace());
    // The refusal leaves everything as it was: the painter stays active, the project's stack stays
    // empty and the array's own stack remains the one undo acts on, so the user can move the array
    // back and try again.
    framework->commitAndComplete();
    flushQueuedCalls(machine.get());
    EXPECT_TRUE(arrayState->active());
    EXPECT_EQ(undo.projectStack()->count(), 0);
    EXPECT_EQ(undo.group()->activeStack(), framework->stack());
    // Back inside, but more fixtures than the project can take.
    arrayModel.setValue(A::LocalPositionProperty, QPointF(400, 500));
    EXPECT_FALSE(arrayModel.errorStatus()->outsideSpace());
    // 50 x 50 = 2500 fixtures. The model accepts the value and reports the error; the commit is
    // what refuses it. The change is a step of its own, so one undo brings back 3 x 2 and clears
    // the error.
    arrayModel.setValue(A::SizeProperty, QSize(50, 50));
    EXPECT_TRUE(arrayModel.errorStatus()->countExceeded());
    EXPECT_FALSE(framework->commit());
    // Undo walks back through the array's own steps only.
    undo.group()->undo();
    EXPECT_EQ(arrayModel.value(A::SizeProperty).toSize(), QSize(3, 2));
    EXPECT_FALSE(arrayModel.errorStatus()->countExceeded());
    EXPECT_EQ(undo.projectStack()->count(), 0);
}
