// The node table's rules: replies for known nodes, direct nodes, cloud nodes,
// the interfaces in use and the datagram dispatch. Each test that touches the
// network runs itself again inside a network namespace of its own.

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"

#include "network_test_support.h"
#include "test_messages.h"

#include <QJsonArray>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <memory>

using NetTest::FakeNode;
using NetTest::LogCapture;
using NetTest::ManualClock;
using NetTest::Raw;
using NetTest::spin;
using NetTest::waitUntil;

namespace {

int indexOf(const char *name)
{
    return QNetworkInterface::interfaceFromName(QString::fromLatin1(name)).index();
}

Discovery::ReplyMap replyOf(const QString &serial, int port, const QString &version = "1.0.1", int multicastKey = 0)
{
    return {{"type", "WOB"},
            {"serial", serial},
            {"port", QString::number(port)},
            {"version", version},
            {"subnet", "8"},
            {"multicastKey", QString::number(multicastKey)}};
}

NodeKey keyOf(quint8 type, const char *serial)
{
    NodeKey key;
    key.deviceType = type;
    key.serial = QString::fromLatin1(serial);
    return key;
}

// A second link, so that a node can be heard on another interface.
const std::string TWO_LINKS = std::string(NetTest::LOOPBACK_SETUP) +
                              " && ip link add w0 type veth peer name w1 && ip addr add 10.50.0.1/24 dev w0"
                              " && ip link set w0 up && ip link set w1 up";

} // namespace

