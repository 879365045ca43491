// The array tool in the whole engine, set up as the properties panel sets
// it: where each new fixture of a rectangle or a circle lands and in which
// order it is numbered, the values the tool refuses, its own history, one
// project step for the commit, and the new fixtures patched and played.

#include "array_tool_steps.h"

#include "lx_objects/fixture_instance.h"

#include "tarnix_widgets/plan_tool_tip.h"

#include <cmath>

namespace editing_while_simulated {

namespace {

namespace A = FixtureArrayTool;

class ArrayToolInTheEngine : public ArrayToolSteps
{
protected:
    struct Want
    {
        QPointF at;
        int angle;
    };
    static std::string misplaced(const std::vector<Made> &made, const std::vector<Want> &want, ObjectId space)
    {
        if (made.size() != want.size())
            return std::to_string(made.size()) + " fixtures, not " + std::to_string(want.size());
        std::string wrong;
        for (size_t k = 0; k < made.size(); ++k) {
            const QPointF got = made[k].instance.location.position;
            if (made[k].instance.location.spaceId != space || std::abs(got.x() - want[k].at.x()) > 1e-6 ||
                std::abs(got.y() - want[k].at.y()) > 1e-6 || made[k].instance.angle != want[k].angle)
                wrong += "fixture " + std::to_string(k + 1) + " at (" + std::to_string(got.x()) + ", " +
                         std::to_string(got.y()) + ") turned " + std::to_string(made[k].instance.angle) +
                         ", not (" + std::to_string(want[k].at.x()) + ", " + std::to_string(want[k].at.y()) +
                         ") turned " + std::to_string(want[k].angle) + "; ";
        }
        return wrong;
    }

