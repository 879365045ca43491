// Editing a controller's accounts and guest rights against the fake node's
// user table: what each edit starts with, what the node receives, and the
// refusals that send nothing.

#include "orbisk/appengine/edit_validators.h"
#include "orbisk/appengine/node_user_editor.h"

#include "hardware/controller_network/net_message.h"
#include "hardware/controller_network/node_watcher.h"

#include "found_node.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

constexpr int PORT = 38131;

QJsonObject userNode(const QJsonArray &users, const QJsonObject &results = {})
{
    return QJsonObject{{"cmd", "node"},
                       {"serial", "U1"},
                       {"port", PORT},
                       {"groups", 0},
                       {"prefix", NetTest::TEST_PREFIX},
                       {"suffix", NetTest::TEST_SUFFIX},
                       {"accounts", QJsonObject{{"boss", "secret1"}}},
                       {"results", results},
                       {"identity", QJsonObject{{"type", 7}}},
                       {"config", QJsonObject{{"users", users}, {"guestGroups", 1}}}};
}

struct UserNode
{
    NetTest::FakeNode fake;
    NodeController controller;
    NodeWatcher watcher{&controller};

    bool start(const QJsonArray &users, const QJsonObject &results = {})
    {
        controller.setLoginConstants(NetTest::testLoginConstants());
        if (!fake.startLocal())
            return false;
        fake.command(userNode(users, results));
        controller.setDirectNodes({QStringLiteral("127.0.0.1:%1").arg(PORT)});
        NodeKey key;
        key.deviceType = 7;
        key.serial = QStringLiteral("U1");
        watcher.setKey(key);
        return NetTest::waitUntil([&] { return watcher.userCount() == users.size() && watcher.isUsable(); }, 10000);
    }

    std::vector<QByteArray> sent(size_t from) const
    {
        std::vector<QByteArray> out;
        const auto all = fake.received("tcp", NetMessage::USER_DATABASE);
        for (size_t i = from; i < all.size(); ++i)
            out.push_back(all[i]);
        return out;
    }
};

QJsonArray users(int count)
{
    QJsonArray list{QJsonValue(QJsonArray{"boss", 7})};
    for (int i = 1; i < count; ++i)
        list.append(QJsonArray{QStringLiteral("user%1").arg(i, 2, 10, QLatin1Char('0')), 3});
    return list;
}

QByteArray field(const char *text)
{
    QByteArray f(text);
    return f + QByteArray(28 - f.size(), '\0');
}

} // namespace

