// The node controller against the fake node: on a veth pair to a namespace of
// the fake's own for discovery and datagrams, on 127.0.0.1 for direct nodes.
// Every test runs itself again inside a network namespace of its own.

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"

#include "found_node.h"
#include "network_test_support.h"
#include "test_messages.h"

#include <QJsonArray>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <csignal>

using NetTest::controllerKey;
using NetTest::FakeNode;
using NetTest::FoundNode;
using NetTest::NODE_PORT;
using NetTest::nodeSpec;
using NetTest::sendTcp;
using NetTest::waitForMessage;
using NetTest::LogCapture;
using NetTest::ManualClock;
using NetTest::Raw;
using NetTest::spin;
using NetTest::waitUntil;

namespace {

int interfaceIndex(const char *name)
{
    return QNetworkInterface::interfaceFromName(QString::fromLatin1(name)).index();
}

} // namespace

TEST(NodeDiscovery, FindsConnectsAndReadsTheConfiguration)
{
    NETTEST_IN_NAMESPACE();
    FakeNode fake;
    ASSERT_TRUE(fake.startPeer());
    fake.command(nodeSpec());
    NodeController controller;
    LogCapture log;
    QSignalSpy found(&controller, &NodeController::nodeFound);
    QSignalSpy connected(&controller, &NodeController::nodeConnected);
    QSignalSpy configChanged(&controller, &NodeController::nodeConfigChanged);
    QSignalSpy clock(&controller, &NodeController::nodeClockChanged);
    controller.start();

    ASSERT_TRUE(waitUntil([&] { return found.count() == 1; }));
    const NodeKey key = controllerKey();
    EXPECT_EQ(found.at(0).at(0).value<NodeKey>(), key);
    NodeInfo info = controller.nodeInfo(key);
    EXPECT_EQ(info.address.ip(), QHostAddress(FakeNode::PEER_ADDRESS));
    EXPECT_EQ(info.address.prefixLength(), 24);
    EXPECT_EQ(info.port, NODE_PORT);
    EXPECT_EQ(info.interfaceIndex, interfaceIndex("v0"));
    EXPECT_EQ(info.flags & (NodeInfo::NODE_OFF_SUBNET | NodeInfo::NODE_INCOMPATIBLE), 0u);
    EXPECT_EQ(info.httpPort, 80);
    EXPECT_EQ(info.httpsPort, 443);
    EXPECT_TRUE(log.contains(QStringLiteral("Orbisk Control C0FFEE found [")));

    // The session counts only after the node's session info; then the configuration is asked for.
    ASSERT_TRUE(waitUntil([&] { return connected.count() == 1; }));
    EXPECT_TRUE(controller.isNodeUsable(key));
    EXPECT_FALSE(waitForMessage(fake, "tcp", NetMessage::CONFIG_REQUEST).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return clock.count() == 1; }));
    info = controller.nodeInfo(key);
    EXPECT_EQ(info.config.name, QStringLiteral("Lobby"));
    EXPECT_EQ(info.config.patchCapacity, 512u);
    EXPECT_TRUE(controller.nodeHasBus(key, NodeBus{100, 1}));
    EXPECT_FALSE(controller.nodeHasBus(key, NodeBus{108, 0}));
    EXPECT_TRUE(controller.nodeHasUser(key, "admin"));
    EXPECT_FALSE(controller.nodeHasUser(key, "guest"));
    EXPECT_GT(info.lastConfigTime, 0);
    // The node's wall clock: 2024-03-10 00:00 UTC plus its 60 minutes.
    EXPECT_EQ(clock.at(0).at(1).toDateTime(), QDateTime(QDate(2024, 3, 10), QTime(1, 0), Qt::LocalTime));
    const int changesAfterFirstReport = configChanged.count();
    EXPECT_GE(changesAfterFirstReport, 1);

    // A new clock reading alone is no configuration change; a new name is.
    QJsonObject spec = nodeSpec();
    QJsonObject config = spec["config"].toObject();
    config["clockSeconds"] = 1710028860;
    spec["config"] = config;
    fake.command(spec);
    fake.command({{"cmd", "push_config"}, {"serial", "C0FFEE"}});
    ASSERT_TRUE(waitUntil([&] { return clock.count() == 2; }));
    EXPECT_EQ(configChanged.count(), changesAfterFirstReport);
    config["name"] = "Foyer";
    spec["config"] = config;
    fake.command(spec);
    fake.command({{"cmd", "push_config"}, {"serial", "C0FFEE"}});
    ASSERT_TRUE(waitUntil([&] { return clock.count() == 3; }));
    EXPECT_EQ(configChanged.count(), changesAfterFirstReport + 1);

    // One session socket on the first free port, joined to the session group, and
    // one discovery socket on a port the system chose.
    EXPECT_EQ(controller.sessionPort(interfaceIndex("v0")), 38008);
    const std::string sockets = NetTest::run("ss -uln");
    EXPECT_NE(sockets.find("0.0.0.0:38008"), std::string::npos) << sockets;
    EXPECT_NE(sockets.find(std::string(FakeNode::LOCAL_ADDRESS) + ":"), std::string::npos) << sockets;
    const std::string groups = NetTest::run("ip maddr show dev v0");
    EXPECT_NE(groups.find("239.192.38.7"), std::string::npos) << groups;
    EXPECT_NE(groups.find("239.192.38.8"), std::string::npos) << groups;

    controller.stop();
    EXPECT_EQ(controller.sessionPort(interfaceIndex("v0")), 0);
    EXPECT_EQ(NetTest::run("ss -uln").find("0.0.0.0:38008"), std::string::npos);
}

