#include "orbisk/commands/fixture_placement_commands.h"

#include "lx_gui/tests/operations_test_support.h"

#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/appengine/object_lookups.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "orbisk/fixture_library/fixture_definition_reader.h"

#include "scene_test_support.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace CommandsTestSupport;
using Archive::ObjectId;
using OperationsTestSupport::CommandDatabase;
using OperationsTestSupport::RoundTrip;

namespace PlacementCommandsTest {

// Spaces placed side by side on the plan, 100 apart.
class SpacesInARow : public SpacePointMapping
{
public:
    QPointF toPlan(quint32 space, const QPointF &point) const override { return point + QPointF(100.0 * space, 0); }
    QPointF fromPlan(quint32 space, const QPointF &point) const override { return point - QPointF(100.0 * space, 0); }
};

class PlacementCommands : public SceneProject
{
protected:
    // A fixture of the model with an instance in the space at the order.
    ObjectId placed(ObjectId model, quint32 number, qint32 order, ObjectId space, QPointF at = QPointF(5, 5))
    {
        const ObjectId id = addFixture(model, number);
        committed([&] { Archive::editObject<Fixture>(id, db)->setFixtureLastWord(quint32(order)); });
        addInstance(id, space, at);
        return id;
    }
    Archive::ConstObjectPtr<FixtureInstance> instance(ObjectId id) const
    {
        return Archive::getObject<FixtureInstance>(id, db);
    }
    qint32 orderOf(ObjectId fixtureId) const { return qint32(fixture(fixtureId)->fixtureLastWord()); }
    quint64 count(Archive::ArrayId array) const { return Archive::arrayObjectCount(array, db); }
    static bitvector bitsOf(quint32 size, const std::vector<quint32> &ids)
    {
        bitvector bits(size);
        for (const quint32 id : ids)
            bits.setBit(id, false);
        return bits;
    }

    OperationsTestSupport::WarningCapture capture;
};

TEST_F(PlacementCommands, ADropMakesANumberedOrderedGroupedSelectedFixture)
{
    placed(models[1], 1, 1, spaces[0]);
    placed(models[1], 2, 2, spaces[0]);
    placed(models[1], 5, 3, spaces[0]);
    placed(models[1], 6, 9, spaces[1]);
    auto command = std::make_unique<CreateFixtureCommand>(keyOf(models[0]), spaces[0],
                                                          std::vector<QPoint>{QPoint(40, 60)}, nullptr);
    EXPECT_EQ(command->text(), "New Fixture");
    EXPECT_EQ(command->fixtureTemplate().orderNumber, 4);
    EXPECT_EQ(command->fixtureTemplate().settings[1], 0x10000);
    auto *made = command.get();
    const auto before = projectDump();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::move(command)));
    const auto after = projectDump();
    ASSERT_EQ(made->createdFixtures().size(), 1u);
    EXPECT_TRUE(selection->isSelected(Fixture::ARRAY_ID, made->createdFixtures()[0]));
    EXPECT_TRUE(selection->isSelected(FixtureInstance::ARRAY_ID, made->createdInstances()[0]));
    stack.undo();
    CommandDatabase::expectSameProject(projectDump(), before);
    EXPECT_FALSE(selection->isSelected(Fixture::ARRAY_ID, made->createdFixtures()[0]));
    stack.redo();
    CommandDatabase::expectSameProject(projectDump(), after);

    const ObjectId fixtureId = made->createdFixtures()[0];
    const ObjectId instanceId = made->createdInstances()[0];
    EXPECT_EQ(fixture(fixtureId)->userObjectId().number(), 3u) << "the lowest free number";
    EXPECT_EQ(fixture(fixtureId)->userObjectId().name(), Archive::getObject<FixtureModel>(models[0], db)->spec.name);
    EXPECT_EQ(orderOf(fixtureId), 4);
    EXPECT_TRUE(defaultGroupOf(models[0])->containsMember(fixture(fixtureId)->fixOrGroupKey().value));
    EXPECT_EQ(instance(instanceId)->fixture, fixtureId);
    EXPECT_EQ(instance(instanceId)->location.spaceId, spaces[0]);
    EXPECT_EQ(instance(instanceId)->location.position, QPointF(40, 60));
    EXPECT_TRUE(capture.warnings.empty());

    // Undo took the group made for the model with it; redo brings both back.
    stack.undo();
    EXPECT_FALSE(defaultGroupOf(models[0]));
    stack.redo();
    EXPECT_TRUE(defaultGroupOf(models[0])->containsMember(fixture(fixtureId)->fixOrGroupKey().value));
}

