#include "orbisk/commands/fixture_geometry_commands.h"
#include "orbisk/commands/fixture_sampler_commands.h"

#include "commands_test_support.h"

#include "lx_engine/appengine/fixture_samplers.h"

#include "lx_objects/fixture_sampler.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/edit_transaction.h"

#include <gtest/gtest.h>

#include <functional>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::CommandDatabase;

namespace GeometrySamplerCommandsTest {

class GeometryCommands : public CommandsProject
{
protected:
    // Instances of one fixture in space 0.
    std::vector<ObjectId> place(const std::vector<QPointF> &points, quint16 angle = 0)
    {
        const ObjectId fixture = addFixture(models[0], 1 + quint32(fixtures++));
        std::vector<ObjectId> ids;
        for (const QPointF &point : points) {
            const ObjectId id = addInstance(fixture, spaces[0], point);
            committed([&] { Archive::editObject<FixtureInstance>(id, db)->angle = angle; });
            ids.push_back(id);
        }
        return ids;
    }
    bitvector setOf(const std::vector<ObjectId> &ids) const
    {
        bitvector bits(4000);
        for (const ObjectId id : ids)
            bits.setBit(id, false);
        return bits;
    }
    Archive::ConstObjectPtr<FixtureInstance> instance(ObjectId id) const
    {
        return Archive::getObject<FixtureInstance>(id, db);
    }
    std::vector<qreal> xs(const std::vector<ObjectId> &ids) const
    {
        std::vector<qreal> out;
        for (const ObjectId id : ids)
            out.push_back(instance(id)->location.position.x());
        return out;
    }
    std::vector<int> angles(const std::vector<ObjectId> &ids) const
    {
        std::vector<int> out;
        for (const ObjectId id : ids)
            out.push_back(instance(id)->angle);
        return out;
    }
    int fixtures = 0;
};

TEST_F(GeometryCommands, PositionsAndNudgesShareOneStepAndStayInTheirSpace)
{
    const auto ids = place({QPointF(10, 10), QPointF(20, 20)});
    const auto before = projectDump();
    ASSERT_TRUE(CommandTestSupport::push(
        stack, std::make_unique<SetFixtureInstancePositionCommand>(setOf(ids), 30.0, std::nullopt)));
    // A nudge is made from where the instances are now.
    ASSERT_TRUE(CommandTestSupport::push(
        stack, std::make_unique<OffsetFixtureInstancePositionCommand>(setOf(ids), QPointF(5, 5))));
    EXPECT_EQ(stack.count(), 1) << "the nudge merged";
    EXPECT_EQ(instance(ids[0])->location.position, QPointF(35, 15));
    EXPECT_EQ(instance(ids[1])->location.position, QPointF(35, 25));
    stack.undo();
    CommandDatabase::expectSameProject(projectDump(), before);
    stack.redo();
    EXPECT_EQ(instance(ids[1])->location.position, QPointF(35, 25));

    // The space (0..100) limits a nudge; one that moves nothing is refused,
    // and so is setting what is already there.
    ASSERT_TRUE(CommandTestSupport::push(
        stack, std::make_unique<OffsetFixtureInstancePositionCommand>(setOf({ids[0]}), QPointF(500, 0))));
    EXPECT_LE(instance(ids[0])->location.position.x(), 100);
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<SetFixtureInstancePositionCommand>(setOf({ids[1]}), 35.0, 25.0)));
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetFixtureInstancePositionCommand>(
                                                     bitvector(4000), 1.0, std::nullopt)));
    EXPECT_EQ(SetFixtureInstancePositionCommand(setOf(ids), 1.0, 1.0).text(), "");
}

