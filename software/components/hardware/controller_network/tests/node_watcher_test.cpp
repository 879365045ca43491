// The node watcher, its editors and the configuration checklist, following a
// fake controller found by discovery. Every test runs itself again inside a
// network namespace of its own.

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_configuration_checklist.h"
#include "hardware/controller_network/node_watcher.h"

#include "found_node.h"
#include "network_test_support.h"
#include "test_messages.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using NetTest::FoundNode;
using NetTest::ManualClock;
using NetTest::nodeSpec;
using NetTest::Raw;
using NetTest::sendTcp;
using NetTest::spin;
using NetTest::waitForMessage;
using NetTest::waitUntil;

namespace {

// A controller whose report sets every field the network block takes.
QJsonObject reportingSpec()
{
    // Starts from the shared node description and overrides parts of it. The "web" text becomes
    // httpPort 8080 and httpsPort 8443 in the block, and "ipv4" becomes its address, 0x0A260002.
    // The values differ from the defaults of an empty watcher (log level 2, ports 80 and 443), so
    // a check can tell a copied field from an untouched one.
    QJsonObject spec = nodeSpec();
    spec["extra"] = QJsonArray{QJsonArray{"web", "8080/8443"}, QJsonArray{"ipv4", "10.38.0.2"}};
    QJsonObject config = spec["config"].toObject();
    config["flags"] = 0x1001F | 0x20;
    config["gateway"] = 0x0A260001;
    config["logLevel"] = 4;
    config["sntpServer"] = 0x0A260005;
    config["dnsServer1"] = 0x08080808;
    config["guestGroups"] = 1;
    // The number beside each name is a group mask, and bit 4 makes an administrator: 7 and 4
    // contain it, 3 does not. That gives three users and two administrators.
    config["users"] = QJsonArray{QJsonArray{"admin", 7}, QJsonArray{"op", 3}, QJsonArray{"boss", 4}};
    spec["config"] = config;
    return spec;
}

QJsonObject withConfig(QJsonObject spec, const char *name, const QJsonValue &value)
{
    // toObject() returns a copy, so the changed object has to be stored back under "config" or the
    // edit is lost. The spec itself is taken by value, so the caller's object stays as it was and
    // calls can be nested.
    QJsonObject config = spec["config"].toObject();
    config[name] = value;
    spec["config"] = config;
    return spec;
}

// Reports, and ages out, by the test's own clock.
struct ClockedNode : FoundNode
{
    // Counts milliseconds and stands still until a test moves now. The constructor installs it
    // before start() is called, so the first report is already stamped with it.
    ManualClock clock;
    ClockedNode() { controller.setClock(clock.function()); }
};

// A touch station beside the controller, on the same fake.
QJsonObject stationSpec()
{
    // The second entry of remote_settings is read back as normalBrightness, so tests wait for 90
    // to know that the station's report has arrived.
    return {{"cmd", "node"}, {"serial", "T8"}, {"type", "ZUN8"}, {"port", 38200}, {"version", "1.0.1"},
            {"subnet", 24}, {"device_type", 112}, {"remote_settings", QJsonArray{1, 90, 10, 5, 30}}};
}

NodeKey stationKey()
{
    // Has to agree with device_type and serial in stationSpec(), otherwise an editor given this
    // key never sees the station.
    NodeKey key;
    key.deviceType = 112;
    key.serial = "T8";
    return key;
}

} // namespace

