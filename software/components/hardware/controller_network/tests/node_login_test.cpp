// Logging in to a fake controller over its session and by addressed
// datagram, the credentials replayed on later sessions, passwords and user
// accounts, and the nested waits for the node's answers. Every test runs
// itself again inside a network namespace of its own.

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_controller.h"

#include "found_node.h"
#include "network_test_support.h"
#include "test_messages.h"

#include <QJsonArray>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using NetTest::FoundNode;
using NetTest::LogCapture;
using NetTest::ManualClock;
using NetTest::nodeSpec;
using NetTest::Raw;
using NetTest::sendTcp;
using NetTest::spin;
using NetTest::waitForMessage;
using NetTest::waitUntil;

namespace {

QByteArray digestBytes(const LoginDigest &d)
{
    return QByteArray(reinterpret_cast<const char *>(d.data()), int(d.size()));
}

QByteArray loginBytes(const char *password, uint32_t key)
{
    const LoginConstants c = NetTest::testLoginConstants();
    return digestBytes(loginDigest(c, passwordDigest(c, QString::fromUtf8(password)), key));
}

// A text field of a fixed width, NUL-padded.
QByteArray field(const char *text, int width)
{
    return QByteArray(text).leftJustified(width, '\0', true);
}

QJsonObject withAccounts(QJsonObject spec)
{
    spec["accounts"] = QJsonObject{{"admin", "secret"}};
    return spec;
}

QJsonObject withMulticastKey(QJsonObject spec, const char *version = "1.0.2")
{
    spec["version"] = version;
    spec["multicast_key"] = 4242;
    spec["extra"] = QJsonArray{QJsonValue(QJsonArray{"multicastKey", "4242"})};
    return spec;
}

size_t countOf(const NetTest::FakeNode &fake, const char *transport, int type, size_t from)
{
    size_t n = 0;
    for (size_t i = from; i < fake.events().size(); ++i) {
        const QJsonObject &e = fake.events()[i];
        if (e.value("event") == QLatin1String(transport) && e.value("type").toInt() == type)
            ++n;
    }
    return n;
}

} // namespace

TEST(NodeLogin, SessionLoginStoresCredentialsForTheNextSession)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QSignalSpy authenticated(&n.controller, &NodeController::nodeAuthenticated);
    QSignalSpy unauthenticated(&n.controller, &NodeController::nodeUnauthenticated);
    LogCapture log;
    ASSERT_TRUE(n.start(withAccounts(nodeSpec())));
    EXPECT_FALSE(n.controller.isNodeAuthenticated(n.key)) << "a reachable controller without Admin rights";
    EXPECT_TRUE(authenticated.isEmpty());

    size_t from = n.fake.eventCount();
    EXPECT_FALSE(n.controller.login(n.key, "admin", "wrong"));
    const QByteArray wrong = waitForMessage(n.fake, "tcp", NetMessage::AUTH, from);
    ASSERT_EQ(wrong.size(), 73);
    EXPECT_EQ(wrong[12], 1);
    EXPECT_EQ(wrong.mid(13, 28), field("admin", 28));
    EXPECT_EQ(wrong.mid(41, 32), loginBytes("wrong", 0x1234)) << "bound to the session key";
    EXPECT_TRUE(log.contains("Orbisk Control C0FFEE doing login, groups: 0 -> 0"));
    EXPECT_TRUE(log.contains("Orbisk Control C0FFEE connected login failed, groups: 0"));
    EXPECT_TRUE(authenticated.isEmpty());

    EXPECT_TRUE(n.controller.login(n.key, "admin", "secret"));
    EXPECT_TRUE(log.contains("Orbisk Control C0FFEE connected login ok, groups: 7"));
    EXPECT_EQ(authenticated.count(), 1);
    EXPECT_TRUE(n.controller.isNodeAuthenticated(n.key));
    EXPECT_TRUE(n.controller.isLoggedInAs(n.key, "admin"));
    EXPECT_FALSE(n.controller.isLoggedInAs(n.key, "other"));
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains("secret")) << line.toStdString();

    // Already authenticated: refused, nothing sent.
    from = n.fake.eventCount();
    EXPECT_FALSE(n.controller.login(n.key, "admin", "secret"));
    spin(200);
    EXPECT_EQ(countOf(n.fake, "tcp", NetMessage::AUTH, from), 0u);

    // The next session logs in with the stored credentials by itself.
    from = n.fake.eventCount();
    n.fake.command({{"cmd", "close"}, {"serial", "C0FFEE"}});
    ASSERT_TRUE(waitUntil([&] { return authenticated.count() == 2; }, 15000)) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.contains("Orbisk Control C0FFEE attempting auth with old password"));
    EXPECT_TRUE(log.contains("Orbisk Control C0FFEE now authenticated (AUTH_LOGIN_RESULT)"));
    EXPECT_EQ(waitForMessage(n.fake, "tcp", NetMessage::AUTH, from).mid(41, 32), loginBytes("secret", 0x1234));

    // Logging out forgets them and ends the session.
    from = n.fake.eventCount();
    EXPECT_TRUE(n.controller.logout(n.key));
    EXPECT_EQ(unauthenticated.count(), 1);
    EXPECT_FALSE(n.controller.isLoggedInAs(n.key, "admin"));
    EXPECT_FALSE(n.fake.waitForEvent("closed").isEmpty());
    EXPECT_FALSE(n.controller.logout(n.key)) << "no groups left";
    ASSERT_TRUE(waitUntil([&] { return n.controller.isNodeUsable(n.key); }, 15000));
    spin(300);
    EXPECT_EQ(countOf(n.fake, "tcp", NetMessage::AUTH, from), 0u) << "no credentials replayed";
    EXPECT_EQ(authenticated.count(), 2);
}

