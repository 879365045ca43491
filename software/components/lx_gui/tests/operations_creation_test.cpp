/*
 * Checks how fixtures are created from templates, numbered, put into their model's automatic
 * group, taken back and restored. The shared fixture adds a plain and a DALI model and a custom
 * property; its helpers build a template, create a row of fixtures in one transaction and read
 * back their numbers. createFixtures fills a CreatedFixtures whose records hold the ids, the
 * member key and, after remove(), the kept objects that restore() puts back. The remaining tests
 * cover the capacity warnings and later changes to user and order numbers.
 */
#include "operations_project_support.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_engine/programming/target_keys.h"

#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_objects/custom_properties.h"

#include "tarnix_core/archive/typed_access.h"

using namespace OperationsTestSupport;
using namespace VastelOperations;
using Archive::ObjectId;
using UsageTestSupport::bitsOf;

namespace {

// The last argument gives the model three elements. The curve, sizes and shape differ from the
// template values, so a test can tell whether a fixture took a value from its model or from the
// template: curve 4 stands for the model, curve 3 for the template.
FixtureModel creationModel(quint16 number, bool dali)
{
    FixtureModel model = projectTestModel(FixtureModelKey(9, number, 0), dali, 3);
    model.spec.dimmerCurve = 4;
    model.spec.elementWidth = 50;
    model.spec.elementHeight = 60;
    model.spec.shape = 2;
    return model;
}

class FixtureCreation : public ProjectOperationsDatabase
{
protected:
    void SetUp() override
    {
        ProjectOperationsDatabase::SetUp();
        committed([&] {
            // The model is a temporary, so a heap copy of it is handed to the archive.
            model = addObject(34, creationModel(1, false).clone());
            daliModel = addObject(34, creationModel(2, true).clone());
            const Archive::ObjectPtr<CustomProperties> properties(
                Archive::editObject(0, CustomProperties::OBJECT_ID, db));
            // Indexing alone creates the empty "Room" entry for fixtures, the property that
            // create() then fills with "Hall".
            properties->kinds[Fixture::ARRAY_ID][QStringLiteral("Room")];
        });
        buildIndex();
    }

    FixtureTemplate templateOf(ObjectId modelId, qint32 number, qint32 order) const
    {
        FixtureTemplate result;
        result.modelId = modelId;
        result.modelKey = Archive::getObject<FixtureModel>(modelId, db)->spec.key.word();
        // The line break is there to be replaced: the created fixture is expected to be called
        // "New fixture", with a space.
        result.name = QStringLiteral("New\nfixture");
        result.userNumber = number;
        result.orderNumber = order;
        return result;
    }

    CreatedFixtures create(const FixtureTemplate &fixtureTemplate, size_t count,
                           const FixtureInstanceTemplate &instanceTemplate = FixtureInstanceTemplate())
    {
        std::vector<QPoint> positions;
        // Positions run along a row: fixture 0 at (0, 5), fixture 1 at (10, 5), so a test can tell
        // which position an instance was given.
        for (size_t i = 0; i < count; ++i)
            positions.emplace_back(int(i) * 10, 5);
        CreatedFixtures created;
        committed([&] {
            createFixtures(created, positions, fixtureTemplate, instanceTemplate, {{"Room", "Hall"}}, pending);
        });
        return created;
    }

    std::vector<std::pair<quint32, qint32>> numbersAndOrders(const CreatedFixtures &created) const
    {
        std::vector<std::pair<quint32, qint32>> result;
        for (const CreatedFixture &record : created.records) {
            const auto fixture = Archive::getObject<Fixture>(ObjectId(record.fixtureId), db);
            // The order number is stored unsigned; the cast turns a stored 0xFFFFFFFF back into
            // -1, which stands for no order number.
            result.emplace_back(fixture->userObjectId().number(), qint32(fixture->fixtureLastWord()));
        }
        return result;
    }