TEST_F(PlacementCommands, OrdersNamesAndNumbersOfSeveralFixtures)
{
    placed(models[1], 1, 2000, spaces[0]);
    auto command = std::make_unique<CreateFixtureCommand>(
        keyOf(models[2]), spaces[0], std::vector<QPoint>{QPoint(1, 1), QPoint(2, 2), QPoint(3, 3)}, nullptr);
    auto *made = command.get();
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(command)));
    ASSERT_EQ(made->createdFixtures().size(), 3u);
    std::vector<quint32> numbers;
    for (const quint32 id : made->createdFixtures()) {
        numbers.push_back(fixture(id)->userObjectId().number());
        EXPECT_EQ(orderOf(id), 2000) << "the order stops at 2000";
        EXPECT_TRUE(fixture(id)->userObjectId().name().endsWith(" (Legacy)"));
    }
    EXPECT_EQ(numbers, (std::vector<quint32>{2, 3, 4}));
}

TEST_F(PlacementCommands, ExhaustedUserNumbersMakeFewerFixturesWithoutAMessage)
{
    // Every number but 7 and 9 is taken.
    committed([&] {
        for (quint32 number = 1; number < 65536; ++number) {
            if (number != 7 && number != 9)
                UsageTracker::claimUserNumber(Fixture::ARRAY_ID, number, true, 1, db);
        }
    });
    auto command = std::make_unique<CreateFixtureCommand>(
        keyOf(models[0]), spaces[0], std::vector<QPoint>{QPoint(1, 1), QPoint(2, 2), QPoint(3, 3)}, nullptr);
    auto *made = command.get();
    ASSERT_TRUE(CommandTestSupport::push(stack, std::move(command)));
    ASSERT_EQ(made->createdFixtures().size(), 2u);
    EXPECT_EQ(fixture(made->createdFixtures()[0])->userObjectId().number(), 7u);
    EXPECT_EQ(fixture(made->createdFixtures()[1])->userObjectId().number(), 9u);
    EXPECT_TRUE(capture.warnings.empty());
}