    // The tool's preview over the hall, for a person to look at.
    void shotOfTheTool(const QString &name)
    {
        const QRectF source(100, 100, 1200, 600);
        QImage image(source.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        engine()->planScene()->render(&painter, QRectF(QPointF(), source.size()), source);
        painter.setTransform(QTransform::fromTranslate(-source.left(), -source.top()));
        engine()->planScene()->arrayCreationTool()->drawForeground(&painter, QApplication::palette());
        painter.end();
        image.save(QDir::temp().filePath(name));
    }
};

// A grid of 3 columns by 4 rows from the bottom-right corner in a vertical
// snake: the right column upwards, the middle one downwards, the left one
// upwards; the pitch is the dimmer's 40 plus the spacing, the middle of the
// grid on the chosen point of the hall. One commit, one project step.
TEST_F(ArrayToolInTheEngine, AGridLandsAndIsNumberedFromItsStartCorner)
{
    const quint32 before = highestNumber();
    openTheToolAt(QPointF(400, 300));
    const int opened = framework()->stack()->count();
    const int edits = set({{A::LocalPositionProperty, QPointF(600, 300)},
                           {A::SizeProperty, QSize(3, 4)},
                           {A::SpacingProperty, QSizeF(10, 20)},
                           {A::AngleProperty, 0},
                           {A::FixtureAngleProperty, 30},
                           {A::StartCornerProperty, 12},
                           {A::DirectionProperty, 1}});
    EXPECT_EQ(framework()->stack()->count(), opened + edits) << "each edit one step of the tool";
    // The tip beside the array reads its first corner: the middle less half
    // of (40 + 2 x 50) by (40 + 3 x 60).
    EXPECT_EQ(engine()->planScene()->arrayCreationTool()->positionToolTip()->text(), QStringLiteral("53.0cm, 19.0cm"));
    EXPECT_EQ(engine()->planScene()->arrayCreationTool()->countToolTip()->text(), QStringLiteral("3\u00d74"));
    shotOfTheTool(QStringLiteral("array_tool_grid_preview.png"));

    std::vector<Want> want;
    const auto cell = [](int column, int row) {
        return Want{QPointF(600 + (column - 1) * 50.0, 300 + (row - 1.5) * 60.0), 30};
    };
    for (int row : {3, 2, 1, 0})
        want.push_back(cell(2, row));
    for (int row : {0, 1, 2, 3})
        want.push_back(cell(1, row));
    for (int row : {3, 2, 1, 0})
        want.push_back(cell(0, row));

    const int steps = engine()->undoManager()->projectStack()->count();
    commit();
    EXPECT_FALSE(inState("FixtureArrayPainter"));
    ASSERT_EQ(engine()->undoManager()->group()->activeStack(), engine()->undoManager()->projectStack());
    ASSERT_EQ(engine()->undoManager()->projectStack()->count(), steps + 1);
    EXPECT_EQ(engine()->undoManager()->projectStack()->text(steps), QStringLiteral("Create Fixture Array"));
    const std::vector<Made> made = madeFrom(before + 1);
    const std::string wrong = misplaced(made, want, hall);
    EXPECT_TRUE(wrong.empty()) << wrong;

    undo();
    EXPECT_TRUE(madeFrom(before + 1).empty());
    redo();
    EXPECT_EQ(madeFrom(before + 1).size(), 12u);
}

// Six dimmers anticlockwise on a ring of 200, the first at 30 degrees from
// the top: each next one 60 degrees further anticlockwise, turned with the
// ring.
TEST_F(ArrayToolInTheEngine, ACircleRunsRoundTheWayItWasSet)
{
    const quint32 before = highestNumber();
    openTheToolAt(QPointF(400, 300));
    set({{A::ShapeProperty, 1}});
    ASSERT_TRUE(inState("CircularFixtureArrayPainter"));
    set({{A::LocalPositionProperty, QPointF(500, 300)},
         {A::WidthProperty, 6},
         {A::RadiusProperty, 200.0},
         {A::AngleProperty, 30},
         {A::FixtureAngleProperty, 0},
         {A::DirectionProperty, 6}});
    shotOfTheTool(QStringLiteral("array_tool_circle_preview.png"));
    std::vector<Want> want;
    for (int i = 0; i < 6; ++i) {
        const int degrees = 30 - 60 * i;
        const double e = degrees * M_PI / 180;
        want.push_back({QPointF(500 + 200 * std::sin(e), 300 - 200 * std::cos(e)), (degrees + 360) % 360});
    }
    commit();
    const std::string wrong = misplaced(madeFrom(before + 1), want, hall);
    EXPECT_TRUE(wrong.empty()) << wrong;
}

// Refused values change nothing and are no step; undo walks the tool's own
// steps back and, past the first, closes the tool with the project as it
// was.
TEST_F(ArrayToolInTheEngine, RefusedValuesAndTheToolsOwnHistory)
{
    const quint32 before = highestNumber();
    openTheToolAt(QPointF(400, 300));
    set({{A::AngleProperty, 0}});
    const int base = framework()->stack()->count();
    ASSERT_EQ(set({{A::SizeProperty, QSize(2, 2)}, {A::AngleProperty, 10}}), 2);
    const struct
    {
        int id;
        QVariant value;
    } refused[] = {
        {A::WidthProperty, -1},   {A::HeightProperty, -3}, {A::RadiusProperty, 0.0},
        {A::RadiusProperty, -5.0}, {A::AngleProperty, 360}, {A::FixtureAngleProperty, 725},
        {A::DirectionProperty, 5}, {A::DirectionProperty, 4},
    };
    for (const auto &r : refused) {
        const QVariant held = array()->value(r.id);
        EXPECT_FALSE(array()->setValue(r.id, r.value)) << r.id << " " << r.value.toString().toStdString();
        EXPECT_EQ(array()->value(r.id), held) << r.id;
    }
    EXPECT_EQ(framework()->stack()->count(), base + 2);
    EXPECT_EQ(array()->positions().size(), 4u);

    undo();
    EXPECT_EQ(array()->value(A::AngleProperty).toInt(), 0);
    undo();
    EXPECT_EQ(array()->value(A::SizeProperty).toSize(), QSize(1, 1));
    EXPECT_TRUE(inState("FixtureArrayPainter"));
    while (framework()->stack()->index() > 1)
        undo();
    flushQueuedCalls(engine()->stateMachine());
    EXPECT_TRUE(inState("FixtureArrayPainter"));
    undo();
    flushQueuedCalls(engine()->stateMachine());
    EXPECT_FALSE(inState("FixtureArrayPainter"));
    EXPECT_EQ(engine()->undoManager()->group()->activeStack(), engine()->undoManager()->projectStack());
    EXPECT_TRUE(madeFrom(before + 1).empty());
}

// The smallest arrays: one dimmer alone, and one row turned upright with no
// gap, its fixtures touching along the hall's height. Each is one project
// step that one undo takes back whole.
TEST_F(ArrayToolInTheEngine, ASingleDimmerAndATurnedRow)
{
    const struct
    {
        const char *what;
        QSize size;
        int angle;
        std::vector<Want> want;
    } rows[] = {
        {"one by one", QSize(1, 1), 0, {{QPointF(600, 300), 0}}},
        {"five in a row turned upright",
         QSize(5, 1),
         90,
         {{QPointF(600, 220), 90}, {QPointF(600, 260), 90}, {QPointF(600, 300), 90}, {QPointF(600, 340), 90},
          {QPointF(600, 380), 90}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const quint32 before = highestNumber();
        openTheToolAt(QPointF(400, 300));
        set({{A::StartCornerProperty, 3}, {A::DirectionProperty, 0}, {A::SpacingProperty, QSizeF(0, 0)},
             {A::FixtureAngleProperty, 0}});
        set({{A::SizeProperty, row.size}, {A::AngleProperty, row.angle}, {A::LocalPositionProperty, QPointF(600, 300)}});
        const int steps = engine()->undoManager()->projectStack()->count();
        commit();
        EXPECT_FALSE(inState("FixtureArrayPainter"));
        ASSERT_EQ(engine()->undoManager()->projectStack()->count(), steps + 1);
        const std::string wrong = misplaced(madeFrom(before + 1), row.want, hall);
        EXPECT_TRUE(wrong.empty()) << wrong;
        undo();
        EXPECT_TRUE(madeFrom(before + 1).empty());
        redo();
        EXPECT_EQ(madeFrom(before + 1).size(), row.want.size());
        engine()->fixturePainter()->cancel();
        flushQueuedCalls(engine()->stateMachine());
    }
}

// An array reaching out of the hall is refused: the tool stays open with
// its history and nothing is made; pulled back inside it commits.
TEST_F(ArrayToolInTheEngine, ARefusedCommitKeepsTheToolOpen)
{
    const quint32 before = highestNumber();
    const int steps = engine()->undoManager()->projectStack()->count();
    openTheToolAt(QPointF(400, 300));
    set({{A::SpacingProperty, QSizeF(0, 0)}, {A::AngleProperty, 0}});
    set({{A::LocalPositionProperty, QPointF(1180, 300)}, {A::SizeProperty, QSize(3, 1)}});
    const int toolSteps = framework()->stack()->count();
    commit();
    EXPECT_TRUE(inState("FixtureArrayPainter"));
    EXPECT_EQ(engine()->undoManager()->group()->activeStack(), framework()->stack());
    EXPECT_EQ(framework()->stack()->count(), toolSteps);
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), steps);
    EXPECT_TRUE(madeFrom(before + 1).empty());

    set({{A::LocalPositionProperty, QPointF(1100, 300)}});
    commit();
    EXPECT_FALSE(inState("FixtureArrayPainter"));
    EXPECT_EQ(madeFrom(before + 1).size(), 3u);
}

// The new dimmers patched after the others and given levels in the hall's
// scene: played in the simulation each plays its own level, on its own
// channels, and the plan shows it.
TEST_F(ArrayToolInTheEngine, TheNewFixturesArePatchedAndPlayed)
{
    const quint32 before = highestNumber();
    openTheToolAt(QPointF(400, 300));
    set({{A::LocalPositionProperty, QPointF(600, 200)}, {A::SizeProperty, QSize(3, 1)}, {A::StartCornerProperty, 9},
         {A::DirectionProperty, 2}, {A::SpacingProperty, QSizeF(0, 0)}, {A::AngleProperty, 0},
         {A::FixtureAngleProperty, 0}});
    commit();
    const std::vector<Made> made = madeFrom(before + 1);
    ASSERT_EQ(made.size(), 3u);
    // From the top right: the first dimmer is the right one.
    EXPECT_EQ(made[0].instance.location.position, QPointF(640, 200));
    EXPECT_EQ(made[2].instance.location.position, QPointF(560, 200));

    PatchRecordContainer records;
    const quint32 first = 18;
    for (size_t k = 0; k < made.size(); ++k)
        records.patchFixture(made[k].fixture, 0, quint32(universe), first + quint32(2 * k));
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(records, PatchRecordContainer(), engine(), nullptr)));
    const quint16 levels[] = {0xFFFF, 0x8000, 0};
    {
        Archive::EditTransaction edit(db);
        auto scene = Archive::editObject<StaticScene>(contentOf(hallScene), db);
        for (size_t k = 0; k < made.size(); ++k)
            scene->look.appendElement(level(elementOf(made[k].fixture), Intensity, levels[k]));
        edit.commit();
    }
    engine()->selectionManager()->clearSelection(Fixture::ARRAY_ID);
    engine()->selectionManager()->clearSelection(FixtureInstance::ARRAY_ID);
    QCoreApplication::processEvents();
    play({hallScene});
    std::vector<Expect> expected = {dimmer(dimmerA, 100), dimmer(dimmerB, 50)};
    const int percents[] = {100, 50, 0};
    for (size_t k = 0; k < made.size(); ++k)
        expected.push_back(dimmer({made[k].fixture, made[k].instanceId, elementOf(made[k].fixture)}, percents[k]));
    expectPlaying(expected, "the array played");
    plan().save(QDir::temp().filePath(QStringLiteral("array_tool_played.png")));
    const std::vector<int> bytes = wire();
    EXPECT_EQ(std::vector<int>(bytes.begin() + 18, bytes.end()), (std::vector<int>{255, 255, 128, 0, 0, 0}));
}

} // namespace

} // namespace editing_while_simulated