    void takeFixtureNumbers(std::initializer_list<quint32> numbers)
    {
        committed([&] {
            // Numbers are claimed in the tracker alone, with no fixture behind them. The owner
            // ids, such as 1906 for number 6, stay far from the low ids of the fixtures that the
            // tests create.
            for (quint32 number : numbers)
                UsageTracker::claimUserNumber(Fixture::ARRAY_ID, number, false, 1900 + number, db);
        });
    }

    ObjectId model = 0, daliModel = 0;
    PendingRebuild pending;
};

} // namespace

TEST_F(FixtureCreation, NumbersSkipTakenOnesAndOrderNumbersStopAtTheLast)
{
    struct Case
    {
        const char *what;
        qint32 number;
        qint32 order;
        size_t count;
        std::vector<std::pair<quint32, qint32>> expected;
    } cases[] = {
        {"6 and 8 taken", 5, 7, 3, {{5, 7}, {7, 8}, {9, 9}}},
        {"order numbers end at 2000", 20, 1999, 4, {{20, 1999}, {21, 2000}, {22, 2000}, {23, 2000}}},
        {"no order number: the unsigned step gives 0", 30, -1, 3, {{30, -1}, {31, 0}, {32, 1}}},
    };
    takeFixtureNumbers({6, 8});
    // Fixtures of earlier cases stay in the project, so the cases start at 5, 20 and 30 to keep
    // their number ranges apart.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(numbersAndOrders(create(templateOf(model, c.number, c.order), c.count)), c.expected);
    }
    EXPECT_TRUE(capture.warnings.empty());
}

TEST_F(FixtureCreation, CreatedObjectsCarryTheTemplates)
{
    FixtureInstanceTemplate instanceTemplate;
    instanceTemplate.spaceId = -1;
    instanceTemplate.label = QStringLiteral("door");
    instanceTemplate.angle = 90;
    instanceTemplate.flag = 7;
    instanceTemplate.referenceId = 12;
    FixtureTemplate fixtureTemplate = templateOf(model, 1, 1);
    // A plain model uses the first three values only. 0x010001 has the bytes 1, 0, 1 from the
    // lowest up, which gives the flags true, false, true. The five nines must have no effect and
    // read back as 0.
    fixtureTemplate.settings = {3, 0x8000, 0x010001, 9, 9, 9, 9, 9};
    const CreatedFixtures created = create(fixtureTemplate, 2, instanceTemplate);
    ASSERT_EQ(created.records.size(), 2u);

    const auto fixture = Archive::getObject<Fixture>(ObjectId(created.records[0].fixtureId), db);
    EXPECT_EQ(fixture->userObjectId().name(), "New fixture");
    EXPECT_EQ(fixture->elementIds().size(), 3);
    // What the playback takes from the fixture: curve, intensity scale, and
    // invert pan, invert tilt, swap pan and tilt from bytes 0-2 of value 3.
    EXPECT_EQ(fixture->dimmerCurve(), 3);
    EXPECT_EQ(fixture->fixtureWord(), 0x8000u);
    EXPECT_TRUE(fixture->fixtureFlagA());
    EXPECT_FALSE(fixture->fixtureFlagB());
    EXPECT_TRUE(fixture->fixtureFlagC());
    // 255 marks a fixture without DALI properties; the DALI test expects another value.
    EXPECT_EQ(fixture->daliColourKind(), 255);

    const auto instance = Archive::getObject<FixtureInstance>(ObjectId(created.records[1].instanceId), db);
    EXPECT_EQ(instance->fixture, ObjectId(created.records[1].fixtureId));
    EXPECT_EQ(instance->location.position, QPointF(10, 5));
    // The instance template brings its own default size of 20. It replaces the 10 of a bare
    // FixtureInstance, and the model's 50 by 60 comes in only through takeFootprint.
    EXPECT_EQ(instance->width, 20);
    EXPECT_EQ(instance->height, 20);
    EXPECT_EQ(FixtureInstance().width, 10);
    EXPECT_EQ(instance->angle, 90);
    EXPECT_TRUE(instance->flag);
    EXPECT_EQ(instance->reference, 12u);
    EXPECT_EQ(instance->text, "door");

    FixtureInstanceTemplate footprint;
    footprint.takeFootprint(Archive::getObject<FixtureModel>(model, db)->spec);
    EXPECT_EQ(footprint.width, 50);
    EXPECT_EQ(footprint.height, 60);
    EXPECT_EQ(footprint.shape, 2);

    // The template read back from the fixture gives the same settings.
    FixtureTemplate readBack;
    fixtureTemplateOf(readBack, *fixture);
    EXPECT_EQ(readBack.settings, (std::array<qint32, 8>{3, 0x8000, 0x010001, 0, 0, 0, 0, 0}));
    EXPECT_EQ(readBack.modelKey, FixtureModelKey(9, 1, 0).word());
    FixtureInstanceTemplate instanceBack;
    instanceTemplateOf(instanceBack, *instance);
    EXPECT_EQ(instanceBack.label, "door");
    // The template held 7, but the instance stores just true or false, so 1 comes back.
    EXPECT_EQ(instanceBack.flag, 1);

    // The automatic group of the model was made, listed in group 1, and holds
    // both fixtures in creation order.
    const ObjectId groupId = UsageTracker::groupForKey(FixtureModelKey(9, 1, 0).word(), db);
    ASSERT_EQ(created.groupChange.groupId, qint32(groupId));
    const auto group = Archive::getObject<Group>(groupId, db);
    EXPECT_EQ(group->members, (QVector<quint64>{created.records[0].memberKey.value, created.records[1].memberKey.value}));
    EXPECT_TRUE(Archive::getObject<Group>(1, db)->containsMember(groupKey(groupId).value));
    // InGroup says that the key is still in the group. The field holds an index only after the key
    // has been taken out, as the test of taking back shows.
    EXPECT_EQ(created.records[0].groupPosition, CreatedFixture::InGroup);
    EXPECT_EQ(UsageTracker::referrersOf(34, model, 2, db).size(), 2u);

    // Later fixtures of the model join the same group.
    const CreatedFixtures more = create(templateOf(model, 50, 1), 1);
    EXPECT_EQ(more.groupChange.groupId, qint32(groupId));
    EXPECT_EQ(Archive::getObject<Group>(groupId, db)->members.size(), 3);
    // The group is listed once in group 1, even after a second creation for the same model.
    EXPECT_EQ(Archive::getObject<Group>(1, db)->members.count(groupKey(groupId).value), 1);
}

