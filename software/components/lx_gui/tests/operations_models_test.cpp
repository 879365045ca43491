/*
 * Checks importing fixture models with their functions, removing and restoring models, converting
 * static scenes after a fixture changes its model, and collecting a model's function indexes in a
 * bit array. Models for import are keyed by library index; addFixtureModel finds or creates the
 * function for each index through the FunctionTable, and the tests read the resulting function ids
 * back from the stored model. The scene test instead adds finished models straight to the archive.
 * Helpers pass 0 as the database where tests pass db, so both must reach the same one.
 */
#include "operations_test_support.h"

#include "lx_objects/fixture.h"
#include "lx_objects/function.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/typed_access.h"

using namespace OperationsTestSupport;
using namespace UsageTracker;
using UsageTestSupport::None;
using namespace VastelOperations;
using Archive::ObjectId;

namespace {

// Builds an import model with one element whose parameter keys are library indexes, not function
// ids. For example (1, {3, 5}) gives the key (7, 1, 0) and parameters 3 and 5. Nothing is stored
// until the model goes through addFixtureModel.
FixtureModel opsModelsModel(quint16 modelNumber, std::initializer_list<quint32> libraryIndexes)
{
    FixtureModel model;
    model.spec.key = FixtureModelKey(7, modelNumber, 0);
    model.spec.name = QStringLiteral("Model %1").arg(modelNumber);
    FixtureModelElement element;
    // A repeated index replaces its earlier entry, so it counts once.
    for (quint32 index : libraryIndexes)
        element.parameters.insert(index, Parameter());
    model.elements.append(element);
    return model;
}

QList<quint32> opsModelsFunctionsOf(ObjectId modelId)
{
    const auto model = Archive::getLatestObject<FixtureModel>(modelId, 0);
    // The keys come back in ascending id order, not import order: Red at 40 is imported before
    // Green at 32, yet the list reads {32, 40}. A missing model or one without elements gives an
    // empty list.
    return model ? model->elements.value(0).parameters.keys() : QList<quint32>();
}

QString opsModelsFunctionName(ObjectId id)
{
    const auto *function = dynamic_cast<const Function *>(Archive::getLatestObject(1, id, 0).get());
    // An empty name stands for a missing object as well as for one that is not a Function.
    return function ? function->name() : QString();
}

int opsModelsFunctionCount()
{
    int count = 0;
    // Walks the latest objects, so functions created in a transaction that is still open are
    // counted too.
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
    // Placed at 40, away from the lowest free id, so that reuse can be told from creation: a newly
    // made Red would have landed at 32.
    addAt(1, new Function("Red", 4), 40);
    Archive::EditTransaction edit(db);
    const ObjectId first = addFixtureModel(library, opsModelsModel(1, {3, 5}));
    // Index 5 is already mapped to Green at 32 by the first import, so only Blue is new and takes
    // 33.
    const ObjectId second = addFixtureModel(library, opsModelsModel(2, {5, 7}));

    // "Red" exists by name; "Green" and "Blue" take the lowest free ids.
    EXPECT_EQ(opsModelsFunctionsOf(first), (QList<quint32>{32, 40}));
    EXPECT_EQ(opsModelsFunctionsOf(second), (QList<quint32>{32, 33}));
    EXPECT_EQ(opsModelsFunctionName(32), "Green");
    EXPECT_EQ(opsModelsFunctionName(33), "Blue");
    // The map also gains 3 to 40, although Red was there before the import and was only matched by
    // name.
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
        // Takes ids without creating Function objects, which is why the function count below is 0
        // although only two ids are left.
        while (freeFunctionCount(db) > 2)
            takeFunctionId(db);
    });
    EXPECT_TRUE(confirmFunctionCapacity(2));
    EXPECT_FALSE(confirmFunctionCapacity(3));
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].text, "There is insufficient capacity to create the function(s).");
    EXPECT_EQ(capture.warnings[0].informativeText, "You can only create 2 more function(s) in this project.");

    const std::string before = dump(false);
    {
        Archive::EditTransaction edit(db);
        // Three new functions are needed and two ids are free, so the import has to throw. The
        // transaction is never committed, and the checks after the block see the project once it
        // has ended.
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
    // Taken after the import, so it includes the imported functions; restoring has to return to
    // this state and not to an empty project.
    const std::string before = dump(false);
    const quint32 key = FixtureModelKey(7, 1, 0).word();

    // Undo runs in a transaction of its own, as the commands do.
    RemovedFixtureModels removed;
    // The bits are indexed by model id, so modelId + 1 must also stay below 2000.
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
    // Restoring empties the record, so it cannot be restored twice without another removal in
    // between.
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(Archive::getObject<FixtureModel>(modelId, db));
    EXPECT_EQ(fixtureModelForKey(key, db), modelId);
    EXPECT_EQ(dump(false), before);
}

