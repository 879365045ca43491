// The DALI controller against the fake node's simulated bus over real TCP:
// finding, addressing, clashes, moves, groups and the configuration upload of
// a real project database; the ballast list model on its own.

#include "hardware/controller_actions/dali_controller.h"

#include "hardware/controller_network/net_message.h"
#include "hardware/dali/dali_frames.h"

#include "actions_test_support.h"
#include "found_node.h"

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/trigger_directories.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/tests/model_fixture.h"
#include "lx_objects/universe.h"

#include <QAction>
#include <QJsonArray>
#include <QSignalSpy>

#include <algorithm>

using ActionsTest::widgetsApplication;
using Archive::ObjectId;

namespace {

// Both the array index of the Controller object and the id that change signals must carry to be
// noticed.
constexpr ObjectId CONTROLLER = 3;
// The project holds one DALI interface; 7 names one without an owner.
constexpr ObjectId INTERFACE = 0;
constexpr ObjectId UNOWNED = 7;
// The DALI COMPARE command as a forward frame; counting it shows how often a search address was
// tried.
constexpr uint32_t COMPARE_FRAME = 0xA900;

// Bare forward frames the fake saw from event `from` on.
std::vector<uint32_t> frames(const NetTest::FakeNode &fake, size_t from = 0)
{
    // Starts at an event index, so a test can take the event count first and then look only at
    // what an action sent afterwards.
    std::vector<uint32_t> out;
    for (size_t i = from; i < fake.events().size(); ++i) {
        const QJsonObject &e = fake.events()[i];
        if (e.value("event") != QLatin1String("tcp") || e.value("type").toInt() != NetMessage::DALI_COMMAND)
            continue;
        const QByteArray m = QByteArray::fromHex(e.value("hex").toString().toLatin1());
        // Other record kinds share the message type, so the kind byte and exact length select the
        // frames. The frame is stored high byte first: 00 00 01 C2 becomes 0x01C2.
        if (m.size() == 21 && m[14] == 5)
            out.push_back(uint32_t(uint8_t(m[15])) << 24 | uint32_t(uint8_t(m[16])) << 16 |
                          uint32_t(uint8_t(m[17])) << 8 | uint8_t(m[18]));
    }
    return out;
}

// Queued commands (record kind 6) the fake saw: address, kind, options, level.
std::vector<std::vector<int>> queuedCommands(const NetTest::FakeNode &fake)
{
    // Reads the whole event log with no start index, so the result includes commands from earlier
    // in the same test.
    std::vector<std::vector<int>> out;
    for (const QByteArray &m : fake.received("tcp", NetMessage::DALI_COMMAND))
        if (m.size() > 19 && m[14] == 6)
            out.push_back({uint8_t(m[15]), uint8_t(m[16]), uint8_t(m[17]), uint8_t(m[18]), uint8_t(m[19])});
    return out;
}

QJsonArray simulatedBallasts(NetTest::FakeNode &fake)
{
    // Taken before the command goes out, so the wait cannot be met by a dali_state event from an
    // earlier call.
    const size_t from = fake.events().size();
    fake.command(QJsonObject{{"cmd", "dali_state"}, {"serial", "C0FFEE"}});
    return fake.waitFor([](const QJsonObject &e) { return e.value("event") == QLatin1String("dali_state"); }, 5000,
                        from)
        .value("ballasts")
        .toArray();
}

// The short addresses on the bus, sorted; -1 for a ballast without one.
std::vector<int> shortAddresses(const QJsonArray &ballasts)
{
    // Sorting makes the result independent of which ballast won which address; equal addresses
    // stay as repeats, so a clash shows as {0, 0}.
    std::vector<int> out;
    for (const QJsonValue &b : ballasts)
        out.push_back(b.toObject().value("short").isNull() ? -1 : b.toObject().value("short").toInt());
    std::sort(out.begin(), out.end());
    return out;
}

// Empty objects carry no short address, so the ballasts start out unaddressed.
QJsonArray unaddressed(int count)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject());
    return out;
}

// The groups value is a bit mask with one bit per group: 0x0005 puts the ballast in groups 0 and
// 2.
QJsonObject ballast(int shortAddress, int random, int groups = 0)
{
    return QJsonObject{{"short", shortAddress}, {"random", random}, {"groups", groups}};
}

