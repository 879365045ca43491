// Commissioning a site against fake controllers: two controllers with their
// own passwords, a controller whose password changed or whose session
// dropped, one's own account renamed or given a new password, another
// account added beside it, what each security group may do on the node, the
// clock set and read back, and the node logs. Every test runs itself again
// inside a network namespace of its own.

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"
#include "hardware/controller_network/node_watcher.h"

#include "found_node.h"
#include "network_test_support.h"
#include "test_messages.h"

#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>

using NetTest::FoundNode;
using NetTest::LogCapture;
using NetTest::nodeSpec;
using NetTest::Raw;
using NetTest::sendTcp;
using NetTest::spin;
using NetTest::waitForMessage;
using NetTest::waitUntil;

namespace {

constexpr int SECOND_PORT = 38101;

QByteArray hexOf(const LoginDigest &d)
{
    return QByteArray(reinterpret_cast<const char *>(d.data()), int(d.size())).toHex();
}

QByteArray loginHex(const QString &password, uint32_t key)
{
    const LoginConstants c = NetTest::testLoginConstants();
    return hexOf(loginDigest(c, passwordDigest(c, password), key));
}

// The messages of one type that one of the fake's nodes received over its session, from `from` on.
std::vector<QByteArray> sessionMessages(const NetTest::FakeNode &fake, const char *serial, int type, size_t from = 0)
{
    std::vector<QByteArray> out;
    for (size_t i = from; i < fake.events().size(); ++i) {
        const QJsonObject &e = fake.events()[i];
        if (e.value("event") == QLatin1String("tcp") && e.value("serial") == QLatin1String(serial) &&
            e.value("type").toInt() == type)
            out.push_back(QByteArray::fromHex(e.value("hex").toString().toLatin1()));
    }
    return out;
}

QJsonObject withAccounts(QJsonObject spec, const QJsonObject &accounts, uint32_t sessionKey = 0x1234)
{
    spec["accounts"] = accounts;
    spec["session_key"] = int(sessionKey);
    return spec;
}

void dropSession(NetTest::FakeNode &fake, const char *serial)
{
    fake.command({{"cmd", "close"}, {"serial", serial}});
}

// Drops the node's session and returns the login that the desktop sends on
// the next one by itself (empty when none comes).
QByteArray loginAfterDrop(NetTest::FakeNode &fake, const char *serial)
{
    const size_t from = fake.eventCount();
    dropSession(fake, serial);
    waitUntil([&] { return !sessionMessages(fake, serial, NetMessage::AUTH, from).empty(); }, 15000);
    const auto sent = sessionMessages(fake, serial, NetMessage::AUTH, from);
    return sent.empty() ? QByteArray() : sent.front();
}

// The next session logs in by itself as this account with this password, and is granted.
void expectReplayedLogin(FoundNode &n, const char *user, const char *password)
{
    const QByteArray replay = loginAfterDrop(n.fake, "C0FFEE");
    EXPECT_EQ(replay.mid(13, 28), QByteArray(user).leftJustified(28, '\0'));
    EXPECT_EQ(replay.mid(41, 32).toHex(), loginHex(password, 0x1234));
    EXPECT_TRUE(waitUntil([&] { return n.controller.isNodeAuthenticated(n.key); }, 5000));
}

// No log line carries a password or a digest made from it.
void expectNoSecretsIn(const LogCapture &log, const QStringList &passwords)
{
    const LoginConstants c = NetTest::testLoginConstants();
    for (const QString &line : log.lines()) {
        for (const QString &password : passwords) {
            EXPECT_FALSE(line.contains(password)) << line.toStdString();
            EXPECT_FALSE(line.contains(QString::fromLatin1(hexOf(passwordDigest(c, password))), Qt::CaseInsensitive))
                << line.toStdString();
        }
    }
}

} // namespace

