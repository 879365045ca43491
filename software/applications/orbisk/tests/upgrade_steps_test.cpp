/*
 * Runs the project upgrade steps one at a time, and in several tests the whole upgrade, against a
 * small in-memory project database and checks which objects change at which project version. A
 * test stores old-looking objects, parks leftover data from old readers in the Legacy tables where
 * a step needs it, runs the step inside an edit transaction and reads the objects back. Version
 * numbers just inside and just outside a step's range are used to show where it stops acting. The
 * last tests feed streams written by Python scripts through the real readers, so parsing, parking
 * and upgrading are checked together, and one compares whole projects with stored text dumps.
 */
#include "orbisk/project/project_upgrade.h"
#include "orbisk/project/upgrade_cleanup.h"
#include "orbisk/project/upgrade_steps.h"

#include "lx_gui/kinet/kinet_power_supply_library.h"

#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/function.h"
#include "lx_objects/group.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/interface/interface_configuration.h"
#include "lx_objects/interface/interface_font.h"
#include "lx_objects/interface/interface_page.h"
#include "lx_objects/interface/interface_page_switcher.h"
#include "lx_objects/interface/interface_theme.h"
#include "lx_objects/interface_manager_state.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/fixture_sampler.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/pixture_container.h"
#include "lx_objects/layout.h"
#include "lx_objects/legacy_output_settings.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/space.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/legacy_tables.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/registrations.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/scene.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/composition.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/timeline_view_state.h"
#include "lx_objects/universe.h"
#include "lx_objects/user_interface_state.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "lx_objects/util/scheduling_event.h"
#include "lx_objects/view_states.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/binary_in_stream.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/text_out_stream.h"

#include <QApplication>
#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "../../../components/lx_objects/tests/stream_writer_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace ProjectUpgrade;

namespace {

// Gives each test its own database and empty Legacy tables. Those tables live outside the
// database, so they are cleared both before and after a test; otherwise an index or patch list
// parked by one test could be picked up by the upgrade of the next. The helpers below assume that
// db is valid, which holds from the constructor to the destructor.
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

    // Stores a new object and returns its id. With INVALID_OBJECT the database picks a free id and
    // writes it back into the id parameter, which is why the parameter is returned after the call;
    // a fixed id is passed when other test data names the object by number. The method opens and
    // commits its own transaction, so the tests call it outside inEdit.
    Archive::ObjectId place(Archive::ArrayId array, Archive::ObjectBase *object,
                            Archive::ObjectId id = Archive::INVALID_OBJECT)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
        return id;
    }
    // Runs a step inside one transaction and commits it afterwards. If the step throws, the commit
    // is skipped and the exception reaches the caller, which is what the EXPECT_NO_THROW checks
    // around this helper rely on.
    void inEdit(const std::function<void()> &step)
    {
        Archive::EditTransaction edit(db);
        step();
        edit.commit();
    }
    // Builds a model whose elements are numbered from 0 and have no parameters. Array 34 is the
    // one that getObject<FixtureModel> reads, so tests that need special models place them there
    // directly.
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
        // The model has to be in the database already, since it is given by id and looked up
        // through db. Tests that want a fixture without a model pass INVALID_OBJECT instead.
        fixture->setFixtureModel(modelId, db);
        fixture->setUserObjectId(UserObjectId(number, QString()));
        fixture->setDaliColourKind(daliType);
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
        // The elements were made before the fixture had its id.
        const QVector<quint32> elements = fixture->elementIds();
        // Gives the elements their owner and position by hand, now that the id is known. For a
        // two-element model placed as fixture 5, both elements get owner 5, with indices 0 and 1.
        // This happens in the transaction that adds the fixture, so no fixture is committed with
        // ownerless elements.
        for (int i = 0; i < elements.size(); ++i)
            Archive::editObject<FixtureElement>(elements[i], db)->setOwner(id, quint16(i));
        edit.commit();
        return id;
    }
    Archive::ObjectPtr<Universe> universe(Archive::ObjectId id)
    {
        return Archive::getObject<Universe>(id, db);
    }

    // Handle of the current database. It is 0 only until the constructor body runs. One test
    // deletes the database and creates another in a loop, so this must be set to the new handle
    // each time for the destructor to delete the right one.
    uint32_t db = 0;
};

// Builds a patch entry: first is the element, third the start address and fourth the number of
// addresses. The default 256 in second is the value the tests expect where nothing else was given.
// The test for parked element patches uses the same helper with a universe id in first, because
// those old records are listed per element and name the universe.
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
    // Leaves out the element id, so a test that cares which of two entries survived has to look at
    // first separately.
    std::vector<std::pair<int, int>> spans;
    for (const PatchRecord &record : universe.patchRecords())
        spans.emplace_back(record.third, record.fourth);
    return spans;
}

using Spans = std::vector<std::pair<int, int>>;

// Array in which these tests place Function objects and look up the ones that the upgrade creates,
// such as 23 for "Warm White".
constexpr Archive::ArrayId UpgradeFunctionArrayForTest = 1;

} // namespace

// Supplies numbered 0 get a number, the others keep theirs. The two cases show that array order
// matters and not just the set of used numbers: after 1, 3 the new numbers are 4 and 5, while
// after 3, 1 they are 2 and 4. In the second case 2 follows the preceding 1, and 3 is skipped
// because it is in use.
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
        // Both cases use the same database, so the supplies of the first must go before the second
        // starts. Left in place, their numbers 1, 3, 4 and 5 would count as used and change the
        // expected result.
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

// An old project stored a supply's type as an index, which the reader parks under the supply's id.
// The step turns it into a type name, port count, protocol and option. It is checked at version
// 100, where the index is used, and at 101, where it is only thrown away.
TEST_F(UpgradeStepsTest, KinetOldModelIndexesBecomeModelData)
{
    KinetPowerSupplyLibrary library{QString()};
    // The rows carry just 1, 1 and false beside the name. The 16 ports and the set option expected
    // for index 9 therefore cannot come from the library: the row decides whether the name is
    // taken, the other values follow from the index.
    for (const char *name : {"PDS-150e", "sPDS-480ca 7.5V", "Data Enabler Pro"})
        library.addType(KinetPowerSupplyType{QLatin1String(name), 1, 1, false});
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
        // Start values that match no expected row: no case expects 7 ports or protocol 9. A field
        // that the step fails to write therefore shows up in the checks below.
        supply->ports = 7;
        supply->protocol = 9;
        supply->protocolOption = true;
        ids.push_back(place(KinetPowerSupply::ARRAY_ID, supply));
        LegacyPowerSupplyNumbers::store(ids.back(), c.index);
    }
    // This supply has no parked index, so the step must pass it by and leave its port count at the
    // initial 0.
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
    // Supply 0 had index 9 in the first run and got 16 ports. Index 0 would give it 1 port, so the
    // unchanged 16 proves that the newly parked index was not applied.
    EXPECT_EQ(Archive::getObject<KinetPowerSupply>(ids[0], db)->ports, 16u);
    EXPECT_TRUE(LegacyPowerSupplyNumbers::takeAll().isEmpty());
}

// Turns the fixture list that an old DALI interface carried into a DALI universe with one-address
// patches. The four cases differ in who owns the universe: nobody (0xFFFFFFFF), the controller
// linked to the interface (id 0), the remote device's controller number 9, which wins over the
// linked controller, or the owner of a universe that is already there.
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
        // A fresh database makes ids start again, so the interface, the controller and the
        // fixtures get the same ids in each case. The old handle is deleted first and db replaced,
        // so the destructor later deletes the last one.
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
        // A universe that already has the interface's key must be reused, not doubled. Its own
        // patch of element 500 at address 40 has to survive beside the two entries added from the
        // list, and the check further down allows one universe only.
        if (c.existing) {
            UniverseKey daliKey;
            daliKey.kind = UniverseKey::Dali;
            daliKey.number = interfaceId;
            auto *existing = new Universe(c.owner, daliKey);
            existing->addPatchRecord(stepsPatch(500, 40, 1));
            place(Universe::ARRAY_ID, existing);
            expected.emplace_back(500, 256, 40, 1);
        }
        // The position in the list is the DALI address. f1 at position 0 gets address 0; the empty
        // entry at position 1 yields no patch but still counts, so f2 gets address 2 and keeps its
        // second value 7. The fixture without a model has no element to patch and 4000 names no
        // fixture, so neither of them yields an entry.
        LegacyDaliLists::record(interfaceId, {{f1, 256}, {0xFFFFFFFF, 0}, {f2, 7}, {bare, 256}, {4000, 256}});
        inEdit([&] { upgradeDaliUniverses(392, db); });

        const auto firstElement = [&](Archive::ObjectId fixture) {
            return Archive::getObject<Fixture>(fixture, db)->elementIds().first();
        };
        expected.emplace_back(firstElement(f1), 256, 0, 1);
        expected.emplace_back(firstElement(f2), 7, 2, 1);
        // The universe hands out its entries ordered by element id. The expected list is built in
        // another order, with element 500 first where it exists, so it is sorted the same way
        // before comparing.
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

// Checks which entry wins an overlap and where the universe ends. Entries are visited by element
// id, not by start address or by the order of adding: element 10 survives both when it starts at 1
// and when it starts at 3 beneath element 20. In the third universe 510 + 4 = 514 exceeds 512, so
// element 1 goes, yet it still claims 510 and 511; elements 2 and 3 both touch 511 and go too,
// which leaves nothing.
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

// A file that holds overlapping patches keeps the first claim of each
// channel, and the user hears once which fixtures lost their patch.
TEST_F(UpgradeStepsTest, FixturesThatLoseAnOverlappingPatchAreNamedOnce)
{
    std::vector<std::pair<QString, QString>> shown;
    // Replaces the message box with a recorder, so that the test does not block on a dialog. The
    // handler stays installed across calls and refers to the local vector, so it has to be reset
    // before that vector goes out of scope.
    setUnsupportedTypesWarning([&](const QString &title, const QString &text) { shown.emplace_back(title, text); });
    const Archive::ObjectId model = placeModel(1);
    const Archive::ObjectId kept = placeFixture(model, 1);
    const Archive::ObjectId covered = placeFixture(model, 2);
    const Archive::ObjectId pastTheEnd = placeFixture(model, 3);
    const Archive::ObjectId clean = placeFixture(model, 4);
    // Only this fixture gets a name. The message can then be checked for both forms: number and
    // name for this one, the word "Fixture" and the number for the unnamed one.
    inEdit([&] { Archive::editObject<Fixture>(covered, db)->setName(QStringLiteral("Wash")); });
    const auto elementOf = [&](Archive::ObjectId fixture) {
        return Archive::getObject<Fixture>(fixture, db)->elementIds().first();
    };
    UniverseKey dmx;
    dmx.kind = UniverseKey::Dmx;
    auto *loaded = new Universe(0, dmx);
    // The kept fixture claims channels 0 to 7. The next one starts at 4 and collides with it, the
    // third would need channels 508 to 515 in a universe of 512, and the last lies free at 100 to
    // 107. So the second and third lose their patch and the message names just these two.
    loaded->addPatchRecord(stepsPatch(elementOf(kept), 0, 8));
    loaded->addPatchRecord(stepsPatch(elementOf(covered), 4, 8));
    loaded->addPatchRecord(stepsPatch(elementOf(pastTheEnd), 508, 8));
    loaded->addPatchRecord(stepsPatch(elementOf(clean), 100, 8));
    const Archive::ObjectId id = place(Universe::ARRAY_ID, loaded);
    inEdit([&] { upgradeUniversePatches(505, db); });
    EXPECT_EQ(stepsSpans(*universe(id)), (Spans{{0, 8}, {100, 8}}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, QStringLiteral("Patches removed"));
    EXPECT_EQ(shown[0].second, QStringLiteral("Some channels of this project were patched to more than one fixture, "
                                              "or beyond the end of their universe. These fixtures lost that patch: "
                                              "2 Wash, Fixture 3"));
    // A clean patch opens without a word.
    inEdit([&] { upgradeUniversePatches(505, db); });
    EXPECT_EQ(shown.size(), 1u);
    setUnsupportedTypesWarning(nullptr);
}

// A DALI universe has 64 addresses. At versions 389 and 400 each patch is cut to width 1 first, so
// both the one at 10 and the one at 62 stay. At 390 and 402 widths are kept, and the patch at 62
// would need addresses 62 to 64, one too many, so it is removed. The affected versions are thus
// not one unbroken range: 390 lies between two that narrow.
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

// Before version 362 a patch was stored with the element and named its universe; the step turns
// that round. The record parked for element 42 with the universe's id in first becomes an entry of
// that universe with 42 in first, while second, start and width (300, 5, 2) are carried over.
TEST_F(UpgradeStepsTest, OldElementPatchesMoveIntoTheirUniverses)
{
    UniverseKey dmx;
    dmx.kind = UniverseKey::Dmx;
    const Archive::ObjectId target = place(Universe::ARRAY_ID, new Universe(0, dmx));
    // Parks the same records for each of the two runs, since the first run empties the table.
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

    // At 362 the parked records are discarded without being moved. The universe still shrinks from
    // two entries to one, because this run loads the overlap left by the first: element 42 holds
    // addresses 5 and 6, and 43 at 6 and 7 collides with it.
    park();
    inEdit([&] { upgradeUniversePatches(362, db); });
    EXPECT_EQ(universe(target)->patchRecords().size(), 1u);
    EXPECT_TRUE(LegacyElementTables::takeRecords().isEmpty());
}

// Checks three repairs in falling version order on one properties object, so each block starts
// from the result of the one before. At 505 the repairs that do not depend on the version run: a
// primary controller that does not exist becomes 0xFFFFFFFF when there are no controllers, and
// script level 0 becomes 1.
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

    // With controllers 2 and 5 present, the missing controller 7 is replaced by 2, the lower of
    // the two ids. Script level 7 shows that a level other than 0 is left as it is.
    place(Controller::ARRAY_ID, new Controller, 2);
    place(Controller::ARRAY_ID, new Controller, 5);
    inEdit([&] {
        auto edit = Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db);
        edit->networkPrimaryController = 7;
        edit->scriptApiLevel = 7;
    });
    // At 304 the flags gain 0x20, so 2 becomes 0x22, but the canvas is not touched yet.
    inEdit([&] { upgradeProjectProperties(304, db); });
    EXPECT_EQ(current()->networkPrimaryController, 2u);
    EXPECT_EQ(current()->scriptApiLevel, 7);
    EXPECT_EQ(current()->resourceFlags, 0x22u);
    EXPECT_EQ(current()->canvas.size, QSize(400, 300));

    // At 300 the canvas is converted as well, by a factor of ten: 400 by 300 becomes 4000 by 3000
    // and grid spacing 25 becomes 250. This scaling is not repeatable, so the version limit is
    // what keeps it from being applied to a project twice.
    inEdit([&] { upgradeProjectProperties(300, db); });
    EXPECT_EQ(current()->networkPrimaryController, 2u);
    EXPECT_EQ(current()->canvas.size, QSize(4000, 3000));
    EXPECT_EQ(current()->canvas.gridSpacing, 250u);
}

