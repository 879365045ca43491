// The array tool's model on its own and in the real mode machine: what each
// id takes and refuses, the order of its signals, batches and change sets,
// the layout of both shapes, and the shape switch through the painter's
// states.

#include "../../models/tests/list_models_support.h"

#include "orbisk/property_models/array_creation_tool_property_model.h"
#include "orbisk/widgets/plan/space_transform_cache.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include "lx_objects/layout.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using FixtureArrayTool::Values;
namespace A = FixtureArrayTool;

// Collects what one model announces: the ids of the single-value signal and the contents of the
// batch signal, in the order they arrive. The lambdas hold the address of this struct, and the
// QObject member keeps it from being copied or moved, so that address stays good for as long as
// the connections exist.
struct Recorder
{
    explicit Recorder(ArrayCreationToolPropertyModel &model)
    {
        QObject::connect(&model, &AbstractPropertyModel::valueChanged, &context,
                         [this](int id, const QVariant &) { ids.push_back(id); });
        QObject::connect(&model, &ArrayCreationToolProperties::multipleValuesChanged, &context,
                         [this](const Values &values) { batches.push_back(values); });
    }
    // The connections end with the recorder.
    QObject context;
    std::vector<int> ids;
    std::vector<Values> batches;
};

// Hooks that never limit a test: 100000 fixtures remain whatever is asked, and every point counts
// as inside its space. A test that needs transforms, fixture types or a state machine sets those
// hooks on its own copy.
ArrayCreationToolPropertyModel::Hooks roomyHooks()
{
    ArrayCreationToolPropertyModel::Hooks hooks;
    hooks.errorHooks.remaining = [](quint32) { return quint64(100000); };
    hooks.errorHooks.spaceContains = [](qint32, const QPointF &) { return true; };
    return hooks;
}

// Takes the placements in the order the model lays them out and drops their angles; the layout
// test reads those from positions() itself.
std::vector<QPointF> offsets(const ArrayCreationToolPropertyModel &model)
{
    std::vector<QPointF> points;
    for (const auto &p : model.positions())
        points.push_back(QPointF(p.x, p.y));
    return points;
}

// Posted mode events reach the machine only through the event loop.
bool settles(const std::function<bool()> &done)
{
    // At most 200 waits of 10 ms, so a condition that never comes true gives up after about two
    // seconds. It is asked before each wait, so one that already holds costs no time.
    for (int i = 0; i < 200 && !done(); ++i)
        QTest::qWait(10);
    // Asked once more, so that a change during the last wait still counts.
    return done();
}

} // namespace