namespace {

ParamRange opsModelsRange(quint16 low, quint16 high, const QString &name = QString())
{
    ParamRange r;
    r.low = low;
    r.high = high;
    r.name = name;
    return r;
}

// One element: intensity with two ranges, a gobo and a strobe.
ObjectId opsModelsLiveModel(quint16 firstHigh, quint16 secondLow, quint16 secondHigh, const QString &gobo)
{
    auto *model = new FixtureModel;
    model->spec.name = QStringLiteral("Remap");
    FixtureModelElement element;
    element.patchPoints.append(PatchPointData{0, 3});
    Parameter intensity;
    intensity.type = Parameter::Ltp8;
    intensity.ranges = {opsModelsRange(0, firstHigh), opsModelsRange(secondLow, secondHigh)};
    Parameter goboParam;
    goboParam.type = Parameter::Ltp8;
    goboParam.ranges = {opsModelsRange(0, 255, gobo)};
    Parameter strobe;
    strobe.type = Parameter::Ltp8;
    strobe.ranges = {opsModelsRange(0, 255)};
    element.parameters.insert(0, intensity);
    element.parameters.insert(7, strobe);
    element.parameters.insert(15, goboParam);
    model->elements.append(element);
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    // Opens and commits a transaction of its own, so the model is already committed when its id is
    // returned.
    Archive::EditTransaction edit(0);
    Archive::ObjectPtr<Archive::ObjectBase> handle(model, 0, 0);
    Archive::addObject(34, id, handle, 0);
    edit.commit();
    return id;
}

Lkel opsModelsLevel(quint32 element, quint32 function, quint16 value)
{
    // Both numbers are narrowed: a function above 255 or an element above 65535 would wrap, so 256
    // would become function 0.
    Lkel lkel(quint8(function), value);
    lkel.setFixelId(quint16(element));
    return lkel;
}

} // namespace

