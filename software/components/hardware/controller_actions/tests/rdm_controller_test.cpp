// RDM discovery against the fake node's responder table, and the device
// table's texts, roles and edits.

#include "hardware/controller_actions/rdm_controller.h"

#include "hardware/controller_network/net_message.h"

#include "actions_test_support.h"
#include "found_node.h"

#include <QAction>
#include <QJsonArray>
#include <QSignalSpy>

namespace {

using ActionsTest::widgetsApplication;

// Knows a single model, 0x4C55 with 0x0101. Any other key gets a default spec and an empty
// manufacturer name, which is how the tests reach the "Unknown (id: ...)" texts.
class Names : public RdmNames
{
public:
    // The personality is copied into the model key and also decides the legacy mark, so one device
    // type gives "Wash 60" for personality 1 and "Wash 60 (Legacy)" for personality 2.
    FixtureModelSpec findRdmSpec(const RdmKey &rdm) const override
    {
        FixtureModelSpec spec;
        if (rdm.estaId == 0x4C55 && rdm.rdmModelId == 0x0101) {
            spec.key = FixtureModelKey(7, 3, rdm.personality);
            spec.name = QStringLiteral("Wash 60");
            spec.legacy = rdm.personality == 2;
        }
        return spec;
    }
    QString rdmManufacturerName(const RdmKey &rdm) const override
    {
        return rdm.estaId == 0x4C55 ? QStringLiteral("Lumen") : QString();
    }
};

// Stands in for the sending side: each request is recorded first and then answered with accept, so
// a refused request still appears in calls.
class Writer : public RdmDeviceWriter
{
public:
    bool accept = true;
    // Table column and requested value, in call order: {5, 40} is start address 40, {3, 3} is
    // personality 3.
    std::vector<std::pair<int, int>> calls;
    bool setPersonality(const Rdm::DeviceInfo &, uint8_t personality) override
    {
        calls.push_back({3, personality});
        return accept;
    }
    bool setStartAddress(const Rdm::DeviceInfo &, uint16_t address) override
    {
        calls.push_back({5, address});
        return accept;
    }
};

// Defaults to personality 1 of 3 and 12 slots at address 1, which makes both editable columns
// usable; tests overwrite the fields they are about.
Rdm::DeviceInfo device(uint16_t manufacturer, uint32_t id, uint16_t sub = 0)
{
    Rdm::DeviceInfo d;
    d.id.manufacturer = manufacturer;
    d.id.device = id;
    d.id.subDevice = sub;
    d.modelId = 0x0101;
    d.currentPersonality = 1;
    d.personalityCount = 3;
    d.footprint = 12;
    d.startAddress = 1;
    return d;
}

// One responder of the fake's table: manufacturer, sub-device, device, model,
// personality, count, footprint, start address, flags.
QJsonArray responder(int manufacturer, qint64 id, int start)
{
    return QJsonArray{manufacturer, 0, id, 0x0101, 1, 3, 12, start, 0};
}

// With end set to false the fake is told not to finish the search, so only the controller's own
// time-out can end it.
QJsonObject rdmSpec(const QJsonArray &devices, bool end = true)
{
    QJsonObject spec = NetTest::nodeSpec();
    spec["rdm"] = QJsonObject{{"devices", devices}, {"end", end}};
    return spec;
}

// A device report as the controller sends it, on the universe bytes given:
// model 0x0101, personality 1 of 1, 12 slots at 1, no flags.
QByteArray report(const QByteArray &universe, uint16_t manufacturer, uint32_t id)
{
    // After these 12 bytes comes the sub-type at index 12, the six universe bytes at 13 and the
    // device id at 19. The tests read sent messages at the same offsets, so the layout here and
    // the mid() calls below belong together.
    QByteArray m = QByteArray::fromHex("93817F5D00000025002B0000");
    m.append(char(1));
    m.append(universe);
    // Numbers go high byte first, with a zero sub-device between manufacturer and device: 0x4C55
    // and 0x20 become 4C 55 00 00 00 00 00 20.
    const uint8_t rest[] = {uint8_t(manufacturer >> 8), uint8_t(manufacturer), 0, 0, uint8_t(id >> 24), uint8_t(id >> 16),
                            uint8_t(id >> 8), uint8_t(id), 1, 1, 1, 1, 0, 12, 0, 1, 0, 0};
    m.append(reinterpret_cast<const char *>(rest), sizeof rest);
    return m;
}

// The kind decides what the controller does with the target: the tests see a time-out of 5000 for
// kind 1 and 20000 for kind 4, while kind 7 is not taken as a universe at all.
UniverseAddress dmxPort(uint16_t kind, uint32_t port)
{
    UniverseAddress u;
    u.kind = kind;
    u.universe = port;
    return u;
}

// Picks the RDM messages the node got over TCP by sub-type, in order of arrival: 0 starts or stops
// a search, 2 identifies, 3 sets the start address, 4 the personality. The from index counts all
// RDM messages, before the sub-type filter.
std::vector<QByteArray> rdmSent(const NetTest::FakeNode &fake, int subType, size_t from = 0)
{
    std::vector<QByteArray> out;
    const auto all = fake.received("tcp", NetMessage::RDM);
    // The size test must come first, as a message of 12 bytes or fewer has no sub-type byte to
    // read.
    for (size_t i = from; i < all.size(); ++i)
        if (all[i].size() > 12 && all[i][12] == subType)
            out.push_back(all[i]);
    return out;
}

} // namespace

