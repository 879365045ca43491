#include "lx_engine/editor/patch_usage_calculator.h"
#include "lx_engine/tests/samplers_project.h"

#include "lx_objects/controller.h"
#include "lx_objects/pixture_container.h"
#include "lx_objects/universe.h"


namespace PatchUsageCalculatorTests {

using SamplersProject::Project;
using Archive::ObjectId;
constexpr ObjectId None = Archive::INVALID_OBJECT;

// Fixtures of one 3-channel element each, patched on the universes of the
// controllers under test.
class PatchUsage : public SamplersProject::Project
{
protected:
    ObjectId controller(quint8 kind, const std::function<void(Controller &)> &setup = {})
    {
        auto *record = new Controller;
        record->setKind(kind);
        if (setup)
            setup(*record);
        return add(Controller::ARRAY_ID, record);
    }

    ObjectId universe(ObjectId owner, quint16 kind, quint32 number,
                      std::initializer_list<std::tuple<ObjectId, quint32, quint16>> records)
    {
        UniverseKey key;
        key.kind = kind;
        key.number = number;
        auto *record = new Universe(owner, key);
        quint16 start = 0;
        for (const auto &patch : records) {
            record->addPatchRecord({std::get<0>(patch), std::get<1>(patch), start, std::get<2>(patch)});
            start = quint16(start + std::get<2>(patch));
        }
        return add(Universe::ARRAY_ID, record);
    }

    ObjectId firstElement(ObjectId fixtureId) const { return elementsOf(fixtureId).at(0); }
};

TEST_F(PatchUsage, AnElementCountsOnceAcrossItsControllersUniverses)
{
    const ObjectId m = model({{0, 0}}, 6);
    const ObjectId a = fixture(m), b = fixture(m);
    const ObjectId c = controller(3);
    const ObjectId other = controller(3);
    const quint32 whole = PatchUsageCalculator::WholeElement;
    // a spans two universes (4 + 2 channels); b has a group patch of 2 on
    // each; kinds 32 and 512 and the other controller's universe add nothing.
    universe(c, UniverseKey::Sacn, 1, {{firstElement(a), whole, 4}, {firstElement(b), 1, 2}});
    universe(c, UniverseKey::Sacn, 2, {{firstElement(a), whole, 2}, {firstElement(b), 1, 2}});
    universe(c, UniverseKey::Dvi, 3, {{firstElement(b), whole, 6}});
    universe(c, UniverseKey::Dali, 4, {{firstElement(b), whole, 1}});
    universe(other, UniverseKey::Sacn, 5, {{firstElement(b), whole, 6}});
    index();

    EXPECT_EQ(PatchUsageCalculator(c, nullptr, db).total, 6 + 2 + 2);
    EXPECT_EQ(PatchUsageCalculator(other, nullptr, db).total, 6);

    struct Case
    {
        const char *what;
        PatchUsageFilter filter;
        qint32 expected;
    } cases[] = {
        {"no callables", {}, 10},
        {"no universe", {[](ObjectId) { return false; }, {}}, 0},
        {"group records refused", {{}, [](const PatchUsageRecord &r) { return r.marker == -1; }}, 6},
    };
    for (const Case &test : cases)
        EXPECT_EQ(PatchUsageCalculator(c, &test.filter, db).total, test.expected) << test.what;

    EXPECT_EQ(PatchUsageCalculator(None, nullptr, db).total, 0);
    EXPECT_EQ(PatchUsageCalculator(77, nullptr, db).total, 0);
}

TEST_F(PatchUsage, PlannedPatchesAndModelsAddToTheTotal)
{
    const ObjectId m = model({{0, 0}, {1, 0}}, 3);
    const ObjectId a = fixture(m);
    const ObjectId c = controller(3);
    const ObjectId u = universe(c, UniverseKey::Sacn, 1, {{firstElement(a), PatchUsageCalculator::WholeElement, 6}});
    index();

    PatchUsageCalculator calculator(c, nullptr, db);
    EXPECT_EQ(calculator.total, 6);
    const std::vector<PatchUsageRecord> records = PatchUsageCalculator::patchesOfUniverse(u, db);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].fixtureId, a);
    EXPECT_EQ(records[0].marker, -1);
    EXPECT_EQ(records[0].fullChannels, 6);
    // Planning the same whole patch again counts nothing; a group patch and
    // two more fixtures of the model count every time.
    calculator.addPatchRecords(records);
    EXPECT_EQ(calculator.total, 6);
    PatchUsageRecord group = records[0];
    group.marker = 1;
    group.channels = 3;
    calculator.addPatchRecords({group, group});
    EXPECT_EQ(calculator.total, 12);
    calculator.addModel(*Archive::getObject<FixtureModel>(m, db), 2);
    EXPECT_EQ(calculator.total, 24);
}

