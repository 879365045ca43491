#include "operations_test_support.h"

#include "lx_objects/function.h"

#include "tarnix_core/archive/typed_access.h"

using namespace OperationsTestSupport;
using namespace UsageTracker;
using UsageTestSupport::None;
using namespace VastelOperations;
using Archive::ObjectId;

namespace {

FixtureModel opsModelsModel(quint16 modelNumber, std::initializer_list<quint32> libraryIndexes)
{
    FixtureModel model;
    model.spec.key = FixtureModelKey(7, modelNumber, 0);
    model.spec.name = QStringLiteral("Model %1").arg(modelNumber);
    FixtureModelElement element;
    for (quint32 index : libraryIndexes)
        element.parameters.insert(index, Parameter());
    model.elements.append(element);
    return model;
}

QList<quint32> opsModelsFunctionsOf(ObjectId modelId)
{
    const auto model = Archive::getLatestObject<FixtureModel>(modelId, 0);
    return model ? model->elements.value(0).parameters.keys() : QList<quint32>();
}

QString opsModelsFunctionName(ObjectId id)
{
    const auto *function = dynamic_cast<const Function *>(Archive::getLatestObject(1, id, 0).get());
    return function ? function->name() : QString();
}

int opsModelsFunctionCount()
{
    int count = 0;
    auto cursor = Archive::latestObjects(1, 0);
    while (cursor.next())
        ++count;
    return count;
}

class ModelOperations : public OperationsDatabase
{
protected:
    void SetUp() override
    {
        OperationsDatabase::SetUp();
        library.entries = {{3, {"Red", 4}}, {5, {"Green", 4}}, {7, {"Blue", 4}}, {9, {"Pan", 2}}};
    }
    FunctionTable library;
};

} // namespace

TEST_F(ModelOperations, ImportReusesFunctionsByNameAndThroughTheLibraryMap)
{
    addAt(1, new Function("Red", 4), 40);
    Archive::EditTransaction edit(db);
    const ObjectId first = addFixtureModel(library, opsModelsModel(1, {3, 5}));
    const ObjectId second = addFixtureModel(library, opsModelsModel(2, {5, 7}));

    // "Red" exists by name; "Green" and "Blue" take the lowest free ids.
    EXPECT_EQ(opsModelsFunctionsOf(first), (QList<quint32>{32, 40}));
    EXPECT_EQ(opsModelsFunctionsOf(second), (QList<quint32>{32, 33}));
    EXPECT_EQ(opsModelsFunctionName(32), "Green");
    EXPECT_EQ(opsModelsFunctionName(33), "Blue");
    EXPECT_EQ(functionByLibraryIndex(db), (std::map<qint32, ObjectId>{{3, 40}, {5, 32}, {7, 33}}));
    EXPECT_EQ(fixtureModelForKey(FixtureModelKey(7, 1, 0).word(), db), first);
    EXPECT_EQ(fixtureModelForKey(FixtureModelKey(7, 2, 0).word(), db), second);

    // A model whose functions are all known allocates nothing.
    const quint32 freeBefore = freeFunctionCount(db);
    addFixtureModel(library, opsModelsModel(3, {3, 7}));
    EXPECT_EQ(freeFunctionCount(db), freeBefore);
    EXPECT_EQ(opsModelsFunctionCount(), 3);
}

TEST_F(ModelOperations, RunningOutOfFunctionIdsRefusesAndChangesNothing)
{
    committed([&] {
        while (freeFunctionCount(db) > 2)
            takeFunctionId(db);
    });
    EXPECT_TRUE(confirmFunctionCapacity(2));
    EXPECT_FALSE(confirmFunctionCapacity(3));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].text, "There is insufficient capacity to create the fixture(s).");
    EXPECT_EQ(capture.warnings[0].informativeText, "You can only create 2 more fixture(s) in this project.");

    const std::string before = dump(false);
    {
        Archive::EditTransaction edit(db);
        EXPECT_EQ(UsageTestSupport::errorCodeOf([&] {
                      addFixtureModel(library, opsModelsModel(1, {3, 5, 7}));
                  }),
                  16);
    }
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(Archive::arrayObjectCount(34, db), 0u);
    EXPECT_EQ(opsModelsFunctionCount(), 0);
}

TEST_F(ModelOperations, RemovedModelsComeBackUnderTheirIds)
{
    ObjectId modelId = Archive::INVALID_OBJECT;
    committed([&] { modelId = addFixtureModel(library, opsModelsModel(1, {3, 9})); });
    const std::string before = dump(false);
    const quint32 key = FixtureModelKey(7, 1, 0).word();

    // Undo runs in a transaction of its own, as the commands do.
    RemovedFixtureModels removed;
    bitvector models(2000);
    models.set(modelId);
    models.set(modelId + 1); // no such model: skipped
    committed([&] { removeFixtureModels(models, removed); });
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_FALSE(Archive::getObject<FixtureModel>(modelId, db));
    EXPECT_EQ(fixtureModelForKey(key, db), None);
    // Imported functions stay.
    EXPECT_EQ(functionByLibraryIndex(db).size(), 2u);

    committed([&] { restoreFixtureModels(removed); });
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(Archive::getObject<FixtureModel>(modelId, db));
    EXPECT_EQ(fixtureModelForKey(key, db), modelId);
    EXPECT_EQ(dump(false), before);
}

TEST(ModelFunctionIndexes, TheSetGrowsToThePowerOfTwoAboveTheIndex)
{
    const struct
    {
        quint32 index;
        int size;
    } cases[] = {{0, 64}, {63, 64}, {64, 128}, {100, 128}, {128, 256}, {300, 512}};
    for (const auto &c : cases) {
        QBitArray bits;
        modelFunctionIndexes(bits, opsModelsModel(1, {2, c.index}));
        EXPECT_EQ(bits.size(), c.size) << c.index;
        EXPECT_TRUE(bits.testBit(int(c.index)));
        EXPECT_EQ(bits.count(true), c.index == 2 ? 1 : 2);
    }
}