TEST(RdmDeviceModel, TextsRolesAndEdits)
{
    widgetsApplication();
    Names names;
    Writer writer;
    RdmDeviceModel model(&names, &writer);
    const char *headers[] = {"Device", "Manufacturer", "Model", "Personality", "Footprint", "Start Address", "Flags"};
    ASSERT_EQ(model.columnCount(), 7);
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), QLatin1String(headers[c]));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // Row 0 sits on the upper limits: footprint 512 and address 512 are still shown as numbers.
    // Flags 0x0B are bits 0, 1 and 3, which give the three flag names expected below.
    Rdm::DeviceInfo known = device(0x4C55, 0x00ABCDEF, 2);
    known.flags = 0x0B;
    known.footprint = 512;
    known.startAddress = 512;
    // Row 1 is the opposite: a footprint of 513 shows as empty text, address 0xFFFF as "-", and
    // flag bit 2 alone has no name. Its single personality makes that column read-only.
    Rdm::DeviceInfo unknown = device(0x7FF0, 0x12);
    unknown.personalityCount = 1;
    unknown.footprint = 513;
    unknown.startAddress = 0xFFFF;
    unknown.flags = 0x4;
    // Row 2 differs from the known type only in personality, so the legacy suffix can come from
    // nothing else.
    Rdm::DeviceInfo legacy = device(0x4C55, 0x13);
    legacy.currentPersonality = 2;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.addDevice(known);
    model.addDevice(unknown);
    model.addDevice(legacy);
    ASSERT_EQ(inserted.count(), 3);
    // Argument 1 of rowsInserted is the first new row, so the third device was appended at row 2.
    EXPECT_EQ(inserted.at(2).at(1).toInt(), 2);

    auto text = [&](int row, int column) { return model.data(model.index(row, column), Qt::DisplayRole).toString(); };
    // The id is eight hex digits, and the sub-device follows a colon only when it is not zero.
    EXPECT_EQ(text(0, 0), QStringLiteral("00abcdef:2"));
    EXPECT_EQ(text(1, 0), QStringLiteral("00000012"));
    EXPECT_EQ(text(0, 1), QStringLiteral("Lumen"));
    EXPECT_EQ(text(1, 1), QStringLiteral("Unknown (id: 0x7ff0)"));
    EXPECT_EQ(text(0, 2), QStringLiteral("Wash 60"));
    EXPECT_EQ(text(2, 2), QStringLiteral("Wash 60 (Legacy)"));
    EXPECT_EQ(text(1, 2), QStringLiteral("Unknown (id: 0x0101)"));
    EXPECT_EQ(text(2, 3), QStringLiteral("2"));
    EXPECT_EQ(text(0, 4), QStringLiteral("512"));
    EXPECT_EQ(text(1, 4), QString());
    EXPECT_EQ(text(0, 5), QStringLiteral("512"));
    EXPECT_EQ(text(1, 5), QStringLiteral("-"));
    EXPECT_EQ(text(0, 6), QStringLiteral("Proxy, Sub devices, Proxied"));
    EXPECT_EQ(text(1, 6), QString());
    EXPECT_FALSE(model.data(model.index(3, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(QModelIndex(), Qt::DisplayRole).isValid());

    EXPECT_TRUE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(1, 3)) & Qt::ItemIsEditable);
    // An address shown as "-" can still be edited; only the personality column depends on the
    // device, needing more than one to choose from.
    EXPECT_TRUE(model.flags(model.index(1, 5)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(0, 4)) & Qt::ItemIsEditable);

    // The edit value carries the count along with the current personality, and setData expects the
    // same type back.
    const RdmPersonality p = model.data(model.index(0, 3), Qt::EditRole).value<RdmPersonality>();
    EXPECT_EQ(p.current, 1);
    EXPECT_EQ(p.count, 3);
    EXPECT_EQ(model.data(model.index(0, 5), Qt::EditRole).toUInt(), 512u);
    EXPECT_FALSE(model.data(model.index(0, 4), Qt::EditRole).isValid());
    // Custom roles are written as plain numbers, so renumbering them breaks this test: 257 is the
    // device id, 258 a raw value for the column, 259 the RDM key and 260 the fixture model key.
    EXPECT_EQ(model.data(model.index(0, 1), 257).value<Rdm::DeviceId>(), known.id);
    // The device number is shifted above the 16-bit sub-device, 0x00ABCDEF0002 here, so
    // sub-devices compare directly after their own root device.
    EXPECT_EQ(model.data(model.index(0, 0), 258).toULongLong(), (0x00ABCDEFull << 16) | 2);
    EXPECT_EQ(model.data(model.index(0, 6), 258).toUInt(), 0x0Bu);
    EXPECT_EQ(model.data(model.index(0, 1), 258).toString(), QStringLiteral("Lumen"));
    EXPECT_EQ(model.data(model.index(2, 0), 259).value<RdmKey>(), (RdmKey{0x4C55, 0x0101, 2}));
    EXPECT_EQ(model.data(model.index(2, 0), 260).value<FixtureModelKey>(), FixtureModelKey(7, 3, 2));
    // A device the name lookup does not know yields an invalid model key.
    EXPECT_FALSE(model.data(model.index(1, 0), 260).value<FixtureModelKey>().isValid());
    // QMetaType::type returns 0 for a name that was never registered.
    EXPECT_NE(QMetaType::type("Rdm::DeviceId"), 0);
    EXPECT_NE(QMetaType::type("RdmKey"), 0);
    EXPECT_NE(QMetaType::type("RdmPersonality"), 0);

    // Edits: only the edit role, a changed value, and a request that went out.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(model.setData(model.index(0, 5), 40u, Qt::DisplayRole));
    EXPECT_FALSE(model.setData(model.index(0, 5), 512u, Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(0, 3), 2, Qt::EditRole)) << "not an RdmPersonality";
    // Personality 1 is what row 0 already holds, so this is no change and no request goes out.
    EXPECT_FALSE(model.setData(model.index(0, 3), QVariant::fromValue(RdmPersonality{1, 3}), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(0, 4), 3u, Qt::EditRole));
    EXPECT_TRUE(writer.calls.empty());
    EXPECT_TRUE(model.setData(model.index(0, 5), 40u, Qt::EditRole));
    EXPECT_TRUE(model.setData(model.index(0, 3), QVariant::fromValue(RdmPersonality{3, 3}), Qt::EditRole));
    EXPECT_EQ(writer.calls, (std::vector<std::pair<int, int>>{{5, 40}, {3, 3}}));
    EXPECT_EQ(text(0, 5), QStringLiteral("40"));
    EXPECT_EQ(text(0, 3), QStringLiteral("3"));
    // The spy was set up after the rows were added, so the count is one signal for each of the two
    // accepted edits and none for the refused ones.
    EXPECT_EQ(changed.count(), 2);
    // From here the writer is asked but says no; the model must take its answer before storing the
    // value, otherwise the table would show 41.
    writer.accept = false;
    EXPECT_FALSE(model.setData(model.index(0, 5), 41u, Qt::EditRole));
    EXPECT_EQ(text(0, 5), QStringLiteral("40")) << "nothing was sent";

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(reset.count(), 1);
}

