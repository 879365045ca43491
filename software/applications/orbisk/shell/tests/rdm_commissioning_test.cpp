// A line of RDM fixtures as a commissioning engineer meets it in the program:
// discovered on one DMX universe of the project's controller (the fake
// controller holds the responders), shown in the device table, readdressed
// where they clash, found again at their new addresses, and committed to the
// project as patched fixtures, with undo and redo. What the controller was
// sent is read back byte for byte.

#include "engine_edit_steps.h"
#include "live_controller_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/discovered_fixtures_command.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/operations/rdm_discovery_model.h"
#include "orbisk/commands/universe_commands.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/shell/lumek_app.h"

#include "hardware/controller_actions/rdm_controller.h"
#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAction>
#include <QHeaderView>
#include <QJsonArray>
#include <QTableView>
#include <QUndoGroup>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace rdm_commissioning {

using Archive::ObjectId;

constexpr int WashManufacturer = 0x4A50, WashModel = 0x0C01, WashPersonality = 2, WashFootprint = 12;

// One responder of the fake's table: manufacturer, sub-device, device id,
// model, personality, personality count, footprint, start address, flags.
QJsonArray responder(qint64 id, int start, int model = WashModel, int footprint = WashFootprint)
{
    return QJsonArray{WashManufacturer, 0, id, model, WashPersonality, 3, footprint, start, 0};
}

class RdmCommissioning : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShellTest::openNewProject(app, db, uuid));
        // A three-cell wash of four channels a cell that answers to the line's RDM identity.
        FixtureModel wash;
        wash.spec.key = FixtureModelKey(42, 300, 1);
        wash.spec.name = QStringLiteral("Cell Wash");
        wash.spec.uuid = QUuid::createUuid();
        wash.spec.elementWidth = 40;
        wash.spec.elementHeight = 40;
        wash.spec.rdmKeys.insert(RdmKey{WashManufacturer, WashModel, WashPersonality});
        for (quint16 cell = 0; cell < 3; ++cell) {
            FixtureModelElement element;
            element.index = cell;
            element.patchPoints.append(PatchPointData{0, 4});
            wash.elements.append(element);
        }
        engine()->fixtureLibrary()->addModel(wash, FixtureLibrary::UserSource, QString());
        washModel = wash;
        washKey = engine()->fixtureLibrary()->findRdmSpec(RdmKey{WashManufacturer, WashModel, WashPersonality}).key;
        ASSERT_TRUE(washKey.isValid());

        dmx.kind = UniverseKey::Dmx;
        dmx.number = 7;
        ASSERT_TRUE(push(std::make_unique<AddUniverseCommand>(engine(), QList<UniverseKey>{dmx})));
        universe = UsageTracker::universeForKey(0, dmx, db);
        ASSERT_NE(universe, Archive::INVALID_OBJECT);
    }
    void TearDown() override
    {
        rdm.reset();
        ShellTest::closeProjectUnsaved();
    }

    // The fake as the project's controller, with these responders on its universes.
    void connect(const QJsonArray &devices, bool ends = true)
    {
        const QJsonObject extra{{"rdm", QJsonObject{{"devices", devices}, {"end", ends}}}};
        ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, uuid, db, extra));
        rdm = std::make_unique<RdmController>(engine()->nodeController(), engine()->fixtureLibrary());
        rdm->setTarget(NetTest::controllerKey(ShellTest::FakeControllerSerial),
                       Rdm::DiscoveryModel::rdmUniverseKey(dmx));
    }

    // One whole discovery; the devices it listed.
    std::vector<Rdm::DeviceInfo> discover()
    {
        rdm->discoverAction()->trigger();
        EXPECT_TRUE(rdm->isDiscovering());
        EXPECT_TRUE(NetTest::waitUntil([&] { return !rdm->isDiscovering(); }, 10000));
        return rdm->model()->devices();
    }

    // What the controller was sent of one RDM sub-type.
    std::vector<QByteArray> rdmSent(int subType) const
    {
        std::vector<QByteArray> out;
        for (const QByteArray &m : fake.received("tcp", NetMessage::RDM))
            if (m.size() > 12 && m[12] == subType)
                out.push_back(m);
        return out;
    }

    // The devices to be patched, committed as the discovery's last step does;
    // null when the command was refused.
    CommitDiscoveredFixturesCommand *commit(Rdm::DiscoveryModel &devices, const PatchRecordContainer &displaced)
    {
        auto command = std::make_unique<CommitDiscoveredFixturesCommand>(engine(), dmx, displaced);
        for (const auto &device : devices.patchableDevices())
            command->addDiscoveredFixture(quint32(device.newAddress), quint32(device.footprint),
                                          device.fixtureModelKey);
        CommitDiscoveredFixturesCommand *made = command.get();
        return push(std::move(command)) ? made : nullptr;
    }

    // The planned start addresses by device id; with send, each is also
    // sent to its device, 1-based, as the wizard readdresses them.
    std::map<quint32, int> planned(Rdm::DiscoveryModel &devices, bool send = false)
    {
        std::map<quint32, int> out;
        for (const auto &device : devices.devicesToReaddress()) {
            out[device.uid.device] = device.newAddress;
            if (!send)
                continue;
            Rdm::DeviceInfo info;
            info.id = device.uid;
            EXPECT_TRUE(rdm->setStartAddress(info, quint16(device.newAddress + 1)));
        }
        return out;
    }

    // Two washes the project patches at 1 and 13 without placing them.
    std::vector<quint32> patchTwoWashes()
    {
        ShellTest::addProjectFixtureModel(washModel, db);
        auto drawn = std::make_unique<CreateAndPatchFixturesCommand>(washKey, 2, quint32(universe), 0,
                                                                     PatchRecordContainer(), engine(), nullptr);
        CreateAndPatchFixturesCommand *made = drawn.get();
        EXPECT_TRUE(push(std::move(drawn)));
        return made->createdFixtures();
    }

    // The patch of the universe: start address to fixture.
    std::map<int, quint32> patchOfUniverse() const
    {
        std::map<int, quint32> starts;
        for (const auto &record : LumekAppEngine::patchCache()->records().patchesOfUniverse(universe)) {
            auto at = starts.begin();
            for (; at != starts.end(); ++at)
                if (at->second == record.fixtureId)
                    break;
            if (at == starts.end())
                starts[record.address] = record.fixtureId;
            else if (record.address < at->first) {
                starts.erase(at);
                starts[record.address] = record.fixtureId;
            }
        }
        return starts;
    }

    uint32_t db = 0;
    QUuid uuid;
    UniverseKey dmx;
    ObjectId universe = Archive::INVALID_OBJECT;
    FixtureModelKey washKey;
    FixtureModel washModel;
    NetTest::FakeNode fake;
    std::unique_ptr<RdmController> rdm;
};

} // namespace rdm_commissioning