// One model takes all the rows in turn, so the stored value of a row is also where the next row
// for that id starts. After 359.9 is kept as 359, the refused infinity and NaN must leave 359 and
// not the 0 of the first rows. Moving a row can therefore change what others expect.
TEST(ArrayModelValues, TakesAndRefusesAsItsChecksSay)
{
    OperationsTestSupport::widgetApplication();
    ArrayCreationToolPropertyModel model(roomyHooks());
    struct Case
    {
        int id;
        QVariant value;
        bool taken;
        // What the model reads back after the attempt: the converted value when it was taken, the
        // earlier one when it was refused.
        QVariant stored;
    };
    // Angles run from 0 up to but not including 360, and a fraction is cut off: 359.9 becomes 359,
    // where rounding would give the refused 360. A width of 0 is allowed while a radius of 0 is
    // not. Direction 3 is taken but 4 and 5 are refused, as the model still has shape 0; the
    // circle's directions appear in the state test.
    const Case cases[] = {
        {A::AngleProperty, 360, false, 0},
        {A::AngleProperty, -1, false, 0},
        {A::AngleProperty, 359.9, true, 359},
        {A::AngleProperty, std::numeric_limits<double>::infinity(), false, 359},
        {A::AngleProperty, std::numeric_limits<double>::quiet_NaN(), false, 359},
        {A::FixtureAngleProperty, 90, true, 90},
        {A::DirectionProperty, 5, false, 0},
        {A::DirectionProperty, 3, true, 3},
        {A::DirectionProperty, 4, false, 3},
        {A::WidthProperty, -1, false, 1},
        {A::WidthProperty, 0, true, 0},
        {A::RadiusProperty, 0.0, false, 0.0},
        {A::RadiusProperty, 12.5, true, 12.5},
        // Start corners the layout knows, and nothing else.
        {A::StartCornerProperty, 0, false, 3},
        {A::StartCornerProperty, 5, false, 3},
        {A::StartCornerProperty, 7, false, 3},
        {A::StartCornerProperty, 15, false, 3},
        {A::StartCornerProperty, -1, false, 3},
        {A::StartCornerProperty, 12, true, 12},
        {A::StartCornerProperty, 1, true, 1},
        {A::StartCornerProperty, QStringLiteral("corner"), false, 1},
        // Numbers that would put the fixtures nowhere.
        {A::XSpacingProperty, std::numeric_limits<double>::quiet_NaN(), false, 0.0},
        {A::XProperty, std::numeric_limits<double>::infinity(), false, 0.0},
        // Ids without a setter.
        {A::PlanSizeProperty, QSize(5, 5), false, QSize()},
        {A::FixtureShapeProperty, 3, false, 0},
        {99, 1, false, QVariant()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(model.setValue(c.id, c.value), c.taken) << c.id << ' ' << c.value.toString().toStdString();
        EXPECT_EQ(model.value(c.id), c.stored) << c.id;
    }
    // The same value again changes and announces nothing.
    Recorder recorder(model);
    // The table left the angle at 359. setValue answers false for an unchanged value just as for a
    // refused one, so a caller can't tell the two apart by the result.
    EXPECT_FALSE(model.setValue(A::AngleProperty, 359));
    EXPECT_TRUE(recorder.ids.empty());
}

// Sends values that don't fit through both ways of writing, setValue and offsetValue. Their
// answers are ignored on purpose, since some ids may convert such a value and take it; what counts
// is the state of the model afterwards.
TEST(ArrayModelValues, ValuesOfTheWrongTypeNeverBreakTheModel)
{
    OperationsTestSupport::widgetApplication();
    ArrayCreationToolPropertyModel model(roomyHooks());
    // An invalid variant, text that is no number, raw bytes, a rectangle and NaN. NaN does convert
    // to a double, so a conversion check alone doesn't stop it.
    const QVariant odd[] = {QVariant(), QVariant(QStringLiteral("x")), QVariant(QByteArray("\xff\x00", 2)),
                            QVariant(QRectF(1, 2, 3, 4)), QVariant(std::numeric_limits<double>::quiet_NaN())};
    // Starts below the lowest id and runs up to PropertyCount itself, so the ends of the range are
    // tried as well.
    for (int id = -1; id <= A::PropertyCount; ++id) {
        for (const QVariant &value : odd) {
            model.setValue(id, value);
            model.offsetValue(id, value);
        }
    }
    // The placements stay computable and finite.
    for (const QPointF &p : offsets(model)) {
        EXPECT_TRUE(std::isfinite(p.x()));
        EXPECT_TRUE(std::isfinite(p.y()));
    }
    EXPECT_EQ(model.value(A::ShapeProperty).toInt(), 0);
}

TEST(ArrayModelValues, NamesFlagsAndListedIds)
{
    OperationsTestSupport::widgetApplication();
    ArrayCreationToolPropertyModel model(roomyHooks());
    // Names are looked up by id without a model. Ids 1 and 4 have none, although 4 is among the
    // listed properties, so an empty name doesn't mean that an id is unlisted.
    EXPECT_EQ(ArrayCreationToolPropertyModel::propertyName(2), QStringLiteral("Shape"));
    EXPECT_EQ(ArrayCreationToolPropertyModel::propertyName(23), QStringLiteral("Direction"));
    EXPECT_TRUE(ArrayCreationToolPropertyModel::propertyName(1).isEmpty());
    EXPECT_TRUE(ArrayCreationToolPropertyModel::propertyName(4).isEmpty());
    EXPECT_TRUE(ArrayCreationToolPropertyModel::propertyName(24).isEmpty());
    // The list is 2 to 23 in ascending order. Ids 0 and 1 are left out of it, yet flags() still
    // answers for them in the loop below.
    std::vector<int32_t> listed;
    for (int id = 2; id <= 23; ++id)
        listed.push_back(id);
    EXPECT_EQ(model.properties(), listed);
    using F = AbstractPropertyModel::Flags;
    const F shown(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible);
    // Ids 15, 17, 18 and 22 belong to shape 0 alone and id 19 to shape 1 alone; the rest show for
    // both. An id that doesn't fit the shape loses Enabled as well as Visible, which is why an
    // empty flag set is expected.
    for (int shape : {0, 1}) {
        model.enterShape(shape);
        for (int id = 0; id <= 23; ++id) {
            F expected = shown;
            if ((id == 15 || id == 17 || id == 18 || id == 22) && shape != 0)
                expected = F();
            if (id == 19 && shape != 1)
                expected = F();
            EXPECT_EQ(model.flags(id), expected) << "shape " << shape << " id " << id;
        }
    }
}

// Fixes which ids follow a single setValue and in what order, because listeners depend on both.
// The whole and its parts are announced together for sizes: setting Width sends 13 and then 14,
// while FixtureWidth sends 5 before 4 and 7. XProperty and YProperty announce 11, the local
// position they are part of.
TEST(ArrayModelSignals, EachIdAnnouncesWhatItChangedInOrder)
{
    OperationsTestSupport::widgetApplication();
    ArrayCreationToolPropertyModel model(roomyHooks());
    struct Case
    {
        int id;
        QVariant value;
        std::vector<int> signalled;
    };
    // The rows share one model, so each value must differ from what the rows before it left
    // behind. Width 4 is a change only because the size row stored 3; an equal value would make
    // setValue answer false and end the test.
    const Case cases[] = {
        {A::SizeProperty, QSize(3, 2), {13, 14, 15}},
        {A::WidthProperty, 4, {13, 14}},
        {A::HeightProperty, 5, {13, 15}},
        {A::FixtureWidthProperty, 100.7, {5, 4, 7}},
        {A::FixtureHeightProperty, 50, {6, 4, 7}},
        {A::FixtureDimensionsProperty, QSize(30, 30), {4, 5, 6, 7}},
        {A::XProperty, 10.0, {11}},
        {A::YProperty, 20.0, {11}},
        {A::XSpacingProperty, 5.0, {17}},
        {A::SpacingProperty, QSizeF(1, 2), {16}},
        {A::AngleProperty, 45, {20}},
        {A::DirectionProperty, 2, {23}},
    };
    for (const Case &c : cases) {
        // A new recorder for each row keeps the signals of earlier rows out of the comparison.
        Recorder recorder(model);
        ASSERT_TRUE(model.setValue(c.id, c.value)) << c.id;
        EXPECT_EQ(recorder.ids, c.signalled) << c.id;
        EXPECT_TRUE(recorder.batches.empty()) << c.id;
    }
    // The dimensions row came last and overwrote the earlier width of 100.7 with 30. The two
    // separate edits of X and Y meet in one local position, so setting one must leave the other
    // alone.
    EXPECT_EQ(model.value(A::FixtureWidthProperty).toInt(), 30);
    EXPECT_EQ(model.value(A::LocalPositionProperty).toPointF(), QPointF(10, 20));
}

TEST(ArrayModelSignals, BatchesAnnounceOnceAndChangeSetsKeepTheFirstValue)
{
    OperationsTestSupport::widgetApplication();
    ArrayCreationToolPropertyModel model(roomyHooks());
    {
        Recorder recorder(model);
        {
            // The change set hands over its values when it goes out of scope, so the inner braces
            // decide when the batch is applied. The recorder must live outside them to hear it.
            ArrayPropertyChangeSet change(&model);
            change.set(A::WidthProperty, 4);
            change.set(A::LocalPositionProperty, QPointF(5, 5));
            change.set(A::LocalPositionProperty, QPointF(9, 9));
            change.set(A::AngleProperty, 0); // the current value: not held
        }
        EXPECT_TRUE(recorder.ids.empty()) << "no per-id signals in a batch";
        ASSERT_EQ(recorder.batches.size(), 1u);
        // The position was set twice, and the first value (5, 5) wins over (9, 9). The angle is
        // missing because 0 was already the current value when it was set.
        EXPECT_EQ(recorder.batches[0], (Values{{A::WidthProperty, 4}, {A::LocalPositionProperty, QPointF(5, 5)}}));
        EXPECT_EQ(model.value(A::LocalPositionProperty).toPointF(), QPointF(5, 5));
    }
    {
        // One invalid entry drops the whole direct batch.
        Recorder recorder(model);
        {
            // Width 6 is valid on its own, but 400 is outside the angle range, so neither is
            // written: the width stays at the 4 of the first batch and no batch signal is sent.
            ArrayPropertyChangeSet change(&model);
            change.set(A::WidthProperty, 6);
            change.set(A::AngleProperty, 400);
        }
        EXPECT_TRUE(recorder.batches.empty());
        EXPECT_EQ(model.value(A::WidthProperty).toInt(), 4);
    }
    {
        Recorder recorder(model);
        {
            ArrayPropertyChangeSet change(&model);
            change.set(A::WidthProperty, 7);
        }
        // A single setValue of the width also announces the size, 13 and then 14. The batch lists
        // just the ids it was given, so a listener that shows the size has to work out the change
        // for itself.
        ASSERT_EQ(recorder.batches.size(), 1u);
        EXPECT_EQ(recorder.batches[0], (Values{{A::WidthProperty, 7}})) << "only the id the batch held";
    }
}

// Checks position, order and rotation of each placement for both shapes. The offsets lie around
// the centre of the array with y growing downwards: three columns with a pitch of 150 stand at
// -150, 0 and 150, and two rows at -75 and 75.
TEST(ArrayModelLayout, RectanglesAndCirclesPlaceTheirFixtures)
{
    OperationsTestSupport::widgetApplication();
    using Cells = std::vector<QPointF>;
    struct Case
    {
        const char *name;
        int shape;
        QSize size;
        int corner;
        int direction;
        int angle;
        int fixtureAngle;
        Cells points;
        std::vector<int> rotations;
    };
    // Fixtures 100 x 100 with a spacing of 50: a pitch of 150 both ways.
    const double r = 1000;
    // At 45 degrees the sideways and upward distances are equal, about 707.1 for a radius of 1000.
    const double s = r * std::sin(M_PI / 4);
    // Direction 0 turns back at the end of a row, 2 starts each row on the same side and 3 fills
    // column by column. On a circle the width is the number of fixtures: 4 gives steps of 90
    // degrees from the top, where 5 runs clockwise and 6 the other way. Rotations add the array
    // and fixture angles and wrap into 0 to 359: 90 + 300 gives 30, and 10 - 90 gives 280.
    const Case cases[] = {
        {"snake from top left", 0, {3, 2}, 3, 0, 0, 0,
         {{-150, -75}, {0, -75}, {150, -75}, {150, 75}, {0, 75}, {-150, 75}}, {0, 0, 0, 0, 0, 0}},
        {"parallel from top left", 0, {3, 2}, 3, 2, 0, 0,
         {{-150, -75}, {0, -75}, {150, -75}, {-150, 75}, {0, 75}, {150, 75}}, {0, 0, 0, 0, 0, 0}},
        {"vertical parallel from bottom right", 0, {3, 2}, 12, 3, 0, 0,
         {{150, 75}, {150, -75}, {0, 75}, {0, -75}, {-150, 75}, {-150, -75}}, {0, 0, 0, 0, 0, 0}},
        {"a single edge starts at its corner", 0, {3, 1}, 8, 2, 0, 0, {{150, 0}, {0, 0}, {-150, 0}}, {0, 0, 0}},
        {"rotated quarter turn", 0, {3, 1}, 3, 0, 90, 300, {{0, -150}, {0, 0}, {0, 150}}, {30, 30, 30}},
        {"circle clockwise", 1, {4, 1}, 3, 5, 0, 0, {{0, -r}, {r, 0}, {0, r}, {-r, 0}}, {0, 90, 180, 270}},
        {"circle anticlockwise", 1, {4, 1}, 3, 6, 0, 10, {{0, -r}, {-r, 0}, {0, r}, {r, 0}},
         {10, 280, 190, 100}},
        {"circle turned", 1, {2, 1}, 3, 5, 45, 0, {{s, -s}, {-s, s}}, {45, 225}},
        {"empty circle", 1, {0, 1}, 3, 5, 0, 0, {}, {}},
    };
    for (const Case &c : cases) {
        ArrayCreationToolPropertyModel model(roomyHooks());
        // The shape comes before the values, because a change of shape can replace the direction,
        // as the state test shows; the batch then writes the direction of the row.
        model.enterShape(c.shape);
        ASSERT_TRUE(model.applyValues(Values{{A::FixtureDimensionsProperty, QSize(100, 100)},
                                             {A::SpacingProperty, QSizeF(50, 50)},
                                             {A::SizeProperty, c.size},
                                             {A::RadiusProperty, r},
                                             {A::AngleProperty, c.angle},
                                             {A::FixtureAngleProperty, c.fixtureAngle},
                                             {A::StartCornerProperty, c.corner},
                                             {A::DirectionProperty, c.direction}}));
        const Cells points = offsets(model);
        // The sizes must agree before the loop, which uses one index for the points, the expected
        // points and the rotations. For the empty circle the loop doesn't run.
        ASSERT_EQ(points.size(), c.points.size()) << c.name;
        for (size_t i = 0; i < points.size(); ++i) {
            // Sine and cosine leave small remainders, hence the tolerance. The rotations are whole
            // degrees and compared exactly.
            EXPECT_NEAR(points[i].x(), c.points[i].x(), 1e-6) << c.name << ' ' << i;
            EXPECT_NEAR(points[i].y(), c.points[i].y(), 1e-6) << c.name << ' ' << i;
            EXPECT_EQ(model.positions()[i].angle, c.rotations[i]) << c.name << ' ' << i;
        }
    }
}

TEST(ArrayModelLayout, AStoredStartCornerFromElsewhereLaysOutFromTheTopLeft)
{
    OperationsTestSupport::widgetApplication();
    // An undo replay of an older change writes without checks.
    ArrayCreationToolPropertyModel model(roomyHooks());
    // applyValues stores corner 5, which setValue refuses, so the layout can't rely on having a
    // known corner. Two fixtures 10 wide with no spacing have their centres at -5 and 5, and the
    // left one comes first, as from corner 3.
    ASSERT_TRUE(model.applyValues(Values{{A::FixtureDimensionsProperty, QSize(10, 10)},
                                         {A::SizeProperty, QSize(2, 1)},
                                         {A::StartCornerProperty, 5}}));
    const std::vector<QPointF> points = offsets(model);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], QPointF(-5, 0));
    EXPECT_EQ(points[1], QPointF(5, 0));
}