// What is typed into the table goes to the device only when the device can
// take it: a start address of the universe's 512 channels, one of the
// device's own personalities. Anything else is refused, nothing is sent and
// the table keeps what the device holds.
TEST(RdmDeviceModel, TypedValuesOutsideWhatTheDeviceTakesAreRefused)
{
    widgetsApplication();
    Writer writer;
    // Works without a name source; only the personality and start address columns are read here.
    RdmDeviceModel model(nullptr, &writer);
    model.addDevice(device(0x4C55, 0x21)); // at 1, personality 1 of 3
    // taken is both the expected result of setData and whether one request is sent; shown is the
    // text after the attempt.
    struct Case
    {
        const char *what;
        int column;
        QVariant typed;
        bool taken;
        QString shown;
    };
    // The cases share one row and build on each other. The device starts at address 1, so 512
    // comes first: typing 1 straight away would be an unchanged value and be refused. The refused
    // cases after it then show 1, the last value taken. Reordering needs new shown texts.
    const Case cases[] = {
        {"the last channel", 5, 512u, true, QStringLiteral("512")},
        {"the first channel", 5, 1u, true, QStringLiteral("1")},
        {"no channel 0", 5, 0u, false, QStringLiteral("1")},
        {"past the universe", 5, 513u, false, QStringLiteral("1")},
        {"what would wrap to channel 1", 5, 65537u, false, QStringLiteral("1")},
        {"a negative number", 5, -3, false, QStringLiteral("1")},
        {"text", 5, QStringLiteral("twelve"), false, QStringLiteral("1")},
        {"an empty field", 5, QString(), false, QStringLiteral("1")},
        {"a typed number", 5, QStringLiteral("25"), true, QStringLiteral("25")},
        {"the device's last personality", 3, QVariant::fromValue(RdmPersonality{3, 3}), true, QStringLiteral("3")},
        {"a personality it does not have", 3, QVariant::fromValue(RdmPersonality{4, 3}), false, QStringLiteral("3")},
        {"personality 0", 3, QVariant::fromValue(RdmPersonality{0, 3}), false, QStringLiteral("3")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case so that the size below counts this attempt alone. The writer
        // accepts everything, so a refusal comes from the model.
        writer.calls.clear();
        const QModelIndex index = model.index(0, c.column);
        EXPECT_EQ(model.setData(index, c.typed, Qt::EditRole), c.taken);
        EXPECT_EQ(writer.calls.size(), c.taken ? 1u : 0u);
        EXPECT_EQ(model.data(index, Qt::DisplayRole).toString(), c.shown);
    }
}

TEST(RdmDeviceModel, ProgressIsThePositionInTheUidSpace)
{
    Rdm::DeviceId id;
    struct Case
    {
        uint16_t manufacturer;
        uint32_t device;
        int percent;
    };
    // The manufacturer forms the high part of the position, the device the low 32 bits. The
    // percentage is cut, not rounded: 0xFFFF with device 0 lies at about 99.998 and gives 99, and
    // only the very last id gives 100.
    for (const Case &c : {Case{0x8000, 0, 50}, Case{0, 0, 0}, Case{0xFFFF, 0xFFFFFFFFu, 100}, Case{0xFFFF, 0, 99}}) {
        id.manufacturer = c.manufacturer;
        id.device = c.device;
        EXPECT_EQ(RdmDeviceModel::progressOf(id), c.percent) << c.manufacturer;
    }
}

TEST(RdmController, DiscoversIdentifiesAndEdits)
{
    NETTEST_IN_NAMESPACE();
    widgetsApplication();
    NetTest::FoundNode n;
    // The responders are listed out of UID order on purpose of the row checks below, which expect
    // 0x0001, 0x4C55, 0x8000.
    ASSERT_TRUE(n.start(rdmSpec(QJsonArray{responder(0x4C55, 0x20, 1), responder(0x0001, 0x10, 17),
                                           responder(0x8000, 0x05, 100)})));
    Names names;
    // Held by pointer because the test destroys the controller before the node, to see what it
    // sends on the way out.
    auto rdm = std::make_unique<RdmController>(&n.controller, &names);
    QSignalSpy progress(rdm.get(), &RdmController::discoveryProgress);
    EXPECT_FALSE(rdm->discoverAction()->isEnabled());
    EXPECT_EQ(rdm->discoverAction()->text(), QStringLiteral("Discover"));

    // No universe: nothing is sent.
    rdm->setTarget(n.key, dmxPort(7, 1));
    // Kind 7 leaves the controller with the kind 0xFFFF, its state for no universe, in which
    // startDiscovery does nothing.
    EXPECT_EQ(rdm->universe().kind, 0xFFFF);
    rdm->startDiscovery();
    EXPECT_FALSE(rdm->isDiscovering());

    rdm->setTarget(n.key, dmxPort(1, 3));
    EXPECT_EQ(rdm->timeoutInterval(), 5000);
    rdm->discoverAction()->trigger();
    EXPECT_TRUE(rdm->isDiscovering());
    EXPECT_FALSE(rdm->discoverAction()->isEnabled());
    ASSERT_TRUE(NetTest::waitUntil([&] { return !rdm->isDiscovering(); }));
    const auto starts = rdmSent(n.fake, 0);
    ASSERT_EQ(starts.size(), 1u);
    // 12 header bytes, the sub-type, six universe bytes and a last byte at index 19 that is 1 for
    // start and 0 for stop.
    EXPECT_EQ(starts[0].size(), 20);
    EXPECT_EQ(int(starts[0][19]), 1);
    EXPECT_TRUE(rdm->discoverAction()->isEnabled());

    // In UID order, with the progress of each position, then 100 from the final report.
    RdmDeviceModel *model = rdm->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("00000010"));
    EXPECT_EQ(model->data(model->index(2, 1), Qt::DisplayRole).toString(), QStringLiteral("Unknown (id: 0x8000)"));
    std::vector<int> seen;
    for (const auto &args : progress)
        seen.push_back(args.at(0).toInt());
    // One 0 precedes the reports. Then 0x0001 gives 0, 0x4C55 gives 29 (19541 of 65536 is 29.8
    // percent, cut) and 0x8000 gives 50.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 29, 50, 100}));
    EXPECT_TRUE(rdmSent(n.fake, 0).size() == 1u) << "a finished search needs no stop";

    // Reports after the end are dropped, also those with new devices.
    n.fake.command(NetTest::sendTcp("C0FFEE", report(starts[0].mid(13, 6), 0x0002, 0x99)));
    // That something does not happen cannot be waited for, so events run for a fixed time before
    // the row count is checked. The report carries the right universe, which leaves the ended
    // search as the reason to drop it.
    NetTest::spin(200);
    EXPECT_EQ(model->rowCount(), 3);

    // Identify one device at a time.
    const Rdm::DeviceId first = model->data(model->index(0, 0), 257).value<Rdm::DeviceId>();
    const Rdm::DeviceId second = model->data(model->index(1, 0), 257).value<Rdm::DeviceId>();
    // These three calls and the controller's destruction make exactly four messages: first on,
    // first off, second on, second off.
    rdm->setIdentifyDevice(first);
    rdm->setIdentifyDevice(first);
    rdm->setIdentifyDevice(second);

    // Edits go to the device: personality as sub-type 4, start address as 3.
    EXPECT_TRUE(model->setData(model->index(1, 3), QVariant::fromValue(RdmPersonality{2, 3}), Qt::EditRole));
    EXPECT_TRUE(model->setData(model->index(1, 5), 300u, Qt::EditRole));
    // Destroying the controller sends the stop for the device still identifying. The model pointer
    // is not used after this point.
    rdm.reset();
    // The edits were made before the final stop and travel over the same TCP connection, so once
    // the fourth identify message is in, they are in too.
    ASSERT_TRUE(NetTest::waitUntil([&] { return rdmSent(n.fake, 2).size() == 4u; }));
    const auto identify = rdmSent(n.fake, 2);
    // Eight id bytes at 19 (manufacturer, sub-device, device) are followed by the on or off byte
    // at 27.
    EXPECT_EQ(identify[0].mid(19, 8).toHex(), QByteArray("0001000000000010"));
    EXPECT_EQ(int(identify[0][27]), 1);
    EXPECT_EQ(int(identify[1][27]), 0) << "the first stops before the next starts";
    EXPECT_EQ(identify[2].mid(19, 8).toHex(), QByteArray("4c55000000000020"));
    EXPECT_EQ(int(identify[2][27]), 1);
    EXPECT_EQ(identify[3].mid(19, 8).toHex(), QByteArray("4c55000000000020"));
    EXPECT_EQ(int(identify[3][27]), 0) << "none left identifying";
    const auto personality = rdmSent(n.fake, 4), address = rdmSent(n.fake, 3);
    ASSERT_EQ(personality.size(), 1u);
    EXPECT_EQ(personality[0].mid(27, 2).toHex(), QByteArray("0002"));
    ASSERT_EQ(address.size(), 1u);
    // Two bytes, high byte first: 300 is 0x012C.
    EXPECT_EQ(address[0].mid(27, 2).toHex(), QByteArray("012c"));
}