TEST(NodeLogin, SessionRightsWithoutLoginClearStoredCredentials)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QSignalSpy authenticated(&n.controller, &NodeController::nodeAuthenticated);
    LogCapture log;
    QJsonObject spec = nodeSpec();
    spec["groups"] = 4;
    ASSERT_TRUE(n.start(spec));
    EXPECT_EQ(authenticated.count(), 1);
    EXPECT_TRUE(log.contains("Orbisk Control C0FFEE no previous password, now authenticated"));
    EXPECT_TRUE(n.controller.isNodeAuthenticated(n.key));

    // A password set here is stored at once; a node that grants rights
    // without it on the next session has it forgotten.
    EXPECT_EQ(n.controller.setNodePassword(n.key, "admin", "pw"), 0);
    EXPECT_TRUE(n.controller.isLoggedInAs(n.key, "admin"));
    n.fake.command({{"cmd", "close"}, {"serial", "C0FFEE"}});
    ASSERT_TRUE(waitUntil([&] { return authenticated.count() == 2; }, 15000));
    EXPECT_TRUE(log.contains("Orbisk Control C0FFEE clear previous password, now authenticated"));
    EXPECT_FALSE(n.controller.isLoggedInAs(n.key, "admin"));
}

TEST(NodeLogin, AddressedLoginToAnUnusableNode)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    LogCapture log;
    ASSERT_TRUE(n.startUnusable(withMulticastKey(withAccounts(nodeSpec()))));
    ASSERT_TRUE(waitUntil([&] { return n.controller.nodeInfo(n.key).version == SoftwareVersion(1, 0, 2); }));
    EXPECT_FALSE(n.controller.isNodeUsable(n.key));
    EXPECT_FALSE(n.controller.isNodeAuthenticated(n.key)) << "it has a multicast key";

    size_t from = n.fake.eventCount();
    EXPECT_TRUE(n.controller.login(n.key, "admin", "secret"));
    const QJsonObject e = n.fake.waitFor(
        [](const QJsonObject &o) { return o.value("event") == QLatin1String("udp") && o.value("type").toInt() == NetMessage::AUTH; },
        5000, from);
    const QByteArray m = QByteArray::fromHex(e.value("hex").toString().toLatin1());
    ASSERT_EQ(m.size(), 91);
    EXPECT_EQ(m.mid(13, 28), field("admin", 28));
    EXPECT_EQ(m.mid(41, 32), loginBytes("secret", 4242)) << "bound to the multicast key";
    EXPECT_EQ(m.mid(73, 2), QByteArray::fromHex("0007"));
    EXPECT_EQ(m.mid(75, 16), field("C0FFEE", 16));
    EXPECT_EQ(e.value("sender").toArray().at(1).toInt(), n.controller.sessionPort(
                                                             QNetworkInterface::interfaceFromName("v0").index()));
    EXPECT_TRUE(log.contains("Orbisk Control C0FFEE multicast login ok, groups: 7"));
    EXPECT_TRUE(n.controller.isLoggedInAs(n.key, "admin"));
    EXPECT_FALSE(n.controller.login(n.key, "admin", "wrong"));
    EXPECT_TRUE(log.contains("Orbisk Control C0FFEE multicast login failed, groups: 0"));

    // Firmware below 0.1.0 BETA 26 takes the form without a user name.
    n.fake.command(withMulticastKey(withAccounts(nodeSpec()), "0.1.0 BETA25"));
    ASSERT_TRUE(waitUntil([&] { return n.controller.nodeInfo(n.key).version.release != 0; }, 10000));
    from = n.fake.eventCount();
    EXPECT_TRUE(n.controller.login(n.key, "admin", "secret"));
    const QByteArray old = waitForMessage(n.fake, "udp", NetMessage::AUTH, from);
    ASSERT_EQ(old.size(), 63);
    EXPECT_EQ(old.mid(13, 32), loginBytes("secret", 4242));
    EXPECT_EQ(old.mid(47, 16), field("C0FFEE", 16));

    // Whoever answers discovery at another address is not handed the credentials.
    const Discovery::ReplyMap moved{{"type", "WOB"}, {"serial", "C0FFEE"}, {"port", "38100"},
                                    {"version", "0.1.0 BETA25"}, {"subnet", "24"}, {"multicastKey", "4242"}};
    n.controller.onDiscoveryReply(moved, QHostAddress("10.38.0.9"), 38007,
                                  QNetworkInterface::interfaceFromName("v0").index());
    EXPECT_FALSE(n.controller.isLoggedInAs(n.key, "admin"));
    NodeNetworkConfig settings;
    settings.address = 0x0A260009;
    EXPECT_EQ(n.controller.setNodeNetworkConfig(n.key, settings), 3) << "no stored credentials";
}