std::vector<int> range(int count)
{
    std::vector<int> out(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out[size_t(i)] = i;
    return out;
}

// Looks only at the last report. Equal values mean the end, and that covers the 0 of 0 which
// closes an upload.
bool finished(const QSignalSpy &progress)
{
    return !progress.isEmpty() && progress.last().at(0).toInt() == progress.last().at(1).toInt();
}

// Gives each test a project database, a fake node reached through a real session, and the
// controller under test. A test adds its project, builds the usage index, starts the node and then
// makes the controller, in that order where it needs all four.
class DaliBus : public ModelFixture::Database
{
protected:
    void SetUp() override
    {
        ModelFixture::Database::SetUp();
        // Set before any object is added, and before a DaliController, which is given no database
        // of its own, can look one up.
        Archive::setCurrentDatabase(db);
        widgetsApplication();
    }

    void TearDown() override
    {
        // The DALI controller points at the node's controller, so it goes first, and both go
        // before the database is taken down.
        dali.reset();
        node.reset();
        ModelFixture::Database::TearDown();
    }

    void edit(const std::function<void()> &change)
    {
        Archive::EditTransaction transaction(db);
        change();
        transaction.commit();
    }

    // Controller 3, a node's serial, carries the DALI interface.
    void addProject(const char *serial = "C0FFEE", std::map<quint32, DaliGroup> groups = {})
    {
        auto *controller = new Controller;
        controller->setKind(7);
        // With an empty serial the controller exists but names no node, which is the
        // ControllerUnlinked state.
        if (*serial)
            controller->setNameFor(0, QString::fromLatin1(serial));
        // This link makes controller 3 the owner of the interface; without it the interface would
        // have no controller.
        controller->setLinkedUniverseId(INTERFACE);
        add(Controller::ARRAY_ID, controller, CONTROLLER);
        auto *interface = new DaliInterface;
        interface->groups = std::move(groups);
        add(DaliInterface::ARRAY_ID, interface, INTERFACE);
    }

    // Tests that add a project call this afterwards and before choosing an interface, so the index
    // covers the link between controller and interface.
    void buildUsage()
    {
        edit([&] { UsageTracker::registerUsageTypes(db); });
    }

    bool startNode(const QJsonObject &daliSpec, const QJsonObject &extra = QJsonObject())
    {
        node = std::make_unique<NetTest::FoundNode>();
        QJsonObject spec = NetTest::nodeSpec();
        spec["groups"] = 7;
        spec["dali"] = daliSpec;
        // Applied last, so an extra key replaces one of the same name set above, the DALI
        // description included.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            spec[it.key()] = it.value();
        return node->start(spec);
    }

    // Describes the node's bus anew; the session stays.
    void redescribe(const QJsonObject &daliSpec, const QJsonObject &extra = QJsonObject())
    {
        // Built afresh from the base description, so an extra passed to an earlier call, such as
        // dali_duplicate, is not carried over.
        QJsonObject spec = NetTest::nodeSpec();
        spec["groups"] = 7;
        spec["dali"] = daliSpec;
        for (auto it = extra.begin(); it != extra.end(); ++it)
            spec[it.key()] = it.value();
        node->fake.command(spec);
    }

    void makeController()
    {
        // The node controller has one reply handler: the old controller gives it up first.
        dali.reset();
        // A new controller has no kept lists, so a case cannot see ballasts found by the one
        // before it.
        dali = std::make_unique<DaliController>(&node->controller, &patchCache);
        dali->setInterface(INTERFACE);
    }

    bool run(QAction *action, int milliseconds = 30000)
    {
        // The spy must exist before the trigger, because an operation with nothing to do reports
        // its end inside the call.
        QSignalSpy progress(dali.get(), &DaliController::progress);
        action->trigger();
        // Needs both the closing progress report and the idle state, so the next action does not
        // meet a controller that is still busy. False means the time ran out.
        return NetTest::waitUntil([&] { return finished(progress) && dali->operation() == 0; }, milliseconds);
    }

    // The model's present set matches the bus, with every random address.
    void expectModelMatchesBus(const QJsonArray &ballasts)
    {
        // Suits a bus without clashes: two ballasts on one address would set the same bit, and the
        // model holds just one random address to compare with both.
        uint64_t present = 0;
        for (const QJsonValue &v : ballasts) {
            const QJsonObject b = v.toObject();
            if (b.value("short").isNull())
                continue;
            const int address = b.value("short").toInt();
            present |= uint64_t(1) << address;
            EXPECT_EQ(dali->ballastModel()->randomAddress(address), uint32_t(b.value("random").toInt())) << address;
        }
        EXPECT_EQ(dali->ballastModel()->presentSet(), present);
    }

    // Declared before the controller that holds its address, so it is destroyed after it.
    PatchCache patchCache;
    std::unique_ptr<NetTest::FoundNode> node;
    std::unique_ptr<DaliController> dali;
};

} // namespace