TEST(NodeDiscovery, ProbesCarryTheirBytesTtlAndJoins)
{
    NETTEST_IN_NAMESPACE();
    FakeNode fake;
    ASSERT_TRUE(fake.startPeer());
    QProcess tshark;
    tshark.setProcessChannelMode(QProcess::MergedChannels);
    tshark.start(QStringLiteral("tshark"), {QStringLiteral("-i"), QStringLiteral("v0"), QStringLiteral("-l"),
                                            QStringLiteral("-f"), QStringLiteral("igmp or udp port 38007"),
                                            QStringLiteral("-T"), QStringLiteral("fields"), QStringLiteral("-e"),
                                            QStringLiteral("ip.dst"), QStringLiteral("-e"), QStringLiteral("ip.ttl"),
                                            QStringLiteral("-e"), QStringLiteral("udp.payload"), QStringLiteral("-e"),
                                            QStringLiteral("igmp.maddr")});
    QByteArray seen;
    const auto captured = [&](const QByteArray &text) {
        seen += tshark.readAll();
        return seen.contains(text);
    };
    // The capture runs a moment after it says so: a marker shows when it does.
    QUdpSocket marker;
    ASSERT_TRUE(waitUntil(
        [&] {
            marker.writeDatagram("mark", QHostAddress(FakeNode::PEER_ADDRESS), 38007);
            return captured("6d61726b");
        },
        60000))
        << seen.constData();

    NodeController controller;
    controller.start();
    EXPECT_FALSE(fake.waitFor([](const QJsonObject &e) {
                         return e.value("event") == QLatin1String("probe") && e.value("hex") == QLatin1String("0101000600f8");
                     }).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return captured("239.192.38.7\t16\t0101000600f8"); }, 10000)) << seen.constData();
    // Membership reports (to 224.0.0.22) name both groups.
    const auto joined = [&](const char *group) {
        captured(QByteArray());
        for (const QByteArray &line : seen.split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() == 4 && fields[0] == "224.0.0.22" && fields[3].split(',').contains(group))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitUntil([&] { return joined("239.192.38.7") && joined("239.192.38.8"); }, 10000))
        << seen.constData();
    ::kill(pid_t(tshark.processId()), SIGINT);
    tshark.waitForFinished(10000);
}

