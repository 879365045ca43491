// A project joined to a remote site in the running program: the site's
// controllers appear while the login lasts, the edit undoes and redoes, and
// what is saved and set afterwards holds neither the password nor the token.
#include "cloud_test_support.h"
#include "shell_test_support.h"
#include "app_test_support.h"
#include "unanswered_modals.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_device_discovery.h"
#include "orbisk/cloud/cloud_records.h"
#include "orbisk/commands/project_settings_commands.h"
#include "orbisk/shell/lumek_app.h"

#include "hardware/controller_network/node_controller.h"

#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QJsonObject siteRoutes()
{
    const auto route = [](const char *body) {
        return QJsonObject{{"status", 200}, {"body", QJsonDocument::fromJson(body).object()}};
    };
    return {
        {"GET /projects/site-1/logical_devices", route(R"({"data":[
            {"id":"dev-1","attributes":{"name":"Lobby","model":"YIG 5","serialNumber":"S100","online":true}}]})")},
        {"GET /logical_devices/dev-1", route(R"({"data":{"attributes":{"reported":{"sw":{"fw":"1.0.1"}}}}})")},
        {"GET /permissions/get_resource?userId=user-7&resourceType=logical_device&resourceId=dev-1",
         route(R"({"data":{"attributes":{"permissions":[{"name":"logical_device:file:add"}]}}})")},
        // A listing that renews the session's token.
        {"GET /users/user-7/projects",
         route(R"({"data":[{"id":"site-1","attributes":{"name":"Harbour"}}],"meta":{"token":"renewed-token"}})")},
    };
}

// Logs in to the stub and picks the site.
std::shared_ptr<CloudConnection> loggedIn(const CloudTest::CloudFront &front)
{
    auto connection = std::make_shared<CloudConnection>();
    connection->setOriginDomain(CloudTest::PORTAL);
    // The test certificate names the loopback address: no name lookup here.
    connection->setApiHost(QStringLiteral("127.0.0.1"));
    bool done = false;
    auto login = connection->login(QStringLiteral("plain@example.test"), QStringLiteral("correct horse"));
    login->callback = [&](Cloud::LoginState, const QString &) { done = true; };
    EXPECT_TRUE(CloudTest::waitFor([&] { return done; })) << front.log().join('\n').toStdString();
    EXPECT_TRUE(connection->isConnected());
    connection->setSite(QStringLiteral("site-1"), QStringLiteral("Harbour"));
    return connection;
}

// Files under the folder whose bytes hold the text, as paths.
QStringList filesHolding(const QString &folder, const QByteArray &text)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.size() < 64 * 1048576 && file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            out << file.fileName();
    }
    return out;
}

class RemoteSiteProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(front.ok()) << front.errors().toStdString();
        ASSERT_TRUE(app.newProject());
    }
    void TearDown() override { ShellTest::closeProjectUnsaved(); }

    ShellTest::UnansweredModals unanswered;
    LumekApp &app = ShellTest::app();
    LumekAppEngine *engine = app.engine();
    LumekCloudFacade *facade = engine->cloudFacade();
    NodeController *nodes = engine->nodeController();
    const NodeKey lobby{8, QStringLiteral("S100")};
    CloudTest::CloudFront front{siteRoutes()};
};

} // namespace