// Old projects have touch stations without a remote device record. The step makes a device for a
// station, takes the device type from the model id, and links the two by station id.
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

    // Four stations give three devices: the one with model class 100 sits between a and b, yet
    // nothing appears between their devices. The variant is a running number (1, 2, 3) that has no
    // gap for it. The last device has type 255 and no station link, as the final model id is not
    // one with a type of its own.
    std::vector<std::tuple<int, int, quint32, quint32>> devices;
    auto it = Archive::objects<RemoteDevice>(db);
    while (it.next())
        devices.emplace_back(it->key().type, it->key().variant, it->remoteWord(), it->stationId());
    const std::vector<std::tuple<int, int, quint32, quint32>> expected{
        {111, 1, 0, a}, {113, 2, 0, b}, {255, 3, 0, 0xFFFFFFFF}};
    EXPECT_EQ(devices, expected);
}

// Mode numbers change only for manufacturer 0 and for certain models, each with its own old modes.
// For model 12, mode 6 becomes 64 and 7 becomes 65; for model 17 it is 4 and 5; for model 83, mode
// 3 becomes 65. The last three rows guard the limits: an unlisted mode, another manufacturer and
// another model stay unchanged, and the model and manufacturer parts are never altered.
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

// At version 250 the upgrade builds a group for each fixture type that has DALI fixtures and lists
// them in group 1. Group 3 is removed, together with the reference that group 0 held to it. The
// two models differ in name and in the legacy flag, which is added to the group's name.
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
    // DALI kind 255 means the fixture is not to appear in a type group: it shares the "Downlight"
    // model, yet the check below expects f2 alone in that group.
    placeFixture(plain, 5, 255);

    // The driver's walk of the fixtures gives the key map.
    inEdit([&] { upgradeProject(QString(), db, 250, nullptr, nullptr); });

    const auto all = Archive::getObject<Group>(1, db);
    ASSERT_EQ(all->members.size(), 2);
    EXPECT_FALSE(Archive::getObject<Group>(3, db).isValid());
    EXPECT_FALSE(Archive::getObject<Group>(0, db)->containsMember(groupThree));
    // Group 1 holds keys, not ids, so each member has to be unpacked before the group can be
    // looked up. The lambda reads the list through the handle taken above, and is used only after
    // the member count has been asserted.
    const auto groupAt = [&](int i) { return Archive::getObject<Group>(FixOrGroupKey(all->members[i]).id(), db); };
    ASSERT_TRUE(groupAt(0).isValid());
    ASSERT_TRUE(groupAt(1).isValid());
    EXPECT_EQ(groupAt(0)->id.name(), QStringLiteral("All Downlight"));
    // A fixture's member key has kind 7, the fixture id and its DALI kind, so f2 with kind 1 is
    // stored as (7, f2, 1). A later step depends on that third part being current.
    EXPECT_EQ(groupAt(0)->members, (QVector<quint64>{FixOrGroupKey(7, quint16(f2), 1).value}));
    EXPECT_EQ(groupAt(1)->id.name(), QStringLiteral("All Strip (Legacy)"));
    EXPECT_EQ(groupAt(1)->id.number(), 0u);
    // Ascending user number: fixture 3 before fixture 9.
    EXPECT_EQ(groupAt(1)->members,
              (QVector<quint64>{FixOrGroupKey(7, quint16(f3), 2).value, FixOrGroupKey(7, quint16(f1), 2).value}));
}

// Runs the group step alone, with an empty key map. Group 0 must drop its reference to group 3
// when that group is missing, and must keep it when the group exists; both are checked at 305.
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
    // Group 1 is needed for this part, since below version 300 the type groups are listed in it.
    // There are no fixtures here, so what remains to check is that the step copes with the absent
    // group 3.
    place(Group::ARRAY_ID, new Group, 1);
    EXPECT_NO_THROW(inEdit([&] { upgradeGroups(250, db, {}); }));
    EXPECT_FALSE(Archive::getObject<Group>(0, db)->containsMember(groupThree));
}

namespace {

// Builds a model element with one parameter per listed function, at offsets 0, 1, 2 and so on in
// list order. For {0, 5, 6} with firstVirtual, function 0 gets offset 0 and is virtual, 5 gets
// offset 1 and 6 gets offset 2. The patch point starts at four channels so that a test can see the
// upgrade change it to one.
FixtureModelElement stepsElement(std::initializer_list<quint32> functions, quint16 flags = 0, bool firstVirtual = false)
{
    FixtureModelElement element;
    element.flags = flags;
    quint16 offset = 0;
    for (quint32 function : functions) {
        Parameter parameter;
        parameter.type = Parameter::Ltp8;
        parameter.offset = offset++;
        element.parameters.insert(function, parameter);
    }
    if (firstVirtual && !element.parameters.isEmpty())
        element.parameters.first().isVirtual = true;
    PatchPointData point;
    point.channelCount = 4;
    element.patchPoints.append(point);
    return element;
}

} // namespace

// Old files kept a full model inside each fixture; the readers park the headers, group names and
// element data by fixture or element id. The step builds shared models from these, one per model
// key, and points the fixtures to them.
TEST_F(UpgradeStepsTest, EmbeddedModelsBecomeSharedModels)
{
    // Old fixtures with their element objects; the models they were made
    // from here stand in for what the old files kept inside each fixture.
    const Archive::ObjectId scaffold = placeModel(2);
    const Archive::ObjectId f1 = placeFixture(scaffold, 1);
    const Archive::ObjectId f2 = placeFixture(scaffold, 2);
    const Archive::ObjectId f3 = placeFixture(scaffold, 3);
    const auto elementsOf = [&](Archive::ObjectId f) { return Archive::getObject<Fixture>(f, db)->elementIds(); };
    FixtureModelSpec shared;
    shared.key = FixtureModelKey(5, 6, 7);
    shared.name = QStringLiteral("Wash");
    FixtureModelSpec other = shared;
    other.key = FixtureModelKey(5, 6, 8);
    other.name = QStringLiteral("Spot");
    for (Archive::ObjectId f : {f1, f2})
        LegacyFixtureTables::storeHeader(f, shared);
    // The third fixture's key differs from the other two in its last part alone (8 in place of 7),
    // and that must be enough to give it a model of its own.
    LegacyFixtureTables::storeHeader(f3, other);
    LegacyFixtureTables::storeNames(f1, {{1, QStringLiteral("Main")}});
    LegacyElementTables::storeModelElement(elementsOf(f1)[0], stepsElement({1}));
    LegacyElementTables::storeModelElement(elementsOf(f1)[1], stepsElement({2, 3}));
    LegacyElementTables::storeModelElement(elementsOf(f3)[0], stepsElement({4}));

    inEdit([&] { upgradeFixtureModels(61, db); });

    const auto fixture = [&](Archive::ObjectId f) { return Archive::getObject<Fixture>(f, db); };
    const quint32 washId = fixture(f1)->fixtureModelId();
    // The scaffold model only served to create the element objects. A fixture still pointing to it
    // would mean that the parked data was not used.
    EXPECT_NE(washId, scaffold);
    EXPECT_EQ(fixture(f2)->fixtureModelId(), washId);
    EXPECT_NE(fixture(f3)->fixtureModelId(), washId);
    const auto wash = Archive::getObject<FixtureModel>(washId, db);
    ASSERT_TRUE(wash.isValid());
    EXPECT_EQ(wash->spec.name, QStringLiteral("Wash"));
    EXPECT_EQ(wash->spec.key, shared.key);
    ASSERT_EQ(wash->elements.size(), 2);
    EXPECT_TRUE(wash->elements[1].hasFunction(3));
    EXPECT_EQ(wash->elements[1].index, 1);
    EXPECT_EQ(wash->patchGroupNames.value(1), QStringLiteral("Main"));
    // The second fixture's elements take their indices from the shared model.
    for (Archive::ObjectId f : {f1, f2}) {
        const QVector<quint32> ids = elementsOf(f);
        for (int j = 0; j < ids.size(); ++j)
            EXPECT_EQ(Archive::getObject<FixtureElement>(ids[j], db)->elementIndex(), j);
    }
    // Nothing was parked for the second element of this fixture. The model must still have two
    // elements, the second one without parameters, so that element indices keep matching those of
    // the fixture.
    const auto spot = Archive::getObject<FixtureModel>(fixture(f3)->fixtureModelId(), db);
    ASSERT_EQ(spot->elements.size(), 2);
    EXPECT_TRUE(spot->elements[0].hasFunction(4));
    EXPECT_TRUE(spot->elements[1].parameters.isEmpty());
    EXPECT_TRUE(LegacyFixtureTables::takeAll().isEmpty());
    EXPECT_TRUE(LegacyElementTables::takeModelElements().isEmpty());
}

// Covers two changes to models from old projects. A DALI model gets its elements flagged, narrowed
// to one channel and all parameters moved to offset 0. In a model with a hue table, the parameter
// of that table's function is marked as linked, provided that the element's first function is
// virtual.
TEST_F(UpgradeStepsTest, ModelsAreNormalisedUpToTheirVersion)
{
    auto *dali = new FixtureModel;
    dali->spec.modelClass = FixtureModel::Dali;
    dali->elements = {stepsElement({0, 1}, 0, true)};
    const Archive::ObjectId daliId = place(34, dali);
    auto *hue = new FixtureModel;
    hue->elements = {stepsElement({0, 5, 6}, 0, true), stepsElement({5})};
    HueTable table;
    table.functionId = 5;
    hue->hueTables.append(table);
    const Archive::ObjectId hueId = place(34, hue);
    const Archive::ObjectId plainId = place(34, new FixtureModel);

    // Version 435 is past the DALI change, so the flag must still be missing after this run. It
    // goes first because the later run alters the same objects.
    inEdit([&] { upgradeFixtureModels(435, db); });
    EXPECT_FALSE(Archive::getObject<FixtureModel>(daliId, db)->elements[0].hasFlag(FixtureModelElement::Dali));

    {
        // Written out instead of using inEdit because the list of pending edits has to be read
        // before the commit. It shows which objects the step opened for editing, not merely which
        // ones ended up different.
        Archive::EditTransaction edit(db);
        upgradeFixtureModels(299, db);
        const Archive::PendingEdits *pending = Archive::Database::find(db).pendingEdits();
        ASSERT_NE(pending, nullptr);
        // A model that needs neither change is not entered in the transaction.
        EXPECT_EQ(pending->count({34, plainId}), 0u);
        edit.commit();
    }
    // In this element function 1 started at offset 1 and the patch point with four channels. Both
    // numbers change, so the checks cannot pass on untouched data.
    const FixtureModelElement &d = Archive::getObject<FixtureModel>(daliId, db)->elements[0];
    EXPECT_TRUE(d.hasFlag(FixtureModelElement::Dali));
    EXPECT_EQ(d.patchPoints[0].channelCount, 1);
    EXPECT_EQ(d.parameters[1].offset, 0);
    EXPECT_EQ(d.parameters[0].offset, 0);
    const auto h = Archive::getObject<FixtureModel>(hueId, db);
    // Function 5 is named by the hue table and is linked; 6 is not in the table, and 0 is the
    // virtual one itself, so both stay unlinked.
    EXPECT_TRUE(h->elements[0].parameters[5].linked);
    EXPECT_FALSE(h->elements[0].parameters[6].linked);
    EXPECT_FALSE(h->elements[0].parameters[0].linked);
    // The record whose first function is not a virtual intensity is left.
    EXPECT_FALSE(h->elements[1].parameters[5].linked);
}