TEST(NodeWatcher, FollowsItsOwnKeyAndRefreshesItsCopies)
{
    NETTEST_IN_NAMESPACE();
    ClockedNode n;
    QJsonObject spec = reportingSpec();
    ASSERT_TRUE(n.start(spec));
    NodeWatcher watcher(&n.controller);
    // The spies are attached before the first setKey(), so its signals are counted: one for the
    // key and one for the node's data.
    QSignalSpy keys(&watcher, &NodeWatcher::nodeKeyChanged);
    QSignalSpy changes(&watcher, &NodeWatcher::nodeChanged);

    // Nothing watched yet.
    EXPECT_FALSE(watcher.sameFirmware());
    EXPECT_FALSE(watcher.sameNetwork());
    EXPECT_EQ(watcher.networkConfig().logLevel, 2);
    EXPECT_EQ(watcher.networkConfig().httpPort, 80);
    EXPECT_EQ(watcher.networkConfig().httpsPort, 443);
    EXPECT_EQ(watcher.networkConfig().flags, 0u);

    watcher.setKey(n.key);
    EXPECT_EQ(keys.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    watcher.setKey(n.key);
    EXPECT_EQ(keys.count(), 1) << "the same key again emits nothing";
    EXPECT_EQ(changes.count(), 1);

    // Held by reference for the rest of the test. The later checks read the same object after a
    // report, an age-out and a removal, so they also show that the watcher refreshes its block in
    // place.
    const NodeNetworkConfig &block = watcher.networkConfig();
    // The report carries 0x1001F | 0x20 = 0x1003F and the block holds 0x5001F: 0x20 is masked out,
    // and 0x40000 is set although the report did not contain it.
    EXPECT_EQ(block.flags, 0x40000u | 0x10001u | 0x1Eu) << "bit 0x20 is not the block's";
    EXPECT_EQ(block.address, 0x0A260002u);
    EXPECT_EQ(block.netmask, 0xFFFFFF00u);
    EXPECT_EQ(block.gateway, 0x0A260001u);
    EXPECT_EQ(block.logLevel, 4);
    EXPECT_EQ(block.sntpServer, 0x0A260005u);
    EXPECT_EQ(block.dnsServer1, 0x08080808u);
    EXPECT_EQ(block.httpPort, 8080);
    EXPECT_EQ(block.httpsPort, 8443);
    EXPECT_TRUE(watcher.sameFirmware());
    EXPECT_TRUE(watcher.sameNetwork());

    EXPECT_EQ(watcher.displayName(), QStringLiteral("Orbisk Control (C0FFEE)"));
    EXPECT_EQ(watcher.modelName(), QStringLiteral("Orbisk Control"));
    EXPECT_EQ(watcher.userCount(), 3);
    EXPECT_EQ(watcher.userGroups("op"), 3u);
    // An unknown name yields an empty mask, not an error.
    EXPECT_EQ(watcher.userGroups("nobody"), 0u);
    EXPECT_TRUE(watcher.isAdmin("boss"));
    EXPECT_FALSE(watcher.isAdmin("op"));
    EXPECT_EQ(watcher.adminCount(), 2);
    EXPECT_EQ(watcher.guestGroups(), 1u);
    EXPECT_TRUE(watcher.hasUser("op"));
    EXPECT_TRUE(watcher.isUsable());
    EXPECT_TRUE(watcher.isReachable());
    EXPECT_TRUE(watcher.isInitialised());
    EXPECT_FALSE(watcher.isTransferring());
    EXPECT_FALSE(watcher.isAuthenticated());

    // Another node's news changes nothing here; this node's does.
    emit n.controller.nodeConfigChanged(NetTest::controllerKey("OTHER"));
    emit n.controller.nodeAuthenticated(NetTest::controllerKey("OTHER"));
    EXPECT_EQ(changes.count(), 1);
    // The fake must hold the new description before push_config makes it send one. The local spec
    // keeps log level 4, since withConfig() works on a copy.
    n.fake.command(withConfig(spec, "logLevel", 5));
    n.fake.command({{"cmd", "push_config"}, {"serial", "C0FFEE"}});
    ASSERT_TRUE(waitUntil([&] { return watcher.networkConfig().logLevel == 5; }));
    EXPECT_EQ(changes.count(), 2);
    emit n.controller.nodeAuthenticated(n.key);
    EXPECT_EQ(changes.count(), 3);

    // Known only through the cloud: the address fields follow, the rest stays as it was.
    CloudNodeInfo cloud;
    cloud.siteId = "site-9";
    cloud.deviceId = "device-9";
    // The cloud entry is added under the key already found on the network, so one node has two
    // sources. It therefore survives the loss of its direct address further down.
    n.controller.addCloudNode(n.key, 0, SoftwareVersion(1, 0, 1), 512, cloud);
    n.controller.setCloudNodePermissions(n.key, 1);
    // A 12-byte header followed by one status byte at offset 12. The value 3 is what later keeps
    // isReachable() true without a direct address.
    n.fake.command(sendTcp("C0FFEE", Raw(NetMessage::CLOUD_STATUS, 13).at(12, {3}).bytes));
    ASSERT_TRUE(waitUntil([&] { return n.controller.nodeInfo(n.key).cloud.cloudStatus == 3; }));
    // Silence has to come before the clock moves, or a fresh report could renew the direct
    // address. 10001 ms is just past the age at which tick() drops it.
    spec["silent"] = true;
    n.fake.command(spec);
    n.clock.now += 10001;
    n.controller.tick();
    ASSERT_FALSE(watcher.hasDirectAddress());
    EXPECT_TRUE(watcher.hasCloudId());
    EXPECT_TRUE(watcher.isReachable()) << "cloud status 3";
    EXPECT_TRUE(watcher.hasFileAddPermission());
    EXPECT_EQ(watcher.cloudSiteId(), QStringLiteral("site-9"));
    EXPECT_EQ(block.address, 0u);
    EXPECT_EQ(block.netmask, 0u);
    EXPECT_EQ(block.gateway, 0x0A260001u);
    // Compared with the earlier 0x5001F, the bits 0x1E went away together with address and
    // netmask. Gateway, DNS server, log level and ports keep their last reported values.
    EXPECT_EQ(block.flags, 0x40000u | 0x10001u);
    EXPECT_EQ(block.logLevel, 5);
    EXPECT_EQ(block.dnsServer1, 0x08080808u);
    EXPECT_EQ(block.httpPort, 8080);

    // Lost: back to the values of a node nothing is known of.
    n.controller.removeCloudNode("site-9");
    EXPECT_FALSE(n.controller.hasNode(n.key));
    EXPECT_EQ(block.logLevel, 2);
    EXPECT_EQ(block.httpPort, 80);
    EXPECT_FALSE(watcher.sameNetwork());
    EXPECT_EQ(watcher.config().name, QString());
}

// The project a controller reports is read only while the report can be
// trusted; the log-in state follows the session.
TEST(NodeWatcher, ProjectBlockAndSessionOfTheWatchedNode)
{
    NETTEST_IN_NAMESPACE();
    const QUuid project(QStringLiteral("{5b0c7c1e-2f6a-4b1d-9a3e-0c1d2e3f4a5b}"));
    FoundNode n;
    QJsonObject spec = withConfig(nodeSpec(), "uuid", project.toString());
    // The explicit QJsonValue keeps the inner array as a single element. With bare nested braces,
    // a lone QJsonArray can be taken as a copy of the outer one, depending on the compiler.
    spec["extra"] = QJsonArray{QJsonValue(QJsonArray{"revision", "9"})};
    spec["accounts"] = QJsonObject{{"admin", "secret"}};
    ASSERT_TRUE(n.start(spec));
    NodeWatcher watcher(&n.controller);
    EXPECT_FALSE(watcher.projectBlock().valid);
    EXPECT_TRUE(watcher.isUnavailable()) << "no key: nothing known";
    watcher.setKey(n.key);
    const NodeWatcher::ProjectBlock &block = watcher.projectBlock();
    EXPECT_TRUE(block.valid);
    EXPECT_EQ(block.uuid, project);
    EXPECT_EQ(block.revision, 9u);
    EXPECT_EQ(block.name, "Lobby");
    ASSERT_EQ(block.users.size(), 1u);
    EXPECT_EQ(block.users[0].name, "admin");
    // A live session without a log-in: the node offers one.
    EXPECT_FALSE(watcher.isUnavailable());
    ASSERT_TRUE(n.controller.login(n.key, QStringLiteral("admin"), QStringLiteral("secret")));
    // isUnavailable() turns true again once the log-in has succeeded. It is false only in the
    // state between: a live session with nobody logged in.
    EXPECT_TRUE(watcher.isUnavailable());
    // A key the controller has no node for. The block must become invalid and not keep the
    // previous node's project.
    watcher.setKey(NodeKey{7, QStringLiteral("NOBODY")});
    EXPECT_FALSE(watcher.projectBlock().valid);
}

TEST(NodeWatcher, PresenceLiveSessionStorageAndFormat)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    // opaqueByteA is read back as the storage state and opaqueWordA as the capacity. 8589934592 is
    // 2^33, which does not fit 32 bits, so a truncated capacity would show. A double holds it
    // exactly.
    QJsonObject spec = withConfig(nodeSpec(), "opaqueByteA", 3);
    spec = withConfig(spec, "opaqueWordA", QJsonValue(double(8589934592.0)));
    ASSERT_TRUE(n.start(spec));
    NodeWatcher watcher(&n.controller);
    // Unknown: not present, no session, and a format request is not sent.
    EXPECT_FALSE(watcher.isPresent());
    EXPECT_FALSE(watcher.hasLiveSession());
    EXPECT_FALSE(watcher.formatStorage());
    EXPECT_EQ(watcher.storageState(), 0u);

    watcher.setKey(n.key);
    EXPECT_TRUE(watcher.isPresent());
    EXPECT_TRUE(watcher.hasLiveSession());
    EXPECT_EQ(watcher.storageState(), 3u);
    EXPECT_EQ(watcher.storageCapacity(), 8589934592ull);
    // The event count is taken before the request, so waitForMessage() looks only at what arrives
    // afterwards. The format request travels as a RESTART message with no payload.
    const size_t from = n.fake.eventCount();
    ASSERT_TRUE(watcher.formatStorage());
    const QByteArray sent = waitForMessage(n.fake, "tcp", NetMessage::RESTART, from);
    EXPECT_EQ(sent.size(), 12) << "header only";

    n.fake.command(QJsonObject{{"cmd", "close"}, {"serial", "C0FFEE"}});
    // The close reaches the controller asynchronously, hence the wait. Without a session
    // formatStorage() refuses, even though the key is still set.
    ASSERT_TRUE(waitUntil([&] { return !watcher.hasLiveSession(); }));
    EXPECT_FALSE(watcher.formatStorage());
}