// Instances dropped between whole units: a place given lands exactly, also
// one less than a unit away; a step stays whole; the bounds still stop both.
TEST_F(GeometryCommands, APlaceGivenIsReachedExactlyAndAStepStaysWhole)
{
    const auto ids = place({QPointF(10.25, 10.5), QPointF(60.75, 20.5)});
    const TwoPlacesCase cases[] = {
        {"typed", [&] { return std::make_unique<SetFixtureInstancePositionCommand>(setOf(ids), 30.0, std::nullopt); },
         {30, 10.5}, {30, 20.5}},
        {"under a unit", [&] { return std::make_unique<SetFixtureInstancePositionCommand>(setOf(ids), 10.0, 10.75); },
         {10, 10.75}, {10, 10.75}},
        {"stepped",
         [&] { return std::make_unique<OffsetFixtureInstancePositionCommand>(setOf(ids), QPointF(5.5, 0)); },
         {15.25, 10.5}, {65.75, 20.5}},
        {"past the bounds",
         [&] { return std::make_unique<SetFixtureInstancePositionCommand>(setOf(ids), 140.0, std::nullopt); },
         {99.25, 10.5}, {99.75, 20.5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = projectDump();
        ASSERT_TRUE(CommandTestSupport::push(stack, c.make()));
        EXPECT_EQ(instance(ids[0])->location.position, c.first);
        EXPECT_EQ(instance(ids[1])->location.position, c.second);
        stack.undo();
        CommandDatabase::expectSameProject(projectDump(), before);
    }
}

TEST_F(GeometryCommands, DistributeSpreadsDistinctCoordinates)
{
    const auto ids = place({QPointF(0, 5), QPointF(10, 6), QPointF(10, 7), QPointF(100, 8)});
    CommandDatabase::expectExactRoundTrip(
        checkedRoundTrip(std::make_unique<DistributeFixtureInstancePositionsCommand>(setOf(ids), 1)));
    EXPECT_EQ(xs(ids), (std::vector<qreal>{0, 50, 50, 100}));
    EXPECT_EQ(instance(ids[1])->location.position.y(), 6) << "the other axis stays";

    // Every instance on one coordinate has nothing to spread over.
    const auto same = place({QPointF(40, 1), QPointF(40, 2), QPointF(40, 3)});
    const auto before = projectDump();
    EXPECT_FALSE(
        CommandTestSupport::push(stack, std::make_unique<DistributeFixtureInstancePositionsCommand>(setOf(same), 1)));
    CommandDatabase::expectSameProject(projectDump(), before);
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<DistributeFixtureInstancePositionsCommand>(bitvector(4000), 2)));
}

TEST_F(GeometryCommands, ReflectMirrorsPositionsAndAngles)
{
    struct Case
    {
        int axis;
        quint16 angle;
        int expected;
        bool stored;
    };
    const Case cases[] = {{1, 30, 150, true}, {1, 0, 180, true}, {2, 30, 330, true}, {2, 0, 0, false}};
    for (const Case &c : cases) {
        const auto ids = place({QPointF(20, 40)}, c.angle);
        ReflectFixtureInstancesCommand probe(setOf(ids), 50, c.axis);
        EXPECT_EQ(probe.angles().count(ids[0]), c.stored ? 1u : 0u) << c.axis << ' ' << c.angle;
        CommandDatabase::expectExactRoundTrip(
            checkedRoundTrip(std::make_unique<ReflectFixtureInstancesCommand>(setOf(ids), 50, c.axis)));
        EXPECT_EQ(instance(ids[0])->angle, c.expected);
        EXPECT_EQ(instance(ids[0])->location.position, c.axis == 1 ? QPointF(80, 40) : QPointF(20, 60));
    }
}

TEST_F(GeometryCommands, AnglesSetAndTurnWithMergedOffsets)
{
    const auto ids = place({QPointF(10, 10), QPointF(20, 10)}, 350);
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetFixtureInstanceAngleCommand>(setOf(ids), 350)));
    auto set = std::make_unique<SetFixtureInstanceAngleCommand>(setOf(ids), 90);
    EXPECT_EQ(set->text(), "Set Fixture Angle");
    expectMergedRoundTrip(std::move(set), std::make_unique<SetFixtureInstanceAngleCommand>(setOf(ids), 120));
    stack.undo();
    EXPECT_EQ(angles(ids), (std::vector<int>{350, 350}));

    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<OffsetFixtureInstanceAngleCommand>(setOf(ids), 20)));
    EXPECT_EQ(angles(ids), (std::vector<int>{10, 10}));
    // Two more turns merge; together they pass 360 and undo turns back all.
    ASSERT_TRUE(
        CommandTestSupport::push(stack, std::make_unique<OffsetFixtureInstanceAngleCommand>(setOf(ids), 300)));
    ASSERT_TRUE(
        CommandTestSupport::push(stack, std::make_unique<OffsetFixtureInstanceAngleCommand>(setOf(ids), 100)));
    EXPECT_EQ(angles(ids), (std::vector<int>{50, 50}));
    stack.undo();
    EXPECT_EQ(angles(ids), (std::vector<int>{350, 350}));
    stack.redo();
    EXPECT_EQ(angles(ids), (std::vector<int>{50, 50}));
    EXPECT_FALSE(
        CommandTestSupport::push(stack, std::make_unique<OffsetFixtureInstanceAngleCommand>(bitvector(4000), 5)));
}

