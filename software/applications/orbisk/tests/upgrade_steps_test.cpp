#include "orbisk/project/kinet_power_supply_library.h"
#include "orbisk/project/project_upgrade.h"
#include "orbisk/project/upgrade_steps.h"

#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/group.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/legacy_tables.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/registrations.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace ProjectUpgrade;

namespace {

class UpgradeStepsTest : public ::testing::Test
{
protected:
    UpgradeStepsTest()
    {
        LxObjects::registrationCount();
        LegacyTables::clearAll();
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    }
    ~UpgradeStepsTest() override
    {
        Archive::deleteDatabase(db);
        LegacyTables::clearAll();
    }

    Archive::ObjectId place(Archive::ArrayId array, Archive::ObjectBase *object,
                            Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
        return id;
    }
    void inEdit(const std::function<void()> &step)
    {
        Archive::EditTransaction edit(db);
        step();
        edit.commit();
    }
    Archive::ObjectId placeModel(int elements, const QString &name = QStringLiteral("Model"), bool legacy = false)
    {
        auto *model = new FixtureModel;
        model->spec.name = name;
        model->spec.legacy = legacy;
        for (int i = 0; i < elements; ++i) {
            FixtureModelElement element;
            element.index = quint16(i);
            model->elements.append(element);
        }
        return place(34, model);
    }
    Archive::ObjectId placeFixture(Archive::ObjectId modelId, quint32 number = 1, quint8 daliType = 255,
                                   Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::EditTransaction edit(db);
        auto *fixture = new Fixture;
        fixture->setFixtureModel(modelId, db);
        fixture->setUserObjectId(UserObjectId(number, QString()));
        fixture->setDaliColourKind(daliType);
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
        edit.commit();
        return id;
    }
    Archive::ObjectPtr<Universe> universe(Archive::ObjectId id)
    {
        return Archive::getObject<Universe>(id, db);
    }

    uint32_t db = 0;
};

PatchRecord stepsPatch(quint32 element, quint16 start, quint16 width, quint32 second = 256)
{
    PatchRecord record;
    record.first = element;
    record.second = second;
    record.third = start;
    record.fourth = width;
    return record;
}

// Start address and width of each entry, in set order.
std::vector<std::pair<int, int>> stepsSpans(const Universe &universe)
{
    std::vector<std::pair<int, int>> spans;
    for (const PatchRecord &record : universe.patchRecords())
        spans.emplace_back(record.third, record.fourth);
    return spans;
}

using Spans = std::vector<std::pair<int, int>>;

} // namespace

TEST_F(UpgradeStepsTest, KinetSuppliesAreNumberedInArrayOrder)
{
    struct Case
    {
        std::vector<quint32> numbers;
        std::vector<quint32> expected;
    };
    for (const Case &c : {Case{{1, 3, 0, 0}, {1, 3, 4, 5}}, Case{{3, 1, 0, 0}, {3, 1, 2, 4}}}) {
        std::vector<Archive::ObjectId> ids;
        for (quint32 number : c.numbers) {
            auto *supply = new KinetPowerSupply;
            supply->userId.setNumber(number);
            ids.push_back(place(KinetPowerSupply::ARRAY_ID, supply));
        }
        inEdit([&] { upgradeKinetPowerSupplies(nullptr, 20, db); });
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(Archive::getObject<KinetPowerSupply>(ids[i], db)->userId.number(), c.expected[i]);
        inEdit([&] {
            for (Archive::ObjectId id : ids)
                Archive::removeObject(KinetPowerSupply::ARRAY_ID, Archive::getObject(KinetPowerSupply::ARRAY_ID, id, db),
                                      db);
        });
    }
    // From version 34 on, unnumbered supplies stay so.
    const Archive::ObjectId later = place(KinetPowerSupply::ARRAY_ID, new KinetPowerSupply);
    inEdit([&] { upgradeKinetPowerSupplies(nullptr, 34, db); });
    EXPECT_EQ(Archive::getObject<KinetPowerSupply>(later, db)->userId.number(), 0u);
}

