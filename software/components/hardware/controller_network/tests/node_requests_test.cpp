// The node controller's requests against the fake controller: settings and
// the clock by session and by addressed datagram, provisioning, logs,
// resource lists, live output posted from another thread, and the paced DALI
// queues. Every test runs itself again inside a network namespace of its own.

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/node_watcher.h"

#include "found_node.h"
#include "network_test_support.h"
#include "test_messages.h"

#include "hardware/dali/dali_frames.h"
#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/playback/output_live.h"
#include "lx_objects/controller.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/tests/model_fixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using NetTest::FoundNode;
using NetTest::nodeSpec;
using NetTest::Raw;
using NetTest::sendTcp;
using NetTest::spin;
using NetTest::waitForMessage;
using NetTest::waitUntil;

namespace {

// Counts the events of one transport and message type at or after index `from`. Tests take `from`
// out of eventCount() just before they act, so traffic of earlier steps is left out. Checked after
// a spin(), a count of 0 or 1 shows that nothing extra was sent.
size_t receivedCount(const NetTest::FakeNode &fake, const char *transport, int type, size_t from = 0)
{
    size_t n = 0;
    for (size_t i = from; i < fake.events().size(); ++i) {
        const QJsonObject &e = fake.events()[i];
        if (e.value("event") == QLatin1String(transport) && e.value("type").toInt() == type)
            ++n;
    }
    return n;
}

// The DALI_COMMAND messages the fake saw from `from` on.
std::vector<QByteArray> daliCommands(const NetTest::FakeNode &fake, size_t from)
{
    std::vector<QByteArray> out;
    // The event list holds JSON records and received() holds the raw bytes, so the two are paired
    // by position: the nth DALI_COMMAND event over tcp belongs to `all[n]`.
    const auto all = fake.received("tcp", NetMessage::DALI_COMMAND);
    size_t seen = 0;
    for (size_t i = 0; i < fake.events().size(); ++i) {
        const QJsonObject &e = fake.events()[i];
        if (e.value("event") != QLatin1String("tcp") || e.value("type").toInt() != NetMessage::DALI_COMMAND)
            continue;
        if (i >= from)
            out.push_back(all[seen]);
        // Counts matching events before `from` too. If two commands lie before `from`, the first
        // one returned has to be `all[2]`; counting the later ones alone would give back bytes of
        // old commands.
        ++seen;
    }
    return out;
}

// Builds the whole message expected for one queued command. After the 12 header bytes come the bus
// type, the bus, a fixed 6, then address type, address, kind and options at offsets 15 to 18. The
// first value is at 19, and the five bytes behind it stay zero, as do the other five values the
// tests queue.
QByteArray queued(uint8_t busType, uint8_t bus, uint8_t addressType, uint8_t address, uint8_t kind, uint8_t options,
                  uint8_t value)
{
    return Raw(NetMessage::DALI_COMMAND, 25).at(12, {busType, bus, 6, addressType, address, kind, options, value}).bytes;
}

// Fixture for the tests that need a model database beside, or instead of, a node. The controllers
// it adds are tied to a network node through their name, which holds the node's serial.
class NodeRequestsProject : public ModelFixture::Database
{
protected:
    void SetUp() override
    {
        ModelFixture::Database::SetUp();
        // NodeController::daliBusOf() and the live output calls take ids but no database, so the
        // fixture's database has to be the current one before a test uses them.
        Archive::setCurrentDatabase(db);
    }

    // Adds a controller under a chosen object id. An empty serial leaves the name unset, which
    // makes a controller bound to no node; 0xFFFFFFFF for `daliInterface` leaves the link unset.
    Archive::ObjectId addController(quint8 kind, const char *serial, Archive::ObjectId id, quint32 daliInterface = 0xFFFFFFFF)
    {
        auto *controller = new Controller;
        controller->setKind(kind);
        if (*serial)
            controller->setNameFor(0, QString::fromLatin1(serial));
        if (daliInterface != 0xFFFFFFFF)
            controller->setLinkedUniverseId(daliInterface);
        return add(Controller::ARRAY_ID, controller, id);
    }

    // Registers the usage types inside a committed edit. The live DALI step calls this once its
    // controller is linked to an interface, because a live record names just the interface and the
    // owner has to be found from it.
    void buildUsage()
    {
        Archive::EditTransaction edit(db);
        UsageTracker::registerUsageTypes(db);
        edit.commit();
    }
};

} // namespace