TEST_F(ModelOperations, ChangingAFixtureModelConvertsEveryStaticSceneAndKeepsTheOthers)
{
    // The second intensity range moves from 100-199 to 10-30 and the gobo name from Dots to Stars.
    // The strobe range is the same in both models, so its level must pass through unchanged.
    const ObjectId oldModel = opsModelsLiveModel(99, 100, 199, "Dots");
    const ObjectId newModel = opsModelsLiveModel(9, 10, 30, "Stars");
    auto addFixture = [&](quint8 dali) {
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] {
            auto *fixture = new Fixture;
            Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
            Archive::addObject(Fixture::ARRAY_ID, id, handle, 0);
            fixture->setFixtureModel(oldModel, 0);
            fixture->setDaliColourKind(dali);
        });
        return id;
    };
    const ObjectId changing = addFixture(255);
    const ObjectId daliFixture = addFixture(0);
    const ObjectId kept = addFixture(255);
    const quint32 a = Archive::getObject<Fixture>(changing, 0)->elementIds().value(0);
    const quint32 b = Archive::getObject<Fixture>(kept, 0)->elementIds().value(0);
    const quint32 d = Archive::getObject<Fixture>(daliFixture, 0)->elementIds().value(0);
    // The looks below are filled in the order a, d, b. These checks make that ascending element
    // order, with the entry to be dropped lying between two that are kept.
    ASSERT_LT(a, d);
    ASSERT_LT(d, b);

    std::vector<ObjectId> scenes;
    for (quint16 i = 0; i < 3; ++i) {
        auto *scene = new StaticScene;
        scene->id = UserObjectId(i + 1u, QString());
        // The DALI fixture's entry sits before the kept fixture's; an
        // entry of an element that no longer exists comes last.
        scene->look.appendElement(opsModelsLevel(a, 0, 150 + i));
        scene->look.appendElement(opsModelsLevel(a, 7, 77));
        scene->look.appendElement(opsModelsLevel(a, 15, 5));
        scene->look.appendElement(opsModelsLevel(d, 0, 1));
        scene->look.appendElement(opsModelsLevel(b, 0, 40 + i));
        scene->look.appendElement(opsModelsLevel(b, 15, 9));
        scene->look.appendElement(opsModelsLevel(1999, 0, 3));
        scene->look.setFadeTime(250);
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] {
            Archive::ObjectPtr<Archive::ObjectBase> handle(scene, 0, 0);
            Archive::addObject(StaticScene::ARRAY_ID, id, handle, 0);
        });
        scenes.push_back(id);
    }

    std::map<ObjectId, Look> former;
    // An entry that is already there must not be overwritten, so that the oldest look survives
    // when scenes are converted more than once. The empty Look makes an overwrite visible.
    former[scenes[2]] = Look();
    std::vector<ObjectId> changed;
    committed([&] {
        // The model change and the conversion share one transaction, so no committed state pairs
        // the new model with levels on the old scale.
        Archive::editObject<Fixture>(changing, 0)->changeFixtureModel(newModel, 0);
        renormaliseStaticScenes(former, changed);
    });
    // The scene whose former look was already kept is still converted and still reported.
    EXPECT_EQ(changed, scenes);
    ASSERT_EQ(former.size(), 3u);
    EXPECT_TRUE(former.at(scenes[2]).elements().isEmpty()) << "a look kept before stays";
    EXPECT_EQ(former.at(scenes[0]).elements().size(), 7);
    for (quint16 i = 0; i < 3; ++i) {
        const Look &look = Archive::getObject<StaticScene>(scenes[i], 0)->look;
        std::map<std::pair<quint32, quint32>, quint16> values;
        // Keyed by element and function, so the order of the entries in the look is not compared.
        for (const Lkel &l : look.elements())
            values[{l.fixelId(), l.channel()}] = l.rawValue();
        // 150 lies about halfway up 100-199 and so lands about halfway up 10-30, near 20. The
        // range's own arithmetic works out the exact value, which keeps its rounding out of the
        // test.
        const quint16 converted = opsModelsRange(10, 30).valueAt(opsModelsRange(100, 199).fractionOf(150 + i));
        // Seven entries become four: the gobo level of a goes because Dots has no match in the new
        // model, and the entries of the DALI element d and of element 1999 go as well.
        const std::map<std::pair<quint32, quint32>, quint16> expected = {
            {{a, 0}, converted}, {{a, 7}, 77}, {{b, 0}, quint16(40 + i)}, {{b, 15}, 9}};
        EXPECT_EQ(values, expected) << "scene " << i;
        EXPECT_EQ(look.fadeTime(), 250);
    }
}

TEST(ModelFunctionIndexes, TheSetGrowsToThePowerOfTwoAboveTheIndex)
{
    const struct
    {
        quint32 index;
        int size;
    } cases[] = {{0, 64}, {63, 64}, {64, 128}, {100, 128}, {128, 256}, {300, 512}};
    // A bit array of size 64 holds indexes 0 to 63, so 63 still fits while 64 needs the next power
    // of two, 128. Index 0 shows that the size does not go below 64.
    for (const auto &c : cases) {
        QBitArray bits;
        modelFunctionIndexes(bits, opsModelsModel(1, {2, c.index}));
        EXPECT_EQ(bits.size(), c.size) << c.index;
        EXPECT_TRUE(bits.testBit(int(c.index)));
        // Index 2 is in each model, so two bits are expected; were the case's index also 2, both
        // would fall on the same bit.
        EXPECT_EQ(bits.count(true), c.index == 2 ? 1 : 2);
    }
}