TEST_F(UpgradeStepsTest, KinetOldModelIndexesBecomeModelData)
{
    const KinetPowerSupplyLibrary library({"PDS-150e", "sPDS-480ca 7.5V", "Data Enabler Pro"});
    struct Case
    {
        quint32 index;
        const char *name;
        quint32 ports;
        quint8 protocol;
        bool chromasic;
    };
    const Case cases[] = {
        {9, "sPDS-480ca 7.5V", 16, 2, true},
        {0, "PDS-150e", 1, 1, false},
        {15, "Data Enabler Pro", 1, 2, false},
        {13, "old name", 1, 2, false}, // no library row: name kept, values set
        {20, "old name", 0, 2, false},
        {25, "old name", 0, 2, false},
    };
    std::vector<Archive::ObjectId> ids;
    for (const Case &c : cases) {
        auto *supply = new KinetPowerSupply;
        supply->typeName = QStringLiteral("old name");
        supply->ports = 7;
        supply->protocol = 9;
        supply->protocolOption = true;
        ids.push_back(place(KinetPowerSupply::ARRAY_ID, supply));
        LegacyPowerSupplyNumbers::store(ids.back(), c.index);
    }
    const Archive::ObjectId untouched = place(KinetPowerSupply::ARRAY_ID, new KinetPowerSupply);
    inEdit([&] { upgradeKinetPowerSupplies(&library, 100, db); });
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto supply = Archive::getObject<KinetPowerSupply>(ids[i], db);
        EXPECT_EQ(supply->typeName, QLatin1String(cases[i].name)) << cases[i].index;
        EXPECT_EQ(supply->ports, cases[i].ports) << cases[i].index;
        EXPECT_EQ(supply->protocol, cases[i].protocol) << cases[i].index;
        EXPECT_EQ(supply->protocolOption, cases[i].chromasic) << cases[i].index;
    }
    EXPECT_EQ(Archive::getObject<KinetPowerSupply>(untouched, db)->ports, 0u);
    // The parked indexes went with this open.
    EXPECT_TRUE(LegacyPowerSupplyNumbers::takeAll().isEmpty());

    // At version 101 a parked index is dropped unused.
    LegacyPowerSupplyNumbers::store(ids[0], 0);
    inEdit([&] { upgradeKinetPowerSupplies(&library, 101, db); });
    EXPECT_EQ(Archive::getObject<KinetPowerSupply>(ids[0], db)->ports, 16u);
    EXPECT_TRUE(LegacyPowerSupplyNumbers::takeAll().isEmpty());
}

TEST_F(UpgradeStepsTest, DaliInterfacesGetUniversesWithTheirOldPatches)
{
    // A project holds one DALI interface; each case is a project of its own.
    struct Case
    {
        bool controller, device, existing;
        quint32 owner;
    };
    for (const Case &c : {Case{false, false, false, 0xFFFFFFFF}, Case{true, false, false, 0},
                          Case{true, true, false, 9}, Case{true, false, true, 0}}) {
        Archive::deleteDatabase(db);
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        const Archive::ObjectId model = placeModel(2);
        const Archive::ObjectId f1 = placeFixture(model);
        const Archive::ObjectId f2 = placeFixture(model, 2);
        const Archive::ObjectId bare = placeFixture(Archive::INVALID_OBJECT, 3);
        const Archive::ObjectId interfaceId = place(DaliInterface::ARRAY_ID, new DaliInterface);
        if (c.controller) {
            auto *controller = new Controller;
            controller->setKind(3);
            controller->setLinkedUniverseId(interfaceId);
            place(Controller::ARRAY_ID, controller);
        }
        if (c.device) {
            RDKey key;
            key.type = 106;
            auto *device = new RemoteDevice(key);
            device->setLinkedObjectId(interfaceId);
            device->setRemoteWord(9);
            place(RemoteDevice::ARRAY_ID, device);
        }
        std::vector<std::tuple<quint32, quint32, int, int>> expected;
        if (c.existing) {
            UniverseKey daliKey;
            daliKey.kind = UniverseKey::Dali;
            daliKey.number = interfaceId;
            auto *existing = new Universe(c.owner, daliKey);
            existing->addPatchRecord(stepsPatch(500, 40, 1));
            place(Universe::ARRAY_ID, existing);
            expected.emplace_back(500, 256, 40, 1);
        }
        LegacyDaliLists::record(interfaceId, {{f1, 256}, {0xFFFFFFFF, 0}, {f2, 7}, {bare, 256}, {4000, 256}});
        inEdit([&] { upgradeDaliUniverses(392, db); });

        const auto firstElement = [&](Archive::ObjectId fixture) {
            return Archive::getObject<Fixture>(fixture, db)->elementIds().first();
        };
        expected.emplace_back(firstElement(f1), 256, 0, 1);
        expected.emplace_back(firstElement(f2), 7, 2, 1);
        std::sort(expected.begin(), expected.end());
        auto universes = Archive::objects<Universe>(db);
        ASSERT_TRUE(universes.next());
        const Archive::ObjectPtr<Universe> universe = universes.current();
        EXPECT_FALSE(universes.next());
        EXPECT_EQ(universe->key().kind, UniverseKey::Dali);
        EXPECT_EQ(universe->key().number, interfaceId);
        EXPECT_EQ(universe->key().channelCount(), 64);
        EXPECT_EQ(universe->controllerId(), c.owner);
        std::vector<std::tuple<quint32, quint32, int, int>> patches;
        for (const PatchRecord &r : universe->patchRecords())
            patches.emplace_back(r.first, r.second, r.third, r.fourth);
        EXPECT_EQ(patches, expected);
        EXPECT_TRUE(LegacyDaliLists::takeAll().isEmpty());
    }
}