// Drives the model without a bus. Rows are the addresses in the present or clash set, in ascending
// order, while state, random address and groups are kept for all 64 addresses whether listed or
// not.
TEST(DaliBallastModel, RowsRolesAndSets)
{
    widgetsApplication();
    DaliBallastModel model;
    QSignalSpy changed(&model, &DaliBallastModel::ballastsChanged);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.firstAbsentAddress(), -1);
    EXPECT_FALSE(model.hasPresentBallast());
    // 0xFFFFFF is the random address of a ballast about which nothing is known.
    EXPECT_EQ(model.randomAddress(0), 0xFFFFFFu);

    // Addresses run from 0 to 63; those on either side are ignored, without a change signal.
    model.setState(64, 1);
    model.setState(-1, 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.rowCount(), 0);

    model.setState(5, 1);
    ASSERT_EQ(model.rowCount(), 1);
    // People count ballasts from one, so address 5 reads as 6, while role 257 gives the bare
    // address.
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("6"));
    EXPECT_EQ(model.data(model.index(0), 257).toULongLong(), 5u);
    EXPECT_FALSE(model.data(model.index(0), 258).toBool());
    EXPECT_FALSE(model.data(model.index(0), Qt::ToolTipRole).isValid());
    // Row 1 does not exist, so the index is invalid and the model has to answer it with an invalid
    // value.
    EXPECT_FALSE(model.data(model.index(1), Qt::DisplayRole).isValid());
    EXPECT_TRUE(model.hasPresentBallast());

    // Turning a present address into a clash leaves it in the present set too; it must still take
    // one row, now with the clash role set.
    model.setState(5, 2);
    ASSERT_EQ(model.rowCount(), 1) << "in both sets, one row";
    EXPECT_TRUE(model.data(model.index(0), 258).toBool());
    model.setState(2, 2);
    // An absent address is remembered but gets no row, so the count stays at the two rows for 2
    // and 5.
    model.setState(40, 3);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0), 257).toULongLong(), 2u) << "ascending";
    EXPECT_EQ(model.firstAbsentAddress(), 40);
    // One signal for each accepted call: two for address 5, one for 2 and one for 40.
    EXPECT_EQ(changed.count(), 4);

    // The bytes are passed low first, so 0x56, 0x34, 0x12 make 0x123456.
    model.setRandomAddress(3, 0x56, 0x34, 0x12);
    EXPECT_EQ(model.randomAddress(3), 0x123456u);
    // Byte 1 is the middle one, turning 0x123456 into 0x12AB56. Byte 3 and address 64 are out of
    // range and must change nothing.
    model.setRandomByte(3, 1, 0xAB);
    model.setRandomByte(3, 3, 0xCD);
    model.setRandomByte(64, 0, 0xCD);
    EXPECT_EQ(model.randomAddress(3), 0x12AB56u);
    model.setState(3, 1);
    // The state and random address go to 7, and 3 is left absent with its random address unknown
    // again, ready to be given out.
    model.moveEntry(3, 7);
    EXPECT_EQ(model.state(7), 1);
    EXPECT_EQ(model.randomAddress(7), 0x12AB56u);
    EXPECT_EQ(model.state(3), 3);
    EXPECT_EQ(model.randomAddress(3), 0xFFFFFFu);
    // Address 5 still counts as present although its state is a clash; address 2 was only ever a
    // clash, so it does not.
    EXPECT_EQ(model.presentSet(), (uint64_t(1) << 5) | (uint64_t(1) << 7));
    model.setRandomAddress(5, 1, 2, 3);
    model.swapRandomAddresses(5, 7);
    EXPECT_EQ(model.randomAddress(5), 0x12AB56u);
    EXPECT_EQ(model.randomAddress(7), 0x030201u);

    // Takes one address out of both sets, or all addresses with -1. The state stays, so address 5
    // still reads 2 although its row has gone.
    model.clearSets(5);
    EXPECT_EQ(model.presentSet(), uint64_t(1) << 7);
    EXPECT_EQ(model.clashSet(), uint64_t(1) << 2);
    EXPECT_EQ(model.state(5), 2) << "sets only";
    model.clearSets(-1);
    EXPECT_EQ(model.rowCount(), 0);

    // Bits are added to those already known, since the groups arrive in two halves: 0x0101 and
    // 0x0002 give 0x0103. Address 64 is ignored.
    model.addGroupBits(9, 0x0101);
    model.addGroupBits(9, 0x0002);
    model.addGroupBits(64, 1);
    EXPECT_TRUE(model.groups(9).known);
    EXPECT_EQ(model.groups(9).mask, 0x0103);
    model.clearGroups();
    EXPECT_FALSE(model.groups(9).known);

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Unlike clearSets, this also forgets the states, so no address counts as absent afterwards.
    model.clearAll();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.state(7), 0);
    EXPECT_EQ(model.firstAbsentAddress(), -1);
}

// Needs no node: the NodeController here has found nothing, so the states stop at
// ControllerOffline. The test walks up the states one cause at a time and then checks what happens
// to the lists.
TEST_F(DaliBus, OnlineStateFollowsTheInterfaceAndItsController)
{
    NodeController controller;
    DaliController dali(&controller, &patchCache);
    QSignalSpy states(&dali, &DaliController::onlineStateChanged);
    // No state has been computed before the first setInterface, so the value is outside the enum.
    EXPECT_EQ(dali.onlineState(), -1);
    EXPECT_EQ(dali.findAddressedAction()->text(), QStringLiteral("Find Addressed Ballasts"));
    EXPECT_EQ(dali.uploadConfigurationAction()->text(), QStringLiteral("Upload Configuration"));
    EXPECT_TRUE(dali.identifyEmergencyAction()->isCheckable());
    EXPECT_TRUE(dali.highlightAction()->isCheckable());
    EXPECT_FALSE(dali.findAddressedAction()->isEnabled());

    // An interface nobody owns, then one whose controller has no node, then
    // one whose node is not on the network.
    addProject("");
    buildUsage();
    dali.setInterface(UNOWNED);
    EXPECT_EQ(dali.onlineState(), DaliController::NoController);
    dali.setInterface(INTERFACE);
    EXPECT_EQ(dali.onlineState(), DaliController::ControllerUnlinked);
    // Editing the database does not by itself move the state; that takes the change signal below
    // with the id of the owning controller.
    edit([&] { Archive::editObject<Controller>(CONTROLLER, db)->setNameFor(0, QStringLiteral("C0FFEE")); });
    Archive::ObjectChangeSignal change;
    change.objectId = 4;
    dali.onControllerChanged(change);
    EXPECT_EQ(dali.onlineState(), DaliController::ControllerUnlinked) << "another controller";
    change.objectId = CONTROLLER;
    // The controller now names a serial, but no such node has been found, so the state moves from
    // unlinked to offline.
    dali.onControllerChanged(change);
    EXPECT_EQ(dali.onlineState(), DaliController::ControllerOffline);
    dali.setInterface(Archive::INVALID_OBJECT);
    EXPECT_EQ(dali.onlineState(), DaliController::NoInterface);
    EXPECT_EQ(dali.ballastModel(), nullptr);

    std::vector<int> seen;
    for (const auto &args : states)
        seen.push_back(args.at(0).toInt());
    // One signal per real change: the signal about controller 4 left the state at 2, so no second
    // 2 appears.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 0}));

    // Each interface keeps its list while another is shown; reset drops them.
    dali.setInterface(INTERFACE);
    dali.ballastModel()->setState(4, 1);
    dali.setInterface(UNOWNED);
    EXPECT_EQ(dali.ballastModel()->rowCount(), 0);
    dali.setInterface(INTERFACE);
    EXPECT_EQ(dali.ballastModel()->rowCount(), 1);
    states.clear();
    dali.reset();
    EXPECT_EQ(dali.ballastModel(), nullptr);
    // The state was ControllerOffline before the reset, so exactly one change, to NoInterface, is
    // expected.
    ASSERT_EQ(states.count(), 1);
    EXPECT_EQ(states.at(0).at(0).toInt(), 0);
    dali.setInterface(INTERFACE);
    // The ballast set on address 4 is gone, which shows that the list was dropped and not just
    // hidden.
    EXPECT_EQ(dali.ballastModel()->rowCount(), 0);
}