TEST(NodeUsers, NamesAndPasswordRules)
{
    struct Case
    {
        QString name;
        int result;
    };
    const Case cases[] = {
        {QString(28, QLatin1Char('a')), 0},
        {QString(29, QLatin1Char('a')), 1},
        {QString(15, QChar(0x00E9)), 1},
        {QString(14, QChar(0x00E9)), 0},
        {QString(), 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkUserName(c.name), c.result) << c.name.toStdString();
    EXPECT_EQ(PasswordEditValidator::ruleText(), QStringLiteral("The password must be at least 6 characters long."));
    PasswordEditValidator password;
    password.validate();
    password.setPassword(QStringLiteral("12345"));
    EXPECT_FALSE(password.flags() & PasswordEditValidator::LongEnough);
    password.setPassword(QStringLiteral("123456"));
    EXPECT_TRUE(password.flags() & PasswordEditValidator::LongEnough);
}

TEST(NodeUsers, AddEditGuestAndDeleteReachTheNode)
{
    NETTEST_IN_NAMESPACE();
    UserNode n;
    ASSERT_TRUE(n.start(users(2)));
    ASSERT_TRUE(n.controller.login(n.watcher.key(), QStringLiteral("boss"), QStringLiteral("secret1")));
    NodeUserEditor editor(&n.watcher);
    QSignalSpy started(&editor, &NodeUserEditor::editStarted);

    size_t from = 0;
    // One's own account keeps Admin fixed; the same name and an empty password send neither.
    editor.beginEditUser(QStringLiteral("boss"));
    EXPECT_EQ(editor.mode(), 2);
    EXPECT_EQ(editor.groups(), 0x7u);
    EXPECT_EQ(editor.editableGroups(), 0x3u);
    editor.setGroup(0x4, false);
    EXPECT_EQ(editor.groups(), 0x7u);
    EXPECT_TRUE(editor.commit());
    auto sent = n.sent(from);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(int(sent[0][12]), 2);
    EXPECT_EQ(int(sent[0][13]), 2) << "groups only";

    // Another account: all three change; a rename and a new password go with them.
    editor.beginEditUser(QStringLiteral("user01"));
    EXPECT_EQ(editor.groups(), 0x3u);
    EXPECT_EQ(editor.editableGroups(), 0x7u);
    editor.setGroup(0x4, true);
    editor.usernameValidator()->setUserName(QStringLiteral("deputy"));
    editor.passwordValidator()->setPassword(QStringLiteral("another"));
    EXPECT_TRUE(editor.commit());
    sent = n.sent(from);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(int(sent[1][13]), 7);
    EXPECT_EQ(sent[1].mid(14, 28), field("user01"));
    EXPECT_EQ(sent[1].mid(42, 28), field("deputy"));
    EXPECT_EQ(sent[1].mid(70, 4).toHex(), QByteArray("00000007"));

    // Guest rights: Status and Control only.
    editor.beginEditGuest();
    EXPECT_EQ(editor.mode(), 3);
    EXPECT_EQ(editor.groups(), 0x1u);
    EXPECT_EQ(editor.editableGroups(), 0x3u);
    editor.setGroup(0x2, true);
    editor.setGroup(0x4, true);
    EXPECT_TRUE(editor.commit());
    sent = n.sent(from);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(int(sent[2][12]), 3);
    EXPECT_EQ(int(sent[2][13]), 2);
    EXPECT_EQ(sent[2].mid(70, 4).toHex(), QByteArray("00000003"));

    // Cancel returns to idle and sends nothing.
    editor.beginEditUser(QStringLiteral("user01"));
    EXPECT_EQ(editor.cancel(), 0);
    EXPECT_EQ(editor.mode(), 0);
    EXPECT_EQ(editor.groups(), 0u);
    EXPECT_TRUE(editor.oldName().isEmpty());
    EXPECT_EQ(started.count(), 4);

    // Deletion: the last administrator and one's own account are refused unsent; another is removed.
    EXPECT_EQ(editor.deleteUser(QStringLiteral("boss")), 1);
    EXPECT_EQ(n.sent(from).size(), 3u);
    EXPECT_EQ(editor.deleteUser(QStringLiteral("user01")), 0);
    sent = n.sent(from);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[3].size(), 42);
    EXPECT_EQ(int(sent[3][12]), 1);
    EXPECT_EQ(sent[3].mid(14, 28), field("user01"));

    // With users: a new account starts as Status and Control, all three editable.
    EXPECT_EQ(editor.beginAddUser(), 0);
    EXPECT_EQ(editor.mode(), 1);
    EXPECT_EQ(editor.groups(), 0x3u);
    EXPECT_EQ(editor.editableGroups(), 0x7u);
    editor.setGroup(0x1, false);
    editor.usernameValidator()->setUserName(QStringLiteral("night"));
    editor.passwordValidator()->setPassword(QStringLiteral("dimmer"));
    from = n.fake.received("tcp", NetMessage::USER_DATABASE).size();
    EXPECT_TRUE(editor.commit());
    EXPECT_EQ(editor.mode(), 0);
    sent = n.sent(from);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].size(), 106);
    EXPECT_EQ(int(sent[0][12]), 0);
    EXPECT_EQ(int(sent[0][13]), 7);
    EXPECT_EQ(sent[0].mid(14, 28), field("night"));
    EXPECT_EQ(sent[0].mid(42, 28), field("night"));
    EXPECT_EQ(sent[0].mid(70, 4).toHex(), QByteArray("00000002"));
    const LoginDigest digest = passwordDigest(NetTest::testLoginConstants(), QStringLiteral("dimmer"));
    EXPECT_EQ(sent[0].mid(74, 32), QByteArray(reinterpret_cast<const char *>(digest.data()), 32));
    EXPECT_EQ(started.count(), 5);

    // The account added does not take the place of one's own: Admin stays fixed on it.
    editor.beginEditUser(QStringLiteral("boss"));
    EXPECT_EQ(editor.editableGroups(), 0x3u);
    editor.cancel();
}