// The reader marks old fixtures that were DALI, and the step gives only the marked ones the colour
// kind of their model. Two runs at the same version, without and with marks, show that the mark
// decides and not the version alone.
TEST_F(UpgradeStepsTest, FlaggedDaliFixturesTakeTheirModelsType)
{
    auto *dali = new FixtureModel;
    dali->spec.modelClass = FixtureModel::Dali;
    dali->elements = {stepsElement({1})};
    const Archive::ObjectId daliModel = place(34, dali);
    const Archive::ObjectId flagged = placeFixture(daliModel, 1, 255);
    const Archive::ObjectId unflagged = placeFixture(daliModel, 2, 255);
    const Archive::ObjectId orphan = placeFixture(daliModel, 3, 17);
    inEdit([&] {
        auto f = Archive::editObject<Fixture>(orphan, db);
        // Points the fixture to a model that does not exist. It is marked below as well, and must
        // keep its 17, since there is no model to take a kind from.
        f->setFixtureModelId(900);
    });
    inEdit([&] { upgradeDaliTypes(379, db); });
    EXPECT_EQ(Archive::getObject<Fixture>(flagged, db)->daliColourKind(), 255);

    LegacyFixtureTables::markDali(flagged);
    LegacyFixtureTables::markDali(orphan);
    inEdit([&] { upgradeDaliTypes(379, db); });
    const quint8 expected = Archive::getObject<FixtureModel>(daliModel, db)->daliColourKind();
    // Without this the test could prove nothing: 255 is also the starting value, so a model that
    // answered 255 would make the next check pass even if the step did nothing.
    ASSERT_NE(expected, 255);
    EXPECT_EQ(Archive::getObject<Fixture>(flagged, db)->daliColourKind(), expected);
    EXPECT_EQ(Archive::getObject<Fixture>(unflagged, db)->daliColourKind(), 255);
    EXPECT_EQ(Archive::getObject<Fixture>(orphan, db)->daliColourKind(), 17);
    EXPECT_EQ(LegacyFixtureTables::takeDaliSet().count(), 0u);
}