// Follows a fixture type from its spec through the hooks into the sizes of the model. The element
// size becomes the fixture dimensions, and the element grid multiplies them into the full fixture
// size.
TEST(ArrayModelLayout, AFixtureTypeBringsItsElementGridAndTheDefaultForAnUnknownOne)
{
    OperationsTestSupport::widgetApplication();
    FixtureModelSpec strip;
    strip.elementWidth = 50;
    strip.elementHeight = 20;
    strip.shape = 2;
    // Three entries give a grid of 3 by 1; the 3 added to the last key adds no further row. A spec
    // without geometry counts as 1 by 1, so the fixture size is never multiplied by 0.
    strip.geometry = {qMakePair(0, 0), qMakePair(65536, 0), qMakePair(2 * 65536 + 3, 0)};
    EXPECT_EQ(fixtureElementGrid(strip), QSize(3, 1));
    EXPECT_EQ(fixtureElementGrid(FixtureModelSpec()), QSize(1, 1));

    const FixtureModelKey known(1, 2, 0);
    auto hooks = roomyHooks();
    // The hooks reach this lambda, the strip and the known key by reference. All of them are
    // declared before the model and so outlive it.
    auto spec = [&](FixtureModelKey key) { return key == known ? strip : FixtureModelSpec(); };
    hooks.defaultSize = [&](FixtureModelKey key) { return QSize(spec(key).elementWidth, spec(key).elementHeight); };
    hooks.defaultShape = [&](FixtureModelKey key) { return spec(key).shape; };
    hooks.elementGrid = [&](FixtureModelKey key) { return fixtureElementGrid(spec(key)); };
    ArrayCreationToolPropertyModel model(hooks);
    Recorder recorder(model);
    ASSERT_TRUE(model.setValue(A::FixtureTypeProperty, QVariant::fromValue(known)));
    // One change of type announces the type and everything taken from it, each id once.
    EXPECT_EQ(recorder.ids, (std::vector<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(model.value(A::FixtureDimensionsProperty).toSize(), QSize(50, 20));
    // Three elements of 50 side by side are 150 wide, and the single row keeps the height of 20.
    EXPECT_EQ(model.value(A::FixtureSizeProperty).toSize(), QSize(150, 20));
    ASSERT_TRUE(model.setValue(A::FixtureTypeProperty, QVariant::fromValue(FixtureModelKey(9, 9, 0))));
    // Any other key gets an empty spec. Its grid is 1 by 1, so the fixture size equals the
    // dimensions.
    EXPECT_EQ(model.value(A::FixtureDimensionsProperty).toSize(), QSize(65535, 65535));
    EXPECT_EQ(model.value(A::FixtureSizeProperty).toSize(), QSize(65535, 65535));
}

// Adds to the base project a second space, placed at (1000, 500) inside the first, and a layout
// under id 0. With that offset, plan and local positions differ by an amount that is easy to
// check.
class ArrayModelInAProject : public ListModelProject
{
protected:
    void SetUp() override
    {
        // The base comes first, since the database and the first space used below are its work.
        ListModelProject::SetUp();
        auto *space = new Space;
        space->id = UserObjectId(7, QStringLiteral("Annex"));
        space->location.spaceId = spaces[0];
        space->location.position = QPointF(1000, 500);
        space->outline = {QPointF(0, 0), QPointF(900, 0), QPointF(900, 900), QPointF(0, 900)};
        committed([&] {
            annex = addObject(Space::ARRAY_ID, space);
            auto *layout = new Layout;
            layout->spaceId = spaces[0];
            addObject(Layout::ARRAY_ID, layout, 0);
        });
        // The cache is made once the annex is in the database. The model gets only a plain pointer
        // to it, so the cache has to live longer than the model.
        transforms = std::make_unique<SpaceTransformCache>(db);
        auto hooks = roomyHooks();
        hooks.transforms = transforms.get();
        model = std::make_unique<ArrayCreationToolPropertyModel>(hooks);
    }
    void TearDown() override
    {
        // The model goes while the project and the transform cache it points to still exist.
        model.reset();
        ListModelProject::TearDown();
    }
    Archive::ObjectId annex = 0;
    std::unique_ptr<SpaceTransformCache> transforms;
    std::unique_ptr<ArrayCreationToolPropertyModel> model;
};

TEST_F(ArrayModelInAProject, PlanPointsAndSpaceMovesKeepThePlanPosition)
{
    // No space: the plan point is the local position.
    ASSERT_TRUE(model->setValue(A::GlobalPositionProperty, QPointF(1500, 700)));
    EXPECT_EQ(model->value(A::LocalPositionProperty).toPointF(), QPointF(1500, 700));
    Recorder recorder(*model);
    // Moving to another space keeps the fixtures where they are on the plan and recomputes the
    // local position: (1500, 700) less the annex's (1000, 500) is (500, 200). The plan position
    // doesn't change, and just the two ids are announced.
    ASSERT_TRUE(model->setValue(A::SpaceProperty, int(annex)));
    EXPECT_EQ(recorder.ids, (std::vector<int>{0, 11}));
    EXPECT_EQ(model->value(A::LocalPositionProperty).toPointF(), QPointF(500, 200));
    EXPECT_EQ(model->value(A::GlobalPositionProperty).toPointF(), QPointF(1500, 700));
    ASSERT_TRUE(model->setValue(A::GlobalPositionProperty, QPointF(1100, 600)));
    EXPECT_EQ(model->value(A::LocalPositionProperty).toPointF(), QPointF(100, 100));
    // The offset is given in plan terms and reaches the local position: (100, 100) becomes (110,
    // 90). The radius has no such relative edit and answers false.
    EXPECT_TRUE(model->offsetValue(A::GlobalPositionProperty, QPointF(10, -10)));
    EXPECT_EQ(model->value(A::LocalPositionProperty).toPointF(), QPointF(110, 90));
    EXPECT_FALSE(model->offsetValue(A::RadiusProperty, 5.0));
}

TEST_F(ArrayModelInAProject, CanvasSizeAndTheResets)
{
    // The plan size can't be set through setValue. It comes from the stored layout, and the model
    // takes it over when refreshCanvasSize is called.
    committed([&] { Archive::editObject<Layout>(0, db)->canvas.size = QSize(8000, 6000); });
    Recorder recorder(*model);
    model->refreshCanvasSize();
    EXPECT_EQ(model->value(A::PlanSizeProperty).toSize(), QSize(8000, 6000));
    EXPECT_EQ(recorder.ids, (std::vector<int>{1}));
    model->refreshCanvasSize();
    EXPECT_EQ(recorder.ids.size(), 1u) << "unchanged: no signal";

    ASSERT_TRUE(model->applyValues(Values{{A::SpaceProperty, int(annex)},
                                          {A::LocalPositionProperty, QPointF(5, 5)},
                                          {A::SizeProperty, QSize(4, 4)},
                                          {A::RadiusProperty, 300.0},
                                          {A::AngleProperty, 30}}));
    // Leaving the painter: radius 0 although a check would refuse it, and
    // the project's own space.
    model->reset();
    EXPECT_EQ(model->value(A::SizeProperty).toSize(), QSize(1, 1));
    EXPECT_EQ(model->value(A::RadiusProperty).toDouble(), 0.0);
    EXPECT_EQ(model->value(A::SpaceProperty).toInt(), int(spaces[0]));
    EXPECT_EQ(model->value(A::AngleProperty).toInt(), 30);

    recorder.ids.clear();
    model->resetToDefaults();
    // The signals follow the listed properties, 2 to 23, so ids 0 and 1 are not announced here.
    EXPECT_EQ(recorder.ids, model->properties());
    EXPECT_EQ(model->value(A::AngleProperty).toInt(), 0);
    EXPECT_EQ(model->value(A::SpaceProperty).toInt(), -1);
    EXPECT_EQ(model->value(A::StartCornerProperty).toInt(), 3);
    EXPECT_EQ(model->value(A::PlanSizeProperty).toSize(), QSize(8000, 6000)) << "the canvas stays";
}

// Runs the model against the real machine. Setting the shape only asks for a change; the stored
// shape follows when the machine enters the matching painter state, so the test has to wait
// between the request and the result.
TEST(ArrayModelStates, TheShapeChangesWhenThePainterEntersItsState)
{
    OperationsTestSupport::widgetApplication();
    LumekStateMachine machine(nullptr);
    machine.start();
    flushQueuedCalls(&machine);
    postOpenProject(&machine);
    flushQueuedCalls(&machine);
    auto hooks = roomyHooks();
    hooks.stateMachine = &machine;
    ArrayCreationToolPropertyModel model(hooks);
    // The states are attached before the painter events are posted, so the model is there to
    // notice the first entry.
    model.attachStates(machine.state(QStringLiteral("FixtureArrayPainter")),
                       machine.state(QStringLiteral("RectangularFixtureArrayPainter")),
                       machine.state(QStringLiteral("CircularFixtureArrayPainter")));
    machine.postEvent(new ActivateFixturePainterEvent);
    machine.postEvent(new ActivateFixtureArrayPainterEvent);
    ASSERT_TRUE(settles([&] { return machine.state(QStringLiteral("RectangularFixtureArrayPainter"))->active(); }));
    EXPECT_TRUE(model.isInitialising());

    EXPECT_FALSE(model.setValue(A::ShapeProperty, 7));
    // True means the request was accepted, not that the shape has changed. Code that reads the
    // shape straight after setting it still gets the old one.
    ASSERT_TRUE(model.setValue(A::ShapeProperty, 1));
    EXPECT_EQ(model.value(A::ShapeProperty).toInt(), 0) << "not before the state is entered";
    EXPECT_TRUE(settles([&] { return model.value(A::ShapeProperty).toInt() == 1; }));
    // Entering the circle replaces the direction with 5, one of the two it uses; the rectangle's 0
    // would mean nothing there.
    EXPECT_EQ(model.value(A::DirectionProperty).toInt(), 5);
    EXPECT_TRUE(model.setValue(A::DirectionProperty, 6));
    // Text that is no number is not refused like 7 but ends up as shape 0, the rectangle. Going
    // back also drops the circle's direction 6 for 0.
    ASSERT_TRUE(model.setValue(A::ShapeProperty, QStringLiteral("not a shape")));
    EXPECT_TRUE(settles([&] { return model.value(A::ShapeProperty).toInt() == 0; }));
    EXPECT_EQ(model.value(A::DirectionProperty).toInt(), 0);
}