// Runs the same check over a table of buses: find first, then address, readdress or resolve, and
// compare the short addresses on the simulated bus with the expected ones and with the model.
TEST_F(DaliBus, AddressingLeavesEveryBallastWithItsOwnShortAddress)
{
    NETTEST_IN_NAMESPACE();
    addProject();
    buildUsage();
    ASSERT_TRUE(startNode(QJsonObject{{"ballasts", QJsonArray()}}));

    // Addresses 0, 2 and 9 are taken and two ballasts have none. Addressing fills the lowest gaps,
    // 1 and 3, giving {0, 1, 2, 3, 9}; readdressing numbers all five from 0.
    const QJsonArray preAddressed{ballast(0, 0x100000), ballast(2, 0x200000), ballast(9, 0x300000), QJsonObject(),
                                  QJsonObject()};
    struct Case
    {
        const char *name;
        QJsonArray ballasts;
        QJsonObject extra;
        // "address", "readdress" or a short address whose clash to resolve.
        QString action;
        // Sorted, and compared with the bus itself, not with what the model believes.
        std::vector<int> shorts;
        QString error;
    };
    const Case cases[] = {
        {"no ballast", QJsonArray(), {}, "address", {}, {}},
        {"one", unaddressed(1), {}, "address", {0}, {}},
        {"five", unaddressed(5), {}, "address", range(5), {}},
        {"sixty-four", unaddressed(64), {}, "address", range(64), {}},
        {"pre-addressed set", preAddressed, {}, "address", {0, 1, 2, 3, 9}, {}},
        {"readdress all", preAddressed, {}, "readdress", range(5), {}},
        {"clash on 7", QJsonArray{ballast(7, 0x111111), ballast(7, 0x222222), ballast(1, 0x333333)}, {}, "7",
         {1, 7, 8}, {}},
        {"every reply twice", unaddressed(5), {{"dali_duplicate", true}}, "address", range(5), {}},
        {"equal random addresses", unaddressed(2), {}, "address", {0, 0}, "Failed to programme ballast"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject bus{{"ballasts", c.ballasts}};
        // Both ballasts are made to draw 0x123456, so they answer each search together and cannot
        // be told apart. They take address 0 as a pair, and the operation ends with an error.
        if (QLatin1String(c.name) == QLatin1String("equal random addresses"))
            bus["randoms"] = QJsonArray{0x123456, 0x123456};
        redescribe(bus, c.extra);
        makeController();
        // The session from startNode is still up, so a new controller is online at once, without
        // waiting.
        ASSERT_EQ(dali->onlineState(), DaliController::Online);
        QSignalSpy errors(dali.get(), &DaliController::error);
        QSignalSpy texts(dali.get(), &DaliController::progressText);

        // Addressing hands out only addresses known to be absent, and this run is what finds them.
        ASSERT_TRUE(run(dali->findAddressedAction()));
        // Taken after the finding run, so the COMPARE count below covers addressing alone.
        const size_t from = node->fake.events().size();
        if (c.action == QLatin1String("address")) {
            // The case with sixty-four ballasts comes through here, hence the longer limit.
            ASSERT_TRUE(run(dali->addressAction(), 60000));
        } else if (c.action == QLatin1String("readdress")) {
            ASSERT_TRUE(run(dali->readdressAllAction()));
        } else {
            const int address = c.action.toInt();
            // Two replies with different bytes to one query collide, so the finding run marks the
            // address as a clash.
            EXPECT_EQ(dali->ballastModel()->clashSet(), uint64_t(1) << address);
            // The action works on the selected ballast, so with no selection it stays disabled
            // even though a clash is known.
            EXPECT_FALSE(dali->resolveClashAction()->isEnabled());
            dali->setSelectedBallast(address);
            EXPECT_TRUE(dali->resolveClashAction()->isEnabled());
            ASSERT_TRUE(run(dali->resolveClashAction()));
            // The address selected may now belong to either of the two ballasts, so the selection
            // is dropped.
            EXPECT_EQ(dali->selectedBallast(), -1);
        }
        // Gives the last frames time to reach the fake before its state is read.
        NetTest::spin(50);
        const QJsonArray bus2 = simulatedBallasts(node->fake);
        // In the clash case one ballast keeps 7 and the other gets 8, not the free address 0: the
        // search for a free address goes upwards from the clash.
        EXPECT_EQ(shortAddresses(bus2), c.shorts);
        if (c.error.isEmpty()) {
            EXPECT_EQ(errors.count(), 0);
            expectModelMatchesBus(bus2);
        } else {
            ASSERT_EQ(errors.count(), 1);
            EXPECT_EQ(errors.at(0).at(0).toString(), c.error);
            // The failed ballasts must not be listed as present, although both now answer on
            // address 0.
            EXPECT_FALSE(dali->ballastModel()->hasPresentBallast());
        }
        EXPECT_EQ(texts.at(0).at(0).toString(), QStringLiteral("Finding addressed ballasts..."));
        if (c.ballasts.isEmpty()) {
            // One search address, 0xFFFFFF, left silent nine times.
            const auto sent = frames(node->fake, from);
            // A silent answer is not believed the first time: one COMPARE and eight repeats, 1 + 8
            // = 9, before the bus counts as empty.
            EXPECT_EQ(std::count(sent.begin(), sent.end(), COMPARE_FRAME), 9);
            EXPECT_EQ(texts.last().at(0).toString(), QStringLiteral("Addressing ballasts..."));
        }
        EXPECT_TRUE(dali->findAddressedAction()->isEnabled());
    }
}

// Looks at the frames around an operation, then at reports that arrive when no operation is
// waiting for them.
TEST_F(DaliBus, OperationsAnnounceThemselvesOnTheControllersInstances)
{
    NETTEST_IN_NAMESPACE();
    addProject();
    buildUsage();
    ASSERT_TRUE(startNode(QJsonObject{{"ballasts", QJsonArray{ballast(3, 0xABCDEF)}}}));
    makeController();

    // Address Ballasts before anything is known to be absent does nothing.
    QSignalSpy progress(dali.get(), &DaliController::progress);
    size_t from = node->fake.events().size();
    dali->addressAction()->trigger();
    // Nothing is known to be absent yet, so the action reports itself complete at once and must
    // send no frames.
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.at(0).at(0).toInt(), 16777216);
    EXPECT_EQ(progress.at(0).at(1).toInt(), 16777216);
    NetTest::spin(100);
    EXPECT_TRUE(frames(node->fake, from).empty());

    from = node->fake.events().size();
    ASSERT_TRUE(run(dali->findAddressedAction()));
    NetTest::spin(100);
    const auto sent = frames(node->fake, from);
    // More than eight frames means the four opening and four closing words cannot overlap, and
    // that sent[4] exists.
    ASSERT_GT(sent.size(), 8u);
    // Two words, each sent twice, open an operation, and a matching set with a different last byte
    // closes it.
    const std::vector<uint32_t> busy{0x7FF76, 0x7FF76, 0x9FF76, 0x9FF76};
    const std::vector<uint32_t> idle{0x7FF75, 0x7FF75, 0x9FF75, 0x9FF75};
    EXPECT_EQ(std::vector<uint32_t>(sent.begin(), sent.begin() + 4), busy);
    EXPECT_EQ(std::vector<uint32_t>(sent.end() - 4, sent.end()), idle);
    // The address byte is the short address shifted left with the low bit set for a command, so
    // address 0 gives 0x01 and address 3 would give 0x07.
    EXPECT_EQ(sent[4], 0x01C2u) << "QUERY RANDOM ADDRESS (H) of short address 0";
    EXPECT_EQ(dali->ballastModel()->presentSet(), uint64_t(1) << 3);
    // The three bytes came from three separate queries, so this also checks the order in which
    // they are put together.
    EXPECT_EQ(dali->ballastModel()->randomAddress(3), 0xABCDEFu);
    // No ballast answers on 4, and that silence is recorded as absent, which makes the address
    // available for addressing.
    EXPECT_EQ(dali->ballastModel()->state(4), DaliBallastModel::Absent);

    // Reports for frames not pending change nothing: one arriving idle.
    QByteArray stray = QByteArray::fromHex("93817F5D000000140029000006000001C2AB0100");
    // Sent from the node while the controller is idle, so there is no pending frame for it to
    // match.
    node->fake.command(NetTest::sendTcp("C0FFEE", stray));
    NetTest::spin(100);
    // Still the unknown value, so the stray report was not written into the model.
    EXPECT_EQ(dali->ballastModel()->randomAddress(0), 0xFFFFFFu);
    EXPECT_EQ(dali->operation(), 0);

    // Leaving the interface mid-operation ends the operation first; its late reports find nothing to write to.
    dali->findAddressedAction()->trigger();
    EXPECT_EQ(dali->operation(), DaliController::FindingAddressed);
    // Called straight after the trigger, without running the event loop, so the first frames are
    // still on their way.
    dali->setInterface(Archive::INVALID_OBJECT);
    EXPECT_EQ(dali->operation(), 0);
    // Runs the event loop for the late reports; the model is gone by now, so a report that was
    // still handled would have nowhere to go.
    NetTest::spin(200);
    EXPECT_EQ(dali->onlineState(), DaliController::NoInterface);
}