TEST(NodeDiscovery, SessionWithoutSessionInfoIsResetAndRetriedOnTheTick)
{
    NETTEST_IN_NAMESPACE();
    FakeNode fake;
    ASSERT_TRUE(fake.startPeer());
    QJsonObject spec = nodeSpec();
    spec["auth"] = false;
    fake.command(spec);
    NodeController controller;
    LogCapture log;
    QSignalSpy connected(&controller, &NodeController::nodeConnected);
    controller.start();
    ASSERT_FALSE(fake.waitForEvent("connected").isEmpty());
    // The node says nothing within 2000 ms: the session is dropped.
    ASSERT_FALSE(fake.waitForEvent("closed", 4000).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Node connection timeout [")));
    EXPECT_EQ(connected.count(), 0);
    EXPECT_FALSE(controller.isNodeUsable(controllerKey()));

    // Now it answers; the real 2500 ms tick's next probe and reply connect again.
    spec["auth"] = true;
    fake.command(spec);
    ASSERT_TRUE(waitUntil([&] { return connected.count() == 1; }, 8000)) << log.lines().join("\n").toStdString();
    EXPECT_TRUE(controller.isNodeUsable(controllerKey()));
}

TEST(NodeDiscovery, NodesAgeOnTheClockAndCloudDataKeepsThem)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ManualClock clock;
    n.controller.setClock(clock.function());
    ASSERT_TRUE(n.start());
    ASSERT_TRUE(waitUntil([&] { return n.controller.nodeInfo(n.key).lastSeen != 0; }));
    // Replies go on for now: the first tick refreshes lastSeen to the manual clock.
    n.controller.tick();
    ASSERT_TRUE(waitUntil([&] { return n.controller.nodeInfo(n.key).lastSeen == clock.now; }));

    QJsonObject spec = nodeSpec();
    spec["silent"] = true;
    n.fake.command(spec);
    CloudNodeInfo cloud;
    cloud.siteId = "site";
    cloud.deviceId = "device-1";
    cloud.cloudStatus = 2;
    n.controller.addCloudNode(n.key, 0, SoftwareVersion(1, 0, 1), 512, cloud);
    const int64_t seen = clock.now;
    LogCapture log;
    QSignalSpy lost(&n.controller, &NodeController::nodeLost);
    QSignalSpy changed(&n.controller, &NodeController::nodeConfigChanged);

    clock.now = seen + 10000;
    n.controller.tick();
    spin(200);
    EXPECT_TRUE(n.controller.nodeInfo(n.key).isUsable()) << "10000 ms is not stale yet";
    clock.now = seen + 10001;
    n.controller.tick();
    NodeInfo info = n.controller.nodeInfo(n.key);
    ASSERT_TRUE(n.controller.hasNode(n.key));
    EXPECT_TRUE(info.address.ip().isNull());
    EXPECT_EQ(info.port, 0);
    EXPECT_EQ(info.interfaceIndex, -1);
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(info.cloud.deviceId, QStringLiteral("device-1"));
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(n.fake.waitForEvent("closed").isEmpty()) << "the session goes with the address";

    // A cloud-only node whose report grows old is lost, not kept without anything.
    clock.now = seen + 120000;
    n.controller.tick();
    EXPECT_TRUE(n.controller.hasNode(n.key));
    clock.now = seen + 120001;
    n.controller.tick();
    EXPECT_FALSE(n.controller.hasNode(n.key));
    ASSERT_EQ(lost.count(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Orbisk Control C0FFEE lost")));
}

TEST(NodeDiscovery, StaleNodeWithoutCloudIsLost)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ManualClock clock;
    n.controller.setClock(clock.function());
    ASSERT_TRUE(n.start());
    n.controller.tick();
    ASSERT_TRUE(waitUntil([&] { return n.controller.nodeInfo(n.key).lastSeen == clock.now; }));
    QJsonObject spec = nodeSpec();
    spec["silent"] = true;
    n.fake.command(spec);
    spin(300);
    n.controller.setSelectedNode(n.key);
    n.controller.setIdentifyEnabled(true);
    QSignalSpy lost(&n.controller, &NodeController::nodeLost);
    QSignalSpy selection(&n.controller, &NodeController::nodeSelectionChanged);
    clock.now += 10001;
    n.controller.tick();
    ASSERT_EQ(lost.count(), 1);
    EXPECT_FALSE(n.controller.hasNode(n.key));
    EXPECT_TRUE(n.controller.selectedNode().isEmpty());
    EXPECT_TRUE(n.controller.identifyTarget().isEmpty());
    ASSERT_EQ(selection.count(), 1);
    EXPECT_TRUE(selection.at(0).at(0).value<NodeKey>().isEmpty());
    EXPECT_EQ(n.controller.nodeInfo(n.key).deviceType, 255) << "an unknown key reads as a default record";
}

TEST(NodeDiscovery, SelectionAndIdentify)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ASSERT_TRUE(n.start());
    QSignalSpy selection(&n.controller, &NodeController::nodeSelectionChanged);
    n.controller.setIdentifyEnabled(true); // nothing selected: nothing happens
    EXPECT_TRUE(n.controller.identifyTarget().isEmpty());
    n.controller.setSelectedNode(n.key);
    n.controller.setSelectedNode(n.key);
    EXPECT_EQ(selection.count(), 1);

    size_t from = n.fake.eventCount();
    n.controller.setIdentifyEnabled(true);
    EXPECT_EQ(waitForMessage(n.fake, "tcp", NetMessage::SELECT, from).mid(12), QByteArray("\x01"));
    from = n.fake.eventCount();
    n.controller.setIdentifyEnabled(false);
    EXPECT_EQ(waitForMessage(n.fake, "tcp", NetMessage::SELECT, from).mid(12), QByteArray("\x00", 1));

    // Not connected: the select waits for the session.
    n.fake.command({{"cmd", "close"}, {"serial", "C0FFEE"}});
    ASSERT_TRUE(waitUntil([&] { return !n.controller.nodeInfo(n.key).isUsable(); }));
    from = n.fake.eventCount();
    n.controller.setIdentifyEnabled(true);
    EXPECT_EQ(waitForMessage(n.fake, "tcp", NetMessage::SELECT, from).mid(12), QByteArray("\x01"));
    EXPECT_EQ(n.controller.nodeInfo(n.key).flags & NodeInfo::NODE_SELECT_PENDING, 0u);
}

TEST(NodeDiscovery, TouchStationSettingsByDatagram)
{
    NETTEST_IN_NAMESPACE();
    FakeNode fake;
    ASSERT_TRUE(fake.startPeer());
    fake.command({{"cmd", "node"},
                  {"serial", "T8"},
                  {"type", "ZUN8"},
                  {"port", 38200},
                  {"version", "1.0.1"},
                  {"subnet", 24},
                  {"extra", QJsonArray{QJsonValue(QJsonArray{"wheel", "2"})}},
                  {"remote_settings", QJsonArray{1, 90, 10, 5, 30}}});
    NodeController controller;
    QSignalSpy changed(&controller, &NodeController::nodeConfigChanged);
    controller.start();
    NodeKey key;
    key.deviceType = 112;
    key.serial = "T8";
    ASSERT_TRUE(waitUntil([&] { return controller.nodeInfo(key).remoteSettings.normalBrightness == 90; }));
    const NodeInfo info = controller.nodeInfo(key);
    EXPECT_TRUE(info.flags & NodeInfo::NODE_REMOTE_DEVICE);
    EXPECT_EQ(info.wheelCount, 2);
    EXPECT_EQ(info.remoteSettings.orientation, 1);
    EXPECT_EQ(info.remoteSettings.offTimeout, 30);
    const QJsonObject request = fake.waitFor([](const QJsonObject &e) {
        return e.value("event") == QLatin1String("udp") && e.value("type").toInt() == NetMessage::REMOTE_SETTINGS_REQUEST;
    });
    EXPECT_EQ(request.value("sender").toArray().at(1).toInt(), 38008) << "sent from the session socket";
    const int changes = changed.count();
    EXPECT_GE(changes, 1);

    // Datagrams reach the node only from its own address and port, and only whole.
    Raw settings(NetMessage::REMOTE_SETTINGS, 20);
    settings.at(12, {112, 0, 50, 10, 0, 5, 0, 30});
    const QJsonArray to{FakeNode::LOCAL_ADDRESS, 38008};
    const auto send = [&](const QByteArray &bytes) {
        fake.command({{"cmd", "send_udp"}, {"serial", "T8"}, {"hex", QString::fromLatin1(bytes.toHex())}, {"to", to}});
    };
    send(settings.bytes + "x");
    send(settings.cut(19));
    QUdpSocket stranger;
    stranger.writeDatagram(settings.bytes, QHostAddress(FakeNode::LOCAL_ADDRESS), 38008);
    spin(300);
    EXPECT_EQ(controller.nodeInfo(key).remoteSettings.normalBrightness, 90);
    send(settings.bytes);
    ASSERT_TRUE(waitUntil([&] { return controller.nodeInfo(key).remoteSettings.normalBrightness == 50; }));
    EXPECT_EQ(changed.count(), changes + 1);
    send(settings.bytes); // the same settings again: no change
    spin(300);
    EXPECT_EQ(changed.count(), changes + 1);
}

TEST(NodeDiscovery, BadRepliesAndMessagesChangeNothing)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ASSERT_TRUE(n.start());
    QSignalSpy found(&n.controller, &NodeController::nodeFound);
    QSignalSpy changed(&n.controller, &NodeController::nodeConfigChanged);
    QSignalSpy clock(&n.controller, &NodeController::nodeClockChanged);
    const NodeInfo before = n.controller.nodeInfo(n.key);

    // Discovery replies that must be dropped, each from a node not yet known.
    const auto datagram = [](const QByteArray &text, int lengthDelta, int sumDelta) {
        QByteArray d("\x01\x02\x00\x00", 4);
        d += text;
        d += '\0';
        const int length = d.size() + 1 + lengthDelta;
        d[2] = char(length >> 8);
        d[3] = char(length);
        uint8_t sum = 0;
        for (char c : d)
            sum = uint8_t(sum + uint8_t(c));
        d += char(uint8_t(-sum + sumDelta));
        return d;
    };
    const QByteArray good = "(type=WOB),(serial=NEW),(port=38101),(version=1.0.1),(subnet=24)";
    const QByteArray replies[] = {
        datagram(good, 0, 1),
        datagram(good, 1, 0),
        datagram(good, 0, 0).left(4),
        datagram("(type=WOB),(serial=NEW),(port=38101),(version=1.0.1)", 0, 0),
        datagram("(type=WOB),(serial=NEW),(port=38101),(version=1.0.1),(subnet=40)", 0, 0),
        datagram("(type=WOB)(serial=NEW),(port=38101),(version=1.0.1),(subnet=24)", 0, 0),
        datagram("(type=NUV),(serial=NEW),(port=38101),(version=1.0.1),(subnet=24)", 0, 0),
    };
    for (const QByteArray &r : replies) {
        n.fake.command({{"cmd", "raw_reply"}, {"hex", QString::fromLatin1(r.toHex())}});
    }
    // A repeated key: the first type holds, and it is one no node is of.
    n.fake.command({{"cmd", "raw_reply"},
                    {"hex", QString::fromLatin1(datagram("(type=NUV),(type=WOB),(serial=NEW),(port=38101),"
                                                         "(version=1.0.1),(subnet=24)",
                                                         0, 0)
                                                    .toHex())}});

    // Session messages that are short, long, of another magic or of impossible lengths.
    std::vector<QByteArray> bad;
    const Raw shortForms[] = {Raw(NetMessage::CONFIG_REPORT, 230), Raw(NetMessage::CLOUD_STATUS, 12),
                              Raw(NetMessage::REMOTE_SETTINGS, 19), Raw(NetMessage::LOG, 12),
                              Raw(NetMessage::DALI_REPLY, 19),      Raw(NetMessage::RDM, 36),
                              Raw(NetMessage::IDENTITY, 41),        Raw(NetMessage::RESULT, 19),
                              Raw(NetMessage::AUTH, 20),            Raw(NetMessage::RESOURCE_LIST, 13)};
    for (const Raw &r : shortForms)
        bad.push_back(r.bytes);
    Raw overrun(NetMessage::CONFIG_REPORT, 231 + 31);
    overrun.at(226, {1});
    bad.push_back(overrun.bytes);
    Raw wrongMagic(NetMessage::CLOUD_STATUS, 13);
    wrongMagic.at(0, {0x93, 0x81, 0x7F, 0x5E}).at(12, {3});
    bad.push_back(wrongMagic.bytes);
    Raw tooLong(NetMessage::CLOUD_STATUS, 13);
    tooLong.at(6, {0x27, 0x11}).at(12, {3});
    bad.push_back(tooLong.bytes);
    Raw tooShort(NetMessage::CLOUD_STATUS, 13);
    tooShort.at(6, {0, 11}).at(12, {3});
    bad.push_back(tooShort.bytes);
    for (const QByteArray &b : bad)
        n.fake.command(sendTcp("C0FFEE", b));
    // The session still reads what follows.
    Raw status(NetMessage::CLOUD_STATUS, 13);
    status.at(12, {1});
    n.fake.command(sendTcp("C0FFEE", status.bytes));
    ASSERT_TRUE(waitUntil([&] { return n.controller.nodeInfo(n.key).cloud.cloudStatus == 1; }));

    EXPECT_EQ(found.count(), 0);
    EXPECT_EQ(n.controller.nodeKeys().size(), 1u);
    EXPECT_EQ(clock.count(), 0);
    EXPECT_EQ(changed.count(), 1) << "only the cloud status";
    const NodeInfo after = n.controller.nodeInfo(n.key);
    EXPECT_TRUE(after.config == before.config);
    EXPECT_TRUE(after.isUsable());
}