TEST(NodeCommissioning, TwoControllersKeepTheirOwnPasswords)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    LogCapture log;
    QSignalSpy authenticated(&n.controller, &NodeController::nodeAuthenticated);
    const NodeKey a = n.key;
    const NodeKey b = NetTest::controllerKey("BEEF01");
    QJsonObject specA = withAccounts(nodeSpec(), {{"admin", "alpha-one"}});
    const QJsonObject specB = withAccounts(nodeSpec("BEEF01", SECOND_PORT), {{"admin", "bravo-two"}}, 0x5678);
    ASSERT_TRUE(n.start(specA));
    n.fake.command(specB);
    ASSERT_TRUE(waitUntil([&] { return n.controller.isNodeUsable(b); }, 15000));
    EXPECT_FALSE(n.controller.isNodeAuthenticated(a));
    EXPECT_FALSE(n.controller.isNodeAuthenticated(b));

    // Each controller takes its own password only, and a login to one leaves the other as it was.
    EXPECT_FALSE(n.controller.login(a, "admin", "bravo-two"));
    EXPECT_FALSE(n.controller.login(b, "admin", "alpha-one"));
    EXPECT_TRUE(authenticated.isEmpty());
    EXPECT_TRUE(n.controller.login(a, "admin", "alpha-one"));
    EXPECT_TRUE(n.controller.isNodeAuthenticated(a));
    EXPECT_FALSE(n.controller.isNodeAuthenticated(b));
    EXPECT_FALSE(n.controller.isLoggedInAs(b, "admin"));
    EXPECT_TRUE(n.controller.login(b, "admin", "bravo-two"));
    ASSERT_EQ(authenticated.count(), 2);
    EXPECT_EQ(authenticated.at(0).at(0).value<NodeKey>(), a);
    EXPECT_EQ(authenticated.at(1).at(0).value<NodeKey>(), b);

    // Both sessions drop: each is unauthenticated until its own stored password, bound to its
    // own session key, logs it in again.
    size_t from = n.fake.eventCount();
    dropSession(n.fake, "C0FFEE");
    dropSession(n.fake, "BEEF01");
    ASSERT_TRUE(waitUntil([&] { return authenticated.count() == 4; }, 15000)) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(n.controller.isNodeAuthenticated(a));
    EXPECT_TRUE(n.controller.isNodeAuthenticated(b));
    auto replayA = sessionMessages(n.fake, "C0FFEE", NetMessage::AUTH, from);
    auto replayB = sessionMessages(n.fake, "BEEF01", NetMessage::AUTH, from);
    ASSERT_EQ(replayA.size(), 1u);
    ASSERT_EQ(replayB.size(), 1u);
    EXPECT_EQ(replayA[0].mid(41, 32).toHex(), loginHex("alpha-one", 0x1234));
    EXPECT_EQ(replayB[0].mid(41, 32).toHex(), loginHex("bravo-two", 0x5678));

    // Controller A's password was changed at the controller: the stored one is refused, kept and
    // tried again on the next session; B stays logged in; the new password logs in.
    specA = withAccounts(nodeSpec(), {{"admin", "alpha-new"}});
    n.fake.command(specA);
    ASSERT_FALSE(loginAfterDrop(n.fake, "C0FFEE").isEmpty());
    spin(300);
    EXPECT_FALSE(n.controller.isNodeAuthenticated(a));
    EXPECT_FALSE(n.controller.isLoggedInAs(a, "admin"));
    EXPECT_TRUE(n.controller.isNodeAuthenticated(b));
    EXPECT_EQ(authenticated.count(), 4);
    EXPECT_EQ(loginAfterDrop(n.fake, "C0FFEE").mid(41, 32).toHex(), loginHex("alpha-one", 0x1234));
    ASSERT_TRUE(waitUntil([&] { return n.controller.isNodeUsable(a); }, 15000));
    spin(300);
    EXPECT_FALSE(n.controller.isNodeAuthenticated(a));
    EXPECT_TRUE(n.controller.login(a, "admin", "alpha-new"));
    EXPECT_TRUE(n.controller.isLoggedInAs(a, "admin"));

    // One controller's log at a time: switching stops the first and starts the second.
    QSignalSpy logText(&n.controller, &NodeController::nodeLogMessage);
    from = n.fake.eventCount();
    n.controller.setLogNode(a, true);
    n.controller.setLogNode(b, true);
    ASSERT_TRUE(waitUntil([&] { return sessionMessages(n.fake, "BEEF01", NetMessage::LOG, from).size() == 1; }));
    const auto logA = sessionMessages(n.fake, "C0FFEE", NetMessage::LOG, from);
    ASSERT_EQ(logA.size(), 2u);
    EXPECT_EQ(int(logA[0][12]), 5);
    EXPECT_EQ(int(logA[1][12]), 2);
    EXPECT_EQ(int(sessionMessages(n.fake, "BEEF01", NetMessage::LOG, from)[0][12]), 5);
    EXPECT_EQ(n.controller.logNode(), b);
    n.fake.command(sendTcp("BEEF01", Raw(NetMessage::LOG, 13 + 9).at(12, {16}).text(13, "dimmer up").bytes));
    ASSERT_TRUE(waitUntil([&] { return logText.count() == 1; }));
    EXPECT_EQ(logText.at(0).at(0).value<NodeKey>(), b);
    EXPECT_EQ(logText.at(0).at(1).toByteArray(), QByteArray("dimmer up"));
    n.controller.setLogNode(b, false);

    expectNoSecretsIn(log, {"alpha-one", "bravo-two", "alpha-new"});
}

