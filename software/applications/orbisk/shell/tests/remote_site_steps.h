#pragma once

// A project signed in to the service stub's "site-1" ("Harbour"), for the
// remote-site wizards: the login behind the TLS front, the connection made
// the project's as its one undo step, and the answers of a site that holds
// no devices yet.

#include "cloud_test_support.h"
#include "cloud_upload_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_cloud_facade.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/commands/project_settings_commands.h"

#include "hardware/controller_network/net_message.h"

#include "network_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <gtest/gtest.h>

#include <memory>

namespace RemoteSiteSteps {

// The connection data the service gives a new device, and the key text the
// controller should receive for it.
inline const char *const DeviceData =
    R"({"meta":{"deviceToken":"tok","cognitoUsername":"dev-user","cognitoPassword":"pw","userPoolId":"pool-1"}})";
inline const char *const DeviceKey = "tok.dev-user.pw.pool-1";

// A site without devices; the connection data is `answer` when given.
inline QJsonObject siteRoutes(const QJsonObject &answer = {})
{
    return QJsonObject{
        {"GET /projects/site-1/logical_devices", CloudUploadTest::serviceRoute(R"({"data":[]})")},
        {"POST /logical_devices/connection_data",
         answer.isEmpty() ? CloudUploadTest::serviceRoute(DeviceData) : answer},
    };
}

// The service's answers that put a controller of that serial on "site-1"
// as "dev-c", with the right to add files.
inline QJsonObject controllerOnSite(const QByteArray &serial)
{
    const QString listing =
        QStringLiteral(
            R"({"data":[{"id":"dev-c","attributes":{"name":"Rack","model":"WOB","serialNumber":"%1","online":true}}]})")
            .arg(QString::fromLatin1(serial));
    return QJsonObject{
        {"GET /projects/site-1/logical_devices",
         QJsonObject{{"status", 200}, {"body", QJsonDocument::fromJson(listing.toUtf8()).object()}}},
        {"GET /logical_devices/dev-c",
         CloudUploadTest::serviceRoute(R"({"data":{"attributes":{"reported":{"sw":{"fw":"1.0.1"}}}}})")},
        {"GET /permissions/get_resource?userId=user-7&resourceType=logical_device&resourceId=dev-c",
         CloudUploadTest::serviceRoute(
             R"({"data":{"attributes":{"permissions":[{"name":"logical_device:file:add"}]}}})")},
    };
}

// Logged in to the stub, on "site-1".
inline std::shared_ptr<CloudConnection> loggedIn(const CloudTest::CloudFront &front)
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

inline void joinSite(LumekAppEngine *engine, const CloudTest::CloudFront &front)
{
    const std::shared_ptr<CloudConnection> connection = loggedIn(front);
    ASSERT_TRUE(connection->isConnected());
    ASSERT_TRUE(engine->undoManager()->push(std::make_unique<SetCloudConnectionCommand>(connection, engine)));
    ASSERT_TRUE(CloudTest::waitFor(
        [&] { return engine->cloudFacade()->state() == LumekCloudFacade::ConnectedToSite; }))
        << "state " << engine->cloudFacade()->state() << "\n" << front.log().join('\n').toStdString();
}

// The texts the fake was sent as device keys, from event `from` on.
inline QList<QByteArray> provisioned(const NetTest::FakeNode &fake, size_t from = 0)
{
    QList<QByteArray> texts;
    const std::vector<QJsonObject> &events = fake.events();
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].value("event") == QLatin1String("tcp") &&
            events[i].value("type").toInt() == NetMessage::PROVISION)
            texts << QByteArray::fromHex(events[i].value("hex").toString().toLatin1()).mid(16);
    return texts;
}

} // namespace RemoteSiteSteps
