/*
 * Exercises the array tool's commands on two levels. The first two tests run property edits on a
 * stack of their own, against a map that stands in for the tool's model, and check merging, value
 * ranges and step names. The fixture-based tests then commit settings and a list of positions to a
 * project, where one step creates the fixtures, their instances and the model's group. Positions
 * are relative to the origin in the settings, and the list has to be built for the same columns
 * and rows as the grid.
 */
#include "orbisk/commands/fixture_array_commands.h"

#include "commands_test_support.h"

#include "lx_objects/space.h"

#include <QCoreApplication>
#include <QSignalBlocker>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::CommandDatabase;
using FixtureArrayTool::Values;

namespace FixtureArrayCommandsTest {

// The tool's properties as a plain map; counts the bulk sets and whether
// the model's signals were blocked during each.
class TestProperties : public ArrayCreationToolProperties
{
public:
    // A property missing from the map gives an invalid QVariant and not a zero, so an unset height
    // can be told from a height of 0.
    QVariant value(int property) const override
    {
        const auto found = values.find(property);
        return found == values.end() ? QVariant() : found->second;
    }
    // Writes only the properties it is given and leaves the others as they were. The counter rises
    // by one for each call, however many values come with it, and the model's signals stay blocked
    // until the call returns.
    void setValues(const Values &changed) override
    {
        const QSignalBlocker blocker(this);
        ++bulkSets;
        for (const auto &entry : changed)
            values[entry.first] = entry.second;
    }
    void setBypassUndo(bool bypass) override { bypassUndo = bypass; }

    // The angle of 10 is the value the merge test must get back on undo, and the one that the last
    // range case offers again. Height is absent on purpose of the lookup: reading it gives an
    // invalid value until it is set.
    Values values{{FixtureArrayTool::ShapeProperty, 0}, {FixtureArrayTool::AngleProperty, 10},
                  {FixtureArrayTool::WidthProperty, 3}, {FixtureArrayTool::DirectionProperty, 1}};
    // Starts as true so that the test can see the initialising command turn it off.
    bool bypassUndo = true;
    int bulkSets = 0;
};

// Stands in for the receiver that the initialising command is given, and counts the ending events
// that reach it.
class EventCounter : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() == EndingFixtureArrayPainterEvent::eventType())
            ++endings;
        return QObject::event(event);
    }
    int endings = 0;
};

// Asks the command before pushing, as a plain QUndoStack runs whatever it is handed. A refused
// command is destroyed here; an accepted one belongs to the stack from then on.
bool pushTool(QUndoStack &stack, std::unique_ptr<GenericCommand> command)
{
    if (!command->canExecute())
        return false;
    stack.push(command.release());
    return true;
}

TEST(FixtureArrayToolCommands, PropertyEditsMergeAndTheFirstUndoEndsThePainter)
{
    OperationsTestSupport::widgetApplication();
    TestProperties model;
    EventCounter machine;
    // Declared after the model and the receiver, so it is destroyed before them and its commands
    // never hold pointers to dead objects.
    QUndoStack tool;
    auto start = std::make_unique<InitialiseFixtureArrayCommand>(nullptr, &machine, &model);
    EXPECT_EQ(start->text(), "Initialise array tool");
    ASSERT_TRUE(pushTool(tool, std::move(start)));
    EXPECT_FALSE(model.bypassUndo);

    auto first = std::make_unique<SetFixtureArrayPropertyCommand>(FixtureArrayTool::AngleProperty, 90, &model);
    EXPECT_EQ(first->text(), "Set array property: Angle");
    ASSERT_TRUE(pushTool(tool, std::move(first)));
    ASSERT_TRUE(pushTool(tool, std::make_unique<SetFixtureArrayPropertyCommand>(FixtureArrayTool::AngleProperty,
                                                                                 120, &model)));
    // The two steps are the initialising command and one angle step that now stands for both 90
    // and 120.
    EXPECT_EQ(tool.count(), 2) << "the drag merged";
    EXPECT_EQ(model.value(FixtureArrayTool::AngleProperty), 120);
    // One undo goes from 120 straight to 10: the merged step keeps the old value of the first
    // edit, not the 90 in between.
    tool.undo();
    EXPECT_EQ(model.value(FixtureArrayTool::AngleProperty), 10);
    tool.redo();
    EXPECT_EQ(model.value(FixtureArrayTool::AngleProperty), 120);
    // Two pushes, one undo and one redo make four. Neither the initialising step nor the merge
    // itself writes any values.
    EXPECT_EQ(model.bulkSets, 4);

    auto both = std::make_unique<SetFixtureArrayPropertyCommand>(
        Values{{FixtureArrayTool::WidthProperty, 5}, {FixtureArrayTool::HeightProperty, 6}}, &model);
    EXPECT_EQ(both->text(), "Set array property values");
    ASSERT_TRUE(pushTool(tool, std::move(both)));
    EXPECT_EQ(tool.count(), 3) << "another set of ids does not merge";

    // Undoes all three steps, the initialising one last, and it is that undo which ends the
    // painter.
    tool.setIndex(0);
    // The test runs no event loop, so events queued for the receiver have to be delivered by hand
    // before they can be counted.
    QCoreApplication::sendPostedEvents(&machine);
    EXPECT_EQ(machine.endings, 1);
    EXPECT_EQ(EndingFixtureArrayPainterEvent::name(), std::string("EndingFixtureArrayPainter"));
}

