// A project sent to a remote site's controller while the storage or the
// service misbehave part of the way through: the controller is told to take
// the file only once all of it arrived, every upload ends with one result, and
// the project file is left as it was.
#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_upload_manager.h"

#include "cloud_test_support.h"
#include "cloud_upload_test_support.h"
#include "s3_test_support.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace CloudTest;
using namespace CloudUploadTest;

namespace {

QJsonObject s3Error(const char *method, const char *query, int times, int status, const char *code)
{
    return {{"method", method}, {"query", query}, {"times", times}, {"status", status}, {"code", code}};
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// One slot per controller, each under its own key, and a transfer that works.
QJsonObject slotRoutes(const QStringList &devices)
{
    QJsonObject routes;
    for (const QString &device : devices) {
        const QString slot =
            QStringLiteral(R"({"data":{"attributes":{"files":[{"bucket":"uploads","path":"sites/site-1/%1/show.tpc"}]}}})")
                .arg(device);
        routes.insert(QStringLiteral("POST /logical_devices/%1/file_uploads").arg(device),
                      serviceRoute(slot.toUtf8().constData()));
        routes.insert(QStringLiteral("POST /logical_devices/%1/file_uploads/transfer").arg(device), serviceRoute("{}"));
    }
    return routes;
}

QString storedKey(const QString &device)
{
    return QStringLiteral("sites/site-1/%1/show.tpc").arg(device);
}

} // namespace

TEST(CloudUploadFaults, OnlyAWholeStoredProjectIsTransferred)
{
    if (!enterNamespace({S3Test::bucketHost()}))
        return;
    struct Scenario
    {
        const char *device;
        qint64 size;
        QJsonArray script;
        bool succeeds;
        // Peer log lines that must be seen this often.
        const char *counted;
        int count;
    };
    const qint64 MiB = 1048576;
    const std::vector<Scenario> scenarios = {
        {"part-slowed-once", 12 * MiB, {s3Error("PUT", "partNumber=2&", 1, 503, "SlowDown")}, true,
         "partNumber=2&.*scripted 503", 1},
        {"part-refused", 12 * MiB, {s3Error("PUT", "partNumber=2&", 1, 403, "AccessDenied")}, false, " abort$", 1},
        {"part-retries-spent", 12 * MiB, {s3Error("PUT", "partNumber=2&", 11, 503, "SlowDown")}, false,
         "partNumber=2&.*scripted 503", 11},
        {"complete-refused", 12 * MiB, {s3Error("POST", "?uploadId=", 1, 400, "InvalidPart")}, false,
         "^POST .*\\?uploadId=", 1},
        {"single-slowed-twice", 4000, {s3Error("PUT", "", 2, 503, "SlowDown")}, true, "scripted 503", 2},
        {"single-retries-spent", 4000, {s3Error("PUT", "", 11, 503, "SlowDown")}, false, "scripted 503", 11},
        {"single-redirected", 4000, {s3Error("PUT", "", 1, 301, "PermanentRedirect")}, false, "scripted 301", 1},
    };
    QStringList devices;
    for (const Scenario &scenario : scenarios)
        devices << QLatin1String(scenario.device);
    S3Test::S3Peers peers(slotRoutes(devices));
    ASSERT_TRUE(peers.ok()) << peers.errors().toStdString();
    CloudConnection connection;
    ASSERT_TRUE(logInToService(connection));
    NodeController nodes;
    CloudUploadManager manager(&connection, &nodes, nullptr, std::make_unique<S3Test::QuickBackoff>());
    ManagerEvents events(manager);

    for (const Scenario &scenario : scenarios) {
        SCOPED_TRACE(scenario.device);
        const QString device = QLatin1String(scenario.device);
        const NodeKey key{8, QStringLiteral("S-") + device};
        addController(nodes, key, device, 3);
        const QString project = peers.writeContent(device + QStringLiteral(".tpc"), scenario.size);
        const QByteArray before = fileHash(project);
        peers.clearLog();
        peers.script(scenario.script);
        const int servedBefore = serviceRequests(peers.front()).size();
        events.lines.clear();
        events.lastProgress = events.lastTotal = -1;

        QString error;
        ASSERT_TRUE(manager.uploadProject(QStringLiteral("show.tpc"), key, openProjectFile(project), 0, &error))
            << error.toStdString();
        ASSERT_TRUE(waitFor([&] { return !events.lines.isEmpty(); }, 60000));
        settle(300);
        const std::string log = peers.log().join('\n').toStdString();
        const QString result = scenario.succeeds ? QStringLiteral("ok ") + key.serial
                                                 : QStringLiteral("failed %1 3").arg(key.serial);
        EXPECT_EQ(events.lines, QStringList{result}) << log;

        const QStringList served = serviceRequests(peers.front()).mid(servedBefore);
        const QString transfer = QStringLiteral("POST /logical_devices/%1/file_uploads/transfer").arg(device);
        EXPECT_EQ(served.contains(transfer), scenario.succeeds) << served.join('\n').toStdString();
        EXPECT_EQ(peers.stored(storedKey(device)).isNull(), !scenario.succeeds) << log;
        if (scenario.succeeds) {
            EXPECT_TRUE(peers.storedEquals(storedKey(device), project));
            EXPECT_EQ(events.lastProgress, scenario.size);
            EXPECT_EQ(events.lastTotal, scenario.size);
        }
        EXPECT_EQ(peers.log().filter(QRegularExpression(QLatin1String(scenario.counted))).size(), scenario.count)
            << log;
        EXPECT_EQ(fileHash(project), before) << "the project file is only read";
    }
}

TEST(CloudUploadFaults, ASessionEndingMidUploadFailsItAndTransfersNothing)
{
    if (!enterNamespace({S3Test::bucketHost()}))
        return;
    // The service signs the initiate and the first part, then the session
    // has expired; or the user logs out once the signing has begun.
    for (const bool logOut : {false, true}) {
        QJsonObject routes = slotRoutes({QStringLiteral("dev-one")});
        if (!logOut) {
            QJsonObject expired = serviceRoute(R"({"errors":[{"detail":"Session expired"}]})", 401);
            expired.insert("after", 2);
            routes.insert("GET /file_uploads/sign", expired);
        }
        S3Test::S3Peers peers(routes);
        ASSERT_TRUE(peers.ok()) << peers.errors().toStdString();
        CloudConnection connection;
        ASSERT_TRUE(logInToService(connection));
        NodeController nodes;
        const NodeKey key{8, "S100"};
        addController(nodes, key, "dev-one", 3);
        CloudUploadManager manager(&connection, &nodes, nullptr, std::make_unique<S3Test::QuickBackoff>());
        ManagerEvents events(manager);

        const QString project = peers.writeContent(QStringLiteral("show.tpc"), 12 * 1048576);
        const QByteArray before = fileHash(project);
        QString error;
        ASSERT_TRUE(manager.uploadProject(QStringLiteral("show.tpc"), key, openProjectFile(project), 0, &error));
        if (logOut) {
            ASSERT_TRUE(waitFor([&] { return !peers.front().log().filter("/file_uploads/sign").isEmpty(); }));
            connection.logout();
        }
        ASSERT_TRUE(waitFor([&] { return !events.lines.isEmpty(); }, 60000));
        settle(500);
        const std::string log = peers.log().join('\n').toStdString();
        EXPECT_EQ(events.lines, QStringList{"failed S100 3"}) << log;
        if (!logOut) {
            EXPECT_EQ(peers.front().log().filter("/file_uploads/sign").size(), 5)
                << "initiate, three parts and the abort each asked once";
            EXPECT_EQ(peers.log().filter(QRegularExpression("^PUT .*partNumber=")).size(), 1)
                << "one part got its signature";
        } else {
            EXPECT_FALSE(connection.hasToken()) << "an answer signed before the logout brought the login back";
        }
        EXPECT_EQ(peers.log().filter(QRegularExpression("^POST .*\\?uploadId=")).size(), 0) << "never completed";
        EXPECT_TRUE(peers.stored(storedKey(QStringLiteral("dev-one"))).isNull());
        EXPECT_EQ(serviceRequests(peers.front()), QStringList{"POST /logical_devices/dev-one/file_uploads"});
        EXPECT_EQ(fileHash(project), before);
    }
}