// Follows two ballasts through a move and a swap, and later uses their new addresses to check the
// discovered groups. The order of the steps therefore matters to the numbers expected at the end.
TEST_F(DaliBus, MovesSwapsAndGroups)
{
    NETTEST_IN_NAMESPACE();
    addProject();
    buildUsage();
    // The masks 0x0005 and 0x8100 mean groups 0 and 2, and groups 8 and 15; the third ballast is
    // in none.
    ASSERT_TRUE(startNode(QJsonObject{
        {"ballasts", QJsonArray{ballast(0, 0x100001, 0x0005), ballast(1, 0x200002, 0x8100), ballast(6, 0x300003)}}}));
    makeController();
    ASSERT_TRUE(run(dali->findAddressedAction()));

    // To a free address: the entry moves.
    dali->setSelectedBallast(0);
    // Switched on before the moves, so the highlight has to be carried along with the ballast.
    dali->highlightAction()->setChecked(true);
    dali->moveBallast(0, 5);
    // Selection and highlight belong to the ballast, not to the address, so both go from 0 to 5.
    EXPECT_EQ(dali->selectedBallast(), 5);
    EXPECT_EQ(dali->highlightedAddress(), 5);
    EXPECT_EQ(dali->ballastModel()->state(0), DaliBallastModel::Absent);
    EXPECT_EQ(dali->ballastModel()->randomAddress(5), 0x100001u);
    // Onto a present ballast: the two swap.
    dali->moveBallast(5, 1);
    // The ballast that started on 0 is now on 1, and the one that started on 1 is now on 5.
    EXPECT_EQ(dali->ballastModel()->randomAddress(1), 0x100001u);
    EXPECT_EQ(dali->ballastModel()->randomAddress(5), 0x200002u);
    // Nothing for the same address or for a clash.
    dali->ballastModel()->setState(7, DaliBallastModel::Clash);
    // The clash on 7 exists in the model alone, so it is the model's state that decides whether a
    // move is refused.
    dali->moveBallast(1, 1);
    dali->moveBallast(1, 7);
    // A move changes the model at once, but its frames still need time to reach the bus.
    NetTest::spin(200);
    QJsonArray bus = simulatedBallasts(node->fake);
    ASSERT_EQ(bus.size(), 3);
    // The fake lists ballasts in the order they were described, so entry 0 is still the ballast
    // that began on address 0.
    EXPECT_EQ(bus[0].toObject().value("short").toInt(), 1);
    EXPECT_EQ(bus[1].toObject().value("short").toInt(), 5);
    EXPECT_EQ(bus[2].toObject().value("short").toInt(), 6);
    // The clash set on 7 does not disturb this check, because a clash alone is not in the present
    // set.
    expectModelMatchesBus(bus);
    dali->highlightAction()->setChecked(false);
    NetTest::spin(200);
    const auto highlight = queuedCommands(node->fake);
    // One command for switching on and one for switching off; the moves between them use no queued
    // commands.
    ASSERT_EQ(highlight.size(), 2u);
    // The second value is the short address and the last one the level: address 0 goes to 254
    // here, and address 1 to 0 below.
    EXPECT_EQ(highlight[0], (std::vector<int>{1, 0, 0, 64, 254}));
    EXPECT_EQ(highlight[1], (std::vector<int>{1, 1, 0, 64, 0})) << "the highlight followed its ballast";

    // Groups as the bus holds them; empty groups left out.
    QSignalSpy groups(dali.get(), &DaliController::groupsDiscovered);
    ASSERT_TRUE(run(dali->discoverGroupsAction()));
    ASSERT_EQ(groups.count(), 1);
    // The spy stores its arguments as QVariant, which works only because the map type is
    // registered.
    const auto membership = groups.at(0).at(0).value<DaliGroupMap>();
    std::map<uint, uint64_t> found;
    for (const auto &g : membership)
        found[g.first] = g.second.to_ullong();
    // Groups 0 and 2 belong to the ballast now on address 1, and groups 8 and 15 to the one now on
    // 5. Bit n of a mask stands for short address n, so these are 1 << 1 and 1 << 5.
    EXPECT_EQ(found, (std::map<uint, uint64_t>{{0, 1u << 1}, {2, 1u << 1}, {8, 1u << 5}, {15, 1u << 5}}));

    // Cancel ends a running operation at once.
    QSignalSpy progress(dali.get(), &DaliController::progress);
    dali->discoverGroupsAction()->trigger();
    EXPECT_EQ(dali->operation(), DaliController::QueryingGroups);
    EXPECT_FALSE(dali->discoverGroupsAction()->isEnabled());
    dali->cancel();
    EXPECT_EQ(dali->operation(), 0);
    // Cancelling reports the full total of 128, so a progress display closes as it does after a
    // normal end.
    EXPECT_EQ(progress.last().at(0).toInt(), 128);
    EXPECT_TRUE(dali->discoverGroupsAction()->isEnabled());
}