TEST_F(PatchUsage, PixelMatrixElementsNotPatchedAddThreeEach)
{
    const ObjectId m = model({{0, 0}}, 3);
    std::vector<ObjectId> fixtures;
    for (int i = 0; i < 10; ++i)
        fixtures.push_back(fixture(m));
    auto *matrix = new PixelMatrix;
    for (ObjectId f : fixtures) {
        PixmatFixtureInfo placement;
        placement.fixtureId = f;
        placement.elementId = 0xFFFFFFFF;
        matrix->addPlacement(placement, db);
    }
    const ObjectId matrixId = add(PixelMatrix::ARRAY_ID, matrix);
    const ObjectId c = controller(2, [&](Controller &record) { record.block<ControllerBlocks::K2>()->pixelMatrixId = matrixId; });
    universe(c, UniverseKey::Sacn, 1,
             {{firstElement(fixtures[0]), PatchUsageCalculator::WholeElement, 3},
              {firstElement(fixtures[1]), PatchUsageCalculator::WholeElement, 3},
              {firstElement(fixtures[2]), PatchUsageCalculator::WholeElement, 3},
              {firstElement(fixtures[3]), PatchUsageCalculator::WholeElement, 3}});
    index();

    PatchUsageFilter noUniverse{[](ObjectId) { return false; }, {}};
    EXPECT_EQ(PatchUsageCalculator(c, &noUniverse, db).total, 30);
    PatchUsageCalculator calculator(c, nullptr, db);
    EXPECT_EQ(calculator.total, 4 * 3 + 18);
    // Content already counted stays counted.
    calculator.addControllerContent();
    EXPECT_EQ(calculator.total, 4 * 3 + 18);
}

TEST_F(PatchUsage, IdsOfOneKindNeverHideAnother)
{
    // An element-less fixture first shifts the fixture ids by one against
    // the element ids: a's fixture id equals b's element id.
    fixture(None);
    const ObjectId m = model({{0, 0}}, 4);
    const ObjectId a = fixture(m), b = fixture(m);
    ASSERT_EQ(a, firstElement(b));
    const ObjectId c = controller(3);
    universe(c, UniverseKey::Sacn, 1,
             {{firstElement(a), 1, 2}, {firstElement(b), PatchUsageCalculator::WholeElement, 4}});
    index();
    EXPECT_EQ(PatchUsageCalculator(c, nullptr, db).total, 2 + 4);
}

TEST_F(PatchUsage, ContainerEntriesCountByTheirModelsElements)
{
    const ObjectId two = model({{0, 0}, {1, 0}}, 3);
    const ObjectId three = model({{0, 0}, {1, 0}, {2, 0}}, 3);
    auto *container = new PixtureContainer;
    const auto twoModel = Archive::getObject<FixtureModel>(two, db);
    const auto threeModel = Archive::getObject<FixtureModel>(three, db);
    for (ObjectId id : {two, two, three}) {
        Pixture pixture;
        pixture.modelId = quint16(id);
        container->add(-1, pixture, id == two ? *twoModel : *threeModel);
    }
    const ObjectId containerId = add(38, container);
    // An element patched whole whose id lies past the three entries.
    for (int i = 0; i < 3; ++i)
        fixture(two);
    const ObjectId far = fixture(model({{0, 0}}, 5));
    const auto setup = [&](bool inUse) {
        return [=](Controller &record) {
            record.block<ControllerBlocks::K45>()->layoutId = containerId;
            record.block<ControllerBlocks::K45>()->k45Flag = inUse;
        };
    };
    const ObjectId used = controller(4, setup(true));
    const ObjectId unused = controller(5, setup(false));
    universe(used, UniverseKey::Sacn, 1, {{firstElement(far), PatchUsageCalculator::WholeElement, 5}});
    index();
    ASSERT_GT(firstElement(far), 3u);

    PatchUsageCalculator calculator(used, nullptr, db);
    EXPECT_EQ(calculator.total, 5 + 3 * (2 + 2 + 3));
    calculator.addControllerContent();
    EXPECT_EQ(calculator.total, 5 + 3 * 7);
    EXPECT_EQ(PatchUsageCalculator(unused, nullptr, db).total, 0);
}

} // namespace PatchUsageCalculatorTests