using namespace rdm_commissioning;

TEST_F(RdmCommissioning, ALineIsReaddressedFoundAgainAndCommitted)
{
    NETTEST_IN_NAMESPACE();
    // Two washes left at 1, a third overlapping them at 10, and a device of
    // a type the library does not know at 100.
    connect(QJsonArray{responder(1, 1), responder(2, 1), responder(3, 10), responder(4, 100, 0x0999, 8)});
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Rdm::DeviceInfo> found = discover();
    ASSERT_EQ(found.size(), 4u);

    // The start request on universe kind 1, number 7.
    const auto starts = rdmSent(0);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].toHex(), QByteArray("93817f5d00000014002b0000" "00" "0001" "00000007" "01"));

    // The device table as the engineer reads it; rendered for a look.
    RdmDeviceModel *table = rdm->model();
    auto text = [&](int row, int column) { return table->data(table->index(row, column), Qt::DisplayRole).toString(); };
    EXPECT_EQ(text(0, 0), QStringLiteral("00000001"));
    EXPECT_EQ(text(0, 2), QStringLiteral("Cell Wash"));
    EXPECT_EQ(text(3, 2), QStringLiteral("Unknown (id: 0x0999)"));
    EXPECT_EQ(text(2, 5), QStringLiteral("10"));
    {
        QTableView view;
        view.setModel(table);
        view.resize(760, 180);
        view.horizontalHeader()->setStretchLastSection(true);
        view.resizeColumnsToContents();
        view.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(view.grab().save(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR "/rdm_device_table.png")));
    }

    // Clashes: the two at 1 are identical, the one at 10 overlaps both.
    Rdm::DiscoveryModel devices;
    devices.setDevices(found);
    for (auto &device : devices.allDevices())
        device.fixtureModelKey =
            engine()->fixtureLibrary()->findRdmSpec(RdmKey{device.manufacturerId, device.modelId, device.personality}).key;
    std::map<quint32, int> flags;
    for (const auto &device : devices.allDevices())
        flags[device.uid.device] = device.flags;
    EXPECT_EQ(flags, (std::map<quint32, int>{{1, 3}, {2, 3}, {3, 1}, {4, 0}}));
    const PatchRecordContainer displaced =
        devices.setExistingPatch(LumekAppEngine::patchCache()->records().patchesOfUniverse(universe), true);
    EXPECT_TRUE(displaced.empty());
    ASSERT_TRUE(devices.needsReaddressing(false));

    // Best fit on the empty universe: the washes side by side from 0, then the 8-channel device.
    ASSERT_TRUE(devices.autoAddress(false));
    EXPECT_EQ(planned(devices, true), (std::map<quint32, int>{{2, 12}, {3, 24}, {4, 36}}));

    // Each set request names the universe and the device; the address is 1-based.
    ASSERT_TRUE(NetTest::waitUntil([&] { return rdmSent(3).size() == 3u; }));
    const auto sets = rdmSent(3);
    EXPECT_EQ(sets[0].toHex(), QByteArray("93817f5d0000001d002b0000" "03" "0001" "00000007" "4a50" "0000" "00000002" "000d"));
    EXPECT_EQ(sets[1].toHex(), QByteArray("93817f5d0000001d002b0000" "03" "0001" "00000007" "4a50" "0000" "00000003" "0019"));
    EXPECT_EQ(sets[2].toHex(), QByteArray("93817f5d0000001d002b0000" "03" "0001" "00000007" "4a50" "0000" "00000004" "0025"));

    // Found again: each at its new address, no clash left.
    const std::vector<Rdm::DeviceInfo> again = discover();
    std::map<quint32, int> addresses;
    for (const auto &d : again)
        addresses[d.id.device] = d.startAddress;
    EXPECT_EQ(addresses, (std::map<quint32, int>{{1, 1}, {2, 13}, {3, 25}, {4, 37}}));
    Rdm::DiscoveryModel settled;
    settled.setDevices(again);
    settled.setExistingPatch(LumekAppEngine::patchCache()->records().patchesOfUniverse(universe), true);
    EXPECT_FALSE(settled.hasProblems());

    // Committed: one fixture per known device, patched at its address; the unknown one is left out.
    CommitDiscoveredFixturesCommand *committed = commit(devices, displaced);
    ASSERT_NE(committed, nullptr);
    EXPECT_EQ(engine()->undoManager()->group()->undoText(), QStringLiteral("Commit Discovered Fixtures"));
    const std::vector<quint32> created = committed->createdFixtures();
    ASSERT_EQ(created.size(), 3u);
    const std::map<int, quint32> patched{{0, created[0]}, {12, created[1]}, {24, created[2]}};
    EXPECT_EQ(patchOfUniverse(), patched);
    for (quint32 id : created) {
        const auto fixture = Archive::getObject<Fixture>(id, db);
        ASSERT_TRUE(fixture);
        EXPECT_EQ(fixture->userObjectId().name(), QStringLiteral("Cell Wash"));
    }

    undo();
    EXPECT_TRUE(patchOfUniverse().empty());
    for (quint32 id : created)
        EXPECT_FALSE(Archive::getObject<Fixture>(id, db)) << "undo takes the fixtures away";
    redo();
    EXPECT_EQ(patchOfUniverse(), patched) << "redo brings the same fixtures back";
}