// Projects up to version 35 with certain colour functions produce a warning and receive the
// function objects they lack. The recorder stands in for the message box, and the function objects
// are looked up by id afterwards.
TEST_F(UpgradeStepsTest, ChangedFixtureTypesAreReportedAndGetTheirFunctions)
{
    std::vector<std::pair<QString, QString>> shown;
    setUnsupportedTypesWarning([&](const QString &title, const QString &text) { shown.emplace_back(title, text); });
    // White first decides, although a later record is hue-saturation-brightness.
    auto *white = new FixtureModel;
    white->elements = {stepsElement({1}), stepsElement({23, 24}),
                       stepsElement({25, 26}, FixtureModelElement::HueSaturationBrightness)};
    const Archive::ObjectId whiteModel = place(34, white);
    placeFixture(whiteModel);
    // Function 24 exists under the user's own name before the step runs. It must keep that name,
    // which shows that missing functions are added and existing ones left alone.
    place(UpgradeFunctionArrayForTest, new Function(QStringLiteral("Mine"), 1), 24);

    inEdit([&] { upgradeProject(QString(), db, 36, nullptr, nullptr); });
    EXPECT_TRUE(shown.empty());

    // The same project was opened at 36 just before without a message, so 35 is the last version
    // that warns. For this model the second element, with functions 23 and 24, settles the matter,
    // so 23 is created and the hue set starting at 25 is not.
    inEdit([&] { upgradeFixtureTypes(35, db); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, QStringLiteral("Unsupported fixture types"));
    EXPECT_EQ(shown[0].second, QStringLiteral("This project contains fixture types that have changed during beta "
                                              "testing and may now not work correctly.\nPlease contact support if "
                                              "you need to continue using this project."));
    const auto function = [&](Archive::ObjectId id) {
        return Archive::ObjectPtr<Function>(Archive::getObject(UpgradeFunctionArrayForTest, id, db));
    };
    ASSERT_TRUE(function(23).isValid());
    EXPECT_EQ(function(23)->name(), QStringLiteral("Warm White"));
    EXPECT_EQ(function(23)->categories(), 128);
    EXPECT_EQ(function(24)->name(), QStringLiteral("Mine"));
    EXPECT_FALSE(function(25).isValid());

    // Now a model with the hue, saturation and brightness flag is added. Its element lists only
    // function 26, yet the whole set 25, 26 and 27 has to be created. The message count rises to 2
    // because each run over such a project warns again.
    auto *hsb = new FixtureModel;
    hsb->elements = {stepsElement({26}, FixtureModelElement::HueSaturationBrightness)};
    placeFixture(place(34, hsb));
    inEdit([&] { upgradeFixtureTypes(35, db); });
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(function(25)->name(), QStringLiteral("Hue"));
    EXPECT_EQ(function(26)->name(), QStringLiteral("Saturation"));
    EXPECT_EQ(function(27)->name(), QStringLiteral("Brightness"));
    setUnsupportedTypesWarning(nullptr);
}

// A target key stores a fixture's DALI kind, which may be out of date. The step rewrites keys of
// kind 7 from the fixtures as they are now: (7, 5, 0) becomes (7, 5, 2), and for fixture 6, which
// does not exist, the kind becomes 255. Keys of other kinds are copied unchanged and keep their
// place in the list.
TEST_F(UpgradeStepsTest, DaliTargetKeysTakeTheFixturesCurrentType)
{
    const Archive::ObjectId model = placeModel(1);
    placeFixture(model, 1, 255, 5);
    inEdit([&] { Archive::editObject<Fixture>(5, db)->setDaliColourKind(2); });
    const quint64 stale = FixOrGroupKey(7, 5, 0).value;
    const quint64 gone = FixOrGroupKey(7, 6, 0).value;
    const quint64 other = FixOrGroupKey(1, 9).value;
    auto *group = new Group;
    group->members = {other, stale, gone};
    const Archive::ObjectId groupId = place(Group::ARRAY_ID, group);
    auto *current = new Group;
    current->members = {other};
    const Archive::ObjectId currentId = place(Group::ARRAY_ID, current);

    // Makes a timeline with one element from 0 to 1000 that carries the given targets. The length
    // is set first so that the element lies within the timeline. The change set is required by the
    // call, but its content is not used here.
    const auto placeTimeline = [&](std::set<FixOrGroupKey> targets) {
        auto *timeline = new Timeline;
        timeline->setLength(10000);
        TimelineEl content;
        content.targets = std::move(targets);
        TimelineChangeSet changes;
        timeline->createElement(content, 0, 1000, 0, 0, -1, -1, changes);
        return place(Timeline::ARRAY_ID, timeline);
    };
    const Archive::ObjectId timelineId = placeTimeline({FixOrGroupKey(stale)});
    const Archive::ObjectId layered = placeTimeline({FixOrGroupKey(13, 3, 4)});

    // The first run passes no change map. Groups are rewritten all the same, but the timelines may
    // not be opened for editing. compositionTarget is an output and is expected to be true even
    // so; one of the two timelines has a target of kind 13. The transaction is explicit so that
    // the pending edits can be read before the commit.
    bool compositionTarget = false;
    Archive::EditTransaction edit(db);
    upgradeTargetKeys(149, db, nullptr, compositionTarget);
    const Archive::PendingEdits *pending = Archive::Database::find(db).pendingEdits();
    EXPECT_EQ(pending->count({Group::ARRAY_ID, currentId}), 0u);
    // Without a change map the timelines keep their stored keys.
    EXPECT_EQ(pending->count({Timeline::ARRAY_ID, timelineId}), 0u);
    edit.commit();
    EXPECT_TRUE(compositionTarget);
    EXPECT_EQ(Archive::getObject<Group>(groupId, db)->members,
              (QVector<quint64>{other, FixOrGroupKey(7, 5, 2).value, FixOrGroupKey(7, 6, 255).value}));

    // With a map the stale timeline is rewritten too and entered under its id. The timeline whose
    // target is of kind 13 needs no new key, so it must not appear in the map.
    TimelineChangeMap changes;
    compositionTarget = false;
    inEdit([&] { upgradeTargetKeys(149, db, &changes, compositionTarget); });
    const auto timeline = Archive::getObject<Timeline>(timelineId, db);
    const quint32 element = quint32(timeline->elementIds().find_first());
    EXPECT_EQ(timeline->elementContent(element).targets, (std::set<FixOrGroupKey>{FixOrGroupKey(7, 5, 2)}));
    EXPECT_EQ(changes.count(timelineId), 1u);
    EXPECT_EQ(changes.count(layered), 0u);

    // Reset before the call, so that the false below is the state the step left and not a leftover
    // true. At version 200 the same timelines no longer set it.
    compositionTarget = false;
    inEdit([&] { upgradeTargetKeys(200, db, nullptr, compositionTarget); });
    EXPECT_FALSE(compositionTarget);
}

// Upgrades the two parts of a static scene. Channel entries whose function has a hue table in the
// fixture's model are marked, and entries of elements that no longer exist are dropped. DALI
// levels that old files stored per fixture are moved to the fixture's first element.
TEST_F(UpgradeStepsTest, StaticScenesMarkHueEntriesAndDropMissingElements)
{
    auto *hueModel = new FixtureModel;
    hueModel->elements = {stepsElement({0, 5}), stepsElement({0, 5})};
    HueTable table;
    table.functionId = 5;
    hueModel->hueTables.append(table);
    const Archive::ObjectId hueFixture = placeFixture(place(34, hueModel));
    const Archive::ObjectId plainFixture = placeFixture(placeModel(1));
    place(UpgradeFunctionArrayForTest, new Function(QStringLiteral("Hue"), 128), 5);
    place(UpgradeFunctionArrayForTest, new Function(QStringLiteral("Intensity"), 1), 0);
    const auto elements = [&](Archive::ObjectId f) { return Archive::getObject<Fixture>(f, db)->elementIds(); };
    // Builds one scene entry. The type defaults to 0, and one entry below sets 1 to show that such
    // an entry is not marked although its function and element would qualify.
    const auto entry = [](quint32 element, quint8 function, quint8 type = 0) {
        Lkel e;
        e.setFixelId(quint16(element));
        e.setChannel(function);
        e.setType(type);
        return e;
    };
    const QVector<quint32> hue = elements(hueFixture);
    const quint32 plain = elements(plainFixture)[0];
    auto *scene = new StaticScene;
    // Five entries, of which four remain. The first qualifies and gets 0x10; the second uses
    // function 0, which has no hue table; the third names element 3000, which does not exist, and
    // is removed; the fourth is of type 1; the fifth belongs to a model without a hue table. The
    // last three survivors keep low bits 0.
    scene->look.elements() = {entry(hue[0], 5), entry(hue[0], 0), entry(3000, 5), entry(hue[1], 5, 1), entry(plain, 5)};
    const Archive::ObjectId sceneId = place(StaticScene::ARRAY_ID, scene);
    auto *current = new StaticScene;
    // None of these entries needs a mark or has to go: one belongs to the plain model, the other
    // uses function 0. The step must therefore not open this scene for editing at all.
    current->look.elements() = {entry(plain, 5), entry(hue[1], 0)};
    const Archive::ObjectId currentId = place(StaticScene::ARRAY_ID, current);

    // Parked per-fixture DALI data: only fixtures of the DALI set are kept,
    // keyed by their first element.
    DaliEl levels;
    levels.setLevel(0, 128);
    auto *daliScene = new StaticScene;
    DaliEl old;
    // An entry already in the scene, under an element that is not among the parked data. It has to
    // be gone afterwards, which shows that the converted levels replace the old set instead of
    // being added to it.
    daliScene->look.setDaliElement(777, old);
    const Archive::ObjectId daliSceneId = place(StaticScene::ARRAY_ID, daliScene);
    LegacyStaticSceneDali::store(daliSceneId, {{hueFixture, levels}, {plainFixture, levels}});
    bitvector daliFixtures(100);
    // The second argument is not the value of the bit: hueFixture counts as a member of the set
    // after this call, and its levels are the ones that are kept. The plain fixture is left out on
    // purpose, so its parked levels are dropped.
    daliFixtures.setBit(hueFixture, false);

    {
        Archive::EditTransaction edit(db);
        upgradeStaticScenes(261, db, daliFixtures);
        const Archive::PendingEdits *pending = Archive::Database::find(db).pendingEdits();
        EXPECT_EQ(pending->count({StaticScene::ARRAY_ID, currentId}), 0u);
        edit.commit();
    }
    const QVector<Lkel> &result = Archive::getObject<StaticScene>(sceneId, db)->look.elements();
    ASSERT_EQ(result.size(), 4);
    EXPECT_EQ(result[0].lowBits(), 0x10);
    EXPECT_EQ(result[1].lowBits(), 0);
    EXPECT_EQ(result[2].lowBits(), 0);
    EXPECT_EQ(result[2].fixelId(), hue[1]);
    EXPECT_EQ(result[3].lowBits(), 0);
    // Taken as a copy of the map, with the key being the element id. One entry is left: the hue
    // fixture's first element with the level parked for the fixture.
    const std::map<quint32, DaliEl> byElement = Archive::getObject<StaticScene>(daliSceneId, db)->look.daliElements();
    ASSERT_EQ(byElement.size(), 1u);
    EXPECT_EQ(byElement.begin()->first, hue[0]);
    EXPECT_EQ(byElement.begin()->second, levels);
    EXPECT_TRUE(LegacyStaticSceneDali::takeAll().isEmpty());
}

// Three kinds of tag set are repaired in one pass. An opening times set gets a new "Open" tag that
// carries the scheduled events, an occupancy set loses its schedule flag in older projects, and a
// hardware input set is deleted with its tags. Scenes must not keep references to deleted tags.
TEST_F(UpgradeStepsTest, TagSetsAreRepairedByKind)
{
    const auto placeTag = [&](const QString &name) {
        auto *tag = new Tag;
        tag->id = UserObjectId(1, name);
        return place(Tag::ARRAY_ID, tag);
    };
    auto *opening = new OpeningTimesTagSet;
    const Archive::ObjectId closed = placeTag(QStringLiteral("Closed"));
    const Archive::ObjectId oldOpen = placeTag(QStringLiteral("Open"));
    opening->tagIds = {closed, oldOpen};
    OpenPeriod p1, p2;
    // The event ids are deliberately not in ascending order, so that the check on the new tag
    // proves that they follow the order of the periods: 31, then 17.
    p1.scheduledEventId = 31;
    p2.scheduledEventId = 17;
    opening->openPeriods = {p1, p2};
    const Archive::ObjectId openingId = place(TagSet::ARRAY_ID, opening);
    const Archive::ObjectId occupancyId = place(TagSet::ARRAY_ID, new OccupancyTagSet);
    inEdit([&] { Archive::editObject<TagSet>(occupancyId, db)->allowScheduleEdits = true; });
    // This set goes away as a whole. Its tag is also set on the scene below, next to the "Closed"
    // tag; the first must disappear from the scene and the second stay.
    auto *hardware = new HardwareInputTagSet;
    const Archive::ObjectId inputTag = placeTag(QStringLiteral("Pressed"));
    hardware->tagIds = {inputTag};
    const Archive::ObjectId hardwareId = place(TagSet::ARRAY_ID, hardware);
    auto *scene = new Scene;
    scene->setTag(qint32(inputTag), true);
    scene->setTag(qint32(closed), true);
    const Archive::ObjectId sceneId = place(Scene::ARRAY_ID, scene);

    inEdit([&] { upgradeTagSets(382, db); });
    const auto set = Archive::getObject<OpeningTimesTagSet>(openingId, db);
    ASSERT_EQ(set->tagIds.size(), 2u);
    EXPECT_EQ(set->tagIds[0], closed);
    EXPECT_FALSE(Archive::getObject<Tag>(oldOpen, db).isValid());
    // The old tag is not edited but replaced: its object is gone and position 1 of the list names
    // a new object of another type. The name stays "Open", while the number is 2, although
    // placeTag gave the old tag number 1.
    const auto open = Archive::getObject<ComplexScheduleTag>(set->tagIds[1], db);
    ASSERT_TRUE(open.isValid());
    EXPECT_EQ(open->id.name(), QStringLiteral("Open"));
    EXPECT_EQ(open->id.number(), 2u);
    EXPECT_EQ(open->scheduledEventIds, (std::vector<quint32>{31, 17}));
    EXPECT_TRUE(Archive::getObject<TagSet>(occupancyId, db)->allowScheduleEdits);
    EXPECT_FALSE(Archive::getObject<TagSet>(hardwareId, db).isValid());
    EXPECT_FALSE(Archive::getObject<Tag>(inputTag, db).isValid());
    EXPECT_FALSE(Archive::getObject<Scene>(sceneId, db)->hasTag(qint32(inputTag)));
    EXPECT_TRUE(Archive::getObject<Scene>(sceneId, db)->hasTag(qint32(closed)));

    // The flag was still set after the run at 382, and is cleared at 357. So this part of the step
    // has a lower version limit than the conversion of the opening times.
    inEdit([&] { upgradeTagSets(357, db); });
    EXPECT_FALSE(Archive::getObject<TagSet>(occupancyId, db)->allowScheduleEdits);

    // Current projects keep their opening times and flags.
    inEdit([&] { Archive::editObject<TagSet>(occupancyId, db)->allowScheduleEdits = true; });
    const std::vector<quint32> before = Archive::getObject<OpeningTimesTagSet>(openingId, db)->tagIds;
    inEdit([&] { upgradeTagSets(505, db); });
    EXPECT_EQ(Archive::getObject<OpeningTimesTagSet>(openingId, db)->tagIds, before);
    EXPECT_TRUE(Archive::getObject<TagSet>(occupancyId, db)->allowScheduleEdits);
}

// A rhythm tag with a time needs a scheduling event, and the step makes it even at version 505, so
// this part does not depend on the project being old. The opening times set beside it must not get
// events, hence the expected count of one.
TEST_F(UpgradeStepsTest, ScheduledTagSetsGetTheirEventsOnEveryOpen)
{
    auto *rhythmTag = new AstroOrActualTimeTag;
    rhythmTag->setActualTime(QTime(7, 0));
    const Archive::ObjectId morning = place(Tag::ARRAY_ID, rhythmTag);
    auto *rhythm = new TwentyFourHourRhythmTagSet;
    rhythm->tagIds = {morning};
    place(TagSet::ARRAY_ID, rhythm);
    // Opening times are built by their editor, not by the open.
    const Archive::ObjectId open = place(Tag::ARRAY_ID, new ComplexScheduleTag);
    auto *opening = new OpeningTimesTagSet;
    opening->tagIds = {place(Tag::ARRAY_ID, new Tag), open};
    opening->addOpenPeriod(1, QTime(9, 0), 1, QTime(17, 0));
    place(TagSet::ARRAY_ID, opening);

    inEdit([&] { upgradeTagSets(505, db); });
    ASSERT_EQ(Archive::arrayObjectCount(Lumek::SchedulingEvent::ARRAY_ID, db), 1u);
    const auto tag = Archive::getObject<Tag>(morning, db);
    // The step writes the id of the new event back into the tag, which is how the event is found
    // here. The cast is to a reference, so a tag of another type would end the test with an
    // exception instead of yielding a null pointer.
    const quint32 eventId = dynamic_cast<const AstroOrActualTimeTag &>(*tag).scheduledEventId;
    const auto event = Archive::getObject<Lumek::SchedulingEvent>(eventId, db);
    ASSERT_TRUE(event.isValid());
    EXPECT_EQ(event->extent.getStartTime(), QTime(7, 0));
    // The only time in the rhythm is 7:00, and the event made for it ends on the following day, 2
    // January 2000, in a schedule that is not tied to a real date.
    EXPECT_EQ(event->extent.getEndDate(), QDate(2000, 1, 2));

    // A second open finds the schedule in place.
    inEdit([&] { upgradeTagSets(505, db); });
    EXPECT_EQ(Archive::arrayObjectCount(Lumek::SchedulingEvent::ARRAY_ID, db), 1u);
}

// Two unrelated repairs to scenes. Tags that belong to an emergency set are taken off scenes at
// version 400 and below, while other tags remain. Timelines used by timeline scenes have one
// option bit replaced.
TEST_F(UpgradeStepsTest, ScenesLoseEmergencyDefaultsAndTimelineScenesGetTheirFlags)
{
    auto *emergency = new EmergencyTagSet;
    const Archive::ObjectId alarm = place(Tag::ARRAY_ID, new Tag);
    emergency->tagIds = {alarm};
    place(TagSet::ARRAY_ID, emergency);
    const Archive::ObjectId plainTag = place(Tag::ARRAY_ID, new Tag);
    struct Case
    {
        quint32 flags, expected;
    };
    std::vector<std::pair<Archive::ObjectId, quint32>> timelines;
    // In each row bit 0x2 is cleared and bit 0x20 is set, with the other bits kept. 0x2 becomes
    // 0x20; 0x23 already has 0x20 and only loses 0x2, giving 0x21; 0x40 just gains the bit and
    // becomes 0x60.
    for (const Case &c : {Case{0x2, 0x20}, Case{0x23, 0x21}, Case{0x40, 0x60}}) {
        auto *timeline = new Timeline;
        timeline->options().optionFlags = c.flags;
        const Archive::ObjectId id = place(Timeline::ARRAY_ID, timeline);
        auto *scene = new Scene;
        scene->type = Scene::TimelineScene;
        scene->contentId = id;
        place(Scene::ARRAY_ID, scene);
        timelines.emplace_back(id, c.expected);
    }
    auto *tagged = new Scene;
    tagged->type = Scene::Static;
    tagged->setTag(qint32(alarm), true);
    tagged->setTag(qint32(plainTag), true);
    const Archive::ObjectId taggedId = place(Scene::ARRAY_ID, tagged);

    // Version 401 is run first and must leave the emergency tag in place, so that the removal at
    // 400 can be seen on the same scene. The option flags are compared only at the end; applying
    // the bit change a second time would give the same values.
    inEdit([&] { upgradeSceneTags(401, db); });
    EXPECT_TRUE(Archive::getObject<Scene>(taggedId, db)->hasTag(qint32(alarm)));
    inEdit([&] { upgradeSceneTags(400, db); });
    EXPECT_FALSE(Archive::getObject<Scene>(taggedId, db)->hasTag(qint32(alarm)));
    EXPECT_TRUE(Archive::getObject<Scene>(taggedId, db)->hasTag(qint32(plainTag)));
    for (const auto &t : timelines)
        EXPECT_EQ(Archive::getObject<Timeline>(t.first, db)->options().optionFlags, t.second);
}

// An event that ends at an astronomical time has no end date in old projects. The step works out
// the time for the project's location and picks the day after the start when the event begins
// later than that: with sunset near 18:00, a start at 20:00 ends the next day and a start at 12:00
// the same day.
TEST_F(UpgradeStepsTest, AstronomicalEndsGetTheirEndDate)
{
    // On the equator at the prime meridian, in UTC, the sun sets near 18:00.
    auto *properties = new ProjectProperties;
    properties->location.latitude.hemisphere = 0;
    properties->location.latitude.degrees = 0;
    properties->location.longitude.hemisphere = 0;
    properties->location.longitude.degrees = 0;
    properties->location.utcOffsetMinutes = 0;
    place(0, properties, ProjectProperties::OBJECT_ID);
    // The calculator is checked on its own first. If it were off by hours, the end dates further
    // down would be wrong for a reason that has nothing to do with the step. The allowed
    // difference is 20 minutes either way.
    AstronomicalEventCalculator sun;
    sun.setLocation(properties->location);
    const QDate day(2027, 3, 1);
    const QDateTime sunset = sun.sunset(QDateTime(day, QTime(12, 0), Qt::UTC));
    ASSERT_TRUE(sunset.isValid());
    EXPECT_NEAR(QDateTime(day, QTime(18, 0), Qt::UTC).secsTo(sunset), 0, 20 * 60);

    // Fills in duration and end time for every event, whatever its end type. If the step used
    // these in place of the sunset, the 20:00 event would end on the same day, at 20:10 or 23:00,
    // and the check would fail.
    const auto placeEvent = [&](const QTime &start, Scheduling::EventEndType endType) {
        auto *event = new Lumek::SchedulingEvent;
        event->extent.startDate = day;
        event->extent.startTime = start;
        event->extent.endType = endType;
        event->extent.endAstro.kind = Scheduling::AstroType::Sunset;
        event->extent.duration = 600;
        event->extent.endTime = QTime(23, 0);
        return place(Lumek::SchedulingEvent::ARRAY_ID, event);
    };
    const Archive::ObjectId evening = placeEvent(QTime(20, 0), Scheduling::EventEndType::Astronomical);
    const Archive::ObjectId noon = placeEvent(QTime(12, 0), Scheduling::EventEndType::Astronomical);
    const Archive::ObjectId timed = placeEvent(QTime(20, 0), Scheduling::EventEndType::Duration);
    const Archive::ObjectId open = placeEvent(QTime(20, 0), Scheduling::EventEndType::None);

    // The transaction is explicit so that the pending edits can be read. Events that end by
    // duration, or not at all, must not be opened for editing.
    Archive::EditTransaction edit(db);
    upgradeScheduleEndDates(367, db);
    const Archive::PendingEdits *pending = Archive::Database::find(db).pendingEdits();
    EXPECT_EQ(pending->count({Lumek::SchedulingEvent::ARRAY_ID, timed}), 0u);
    EXPECT_EQ(pending->count({Lumek::SchedulingEvent::ARRAY_ID, open}), 0u);
    edit.commit();
    EXPECT_EQ(Archive::getObject<Lumek::SchedulingEvent>(evening, db)->extent.getEndDate(), day.addDays(1));
    EXPECT_EQ(Archive::getObject<Lumek::SchedulingEvent>(noon, db)->extent.getEndDate(), day);
}

namespace {

// Makes an encoded PNG of one colour with the given size. The content does not matter to the
// tests, only the pixel size and the exact bytes, which are compared later to see whether an image
// was re-encoded.
QByteArray stepsPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Wraps the bytes in a new shared image record. The bytes need not be a valid image; the theme
// test uses that to store one that cannot be decoded.
SharedImageData stepsImage(const QByteArray &bytes)
{
    SharedImageData image;
    image.image->setData(bytes);
    return image;
}

} // namespace

// Two conversions with different version limits: colours stored as QColor become strings, and
// large theme images are scaled down and encoded again. Each case places a new theme, because a
// converted one could not show the change a second time.
TEST_F(UpgradeStepsTest, ThemeColoursBecomeNamesAndLargeImagesShrink)
{
    const QByteArray large = stepsPng(1024, 768);
    const QByteArray small = stepsPng(400, 200);
    const QByteArray broken("not an image");
    const auto placeTheme = [&] {
        auto *theme = new InterfaceTheme;
        theme->objectProperties[4][QStringLiteral("colour")] = QColor(255, 0, 0);
        theme->objectProperties[4][QStringLiteral("size")] = 12;
        // Three images for three outcomes. The large one is shrunk, the one of 400 by 200 is small
        // enough to keep its exact bytes, and the broken one cannot be decoded and must pass
        // through unchanged instead of being lost or stopping the upgrade.
        theme->imageTables[0][1] = stepsImage(large);
        theme->imageTables[0][2] = stepsImage(small);
        theme->imageTables[2][7] = stepsImage(broken);
        return place(InterfaceTheme::ARRAY_ID, theme);
    };
    struct Case
    {
        quint16 version;
        bool named, shrunk;
    };
    // Colours are converted at 111 and 122 but not at 115, so the versions concerned are not one
    // continuous range. Images are shrunk in the first three cases and left alone at 267.
    for (const Case &c : {Case{111, true, true}, Case{122, true, true}, Case{115, false, true},
                          Case{267, false, false}}) {
        const Archive::ObjectId id = placeTheme();
        // Holds on to the theme as it was before the step. Copies of a theme share their image
        // records, so the step has to attach a new record to the edited theme; writing into the
        // shared one would change this earlier copy too.
        const auto loaded = Archive::ObjectPtr<InterfaceTheme>(Archive::getObject(InterfaceTheme::ARRAY_ID, id, db));
        inEdit([&] { upgradeInterfaceThemes(c.version, db); });
        const auto theme = Archive::ObjectPtr<InterfaceTheme>(Archive::getObject(InterfaceTheme::ARRAY_ID, id, db));
        const QVariant colour = theme->objectProperties.at(4).at(QStringLiteral("colour"));
        if (c.named) {
            EXPECT_EQ(colour.userType(), int(QMetaType::QString)) << c.version;
            EXPECT_EQ(colour.toString(), QStringLiteral("#ff0000")) << c.version;
        } else {
            EXPECT_EQ(colour.userType(), int(QMetaType::QColor)) << c.version;
        }
        EXPECT_EQ(theme->objectProperties.at(4).at(QStringLiteral("size")).toInt(), 12);
        const ImageData &image = *theme->imageTables[0].at(1).image;
        QImage decoded;
        ASSERT_TRUE(decoded.loadFromData(image.data)) << c.version;
        // The shrunk image has 98,464 pixels in place of 786,432, about an eighth, with nearly the
        // same proportions. The small image with its 80,000 pixels is below that and is not
        // scaled.
        EXPECT_EQ(decoded.size(), c.shrunk ? QSize(362, 272) : QSize(1024, 768)) << c.version;
        EXPECT_EQ(image.data.startsWith("\x89PNG"), true);
        // The stored hash has to be recomputed along with the bytes. A hash left over from the
        // large image would no longer identify the data.
        EXPECT_EQ(image.hash, QCryptographicHash::hash(image.data, QCryptographicHash::Md5));
        EXPECT_EQ(theme->imageTables[0].at(2).image->data, small);
        EXPECT_EQ(theme->imageTables[2].at(7).image->data, broken);
        // The loaded theme's shared image record is never rewritten.
        EXPECT_EQ(loaded->imageTables[0].at(1).image->data, large);
    }
}

// Has the result judged by the external "file" program instead of Qt, which also wrote it. The
// program must be installed where the test runs. Version 266 is still within the range for
// shrinking, one below the 267 that is not.
TEST_F(UpgradeStepsTest, ShrunkThemeImageIsARealPng)
{
    auto *theme = new InterfaceTheme;
    theme->imageTables[1][3] = stepsImage(stepsPng(1024, 768));
    const Archive::ObjectId id = place(InterfaceTheme::ARRAY_ID, theme);
    inEdit([&] { upgradeInterfaceThemes(266, db); });
    const auto stored = Archive::ObjectPtr<InterfaceTheme>(Archive::getObject(InterfaceTheme::ARRAY_ID, id, db));
    QTemporaryDir dir;
    const QString path = dir.filePath("theme.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(stored->imageTables[1].at(3).image->data);
    // The file is closed before the program starts, so that the bytes have left Qt's buffer and
    // the other process sees the complete image.
    file.close();
    QProcess probe;
    probe.start(QStringLiteral("file"), {QStringLiteral("-b"), path});
    ASSERT_TRUE(probe.waitForFinished(20000));
    const QString kind = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(kind.startsWith(QStringLiteral("PNG image data, 362 x 272"))) << kind.toStdString();
}

// Configurations list their page switchers, and each switcher names the configuration that owns
// it. Up to version 53 the list is brought into line with the owners and the switchers are
// numbered from 1 within each configuration. The font step removes the default font and tidies the
// font table of the header.
TEST_F(UpgradeStepsTest, PageSwitchersAndFontsOfConfigurations)
{
    const Archive::ObjectId first = place(InterfaceConfiguration::ARRAY_ID, new InterfaceConfiguration);
    const Archive::ObjectId second = place(InterfaceConfiguration::ARRAY_ID, new InterfaceConfiguration);
    const auto placeSwitcher = [&](Archive::ObjectId owner) {
        auto *switcher = new InterfacePageSwitcher;
        switcher->configurationId = owner;
        return place(InterfacePageSwitcher::ARRAY_ID, switcher);
    };
    const Archive::ObjectId a = placeSwitcher(first);
    const Archive::ObjectId b = placeSwitcher(second);
    const Archive::ObjectId c = placeSwitcher(first);
    auto *defaultFont = new InterfaceFont;
    defaultFont->name = QStringLiteral("Default");
    defaultFont->slot = 3;
    const Archive::ObjectId fontId = place(InterfaceFont::ARRAY_ID, defaultFont);
    inEdit([&] {
        auto one = Archive::editObject<InterfaceConfiguration>(first, db);
        // Lists a switcher that belongs to the other configuration (b) and one that does not exist
        // (900). Both must go, leaving a and c.
        one->pageSwitcherIds = {a, b, c, 900};
        // Entry 3 has the default font's slot and id and is removed, as is entry 5 with -1. Entry
        // 0 keeps the same id even though that font object is deleted. Entry 6 names font 40,
        // which was never placed, and stays, so the table is not checked for fonts that exist.
        one->header.fonts = {{0, qint32(fontId)}, {3, qint32(fontId)}, {5, -1}, {6, 40}};
        Archive::editObject<InterfaceConfiguration>(second, db)->pageSwitcherIds = {b};
    });
    inEdit([&] {
        upgradePageSwitchers(13, db);
        upgradeInterfaceFonts(120, db);
    });
    const auto one = Archive::getObject<InterfaceConfiguration>(first, db);
    EXPECT_EQ(one->pageSwitcherIds, (std::set<quint32>{a, c}));
    EXPECT_EQ(Archive::getObject<InterfaceConfiguration>(second, db)->pageSwitcherIds, (std::set<quint32>{b}));
    const auto number = [&](Archive::ObjectId id) {
        return Archive::ObjectPtr<InterfacePageSwitcher>(Archive::getObject(InterfacePageSwitcher::ARRAY_ID, id, db))
            ->id.number();
    };
    // The numbers start again for each configuration: a and c are 1 and 2 in the first, b is 1 in
    // the second. One running count would have given them 1, 3 and 2 in order of id.
    EXPECT_EQ(number(a), 1u);
    EXPECT_EQ(number(c), 2u);
    EXPECT_EQ(number(b), 1u);
    EXPECT_FALSE(Archive::getObject(InterfaceFont::ARRAY_ID, fontId, db).isValid());
    EXPECT_EQ(one->header.fonts, (std::map<quint8, qint32>{{0, qint32(fontId)}, {6, 40}}));

    // From version 54 a switcher listed by a configuration that does not own it stays.
    inEdit([&] { Archive::editObject<InterfaceConfiguration>(first, db)->pageSwitcherIds = {a, b}; });
    inEdit([&] { upgradePageSwitchers(54, db); });
    EXPECT_EQ(Archive::getObject<InterfaceConfiguration>(first, db)->pageSwitcherIds, (std::set<quint32>{a, b}));
}

// Old projects kept all view state in one record. The step distributes it over the separate state
// objects, drops whatever refers to a missing layout or timeline, and then deletes the old record.
// The dropping of missing objects is also checked for a current project.
TEST_F(UpgradeStepsTest, ViewStatesDropMissingObjectsAndTakeTheOldRecord)
{
    for (Archive::ObjectId id : {3u, 4u, 9u})
        place(23, new Layout, id);
    place(Timeline::ARRAY_ID, new Timeline, 2);
    auto *old = new UserInterfaceState;
    // Layouts 3, 4 and 9 exist and 7 does not. Tab 7 and its transform must go, and since 7 was
    // also the current tab, the current tab has to move to one that is left, which is 3.
    old->layoutTabs = {3, 7};
    old->layoutCurrent = 7;
    PlanTransformData view;
    view.position = QPointF(1.5, 2);
    old->layoutTransforms = {{3, view}, {4, view}, {7, view}};
    old->timelineTabs = {2};
    // Timeline 8 does not exist, so of these two transforms only the one for timeline 2 is carried
    // over.
    old->timelineTransforms = {{2, {}}, {8, {}}};
    old->colourListA = {11, 12};
    old->triggerTabs = {};
    place(0, old, UserInterfaceState::OBJECT_ID);
    auto placeState = [&](Archive::ObjectBase *state, Archive::ObjectId id) { place(ViewStates::ARRAY_ID, state, id); };
    placeState(new ColourDataState, ColourDataState::OBJECT_ID);
    placeState(new LayoutManagerState, LayoutManagerState::OBJECT_ID);
    placeState(new InterfaceManagerState, InterfaceManagerState::OBJECT_ID);
    placeState(new ReportWidgetState, ReportWidgetState::OBJECT_ID);
    placeState(new ExportWizardState, ExportWizardState::OBJECT_ID);
    placeState(new PixelMatrixViewState, PixelMatrixViewState::OBJECT_ID);
    placeState(new DaliViewState, DaliViewState::OBJECT_ID);
    auto *timelineState = new TimelineViewState;
    // Both entries with 5 are expected to go, while 1 and 2 stay in their order. No timeline 1
    // exists here, so the list is not filtered by timeline id.
    timelineState->shortList = {1, 5, 2, 5};
    placeState(timelineState, TimelineViewState::OBJECT_ID);
    placeState(new TriggerViewState, TriggerViewState::OBJECT_ID);
    placeState(new PatchViewState, PatchViewState::OBJECT_ID);
    bitvector controllerLayouts(30);
    // Puts layout 4 into the set of controller layouts; the second argument is not the bit's
    // value. Layouts in this set are not rescaled, which the two transforms below make visible.
    controllerLayouts.setBit(4, false);

    inEdit([&] { upgradeViewStates(66, db, controllerLayouts); });
    const auto state = [&](Archive::ObjectId id) { return Archive::getObject(ViewStates::ARRAY_ID, id, db); };
    const auto layouts = Archive::ObjectPtr<LayoutManagerState>(state(LayoutManagerState::OBJECT_ID));
    EXPECT_EQ(layouts->tabs, (QList<quint32>{3}));
    EXPECT_EQ(layouts->currentTab, 3u);
    ASSERT_EQ(layouts->planTransforms.size(), 2u);
    // Both transforms started at (1.5, 2). The one of layout 3 is multiplied by ten and flagged;
    // the one of layout 4 keeps its position and has no flag.
    EXPECT_EQ(layouts->planTransforms.at(3).position, QPointF(15, 20));
    EXPECT_TRUE(layouts->planTransforms.at(3).flag);
    EXPECT_EQ(layouts->planTransforms.at(4).position, QPointF(1.5, 2));
    EXPECT_FALSE(layouts->planTransforms.at(4).flag);
    const auto timelines = Archive::ObjectPtr<TimelineViewState>(state(TimelineViewState::OBJECT_ID));
    EXPECT_EQ(timelines->tabs, (QList<quint32>{2}));
    EXPECT_EQ(timelines->timelineTransforms.size(), 1u);
    EXPECT_EQ(timelines->shortList, (QList<quint16>{1, 2}));
    EXPECT_EQ(Archive::ObjectPtr<ColourDataState>(state(ColourDataState::OBJECT_ID))->listA, (QList<quint32>{11, 12}));
    EXPECT_FALSE(Archive::getObject(0, UserInterfaceState::OBJECT_ID, db).isValid());

    // A current project still loses the views of objects that are gone.
    inEdit([&] { Archive::removeObject(23, Archive::getObject(23, 3, db), db); });
    // This run also protects against double conversion: the position of layout 4 must still be
    // (1.5, 2), and the old record is gone, so nothing can be taken from it again.
    inEdit([&] { upgradeViewStates(505, db, controllerLayouts); });
    const auto after = Archive::ObjectPtr<LayoutManagerState>(state(LayoutManagerState::OBJECT_ID));
    EXPECT_TRUE(after->tabs.isEmpty());
    EXPECT_EQ(after->planTransforms.size(), 1u);
    EXPECT_EQ(after->planTransforms.at(4).position, QPointF(1.5, 2));
}

// Turns each old layout into a space with an outline, converts its canvas by a factor of ten and
// gives every space a scene of type Off with a static scene as content. Layouts used by
// controllers are exempt from all of this and have no space afterwards.
TEST_F(UpgradeStepsTest, LayoutsBecomeSpacesWithTheirScenes)
{
    const auto placeLayout = [&](Archive::ObjectId id, quint32 number) {
        auto *layout = new Layout;
        layout->id = UserObjectId(number, QStringLiteral("Plan"));
        layout->canvas.size = QSize(400, 300);
        layout->canvas.gridSpacing = 25;
        return place(23, layout, id);
    };
    placeLayout(0, 5);
    placeLayout(1, 6);
    auto *loaded = new Space;
    // An open outline: the last point differs from the first. The step must close it by repeating
    // (0, 0) at the end, turning three points into four.
    loaded->outline = {QPointF(0, 0), QPointF(10, 0), QPointF(10, 5)};
    place(Space::ARRAY_ID, loaded, 7);
    bitvector controllerLayouts(30);
    // Marks layout 0 as a controller layout. It has the same canvas as layout 1, so the difference
    // between the two after the step comes from this mark alone.
    controllerLayouts.setBit(0, false);

    inEdit([&] { upgradeLayoutsAndSpaces(250, db, controllerLayouts); });
    const auto layout = [&](Archive::ObjectId id) { return Archive::getObject<Layout>(id, db); };
    EXPECT_EQ(layout(0)->canvas.size, QSize(400, 300));
    EXPECT_EQ(layout(0)->spaceId, 0xFFFFFFFFu);
    EXPECT_EQ(layout(1)->canvas.size, QSize(4000, 3000));
    EXPECT_EQ(layout(1)->canvas.gridSpacing, 250u);
    EXPECT_EQ(layout(1)->spaceId, 1u);
    const auto space = Archive::getObject<Space>(1, db);
    ASSERT_TRUE(space.isValid());
    EXPECT_EQ(space->id.number(), 6u);
    EXPECT_TRUE(space->id.name().isEmpty());
    // The outline is taken from the canvas before scaling, so it measures 400 by 300 while the
    // canvas itself is now 4000 by 3000. It runs round the four corners and returns to the start.
    // The space has the id of its layout and its number 6, but not its name.
    EXPECT_EQ(space->outline, (QVector<QPointF>{{0, 0}, {400, 0}, {400, 300}, {0, 300}, {0, 0}}));
    EXPECT_FALSE(Archive::getObject<Space>(0, db).isValid());
    EXPECT_EQ(Archive::getObject<Space>(7, db)->outline,
              (QVector<QPointF>{{0, 0}, {10, 0}, {10, 5}, {0, 0}}));

    // Every space, converted ones included, has one space scene with its static scene.
    std::map<quint32, int> scenesBySpace;
    auto scenes = Archive::objects<Scene>(db);
    while (scenes.next()) {
        EXPECT_EQ(scenes->type, Scene::Off);
        EXPECT_TRUE(Archive::getObject<StaticScene>(scenes->contentId, db).isValid());
        ++scenesBySpace[scenes->location.spaceId];
    }
    // Keyed by space id, so a missing scene, a second scene for one space or a scene for layout 0
    // would each show up as a difference.
    EXPECT_EQ(scenesBySpace, (std::map<quint32, int>{{1, 1}, {7, 1}}));

    // From version 431 on nothing changes.
    inEdit([&] { Archive::editObject<Space>(7, db)->outline = {QPointF(0, 0), QPointF(1, 1)}; });
    inEdit([&] { upgradeLayoutsAndSpaces(431, db, controllerLayouts); });
    EXPECT_EQ(Archive::getObject<Space>(7, db)->outline.size(), 2);
}

// A pixel matrix counts as used when a group lists it under a key of kind 4. Group 2 lists matrix
// 1, so 3 and 4 are removed, along with what depends on them.
TEST_F(UpgradeStepsTest, PixelMatricesNotListedInTheirGroupAreRemoved)
{
    auto *group = new Group;
    group->members = {FixOrGroupKey(4, 1).value};
    place(Group::ARRAY_ID, group, 2);
    place(PixelMatrix::ARRAY_ID, new PixelMatrix, 1);
    place(PixelMatrix::ARRAY_ID, new PixelMatrix, 3);
    place(PixelMatrix::ARRAY_ID, new PixelMatrix, 4);
    // The sampler has the same id as matrix 3 and must be deleted with it. Matrix 4 has no
    // sampler, and removing it must not throw.
    place(FixtureSampler::ARRAY_ID, new FixtureSampler, 3);
    auto *space = new Space;
    // The space refers to a matrix that is about to go. The reference has to be reset to
    // 0xFFFFFFFF, since otherwise it would name an object that does not exist.
    space->pixelMatrixId = 3;
    space->outline = {QPointF(0, 0), QPointF(1, 0), QPointF(0, 0)};
    place(Space::ARRAY_ID, space, 0);

    EXPECT_NO_THROW(inEdit([&] { upgradeLayoutsAndSpaces(305, db, bitvector(30)); }));
    EXPECT_TRUE(Archive::getObject<PixelMatrix>(1, db).isValid());
    EXPECT_FALSE(Archive::getObject<PixelMatrix>(3, db).isValid());
    EXPECT_FALSE(Archive::getObject<FixtureSampler>(3, db).isValid());
    EXPECT_FALSE(Archive::getObject<PixelMatrix>(4, db).isValid());
    EXPECT_EQ(Archive::getObject<Space>(0, db)->pixelMatrixId, 0xFFFFFFFFu);
}

// Old projects could let several timeline elements share one frame array or name one that is
// missing. Afterwards each element has its own: the first user keeps the shared one, later ones
// take arrays that nobody references, and new ones are made when those run out.
TEST_F(UpgradeStepsTest, EveryRenderedElementOwnsOneFrameArray)
{
    const Archive::ObjectId matrix = place(PixelMatrix::ARRAY_ID, new PixelMatrix);
    for (Archive::ObjectId id : {3u, 7u, 9u})
        place(FrameArray::ARRAY_ID, new FrameArray, id);
    auto *timeline = new Timeline;
    timeline->setLength(100000);
    std::vector<quint32> elements;
    // Three elements claim array 7 and the last names 40, which does not exist. Arrays 3 and 9 are
    // there but unused. The elements start 2000 apart and last 1000, so they do not overlap on the
    // track.
    for (qint32 frameArray : {7, 7, 7, 40}) {
        TimelineEl content;
        content.setKind(200);
        content.targets = {FixOrGroupKey(4, quint16(matrix))};
        TimelineChangeSet changes;
        const qint32 start = qint32(elements.size()) * 2000;
        elements.push_back(timeline->createElement(content, start, start + 1000, 0, 0, -1, frameArray, changes));
    }
    const Archive::ObjectId timelineId = place(Timeline::ARRAY_ID, timeline);
    const auto frameArrayOf = [&](int i) {
        return Archive::getObject<Timeline>(timelineId, db)->elementFrameArray(elements[size_t(i)]);
    };
    // Makes sure that the setup really produced a shared array. If createElement had given the
    // element another one, the step would have nothing to repair and the test would say little.
    ASSERT_EQ(frameArrayOf(1), 7);

    inEdit([&] { upgradeFrameArrays(503, db); });
    EXPECT_EQ(frameArrayOf(1), 7);
    EXPECT_TRUE(Archive::getObject<FrameArray>(9, db).isValid());

    inEdit([&] { upgradeFrameArrays(400, db); });
    // The first keeps 7, the next take the unreferenced 3 and 9, the last a new one.
    EXPECT_EQ(frameArrayOf(0), 7);
    EXPECT_EQ(frameArrayOf(1), 3);
    EXPECT_EQ(frameArrayOf(2), 9);
    const qint32 fresh = frameArrayOf(3);
    EXPECT_NE(fresh, 40);
    ASSERT_TRUE(Archive::getObject<FrameArray>(quint32(fresh), db).isValid());
    // A newly made array has to know its pixel matrix, and the only source for that is the target
    // of the element it was made for.
    EXPECT_EQ(Archive::getObject<FrameArray>(quint32(fresh), db)->pixelMatrixId(), matrix);

    // A frame array that nothing uses is removed.
    place(FrameArray::ARRAY_ID, new FrameArray, 20);
    inEdit([&] { upgradeFrameArrays(400, db); });
    EXPECT_FALSE(Archive::getObject<FrameArray>(20, db).isValid());
    // The second run must not hand out arrays again. The element that received a new one keeps it,
    // so the repair settles after one pass.
    EXPECT_EQ(frameArrayOf(3), fresh);
}

// A placement in a pixel matrix names a fixture and one of its elements. The step keeps it only if
// the fixture exists and the element, where one is given, belongs to that very fixture.
TEST_F(UpgradeStepsTest, PixelMatrixCellsOfMissingOrForeignElementsGo)
{
    const Archive::ObjectId model = placeModel(2);
    const Archive::ObjectId four = placeFixture(model, 1);
    const Archive::ObjectId five = placeFixture(model, 2);
    const quint32 foreign = Archive::getObject<Fixture>(five, db)->elementIds()[0];
    const quint32 own = Archive::getObject<Fixture>(four, db)->elementIds()[1];
    auto *matrix = new PixelMatrix;
    const auto placement = [](quint32 fixture, quint32 element) {
        PixmatFixtureInfo info;
        info.fixtureId = fixture;
        info.elementId = element;
        return info;
    };
    // Five placements, two of which survive. The first gives fixture four an element of fixture
    // five; the second is correct; the third has no element (0xFFFFFFFF), which is allowed; the
    // fourth names a missing fixture, and the fifth an element that does not exist.
    inEdit([&] {
        for (const auto &p : {placement(four, foreign), placement(four, own), placement(four, 0xFFFFFFFF),
                              placement(900, 0xFFFFFFFF), placement(five, 3000)})
            matrix->addPlacement(p, db);
    });
    const Archive::ObjectId id = place(PixelMatrix::ARRAY_ID, matrix);
    inEdit([&] { upgradePixelMatrixCells(273, db); });
    std::vector<PixmatFixtureInfo::Key> kept;
    for (const auto &p : Archive::getObject<PixelMatrix>(id, db)->placements())
        kept.push_back(p.first);
    EXPECT_EQ(kept, (std::vector<PixmatFixtureInfo::Key>{{four, own}, {four, 0xFFFFFFFF}}));
}

// Sets the limit of each container at version 71. Container 2 has the id of the layout that a
// controller of kind 5 uses and gets 512000; container 3 has no such controller and gets 256000.
// Nothing was parked for container 3, so it stays empty.
TEST_F(UpgradeStepsTest, PixtureContainersTakeCapacityAndParkedPixtures)
{
    auto *video = new Controller;
    video->setKind(5);
    video->block<ControllerBlocks::K45>()->layoutId = 2;
    place(Controller::ARRAY_ID, video);
    place(38, new PixtureContainer, 2);
    place(38, new PixtureContainer, 3);
    const auto container = [&](Archive::ObjectId id) {
        return Archive::ObjectPtr<PixtureContainer>(Archive::getObject(38, id, db));
    };
    inEdit([&] { upgradePixtureContainers(71, db); });
    EXPECT_EQ(container(2)->limit(), 512000u);
    EXPECT_EQ(container(3)->limit(), 256000u);
    EXPECT_EQ(container(3)->pixtureCount(), 0u);
}

// Runs the same warning without a recorder, so that the real message box opens. The box blocks the
// upgrade call until it is closed, so a timer has to be set up beforehand to read and close it
// from inside the box's own event loop.
TEST_F(UpgradeStepsTest, ChangedFixtureTypesShowARealMessageBox)
{
    auto *white = new FixtureModel;
    white->elements = {stepsElement({23})};
    placeFixture(place(34, white));
    setUnsupportedTypesWarning(nullptr);
    QString title, text;
    int buttons = 0;
    QTimer closer;
    int attempts = 0;
    // Title, text and button count are copied before done() is called, because the box may no
    // longer exist once the upgrade call goes on. With one attempt every 25 ms and a limit of 200,
    // the timer gives up after about five seconds.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box) {
            title = box->windowTitle();
            text = box->text();
            buttons = box->buttons().size();
            box->done(QMessageBox::Ok);
        }
        if (box || ++attempts > 200)
            closer.stop();
    });
    closer.start(25);
    inEdit([&] { upgradeFixtureTypes(35, db); });
    EXPECT_EQ(title, QStringLiteral("Unsupported fixture types"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("This project contains fixture types"))) << text.toStdString();
    EXPECT_EQ(buttons, 1);
    // Closing the box must not cut the step short: the missing function has to be there after the
    // call returns.
    EXPECT_TRUE(Archive::getObject(UpgradeFunctionArrayForTest, 23, db).isValid());
}