TEST(NodeRequests, SettingsClockProvisioningAndLogs)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QJsonObject spec = nodeSpec();
    ASSERT_TRUE(n.start(spec));

    // Every field gets a value of its own, so two swapped fields or a wrong byte order would show
    // in the byte comparison below.
    NodeNetworkConfig settings;
    settings.flags = 0x9;
    settings.address = 0x0A260002;
    settings.netmask = 0xFFFFFF00;
    settings.gateway = 0x0A260001;
    settings.logLevel = 3;
    settings.extraSetting = 0x01020304;
    settings.sntpServer = 0x0A260005;
    settings.sntpInterval = 3600;
    settings.httpPort = 8080;
    settings.httpsPort = 8443;
    settings.dnsServer1 = 0x08080808;
    settings.dnsServer2 = 0x01010101;
    size_t from = n.fake.eventCount();
    EXPECT_EQ(n.controller.setNodeNetworkConfig(n.key, settings), 0);
    // Numbers go out with the high byte first: 3600 is 0,0,14,16 at offset 36, port 8080 is
    // 0x1F,0x90 and port 8443 is 0x20,0xFB. Four zero bytes follow the ports, then the log level
    // at 48 and the two DNS servers at 49 and 53, which ends the message at 57.
    const Raw network = Raw(NetMessage::NETWORK_CONFIG, 57)
                            .at(12, {0, 0, 0, 9, 10, 38, 0, 2, 255, 255, 255, 0, 10, 38, 0, 1, 1, 2, 3, 4, 10, 38, 0, 5,
                                     0, 0, 14, 16, 0x1F, 0x90, 0x20, 0xFB, 0, 0, 0, 0, 3, 8, 8, 8, 8, 1, 1, 1, 1});
    EXPECT_EQ(waitForMessage(n.fake, "tcp", NetMessage::NETWORK_CONFIG, from).toHex(), network.bytes.toHex());

    // 2024-03-10 was a Sunday.
    from = n.fake.eventCount();
    // The expected bytes are second, minute, hour, weekday with Sunday as 0, day and month counted
    // from 0, and years since 2000. So 10 March 2024 at 13:14:15 becomes 15, 14, 13, 0, 9, 2, 24.
    EXPECT_TRUE(n.controller.setNodeClock(n.key, QDateTime(QDate(2024, 3, 10), QTime(13, 14, 15))));
    EXPECT_EQ(waitForMessage(n.fake, "tcp", NetMessage::CLOCK_SET, from).toHex(),
              Raw(NetMessage::CLOCK_SET, 19).at(12, {15, 14, 13, 0, 9, 2, 24}).bytes.toHex());
    from = n.fake.eventCount();
    EXPECT_TRUE(n.controller.setNodeClock(n.key, QDateTime(QDate(1999, 12, 31), QTime(23, 0, 0))));
    // Offset 18 is the year byte. For 1999 the difference to 2000 is -1, which is sent as 0 and
    // not as the byte 255.
    EXPECT_EQ(waitForMessage(n.fake, "tcp", NetMessage::CLOCK_SET, from).at(18), 0) << "no year before 2000";
    // A year the message cannot carry is refused rather than sent as another one.
    from = n.fake.eventCount();
    // 2256 is 256 years after 2000, one more than a byte holds; cut to a byte it would read as the
    // year 2000.
    EXPECT_FALSE(n.controller.setNodeClock(n.key, QDateTime(QDate(2256, 1, 1), QTime(0, 0, 0))));
    spin(200);
    EXPECT_EQ(receivedCount(n.fake, "tcp", NetMessage::CLOCK_SET, from), 0u);

    from = n.fake.eventCount();
    // 1040 bytes is the longest text accepted; it travels behind 16 leading bytes. One byte more
    // returns 1 and sends nothing, which the count of PROVISION messages further down confirms.
    EXPECT_EQ(n.controller.sendProvisioning(n.key, QByteArray(1040, 'p')), 0);
    EXPECT_EQ(waitForMessage(n.fake, "tcp", NetMessage::PROVISION, from).size(), 16 + 1040);
    from = n.fake.eventCount();
    EXPECT_EQ(n.controller.sendProvisioning(n.key, QByteArray(1041, 'p')), 1) << "never sent cut short";

    // The node's own results come back.
    spec["results"] = QJsonObject{{"34", 4}, {"35", 2}, {"58", 7}};
    n.fake.command(spec);
    // The fake now answers the settings with 4, the clock with 2 and the provisioning with 7.
    // Calls that return an int hand the node's number through, while setNodeClock() turns any
    // result other than success into false.
    EXPECT_EQ(n.controller.setNodeNetworkConfig(n.key, settings), 4);
    EXPECT_FALSE(n.controller.setNodeClock(n.key, QDateTime::currentDateTime()));
    EXPECT_EQ(n.controller.sendProvisioning(n.key, "text"), 7);
    spin(200);
    // `from` dates from before the 1041-byte attempt, so a count of 1 means that just the short
    // "text" went out.
    EXPECT_EQ(receivedCount(n.fake, "tcp", NetMessage::PROVISION, from), 1u);

    // Fire and forget.
    from = n.fake.eventCount();
    EXPECT_TRUE(n.controller.requestRestart(n.key));
    EXPECT_EQ(waitForMessage(n.fake, "tcp", NetMessage::RESTART, from).size(), 12);
    n.controller.setLogNode(n.key, true);
    EXPECT_EQ(n.controller.logNode(), n.key);
    n.controller.clearNodeLog(n.key);
    n.controller.setLogNode(n.key, false);
    EXPECT_TRUE(n.controller.logNode().isEmpty());
    // Switching the log on, clearing it and switching it off send one LOG message each, with codes
    // 5, 8 and 2 at offset 12. They are read from the end of the list, since received() also
    // returns LOG messages from before `from`.
    ASSERT_TRUE(waitUntil([&] { return receivedCount(n.fake, "tcp", NetMessage::LOG, from) == 3; }));
    const auto logs = n.fake.received("tcp", NetMessage::LOG);
    EXPECT_EQ(logs[logs.size() - 3].toHex(), Raw(NetMessage::LOG, 13).at(12, {5}).bytes.toHex());
    EXPECT_EQ(logs[logs.size() - 2].at(12), 8);
    EXPECT_EQ(logs[logs.size() - 1].at(12), 2);

    Rdm::UniverseKey universe;
    Rdm::DeviceId device;
    EXPECT_TRUE(n.controller.rdmDiscovery(n.key, universe, true));
    EXPECT_TRUE(n.controller.rdmIdentify(n.key, universe, device, true));
    EXPECT_TRUE(n.controller.rdmSetStartAddress(n.key, universe, device, 12));
    EXPECT_TRUE(n.controller.rdmSetPersonality(n.key, universe, device, 2));
    // These calls return true once the request is sent and wait for no answer, so their arrival is
    // checked at the fake. `from` still stands before the restart, which does no harm because the
    // count looks at RDM messages alone.
    ASSERT_TRUE(waitUntil([&] { return receivedCount(n.fake, "tcp", NetMessage::RDM, from) == 4; }));
    const NodeKey unknown = NetTest::controllerKey("NOPE");
    EXPECT_FALSE(n.controller.rdmIdentify(unknown, universe, device, true));
    EXPECT_FALSE(n.controller.requestRestart(unknown));
    // For a key with no node behind it, the bool calls return false and the int calls return 1,
    // the same number a time-out gives.
    EXPECT_EQ(n.controller.setNodeNetworkConfig(unknown, settings), 1);
    EXPECT_EQ(n.controller.sendProvisioning(unknown, "x"), 1);
}