TEST_F(FixtureCreation, DaliModelsTakeTheDaliLayout)
{
    FixtureTemplate fixtureTemplate = templateOf(daliModel, 1, 1);
    // All eight values are used here: seven bytes and a flag. 0x101 and 0x107 do not fit in a byte
    // and are stored as 1 and 7, which is also how they read back.
    fixtureTemplate.settings = {0x101, 2, 3, 4, 5, 6, 0x107, 1};
    EXPECT_FALSE(UsageTracker::isGuiFeatureUsed(5, db));
    const CreatedFixtures created = create(fixtureTemplate, 1);
    const auto fixture = Archive::getObject<Fixture>(ObjectId(created.records[0].fixtureId), db);
    EXPECT_NE(fixture->daliColourKind(), 255);
    const DaliFixtureProperties &dali = fixture->daliProperties();
    EXPECT_EQ(std::vector<quint8>(std::begin(dali.settings), std::end(dali.settings)),
              (std::vector<quint8>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(dali.flag);
    // The model's curve stays: value 1 is a DALI byte here.
    EXPECT_EQ(fixture->dimmerCurve(), 4);
    // Value 2 is a DALI byte as well, so the 2 given there does not become the fixture word.
    EXPECT_EQ(fixture->fixtureWord(), 0x10000u);
    EXPECT_TRUE(UsageTracker::isGuiFeatureUsed(5, db));
    EXPECT_EQ(created.records[0].memberKey, fixture->fixOrGroupKey());
    // The key of a DALI fixture has its own kind, so its place in a group has to be looked up with
    // the recorded key.
    EXPECT_EQ(created.records[0].memberKey.kind(), 7);

    FixtureTemplate readBack;
    fixtureTemplateOf(readBack, *fixture);
    EXPECT_EQ(readBack.settings, (std::array<qint32, 8>{1, 2, 3, 4, 5, 6, 7, 1}));
}

TEST_F(FixtureCreation, TakingBackAndPuttingBackRestoresIdsNumbersPropertiesAndGroupPlace)
{
    CreatedFixtures created = create(templateOf(model, 4, 1), 3);
    const auto arraysCreated = arrays();
    const std::string usageCreated = dump(false);
    const ObjectId groupId = ObjectId(created.groupChange.groupId);

    // The command moves the member keys; the records keep their positions.
    std::vector<ObjectId> called;
    committed([&] {
        const auto group = Archive::editObject<Group>(groupId, db);
        // Going backwards makes each recorded position the original one: 2, 1, 0. Going forwards,
        // the remaining keys would move up and each record would get 0.
        for (auto record = created.records.rbegin(); record != created.records.rend(); ++record)
            record->groupPosition = group->removeMember(record->memberKey.value);
        created.remove([&](ObjectId id) { called.push_back(id); });
    });
    EXPECT_EQ(called.size(), 3u);
    EXPECT_EQ(created.records[1].groupPosition, 1);
    EXPECT_EQ(Archive::arrayObjectCount(Fixture::ARRAY_ID, db), 0u);
    EXPECT_EQ(Archive::arrayObjectCount(FixtureElement::ARRAY_ID, db), 0u);
    EXPECT_EQ(Archive::arrayObjectCount(FixtureInstance::ARRAY_ID, db), 0u);
    // The fixtures were numbered 4, 5 and 6, so 5 is that of the second one.
    EXPECT_TRUE(UsageTracker::isUserNumberFree(Fixture::ARRAY_ID, 5, Archive::INVALID_OBJECT, db));
    EXPECT_EQ(created.records[0].keptProperties, (QMap<QString, QString>{{"Room", "Hall"}}));
    EXPECT_EQ(created.records[0].keptElements.size(), 3u);

    committed([&] {
        // The fixtures come back first, then their keys. Inserting forwards at 0, 1 and 2 is the
        // reverse of the removal order, so each position fits the list as it grows.
        created.restore();
        const auto group = Archive::editObject<Group>(groupId, db);
        for (const CreatedFixture &record : created.records)
            group->insertMember(record.memberKey.value, record.groupPosition);
    });
    EXPECT_EQ(ProjectOperationsDatabase::changedArrays(arraysCreated, arrays()), std::vector<quint32>{});
    EXPECT_EQ(dump(false), usageCreated);
    // After a restore the objects belong to the archive again and the record holds none of them.
    EXPECT_FALSE(created.records[0].keptFixture);
    EXPECT_TRUE(created.records[0].keptElements.empty());
}

TEST_F(FixtureCreation, RunningOutOfFixtureNumbersWarnsAndCreatesNothing)
{
    // Every number but 1 and 2 taken.
    committed([&] {
        // This leaves 1 and 2 free. Number 0 is not claimed either, but the warning still offers
        // only 2 more, so 0 does not count as a number to hand out.
        for (quint32 n = 3; n < 65536; ++n)
            UsageTracker::claimUserNumber(Fixture::ARRAY_ID, n, false, Archive::INVALID_OBJECT, db);
    });
    const auto arraysBefore = arrays();
    const std::string usageBefore = dump(false);
    CreatedFixtures created;
    {
        // The transaction is opened by hand and its block ends without a commit. Three fixtures
        // are asked for with two numbers left, so the call fails with error 16.
        Archive::EditTransaction edit(db);
        EXPECT_EQ(UsageTestSupport::errorCodeOf([&] {
                      createFixtures(created, {QPoint(0, 0), QPoint(1, 0), QPoint(2, 0)}, templateOf(model, 1, 1),
                                     FixtureInstanceTemplate(), {}, pending);
                  }),
                  16);
    }
    ASSERT_EQ(capture.warnings.size(), 1u);
    EXPECT_EQ(capture.warnings[0].text, "There is insufficient capacity to create the fixture(s).");
    EXPECT_EQ(capture.warnings[0].informativeText, "You can only create 2 more fixture(s) in this project.");
    EXPECT_EQ(ProjectOperationsDatabase::changedArrays(arraysBefore, arrays()), std::vector<quint32>{});
    EXPECT_EQ(dump(), usageBefore);
}

TEST_F(FixtureCreation, CapacityChecksRefuseWithTheirKindTexts)
{
    struct Case
    {
        bool (*check)(quint64);
        quint64 limit;
        const char *text;
        const char *informative;
    } cases[] = {
        {confirmFixtureCapacity, 2000, "There is insufficient capacity to create the fixture(s).",
         "You can only create 2000 more fixture(s) in this project."},
        {confirmFixtureElementCapacity, 2000, "There is insufficient capacity to create the fixture element(s).",
         "You can only create 2000 more fixture element(s) in this project."},
        {confirmFixtureInstanceCapacity, 4000, "There is insufficient capacity to create the fixture instance(s).",
         "You can only create 4000 more fixture instance(s) in this project."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Warnings pile up in the capture, so they are cleared for the count of one to hold in
        // each case.
        capture.warnings.clear();
        // The limit itself still fits and stays silent; one more is refused with a single warning.
        EXPECT_TRUE(c.check(c.limit));
        EXPECT_TRUE(capture.warnings.empty());
        EXPECT_FALSE(c.check(c.limit + 1));
        ASSERT_EQ(capture.warnings.size(), 1u);
        EXPECT_EQ(capture.warnings[0].text, c.text);
        EXPECT_EQ(capture.warnings[0].informativeText, c.informative);
    }
}

TEST_F(FixtureCreation, NumberZeroIsStoredAndOrderNumbersComeBack)
{
    const CreatedFixtures created = create(templateOf(model, 7, 3), 2);
    const ObjectId first = ObjectId(created.records[0].fixtureId);
    const ObjectId second = ObjectId(created.records[1].fixtureId);
    committed([&] {
        const auto fixture = Archive::editObject<Fixture>(first, db);
        // setFixtureNumber returns the former number: 7 here, and 0 when 12 is set below. Storing
        // 0 also frees number 7.
        EXPECT_EQ(setFixtureNumber(*fixture, 0, false), 7u);
    });
    EXPECT_EQ(Archive::getObject<Fixture>(first, db)->userObjectId().number(), 0u);
    EXPECT_TRUE(UsageTracker::isUserNumberFree(Fixture::ARRAY_ID, 7, Archive::INVALID_OBJECT, db));
    committed([&] {
        const auto fixture = Archive::editObject<Fixture>(first, db);
        EXPECT_EQ(setFixtureNumber(*fixture, 12, true), 0u);
    });
    EXPECT_FALSE(UsageTracker::isUserNumberFree(Fixture::ARRAY_ID, 12, Archive::INVALID_OBJECT, db));

    std::map<quint32, qint32> former;
    // The bit set names three ids, but 1999 has no fixture and so gets no entry. The two fixtures
    // had order numbers 3 and 4, which the map keeps for the restore.
    committed([&] { former = clearOrderNumbers(bitsOf({first, second, 1999}, 2000)); });
    EXPECT_EQ(former, (std::map<quint32, qint32>{{first, 3}, {second, 4}}));
    // A cleared order number is stored as -1, not 0, since 0 is a value that the numbering can
    // produce.
    EXPECT_EQ(qint32(Archive::getObject<Fixture>(second, db)->fixtureLastWord()), -1);
    committed([&] { restoreOrderNumbers(former); });
    EXPECT_EQ(Archive::getObject<Fixture>(second, db)->fixtureLastWord(), 4u);
}