namespace {

// Reads as the database load does, which names the object being read.
template <typename T> T stepsReadStream(const QString &path, quint32 objectId = 0)
{
    BinaryInStream in;
    in.open(path, CurrentStreamVersion);
    // Readers that park old data file it under this object id, so it has to be the id at which the
    // caller later stores the object. With the default 0, the object belongs at id 0.
    in.setContextValue(0, objectId);
    in.setContextValue(1, 0u);
    T object;
    object.read(in);
    // A reader that misjudges an old layout often still returns plausible values but stops too
    // early, so leftover bytes count as a failure. EXPECT is used because the function returns a
    // value, and the ASSERT macros only work in functions that return void.
    EXPECT_EQ(in.bytesRemaining(), 0u) << path.toStdString();
    return object;
}

// Stores the object as the current version writes it and reads it back.
template <typename T> T stepsSavedAndReopened(const T &object, const QString &folder)
{
    // The file name is fixed, so each call overwrites the file of the call before. The inner block
    // ends the writer's life before the file is opened for reading.
    const QString path = folder + QStringLiteral("/saved.wrel");
    {
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        object.write(out);
        out.close();
    }
    return stepsReadStream<T>(path);
}

} // namespace

// Takes two objects from version 99 and 363 streams through reader, upgrade, current writer and
// reader again. It checks that what the upgrade produced can really be saved, not just that it
// looks right in memory.
TEST_F(UpgradeStepsTest, OldStreamsThroughTheReadersAndTheUpgrade)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess python;
    // The script creates the old streams in the temporary folder, so python3 has to be available.
    // Its error output is added to the failure message, as the missing files would otherwise be
    // the only hint.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(TIRNEL_TEST_DATA_DIR
                                 "/../../../../components/lx_objects/tests/data/write_project_streams.py"),
                  dir.path()});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    // Read by the real readers, which park the interface's old DALI list.
    auto *properties = new ProjectProperties(stepsReadStream<ProjectProperties>(dir.filePath("properties_v99.wrel")));
    EXPECT_EQ(properties->scriptApiLevel, 0);
    place(0, properties, ProjectProperties::OBJECT_ID);
    auto *dali = new DaliInterface(stepsReadStream<DaliInterface>(dir.filePath("dali_v363.wrel")));
    const Archive::ObjectId model = placeModel(1);
    // The ids are fixed because the fixture list inside the DALI stream refers to fixtures 4 and
    // 9. Nothing may clear the Legacy tables between reading that stream and the upgrade, since
    // the list is parked there in the meantime.
    placeFixture(model, 1, 255, 4);
    placeFixture(model, 2, 255, 9);
    place(DaliInterface::ARRAY_ID, dali, 0);

    inEdit([&] { upgradeProject(QString(), db, 99, nullptr, nullptr); });

    const auto upgraded = Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db);
    // From here on the checks use the copy that was written and read back. The canvas size and the
    // flags have therefore passed through the current stream format as well.
    const ProjectProperties reopened = stepsSavedAndReopened(*upgraded, dir.path());
    EXPECT_EQ(reopened.networkPrimaryController, 0xFFFFFFFFu);
    EXPECT_EQ(reopened.scriptApiLevel, 1);
    EXPECT_EQ(reopened.resourceFlags, 0x26u);
    EXPECT_EQ(reopened.canvas.size, QSize(9000, 7000));

    auto universes = Archive::objects<Universe>(db);
    ASSERT_TRUE(universes.next());
    const Universe universe = stepsSavedAndReopened(*universes.current(), dir.path());
    EXPECT_EQ(universe.key().kind, UniverseKey::Dali);
    EXPECT_EQ(universe.key().number, 0u);
    std::vector<std::tuple<quint32, quint32, int, int>> patches;
    for (const PatchRecord &r : universe.patchRecords())
        patches.emplace_back(r.first, r.second, r.third, r.fourth);
    const auto firstElement = [&](Archive::ObjectId f) { return Archive::getObject<Fixture>(f, db)->elementIds()[0]; };
    // Fixture 4 sits at address 0 and fixture 9 at address 2, with 2 and 7 as second values.
    // Sorting is needed because the universe orders its entries by element id, while this list is
    // written in address order.
    std::vector<std::tuple<quint32, quint32, int, int>> expected{{firstElement(4), 2, 0, 1}, {firstElement(9), 7, 2, 1}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(patches, expected);
    EXPECT_TRUE(LegacyDaliLists::takeAll().isEmpty());
}