TEST(NodeLogin, PasswordsAndUserAccounts)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    QJsonObject spec = nodeSpec();
    spec["groups"] = 4;
    ASSERT_TRUE(n.start(spec));
    const LoginConstants c = NetTest::testLoginConstants();

    size_t from = n.fake.eventCount();
    EXPECT_EQ(n.controller.setNodePassword(n.key, "admin", "pw"), 0);
    QByteArray m = waitForMessage(n.fake, "tcp", NetMessage::AUTH, from);
    ASSERT_EQ(m.size(), 91);
    EXPECT_EQ(m.at(12), 3);
    EXPECT_EQ(m.mid(13, 28), field("admin", 28));
    EXPECT_EQ(m.mid(41, 32), digestBytes(passwordDigest(c, "pw")));
    EXPECT_EQ(m.mid(73, 18), QByteArray::fromHex("0007") + field("C0FFEE", 16));
    // An empty password clears the node's: no user, 32 zero bytes.
    from = n.fake.eventCount();
    EXPECT_EQ(n.controller.setNodePassword(n.key, "admin", QString()), 0);
    m = waitForMessage(n.fake, "tcp", NetMessage::AUTH, from);
    EXPECT_EQ(m.mid(13, 60), QByteArray(60, '\0'));

    struct Account
    {
        const char *what;
        std::function<int()> call;
        QByteArray expected;
    };
    const QByteArray pw2 = digestBytes(passwordDigest(c, "pw2"));
    const QByteArray groups3 = QByteArray::fromHex("00000003");
    const Account accounts[] = {
        {"add", [&] { return n.controller.addNodeUser(n.key, "op", 3, "pw2"); },
         Raw(NetMessage::USER_DATABASE, 106).at(12, {0, 7}).text(14, "op").text(42, "op").bytes.left(70) + groups3 + pw2},
        {"remove", [&] { return n.controller.removeNodeUser(n.key, "op"); },
         Raw(NetMessage::USER_DATABASE, 42).at(12, {1, 0}).text(14, "op").bytes},
        {"rename and regroup", [&] { return n.controller.modifyNodeUser(n.key, "op", QString("op2"), 3, std::nullopt); },
         Raw(NetMessage::USER_DATABASE, 106).at(12, {2, 3}).text(14, "op").text(42, "op2").bytes.left(70) + groups3 +
             QByteArray(32, '\0')},
        {"new password", [&] {
             return n.controller.modifyNodeUser(n.key, "op", std::nullopt, std::nullopt, passwordDigest(c, "pw2"));
         },
         Raw(NetMessage::USER_DATABASE, 106).at(12, {2, 4}).text(14, "op").bytes.left(74) + pw2},
        {"guests", [&] { return n.controller.setNodeGuestGroups(n.key, 3); },
         Raw(NetMessage::USER_DATABASE, 106).at(12, {3, 2}).bytes.left(70) + groups3 + QByteArray(32, '\0')},
    };
    for (const Account &a : accounts) {
        from = n.fake.eventCount();
        EXPECT_EQ(a.call(), 0) << a.what;
        EXPECT_EQ(waitForMessage(n.fake, "tcp", NetMessage::USER_DATABASE, from).toHex(), a.expected.toHex()) << a.what;
    }
    // Adding a user logs in as that user on the next session, under the name it was then given.
    EXPECT_TRUE(n.controller.isLoggedInAs(n.key, "op2"));
    EXPECT_FALSE(n.controller.isLoggedInAs(n.key, "op"));

    // The node's own result comes back unchanged.
    spec["results"] = QJsonObject{{"62", 9}, {"10", 5}};
    n.fake.command(spec);
    EXPECT_EQ(n.controller.removeNodeUser(n.key, "op"), 9);
    EXPECT_EQ(n.controller.setNodePassword(n.key, "admin", "pw"), 5);
    // Accounts the node manages otherwise leave no credentials here.
    spec["results"] = QJsonObject{};
    spec["config"] = QJsonObject{{"name", "Lobby"}, {"flags", 0x10000}};
    n.fake.command(spec);
    n.fake.command({{"cmd", "push_config"}, {"serial", "C0FFEE"}});
    ASSERT_TRUE(waitUntil([&] { return n.controller.nodeInfo(n.key).config.flags == 0x10000; }));
    EXPECT_EQ(n.controller.addNodeUser(n.key, "guest", 1, "pw3"), 0);
    EXPECT_FALSE(n.controller.isLoggedInAs(n.key, "guest"));

    const NodeKey unknown = NetTest::controllerKey("NOPE");
    EXPECT_EQ(n.controller.addNodeUser(unknown, "op", 3, "pw"), 2);
    EXPECT_EQ(n.controller.removeNodeUser(unknown, "op"), 1);
    EXPECT_EQ(n.controller.setNodePassword(unknown, "op", "pw"), 1);
    EXPECT_FALSE(n.controller.login(unknown, "op", "pw"));
    EXPECT_FALSE(n.controller.logout(unknown));
    EXPECT_TRUE(n.controller.isNodeAuthenticated(unknown));
}