TEST(RdmController, WatchdogStopsASilentSearch)
{
    NETTEST_IN_NAMESPACE();
    widgetsApplication();
    NetTest::FoundNode n;
    // The explicit QJsonValue keeps the responder nested. With a single element, the braces could
    // be taken as a copy of the inner array instead of a list holding it.
    ASSERT_TRUE(n.start(rdmSpec(QJsonArray{QJsonValue(responder(0x4C55, 0x20, 1))}, false)));
    RdmController rdm(&n.controller, nullptr);
    rdm.setTarget(n.key, dmxPort(4, 2));
    EXPECT_EQ(rdm.timeoutInterval(), 20000);
    // Back to kind 1, whose time-out of 5000 fits into the wait of 8000 further down.
    rdm.setTarget(n.key, dmxPort(1, 2));
    QSignalSpy progress(&rdm, &RdmController::discoveryProgress);
    rdm.startDiscovery();
    // A row means the node has answered the start request, so the message read at index 0 on the
    // next line exists.
    ASSERT_TRUE(NetTest::waitUntil([&] { return rdm.model()->rowCount() == 1; }));
    const QByteArray universe = rdmSent(n.fake, 0)[0].mid(13, 6);

    // A report for another universe neither adds a device nor keeps the search alive.
    QByteArray other = universe;
    // XOR with a non-zero value always changes the byte, so this universe differs whatever port
    // number the node assigned.
    other[5] = char(other[5] ^ 0x7F);
    n.fake.command(NetTest::sendTcp("C0FFEE", report(other, 0x0002, 0x99)));
    EXPECT_TRUE(rdm.isDiscovering());
    // The listed responder reported again is still one row.
    n.fake.command(NetTest::sendTcp("C0FFEE", report(universe, 0x4C55, 0x20)));
    NetTest::spin(200);
    EXPECT_EQ(rdm.model()->rowCount(), 1);
    // The limit must stay above the 5000 time-out, with room for the reports that came in after
    // the start.
    ASSERT_TRUE(NetTest::waitUntil([&] { return !rdm.isDiscovering(); }, 8000));
    EXPECT_EQ(rdm.model()->rowCount(), 1);
    // Timing out ends the progress at 100 just as a final report does.
    EXPECT_EQ(progress.last().at(0).toInt(), 100);
    // The controller stops searching before the node has necessarily read the stop, so its arrival
    // is waited for separately.
    ASSERT_TRUE(NetTest::waitUntil([&] { return rdmSent(n.fake, 0).size() == 2u; }));
    const auto requests = rdmSent(n.fake, 0);
    EXPECT_EQ(int(requests[1][19]), 0) << "the time-out sends the stop";

    // A new target clears the table.
    rdm.setTarget(NodeKey(), dmxPort(1, 2));
    EXPECT_EQ(rdm.model()->rowCount(), 0);
}