TEST_F(UpgradeStepsTest, UniversePatchesOverlapAndRange)
{
    UniverseKey dmx;
    dmx.kind = UniverseKey::Dmx;
    const auto placeUniverse = [&](const UniverseKey &key, const std::vector<PatchRecord> &records) {
        auto *universe = new Universe(0, key);
        for (const PatchRecord &record : records)
            universe->addPatchRecord(record);
        return place(Universe::ARRAY_ID, universe);
    };
    // The first entry in set order keeps its addresses.
    const Archive::ObjectId lowFirst = placeUniverse(dmx, {stepsPatch(10, 1, 4), stepsPatch(20, 3, 4)});
    const Archive::ObjectId highFirst = placeUniverse(dmx, {stepsPatch(20, 1, 4), stepsPatch(10, 3, 4)});
    // An entry running past the end goes, but keeps the addresses inside.
    const Archive::ObjectId pastEnd =
        placeUniverse(dmx, {stepsPatch(1, 510, 4), stepsPatch(2, 511, 1), stepsPatch(3, 100, 412)});
    const Archive::ObjectId clean = placeUniverse(dmx, {stepsPatch(1, 0, 3), stepsPatch(2, 3, 3)});
    inEdit([&] { upgradeUniversePatches(505, db); });
    EXPECT_EQ(stepsSpans(*universe(lowFirst)), (Spans{{1, 4}}));
    EXPECT_EQ(universe(lowFirst)->patchRecords().begin()->first, 10u);
    EXPECT_EQ(stepsSpans(*universe(highFirst)), (Spans{{3, 4}}));
    EXPECT_EQ(universe(highFirst)->patchRecords().begin()->first, 10u);
    EXPECT_EQ(stepsSpans(*universe(pastEnd)), (Spans{}));
    EXPECT_EQ(stepsSpans(*universe(clean)), (Spans{{0, 3}, {3, 3}}));
}

TEST_F(UpgradeStepsTest, DaliPatchesNarrowToOneAddressAtOldVersions)
{
    UniverseKey dali;
    dali.kind = UniverseKey::Dali;
    struct Case
    {
        quint16 version;
        Spans expected;
    };
    // A narrowed patch is judged at its new width: the one at 62 now fits.
    const Case cases[] = {
        {389, {{10, 1}, {62, 1}}},
        {400, {{10, 1}, {62, 1}}},
        {390, {{10, 3}}},
        {402, {{10, 3}}},
    };
    for (const Case &c : cases) {
        auto *loaded = new Universe(0, dali);
        loaded->addPatchRecord(stepsPatch(1, 10, 3));
        loaded->addPatchRecord(stepsPatch(2, 62, 3));
        const Archive::ObjectId id = place(Universe::ARRAY_ID, loaded);
        inEdit([&] { upgradeUniversePatches(c.version, db); });
        EXPECT_EQ(stepsSpans(*universe(id)), c.expected) << c.version;
        inEdit([&] { Archive::removeObject(Universe::ARRAY_ID, Archive::getObject(Universe::ARRAY_ID, id, db), db); });
    }
}