TEST_F(PlacementCommands, FullArraysRefuseTheDrop)
{
    fill<FixtureInstance>(FixtureInstance::ARRAY_ID);
    for (const bool instances : {true, false}) {
        SCOPED_TRACE(instances ? "instances" : "fixtures");
        capture.warnings.clear();
        EXPECT_FALSE(CommandTestSupport::push(
            stack, std::make_unique<CreateFixtureCommand>(keyOf(models[0]), spaces[0], std::vector<QPoint>{QPoint()},
                                                          nullptr)));
        if (instances) {
            const ObjectId unplaced = addFixture(models[0], 1);
            EXPECT_FALSE(CommandTestSupport::push(
                stack, std::make_unique<CreateFixtureInstanceCommand>(
                           unplaced, VastelOperations::FixtureInstanceTemplate(), std::vector<QPoint>{QPoint()}, nullptr)));
            EXPECT_EQ(capture.warnings.size(), 2u);
        } else {
            EXPECT_EQ(capture.warnings.size(), 1u);
        }
        ASSERT_FALSE(capture.warnings.empty());
        EXPECT_EQ(capture.warnings[0].text, capacityMessage(instances ? FixtureInstance::ARRAY_ID : Fixture::ARRAY_ID, 1));
        if (instances) {
            // Fixtures full, instances free again.
            committed([&] {
                auto cursor = Archive::objects(FixtureInstance::ARRAY_ID, db);
                std::vector<ObjectId> ids;
                while (cursor.next())
                    ids.push_back(cursor.current()->objectId());
                for (const ObjectId id : ids)
                    Archive::removeObject(FixtureInstance::ARRAY_ID, Archive::getObject(FixtureInstance::ARRAY_ID, id, db), db);
            });
            fill<Fixture>(Fixture::ARRAY_ID);
        }
    }
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(PlacementCommands, AModelReadFromItsDefinitionFilePlacesItsElementsAndFootprint)
{
    std::vector<Function> functions;
    FunctionNameIndex index;
    for (const char *name : {"Intensity", "Cyan", "Magenta", "Yellow", "Pan", "Tilt", "Gobo"}) {
        index.insert(QString::fromLatin1(name), quint16(functions.size()));
        functions.emplace_back(QString::fromLatin1(name), 0x08);
    }
    ReaderServices services;
    services.functions = &functions;
    services.functionIndex = &index;
    services.manufacturer = [](quint16) -> const FixtureLibraryTypes::Manufacturer * { return nullptr; };
    services.model = [](const FixtureModelKey &) -> const FixtureModel * { return nullptr; };
    QFile file(QString::fromUtf8(TIRNEL_FIXTURE_DEFINITIONS_DIR "/pixel_bar.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto read = readFixtureDefinition(file, services);
    ASSERT_EQ(read.second, QString());
    ObjectId model = Archive::INVALID_OBJECT;
    committed([&] { model = addObject(34, read.first.clone()); });
    buildIndex();
    const FixtureModelSpec &spec = Archive::getObject<FixtureModel>(model, db)->spec;

    const quint64 elements = count(FixtureElement::ARRAY_ID);
    auto command = std::make_unique<CreateFixtureCommand>(spec.key, spaces[1],
                                                          std::vector<QPoint>{QPoint(0, 0), QPoint(50, 0)}, nullptr);
    auto *made = command.get();
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(command)));
    ASSERT_EQ(made->createdFixtures().size(), 2u);
    EXPECT_EQ(count(FixtureElement::ARRAY_ID), elements + 2 * Archive::getObject<FixtureModel>(model, db)->elements.size());
    for (const quint32 id : made->createdInstances()) {
        EXPECT_EQ(instance(id)->width, spec.elementWidth);
        EXPECT_EQ(instance(id)->height, spec.elementHeight);
        EXPECT_EQ(qint32(instance(id)->shape), spec.shape);
    }
    EXPECT_EQ(fixture(made->createdFixtures()[0])->userObjectId().name(), spec.name);
}

TEST_F(PlacementCommands, FurtherInstancesKeepTheOrderAndAFirstOneTakesTheSpaces)
{
    placed(models[1], 1, 7, spaces[1]);
    const ObjectId onPlan = placed(models[1], 2, 3, spaces[0]);
    const ObjectId unplaced = addFixture(models[1], 3);
    committed([&] { Archive::editObject<Fixture>(unplaced, db)->setFixtureLastWord(50); });
    VastelOperations::FixtureInstanceTemplate where;
    where.spaceId = qint32(spaces[1]);
    for (const ObjectId id : {onPlan, unplaced}) {
        auto command = std::make_unique<CreateFixtureInstanceCommand>(
            id, where, std::vector<QPoint>{QPoint(10, 10), QPoint(30, 10)}, nullptr);
        EXPECT_EQ(command->text(), "New Fixture Instance");
        auto *made = command.get();
        ASSERT_TRUE(CommandTestSupport::push(stack, std::move(command)));
        EXPECT_EQ(made->createdInstances().count(), 2u);
        for (auto i = made->createdInstances().find_first(); i != bitvector::npos;
             i = made->createdInstances().find_next(i)) {
            EXPECT_EQ(instance(quint32(i))->fixture, id);
            EXPECT_TRUE(selection->isSelected(FixtureInstance::ARRAY_ID, quint32(i)));
        }
        const auto after = projectDump();
        stack.undo();
        EXPECT_FALSE(selection->isSelected(FixtureInstance::ARRAY_ID, quint32(made->createdInstances().find_first())));
        stack.redo();
        CommandDatabase::expectSameProject(projectDump(), after);
    }
    EXPECT_EQ(orderOf(onPlan), 3) << "a fixture on the plan keeps its order";
    EXPECT_EQ(orderOf(unplaced), 8) << "the first placement takes the next order of the space";
}

TEST_F(PlacementCommands, DeletingInstancesKeepsFixturesAndPatch)
{
    const ObjectId patched = addFixture(models[1], 1, 100);
    const ObjectId one = addInstance(patched, spaces[0], QPointF(1, 1));
    const ObjectId two = addInstance(patched, spaces[1], QPointF(2, 2));
    const auto addresses = addressesOf(patched);
    // The samplers as the engine keeps them, so that the command's updates
    // are all that changes.
    committed([&] { FixtureSamplers::updateAll(db); });
    selection->select(FixtureInstance::ARRAY_ID, instanceSet({one, two}), SelectionManager::Replace);
    auto command = std::make_unique<DeleteFixtureInstanceCommand>(instanceSet({one, two}), nullptr);
    EXPECT_EQ(command->text(), "Delete Fixture");
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(command)));
    EXPECT_FALSE(instance(one));
    EXPECT_FALSE(instance(two));
    EXPECT_TRUE(fixture(patched));
    EXPECT_EQ(addressesOf(patched), addresses);
    EXPECT_FALSE(selection->isSelected(FixtureInstance::ARRAY_ID, one));
    stack.undo();
    EXPECT_EQ(instance(one)->location.position, QPointF(1, 1));
    EXPECT_EQ(instance(two)->location.spaceId, spaces[1]);
    EXPECT_FALSE(CommandTestSupport::push(stack, std::make_unique<DeleteFixtureInstanceCommand>(instanceSet({}), nullptr)));
}