// Builds a project with two fixtures patched to three ballasts, uploads it and reads the result
// back from the bus. Ballast 6 is left unpatched to show that the upload keeps to patched
// addresses.
TEST_F(DaliBus, UploadWritesTheProjectsSettingsGroupsAndScenes)
{
    NETTEST_IN_NAMESPACE();
    // Group 0 holds addresses 2 and 4, and group 3 holds address 2. Ballast 2 should therefore end
    // with mask 0x9, ballast 4 with 0x1 and ballast 5 with 0.
    addProject("C0FFEE", {{0, DaliGroup{QStringLiteral("Hall"), (uint64_t(1) << 2) | (uint64_t(1) << 4)}},
                          {3, DaliGroup{QStringLiteral("Desk"), uint64_t(1) << 2}}});
    // One single-element fixture on 2, a two-element one on 4 and 5.
    auto addFixture = [&](int elements, const DaliFixtureProperties &properties) {
        auto *model = new FixtureModel;
        for (int i = 0; i < elements; ++i) {
            FixtureModelElement element;
            element.index = quint16(i);
            PatchPointData point;
            point.patchGroup = 0;
            point.channelCount = 1;
            element.patchPoints.append(point);
            model->elements.append(element);
        }
        const ObjectId modelId = add(34, model);
        ObjectId id = Archive::INVALID_OBJECT;
        edit([&] {
            Archive::ObjectPtr<Archive::ObjectBase> handle(new Fixture, 0, 0);
            Archive::addObject(Fixture::ARRAY_ID, id, handle, db);
            auto fixture = Archive::editObject<Fixture>(id, db);
            fixture->setFixtureModel(modelId, db);
            fixture->setDaliProperties(properties);
        });
        return id;
    };
    DaliFixtureProperties first;
    // In order: minimum, maximum, power-on level, failure level, fade time, fade rate and
    // emergency value. The values all differ, so two swapped settings would show.
    const uint8_t settings[7] = {10, 200, 150, 100, 4, 9, 77};
    std::copy(settings, settings + 7, first.settings);
    first.flag = true;
    const ObjectId f1 = addFixture(1, first);
    const ObjectId f2 = addFixture(2, DaliFixtureProperties());
    const auto elements = [&](ObjectId f) { return Archive::getObject<Fixture>(f, db)->elementIds(); };
    UniverseKey key;
    key.kind = UniverseKey::Dali;
    key.number = INTERFACE;
    auto *universe = new Universe(CONTROLLER, key);
    // Each entry pairs an element id with a short address. The second fixture takes two addresses,
    // one for each element.
    const std::pair<quint32, quint16> patches[] = {
        {elements(f1)[0], 2}, {elements(f2)[0], 4}, {elements(f2)[1], 5}};
    for (const auto &p : patches) {
        PatchRecord record;
        record.first = p.first;
        record.second = 0;
        record.third = p.second;
        record.fourth = 1;
        universe->addPatchRecord(record);
    }
    add(Universe::ARRAY_ID, universe);
    // Scene numbers 0 and 5 of the project's DALI scene list.
    auto *scene0 = new DaliScene;
    // Levels are given per fixture, not per address; the upload has to find each fixture's ballast
    // through the patch.
    scene0->levels = {{f1, 120}, {f2, 60}};
    auto *scene5 = new DaliScene;
    scene5->levels = {{f1, 30}};
    const ObjectId s0 = add(DaliScene::ARRAY_ID, scene0);
    const ObjectId s5 = add(DaliScene::ARRAY_ID, scene5);
    auto *list = new DaliSceneDirectory;
    // The number in the list, not the object id of the scene, decides which scene slot of the
    // ballast is written.
    list->assign(s0, 0);
    list->assign(s5, 5);
    add(0, list, 8);
    buildUsage();
    // Has to follow the adding of the universe, so that the cache given to the controller holds
    // the three patches.
    patchCache.rebuild();

    // Only ballast 2 can take an emergency value. Ballast 5 starts in all sixteen groups, so that
    // their removal can be seen.
    QJsonObject emergency = ballast(2, 0x10);
    emergency["emergency"] = true;
    ASSERT_TRUE(startNode(QJsonObject{{"ballasts", QJsonArray{emergency, ballast(4, 0x20), ballast(5, 0x30, 0xFFFF),
                                                              ballast(6, 0x40)}}}));
    makeController();
    QSignalSpy progress(dali.get(), &DaliController::progress);
    QSignalSpy texts(dali.get(), &DaliController::progressText);
    dali->uploadConfigurationAction()->trigger();
    ASSERT_TRUE(NetTest::waitUntil([&] { return dali->operation() == 0; }, 30000));
    ASSERT_FALSE(progress.isEmpty());
    // Three patched elements at 40 steps each make 120.
    EXPECT_EQ(progress.first().at(1).toInt(), 120);
    // The run reaches its full total first, and then a separate report of 0 of 0 closes it.
    EXPECT_EQ(progress.at(progress.count() - 2).at(0).toInt(), 120);
    EXPECT_EQ(progress.last().at(0).toInt(), 0);
    EXPECT_EQ(progress.last().at(1).toInt(), 0);
    EXPECT_EQ(texts.last().at(0).toString(), QStringLiteral("Configuring ballasts..."));

    const QJsonArray bus = simulatedBallasts(node->fake);
    const auto settingsOf = [&](int i) { return bus[i].toObject().value("settings").toObject(); };
    const auto scenesOf = [&](int i) {
        std::vector<int> out;
        for (const QJsonValue &v : bus[i].toObject().value("scenes").toArray())
            out.push_back(v.toInt());
        return out;
    };
    EXPECT_EQ(settingsOf(0), (QJsonObject{{"min", 10}, {"max", 200}, {"power_on", 150}, {"failure", 100},
                                          {"fade_time", 4}, {"fade_rate", 9}}));
    EXPECT_EQ(bus[0].toObject().value("emergency_value").toInt(), 77);
    // Bits 0 and 3, for groups 0 and 3: 1 + 8 = 9.
    EXPECT_EQ(bus[0].toObject().value("groups").toInt(), 0x9);
    // 255 is the DALI value for a ballast that takes no part in a scene, so slots without a level
    // must hold it.
    std::vector<int> scenes(16, 255);
    scenes[0] = 120;
    scenes[5] = 30;
    EXPECT_EQ(scenesOf(0), scenes);
    const DaliFixtureProperties defaults;
    // The second fixture was given no settings of its own, so its ballast gets the default ones.
    EXPECT_EQ(settingsOf(1).value("max").toInt(), defaults.settings[1]);
    EXPECT_TRUE(bus[1].toObject().value("emergency_value").isNull()) << "no emergency option";
    EXPECT_EQ(bus[1].toObject().value("groups").toInt(), 0x1);
    scenes.assign(16, 255);
    // Scene 5 has no level for the second fixture, so its slot stays at 255 and only scene 0 is
    // set.
    scenes[0] = 60;
    EXPECT_EQ(scenesOf(1), scenes);
    EXPECT_EQ(bus[2].toObject().value("groups").toInt(), 0) << "removed from every group";
    EXPECT_EQ(scenesOf(2), std::vector<int>(16, 255)) << "a second element programmes no scenes";
    EXPECT_EQ(settingsOf(3).value("max").toInt(), 254) << "not patched";

    // A silent bus: one retry, then the error.
    node->controller.setTimeoutDivisor(20);
    redescribe(QJsonObject{{"ballasts", QJsonArray()}}, QJsonObject{{"dali_silent", true}});
    QSignalSpy errors(dali.get(), &DaliController::error);
    const size_t from = node->fake.events().size();
    dali->uploadConfigurationAction()->trigger();
    ASSERT_TRUE(NetTest::waitUntil([&] { return dali->operation() == 0; }, 5000));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("Timeout during configure process"));
    NetTest::spin(100);
    const auto sent = frames(node->fake, from);
    // Busy words, the first sub-step twice (DTR, command, command), idle words.
    EXPECT_EQ(sent.size(), 4u + 6u + 4u);

    // Another interface without patched items: nothing at all.
    dali->setInterface(UNOWNED);
    progress.clear();
    dali->uploadConfigurationAction()->trigger();
    // Without patched items the upload ends before its first report, unlike addressing, which
    // reports itself complete.
    EXPECT_TRUE(progress.isEmpty());
}