TEST(NodeCommissioning, OwnAccountRenamedOrGivenANewPasswordStaysLoggedIn)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    LogCapture log;
    QSignalSpy authenticated(&n.controller, &NodeController::nodeAuthenticated);
    ASSERT_TRUE(n.start(withAccounts(nodeSpec(), {{"boss", "secret-1"}, {"op", "operate-1"}})));
    ASSERT_TRUE(n.controller.login(n.key, "boss", "secret-1"));
    const LoginConstants c = NetTest::testLoginConstants();

    // Another account's changes leave one's own login alone.
    EXPECT_EQ(n.controller.modifyNodeUser(n.key, "op", QString("night"), 3, passwordDigest(c, "night-pw")), 0);
    EXPECT_TRUE(n.controller.isLoggedInAs(n.key, "boss"));

    // One's own account renamed, then given a new password: still the account logged in.
    EXPECT_EQ(n.controller.modifyNodeUser(n.key, "boss", QString("chief"), 7, std::nullopt), 0);
    EXPECT_TRUE(n.controller.isLoggedInAs(n.key, "chief"));
    EXPECT_FALSE(n.controller.isLoggedInAs(n.key, "boss"));
    EXPECT_EQ(n.controller.modifyNodeUser(n.key, "chief", std::nullopt, std::nullopt, passwordDigest(c, "secret-2")),
              0);

    // The next session logs in with what the node now holds.
    const int before = authenticated.count();
    const QByteArray replay = loginAfterDrop(n.fake, "C0FFEE");
    EXPECT_EQ(replay.mid(13, 28), QByteArray("chief").leftJustified(28, '\0'));
    EXPECT_EQ(replay.mid(41, 32).toHex(), loginHex("secret-2", 0x1234));
    ASSERT_TRUE(waitUntil([&] { return authenticated.count() == before + 1; }, 5000));
    EXPECT_TRUE(n.controller.isLoggedInAs(n.key, "chief"));

    // A change the node refuses leaves the stored login as it was.
    QJsonObject refusing = withAccounts(nodeSpec(), {{"chief", "secret-2"}});
    refusing["results"] = QJsonObject{{"62", 4}};
    n.fake.command(refusing);
    EXPECT_EQ(n.controller.modifyNodeUser(n.key, "chief", QString("other"), 7, passwordDigest(c, "secret-3")), 4);
    EXPECT_TRUE(n.controller.isLoggedInAs(n.key, "chief"));
    n.fake.command(withAccounts(nodeSpec(), {{"chief", "secret-2"}}));
    EXPECT_EQ(loginAfterDrop(n.fake, "C0FFEE").mid(41, 32).toHex(), loginHex("secret-2", 0x1234));
    ASSERT_TRUE(waitUntil([&] { return n.controller.isNodeAuthenticated(n.key); }, 5000));

    expectNoSecretsIn(log, {"secret-1", "secret-2", "secret-3", "night-pw"});
}