TEST(NodeWatcher, AnUninitialisedNodeIsNotPresent)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QJsonObject spec = nodeSpec();
    spec["extra"] = QJsonArray{QJsonValue(QJsonArray{"uninitialised", "yes"})};
    ASSERT_TRUE(n.start(spec));
    NodeWatcher watcher(&n.controller);
    watcher.setKey(n.key);
    ASSERT_TRUE(waitUntil([&] { return watcher.nodeInfo().flags & NodeInfo::NODE_UNINITIALISED; }));
    // A direct address alone does not make a node present: the uninitialised flag overrules it.
    EXPECT_TRUE(watcher.hasDirectAddress());
    EXPECT_FALSE(watcher.isPresent());
}

TEST(NodeWatcher, ProjectBlockOfIncompatibleFirmwareIsNotTrusted)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ASSERT_TRUE(n.startUnusable(withConfig(nodeSpec(), "uuid", QStringLiteral("{5b0c7c1e-2f6a-4b1d-9a3e-0c1d2e3f4a5b}"))));
    NodeWatcher watcher(&n.controller);
    watcher.setKey(n.key);
    // The report does carry a project uuid, so the block is invalid because of the firmware and
    // not because data is absent.
    EXPECT_FALSE(watcher.projectBlock().valid);
    EXPECT_TRUE(watcher.isUnavailable());
}