TEST(NodeTable, RepliesForKnownNodes)
{
    NETTEST_IN_NAMESPACE(TWO_LINKS);
    FakeNode fake;
    ASSERT_TRUE(fake.startLocal());
    fake.command({{"cmd", "node"}, {"serial", "K1"}, {"port", 38110}, {"groups", 4}, {"config", QJsonObject{{"name", "Hall"}}}});
    NodeController controller;
    LogCapture log;
    QSignalSpy changed(&controller, &NodeController::nodeConfigChanged);
    QSignalSpy authenticated(&controller, &NodeController::nodeAuthenticated);
    QSignalSpy unauthenticated(&controller, &NodeController::nodeUnauthenticated);
    const NodeKey key = keyOf(7, "K1");
    const QHostAddress local(QHostAddress::LocalHost);
    const int lo = indexOf("lo");

    controller.onDiscoveryReply(replyOf("K1", 38110), local, 38007, lo);
    ASSERT_TRUE(waitUntil([&] { return controller.nodeInfo(key).config.name == QLatin1String("Hall"); }));
    EXPECT_TRUE(controller.isNodeUsable(key));

    // Heard on another interface while reached here: ignored.
    const int changes = changed.count();
    controller.onDiscoveryReply(replyOf("K1", 38110, "1.0.2"), local, 38007, indexOf("w0"));
    EXPECT_EQ(controller.nodeInfo(key).version, SoftwareVersion(1, 0, 1));
    EXPECT_EQ(controller.nodeInfo(key).interfaceIndex, lo);
    // The same reply again changes nothing but the time; a connected node is asked for its configuration.
    size_t from = fake.eventCount();
    controller.onDiscoveryReply(replyOf("K1", 38110), local, 38007, lo);
    EXPECT_EQ(changed.count(), changes);
    EXPECT_FALSE(fake.waitFor([](const QJsonObject &e) { return e.value("type").toInt() == NetMessage::CONFIG_REQUEST; },
                              5000, from)
                     .isEmpty());

    // Firmware other than the application's marks the node incompatible, whatever its type.
    controller.onDiscoveryReply(replyOf("K1", 38110, "1.0.2"), local, 38007, lo);
    EXPECT_TRUE(controller.nodeInfo(key).flags & NodeInfo::NODE_INCOMPATIBLE);
    EXPECT_FALSE(controller.isNodeUsable(key));
    EXPECT_EQ(changed.count(), changes + 1);
    controller.onDiscoveryReply(replyOf("K1", 38110), local, 38007, lo);
    EXPECT_FALSE(controller.nodeInfo(key).flags & NodeInfo::NODE_INCOMPATIBLE);

    // A new multicast key: unauthenticated; back to none: authenticated.
    EXPECT_EQ(authenticated.count(), 1) << "the session granted rights without a login";
    controller.onDiscoveryReply(replyOf("K1", 38110, "1.0.1", 77), local, 38007, lo);
    EXPECT_EQ(unauthenticated.count(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Orbisk Control K1 multicast key changed (reset?) 0 -> 4d, mask 0")));
    controller.onDiscoveryReply(replyOf("K1", 38110, "1.0.1", 0), local, 38007, lo);
    EXPECT_EQ(authenticated.count(), 2);

    // A new address resets the session and is where the node is reached from now on.
    from = fake.eventCount();
    controller.onDiscoveryReply(replyOf("K1", 38110), QHostAddress("127.0.0.2"), 38007, lo);
    EXPECT_FALSE(fake.waitFor([](const QJsonObject &e) { return e.value("event") == QLatin1String("closed"); }, 5000,
                              from)
                     .isEmpty());
    NodeInfo info = controller.nodeInfo(key);
    EXPECT_EQ(info.address.ip(), QHostAddress("127.0.0.2"));
    EXPECT_FALSE(info.flags & NodeInfo::NODE_CONNECTED);
    EXPECT_EQ(info.config.name, QStringLiteral("Hall")) << "still on the subnet: the configuration stays";

    // Off the interface's subnet: flagged, its configuration back to the defaults, no session.
    controller.onDiscoveryReply(replyOf("K1", 38110), QHostAddress("10.99.0.5"), 38007, lo);
    info = controller.nodeInfo(key);
    EXPECT_TRUE(info.flags & NodeInfo::NODE_OFF_SUBNET);
    EXPECT_TRUE(info.config.name.isEmpty());
    EXPECT_EQ(info.config.logLevel, 2);
    EXPECT_FALSE(info.isReachable());
    EXPECT_FALSE(info.flags & NodeInfo::NODE_CONNECTING);
    // Once off the subnet, a reply on another interface counts.
    controller.onDiscoveryReply(replyOf("K1", 38110), QHostAddress("10.50.0.9"), 38007, indexOf("w0"));
    info = controller.nodeInfo(key);
    EXPECT_EQ(info.interfaceIndex, indexOf("w0"));
    EXPECT_FALSE(info.flags & NodeInfo::NODE_OFF_SUBNET);
}

TEST(NodeTable, DirectNodesJoinOnTheirIdentity)
{
    NETTEST_IN_NAMESPACE();
    FakeNode fake;
    ASSERT_TRUE(fake.startLocal());
    fake.command({{"cmd", "node"},
                  {"serial", "D1"},
                  {"port", 38120},
                  {"groups", 4},
                  {"identity", QJsonObject{{"type", 7}, {"variant", 1}, {"revision", 3}, {"http", 0}, {"https", 443}}},
                  {"config", QJsonObject{{"name", "Direct"}}}});
    NodeController controller;
    ManualClock clock;
    controller.setClock(clock.function());
    LogCapture log;
    QSignalSpy found(&controller, &NodeController::nodeFound);
    QSignalSpy changed(&controller, &NodeController::nodeConfigChanged);
    controller.setDirectNodes({"127.0.0.1:38120", "127.0.0.1:x", "a:b:c", "", ":38120"});

    ASSERT_TRUE(waitUntil([&] { return found.count() == 1; }));
    const NodeKey key = keyOf(7, "D1");
    EXPECT_EQ(found.at(0).at(0).value<NodeKey>(), key);
    EXPECT_TRUE(log.contains(QStringLiteral("Orbisk Control D1 found (direct)")));
    NodeInfo info = controller.nodeInfo(key);
    EXPECT_TRUE(info.flags & NodeInfo::NODE_DIRECT);
    EXPECT_FALSE(info.flags & NodeInfo::NODE_OFF_SUBNET);
    EXPECT_EQ(info.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(info.port, 38120);
    EXPECT_EQ(info.interfaceIndex, indexOf("lo"));
    EXPECT_EQ(info.revision, 3);
    EXPECT_EQ(info.variant, 1);
    EXPECT_EQ(info.lastSeen, clock.now);
    EXPECT_EQ(info.webInterfaceUrl(), QUrl("https://127.0.0.1:443/"));
    ASSERT_TRUE(waitUntil([&] { return controller.nodeInfo(key).config.name == QLatin1String("Direct"); }));
    EXPECT_EQ(fake.received("tcp", NetMessage::IDENTIFY).size(), 1u);
    // Every tick asks again; a changed firmware shows.
    fake.command({{"cmd", "node"},
                  {"serial", "D1"},
                  {"port", 38120},
                  {"groups", 4},
                  {"version", "1.0.2"},
                  {"identity", QJsonObject{{"type", 7}, {"variant", 1}, {"revision", 3}, {"http", 0}, {"https", 443}}},
                  {"config", QJsonObject{{"name", "Direct"}}}});
    const int changes = changed.count();
    clock.now += 2500;
    controller.tick();
    ASSERT_TRUE(waitUntil([&] { return controller.nodeInfo(key).flags & NodeInfo::NODE_INCOMPATIBLE; }));
    EXPECT_EQ(fake.received("tcp", NetMessage::IDENTIFY).size(), 2u);
    EXPECT_EQ(controller.nodeInfo(key).lastSeen, clock.now);
    EXPECT_GT(changed.count(), changes);
    EXPECT_EQ(found.count(), 1);

    // Dropped from the list, an identified node stays in the table.
    controller.setDirectNodes({});
    spin(100);
    EXPECT_TRUE(controller.hasNode(key));
    clock.now += 10001;
    controller.tick();
    EXPECT_FALSE(controller.hasNode(key)) << "no longer asked, it ages like any other";
}

TEST(NodeTable, DirectNodePortsAndRetries)
{
    NETTEST_IN_NAMESPACE();
    NetTest::application();
    // A host that accepts and hangs up at once, counting the attempts.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 38008));
    int attempts = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            ++attempts;
            s->abort();
            s->deleteLater();
        }
    });
    NodeController controller;
    ManualClock clock;
    controller.setClock(clock.function());
    const int64_t start = clock.now;
    controller.setDirectNodes({"127.0.0.1"}); // port 38008 when none is given
    ASSERT_TRUE(waitUntil([&] { return attempts == 1; }));
    spin(200);

    // Each retry waits longer, up to five minutes.
    const int64_t waits[] = {60000, 120000, 180000, 240000, 300000, 300000};
    int64_t last = start;
    for (int i = 0; i < 6; ++i) {
        clock.now = last + waits[i];
        controller.tick();
        spin(100);
        EXPECT_EQ(attempts, i + 1) << "retry " << i + 2 << " came too early";
        clock.now = last + waits[i] + 1;
        controller.tick();
        ASSERT_TRUE(waitUntil([&] { return attempts == i + 2; })) << "retry " << i + 2;
        spin(100);
        last = clock.now;
    }
    // The same list again keeps the entry (and its count); a new list drops it.
    controller.setDirectNodes({"127.0.0.1:38008"});
    spin(100);
    EXPECT_EQ(attempts, 7);
    controller.setDirectNodes({});
    clock.now += 600000;
    controller.tick();
    spin(200);
    EXPECT_EQ(attempts, 7);
    EXPECT_TRUE(controller.nodeKeys().empty());
}

