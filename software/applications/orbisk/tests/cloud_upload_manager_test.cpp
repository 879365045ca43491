#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/cloud/cloud_records.h"
#include "orbisk/cloud/cloud_upload_manager.h"

#include "hardware/controller_network/node_controller.h"

#include "cloud_test_support.h"
#include "cloud_upload_test_support.h"
#include "s3_test_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QSharedPointer>

#include <gtest/gtest.h>

using namespace CloudTest;
using namespace CloudUploadTest;

namespace {

// The service's own signature answer unless one is given.
QJsonObject managerRoutes(const QJsonObject &signAnswer = {})
{
    QJsonObject routes{
        {"POST /logical_devices/dev-one/file_uploads",
         serviceRoute(R"({"data":{"attributes":{"files":[{"bucket":"uploads","path":"sites/site-1/dev-one/show.tpc"}]}}})")},
        {"POST /logical_devices/dev-one/file_uploads/transfer", serviceRoute("{}")},
        {"POST /logical_devices/dev-zero/file_uploads", serviceRoute(R"({"data":{"attributes":{"files":[]}}})")},
        {"POST /logical_devices/dev-two/file_uploads",
         serviceRoute(R"({"data":{"attributes":{"files":[{"bucket":"uploads","path":"a"},{"bucket":"uploads","path":"b"}]}}})")},
        {"POST /logical_devices/dev-nak/file_uploads",
         serviceRoute(R"({"data":{"attributes":{"files":[{"bucket":"uploads","path":"sites/site-1/dev-nak/show.tpc"}]}}})")},
        {"POST /logical_devices/dev-nak/file_uploads/transfer", serviceRoute(R"({"errors":[{"detail":"offline"}]})", 409)},
    };
    if (!signAnswer.isEmpty())
        routes.insert("GET /file_uploads/sign", signAnswer);
    return routes;
}

} // namespace

TEST(CloudUploadManager, QueuedUploadsReachTheBucketOneAfterAnotherAndAreTransferred)
{
    if (!enterNamespace({S3Test::bucketHost()}))
        return;
    S3Test::S3Peers peers(managerRoutes());
    ASSERT_TRUE(peers.ok()) << peers.errors().toStdString();
    CloudConnection connection;
    ASSERT_TRUE(logInToService(connection));
    NodeController nodes;
    const NodeKey one{8, "S100"}, unfetched{8, "S150"}, zero{8, "S200"}, two{8, "S300"}, nak{8, "S400"};
    addController(nodes, one, "dev-one", 3);
    addController(nodes, unfetched, "dev-one", -1);
    addController(nodes, zero, "dev-zero", 1);
    addController(nodes, two, "dev-two", 1);
    addController(nodes, nak, "dev-nak", 3);
    ASSERT_EQ(nodes.nodeInfo(unfetched).cloud.cloudPermissions, -1);

    auto manager = std::make_unique<CloudUploadManager>(&connection, &nodes, nullptr, std::make_unique<S3Test::QuickBackoff>());
    ManagerEvents events(*manager);
    const QString big = peers.writeContent(QStringLiteral("big.tpc"), 7 * 1048576);
    const QString small = peers.writeContent(QStringLiteral("small.tpc"), 4000);
    QString error;
    EXPECT_TRUE(manager->uploadProject("show.tpc", one, openProjectFile(big), 0, &error));
    EXPECT_TRUE(manager->uploadProject("show.tpc", unfetched, openProjectFile(small), 1, &error)) << "unfetched rights pass";
    EXPECT_TRUE(manager->uploadProject("show.tpc", zero, openProjectFile(small), 0, &error));
    EXPECT_TRUE(manager->uploadProject("show.tpc", two, openProjectFile(small), 0, &error));
    EXPECT_TRUE(manager->uploadProject("show.tpc", nak, openProjectFile(small), 0, &error));
    ASSERT_TRUE(waitFor([&] { return events.lines.size() >= 5; }, 60000)) << events.lines.join('\n').toStdString();
    settle(300);
    EXPECT_EQ(events.lines, (QStringList{"ok S100", "ok S150", "failed S200 3", "failed S300 3", "failed S400 3"}));
    EXPECT_EQ(events.lastProgress, 4000);
    EXPECT_EQ(events.lastTotal, 4000);

    // One job at a time: each slot request after the previous job's end.
    const QStringList service = serviceRequests(peers.front());
    const QStringList expected{"POST /logical_devices/dev-one/file_uploads", "POST /logical_devices/dev-one/file_uploads/transfer",
                               "POST /logical_devices/dev-one/file_uploads", "POST /logical_devices/dev-zero/file_uploads",
                               "POST /logical_devices/dev-two/file_uploads", "POST /logical_devices/dev-nak/file_uploads",
                               "POST /logical_devices/dev-nak/file_uploads/transfer"};
    EXPECT_EQ(service, expected);
    EXPECT_TRUE(peers.storedEquals(QStringLiteral("sites/site-1/dev-one/show.tpc"), small)) << "the store-only upload came last";
    EXPECT_TRUE(peers.storedEquals(QStringLiteral("sites/site-1/dev-nak/show.tpc"), small))
        << "a refused transfer leaves the file stored";
    EXPECT_EQ(peers.log().filter(" refused").size(), 0);
    EXPECT_GT(peers.front().log().filter("/file_uploads/sign").size(), 3) << "every request signed by the service";

    // Deleting the manager in mid-upload stops everything silently.
    const qint64 before = peers.log().size();
    EXPECT_TRUE(manager->uploadProject("show.tpc", one, openProjectFile(big), 0, &error));
    ASSERT_TRUE(waitFor([&] { return peers.log().size() > before; }, 30000));
    manager.reset();
    settle(500);
    EXPECT_EQ(events.lines.size(), 5);
}