TEST(NodeRequests, AddressSettingsOverTheMulticastPathAndStationSettings)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QJsonObject spec = nodeSpec();
    spec["accounts"] = QJsonObject{{"admin", "secret"}};
    spec["multicast_key"] = 4242;
    spec["extra"] = QJsonArray{QJsonValue(QJsonArray{"multicastKey", "4242"})};
    // The node has an account and nobody has logged in yet, so it is found but not usable. Its
    // address settings then go out as a datagram carrying the login instead of over a session.
    ASSERT_TRUE(n.startUnusable(spec));
    ASSERT_TRUE(waitUntil([&] { return n.controller.nodeInfo(n.key).version == SoftwareVersion(1, 0, 2); }));

    NodeNetworkConfig settings;
    settings.flags = NodeNetworkConfig::FLAG_UNTOUCHED | 0x1;
    settings.address = 0x0A260007;
    settings.netmask = 0xFFFFFF00;
    settings.gateway = 0x0A260001;
    // The return values tell the refusals apart: 2 when the settings are still marked untouched, 3
    // when the node wants a login and none was given. After login() the same settings return 0.
    EXPECT_EQ(n.controller.setNodeNetworkConfig(n.key, settings), 2) << "untouched fields are not sent";
    settings.flags = 0x1;
    EXPECT_EQ(n.controller.setNodeNetworkConfig(n.key, settings), 3) << "no credentials";
    ASSERT_TRUE(n.controller.login(n.key, "admin", "secret"));
    const size_t from = n.fake.eventCount();
    EXPECT_EQ(n.controller.setNodeNetworkConfig(n.key, settings), 0);
    const QByteArray m = waitForMessage(n.fake, "udp", NetMessage::ADDRESS_CONFIG, from);
    ASSERT_EQ(m.size(), 106);
    // Bytes 12 to 45 are 0007, the serial padded with zeros to 16 bytes, then flags, address,
    // netmask and gateway at four bytes each: 2 + 16 + 16 = 34.
    EXPECT_EQ(m.mid(12, 34).toHex(), (QByteArray::fromHex("0007") + QByteArray("C0FFEE").leftJustified(16, '\0') +
                                      QByteArray::fromHex("000000010a260007ffffff000a260001"))
                                         .toHex());
    const LoginConstants c = NetTest::testLoginConstants();
    // The digest mixes the password digest with the node's multicast key, so 4242 must match the
    // key given in `spec`. It fills bytes 46 to 77, and the user name, padded to 28 bytes, ends
    // the message at 106.
    const LoginDigest login = loginDigest(c, passwordDigest(c, "secret"), 4242);
    EXPECT_EQ(m.mid(46, 32), QByteArray(reinterpret_cast<const char *>(login.data()), 32));
    EXPECT_EQ(m.mid(78, 28), QByteArray("admin").leftJustified(28, '\0'));

    // A touch station: its address by broadcast, its display by datagram.
    NetTest::run("ip route add default dev v0");
    QJsonObject station{{"cmd", "node"},        {"serial", "T8"},     {"type", "ZUN8"}, {"port", 38200},
                        {"version", "1.0.1"},  {"subnet", 24},       {"device_type", 112},
                        {"remote_settings", QJsonArray{1, 90, 10, 5, 30}}};
    n.fake.command(station);
    NodeKey stationKey;
    stationKey.deviceType = 112;
    stationKey.serial = "T8";
    // The station's brightness of 90 is the second entry of its `remote_settings`. Waiting for it
    // makes sure the settings have been read before the test changes them.
    ASSERT_TRUE(waitUntil([&] { return n.controller.nodeInfo(stationKey).remoteSettings.normalBrightness == 90; },
                          10000));
    size_t at = n.fake.eventCount();
    EXPECT_EQ(n.controller.setNodeNetworkConfig(stationKey, settings), 0);
    // A station without accounts gets the same message without the login: 106 - 32 - 28 = 46
    // bytes.
    EXPECT_EQ(waitForMessage(n.fake, "udp", NetMessage::ADDRESS_CONFIG, at).size(), 46);

    QSignalSpy changed(&n.controller, &NodeController::nodeConfigChanged);
    RemoteDeviceSettings display{0, 70, 20, 10, 60};
    at = n.fake.eventCount();
    // The device type 112 comes first, then 0, 70 and 20 as single bytes, while 10 and 60 take two
    // bytes each. The controller also updates its own copy and emits nodeConfigChanged once the
    // node has accepted.
    EXPECT_EQ(n.controller.setRemoteDeviceSettings(stationKey, display), 0);
    EXPECT_EQ(waitForMessage(n.fake, "udp", NetMessage::REMOTE_SETTINGS, at).toHex(),
              Raw(NetMessage::REMOTE_SETTINGS, 20).at(12, {112, 0, 70, 20, 0, 10, 0, 60}).bytes.toHex());
    EXPECT_EQ(n.controller.nodeInfo(stationKey).remoteSettings.normalBrightness, 70);
    EXPECT_GE(changed.count(), 1);
    station["results"] = QJsonObject{{"63", 6}};
    n.fake.command(station);
    display.normalBrightness = 40;
    EXPECT_EQ(n.controller.setRemoteDeviceSettings(stationKey, display), 6);
    // The refused brightness of 40 must not reach the stored settings, so they still show the 70
    // the node last accepted.
    EXPECT_EQ(n.controller.nodeInfo(stationKey).remoteSettings.normalBrightness, 70);
    EXPECT_EQ(n.controller.setRemoteDeviceSettings(n.key, display), 1) << "not a remote device";
}