TEST(NodeTable, CloudNodes)
{
    NETTEST_IN_NAMESPACE();
    NetTest::application();
    NodeController controller;
    ManualClock clock;
    controller.setClock(clock.function());
    LogCapture log;
    QSignalSpy found(&controller, &NodeController::nodeFound);
    QSignalSpy changed(&controller, &NodeController::nodeConfigChanged);
    QSignalSpy lost(&controller, &NodeController::nodeLost);
    const NodeKey key = keyOf(7, "CL1");
    CloudNodeInfo cloud;
    cloud.siteId = "site-a";
    cloud.deviceId = "dev-1";
    cloud.deviceName = "Roof";
    cloud.online = 1;
    cloud.cloudPermissions = 9; // not taken from the caller
    controller.addCloudNode(key, 2, SoftwareVersion(1, 0, 0), 256, cloud);
    ASSERT_EQ(found.count(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Orbisk Control CL1 added from Cloud")));
    NodeInfo info = controller.nodeInfo(key);
    EXPECT_EQ(info.deviceType, 7);
    EXPECT_EQ(info.variant, 2);
    EXPECT_EQ(info.revision, -1);
    EXPECT_EQ(info.config.patchCapacity, 256u);
    EXPECT_TRUE(info.flags & NodeInfo::NODE_INCOMPATIBLE);
    EXPECT_EQ(info.cloud.cloudPermissions, -1);
    EXPECT_EQ(info.cloud.lastCloudReport, clock.now);
    EXPECT_EQ(info.cloudState(), 0x3);
    EXPECT_FALSE(controller.isNodeUsable(key));

    // The same report again only refreshes its time; a change is announced.
    clock.now += 1000;
    controller.addCloudNode(key, 2, SoftwareVersion(1, 0, 0), 256, cloud);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(controller.nodeInfo(key).cloud.lastCloudReport, clock.now);
    cloud.online = 0;
    controller.addCloudNode(key, 2, SoftwareVersion(1, 0, 1), 256, cloud);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(controller.nodeInfo(key).flags & NodeInfo::NODE_INCOMPATIBLE);
    controller.setCloudNodePermissions(key, 5);
    controller.setCloudNodePermissions(key, 5);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(controller.nodeInfo(key).cloud.cloudPermissions, 5);
    controller.setCloudNodePermissions(keyOf(7, "unknown"), 5);
    EXPECT_EQ(changed.count(), 2);

    // A node also found on the network keeps its entry without the cloud data.
    const NodeKey local = keyOf(7, "CL2");
    controller.onDiscoveryReply(replyOf("CL2", 38999), QHostAddress::LocalHost, 38007, indexOf("lo"));
    controller.addCloudNode(local, 0, SoftwareVersion(1, 0, 1), 0, cloud);
    controller.removeCloudNode("site-b");
    EXPECT_TRUE(controller.hasNode(key));
    controller.removeCloudNode("site-a");
    EXPECT_FALSE(controller.hasNode(key));
    ASSERT_EQ(lost.count(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Orbisk Control CL1 lost from Cloud")));
    ASSERT_TRUE(controller.hasNode(local));
    EXPECT_TRUE(controller.nodeInfo(local).cloud.deviceId.isNull());

    // A node on the network whose cloud report grows old keeps only its cloud status.
    controller.addCloudNode(local, 0, SoftwareVersion(1, 0, 1), 0, cloud);
    const int64_t reported = clock.now;
    controller.onDiscoveryReply(replyOf("CL2", 38999), QHostAddress::LocalHost, 38007, indexOf("lo"));
    clock.now = reported + 120001;
    controller.onDiscoveryReply(replyOf("CL2", 38999), QHostAddress::LocalHost, 38007, indexOf("lo"));
    const int before = changed.count();
    controller.tick();
    EXPECT_TRUE(controller.hasNode(local));
    EXPECT_TRUE(controller.nodeInfo(local).cloud.deviceId.isNull());
    EXPECT_EQ(changed.count(), before + 1);

    // Stale on the network: a cloud report 120000 ms old keeps it as cloud-only, 120001 ms does not.
    for (const int64_t age : {int64_t(120000), int64_t(120001)}) {
        const NodeKey stale = keyOf(7, age == 120000 ? "ST1" : "ST2");
        controller.onDiscoveryReply(replyOf(stale.serial, 38998), QHostAddress::LocalHost, 38007, indexOf("lo"));
        controller.addCloudNode(stale, 0, SoftwareVersion(1, 0, 1), 0, cloud);
        clock.now += age;
        controller.tick();
        EXPECT_EQ(controller.hasNode(stale), age == 120000) << age;
        EXPECT_TRUE(controller.nodeInfo(stale).address.ip().isNull()) << age;
    }
}

TEST(NodeTable, InterfacesComeAndGo)
{
    NETTEST_IN_NAMESPACE(std::string(NetTest::LOOPBACK_SETUP) +
                         " && ip link add a0 type veth peer name a1 && ip link add b0 type veth peer name b1"
                         " && ip addr add 10.60.0.1/24 dev a0 && ip addr add 10.60.0.2/24 dev b0"
                         " && ip link set a0 up && ip link set a1 up && ip link set b0 up && ip link set b1 up");
    NetTest::application();
    ASSERT_LT(indexOf("a0"), indexOf("b0"));
    // Every session port taken: the interface is not used, and tried again on every scan.
    std::vector<std::unique_ptr<QUdpSocket>> taken;
    for (int port = 38008; port <= 38047; ++port) {
        taken.push_back(std::make_unique<QUdpSocket>());
        ASSERT_TRUE(taken.back()->bind(QHostAddress::AnyIPv4, quint16(port), QAbstractSocket::DontShareAddress));
    }
    NodeController controller;
    testing::internal::CaptureStderr();
    controller.start();
    const std::string debugOutput = testing::internal::GetCapturedStderr();
    EXPECT_NE(debugOutput.find("failed to bind pUdpSocket to 10.60.0.1"), std::string::npos) << debugOutput;
    EXPECT_EQ(controller.sessionPort(indexOf("a0")), 0);
    EXPECT_EQ(NetTest::run("ss -uln").find("10.60.0.1:"), std::string::npos) << "no discovery socket either";
    taken[3].reset();
    controller.tick();
    EXPECT_EQ(controller.sessionPort(indexOf("a0")), 38011);
    taken.clear();

    // Two interfaces on one subnet: the first one listed serves it.
    EXPECT_EQ(controller.sessionPort(indexOf("b0")), 0);
    EXPECT_NE(NetTest::run("ss -uln").find("10.60.0.1:"), std::string::npos);

    // It goes away: removed on this scan, the other one added on the next.
    NetTest::run("ip link set a0 down");
    ASSERT_TRUE(waitUntil([] {
        return !QNetworkInterface::interfaceFromName("a0").flags().testFlag(QNetworkInterface::IsUp);
    }));
    controller.tick();
    EXPECT_EQ(controller.sessionPort(indexOf("a0")), 0);
    EXPECT_EQ(controller.sessionPort(indexOf("b0")), 0);
    controller.tick();
    EXPECT_EQ(controller.sessionPort(indexOf("b0")), 38008);

    // A new address: removed on one scan, added with it on the next.
    NetTest::run("ip addr flush dev b0 && ip addr add 10.61.0.2/24 dev b0");
    controller.tick();
    EXPECT_EQ(controller.sessionPort(indexOf("b0")), 0);
    controller.tick();
    EXPECT_EQ(controller.sessionPort(indexOf("b0")), 38008);
    const std::string sockets = NetTest::run("ss -uln");
    EXPECT_NE(sockets.find("10.61.0.2:"), std::string::npos) << sockets;
    EXPECT_EQ(sockets.find("10.60.0.2:"), std::string::npos) << sockets;
}

TEST(NodeTable, DatagramsReachEveryNodeAtTheSender)
{
    NETTEST_IN_NAMESPACE(std::string(NetTest::LOOPBACK_SETUP) +
                         " && ip link add x0 type veth peer name x1 && ip addr add 10.70.0.1/24 dev x0"
                         " && ip link set x0 up && ip link set x1 up");
    NetTest::application();
    NodeController controller;
    controller.start();
    ASSERT_EQ(controller.sessionPort(indexOf("x0")), 38008);
    // A controller and a station that answer from one address and port.
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress("10.70.0.1"), 38300));
    Discovery::ReplyMap station = replyOf("T1", 38300);
    station["type"] = "ZUN5";
    const QHostAddress address("10.70.0.1");
    controller.onDiscoveryReply(replyOf("C1", 38300), address, 38007, indexOf("x0"));
    controller.onDiscoveryReply(station, address, 38007, indexOf("x0"));
    const NodeKey c1 = keyOf(7, "C1");
    const NodeKey t1 = keyOf(111, "T1");
    ASSERT_TRUE(controller.hasNode(c1));
    ASSERT_TRUE(controller.hasNode(t1));
    // The station was asked for its settings by datagram.
    ASSERT_TRUE(waitUntil([&] { return peer.hasPendingDatagrams(); }));
    QByteArray request(64, '\0');
    QHostAddress from;
    quint16 fromPort = 0;
    request.resize(int(peer.readDatagram(request.data(), request.size(), &from, &fromPort)));
    EXPECT_EQ(request, Raw(NetMessage::REMOTE_SETTINGS_REQUEST, 12).bytes);
    EXPECT_EQ(fromPort, 38008);

    Raw status(NetMessage::CLOUD_STATUS, 13);
    status.at(12, {2});
    peer.writeDatagram(status.bytes, address, 38008);
    ASSERT_TRUE(waitUntil([&] {
        return controller.nodeInfo(c1).cloud.cloudStatus == 2 && controller.nodeInfo(t1).cloud.cloudStatus == 2;
    }));
    // From another port: nobody's.
    QUdpSocket other;
    ASSERT_TRUE(other.bind(QHostAddress("10.70.0.1"), 38301));
    status.at(12, {3});
    other.writeDatagram(status.bytes, address, 38008);
    spin(300);
    EXPECT_EQ(controller.nodeInfo(c1).cloud.cloudStatus, 2);
}

TEST(NodeInfoRecord, WebInterfaceAndCloudState)
{
    NodeInfo info;
    info.address.setIp(QHostAddress("10.1.2.3"));
    EXPECT_TRUE(info.webInterfaceUrl().isEmpty());
    info.httpsPort = 443;
    EXPECT_EQ(info.webInterfaceUrl().toString(), QStringLiteral("https://10.1.2.3:443/"));
    info.httpPort = 8080;
    EXPECT_EQ(info.webInterfaceUrl().toString(), QStringLiteral("http://10.1.2.3:8080/"));
    info.flags = NodeInfo::NODE_DIRECT;
    info.host = "lobby.example";
    EXPECT_EQ(info.webInterfaceUrl().toString(), QStringLiteral("http://lobby.example:8080/"));

    struct Case
    {
        const char *deviceId;
        uint8_t online;
        int status;
        int state;
    };
    const Case cases[] = {{nullptr, 0, 0, 0}, {"d", 0, 0, 1}, {"d", 1, 0, 3}, {nullptr, 0, 1, 4}, {"d", 1, 3, 15}};
    for (const Case &c : cases) {
        NodeInfo n;
        n.cloud.deviceId = c.deviceId ? QString::fromLatin1(c.deviceId) : QString();
        n.cloud.online = c.online;
        n.cloud.cloudStatus = c.status;
        EXPECT_EQ(n.cloudState(), c.state);
    }
}