TEST(CloudUploadManager, RefusalsAndARefusedSignatureEndTheUpload)
{
    if (!enterNamespace({S3Test::bucketHost()}))
        return;
    // A signature that would carry a header of the service's choosing into
    // the S3 request is no signature.
    const struct
    {
        const char *name;
        QJsonObject signAnswer;
    } refusals[] = {
        {"refused", serviceRoute(R"({"errors":[{"detail":"not allowed"}]})", 403)},
        {"line-break", serviceRoute(R"({"data":{"type":"signatures","attributes":{"accessKeyId":"S3RVER",
            "signature":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\r\nx-amz-meta-extra: yes"}}})")},
        {"line-break-in-key", serviceRoute(R"({"data":{"type":"signatures","attributes":{"accessKeyId":"S3RVER\n",
            "signature":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"}}})")},
    };
    for (const auto &refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        S3Test::S3Peers peers(managerRoutes(refusal.signAnswer));
        ASSERT_TRUE(peers.ok()) << peers.errors().toStdString();
        CloudConnection connection;
        ASSERT_TRUE(logInToService(connection));
        NodeController nodes;
        const NodeKey one{8, "S100"}, transferOnly{8, "S500"}, absent{8, "S999"};
        addController(nodes, one, "dev-one", 3);
        addController(nodes, transferOnly, "dev-one", 2);
        CloudUploadManager manager(&connection, &nodes, nullptr, std::make_unique<S3Test::QuickBackoff>());
        ManagerEvents events(manager);
        const QString small = peers.writeContent(QStringLiteral("small.tpc"), 4000);

        QString error;
        EXPECT_FALSE(manager.uploadProject("show.tpc", absent, openProjectFile(small), 0, &error));
        EXPECT_EQ(error, QStringLiteral("Controller is not present on Remote Site"));
        EXPECT_FALSE(manager.uploadProject("show.tpc", transferOnly, openProjectFile(small), 0, &error));
        EXPECT_EQ(error, QStringLiteral("Insufficient permissions to upload project"));
        EXPECT_TRUE(manager.uploadProject("show.tpc", one, openProjectFile(small), 0, &error));
        EXPECT_TRUE(manager.uploadProject("show.tpc", one, QSharedPointer<QIODevice>(), 0, &error));
        ASSERT_TRUE(waitFor([&] { return events.lines.size() >= 2; }, 30000));
        settle(300);
        EXPECT_EQ(events.lines, (QStringList{"failed S100 3", "failed S100 3"}));
        EXPECT_TRUE(peers.log().isEmpty()) << "no S3 request without a signature: " << peers.log().join('\n').toStdString();
        EXPECT_EQ(peers.front().log().filter("/file_uploads/transfer").size(), 0);
    }
}