TEST_F(RdmCommissioning, AResponderReportedTwiceIsOneDevice)
{
    NETTEST_IN_NAMESPACE();
    // A controller that reports one responder twice in one search (a
    // repeated answer on a noisy line) still has one device there.
    connect(QJsonArray{responder(1, 1), responder(5, 40), responder(5, 40)});
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Rdm::DeviceInfo> found = discover();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].id.device, 5u);

    // Nothing clashes, so nothing is readdressed and each device is patched once.
    Rdm::DiscoveryModel devices;
    devices.setDevices(found);
    devices.setExistingPatch(LumekAppEngine::patchCache()->records().patchesOfUniverse(universe), true);
    EXPECT_FALSE(devices.hasProblems());
    EXPECT_TRUE(devices.devicesToReaddress().empty());
}

TEST_F(RdmCommissioning, ACancelledSearchSendsItsStopAndKeepsWhatItFound)
{
    NETTEST_IN_NAMESPACE();
    // A search that the controller never ends by itself, cancelled once two
    // devices are listed.
    connect(QJsonArray{responder(1, 1), responder(2, 13)}, false);
    ASSERT_FALSE(HasFatalFailure());
    rdm->startDiscovery();
    ASSERT_TRUE(NetTest::waitUntil([&] { return rdm->model()->rowCount() == 2; }));
    rdm->stopDiscovery();
    EXPECT_FALSE(rdm->isDiscovering());
    EXPECT_TRUE(rdm->discoverAction()->isEnabled());
    ASSERT_TRUE(NetTest::waitUntil([&] { return rdmSent(0).size() == 2u; }));
    EXPECT_EQ(rdmSent(0)[1].toHex(), QByteArray("93817f5d00000014002b0000" "00" "0001" "00000007" "00"));
    EXPECT_EQ(rdm->model()->rowCount(), 2) << "what was found stays listed";
    EXPECT_TRUE(patchOfUniverse().empty()) << "nothing reaches the project";
}