TEST_F(GeometryCommands, SizeAndMaximumIntensitySwap)
{
    const auto ids = place({QPointF(10, 10)});
    committed([&] {
        auto edited = Archive::editObject<FixtureInstance>(ids[0], db);
        edited->width = 30;
        edited->height = 40;
    });
    auto size = std::make_unique<SetFixtureInstanceSizeCommand>(setOf(ids), 50, std::nullopt);
    EXPECT_EQ(size->text(), "Set Fixture Position");
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(size)));
    EXPECT_EQ(instance(ids[0])->width, 50);
    EXPECT_EQ(instance(ids[0])->height, 40);
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<SetFixtureInstanceSizeCommand>(setOf(ids), std::nullopt, 40)));

    const ObjectId fixtureId = instance(ids[0])->fixture;
    auto intensity = std::make_unique<SetFixtureMaximumIntensity>(fixtureSet({fixtureId}), 0x8000);
    EXPECT_EQ(intensity->text(), "Set Maximum Intensity For Fixture");
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(intensity)));
    EXPECT_EQ(fixture(fixtureId)->fixtureWord(), 0x8000u);
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<SetFixtureMaximumIntensity>(fixtureSet({fixtureId}), 0x8000)));
}

class SamplerCommands : public GeometryCommands
{
protected:
    void SetUp() override
    {
        GeometryCommands::SetUp();
        committed([&] {
            addObject(FixtureSampler::ARRAY_ID, new FixtureSampler, sampler);
            addObject(PixelMatrix::ARRAY_ID, new PixelMatrix, sampler);
            Archive::editObject<Space>(spaces[0], db)->pixelMatrixId = sampler;
        });
        buildIndex();
        place({QPointF(10, 10), QPointF(60, 50)});
        FixtureSamplers::forgetDefault(sampler);
        // The pixel matrix as the engine keeps it for the sampler's defaults.
        committed([&] {
            FixtureSamplers::Collector ignored;
            FixtureSamplers::updatePixelMatrix(sampler, ignored, db);
        });
    }
    Archive::ConstObjectPtr<FixtureSampler> stored() const { return Archive::getObject<FixtureSampler>(sampler, db); }
    bitvector samplerSet(std::initializer_list<ObjectId> ids) const
    {
        bitvector bits(300);
        for (const ObjectId id : ids)
            bits.setBit(id, false);
        return bits;
    }

    const ObjectId sampler = 4;
};

TEST_F(SamplerCommands, ACountOnAMissingResolutionStartsFromTheDefault)
{
    const FixtureSamplers::Resolution computed = FixtureSamplers::defaultResolution(sampler);
    auto rows = std::make_unique<SetFixtureSamplerRowCountCommand>(sampler, quint16(computed.rows + 3));
    EXPECT_EQ(rows->text(), "Set Fixture Sampler Row Count");
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(rows)));
    ASSERT_TRUE(stored()->resolution);
    EXPECT_EQ(*stored()->resolution, std::make_pair(computed.columns, quint16(computed.rows + 3)));
    stack.undo();
    EXPECT_FALSE(stored()->resolution) << "undo goes back to the computed default";
    stack.redo();

    // The same count again is refused; a drag merges; rows never merge with
    // columns.
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<SetFixtureSamplerRowCountCommand>(sampler, quint16(computed.rows + 3))));
    expectMergedRoundTrip(std::make_unique<SetFixtureSamplerColumnCountCommand>(sampler, 7),
                          std::make_unique<SetFixtureSamplerColumnCountCommand>(sampler, 9));
    EXPECT_EQ(stored()->resolution->first, 9);
    const int steps = stack.count();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetFixtureSamplerRowCountCommand>(sampler, 2)));
    EXPECT_EQ(stack.count(), steps + 1);
    EXPECT_EQ(SetFixtureSamplerColumnCountCommand(sampler, 1).text(), "Set Fixture Sampler Column Count");
}