TEST_F(RemoteSiteProject, TheSiteOutlivesTheLoginButNoSecretIsKept)
{
    EXPECT_EQ(facade->state(), LumekCloudFacade::NotConfigured);

    const std::shared_ptr<CloudConnection> connection = loggedIn(front);
    ASSERT_TRUE(connection->isConnected());

    const auto lobbyOnSite = [&] { return !nodes->nodeInfo(lobby).cloud.deviceId.isNull(); };
    ASSERT_TRUE(engine->undoManager()->push(std::make_unique<SetCloudConnectionCommand>(connection, engine)));
    EXPECT_EQ(facade->state(), LumekCloudFacade::ConnectedToSite);
    EXPECT_EQ(facade->siteName(QStringLiteral("site-1")), QStringLiteral("Harbour"));
    EXPECT_TRUE(CloudTest::waitFor(lobbyOnSite)) << front.log().join('\n').toStdString();
    EXPECT_EQ(nodes->nodeInfo(lobby).cloud.deviceName, QStringLiteral("Lobby"));

    engine->undoManager()->projectStack()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(facade->state(), LumekCloudFacade::NotConfigured);
    EXPECT_FALSE(lobbyOnSite()) << "the site's controllers go with it";
    engine->undoManager()->projectStack()->redo();
    QCoreApplication::processEvents();
    EXPECT_EQ(facade->state(), LumekCloudFacade::ConnectedToSite);
    EXPECT_TRUE(CloudTest::waitFor(lobbyOnSite));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("site.kmproj"));
    {
        AppTestSupport::ModalScript script;
        script.pick(path);
        EXPECT_TRUE(app.saveProject());
        EXPECT_TRUE(script.finished());
    }
    ASSERT_TRUE(app.closeProject());
    QCoreApplication::processEvents();
    EXPECT_EQ(facade->state(), LumekCloudFacade::NotConfigured);
    EXPECT_FALSE(lobbyOnSite());

    // Opened again, the project knows its site but nobody is logged in.
    ASSERT_TRUE(app.openProjectFile(path));
    EXPECT_EQ(facade->state(), LumekCloudFacade::NotAuthenticated);
    ASSERT_NE(facade->connection(), nullptr);
    EXPECT_EQ(facade->connection()->siteId(), QStringLiteral("site-1"));
    EXPECT_FALSE(facade->connection()->hasToken());
    const auto properties = Archive::getLatestObject<ProjectProperties>(ProjectProperties::OBJECT_ID, Archive::currentDatabaseId());
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->cloudSiteName, QStringLiteral("Harbour"));
    ShellTest::closeProjectUnsaved();

    for (const QByteArray &secret : {QByteArray("session-token"), QByteArray("correct horse")}) {
        EXPECT_EQ(filesHolding(folder.path(), secret), QStringList()) << secret.constData();
        EXPECT_EQ(filesHolding(ShellTest::root(), secret), QStringList()) << secret.constData();
    }
}

TEST_F(RemoteSiteProject, ARenewedLoginKeepsTheSitesControllersPolledWithIt)
{
    const std::shared_ptr<CloudConnection> first = loggedIn(front);
    ASSERT_TRUE(engine->undoManager()->push(std::make_unique<SetCloudConnectionCommand>(first, engine)));
    ASSERT_TRUE(CloudTest::waitFor([&] { return !nodes->nodeInfo(lobby).cloud.deviceId.isNull(); }));
    const CloudDeviceDiscovery *discovery = facade->deviceDiscovery();

    // The same login on the same site, with the token the service renewed.
    const std::shared_ptr<CloudConnection> renewed(first->clone());
    bool listed = false;
    auto sites = renewed->fetchSites();
    sites->callback = [&](const std::vector<Cloud::Site> &, const QString &) { listed = true; };
    ASSERT_TRUE(CloudTest::waitFor([&] { return listed; }));
    ASSERT_NE(*renewed, *first);
    ASSERT_TRUE(engine->undoManager()->push(std::make_unique<SetCloudConnectionCommand>(renewed, engine)));
    EXPECT_EQ(facade->state(), LumekCloudFacade::ConnectedToSite);
    EXPECT_EQ(facade->deviceDiscovery(), discovery) << "same site, same login: the discovery goes on";
    EXPECT_FALSE(nodes->nodeInfo(lobby).cloud.deviceId.isNull());

    // A controller asks for a poll: the listing goes out with the new token.
    const auto renewedListings = [&] {
        return front.log().filter(QRegularExpression("/projects/site-1/logical_devices\\|.*\\|Bearer renewed-token\\|")).size();
    };
    const int before = renewedListings();
    emit nodes->requestCloudPoll();
    EXPECT_TRUE(CloudTest::waitFor([&] { return renewedListings() > before; }, 5000)) << front.log().join('\n').toStdString();
    EXPECT_FALSE(nodes->nodeInfo(lobby).cloud.deviceId.isNull());
}