// A desktop on two networks: the office one holds the default route, the
// touch panel sits on the other. The panel's address settings go by
// broadcast and must leave by the panel's own interface.
TEST(NodeRequests, AddressBroadcastLeavesByTheNodesInterface)
{
    NETTEST_IN_NAMESPACE();
    NetTest::FakeNode office;
    NetTest::FakeNode lighting;
    ASSERT_TRUE(office.startPeer());
    ASSERT_TRUE(
        lighting.startPeer(QStringLiteral("10.39.0.1"), QStringLiteral("10.39.0.2"), 24, QStringLiteral("v2")));
    NetTest::run("ip route add default dev v0");
    QJsonObject panel{{"cmd", "node"},       {"serial", "T8"}, {"type", "ZUN8"},      {"port", 38200},
                      {"version", "1.0.1"}, {"subnet", 24},   {"device_type", 112},
                      {"remote_settings", QJsonArray{1, 90, 10, 5, 30}}};
    lighting.command(panel);
    // Another panel on the office network hears any broadcast sent there.
    QJsonObject bystander = panel;
    // The second panel needs a serial of its own, as both networks are seen by the same controller
    // and nodes are told apart by type and serial.
    bystander["serial"] = "T9";
    office.command(bystander);

    NodeController controller;
    controller.setLoginConstants(NetTest::testLoginConstants());
    controller.start();
    NodeKey key;
    key.deviceType = 112;
    key.serial = "T8";
    ASSERT_TRUE(waitUntil([&] { return controller.nodeInfo(key).remoteSettings.normalBrightness == 90; }, 10000));
    const int lightingIndex = QNetworkInterface::interfaceIndexFromName(QStringLiteral("v2"));
    // The index of the interface the panel was found on is what later picks the way out for the
    // broadcast, so it is checked first. If this failed, the checks on the sender below would say
    // little.
    ASSERT_EQ(controller.nodeInfo(key).interfaceIndex, lightingIndex);

    NodeNetworkConfig settings;
    settings.flags = 0x1;
    settings.address = 0x0A270007;
    settings.netmask = 0xFFFFFF00;
    settings.gateway = 0x0A270001;
    // Each fake keeps its own event list, so each needs its own starting index.
    const size_t officeFrom = office.eventCount();
    const size_t lightingFrom = lighting.eventCount();
    EXPECT_EQ(controller.setNodeNetworkConfig(key, settings), 0) << "the panel heard it and answered";
    const QJsonObject heard = lighting.waitFor(
        [](const QJsonObject &e) {
            return e.value("event") == QLatin1String("udp") && e.value("type").toInt() == NetMessage::ADDRESS_CONFIG;
        },
        5000, lightingFrom);
    ASSERT_FALSE(heard.isEmpty());
    EXPECT_EQ(heard.value("sender").toArray().at(0).toString(), QStringLiteral("10.39.0.1"));
    EXPECT_EQ(quint16(heard.value("sender").toArray().at(1).toInt()), controller.sessionPort(lightingIndex))
        << "from the session socket, so the answer comes back to it";
    spin(100);
    // The short spin before this gives a stray broadcast time to arrive; an immediate count of 0
    // would prove nothing.
    EXPECT_EQ(receivedCount(office, "udp", NetMessage::ADDRESS_CONFIG, officeFrom), 0u)
        << "nothing by the default route";
}