TEST(NodeCommissioning, AddingAnotherAccountKeepsOneOwnLogin)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QJsonObject spec = withAccounts(nodeSpec(), {{"boss", "secret-1"}});
    spec["account_groups"] = QJsonObject{{"boss", 7}, {"night", 2}};
    ASSERT_TRUE(n.start(spec));
    ASSERT_TRUE(n.controller.login(n.key, "boss", "secret-1"));

    // An operator's account made from this desktop does not become its login.
    EXPECT_EQ(n.controller.addNodeUser(n.key, "night", 2, "night-pw"), 0);
    EXPECT_TRUE(n.controller.isLoggedInAs(n.key, "boss"));
    EXPECT_FALSE(n.controller.isLoggedInAs(n.key, "night"));
    expectReplayedLogin(n, "boss", "secret-1");
    EXPECT_TRUE(n.controller.isLoggedInAs(n.key, "boss"));
}

TEST(NodeCommissioning, EachGroupMayDoWhatTheNodeGrants)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    LogCapture log;
    QJsonObject spec = withAccounts(nodeSpec(), {{"boss", "secret-1"}, {"op", "operate-1"}, {"look", "status-1"}});
    spec["account_groups"] = QJsonObject{{"op", 3}, {"look", 1}};
    // Accounts need Admin, the clock Control, the network settings Admin.
    spec["rights"] = QJsonObject{{"62", 4}, {"35", 2}, {"34", 4}};
    ASSERT_TRUE(n.start(spec));
    NodeNetworkConfig settings;
    settings.address = 0x0A260002;
    settings.netmask = 0xFFFFFF00;
    const QDateTime noon(QDate(2026, 6, 1), QTime(12, 0, 0), Qt::UTC);

    struct Case
    {
        const char *user;
        const char *password;
        bool admin;
        bool clock;
    };
    const Case cases[] = {
        {"op", "operate-1", false, true},
        {"look", "status-1", false, false},
        {"boss", "secret-1", true, true},
    };
    for (const Case &c : cases) {
        // Only Admin counts as logged in; a lesser account is no login kept here.
        EXPECT_EQ(n.controller.login(n.key, c.user, c.password), c.admin) << c.user;
        EXPECT_EQ(n.controller.isNodeAuthenticated(n.key), c.admin) << c.user;
        EXPECT_EQ(n.controller.isLoggedInAs(n.key, c.user), c.admin) << c.user;
        EXPECT_EQ(n.controller.setNodeClock(n.key, noon), c.clock) << c.user;
        // A request the node refuses comes back as its refusal, never as done.
        const int expected = c.admin ? 0 : 3;
        EXPECT_EQ(n.controller.setNodeNetworkConfig(n.key, settings), expected) << c.user;
        EXPECT_EQ(n.controller.setNodeGuestGroups(n.key, 1), expected) << c.user;
        EXPECT_EQ(n.controller.removeNodeUser(n.key, "nobody"), expected) << c.user;
    }
    EXPECT_TRUE(log.contains("Orbisk Control C0FFEE connected login failed, groups: 3"));
    EXPECT_TRUE(log.contains("Orbisk Control C0FFEE connected login failed, groups: 1"));

    // An account added by a session without Admin is refused and leaves no credentials.
    n.controller.logout(n.key);
    ASSERT_TRUE(waitUntil([&] { return n.controller.isNodeUsable(n.key); }, 15000));
    ASSERT_FALSE(n.controller.login(n.key, "op", "operate-1"));
    EXPECT_EQ(n.controller.addNodeUser(n.key, "night", 3, "night-pw"), 3);
    EXPECT_FALSE(n.controller.isLoggedInAs(n.key, "night"));
    expectNoSecretsIn(log, {"secret-1", "operate-1", "status-1", "night-pw"});
}