// The node accepts frames but never reports on them, so only the timers can move an operation on.
// What a timeout means depends on the operation: an absent ballast when finding, an error when
// addressing.
TEST_F(DaliBus, TimeoutsEndOperationsOnASilentBus)
{
    NETTEST_IN_NAMESPACE();
    addProject();
    buildUsage();
    ASSERT_TRUE(startNode(QJsonObject{{"ballasts", unaddressed(2)}}, QJsonObject{{"dali_silent", true}}));
    // At full length, 64 silent addresses at 500 ms each would take 32 seconds, well over the 10
    // second limit given below.
    node->controller.setTimeoutDivisor(50);
    makeController();
    QSignalSpy errors(dali.get(), &DaliController::error);

    // Every address times out as absent.
    ASSERT_TRUE(run(dali->findAddressedAction(), 10000));
    // Address 0 absent and address 63 absent show that the run went on through the whole range
    // after the first timeout.
    EXPECT_EQ(dali->ballastModel()->firstAbsentAddress(), 0);
    EXPECT_EQ(dali->ballastModel()->state(63), DaliBallastModel::Absent);
    // Silence is an ordinary answer while finding, so it raises no error.
    EXPECT_EQ(errors.count(), 0);

    ASSERT_TRUE(run(dali->addressAction(), 10000));
    // On an empty bus that reports normally, addressing ends without an error; here the reports
    // themselves are missing, and that is a failure.
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("Timeout during discovery process"));

    // Emergency identification runs now and on its timer, until switched off.
    redescribe(QJsonObject{{"ballasts", QJsonArray{QJsonObject{{"short", 1}, {"emergency", true}}}}});
    dali->identifyEmergencyAction()->setChecked(true);
    NetTest::spin(400);
    dali->identifyEmergencyAction()->setChecked(false);
    // Lets a run already on its way arrive before the count is taken, so it cannot be mistaken for
    // a later one.
    NetTest::spin(100);
    const int runs = simulatedBallasts(node->fake)[0].toObject().value("identified").toInt();
    // One run comes from switching the action on; a second proves that the timer repeats it.
    EXPECT_GE(runs, 2);
    NetTest::spin(300);
    // An unchanged count after a further wait shows that unchecking the action stopped the timer.
    EXPECT_EQ(simulatedBallasts(node->fake)[0].toObject().value("identified").toInt(), runs);
}