TEST(NodeWatcher, NodeClockTimeTextsAndRequests)
{
    // The locale and time zone are set in the shell prefix, so the process starts with them. The
    // locale fixes the day/month/year order of the expected texts.
    NETTEST_IN_NAMESPACE(std::string("export LC_ALL=en_GB.UTF-8 TZ=UTC && ") + NetTest::LOOPBACK_SETUP);
    ClockedNode n;
    QJsonObject spec = nodeSpec();
    ASSERT_TRUE(n.start(spec));
    NodeWatcher watcher(&n.controller);
    watcher.setKey(n.key);

    // 2024-03-10 00:00:00 UTC at the report, 90.5 s ago; the node is an hour ahead.
    n.clock.now += 90500;
    // 00:00:00 plus 90.5 s gives 00:01:30, with the half second dropped. The node's offset of 60
    // minutes then gives 01:01:30 local time.
    EXPECT_EQ(watcher.nodeTimeUtc(), QDateTime(QDate(2024, 3, 10), QTime(0, 1, 30), Qt::UTC));
    EXPECT_EQ(watcher.nodeLocalTime().time(), QTime(1, 1, 30));
    // The time is the node's: the computer's own zone name beside it would contradict the zone text.
    EXPECT_EQ(watcher.nodeLocalTimeText().toStdString(), "10/03/2024 01:01:30 (GMT+1)");
    // Moves the computer to another zone in mid-run. The text must not change, because it is built
    // from the node's offset alone.
    setenv("TZ", "America/New_York", 1);
    tzset();
    EXPECT_EQ(watcher.nodeLocalTimeText().toStdString(), "10/03/2024 01:01:30 (GMT+1)");
    setenv("TZ", "UTC", 1);
    tzset();
    // The comparison is with the computer's real clock, not the test's manual one, so a node
    // reading March 2024 is far outside 60 seconds.
    EXPECT_FALSE(watcher.isClockInSync(60));

    struct Zone
    {
        int minutes;
        const char *text;
    };
    const QDateTime at(QDate(2024, 3, 10), QTime(12, 0, 0), Qt::UTC);
    // The offset is printed in hours: 330 minutes becomes 5.5, -60 becomes -1, and zero prints no
    // number at all. For 330, toNodeLocalTime() turns 12:00 into 17:30.
    for (const Zone z : {Zone{0, "(GMT)"}, Zone{330, "(GMT+5.5)"}, Zone{-60, "(GMT-1)"}}) {
        // A new offset alone is only a clock reading: the name changes with it so that the copies refresh.
        n.fake.command(withConfig(withConfig(spec, "utcOffsetMinutes", z.minutes), "name", z.text));
        n.fake.command({{"cmd", "push_config"}, {"serial", "C0FFEE"}});
        ASSERT_TRUE(waitUntil([&] { return watcher.config().utcOffsetMinutes == z.minutes; }));
        EXPECT_TRUE(watcher.formatNodeTime(at).endsWith(QLatin1String(z.text))) << watcher.formatNodeTime(at).toStdString();
        EXPECT_EQ(watcher.toNodeLocalTime(at), at.addSecs(z.minutes * 60));
    }

    // A node whose clock reads now is in sync.
    spec = withConfig(withConfig(spec, "utcOffsetMinutes", 120), "name", "Now");
    // The node is set 30 seconds behind. A tolerance of 40 accepts that and leaves about ten
    // seconds for the push to arrive, while 20 rejects it.
    n.fake.command(withConfig(spec, "clockSeconds", QDateTime::currentSecsSinceEpoch() - 30));
    n.fake.command({{"cmd", "push_config"}, {"serial", "C0FFEE"}});
    ASSERT_TRUE(waitUntil([&] { return watcher.config().utcOffsetMinutes == 120; }));
    EXPECT_TRUE(watcher.isClockInSync(40));
    EXPECT_FALSE(watcher.isClockInSync(20));

    // Setting the clock sends the node's own local time.
    const size_t from = n.fake.eventCount();
    const QDateTime expected = QDateTime::currentDateTimeUtc().addSecs(120 * 60);
    EXPECT_TRUE(watcher.setClockToNow());
    const QByteArray set = waitForMessage(n.fake, "tcp", NetMessage::CLOCK_SET, from);
    // The 12-byte header is followed by seven bytes. The hour is at offset 14 and the day at
    // offset 16, counted from zero, so the 10th is sent as 9.
    ASSERT_EQ(set.size(), 19);
    EXPECT_EQ(int(set[14]), expected.time().hour());
    EXPECT_EQ(int(set[16]), expected.date().day() - 1);

    // An initialised node keeps its security; the requests go to the controller with the key.
    EXPECT_FALSE(watcher.initialiseSecurity("admin", "pw"));
    EXPECT_EQ(watcher.setGuestGroups(3), 0);
    EXPECT_EQ(watcher.addUser("op", 3, "pw"), 0);
    EXPECT_EQ(watcher.modifyUser("op", std::nullopt, 1, std::nullopt), 0);
    EXPECT_EQ(watcher.removeUser("op"), 0);
    // One message for each of the four requests above. The refused initialiseSecurity() therefore
    // sent none of this kind.
    EXPECT_EQ(n.fake.received("tcp", NetMessage::USER_DATABASE).size(), 4u);
}