TEST_F(UpgradeStepsTest, OldElementPatchesMoveIntoTheirUniverses)
{
    UniverseKey dmx;
    dmx.kind = UniverseKey::Dmx;
    const Archive::ObjectId target = place(Universe::ARRAY_ID, new Universe(0, dmx));
    const auto park = [&] {
        PatchRecord moved = stepsPatch(target, 5, 2, 300);
        // A record for a universe that is not there is passed over.
        LegacyElementTables::appendRecords(42, {moved, stepsPatch(900, 0, 1)});
        LegacyElementTables::appendRecords(43, {stepsPatch(target, 6, 2)});
    };
    park();
    inEdit([&] { upgradeUniversePatches(361, db); });
    std::vector<std::tuple<quint32, quint32, int, int>> patches;
    for (const PatchRecord &r : universe(target)->patchRecords())
        patches.emplace_back(r.first, r.second, r.third, r.fourth);
    // The moved entries overlap, but the check reads the universes as loaded.
    const std::vector<std::tuple<quint32, quint32, int, int>> expected{{42, 300, 5, 2}, {43, 256, 6, 2}};
    EXPECT_EQ(patches, expected);
    EXPECT_TRUE(LegacyElementTables::takeRecords().isEmpty());

    park();
    inEdit([&] { upgradeUniversePatches(362, db); });
    EXPECT_EQ(universe(target)->patchRecords().size(), 1u);
    EXPECT_TRUE(LegacyElementTables::takeRecords().isEmpty());
}

TEST_F(UpgradeStepsTest, ProjectPropertiesAreRepaired)
{
    auto *properties = new ProjectProperties;
    properties->networkPrimaryController = 7;
    properties->resourceFlags = 2;
    properties->canvas.size = QSize(400, 300);
    properties->canvas.gridSpacing = 25;
    properties->scriptApiLevel = 0;
    place(0, properties, ProjectProperties::OBJECT_ID);
    const auto current = [&] { return Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db); };

    inEdit([&] { upgradeProjectProperties(505, db); });
    EXPECT_EQ(current()->networkPrimaryController, 0xFFFFFFFFu);
    EXPECT_EQ(current()->scriptApiLevel, 1);
    EXPECT_EQ(current()->resourceFlags, 2u);
    EXPECT_EQ(current()->canvas.size, QSize(400, 300));

    place(Controller::ARRAY_ID, new Controller, 2);
    place(Controller::ARRAY_ID, new Controller, 5);
    inEdit([&] {
        auto edit = Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db);
        edit->networkPrimaryController = 7;
        edit->scriptApiLevel = 7;
    });
    inEdit([&] { upgradeProjectProperties(304, db); });
    EXPECT_EQ(current()->networkPrimaryController, 2u);
    EXPECT_EQ(current()->scriptApiLevel, 7);
    EXPECT_EQ(current()->resourceFlags, 0x22u);
    EXPECT_EQ(current()->canvas.size, QSize(400, 300));

    inEdit([&] { upgradeProjectProperties(300, db); });
    EXPECT_EQ(current()->networkPrimaryController, 2u);
    EXPECT_EQ(current()->canvas.size, QSize(4000, 3000));
    EXPECT_EQ(current()->canvas.gridSpacing, 250u);
}

TEST_F(UpgradeStepsTest, OldTouchStationsGetRemoteDevices)
{
    const auto station = [](const char *uuid, quint8 modelClass) {
        StationModel model;
        model.modelId = QUuid(QLatin1String(uuid));
        model.modelClass = modelClass;
        return new TouchStation(model);
    };
    const Archive::ObjectId a = place(Station::ARRAY_ID, station("62CDCAC9-4AB5-4735-9FCE-38C456163194", 0));
    place(Station::ARRAY_ID, station("800A3FA3-8032-4A85-BB1B-BEC259606A2F", 100));
    const Archive::ObjectId b = place(Station::ARRAY_ID, station("F841592A-8796-40E8-9B11-23E4B75294DA", 1));
    place(Station::ARRAY_ID, station("00000000-0000-0000-0000-000000000001", 2));
    inEdit([&] { upgradeStationDevices(357, db); });

    std::vector<std::tuple<int, int, quint32, quint32>> devices;
    auto it = Archive::objects<RemoteDevice>(db);
    while (it.next())
        devices.emplace_back(it->key().type, it->key().variant, it->remoteWord(), it->stationId());
    const std::vector<std::tuple<int, int, quint32, quint32>> expected{
        {111, 1, 0, a}, {113, 2, 0, b}, {255, 3, 0, 0xFFFFFFFF}};
    EXPECT_EQ(devices, expected);
}