TEST_F(RdmCommissioning, DiscardedPatchGivesWayAndUndoPutsItBack)
{
    NETTEST_IN_NAMESPACE();
    // Two washes the project already patches at 1 and 13 without placing
    // them on the plan; the line holds two washes at 1 and 13 too.
    const std::vector<quint32> old = patchTwoWashes();
    ASSERT_EQ(old.size(), 2u);
    const std::map<int, quint32> before{{0, old[0]}, {12, old[1]}};
    ASSERT_EQ(patchOfUniverse(), before);

    connect(QJsonArray{responder(1, 1), responder(2, 13)});
    ASSERT_FALSE(HasFatalFailure());
    Rdm::DiscoveryModel devices;
    devices.setDevices(discover());
    for (auto &device : devices.allDevices())
        device.fixtureModelKey = washKey;
    // Kept, the old patch stands in the way; discarded, it is handed to the commit.
    devices.setExistingPatch(LumekAppEngine::patchCache()->records().patchesOfUniverse(universe), true);
    EXPECT_TRUE(devices.needsReaddressing(false));
    const PatchRecordContainer displaced =
        devices.setExistingPatch(LumekAppEngine::patchCache()->records().patchesOfUniverse(universe), false);
    EXPECT_FALSE(devices.hasProblems());

    auto modelCount = [&] {
        quint64 n = 0;
        for (auto it = Archive::objects<FixtureModel>(db); it.next();)
            ++n;
        return n;
    };
    const quint64 models = modelCount();
    CommitDiscoveredFixturesCommand *committed = commit(devices, displaced);
    ASSERT_NE(committed, nullptr);
    const std::vector<quint32> created = committed->createdFixtures();
    ASSERT_EQ(created.size(), 2u);
    const std::map<int, quint32> after{{0, created[0]}, {12, created[1]}};
    EXPECT_EQ(patchOfUniverse(), after);
    for (quint32 id : old)
        EXPECT_FALSE(Archive::getObject<Fixture>(id, db)) << "left unpatched and unplaced, the old fixture goes";
    EXPECT_EQ(modelCount(), models) << "the project's own type is reused";

    undo();
    EXPECT_EQ(patchOfUniverse(), before);
    for (quint32 id : old)
        EXPECT_TRUE(Archive::getObject<Fixture>(id, db));
    redo();
    EXPECT_EQ(patchOfUniverse(), after);
}

