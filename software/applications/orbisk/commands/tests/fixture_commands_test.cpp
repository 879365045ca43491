/*
 * Checks the commands that change, combine, copy, reassign and delete fixtures, together with what
 * must follow along: patches, instances, default groups and the selection. Each test builds its
 * fixtures with direct commits and then pushes the command under test on the project's stack.
 * Accepted commands mostly go through a round trip that has to restore the project exactly, while
 * refused ones are expected to be turned away by the push. A recurring rule is that a fixture
 * losing its last instance is deleted if it is unpatched and kept if it has a patch.
 */
#include "orbisk/commands/fixture_commands.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "commands_test_support.h"

#include <gtest/gtest.h>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::RoundTrip;

namespace {

class FixtureCommands : public CommandsProject
{
protected:
    // Gives a null pointer for an id that is no longer in the project, which the tests use to
    // check that an instance is gone.
    Archive::ConstObjectPtr<FixtureInstance> instance(ObjectId id) const
    {
        return Archive::getObject<FixtureInstance>(id, db);
    }
    // Edits a copy of the whole user id and writes it back, so the number stays as it was. The
    // change is committed directly and leaves no step on the stack.
    void rename(ObjectId id, const QString &name)
    {
        committed([&] {
            const auto edited = Archive::editObject<Fixture>(id, db);
            UserObjectId userId = edited->userObjectId();
            userId.setName(name);
            edited->setUserObjectId(userId);
        });
    }
};

// Spaces placed side by side on the plan, 100 apart.
class SideBySide : public SpacePointMapping
{
public:
    // The two directions are exact opposites, so a point taken to the plan and back in the same
    // space does not move. Between neighbouring ids it shifts by 100.
    QPointF toPlan(quint32 space, const QPointF &point) const override { return point + QPointF(100.0 * space, 0); }
    QPointF fromPlan(quint32 space, const QPointF &point) const override
    {
        return point - QPointF(100.0 * space, 0);
    }
};

} // namespace

TEST_F(FixtureCommands, ChangingTheTypeKeepsRepatchesOrDropsThePatch)
{
    // The four entries of 1 take four addresses in a row, so a fixture of this model patched at
    // 100 covers 100 to 103.
    const ObjectId four = addChannelModel(50, {1, 1, 1, 1});
    const ObjectId eight = addChannelModel(51, {2, 2, 2, 2});
    const ObjectId otherFour = addChannelModel(52, {1, 1, 1, 1});
    struct Case
    {
        const char *what;
        ObjectId from, to;
        std::vector<quint16> addresses;
    };
    // All cases start patched at 100. Only a model that needs more room loses the patch; going
    // from eight channels to four keeps the start and gives up the upper addresses.
    const Case cases[] = {
        {"more channels: unpatched", four, eight, {}},
        {"as many channels: untouched", four, otherFour, {100, 101, 102, 103}},
        {"fewer channels: from the same start", eight, four, {100, 101, 102, 103}},
    };
    quint32 number = 1;
    for (const Case &c : cases) {
        const ObjectId fixture = addFixture(c.from, number++, 100);
        auto command = std::make_unique<ChangeFixtureTypeCommand>(fixture, keyOf(c.to), nullptr);
        EXPECT_EQ(command->text(), QStringLiteral("Change Fixture Type"));
        const RoundTrip trip = checkedRoundTrip(std::move(command));
        CommandDatabase::expectExactRoundTrip(trip);
        // The local id hides the member function of the same name, hence the explicit this.
        EXPECT_EQ(this->fixture(fixture)->fixtureModelId(), c.to) << c.what;
        EXPECT_EQ(addressesOf(fixture), c.addresses) << c.what;
        EXPECT_EQ(this->fixture(fixture)->userObjectId().name(), Archive::getObject<FixtureModel>(c.to, db)->spec.name)
            << "named after its model, it takes the new model's name";
        EXPECT_TRUE(defaultGroupOf(c.to)->containsMember(this->fixture(fixture)->fixOrGroupKey().value)) << c.what;
    }
    // The last fixture of the first model left; its group went with it, and
    // an undo brings it back.
    EXPECT_FALSE(defaultGroupOf(otherFour)->members.isEmpty());
    // Takes back only the last case, whose fixture returns to the eight-channel model.
    stack.undo();
    EXPECT_TRUE(defaultGroupOf(eight));
}