TEST(NodeRequests, ResourceListsInParts)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    const QString a = "00112233-4455-6677-8899-aabbccddeeff";
    const QString b = "10112233-4455-6677-8899-aabbccddeeff";
    const QString c = "20112233-4455-6677-8899-aabbccddeeff";
    QJsonObject spec = nodeSpec();
    // Two parts answer one request: `more` of 1 announces another part and 0 ends the listing. The
    // id `b` is in both, so four ids on the wire become three in the set.
    spec["resources"] = QJsonArray{QJsonObject{{"uuids", QJsonArray{a, b}}, {"more", 1}},
                                   QJsonObject{{"uuids", QJsonArray{b, c}}, {"more", 0}}};
    ASSERT_TRUE(n.start(spec));
    // Shortens the waits by this factor, so that the listing that ends by silence below does not
    // hold up the test.
    n.controller.setTimeoutDivisor(4);

    std::set<QUuid> held;
    std::promise<int> promise;
    std::future<int> done = promise.get_future();
    // The controller fills `held` through the pointer while answers come in, so the set has to
    // outlive the request. The promise is fulfilled when the listing ends, whichever way it ends.
    ASSERT_TRUE(n.controller.requestResourceList(n.key, &held, std::move(promise)));
    EXPECT_FALSE(n.controller.requestResourceList(n.key, &held, std::promise<int>())) << "one at a time";
    // The future is polled with a zero wait, so that events keep being handled meanwhile; get() is
    // called only once the value is there and cannot block.
    ASSERT_TRUE(waitUntil([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(done.get(), 0);
    EXPECT_EQ(held, (std::set<QUuid>{QUuid(a), QUuid(b), QUuid(c)}));

    // A part that overruns itself is not taken; the silence then ends the listing.
    spec["resources"] = QJsonArray{QJsonObject{{"uuids", QJsonArray{a}}, {"more", 1}},
                                   QJsonObject{{"uuids", QJsonArray{c}}, {"count", 5}, {"more", 0}}};
    n.fake.command(spec);
    std::set<QUuid> second;
    std::promise<int> p2;
    std::future<int> f2 = p2.get_future();
    ASSERT_TRUE(n.controller.requestResourceList(n.key, &second, std::move(p2)));
    ASSERT_TRUE(waitUntil([&] { return f2.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // The second part claims 5 ids but carries one, so `c` is not taken and its `more` of 0 does
    // not end the listing either. The result 1 stands for the time-out, and `a` from the good part
    // is kept.
    EXPECT_EQ(f2.get(), 1);
    EXPECT_EQ(second, std::set<QUuid>{QUuid(a)});

    // The session ending completes it with what arrived.
    spec["resources"] = QJsonArray{QJsonObject{{"uuids", QJsonArray{b}}, {"more", 1}}};
    n.fake.command(spec);
    std::set<QUuid> third;
    std::promise<int> p3;
    std::future<int> f3 = p3.get_future();
    ASSERT_TRUE(n.controller.requestResourceList(n.key, &third, std::move(p3)));
    // The close may only be sent after the first part is in; otherwise the listing could end with
    // nothing received. Result 2 tells a lost session from the time-out's 1.
    ASSERT_TRUE(waitUntil([&] { return !third.empty(); }));
    n.fake.command({{"cmd", "close"}, {"serial", "C0FFEE"}});
    ASSERT_TRUE(waitUntil([&] { return f3.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(f3.get(), 2);
    EXPECT_FALSE(n.controller.requestResourceList(NetTest::controllerKey("NOPE"), &third, std::promise<int>()));
}

TEST_F(NodeRequestsProject, LiveOutputFromThePlaybackThread)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ASSERT_TRUE(n.start());
    const QUuid project("{7a1f0c2e-3b4d-4e5f-8a9b-0c1d2e3f4a5b}");
    Archive::setDatabaseUuid(project, db);
    addController(7, "C0FFEE", 3);
    addController(7, "", 4);
    OutputLive::registerConsumer(&n.controller);

    // Posts from a real second thread, as playback does, and joins it before returning. The frames
    // are then posted but not yet handled, because this thread has not gone back to its event
    // loop.
    const auto post = [](uint32_t controllerId, int count) {
        std::thread poster([&] {
            for (int i = 0; i < count; ++i) {
                OutputLive::Packet packet = OutputLive::allocatePacket();
                // The first byte numbers the frame and byte 586 is the last one of the packet, so
                // order and full length can both be checked at the far end.
                packet[0] = uint8_t(i);
                packet[586] = 0xA5;
                OutputLive::postDmxOutput(controllerId, packet);
            }
        });
        poster.join();
    };
    size_t from = n.fake.eventCount();
    post(99, 1); // no such controller
    post(4, 1);  // not bound to a node
    post(3, 5);
    ASSERT_TRUE(waitUntil([&] { return receivedCount(n.fake, "tcp", NetMessage::LIVE_OUTPUT, from) == 5; }));
    spin(200);
    const auto live = n.fake.received("tcp", NetMessage::LIVE_OUTPUT);
    ASSERT_EQ(live.size(), 5u);
    // 12 header bytes, 16 bytes of project id and 587 bytes of packet make 615. The packet starts
    // at offset 28, so the fifth frame has its number, 4, there.
    EXPECT_EQ(live[0].size(), 615);
    EXPECT_EQ(live[0].mid(12, 16), project.toRfc4122());
    EXPECT_EQ(live[4].at(28), 4);
    EXPECT_EQ(uint8_t(live[4].at(28 + 586)), 0xA5);

    // Stopping sends the stop form and drops what is still posted.
    post(3, 50);
    from = n.fake.eventCount();
    // No event loop runs between the posts and this call, so all 50 frames are still waiting for
    // the controller when it stops. One of them getting through would raise the count below above
    // 1.
    n.controller.stopLiveOutput();
    const QByteArray stop = waitForMessage(n.fake, "tcp", NetMessage::LIVE_OUTPUT, from);
    EXPECT_EQ(stop.toHex(), (Raw(NetMessage::LIVE_OUTPUT, 30).bytes.left(12) + project.toRfc4122() +
                             QByteArray::fromHex("ffff"))
                                .toHex());
    spin(300);
    EXPECT_EQ(receivedCount(n.fake, "tcp", NetMessage::LIVE_OUTPUT, from), 1u);

    // Off as the program switches it: the consumer goes, then the stop. A
    // frame the playback thread was posting at that moment lands after both
    // and must not start live output again.
    OutputLive::unregisterConsumer(&n.controller);
    from = n.fake.eventCount();
    n.controller.stopLiveOutput();
    // Posted straight to the controller, because OutputLive has no consumer registered any more.
    // Qt takes ownership of a posted event, hence the bare `new`.
    QCoreApplication::postEvent(&n.controller, new OutputLive::DmxOutputEvent(3, OutputLive::allocatePacket()));
    ASSERT_FALSE(waitForMessage(n.fake, "tcp", NetMessage::LIVE_OUTPUT, from).isEmpty());
    spin(300);
    EXPECT_EQ(receivedCount(n.fake, "tcp", NetMessage::LIVE_OUTPUT, from), 1u) << "the stop message alone";
}

TEST_F(NodeRequestsProject, DaliQueuesPaceAndReplaceAndCarryLiveOutput)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ASSERT_TRUE(n.start());
    const NodeBus bus{100, 1};
    const NodeController::DaliValues values{{200, 0, 0, 0, 0, 0}};
    const auto commands = [&](size_t from) { return daliCommands(n.fake, from); };

    // An idle bus sends at once; within the next 30 ms only the latest per target and kind is kept.
    size_t from = n.fake.eventCount();
    n.controller.queueDaliCommand(n.key, bus, 0, DALI_ADDRESS_SHORT, 9, values, 16);
    n.controller.queueDaliCommand(n.key, bus, 0, DALI_ADDRESS_SHORT, 9, {{100, 0, 0, 0, 0, 0}}, 16);
    n.controller.queueDaliCommand(n.key, bus, 0, DALI_ADDRESS_SHORT, 9, {{50, 0, 0, 0, 0, 0}}, 16);
    ASSERT_TRUE(waitUntil([&] { return commands(from).size() == 2; }));
    spin(100);
    // 200 went out at once and opened the waiting time. 100 was queued and then replaced by 50, as
    // both have the same target and kind, so two messages arrive and not three.
    auto sent = commands(from);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].toHex(), queued(100, 1, 1, 9, 0, 16, 200).toHex());
    EXPECT_EQ(sent[1].toHex(), queued(100, 1, 1, 9, 0, 16, 50).toHex());

    // One command of kind 7 and two of kind 0 take 380 ms before the next batch.
    spin(100);
    from = n.fake.eventCount();
    // This one finds the bus idle and leaves alone. The next three fall into its waiting time and
    // go out together as the batch whose pacing is measured.
    n.controller.queueDaliCommand(n.key, bus, 1, DALI_ADDRESS_SHORT, 8, values, 16);
    n.controller.queueDaliCommand(n.key, bus, 0, DALI_ADDRESS_GROUP, 3, values, 16);
    n.controller.queueDaliCommand(n.key, bus, 7, DALI_ADDRESS_SHORT, 1, values, 16);
    n.controller.queueDaliCommand(n.key, bus, 0, DALI_ADDRESS_BROADCAST, 0, values, 16);
    ASSERT_TRUE(waitUntil([&] { return commands(from).size() == 4; }));
    // Started when the fake has seen the batch, slightly after it was sent. The checks therefore
    // use 250 ms and 300 ms, which leave room on both sides of that delay below the 380 ms.
    QElapsedTimer batch;
    batch.start();
    sent = commands(from);
    // In key order: short before group before broadcast.
    EXPECT_EQ(sent[1].mid(15, 3).toHex(), QByteArray("010107"));
    EXPECT_EQ(sent[2].mid(15, 3).toHex(), QByteArray("020300"));
    EXPECT_EQ(sent[3].mid(15, 3).toHex(), QByteArray("030000"));
    n.controller.queueDaliCommand(n.key, bus, 1, DALI_ADDRESS_SHORT, 4, values, 16);
    spin(250);
    EXPECT_EQ(commands(from).size(), 4u) << "still paced";
    ASSERT_TRUE(waitUntil([&] { return commands(from).size() == 5; }, 2000));
    EXPECT_GE(batch.elapsed(), 300);

    // A cleared queue sends nothing more; commands for an unknown node are dropped.
    spin(100);
    from = n.fake.eventCount();
    // The idle bus sends this at once, before the queue is cleared, and it is the single command
    // counted at the end. The kind 3 command has to wait and is the one that gets dropped.
    n.controller.queueDaliCommand(n.key, bus, 2, DALI_ADDRESS_SHORT, 5, values, 16);
    n.controller.queueDaliCommand(n.key, bus, 3, DALI_ADDRESS_SHORT, 5, values, 16);
    n.controller.clearDaliQueue(n.key, bus);
    EXPECT_FALSE(n.controller.hasDaliQueue(n.key, bus));
    const NodeKey unknown = NetTest::controllerKey("NOPE");
    n.controller.queueDaliCommand(unknown, bus, 0, DALI_ADDRESS_SHORT, 1, values, 16);
    // Queuing for an unknown node still creates a queue. It goes away by itself once events are
    // handled, so such keys do not pile up.
    EXPECT_TRUE(n.controller.hasDaliQueue(unknown, bus));
    ASSERT_TRUE(waitUntil([&] { return !n.controller.hasDaliQueue(unknown, bus); }));
    spin(100);
    EXPECT_EQ(commands(from).size(), 1u);

    // A bare frame as a kind-5 record.
    from = n.fake.eventCount();
    const uint64_t frame = daliForwardFrame(DALI_ADDRESS_BROADCAST, 0, 5, 0);
    // The frame word 0xFF05 goes out as four bytes, 0, 0, 0xFF, 0x05, behind the record kind 5.
    // This message is 21 bytes long, four fewer than a queued command.
    EXPECT_TRUE(n.controller.sendDaliFrame(n.key, bus, daliFrameWord(frame), daliFrameExpectsAnswer(frame), 0));
    ASSERT_TRUE(waitUntil([&] { return commands(from).size() == 1; }));
    EXPECT_EQ(commands(from)[0].toHex(),
              Raw(NetMessage::DALI_COMMAND, 21).at(12, {100, 1, 5, 0, 0, 0xFF, 0x05, 0, 0}).bytes.toHex());
    EXPECT_FALSE(n.controller.sendDaliFrame(unknown, bus, 0xFF05, 0, 0));

    // Live DALI output: the interface's owner names the node and its bus.
    addController(7, "C0FFEE", 3, 5);
    buildUsage();
    OutputLive::registerConsumer(&n.controller);
    spin(100);
    from = n.fake.eventCount();
    const auto post = [](uint8_t target) {
        DaliAddress record;
        record.bytes[0] = 5;
        record.bytes[1] = target;
        record.bytes[2] = 0;
        record.bytes[3] = 4;
        record.bytes[4] = 200;
        std::thread([&] { OutputLive::postDaliOutput(record); }).join();
    };
    // The target byte holds the address kind in its upper bits: 0x40 | 9 is short address 9 and
    // 0x80 | 3 is group 3. 0x00 names neither and must be dropped, so three posts give two
    // commands.
    post(0x40 | 9);
    post(0x00); // no address kind
    post(0x80 | 3);
    ASSERT_TRUE(waitUntil([&] { return commands(from).size() == 2; }));
    spin(100);
    sent = commands(from);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].toHex(), queued(100, 1, 1, 9, 0, 4, 200).toHex());
    EXPECT_EQ(sent[1].toHex(), queued(100, 1, 2, 3, 0, 4, 200).toHex());
    // `n` and its controller end with this test, so the registration has to go first; OutputLive
    // would otherwise keep pointing at a destroyed controller.
    OutputLive::unregisterConsumer(&n.controller);
}

// Needs no node and no network: daliBusOf() is static and works from the database alone. Array 19
// holds the controllers and 20 the remote devices.
TEST_F(NodeRequestsProject, DaliBusesOfControllersAndRemoteDevices)
{
    addController(3, "D3", 1);
    addController(7, "C7", 2);
    addController(1, "N1", 3);
    addController(7, "", 4);
    const auto remote = [&](quint8 type, quint8 number, quint32 controller, const char *name, Archive::ObjectId id) {
        auto *device = new RemoteDevice(RDKey{type, number});
        device->setRemoteWord(controller);
        if (*name)
            device->setNameFor(0, QString::fromLatin1(name));
        add(RemoteDevice::ARRAY_ID, device, id);
    };
    // The remote devices differ in number, name and controller. Number 2 resolves without a name,
    // 16 without a name does not, and 17 named "R17" does. The last hangs on controller 4, which
    // has no serial, so no node can be named for it.
    remote(106, 2, 2, "", 1);
    remote(106, 16, 2, "", 2);
    remote(106, 17, 2, "R17", 3);
    remote(106, 2, 4, "", 4);
    struct Case
    {
        uint32_t array;
        uint32_t id;
        uint8_t type;
        const char *serial;
        NodeBus bus;
    };
    // Bus {255, 0} means no DALI bus. "N1" still gets its node key with it, because the node is
    // known and merely has no bus, while ids that lead to no node give type 0 and an empty serial.
    // For a remote device the serial is that of its controller.
    const Case cases[] = {
        {19, 1, 3, "D3", {108, 0}},  {19, 2, 7, "C7", {100, 1}}, {19, 3, 1, "N1", {255, 0}},
        {19, 4, 0, "", {255, 0}},    {19, 9, 0, "", {255, 0}},   {20, 1, 7, "C7", {106, 2}},
        {20, 2, 0, "", {255, 0}},    {20, 3, 7, "C7", {106, 17}}, {20, 4, 0, "", {255, 0}},
        {20, 9, 0, "", {255, 0}},    {2, 1, 0, "", {255, 0}},
    };
    for (const Case &c : cases) {
        const auto found = NodeController::daliBusOf(c.array, c.id);
        EXPECT_EQ(found.first.deviceType, c.type) << c.array << "/" << c.id;
        EXPECT_EQ(found.first.serial, QString::fromLatin1(c.serial)) << c.array << "/" << c.id;
        EXPECT_TRUE(found.second == c.bus) << c.array << "/" << c.id;
    }
}

// The waiting requests against a node that stays silent, answers broken or
// late replies, or drops its session while a request waits.
TEST(NodeRequests, WaitsOnASilentBrokenOrVanishingNode)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QJsonObject spec = nodeSpec();
    ASSERT_TRUE(n.start(spec));
    // Makes every time-out ten times shorter; this test lets many of them run out.
    n.controller.setTimeoutDivisor(10);
    const QDateTime at(QDate(2024, 3, 10), QTime(13, 14, 15), Qt::UTC);
    NodeNetworkConfig settings;
    settings.flags = 0x9;
    settings.address = 0x0A260002;

    // Sending the node's description again changes its behaviour while it runs. Muted, it still
    // receives requests but answers none, so any answer below is one the test sends by hand.
    QJsonObject mute = spec;
    mute["mute"] = true;
    n.fake.command(mute);

    // Silence: every waiting request gives up after its time-out.
    EXPECT_FALSE(n.controller.setNodeClock(n.key, at));
    EXPECT_EQ(n.controller.setNodeNetworkConfig(n.key, settings), 1);
    EXPECT_EQ(n.controller.sendProvisioning(n.key, "text"), 1);
    EXPECT_FALSE(n.controller.isWaiting());

    // A second request while one waits fails at once and sends nothing.
    size_t from = n.fake.eventCount();
    bool inner = true;
    bool stillWaiting = false;
    // The timer fires while the settings request below is waiting, since that request handles
    // events until it ends. `inner` and `stillWaiting` start with the opposite of the expected
    // values, so a timer that did not fire would fail the test.
    QTimer::singleShot(20, [&] {
        inner = n.controller.setNodeClock(n.key, at);
        stillWaiting = n.controller.isWaiting();
    });
    EXPECT_EQ(n.controller.setNodeNetworkConfig(n.key, settings), 1);
    EXPECT_FALSE(inner);
    EXPECT_TRUE(stillWaiting);
    spin(100);
    EXPECT_EQ(receivedCount(n.fake, "tcp", NetMessage::CLOCK_SET, from), 0u);

    // Broken answers are not taken for the awaited one; a whole one arriving
    // in two pieces is.
    const Raw ok = Raw(NetMessage::RESULT, 20).at(12, {0, 0, 0, NetMessage::CLOCK_SET, 0, 0, 0, 0});
    struct Reply
    {
        const char *what;
        std::vector<QByteArray> pieces;
        bool taken;
    };
    // The rejected replies come first and the accepted ones last, so these also show that broken
    // input does not keep a later good answer from being read.
    const Reply replies[] = {
        {"short", {ok.shortened(19)}, false},
        {"cut and followed by the header of another", {ok.cut(16), Raw(NetMessage::LOG, 13).at(12, {16}).bytes}, false},
        {"of another type", {Raw(NetMessage::RESULT, 20).at(12, {0, 0, 0, NetMessage::NETWORK_CONFIG}).bytes}, false},
        {"in two pieces", {ok.cut(15), ok.bytes.mid(15)}, true},
        {"after bytes before its magic", {QByteArray("\x93\x81noise", 7) + ok.bytes}, true},
    };
    for (const Reply &r : replies) {
        // The reply has to arrive while setNodeClock() is waiting, so it is sent from a timer. The
        // pause after each piece keeps the two halves apart on the way. A reply that is not taken
        // shows as the time-out's false.
        QTimer::singleShot(20, [&] {
            for (const QByteArray &piece : r.pieces) {
                n.fake.command(sendTcp("C0FFEE", piece));
                spin(20);
            }
        });
        EXPECT_EQ(n.controller.setNodeClock(n.key, at), r.taken) << r.what;
    }

    // An answer that comes after its request gave up is not taken by the next one.
    EXPECT_FALSE(n.controller.setNodeClock(n.key, at));
    n.fake.command(sendTcp("C0FFEE", ok.bytes));
    spin(100);
    QJsonObject refusing = spec;
    refusing["results"] = QJsonObject{{"35", 2}};
    n.fake.command(refusing);
    // The node itself now answers the clock with 2. Had the late success been kept, this call
    // would have picked it up and returned true.
    EXPECT_FALSE(n.controller.setNodeClock(n.key, at));
    n.fake.command(mute);

    // Another node's answer of the same type is not this one's, and that node
    // waits its turn.
    QJsonObject other = nodeSpec("BEEF", NetTest::NODE_PORT + 1);
    n.fake.command(other);
    const NodeKey otherKey = NetTest::controllerKey("BEEF");
    ASSERT_TRUE(waitUntil([&] { return n.controller.isNodeUsable(otherKey); }, 10000));
    bool otherAnswered = true;
    // While C0FFEE is being waited for, BEEF sends a success for the clock and is itself asked to
    // set its clock. The first must not end the wait, and the second is refused because one
    // request waits at a time for all nodes together.
    QTimer::singleShot(20, [&] {
        n.fake.command(sendTcp("BEEF", ok.bytes));
        otherAnswered = n.controller.setNodeClock(otherKey, at);
    });
    EXPECT_FALSE(n.controller.setNodeClock(n.key, at));
    EXPECT_FALSE(otherAnswered);
    // With no other request waiting, the same call to BEEF succeeds, so the refusal above came
    // from the waiting alone.
    EXPECT_TRUE(n.controller.setNodeClock(otherKey, at));

    // The node drops its session while a request waits: the request fails, the
    // edit waits, and once the node is back the same edit goes out.
    NodeEditor editor(&n.controller);
    editor.setKey(n.key);
    editor.beginEdit();
    editor.editedConfig().dnsServer2 = 0x01010101;
    // Settings still marked untouched are not sent, so the flag has to be cleared along with the
    // change or apply() would have nothing to send.
    editor.editedConfig().flags &= ~NodeNetworkConfig::FLAG_UNTOUCHED;
    // Set up before the session is closed. The wait further down needs a new connection as well as
    // a usable node, so that a state left from the old session cannot satisfy it.
    QSignalSpy connected(&n.controller, &NodeController::nodeConnected);
    QTimer::singleShot(20, [&] { n.fake.command({{"cmd", "close"}, {"serial", "C0FFEE"}}); });
    // The node is still muted, so the closed session is what ends this request. The edit stays in
    // the editor and apply() can be called again without entering it anew.
    EXPECT_FALSE(editor.apply());
    EXPECT_TRUE(editor.hasChanges());
    n.fake.command(spec);
    ASSERT_TRUE(waitUntil([&] { return connected.count() > 0 && n.controller.isNodeUsable(n.key); }, 10000));
    from = n.fake.eventCount();
    EXPECT_TRUE(editor.apply());
    EXPECT_EQ(editor.networkConfig().dnsServer2, 0x01010101u);
    // Bytes 53 to 56 are the second DNS server, the field that was edited.
    EXPECT_EQ(waitForMessage(n.fake, "tcp", NetMessage::NETWORK_CONFIG, from).mid(53, 4).toHex(),
              QByteArray("01010101"));
}

// Log text reaches the program byte for byte, whatever its length or encoding.
TEST(NodeRequests, LogTextLongEmptyAndNonAscii)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ASSERT_TRUE(n.start());
    QSignalSpy logs(&n.controller, &NodeController::nodeLogMessage);
    n.controller.setLogNode(n.key, true);
    const QByteArray utf8 = QStringLiteral("Zeit überschritten — 照明 ✓\n").toUtf8();
    // Filled with whole copies of the 35-byte line: 285 of them make 9975 bytes, and with the 13
    // bytes before the text the message has 9988, just under the 10000 used as the limit.
    QByteArray longText;
    while (longText.size() + utf8.size() <= 10000 - 13)
        longText += utf8;
    // Log text follows the code 16 at offset 12. No length is stored beside it, so an empty text
    // is simply a message of 13 bytes.
    const auto logMessage = [](const QByteArray &text) {
        Raw m(NetMessage::LOG, 13 + text.size());
        m.bytes[12] = 16;
        m.bytes.replace(13, text.size(), text);
        return m.bytes;
    };
    for (const QByteArray &text : {utf8, QByteArray(), longText, QByteArray("a\0b", 3)})
        n.fake.command(sendTcp("C0FFEE", logMessage(text)));
    // Beyond the stream's limit: dropped, and what follows still arrives.
    n.fake.command(sendTcp("C0FFEE", logMessage(longText + QByteArray(longText.size(), 'x')) + logMessage("after")));
    ASSERT_TRUE(waitUntil([&] { return logs.count() >= 5; }));
    spin(100);
    // Six messages were sent and five must arrive. The extra spin gives a wrongly delivered sixth
    // time to show up.
    ASSERT_EQ(logs.count(), 5);
    EXPECT_EQ(logs[0][1].toByteArray(), utf8);
    EXPECT_TRUE(logs[1][1].toByteArray().isEmpty());
    EXPECT_EQ(logs[2][1].toByteArray(), longText);
    // The explicit length keeps the zero byte and what follows it; built from the plain literal,
    // the expected value would end after "a".
    EXPECT_EQ(logs[3][1].toByteArray(), QByteArray("a\0b", 3));
    EXPECT_EQ(logs[4][1].toByteArray(), QByteArray("after"));
    EXPECT_EQ(logs[0][0].value<NodeKey>(), n.key);
}