TEST_F(RdmCommissioning, ReaddressingStepsAroundTheKeptPatchAndADeviceLeftWhereItIs)
{
    NETTEST_IN_NAMESPACE();
    // The project already patches two washes at 1 and 13; on the line a
    // wash at 1 in their way, one at 25 clear of them, one at 30 over that
    // one, and an 8-channel device of another type at 200.
    const std::vector<quint32> old = patchTwoWashes();
    ASSERT_EQ(old.size(), 2u);

    connect(QJsonArray{responder(1, 1), responder(2, 25), responder(3, 30), responder(4, 200, 0x0999, 8)});
    ASSERT_FALSE(HasFatalFailure());
    Rdm::DiscoveryModel devices;
    devices.setDevices(discover());
    for (auto &device : devices.allDevices())
        device.fixtureModelKey =
            engine()->fixtureLibrary()->findRdmSpec(RdmKey{device.manufacturerId, device.modelId, device.personality}).key;
    const PatchRecordContainer displaced =
        devices.setExistingPatch(LumekAppEngine::patchCache()->records().patchesOfUniverse(universe), true);
    ASSERT_TRUE(devices.needsReaddressing(false));

    // Everything readdressed: the line goes in behind the kept patch.
    ASSERT_TRUE(devices.autoAddress(false));
    EXPECT_EQ(planned(devices), (std::map<quint32, int>{{1, 24}, {2, 36}, {3, 48}, {4, 60}}));

    // The engineer leaves the wash at 25 where it is and plans again: it
    // keeps its address, and the others go round it as round the patch.
    for (auto &device : devices.allDevices())
        if (device.uid.device == 2)
            device.flags |= Rdm::DiscoveryModel::NotReaddressed;
    ASSERT_TRUE(devices.autoAddress(false));
    EXPECT_EQ(planned(devices, true), (std::map<quint32, int>{{1, 36}, {3, 48}, {4, 60}}));
    ASSERT_TRUE(NetTest::waitUntil([&] { return rdmSent(3).size() == 3u; }));
    const std::vector<Rdm::DeviceInfo> again = discover();
    std::map<quint32, int> addresses;
    for (const auto &d : again)
        addresses[d.id.device] = d.startAddress;
    EXPECT_EQ(addresses, (std::map<quint32, int>{{1, 37}, {2, 25}, {3, 49}, {4, 61}}));
    Rdm::DiscoveryModel settled;
    settled.setDevices(again);
    settled.setExistingPatch(LumekAppEngine::patchCache()->records().patchesOfUniverse(universe), true);
    EXPECT_FALSE(settled.hasProblems()) << "found again, nothing clashes with the line or the patch";

    // Committed beside the kept patch, each known device where it now answers.
    CommitDiscoveredFixturesCommand *committed = commit(devices, displaced);
    ASSERT_NE(committed, nullptr);
    const std::vector<quint32> created = committed->createdFixtures();
    ASSERT_EQ(created.size(), 3u);
    const std::map<int, quint32> patched{{0, old[0]}, {12, old[1]}, {24, created[0]}, {36, created[1]}, {48, created[2]}};
    EXPECT_EQ(patchOfUniverse(), patched);
    undo();
    EXPECT_EQ(patchOfUniverse(), (std::map<int, quint32>{{0, old[0]}, {12, old[1]}}));
    redo();
    EXPECT_EQ(patchOfUniverse(), patched);
}

TEST_F(RdmCommissioning, IdenticalWashesKeepTheirSharedAddress)
{
    NETTEST_IN_NAMESPACE();
    // Two washes set alike on purpose at 1, and a third at 5 over both.
    connect(QJsonArray{responder(1, 1), responder(2, 1), responder(3, 5)});
    ASSERT_FALSE(HasFatalFailure());
    Rdm::DiscoveryModel devices;
    devices.setDevices(discover());
    for (auto &device : devices.allDevices())
        device.fixtureModelKey = washKey;
    const PatchRecordContainer displaced =
        devices.setExistingPatch(LumekAppEngine::patchCache()->records().patchesOfUniverse(universe), true);
    EXPECT_TRUE(devices.hasIdenticalDevices());
    ASSERT_TRUE(devices.needsReaddressing(true)) << "the third still overlaps them";

    // Grouped, the pair stays together where it is and only the third moves.
    ASSERT_TRUE(devices.autoAddress(true));
    EXPECT_EQ(planned(devices, true), (std::map<quint32, int>{{3, 12}}));
    ASSERT_TRUE(NetTest::waitUntil([&] { return rdmSent(3).size() == 1u; }));
    Rdm::DiscoveryModel settled;
    settled.setDevices(discover());
    settled.setExistingPatch(LumekAppEngine::patchCache()->records().patchesOfUniverse(universe), true);
    EXPECT_TRUE(settled.hasIdenticalDevices());
    EXPECT_FALSE(settled.needsReaddressing(true)) << "alike is allowed";
    EXPECT_TRUE(settled.needsReaddressing(false));

    // Committed: the pair, taking the same levels, is one fixture; the third
    // stands behind it.
    CommitDiscoveredFixturesCommand *committed = commit(devices, displaced);
    ASSERT_NE(committed, nullptr);
    const std::vector<quint32> created = committed->createdFixtures();
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(patchOfUniverse(), (std::map<int, quint32>{{0, created[0]}, {12, created[1]}}));
}