TEST(NodeEditors, ApplyOnlyAChangedBlock)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QJsonObject spec = reportingSpec();
    ASSERT_TRUE(n.start(spec));
    NodeEditor editor(&n.controller);
    editor.setKey(n.key);
    QSignalSpy changes(&editor, &NodeWatcher::nodeChanged);

    // Having nothing to send counts as success, so callers may call apply() without checking for
    // an edit first.
    EXPECT_TRUE(editor.apply()) << "no edit";
    editor.beginEdit();
    EXPECT_FALSE(editor.hasChanges());
    EXPECT_TRUE(editor.apply()) << "an unchanged edit";
    // Absence can only be shown by waiting: this gives a message sent by mistake time to reach the
    // fake.
    spin(200);
    EXPECT_TRUE(n.fake.received("tcp", NetMessage::NETWORK_CONFIG).empty());

    editor.editedConfig().dnsServer2 = 0x01010101;
    editor.editedConfig().flags &= ~NodeNetworkConfig::FLAG_UNTOUCHED;
    EXPECT_TRUE(editor.hasChanges());
    // Makes the fake answer the configuration message with a refusal. apply() then returns false,
    // and networkConfig() keeps the old value, because the watcher's copy changes only on
    // acceptance.
    spec["results"] = QJsonObject{{"34", 2}};
    n.fake.command(spec);
    EXPECT_FALSE(editor.apply());
    EXPECT_TRUE(editor.hasChanges()) << "a refused edit stays";
    EXPECT_EQ(editor.networkConfig().dnsServer2, 0u);
    spec["results"] = QJsonObject{};
    n.fake.command(spec);
    EXPECT_TRUE(editor.apply());
    EXPECT_FALSE(editor.hasEdit());
    EXPECT_EQ(editor.networkConfig().dnsServer2, 0x01010101u);
    // The spy was attached after setKey(), so this single signal belongs to the accepted apply().
    // The refused one emitted nothing.
    EXPECT_EQ(changes.count(), 1);
    const auto sent = n.fake.received("tcp", NetMessage::NETWORK_CONFIG);
    // Both attempts reached the fake, and index 1 is the accepted one. The server address occupies
    // four bytes from offset 53. They are all equal, so the check does not depend on byte order.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].mid(53, 4).toHex(), QByteArray("01010101"));

    // A new key drops a pending edit.
    editor.beginEdit();
    editor.editedConfig().logLevel = 1;
    EXPECT_TRUE(editor.hasChanges());
    // Returning to the first key does not bring the edit back, which is why beginEdit() is called
    // again below.
    editor.setKey(NetTest::controllerKey("OTHER"));
    EXPECT_FALSE(editor.hasChanges());
    editor.setKey(n.key);
    editor.beginEdit();
    editor.editedConfig().logLevel = 1;
    editor.discard();
    EXPECT_FALSE(editor.hasChanges());

    // A touch station's display settings.
    n.fake.command(stationSpec());
    RemoteDeviceEditor station(&n.controller);
    station.setKey(stationKey());
    ASSERT_TRUE(waitUntil([&] { return station.remoteSettings().normalBrightness == 90; }, 10000));
    // An apply without a change sends nothing. The count of one message further down relies on
    // this.
    station.beginEdit();
    EXPECT_TRUE(station.apply());
    station.beginEdit();
    station.editedSettings().offTimeout = 45;
    EXPECT_TRUE(station.hasChanges());
    EXPECT_TRUE(station.apply());
    EXPECT_EQ(station.remoteSettings().offTimeout, 45);
    EXPECT_EQ(n.fake.received("udp", NetMessage::REMOTE_SETTINGS).size(), 1u);

    // A station that does not answer keeps the edit and shows what it holds.
    QJsonObject silent = stationSpec();
    // A muted station still receives the message but does not reply. The timeout divisor shortens
    // the wait for the missing answer.
    silent["mute"] = true;
    n.fake.command(silent);
    n.controller.setTimeoutDivisor(10);
    station.beginEdit();
    station.editedSettings().normalBrightness = 50;
    EXPECT_FALSE(station.apply());
    EXPECT_TRUE(station.hasChanges());
    EXPECT_EQ(station.remoteSettings().normalBrightness, 90);
    EXPECT_EQ(n.controller.nodeInfo(stationKey()).remoteSettings.normalBrightness, 90);
    // The second message proves that the settings were sent, so the failure came from the missing
    // reply and not from a refusal to send.
    EXPECT_EQ(n.fake.received("udp", NetMessage::REMOTE_SETTINGS).size(), 2u);
}