TEST_F(FixtureCommands, ChangingTheTypeKeepsAnOwnNameAndRefusesMismatchedModels)
{
    const ObjectId four = addChannelModel(50, {1, 1, 1, 1});
    const ObjectId otherFour = addChannelModel(52, {1, 1, 1, 1});
    const ObjectId daliFour = addChannelModel(53, {1, 1, 1, 1}, FixtureModel::Dali);
    const ObjectId fixture = addFixture(four, 1, 0);
    // The name now differs from the model's, and that is what makes the type change leave it
    // alone. In the test above the fixtures still carried their model's name and took the new one.
    rename(fixture, QStringLiteral("Porch"));
    EXPECT_TRUE(CommandTestSupport::push(stack, std::make_unique<ChangeFixtureTypeCommand>(fixture, keyOf(otherFour),
                                                                                            nullptr)));
    EXPECT_EQ(this->fixture(fixture)->userObjectId().name(), QStringLiteral("Porch"));
    const OperationsTestSupport::ProjectDump before = projectDump();
    // The first of these is the type the fixture has by now, so there is nothing to change. The
    // last has the same channel layout as the current one but is a DALI model.
    for (const ObjectId model : {otherFour, models[0], daliFour}) {
        EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<ChangeFixtureTypeCommand>(fixture, keyOf(model),
                                                                                                 nullptr)))
            << "model " << model;
    }
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<ChangeFixtureTypeCommand>(fixture, FixtureModelKey(9, 77, 0), nullptr)));
    // One dump covers all the refusals above, so none of them may have left a trace in the
    // project.
    EXPECT_EQ(projectDump(), before);
    EXPECT_TRUE(capture.warnings.empty());
}

TEST_F(FixtureCommands, CombiningKeepsPatchedSourcesAndDeletesTheRest)
{
    const ObjectId target = addFixture(models[1], 1);
    addInstance(target, spaces[0]);
    const ObjectId patched = addFixture(models[1], 2, 0);
    // Has no patch, unlike the fixture before it, and that alone decides which of the two survives
    // the combining.
    const ObjectId loose = addFixture(models[1], 3);
    const ObjectId fromPatched = addInstance(patched, spaces[0], QPointF(5, 5));
    const ObjectId fromLoose = addInstance(loose, spaces[0], QPointF(9, 9));
    // A second instance of the unpatched fixture in another space. It serves the refusal below and
    // is removed afterwards.
    const ObjectId elsewhere = addInstance(loose, spaces[1]);
    // Selects one of the instances to be combined. The instance keeps its id and only changes its
    // fixture, so the selection must come through unchanged.
    selection->select(FixtureInstance::ARRAY_ID, instanceSet({fromPatched}), SelectionManager::Replace);

    // One instance outside the target's space is enough to refuse the whole set, although the
    // other one would fit.
    EXPECT_FALSE(CommandTestSupport::push(
        stack, std::make_unique<CombineFixtureInstancesCommand>(instanceSet({fromLoose, elsewhere}), target, nullptr)))
        << "an instance in another space";

    // Leaves the unpatched fixture with a single instance, so that combining takes its last one.
    // The object is fetched before the removal because the usage tracker still reads it
    // afterwards.
    committed([&] {
        const auto gone = Archive::getLatestObject<FixtureInstance>(elsewhere, db);
        Archive::removeObject(FixtureInstance::ARRAY_ID, Archive::ObjectPtr<Archive::ObjectBase>(gone), db);
        UsageTracker::removeFixtureInstance(*gone, db);
    });
    auto command = std::make_unique<CombineFixtureInstancesCommand>(instanceSet({fromPatched, fromLoose}), target,
                                                                    nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("Combine Fixture Instances"));
    const RoundTrip trip = checkedRoundTrip(std::move(command));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_EQ(instance(fromPatched)->fixture, target);
    EXPECT_EQ(instance(fromLoose)->fixture, target);
    ASSERT_TRUE(fixture(patched)) << "patched: kept without instances";
    EXPECT_EQ(addressesOf(patched), (std::vector<quint16>{0, 1, 2, 3}));
    EXPECT_FALSE(fixture(loose));
    EXPECT_EQ(selection->selection(FixtureInstance::ARRAY_ID), instanceSet({fromPatched}));
}