TEST_F(SamplerCommands, PlacementStartsFromTheDefaultGeometry)
{
    const FixtureSamplerGeometry computed = FixtureSamplers::defaultGeometry(sampler);
    auto move = std::make_unique<SetFixtureSamplerPositionCommand>(sampler, QPointF(33, 44));
    EXPECT_EQ(move->text(), "Set Fixture Sampler Position");
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(move)));
    ASSERT_TRUE(stored()->geometry);
    EXPECT_EQ(stored()->geometry->centre, QPointF(33, 44));
    EXPECT_EQ(stored()->geometry->size, computed.size);
    // Below the fuzzy tolerance is no move.
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<SetFixtureSamplerPositionCommand>(sampler, QPointF(33, 44 + 1e-13))));

    auto rect = std::make_unique<SetFixtureSamplerRectCommand>(sampler, QPointF(1, 2), QSizeF(30, 40));
    EXPECT_EQ(rect->text(), "Set Fixture Sampler Size");
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(rect)));
    EXPECT_EQ(stored()->geometry->size, QSizeF(30, 40));

    auto turn = std::make_unique<SetFixtureSamplerAngleCommand>(samplerSet({sampler}), 45);
    EXPECT_EQ(turn->text(), "Set Fixture Sampler Angle");
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(turn)));
    EXPECT_EQ(stored()->geometry->rotation, 45);
    EXPECT_FALSE(
        CommandTestSupport::push(stack, std::make_unique<SetFixtureSamplerAngleCommand>(samplerSet({sampler}), 45)));

    // Reset takes both stored values; its undo gives back exactly them.
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<SetFixtureSamplerRowCountCommand>(sampler, 5)));
    const FixtureSampler before = *stored();
    auto reset = std::make_unique<ResetFixtureSamplerGeometryCommand>(samplerSet({sampler, 7}));
    EXPECT_EQ(reset->text(), "Reset Fixture Sampler Geometry");
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(reset)));
    EXPECT_FALSE(stored()->geometry);
    EXPECT_FALSE(stored()->resolution);
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<ResetFixtureSamplerGeometryCommand>(samplerSet({sampler}))));
    stack.undo();
    EXPECT_EQ(stored()->geometry, before.geometry);
    EXPECT_EQ(stored()->resolution, before.resolution);
}

TEST_F(SamplerCommands, ASamplerIdThatNamesNothingIsRefused)
{
    const ObjectId missing = 9;
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<SetFixtureSamplerRowCountCommand>(missing, 3)));
    EXPECT_FALSE(
        CommandTestSupport::push(stack, std::make_unique<SetFixtureSamplerPositionCommand>(missing, QPointF(1, 1))));
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<SetFixtureSamplerRectCommand>(missing, QPointF(1, 1), QSizeF(2, 2))));
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<SetFixtureSamplerAngleCommand>(samplerSet({missing}), 3)));
}

TEST_F(SamplerCommands, EditorCommitIsOneStepOverRecordedEdits)
{
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<CommitFixtureSamplerEditorCommand>(sampler, Archive::EditUndoData())));
    const auto before = projectDump();
    Archive::startRecordingEdits(db);
    committed([&] { Archive::editObject<FixtureSampler>(sampler, db)->resolution = std::make_pair(quint16(3), quint16(4)); });
    Archive::EditUndoData recorded = Archive::stopRecordingEdits(db);
    const auto after = projectDump();
    auto commit = std::make_unique<CommitFixtureSamplerEditorCommand>(sampler, std::move(recorded));
    EXPECT_EQ(commit->text(), "");
    ASSERT_TRUE(CommandTestSupport::push(stack, std::move(commit)));
    CommandDatabase::expectSameProject(projectDump(), after);
    stack.undo();
    CommandDatabase::expectSameProject(projectDump(), before);
    stack.redo();
    CommandDatabase::expectSameProject(projectDump(), after);
}

} // namespace GeometrySamplerCommandsTest