TEST(FixtureArrayToolCommands, ValuesAreCheckedBeforeTheyArePushed)
{
    OperationsTestSupport::widgetApplication();
    struct Case
    {
        int property;
        QVariant value;
        int shape;
        bool accepted;
    };
    // The limits are tried from both sides: an angle of 359 passes and 360 does not, a width may
    // be 0 but a radius may not. The directions allowed depend on the shape, so 5 is refused for
    // shape 0 and accepted for shape 1. The last case is in range but equals the angle already
    // held, and a step without a change is refused.
    const Case cases[] = {
        {FixtureArrayTool::AngleProperty, 359, 0, true},
        {FixtureArrayTool::AngleProperty, 360, 0, false},
        {FixtureArrayTool::AngleProperty, -1, 0, false},
        {FixtureArrayTool::FixtureAngleProperty, 359.9, 0, true},
        {FixtureArrayTool::FixtureAngleProperty, 360, 0, false},
        {FixtureArrayTool::WidthProperty, 0, 0, true},
        {FixtureArrayTool::WidthProperty, -1, 0, false},
        {FixtureArrayTool::HeightProperty, QStringLiteral("tall"), 0, false},
        {FixtureArrayTool::RadiusProperty, 0.0, 0, false},
        {FixtureArrayTool::RadiusProperty, 0.5, 0, true},
        {FixtureArrayTool::DirectionProperty, 3, 0, true},
        {FixtureArrayTool::DirectionProperty, 5, 0, false},
        {FixtureArrayTool::DirectionProperty, 5, 1, true},
        {FixtureArrayTool::DirectionProperty, 2, 1, false},
        {FixtureArrayTool::DirectionProperty, 6, 2, false},
        {FixtureArrayTool::AngleProperty, 10, 0, false},
    };
    for (const Case &c : cases) {
        TestProperties model;
        // Each case has a model of its own, so the shape set here cannot leak into the next case.
        model.values[FixtureArrayTool::ShapeProperty] = c.shape;
        SetFixtureArrayPropertyCommand command(c.property, c.value, &model);
        EXPECT_EQ(command.canExecute(), c.accepted) << c.property << ' ' << c.value.toString().toStdString();
    }
    // The shape set in the same step counts.
    TestProperties model;
    // The model still holds shape 0, for which direction 5 is refused in the table above. It
    // passes here only because shape 1 comes in the same set.
    SetFixtureArrayPropertyCommand circle(
        Values{{FixtureArrayTool::ShapeProperty, 1}, {FixtureArrayTool::DirectionProperty, 5}}, &model);
    EXPECT_TRUE(circle.canExecute());

    // Property numbers without a label, such as 1, 4 and 24, give an empty name, so the step's
    // text then ends right after the colon.
    const struct
    {
        int property;
        const char *name;
    } names[] = {{0, "Space"}, {1, ""}, {2, "Shape"}, {3, "Fixture Type"}, {4, ""}, {5, "Fixture Width"},
                 {22, "Start Corner"}, {23, "Direction"}, {24, ""}};
    for (const auto &n : names)
        EXPECT_EQ(SetFixtureArrayPropertyCommand(n.property, 1, &model).text(),
                  QStringLiteral("Set array property: ") + QLatin1String(n.name));
}

class ArrayCommands : public CommandsProject
{
protected:
    // The symbol size becomes the width and height of each instance, and the origin is added to
    // each position.
    FixtureArrayTool::Settings grid(int columns, int rows) const
    {
        FixtureArrayTool::Settings settings;
        settings.kind = FixtureArrayTool::Rectangular;
        settings.modelKey = keyOf(models[1]);
        settings.symbolSize = QSize(12, 8);
        settings.spaceId = qint32(spaces[0]);
        settings.originX = 5;
        settings.originY = 7;
        settings.gridSize = QSize(columns, rows);
        return settings;
    }
    // Goes row by row, with the angle growing by 30 per row. For 3 columns and 4 rows the last
    // entry is x 20.5, y 30, angle 90.
    static std::vector<FixtureArrayTool::Position> positions(int columns, int rows)
    {
        std::vector<FixtureArrayTool::Position> out;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column)
                out.push_back({10.0 * column + 0.5, 10.0 * row, quint16(30 * row)});
        }
        return out;
    }
    OperationsTestSupport::WarningCapture capture;
};