TEST_F(FixtureCommands, CopiesTakeTheNextNumbersAndTheTargetSpace)
{
    const ObjectId first = addFixture(models[0], 1);
    const ObjectId second = addFixture(models[1], 2);
    const ObjectId a = addInstance(first, spaces[0], QPointF(10, 10));
    const ObjectId b = addInstance(second, spaces[0], QPointF(20, 30));
    const SideBySide mapping;
    auto command = std::make_unique<CopyFixtureInstanceCommand>(instanceSet({a, b}), spaces[1], QPointF(5, 0), nullptr,
                                                                &mapping);
    CopyFixtureInstanceCommand *copy = command.get();
    EXPECT_EQ(copy->text(), QStringLiteral("Copy Fixtures"));
    ASSERT_TRUE(CommandTestSupport::push(stack, std::move(command)));
    // A set of its own, so the ids can still be looked up after the undo has removed the
    // instances.
    const bitvector copies = copy->instances();
    ASSERT_EQ(copies.count(), 2u);
    EXPECT_EQ(selection->selection(FixtureInstance::ARRAY_ID), copies);
    std::vector<quint32> numbers;
    std::vector<QPointF> positions;
    // Visits the ids in ascending order, which is the order the expected numbers and positions are
    // listed in.
    for (auto id = copies.find_first(); id != bitvector::npos; id = copies.find_next(id)) {
        const auto placed = instance(quint32(id));
        EXPECT_EQ(placed->location.spaceId, spaces[1]);
        positions.push_back(placed->location.position);
        numbers.push_back(fixture(placed->fixture)->userObjectId().number());
        EXPECT_NE(placed->fixture, first);
        EXPECT_NE(placed->fixture, second);
    }
    // Numbers 1 and 2 belong to the originals, so the copies get the next two.
    EXPECT_EQ(numbers, (std::vector<quint32>{3, 4}));
    // Each point goes to the plan, moves by the offset and comes back in the target space. With
    // the space ids one apart, x changes by 5 - 100 = -95: 10 becomes -85 and 20 becomes -75,
    // while y stays.
    EXPECT_EQ(positions, (std::vector<QPointF>{QPointF(-85, 10), QPointF(-75, 30)}));
    const OperationsTestSupport::ProjectDump after = projectDump();
    stack.undo();
    // The copies were the whole selection, and undoing them must not leave ids of removed
    // instances in it.
    EXPECT_TRUE(selection->selection(FixtureInstance::ARRAY_ID).none());
    EXPECT_FALSE(instance(quint32(copies.find_first())));
    stack.redo();
    CommandDatabase::expectSameProject(projectDump(), after);
}