// Old trigger actions named a page or composition by object id, which the reader leaves in
// legacyObjectId. The two steps look the object up and store its user number as the first
// parameter; for a composition the scope becomes the owning controller as well.
TEST_F(UpgradeStepsTest, ParkedPageAndCompositionIdsBecomeTheirNumbers)
{
    const auto placeParked = [&](qint32 kind, quint32 legacyId) {
        auto *action = new TriggerAction;
        // Parameter 77 and scope 5 are placeholders that differ from each expected new value, so
        // an action that was passed over can be told from one that was changed.
        action->action.setType(kind);
        action->action.setScope(5);
        action->action.params[0] = 77;
        action->action.legacyObjectId = legacyId;
        return place(TriggerAction::ARRAY_ID, action);
    };
    auto *page = new InterfacePage;
    page->id = UserObjectId(3, QStringLiteral("Lobby"));
    const Archive::ObjectId pageId = place(InterfacePage::ARRAY_ID, page, 12);
    auto *composition = new Composition;
    // The number needs more than 16 bits on purpose. Only the low half fits the action's
    // parameter, so 0x10007 has to arrive as 7.
    composition->userId = UserObjectId(0x10007, QStringLiteral("Wall"));
    composition->controllerId = 9;
    const Archive::ObjectId compositionId = place(36, composition);

    const Archive::ObjectId pageAction = placeParked(34, pageId);
    const Archive::ObjectId lostPage = placeParked(34, 40);
    const Archive::ObjectId contentAction = placeParked(44, compositionId);
    const Archive::ObjectId lostContent = placeParked(45, 41);

    inEdit([&] {
        upgradePageActions(58, db);
        upgradeCompositionActions(83, db);
    });
    const auto spec = [&](Archive::ObjectId id) { return Archive::getObject<TriggerAction>(id, db)->action; };
    EXPECT_EQ(spec(pageAction).params[0], 3u);
    EXPECT_EQ(spec(contentAction).params[0], 7u) << "the low 16 bits of the number";
    EXPECT_EQ(spec(contentAction).scope(), 9);
    // Ids that name nothing leave their actions as they were.
    EXPECT_EQ(spec(lostPage).params[0], 77u);
    EXPECT_EQ(spec(lostContent).params[0], 77u);
    EXPECT_EQ(spec(lostContent).scope(), 5);
}