TEST(NodeUsers, LimitsRefusalsAndTheModel)
{
    NETTEST_IN_NAMESPACE();
    UserNode n;
    ASSERT_TRUE(n.start(users(16), QJsonObject{{"62", 5}}));
    NodeUserEditor editor(&n.watcher);
    QSignalSpy started(&editor, &NodeUserEditor::editStarted);
    EXPECT_EQ(editor.beginAddUser(), 1);
    EXPECT_EQ(editor.mode(), 0);
    EXPECT_TRUE(started.isEmpty());

    // A refused request leaves the editor idle and reports the failure; a refused deletion is
    // not shown as done.
    editor.beginEditGuest();
    EXPECT_FALSE(editor.commit());
    EXPECT_EQ(editor.mode(), 0);
    EXPECT_EQ(editor.deleteUser(QStringLiteral("user03")), 5);

    NodeUserDatabaseModel model(&n.watcher);
    ASSERT_EQ(model.rowCount(), 16);
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("boss"));
    const QVariant groups = model.data(model.index(0), NodeUserDatabaseModel::GroupsRole);
    EXPECT_EQ(groups.userType(), QMetaType::type("SecurityGroups"));
    EXPECT_EQ(groups.value<SecurityGroupBits>(), 7u);
    EXPECT_EQ(model.data(model.index(2), 257).value<SecurityGroupBits>(), 3u);
    EXPECT_FALSE(model.data(model.index(16), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.index(0), 258).isValid());

    // The list follows the node's reports.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    n.fake.command(userNode(QJsonArray{QJsonValue(QJsonArray{"solo", 4})}));
    n.fake.command({{"cmd", "push_config"}, {"serial", "U1"}});
    ASSERT_TRUE(NetTest::waitUntil([&] { return model.rowCount() == 1; }));
    EXPECT_GE(reset.count(), 1);

    // The first account is always an administrator; the only account may be deleted.
    n.fake.command(userNode(QJsonArray{}));
    n.fake.command({{"cmd", "push_config"}, {"serial", "U1"}});
    ASSERT_TRUE(NetTest::waitUntil([&] { return n.watcher.userCount() == 0; }));
    EXPECT_EQ(editor.beginAddUser(), 0);
    EXPECT_EQ(editor.groups(), 0x7u);
    EXPECT_EQ(editor.editableGroups(), 0x3u);
    editor.setGroup(0x4, false);
    EXPECT_EQ(editor.groups(), 0x7u);
    editor.cancel();
}

TEST(NodeUsers, OwnAccountIsKeptWhileOthersExist)
{
    NETTEST_IN_NAMESPACE();
    UserNode n;
    ASSERT_TRUE(n.start(QJsonArray{QJsonArray{"boss", 4}, QJsonArray{"chief", 4}}));
    ASSERT_TRUE(n.controller.login(n.watcher.key(), QStringLiteral("boss"), QStringLiteral("secret1")));
    NodeUserEditor editor(&n.watcher);
    EXPECT_EQ(editor.deleteUser(QStringLiteral("boss")), 2);
    NetTest::spin(100);
    EXPECT_TRUE(n.sent(0).empty());

    // Alone, the only administrator (and the logged-in account) may be deleted.
    n.fake.command(userNode(QJsonArray{QJsonValue(QJsonArray{"boss", 4})}));
    n.fake.command({{"cmd", "push_config"}, {"serial", "U1"}});
    ASSERT_TRUE(NetTest::waitUntil([&] { return n.watcher.userCount() == 1; }));
    EXPECT_EQ(editor.deleteUser(QStringLiteral("boss")), 0);
    ASSERT_EQ(n.sent(0).size(), 1u);
    EXPECT_EQ(int(n.sent(0)[0][12]), 1);
}