TEST_F(FixtureCommands, ReassigningTheLastInstanceDeletesOrKeepsItsFixture)
{
    // Without a patch or an instance at first. It gains both instances in turn, and still has one
    // when the other moves on to a new fixture.
    const ObjectId target = addFixture(models[1], 1);
    const ObjectId loose = addFixture(models[1], 2);
    const ObjectId patched = addFixture(models[1], 3, 0);
    const ObjectId fromLoose = addInstance(loose, spaces[0]);
    const ObjectId fromPatched = addInstance(patched, spaces[0]);
    selection->select(FixtureInstance::ARRAY_ID, instanceSet({fromLoose}), SelectionManager::Replace);

    const RoundTrip deleting =
        checkedRoundTrip(std::make_unique<ReassignFixtureInstanceCommand>(fromLoose, target, nullptr));
    CommandDatabase::expectExactRoundTrip(deleting);
    EXPECT_FALSE(fixture(loose));
    EXPECT_EQ(instance(fromLoose)->fixture, target);
    // Deleting the old fixture must not take the instance out of the selection, as the instance
    // lives on under the target.
    EXPECT_TRUE(selection->isSelected(FixtureInstance::ARRAY_ID, fromLoose));

    const RoundTrip keeping =
        checkedRoundTrip(std::make_unique<ReassignFixtureInstanceCommand>(fromPatched, target, nullptr));
    CommandDatabase::expectExactRoundTrip(keeping);
    ASSERT_TRUE(fixture(patched));
    EXPECT_EQ(addressesOf(patched), (std::vector<quint16>{0, 1, 2, 3}));

    // A new fixture of a model: the first free number, the model's group.
    auto command = std::make_unique<ReassignFixtureInstanceCommand>(fromPatched, keyOf(models[0]), nullptr);
    ReassignFixtureInstanceCommand *reassign = command.get();
    EXPECT_EQ(reassign->text(), QStringLiteral("Reassign Fixture Instance"));
    const RoundTrip fresh = checkedRoundTrip(std::move(command));
    CommandDatabase::expectExactRoundTrip(fresh);
    const auto made = fixture(quint32(reassign->targetFixture()));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->fixtureModelId(), models[0]);
    // Numbers 1 and 3 are in use, and 2 became free when the unpatched fixture was deleted above.
    EXPECT_EQ(made->userObjectId().number(), 2u);
    EXPECT_TRUE(defaultGroupOf(models[0])->containsMember(made->fixOrGroupKey().value));
    EXPECT_EQ(instance(fromPatched)->fixture, made->objectId());

    // Refusals: the instance's own fixture, a target in another space.
    const ObjectId away = addFixture(models[1], 9);
    // This instance ties the fixture to the second space, while the instance to be reassigned lies
    // in the first.
    addInstance(away, spaces[1]);
    for (const ObjectId to : {made->objectId(), away})
        EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<ReassignFixtureInstanceCommand>(fromPatched, to,
                                                                                                       nullptr)));
}

TEST_F(FixtureCommands, DeletingTakesPatchesAndInstancesAlong)
{
    const ObjectId patched = addFixture(models[1], 1, 0);
    const ObjectId other = addFixture(models[0], 2, 20, universes[1]);
    const ObjectId placed = addInstance(patched, spaces[0]);
    const ObjectId kept = addFixture(models[0], 3, 40);
    // Selects one fixture that will go and one that will stay, to see that deleting clears only
    // the ids that no longer exist.
    selection->select(Fixture::ARRAY_ID, fixtureSet({patched, kept}), SelectionManager::Replace);
    selection->select(FixtureInstance::ARRAY_ID, instanceSet({placed}), SelectionManager::Replace);

    // A set with no bits set names no fixtures, and such a command is refused instead of becoming
    // an empty step.
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<DeleteFixturesCommand>(bitvector(2000), nullptr)));
    auto command = std::make_unique<DeleteFixturesCommand>(fixtureSet({patched, other}), nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("Delete Fixtures"));
    const RoundTrip trip = checkedRoundTrip(std::move(command));
    CommandDatabase::expectExactRoundTrip(trip);
    EXPECT_FALSE(fixture(patched));
    EXPECT_FALSE(fixture(other));
    EXPECT_FALSE(instance(placed));
    // The deleted fixture held the only patch added to this universe, so no record may remain.
    EXPECT_TRUE(Archive::getObject<Universe>(universes[1], db)->patchRecords().empty());
    EXPECT_EQ(addressesOf(kept).size(), 3u);
    EXPECT_EQ(selection->selection(Fixture::ARRAY_ID), fixtureSet({kept}));
    EXPECT_TRUE(selection->selection(FixtureInstance::ARRAY_ID).none());
    stack.undo();
    // The patch comes back at the same addresses, and the instance under its old id.
    EXPECT_EQ(addressesOf(patched), (std::vector<quint16>{0, 1, 2, 3}));
    EXPECT_TRUE(instance(placed));
}