// Triggers list their conditions and actions, and these name their trigger in turn. At version 153
// ids of missing objects are dropped from the lists, and whatever is listed gets the listing
// trigger as its owner, even if it named another one before.
TEST_F(UpgradeStepsTest, TriggersLoseMissingConditionsAndOwnWhatTheyList)
{
    const auto placeTrigger = [&](QList<quint32> conditions, QList<quint32> actions) {
        auto *trigger = new Trigger;
        trigger->conditionIds = std::move(conditions);
        trigger->actionIds = std::move(actions);
        return place(Trigger::ARRAY_ID, trigger);
    };
    const auto placeCondition = [&](quint32 owner) {
        auto *condition = new TriggerCondition;
        condition->owner = owner;
        return place(TriggerCondition::ARRAY_ID, condition);
    };
    const auto placeAction = [&](quint32 owner) {
        auto *action = new TriggerAction;
        action->owner = owner;
        return place(TriggerAction::ARRAY_ID, action);
    };
    const Archive::ObjectId other = placeTrigger({}, {});
    // The owner is set to 1 before a trigger with that id exists. The assertion on the listing
    // trigger's id below confirms the guess; without it the check for an already correct owner
    // would be meaningless.
    const Archive::ObjectId own = placeCondition(1);
    const Archive::ObjectId foreign = placeCondition(other);
    const Archive::ObjectId action = placeAction(other);
    const Archive::ObjectId listing = placeTrigger({own, 40, foreign}, {action, 41});
    ASSERT_EQ(listing, 1u);
    const Archive::ObjectId untouched = placeTrigger({40}, {});

    bool customDali = false;
    // One version above the limit: the trigger that lists the missing condition 40 must be left as
    // it is. The same flag variable is passed to both calls and is not examined here.
    inEdit([&] { upgradeTriggers(154, db, customDali); });
    EXPECT_EQ(Archive::getObject<Trigger>(untouched, db)->conditionIds, (QList<quint32>{40}));

    inEdit([&] { upgradeTriggers(153, db, customDali); });
    const auto trigger = Archive::getObject<Trigger>(listing, db);
    EXPECT_EQ(trigger->conditionIds, (QList<quint32>{own, foreign}));
    EXPECT_EQ(trigger->actionIds, (QList<quint32>{action}));
    EXPECT_EQ(Archive::getObject<TriggerCondition>(foreign, db)->owner, listing);
    EXPECT_EQ(Archive::getObject<TriggerAction>(action, db)->owner, listing);
    EXPECT_EQ(Archive::getObject<TriggerCondition>(own, db)->owner, listing);
}

namespace {

// The writer script shared by the controller output test and the test over whole projects.
constexpr const char *OldObjectWriter = "../../../../components/lx_objects/tests/data/write_old_streams.py";

// Collects the handles first, so that tests can address adjustments by position. The tests rely on
// the order in which the upgrade made them.
std::vector<Archive::ObjectPtr<Adjustment>> stepsAdjustments(quint32 dbId)
{
    std::vector<Archive::ObjectPtr<Adjustment>> all;
    auto adjustments = Archive::objects<Adjustment>(dbId);
    while (adjustments.next())
        all.push_back(adjustments.current());
    return all;
}

} // namespace

// Old controllers carried settings for each output, which the reader parks under controller and
// output number. At version 150 each parked entry becomes an adjustment linked to its controller,
// with a user number one above the output number: outputs 1 and 2 of controller 3 become numbers 2
// and 3, output 0 of controller 5 becomes number 1.
TEST_F(UpgradeStepsTest, OldControllerOutputsBecomeAdjustments)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(StreamWriterScript::run(OldObjectWriter, dir.path()));
    // The reader parks outputs 2, 1, 2 of the video controller; the second 2 wins.
    auto *video = new Controller(stepsReadStream<Controller>(dir.filePath("controller_k4_v150.wrel"), 3));
    place(Controller::ARRAY_ID, video, 3);
    LegacyOutputSettings plain;
    plain.size = QSize(2, 1);
    // This is 2 to the power of 24 plus 1, the first whole number that single precision cannot
    // hold. The 16777216 expected below shows that the angle is converted through a float on its
    // way.
    plain.angle = 16777217;
    LegacyOutputTable::store({5, 0}, plain);
    // A damaged size that no image can hold keeps its adjustment, without a mask.
    LegacyOutputSettings huge;
    huge.size = QSize(100000, 100000);
    // A mask number other than zero asks for a mask, so here the step really tries to make one.
    // The plain settings above have none, and lead to no mask for that reason instead of for their
    // size.
    huge.valueA = 1;
    LegacyOutputTable::store({6, 0}, huge);

    inEdit([&] { upgradeProject(QString(), db, 150, nullptr, nullptr); });

    const auto adjustments = stepsAdjustments(db);
    ASSERT_EQ(adjustments.size(), 4u);
    EXPECT_EQ(adjustments[3]->linkedId, 6u);
    EXPECT_EQ(adjustments[3]->mask.kind, OutputMask::None);
    EXPECT_EQ(adjustments[3]->mask.image.byteCount(), 0);
    for (int i = 0; i < 2; ++i) {
        const Adjustment &a = *adjustments[size_t(i)];
        EXPECT_EQ(a.userId.number(), quint32(i + 2)) << "output number plus one";
        EXPECT_EQ(a.userId.name(), QString()) << "the old name is not carried over";
        EXPECT_EQ(a.linkedId, 3u);
        EXPECT_EQ(a.size, QSize(3, 4));
        EXPECT_EQ(a.position, QPointF(1, 2));
        EXPECT_EQ(a.offset, QPointF(5, 6));
        EXPECT_EQ(a.rotation, i + 1);
        EXPECT_EQ(a.factors, (std::array<float, 4>{{1.5f, 2.5f, 3.5f, 4.5f}}));
        EXPECT_EQ(a.mask.kind, OutputMask::Legacy);
        EXPECT_EQ(a.mask.legacyA, 7);
        EXPECT_EQ(a.mask.legacyB, 8);
        EXPECT_TRUE(a.mask.name.isEmpty());
        EXPECT_FALSE(a.mask.uuid.isNull());
        ASSERT_EQ(a.mask.image.width(), 3);
        ASSERT_EQ(a.mask.image.height(), 4);
        EXPECT_EQ(a.mask.image.format(), 24);
        const QByteArray pixels(reinterpret_cast<const char *>(a.mask.image.bits()), a.mask.image.byteCount());
        // The old mask has no picture of its own. The step creates one in the size of the output,
        // 3 by 4, filled entirely with 0xFF, and gives each mask its own identity.
        EXPECT_EQ(pixels, QByteArray(pixels.size(), char(0xFF)));
    }
    EXPECT_NE(adjustments[0]->mask.uuid, adjustments[1]->mask.uuid);
    const Adjustment &unmasked = *adjustments[2];
    EXPECT_EQ(unmasked.userId.number(), 1u);
    EXPECT_EQ(unmasked.linkedId, 5u);
    EXPECT_EQ(unmasked.rotation, 16777216) << "the angle passes through single precision";
    EXPECT_EQ(unmasked.mask.kind, OutputMask::None) << "no mask numbers, no mask";

    // A second old project read in the same run starts from nothing.
    Archive::clearDatabase(db);
    inEdit([&] { upgradeProject(QString(), db, 150, nullptr, nullptr); });
    EXPECT_TRUE(stepsAdjustments(db).empty());
    EXPECT_TRUE(LegacyOutputTable::takeAll().isEmpty());

    // Parked outputs of a project that the step does not run for do not
    // reach the next project either.
    LegacyOutputTable::store({5, 0}, plain);
    inEdit([&] { upgradeProject(QString(), db, 172, nullptr, nullptr); });
    inEdit([&] { upgradeProject(QString(), db, 150, nullptr, nullptr); });
    EXPECT_TRUE(stepsAdjustments(db).empty());
}