TEST_F(ArrayCommands, ACommitCreatesTheWholeArrayInOneStep)
{
    // Takes number 2 before the array is made, so the numbering has a gap to step over.
    const ObjectId other = addFixture(models[0], 2);
    addInstance(other, spaces[0]);
    // Puts the highest order number just below the limit, so the twelve new fixtures run into it.
    committed([&] { Archive::editObject<Fixture>(other, db)->setFixtureLastWord(1995); });
    auto command = std::make_unique<CreateFixtureArrayCommand>(nullptr, grid(3, 4), positions(3, 4));
    EXPECT_EQ(command->text(), "Create Fixture Array");
    // Only borrows the command, which stays valid as long as the stack keeps it. The id lists are
    // copied from it before the undo below.
    auto *made = command.get();
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(command)));
    const auto fixtures = made->createdFixtures();
    const auto instances = made->createdInstances();
    ASSERT_EQ(fixtures.size(), 12u);
    std::vector<quint32> numbers, orders;
    for (const quint32 id : fixtures) {
        numbers.push_back(fixture(id)->userObjectId().number());
        orders.push_back(fixture(id)->fixtureLastWord());
        EXPECT_TRUE(defaultGroupOf(models[1])->containsMember(fixture(id)->fixOrGroupKey().value));
        EXPECT_EQ(fixture(id)->fixtureWord(), 0x10000u);
    }
    EXPECT_EQ(numbers, (std::vector<quint32>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})) << "2 is taken";
    // Counting goes on from 1995, so the first five get 1996 to 2000. There it stops, and the
    // other seven repeat 2000 instead of passing it.
    EXPECT_EQ(orders, (std::vector<quint32>{1996, 1997, 1998, 1999, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000}));
    const auto last = Archive::getObject<FixtureInstance>(instances.back(), db);
    // The origin (5, 7) plus the last position (20.5, 30). The angle is 30 times row 3.
    EXPECT_EQ(last->location.position, QPointF(25.5, 37));
    EXPECT_EQ(last->angle, 90);
    EXPECT_EQ(last->width, 12);
    EXPECT_EQ(last->height, 8);
    EXPECT_EQ(last->location.spaceId, spaces[0]);

    // The first run selected the fixtures; one undo takes them and the group
    // made for them.
    stack.undo();
    stack.redo();
    EXPECT_FALSE(selection->isSelected(Fixture::ARRAY_ID, fixtures[0])) << "only the first run selects";
    stack.undo();
    EXPECT_FALSE(defaultGroupOf(models[1]));
    EXPECT_FALSE(fixture(fixtures[0]));
}

TEST_F(ArrayCommands, RefusedCommitsLeaveTheProjectAsItWas)
{
    auto created = std::make_unique<CreateFixtureArrayCommand>(nullptr, grid(2, 1), positions(2, 1));
    auto *made = created.get();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::move(created)));
    EXPECT_TRUE(selection->isSelected(Fixture::ARRAY_ID, made->createdFixtures()[1]));
    EXPECT_TRUE(selection->isSelected(FixtureInstance::ARRAY_ID, made->createdInstances()[1]));

    // Taken with one array already committed, so the refusals below are measured against a project
    // that has something to lose.
    const auto before = projectDump();
    // Each of these settings differs in one field from a grid that was accepted above, so a
    // refusal can only come from that field.
    FixtureArrayTool::Settings nowhere = grid(2, 1);
    nowhere.spaceId = -1;
    FixtureArrayTool::Settings unknown = grid(2, 1);
    unknown.modelKey = FixtureModelKey(9, 77, 0);
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<CreateFixtureArrayCommand>(nullptr, nowhere, positions(2, 1))));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<CreateFixtureArrayCommand>(nullptr, unknown, positions(2, 1))));
    // Has to be checked before the next push, which does warn: the capture keeps adding up, and
    // the single warning counted afterwards must belong to the oversized array of 2025 fixtures.
    EXPECT_TRUE(capture.warnings.empty()) << "silent refusals";
    // 45 x 45 is more fixtures than a project holds.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<CreateFixtureArrayCommand>(nullptr, grid(45, 45), positions(45, 45))));
    EXPECT_EQ(capture.warnings.size(), 1u);
    CommandDatabase::expectSameProject(projectDump(), before);
}

} // namespace FixtureArrayCommandsTest