// A controller and a touch station leave while their editors hold an edit:
// the editors show a node nothing is known of, keep the edit and send
// nothing; once the nodes are found again the same edit goes out.
TEST(NodeEditors, AnEditOutlivesItsNodeLeavingAndComingBack)
{
    NETTEST_IN_NAMESPACE();
    ClockedNode n;
    QJsonObject spec = reportingSpec();
    ASSERT_TRUE(n.start(spec));
    QJsonObject stationReport = stationSpec();
    n.fake.command(stationReport);

    NodeEditor editor(&n.controller);
    editor.setKey(n.key);
    RemoteDeviceEditor station(&n.controller);
    station.setKey(stationKey());
    ASSERT_TRUE(waitUntil([&] { return station.remoteSettings().normalBrightness == 90; }, 10000));
    QSignalSpy changes(&editor, &NodeWatcher::nodeChanged);
    QSignalSpy stationChanges(&station, &NodeWatcher::nodeChanged);

    editor.beginEdit();
    editor.editedConfig().dnsServer2 = 0x01010101;
    editor.editedConfig().flags &= ~NodeNetworkConfig::FLAG_UNTOUCHED;
    // A copy by value, so the comparison after the age-out is against the edit as it was made, not
    // against the editor's live object.
    const NodeNetworkConfig edit = editor.editedConfig();
    station.beginEdit();
    station.editedSettings().offTimeout = 45;

    // Both fall silent and age out.
    spec["silent"] = true;
    n.fake.command(spec);
    stationReport["silent"] = true;
    n.fake.command(stationReport);
    n.clock.now += 10001;
    n.controller.tick();
    // Neither node has a cloud entry, so losing the direct address removes it from the controller
    // entirely.
    ASSERT_FALSE(n.controller.hasNode(n.key));
    ASSERT_FALSE(n.controller.hasNode(stationKey()));
    EXPECT_GE(changes.count(), 1);
    EXPECT_GE(stationChanges.count(), 1);
    EXPECT_EQ(editor.networkConfig().logLevel, 2) << "the block of a node nothing is known of";
    EXPECT_EQ(editor.networkConfig().httpPort, 80);
    EXPECT_EQ(editor.networkConfig().address, 0u);
    EXPECT_FALSE(editor.sameNetwork());
    EXPECT_EQ(station.remoteSettings().normalBrightness, 0);
    ASSERT_TRUE(editor.hasEdit());
    EXPECT_TRUE(editor.editedConfig() == edit) << "the edit stays for the page";
    ASSERT_TRUE(station.hasEdit());
    EXPECT_EQ(station.editedSettings().offTimeout, 45);

    // The counts are taken first so that the later checks measure only what this part of the test
    // sends: none while the nodes are gone, one each after they return.
    const size_t configsBefore = n.fake.received("tcp", NetMessage::NETWORK_CONFIG).size();
    const size_t settingsBefore = n.fake.received("udp", NetMessage::REMOTE_SETTINGS).size();
    EXPECT_FALSE(editor.apply());
    EXPECT_FALSE(station.apply());
    EXPECT_TRUE(editor.hasChanges());
    EXPECT_TRUE(station.hasChanges());
    spin(200);
    EXPECT_EQ(n.fake.received("tcp", NetMessage::NETWORK_CONFIG).size(), configsBefore);
    EXPECT_EQ(n.fake.received("udp", NetMessage::REMOTE_SETTINGS).size(), settingsBefore);

    // Found again: the copies are the nodes' own, and the same edit applies.
    spec["silent"] = false;
    n.fake.command(spec);
    stationReport["silent"] = false;
    n.fake.command(stationReport);
    n.controller.tick();
    // Log level 4 comes from the node's report, while the default is 2, so the wait ends only when
    // the copy has been refilled from the node.
    ASSERT_TRUE(waitUntil([&] { return editor.isUsable() && editor.networkConfig().logLevel == 4; }, 15000));
    ASSERT_TRUE(waitUntil([&] { return station.remoteSettings().normalBrightness == 90; }, 15000));
    EXPECT_TRUE(editor.sameNetwork());
    EXPECT_TRUE(editor.hasChanges());
    // beginEdit() is not called again: the edit made before the node left is the one that goes
    // out.
    ASSERT_TRUE(editor.apply());
    EXPECT_EQ(editor.networkConfig().dnsServer2, 0x01010101u);
    const auto sent = n.fake.received("tcp", NetMessage::NETWORK_CONFIG);
    ASSERT_EQ(sent.size(), configsBefore + 1);
    EXPECT_EQ(sent.back().mid(53, 4).toHex(), QByteArray("01010101"));
    ASSERT_TRUE(station.apply());
    EXPECT_EQ(station.remoteSettings().offTimeout, 45);
    EXPECT_FALSE(station.hasEdit());
    EXPECT_EQ(n.fake.received("udp", NetMessage::REMOTE_SETTINGS).size(), settingsBefore + 1);
}