// Projects up to version 81 get a composition for each video controller of kind 4, with a size
// taken from the controller's layout. Timeline elements that target such a controller are linked
// to the new composition.
TEST_F(UpgradeStepsTest, OldVideoControllersGetCompositionsOfTheirLayoutSize)
{
    auto *wide = new Layout;
    wide->canvas.size = QSize(3840, 720);
    const Archive::ObjectId wideId = place(Archive::ArrayOf<Layout>::value, wide);
    const auto placeVideo = [&](quint8 kind, quint32 layout) {
        auto *controller = new Controller;
        controller->setKind(kind);
        controller->block<ControllerBlocks::K45>()->layoutId = layout;
        return place(Controller::ARRAY_ID, controller);
    };
    // Four controllers cover the possible sources of a size: no layout, a wide layout, kind 5,
    // which gets no composition, and a layout id that does not exist.
    const Archive::ObjectId withoutLayout = placeVideo(4, 0xFFFFFFFF);
    const Archive::ObjectId onWide = placeVideo(4, wideId);
    const Archive::ObjectId kindFive = placeVideo(5, wideId);
    const Archive::ObjectId lostLayout = placeVideo(4, 9);

    auto *timeline = new Timeline;
    timeline->setLength(100000);
    std::vector<quint32> elements;
    // Keys of kind 10 name controllers. The third key has kind 1 with the id of a real controller,
    // which proves that the kind is checked and not just the number. The elements are spaced so
    // that they do not overlap.
    for (const FixOrGroupKey &key : {FixOrGroupKey(10, quint16(onWide)), FixOrGroupKey(10, quint16(kindFive)),
                                     FixOrGroupKey(1, quint16(onWide)), FixOrGroupKey(10, quint16(withoutLayout))}) {
        TimelineEl content;
        content.setKind(300);
        content.targets = {key};
        TimelineChangeSet changes;
        const qint32 start = qint32(elements.size()) * 2000;
        elements.push_back(timeline->createElement(content, start, start + 1000, 0, 0, -1, -1, changes));
    }
    const Archive::ObjectId timelineId = place(Timeline::ARRAY_ID, timeline);

    // Version 82 has to come first. Once the run at 81 has made compositions, it could no longer
    // be seen that a newer project gets none.
    inEdit([&] { upgradeVideoCompositions(82, db); });
    EXPECT_FALSE(Archive::objects<Composition>(db).next()) << "newer projects have their compositions";
    inEdit([&] { upgradeVideoCompositions(81, db); });

    std::map<quint32, std::pair<Archive::ObjectId, QSize>> byController;
    auto compositions = Archive::objects<Composition>(db);
    while (compositions.next()) {
        const Composition &c = *compositions.current();
        ASSERT_EQ(c.contentTargets.size(), 1u);
        ASSERT_EQ(c.contentTargets.begin()->first, 0);
        byController[c.controllerId] = {c.objectId(), c.contentTargets.begin()->second.size};
    }
    ASSERT_EQ(byController.size(), 3u) << "one per video controller of kind 4";
    EXPECT_EQ(byController[withoutLayout].second, QSize(1920, 1080));
    // Width and height are limited separately: 3840 is cut to 1920, and 720 is below 1080 and
    // stays. Scaling in proportion would have given a height of 360. Controllers without a usable
    // layout get the full 1920 by 1080.
    EXPECT_EQ(byController[onWide].second, QSize(1920, 720));
    EXPECT_EQ(byController[lostLayout].second, QSize(1920, 1080));

    const auto linked = [&](int i) {
        return Archive::getObject<Timeline>(timelineId, db)->elementContent(elements[size_t(i)]).valueB;
    };
    EXPECT_EQ(linked(0), qint32(byController[onWide].first));
    EXPECT_EQ(linked(1), -1) << "a kind-5 controller gets no composition";
    EXPECT_EQ(linked(2), -1) << "a fixture target is not a controller";
    EXPECT_EQ(linked(3), qint32(byController[withoutLayout].first));
}

namespace {

// Gives the text of one object as the current version writes it, without the surrounding stream
// element, so that a dump contains only the object's own data. If a value has no text form, the
// writer throws and the object is written once more in binary.
QString stepsObjectText(const Archive::ObjectBase &object, const QString &path)
{
    QFile file(path);
    try {
        TextOutStream out(CurrentStreamVersion);
        out.open(path);
        object.write(out);
        out.close();
        EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        const int first = lines.indexOf(QRegularExpression(QStringLiteral("^<ArchiveStream .*"))) + 1;
        const int last = lines.lastIndexOf(QStringLiteral("</ArchiveStream>"));
        return lines.mid(first, last - first).join('\n') + '\n';
    } catch (const std::runtime_error &) {
        // Values without a text form: the binary stream, in lines of hex.
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        object.write(out);
        out.close();
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray hex = file.readAll().toHex();
        QString text;
        // Breaks the hex text into pieces of 64 digits, which is 32 bytes a line. A changed byte
        // then shows up as one differing line instead of one huge one.
        for (int i = 0; i < hex.size(); i += 64)
            text += QStringLiteral("raw ") + QString::fromLatin1(hex.mid(i, 64)) + '\n';
        return text;
    }
}

// Every array in table order, its objects in id order, each as the current
// version writes it. Identities made fresh by the upgrade are numbered in
// order of appearance, so that the text is the same on every run.
QString stepsDump(quint32 dbId, const QString &scratch)
{
    QString dump;
    // One scratch file serves for all objects, each overwriting the last. Its text is read into
    // memory before the next object is written.
    const QString path = scratch + QStringLiteral("/object.txt");
    for (const Archive::ArrayDefinition *row = ArchiveArrayTable; row->arrayId != Archive::ArrayDefinition::EndOfTable;
         ++row) {
        auto objects = Archive::objects(row->arrayId, dbId);
        while (objects.next()) {
            const Archive::ObjectPtr<Archive::ObjectBase> &object = objects.current();
            dump += QStringLiteral("== array %1 %2, object %3, type %4\n")
                        .arg(row->arrayId)
                        .arg(row->name)
                        .arg(object->objectId())
                        .arg(object->typeCode());
            dump += stepsObjectText(*object, path);
        }
    }
    // Runs over the finished dump and not over single objects, so that an identity that occurs in
    // two objects gets the same number in both. A reference between objects can thus still be
    // compared.
    const QRegularExpression uuid(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
    QStringList seen;
    QString stable;
    int from = 0;
    for (auto match = uuid.globalMatch(dump); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const QString text = m.captured().toLower();
        stable += dump.mid(from, m.capturedStart() - from);
        // The null identity is written out as it is. Numbering it like the others would hide the
        // difference between an object that has no identity and one that received a new one.
        if (text == QStringLiteral("00000000-0000-0000-0000-000000000000")) {
            stable += text;
        } else {
            // The text was converted to lower case before, so the same identity in another
            // spelling is not counted twice. For identities A, B, A the dump reads uuid-1, uuid-2,
            // uuid-1.
            if (!seen.contains(text))
                seen.append(text);
            stable += QStringLiteral("uuid-%1").arg(seen.indexOf(text) + 1);
        }
        from = m.capturedEnd();
    }
    // Adds what follows the last match. If there was no match at all, from is still 0 and the dump
    // is returned whole.
    return stable + dump.mid(from);
}

// One stored object of a golden project: where it goes and the old file it
// is read from.
struct StepsStoredObject
{
    Archive::ArrayId array;
    // Used twice: as the id handed to the reader, so that parked data is filed under it, and as
    // the id at which the object is stored. The two must agree for the upgrade to find the data.
    Archive::ObjectId id;
    // Empty for objects that are built in code instead of being read from a stream.
    QString file;
    // Returns a newly allocated object, which is then handed over to place. It is called when a
    // band is set up and not when the tables are written, since reading also parks data that must
    // belong to the current band.
    std::function<Archive::ObjectBase *(const QString &path, Archive::ObjectId id)> read;
};

// Adapts the typed stream reader to the signature in the table, so that rows for different classes
// can stand side by side.
template <typename T> Archive::ObjectBase *stepsReadAs(const QString &path, Archive::ObjectId id)
{
    return new T(stepsReadStream<T>(path, id));
}

} // namespace

// Old projects of each version band, made of the old-stream writers' files
// read through the real readers, opened through the real driver and compared
// whole with their checked-in dumps. TIRNEL_REGENERATE_DUMPS=1 rewrites the
// expected files instead.
TEST_F(UpgradeStepsTest, OldProjectsOfEachBandMatchTheirDumps)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The subfolders keep the output of the three writer scripts apart. The one named "work" is
    // passed to the upgrade as its folder.
    for (const char *folder : {"old", "triggers", "project", "work"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(folder)));
    ASSERT_TRUE(StreamWriterScript::run(OldObjectWriter, dir.filePath("old")));
    ASSERT_TRUE(StreamWriterScript::run("../../../../components/lx_objects/tests/data/write_trigger_streams.py",
                                        dir.filePath("triggers")));
    ASSERT_TRUE(StreamWriterScript::run("../../../../components/lx_objects/tests/data/write_project_streams.py",
                                        dir.filePath("project")));
    const auto old = [&](const char *name) { return dir.filePath(QStringLiteral("old/") + QLatin1String(name)); };
    const auto trig = [&](const char *name) {
        return dir.filePath(QStringLiteral("triggers/") + QLatin1String(name));
    };
    const auto proj = [&](const char *name) {
        return dir.filePath(QStringLiteral("project/") + QLatin1String(name));
    };
    const auto properties = [&](const char *name) {
        return StepsStoredObject{0, ProjectProperties::OBJECT_ID, proj(name), stepsReadAs<ProjectProperties>};
    };
    const auto controller = [&](Archive::ObjectId id, const char *name) {
        return StepsStoredObject{Controller::ARRAY_ID, id, old(name), stepsReadAs<Controller>};
    };
    const auto layout = [&](const char *name) {
        // At the id that the writer's video controller names.
        return StepsStoredObject{Archive::ArrayOf<Layout>::value, 21, old(name), stepsReadAs<Layout>};
    };
    const auto trigger = [&](Archive::ObjectId id, const char *name) {
        return StepsStoredObject{Trigger::ARRAY_ID, id, trig(name), stepsReadAs<Trigger>};
    };
    const auto condition = [&](Archive::ObjectId id, const char *name) {
        return StepsStoredObject{TriggerCondition::ARRAY_ID, id, trig(name), stepsReadAs<TriggerCondition>};
    };
    const auto action = [&](Archive::ObjectId id, const char *name) {
        return StepsStoredObject{TriggerAction::ARRAY_ID, id, trig(name), stepsReadAs<TriggerAction>};
    };
    // No writer covers these two: the page and the composition that the old
    // actions of the first band name.
    const StepsStoredObject page{InterfacePage::ARRAY_ID, 33, QString(), [](const QString &, Archive::ObjectId) {
                                     auto *made = new InterfacePage;
                                     made->id = UserObjectId(3, QStringLiteral("Lobby"));
                                     return static_cast<Archive::ObjectBase *>(made);
                                 }};
    // Has the same id, 21, as the layout, which is no conflict because the two live in different
    // arrays. Its number 0x10007 needs more than 16 bits, as in the test for composition actions.
    const StepsStoredObject wall{Archive::ArrayOf<Composition>::value, 21, QString(),
                                 [](const QString &, Archive::ObjectId) {
                                     auto *made = new Composition;
                                     made->userId = UserObjectId(0x10007, QStringLiteral("Wall"));
                                     made->controllerId = 0;
                                     return static_cast<Archive::ObjectBase *>(made);
                                 }};
    // The writers' triggers belong to controller 5 and list conditions 4 and
    // 9 and action 6.
    struct Band
    {
        // The version given to the upgrade. It need not equal the version in the names of the
        // streams: the band at 150, for instance, uses properties written for 120 and a layout
        // written for 62.
        quint16 version;
        std::vector<StepsStoredObject> objects;
    };
    const Band bands[] = {
        {61,
         {properties("properties_v61.wrel"), controller(0, "controller_k4_v61.wrel"),
          controller(5, "controller_k6_v61.wrel"), layout("layout_v61.wrel"), action(6, "action_k41_60"),
          action(7, "action_k44_60"), action(8, "action_k34_58"), page, wall}},
        {150,
         {properties("properties_v120.wrel"), controller(0, "controller_k4_v150.wrel"),
          controller(5, "controller_k6_v150.wrel"), layout("layout_v62.wrel"), trigger(0, "trigger_k2_150"),
          trigger(1, "trigger_k16_150_3"), condition(4, "condition_k14_150"), action(6, "action_k13_150")}},
        {260,
         {properties("properties_v259.wrel"), controller(0, "controller_k4_v257.wrel"),
          controller(5, "controller_k6_v257.wrel"), layout("layout_v62.wrel"), trigger(0, "trigger_k2_155"),
          condition(4, "condition_k14_200"), action(6, "action_k26_260"), action(7, "action_k24_258")}},
        {505,
         {properties("properties_v505.wrel"), controller(0, "controller_k4_v505.wrel"),
          controller(5, "controller_k6_v505.wrel"), layout("layout_v505.wrel"), trigger(0, "trigger_k2_505"),
          action(6, "action_k24_258")}},
    };
    const bool regenerate = qEnvironmentVariableIsSet("TIRNEL_REGENERATE_DUMPS");
    // Each band starts from an empty database and empty Legacy tables. Clearing has to come before
    // the objects are read, because their readers fill those tables for the upgrade. The
    // GuiFeatures object is placed again each time, as clearing removes it too.
    for (const Band &band : bands) {
        Archive::clearDatabase(db);
        LegacyTables::clearAll();
        place(GuiFeaturesArray, new GuiFeatures, GuiFeaturesId);
        for (const StepsStoredObject &stored : band.objects)
            place(stored.array, stored.read(stored.file, stored.id), stored.id);
        // The upgrade runs as the callback of finishProjectOpen, without an inEdit of its own. An
        // error reported there is recorded as a test failure, and a result other than 0 ends the
        // test before anything is dumped.
        const int result = finishProjectOpen(
            db, {}, [&] {
                upgradeProject(dir.filePath("work"), db, band.version, nullptr, nullptr);
                return 0;
            },
            [](const QString &error) { ADD_FAILURE() << error.toStdString(); });
        ASSERT_EQ(result, 0) << band.version;

        const QString dump = stepsDump(db, dir.path());
        QFile expected(QStringLiteral(TIRNEL_TEST_DATA_DIR "/upgrade_v%1.txt").arg(band.version));
        // When regenerating, the comparison is skipped, so such a run says nothing about whether
        // the upgrade is still right; the rewritten files have to be compared by hand. In a normal
        // run a missing file ends the test, while a differing dump only marks a failure and the
        // remaining bands are still checked.
        if (regenerate) {
            ASSERT_TRUE(expected.open(QIODevice::WriteOnly | QIODevice::Truncate));
            expected.write(dump.toUtf8());
            continue;
        }
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly)) << expected.fileName().toStdString();
        EXPECT_EQ(dump.toStdString(), expected.readAll().toStdString()) << "version " << band.version;
    }
}