TEST(NodeCommissioning, ClockSetToNowReadsBackInTheNodesZone)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QJsonObject spec = nodeSpec();
    ASSERT_TRUE(n.start(spec));
    NodeWatcher watcher(&n.controller);
    watcher.setKey(n.key);
    EXPECT_FALSE(watcher.isClockInSync(60)) << "the fake starts in 2024";
    EXPECT_TRUE(watcher.nodeLocalTimeText().endsWith(QStringLiteral("(GMT+1)")));

    // The site's offset changes (a new zone or summer time) with nothing else in the report.
    QJsonObject config = spec["config"].toObject();
    config["utcOffsetMinutes"] = 330;
    spec["config"] = config;
    n.fake.command(spec);
    QSignalSpy clock(&n.controller, &NodeController::nodeClockChanged);
    n.fake.command({{"cmd", "push_config"}, {"serial", "C0FFEE"}});
    ASSERT_TRUE(waitUntil([&] { return clock.count() > 0; }));

    const QDateTime before = QDateTime::currentDateTimeUtc();
    size_t from = n.fake.eventCount();
    ASSERT_TRUE(watcher.setClockToNow());
    const QByteArray set = waitForMessage(n.fake, "tcp", NetMessage::CLOCK_SET, from);
    ASSERT_EQ(set.size(), 19);
    const QDateTime sent(QDate(2000 + set[18], set[17] + 1, set[16] + 1), QTime(set[14], set[13], set[12]), Qt::UTC);
    EXPECT_LE(std::abs(before.addSecs(330 * 60).secsTo(sent)), 2) << sent.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(int(set[15]), sent.date().dayOfWeek() % 7);

    // Read back from the node's next report: in step with this computer, shown in its zone.
    clock.clear();
    n.fake.command({{"cmd", "push_config"}, {"serial", "C0FFEE"}});
    ASSERT_TRUE(waitUntil([&] { return clock.count() > 0; }));
    EXPECT_TRUE(watcher.isClockInSync(5));
    EXPECT_TRUE(watcher.nodeLocalTimeText().endsWith(QStringLiteral("(GMT+5.5)"))) << watcher.nodeLocalTimeText().toStdString();
    EXPECT_LE(std::abs(watcher.nodeLocalTime().secsTo(QDateTime::currentDateTimeUtc().addSecs(330 * 60))), 5);
}