TEST(NodeChecklist, TasksInOrderDoneOnlyWhenCurrent)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    NodeWatcher watcher(&n.controller);
    NodeConfigurationChecklist checklist(&watcher);
    QSignalSpy states(&checklist, &NodeConfigurationChecklist::stateChanged);
    // With no key set there is nothing to ask for, so the checklist does not hold anything up, and
    // 0 stands for no next task.
    EXPECT_TRUE(checklist.isSatisfied()) << "no node chosen";
    EXPECT_EQ(checklist.nextTask(), 0);

    // Uninitialised, off this network, other firmware.
    QJsonObject spec = nodeSpec();
    // Sets up all three tasks at once. They are bits in a mask: 1 for security, 2 for the network
    // and 4 for the firmware, together 7. nextTask() gives the lowest one pending.
    spec["subnet"] = 32;
    spec["extra"] = QJsonArray{QJsonValue(QJsonArray{"uninitialised", "yes"})};
    ASSERT_TRUE(n.startUnusable(spec));
    watcher.setKey(n.key);
    EXPECT_EQ(checklist.required(), 7);
    EXPECT_EQ(checklist.pending(), 7);
    EXPECT_EQ(checklist.nextTask(), 1);
    EXPECT_FALSE(checklist.isSatisfied());
    EXPECT_GE(states.count(), 2);

    // Initialised while that is the task at hand: done.
    checklist.setCurrent(InitialiseSecurity);
    spec["version"] = "1.0.2";
    spec["extra"] = QJsonArray{};
    n.fake.command(spec);
    ASSERT_TRUE(waitUntil([&] { return checklist.nextTask() == 2; }, 10000));
    EXPECT_EQ(checklist.pending(), 6);

    // The firmware matching by itself, while the network is the task, stays pending.
    checklist.setCurrent(ConfigureNetwork);
    spec["version"] = "1.0.1";
    n.fake.command(spec);
    ASSERT_TRUE(waitUntil([&] { return watcher.sameFirmware(); }, 10000));
    EXPECT_EQ(checklist.pending(), 6);
    // neededTasks() follows the node's present state, so the firmware bit is gone and 2 remains.
    // The pending mask still holds 2 | 4 = 6, because the firmware was not the current task.
    EXPECT_EQ(checklist.neededTasks(), 2);

    // Known only through the cloud: nothing to do, and satisfied.
    CloudNodeInfo cloud;
    cloud.siteId = "s";
    cloud.deviceId = "d";
    NodeKey cloudKey = NetTest::controllerKey("CLOUD1");
    n.controller.addCloudNode(cloudKey, 0, SoftwareVersion(1, 0, 1), 0, cloud);
    watcher.setKey(cloudKey);
    EXPECT_EQ(checklist.required(), 0);
    EXPECT_EQ(checklist.nextTask(), 0);
    EXPECT_TRUE(checklist.isSatisfied());
    // Counted after the key change, whose own signals would otherwise blur the check that one
    // permission change gives exactly one stateChanged.
    const int before = states.count();
    n.controller.setCloudNodePermissions(cloudKey, 1);
    EXPECT_EQ(states.count(), before + 1) << "a change while not reachable still tells";
}