TEST(NodeLogin, WaitsRunOneAtATimeAndOutliveTheirNode)
{
    NETTEST_IN_NAMESPACE();
    FoundNode n;
    ManualClock clock;
    n.controller.setClock(clock.function());
    QJsonObject spec = withAccounts(nodeSpec());
    ASSERT_TRUE(n.start(spec));
    n.controller.setTimeoutDivisor(2);
    spec["silent_login"] = true;
    n.fake.command(spec);

    // Another request during a wait fails at once; messages and signals go on.
    bool second = true;
    bool secondDone = false;
    bool changedDuringWait = false;
    QObject context;
    QObject::connect(&n.controller, &NodeController::nodeConfigChanged, &context,
                     [&] { changedDuringWait = n.controller.isWaiting(); });
    QTimer::singleShot(50, &context, [&] {
        second = n.controller.login(n.key, "admin", "secret");
        secondDone = true;
        QJsonObject renamed = spec;
        renamed["config"] = QJsonObject{{"name", "Foyer"}};
        n.fake.command(renamed);
        n.fake.command({{"cmd", "push_config"}, {"serial", "C0FFEE"}});
    });
    EXPECT_FALSE(n.controller.login(n.key, "admin", "secret")) << "no answer within the wait";
    EXPECT_TRUE(secondDone);
    EXPECT_FALSE(second);
    EXPECT_TRUE(changedDuringWait);
    EXPECT_EQ(n.controller.nodeInfo(n.key).config.name, QStringLiteral("Foyer"));
    EXPECT_FALSE(n.controller.isWaiting());

    // A result for another request does not end the wait; its own does.
    spec["mute"] = true;
    n.fake.command(spec);
    QTimer::singleShot(50, &context, [&] {
        n.fake.command(sendTcp("C0FFEE", Raw(NetMessage::RESULT, 20).at(12, {0, 0, 0, 62, 0, 0, 0, 0}).bytes));
        n.fake.command(sendTcp("C0FFEE", Raw(NetMessage::RESULT, 20).at(12, {0, 0, 0, 10, 0, 0, 0, 3}).bytes));
    });
    EXPECT_EQ(n.controller.setNodePassword(n.key, "admin", "pw"), 3);

    // The node is lost while a login waits for it (and stays lost: it no longer answers discovery).
    spec["silent"] = true;
    n.fake.command(spec);
    QTimer::singleShot(50, &context, [&] {
        clock.now += 20000;
        n.controller.tick();
    });
    EXPECT_FALSE(n.controller.login(n.key, "admin", "secret"));
    EXPECT_FALSE(n.controller.hasNode(n.key));
    spin(100);
}