TEST_F(UpgradeStepsTest, GenericGroupKeysAreRenumbered)
{
    struct Case
    {
        quint16 manufacturer, model;
        quint8 mode, expectedMode;
    };
    const Case cases[] = {{0, 12, 7, 65}, {0, 12, 6, 64}, {0, 17, 5, 65}, {0, 17, 4, 64}, {0, 83, 3, 65},
                          {0, 12, 10, 10}, {3, 12, 7, 7}, {0, 5, 5, 5}};
    std::vector<Archive::ObjectId> ids;
    for (const Case &c : cases) {
        auto *group = new Group;
        group->modelKey = FixtureModelKey(c.manufacturer, c.model, c.mode);
        ids.push_back(place(Group::ARRAY_ID, group));
    }
    inEdit([&] { upgradeGroupModelKeys(272, db); });
    for (size_t i = 0; i < ids.size(); ++i) {
        const FixtureModelKey key = Archive::getObject<Group>(ids[i], db)->modelKey;
        EXPECT_EQ(key.modeId(), cases[i].expectedMode) << i;
        EXPECT_EQ(key.modelId(), cases[i].model) << i;
        EXPECT_EQ(key.manufacturerId(), cases[i].manufacturer) << i;
    }
}

TEST_F(UpgradeStepsTest, OldProjectsGetOneGroupPerDaliFixtureType)
{
    const quint64 groupThree = FixOrGroupKey(Group::GroupMember, 3).value;
    auto *allGroups = new Group;
    allGroups->members = {FixOrGroupKey(Group::GroupMember, 1).value, groupThree};
    place(Group::ARRAY_ID, allGroups, 0);
    place(Group::ARRAY_ID, new Group, 1);
    place(Group::ARRAY_ID, new Group, 3);
    const Archive::ObjectId plain = placeModel(1, QStringLiteral("Downlight"));
    const Archive::ObjectId legacy = placeModel(1, QStringLiteral("Strip"), true);
    const Archive::ObjectId f1 = placeFixture(legacy, 9, 2);
    const Archive::ObjectId f2 = placeFixture(plain, 4, 1);
    const Archive::ObjectId f3 = placeFixture(legacy, 3, 2);
    placeFixture(plain, 5, 255);

    // The driver's walk of the fixtures gives the key map.
    inEdit([&] { upgradeProject(QString(), db, 250, nullptr, nullptr); });

    const auto all = Archive::getObject<Group>(1, db);
    ASSERT_EQ(all->members.size(), 2);
    EXPECT_FALSE(Archive::getObject<Group>(3, db).isValid());
    EXPECT_FALSE(Archive::getObject<Group>(0, db)->containsMember(groupThree));
    const auto groupAt = [&](int i) { return Archive::getObject<Group>(FixOrGroupKey(all->members[i]).id(), db); };
    ASSERT_TRUE(groupAt(0).isValid());
    ASSERT_TRUE(groupAt(1).isValid());
    EXPECT_EQ(groupAt(0)->id.name(), QStringLiteral("All Downlight"));
    EXPECT_EQ(groupAt(0)->members, (QVector<quint64>{FixOrGroupKey(7, quint16(f2), 1).value}));
    EXPECT_EQ(groupAt(1)->id.name(), QStringLiteral("All Strip (Legacy)"));
    EXPECT_EQ(groupAt(1)->id.number(), 0u);
    // Ascending user number: fixture 3 before fixture 9.
    EXPECT_EQ(groupAt(1)->members,
              (QVector<quint64>{FixOrGroupKey(7, quint16(f3), 2).value, FixOrGroupKey(7, quint16(f1), 2).value}));
}

TEST_F(UpgradeStepsTest, GroupZeroLosesTheOldGroupReference)
{
    const quint64 groupThree = FixOrGroupKey(Group::GroupMember, 3).value;
    const auto placeAll = [&] {
        auto *allGroups = new Group;
        allGroups->members = {groupThree};
        place(Group::ARRAY_ID, allGroups, 0);
    };
    placeAll();
    inEdit([&] { upgradeGroups(305, db, {}); });
    EXPECT_FALSE(Archive::getObject<Group>(0, db)->containsMember(groupThree));

    // While group 3 is there, the reference stays.
    inEdit([&] { Archive::editObject<Group>(0, db)->members = {groupThree}; });
    place(Group::ARRAY_ID, new Group, 3);
    inEdit([&] { upgradeGroups(305, db, {}); });
    EXPECT_TRUE(Archive::getObject<Group>(0, db)->containsMember(groupThree));

    // Below 300 a project without group 3 still opens.
    inEdit([&] { Archive::removeObject(Group::ARRAY_ID, Archive::getObject(Group::ARRAY_ID, 3, db), db); });
    place(Group::ARRAY_ID, new Group, 1);
    EXPECT_NO_THROW(inEdit([&] { upgradeGroups(250, db, {}); }));
    EXPECT_FALSE(Archive::getObject<Group>(0, db)->containsMember(groupThree));
}