TEST_F(PlacementCommands, AMoveIntoAnotherSpaceKeepsThePlanPositionAndLeavesItsScenes)
{
    const ObjectId sceneOfOld = staticScene(100, spaces[0]);
    const ObjectId sceneOfNew = staticScene(100, spaces[1]);
    const ObjectId moving = addFixture(models[0], 1);
    const auto elements = fixture(moving)->elementIds();
    committed([&] {
        for (const ObjectId sceneId : {sceneOfOld, sceneOfNew}) {
            DaliEl entry;
            Archive::editObject<StaticScene>(scene(sceneId)->contentId, db)->look.setDaliElement(elements[0], entry);
        }
    });
    const ObjectId movedInstance = addInstance(moving, spaces[0], QPointF(10, 20));
    const ObjectId staying = addInstance(addFixture(models[0], 2), spaces[1], QPointF(5, 5));
    buildIndex();

    SpacesInARow row;
    auto command = std::make_unique<SetFixtureInstanceLocationCommand>(instanceSet({movedInstance, staying}),
                                                                       spaces[1], QPointF(0, 0), nullptr, &row);
    EXPECT_EQ(command->text(), "Move Fixture");
    ASSERT_EQ(command->entries().size(), 1u) << "an instance in the target already is not touched";
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(command)));
    EXPECT_EQ(instance(movedInstance)->location.spaceId, spaces[1]);
    EXPECT_EQ(row.toPlan(spaces[1], instance(movedInstance)->location.position), row.toPlan(spaces[0], QPointF(10, 20)));
    EXPECT_EQ(instance(staying)->location.position, QPointF(5, 5));
    EXPECT_TRUE(staticSceneOf(sceneOfOld)->look.daliElements().empty());
    EXPECT_FALSE(staticSceneOf(sceneOfNew)->look.daliElements().empty());
    EXPECT_TRUE(UsageTracker::fixtureHasInstances(moving, db));

    // By an offset in its own space.
    auto nudge = std::make_unique<SetFixtureInstanceLocationCommand>(instanceSet({staying}), QPointF(3, -2), nullptr);
    CommandDatabase::expectExactRoundTrip(checkedRoundTrip(std::move(nudge)));
    EXPECT_EQ(instance(staying)->location.position, QPointF(8, 3));

    const struct
    {
        const char *what;
        std::unique_ptr<SetFixtureInstanceLocationCommand> command;
    } refused[] = {
        {"no offset", std::make_unique<SetFixtureInstanceLocationCommand>(instanceSet({staying}), QPointF(), nullptr)},
        {"a space that is not there",
         std::make_unique<SetFixtureInstanceLocationCommand>(instanceSet({staying}), 17, QPointF(1, 1), nullptr)},
        {"already there", std::make_unique<SetFixtureInstanceLocationCommand>(instanceSet({staying}), spaces[1],
                                                                              QPointF(), nullptr)},
    };
    for (const auto &r : refused) {
        EXPECT_TRUE(r.command->entries().empty()) << r.what;
        EXPECT_FALSE(const_cast<SetFixtureInstanceLocationCommand &>(*r.command).canExecute()) << r.what;
    }
}

} // namespace PlacementCommandsTest