TEST(NodeCommissioning, RefusedPasswordLeavesTheLoginThatWorks)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    LogCapture log;
    QJsonObject spec = withAccounts(nodeSpec(), {{"boss", "secret-1"}});
    ASSERT_TRUE(n.start(spec));
    ASSERT_TRUE(n.controller.login(n.key, "boss", "secret-1"));

    spec["results"] = QJsonObject{{"10", 6}};
    n.fake.command(spec);
    EXPECT_EQ(n.controller.setNodePassword(n.key, "boss", "secret-2"), 6);
    EXPECT_TRUE(n.controller.isLoggedInAs(n.key, "boss"));
    EXPECT_EQ(n.controller.setNodePassword(n.key, "deputy", "secret-3"), 6);
    EXPECT_FALSE(n.controller.isLoggedInAs(n.key, "deputy"));
    EXPECT_TRUE(n.controller.isLoggedInAs(n.key, "boss"));

    // The next session logs in with the password the node kept.
    expectReplayedLogin(n, "boss", "secret-1");

    // A controller whose security is not yet set up refuses its first password: nobody is
    // logged in as that account.
    QJsonObject fresh = nodeSpec();
    fresh["groups"] = 7;
    fresh["extra"] = QJsonArray{QJsonValue(QJsonArray{"uninitialised", "yes"})};
    fresh["results"] = QJsonObject{{"10", 6}};
    n.controller.logout(n.key);
    n.fake.command(fresh);
    NodeWatcher watcher(&n.controller);
    watcher.setKey(n.key);
    ASSERT_TRUE(waitUntil([&] { return !watcher.isInitialised() && n.controller.isNodeAuthenticated(n.key); }, 15000));
    EXPECT_FALSE(watcher.initialiseSecurity("admin", "first-pw"));
    EXPECT_FALSE(watcher.isLoggedInAs("admin"));
    fresh["results"] = QJsonObject{};
    n.fake.command(fresh);
    EXPECT_TRUE(watcher.initialiseSecurity("admin", "first-pw"));
    EXPECT_TRUE(watcher.isLoggedInAs("admin"));

    expectNoSecretsIn(log, {"secret-1", "secret-2", "secret-3", "first-pw"});
}

TEST(NodeCommissioning, NetworkSettingsAppliedReadBackFromTheNode)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QJsonObject spec = nodeSpec();
    ASSERT_TRUE(n.start(spec));
    NodeEditor editor(&n.controller);
    editor.setKey(n.key);
    EXPECT_EQ(editor.networkConfig().address, 0x0A260002u) << "as the node is reached";
    EXPECT_EQ(editor.networkConfig().logLevel, 2);

    editor.beginEdit();
    NodeNetworkConfig &edit = editor.editedConfig();
    edit.flags = (edit.flags | 0x8 | 0x2) & ~NodeNetworkConfig::FLAG_UNTOUCHED;
    edit.gateway = 0x0A2600FE;
    edit.logLevel = 4;
    edit.sntpServer = 0x0A260005;
    edit.sntpInterval = 7200;
    edit.dnsServer1 = 0x08080808;
    edit.dnsServer2 = 0x01010101;
    const NodeNetworkConfig applied = edit;
    ASSERT_TRUE(editor.hasChanges());
    ASSERT_TRUE(editor.apply());
    EXPECT_FALSE(editor.hasEdit());

    // The node's next report carries what it took; the editor shows that, with nothing left to apply.
    QSignalSpy changed(&editor, &NodeWatcher::nodeChanged);
    n.fake.command({{"cmd", "push_config"}, {"serial", "C0FFEE"}});
    ASSERT_TRUE(waitUntil([&] { return changed.count() > 0; }));
    const NodeNetworkConfig &shown = editor.networkConfig();
    EXPECT_EQ(shown.flags & 0x1F, 0xAu);
    EXPECT_EQ(shown.gateway, applied.gateway);
    EXPECT_EQ(shown.logLevel, applied.logLevel);
    EXPECT_EQ(shown.sntpServer, applied.sntpServer);
    EXPECT_EQ(shown.sntpInterval, applied.sntpInterval);
    EXPECT_EQ(shown.dnsServer1, applied.dnsServer1);
    EXPECT_EQ(shown.dnsServer2, applied.dnsServer2);
    EXPECT_EQ(shown.address, 0x0A260002u);
    editor.beginEdit();
    EXPECT_FALSE(editor.hasChanges());

    // Settings the node refuses stay in the edit, to be applied again.
    spec["results"] = QJsonObject{{"34", 2}};
    n.fake.command(spec);
    editor.editedConfig().logLevel = 1;
    EXPECT_FALSE(editor.apply());
    EXPECT_TRUE(editor.hasChanges());
    EXPECT_EQ(editor.editedConfig().logLevel, 1);
}