TEST(NodeDiscovery, CloudStatusAsksForACloudPoll)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ASSERT_TRUE(n.start());
    QSignalSpy poll(&n.controller, &NodeController::requestCloudPoll);
    const int statuses[] = {1, 2, 3, 0};
    for (int s : statuses) {
        Raw status(NetMessage::CLOUD_STATUS, 13);
        status.at(12, {s});
        n.fake.command(sendTcp("C0FFEE", status.bytes));
        ASSERT_TRUE(waitUntil([&] { return n.controller.nodeInfo(n.key).cloud.cloudStatus == s; }));
    }
    EXPECT_EQ(poll.count(), 2);
    EXPECT_EQ(n.controller.nodeInfo(n.key).cloudState(), 0);
}

TEST(NodeDiscovery, SessionSocketsHearTheirOwnGroupOnly)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ASSERT_TRUE(n.start());
    // Another socket of this host joins a group on the same link.
    QUdpSocket other;
    ASSERT_TRUE(other.bind(QHostAddress::AnyIPv4, 38090));
    ASSERT_TRUE(other.joinMulticastGroup(QHostAddress("239.192.38.99"), QNetworkInterface::interfaceFromName("v0")));
    const auto sendTo = [&](const char *group, int status) {
        Raw message(NetMessage::CLOUD_STATUS, 13);
        message.at(12, {status});
        n.fake.command({{"cmd", "send_udp"},
                        {"serial", "C0FFEE"},
                        {"hex", QString::fromLatin1(message.bytes.toHex())},
                        {"to", QJsonArray{group, 38008}}});
    };
    sendTo("239.192.38.99", 1);
    spin(300);
    EXPECT_EQ(n.controller.nodeInfo(n.key).cloud.cloudStatus, 0);
    n.fake.command({{"cmd", "send_udp"}, {"serial", "C0FFEE"}, {"hex", "00"}, {"to", QJsonArray{"239.192.38.99", 38090}}});
    EXPECT_TRUE(waitUntil([&] { return other.hasPendingDatagrams(); })) << "the group reaches this host";
    sendTo("239.192.38.8", 2);
    ASSERT_TRUE(waitUntil([&] { return n.controller.nodeInfo(n.key).cloud.cloudStatus != 0; }));
    EXPECT_EQ(n.controller.nodeInfo(n.key).cloud.cloudStatus, 2);
}
