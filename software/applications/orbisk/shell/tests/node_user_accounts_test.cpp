// The account pages' editing model over a session that renames its own
// account: the renamed account keeps the protections of the logged-in one.

#include "orbisk/appengine/edit_validators.h"
#include "orbisk/appengine/node_user_editor.h"

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_watcher.h"

#include "found_node.h"

#include <QJsonArray>

namespace {

constexpr int ACCOUNTS_PORT = 38132;

QJsonObject accountsSpec(const QJsonArray &users)
{
    return QJsonObject{{"cmd", "node"},
                       {"serial", "A1"},
                       {"port", ACCOUNTS_PORT},
                       {"groups", 0},
                       {"prefix", NetTest::TEST_PREFIX},
                       {"suffix", NetTest::TEST_SUFFIX},
                       {"accounts", QJsonObject{{"boss", "secret-1"}, {"op", "operate-1"}}},
                       {"identity", QJsonObject{{"type", 7}}},
                       {"config", QJsonObject{{"users", users}}}};
}

// The node with its accounts, found by its address, and "boss" logged in on it.
struct AccountsNode
{
    NetTest::FakeNode fake;
    NodeController controller;
    NodeWatcher watcher{&controller};

    bool startLoggedIn(const QJsonArray &users)
    {
        controller.setLoginConstants(NetTest::testLoginConstants());
        if (!fake.startLocal())
            return false;
        fake.command(accountsSpec(users));
        controller.setDirectNodes({QStringLiteral("127.0.0.1:%1").arg(ACCOUNTS_PORT)});
        NodeKey key;
        key.deviceType = 7;
        key.serial = QStringLiteral("A1");
        watcher.setKey(key);
        return NetTest::waitUntil([&] { return watcher.userCount() == users.size() && watcher.isUsable(); }, 10000) &&
               controller.login(key, QStringLiteral("boss"), QStringLiteral("secret-1"));
    }
};

} // namespace

TEST(NodeUserAccounts, RenamedOwnAccountKeepsItsAdminAndCannotBeDeleted)
{
    NETTEST_IN_NAMESPACE();
    AccountsNode n;
    ASSERT_TRUE(n.startLoggedIn(QJsonArray{QJsonArray{"boss", 7}, QJsonArray{"op", 7}}));
    NetTest::FakeNode &fake = n.fake;
    NodeWatcher &watcher = n.watcher;

    NodeUserEditor editor(&watcher);
    editor.beginEditUser(QStringLiteral("boss"));
    editor.usernameValidator()->setUserName(QStringLiteral("chief"));
    ASSERT_TRUE(editor.commit());
    fake.command(accountsSpec(QJsonArray{QJsonArray{"chief", 7}, QJsonArray{"op", 7}}));
    fake.command({{"cmd", "push_config"}, {"serial", "A1"}});
    ASSERT_TRUE(NetTest::waitUntil([&] { return watcher.hasUser(QStringLiteral("chief")); }));

    editor.beginEditUser(QStringLiteral("chief"));
    EXPECT_EQ(editor.editableGroups(), 0x3u) << "still one's own account";
    editor.cancel();
    const size_t sent = fake.received("tcp", NetMessage::USER_DATABASE).size();
    EXPECT_EQ(editor.deleteUser(QStringLiteral("chief")), NodeUserEditor::LoggedInAccount);
    NetTest::spin(100);
    EXPECT_EQ(fake.received("tcp", NetMessage::USER_DATABASE).size(), sent);
}

TEST(NodeUserAccounts, CommitWithoutAnEditSendsNothing)
{
    NETTEST_IN_NAMESPACE();
    AccountsNode n;
    ASSERT_TRUE(n.startLoggedIn(QJsonArray{QJsonValue(QJsonArray{"boss", 7})}));
    NetTest::FakeNode &fake = n.fake;
    NodeWatcher &watcher = n.watcher;

    // A second press of the commit button, after the first one ended the edit.
    NodeUserEditor editor(&watcher);
    ASSERT_EQ(editor.beginAddUser(), 0);
    editor.usernameValidator()->setUserName(QStringLiteral("night"));
    editor.passwordValidator()->setPassword(QStringLiteral("dimmer-1"));
    ASSERT_TRUE(editor.commit());
    const size_t sent = fake.received("tcp", NetMessage::USER_DATABASE).size();
    EXPECT_EQ(sent, 1u);
    EXPECT_FALSE(editor.commit());
    editor.cancel();
    EXPECT_FALSE(editor.commit());
    NetTest::spin(100);
    EXPECT_EQ(fake.received("tcp", NetMessage::USER_DATABASE).size(), sent);
}
