#pragma once

// What the cloud upload tests share: controllers entered as the device
// discovery enters them, the manager's signals as lines, the service's
// upload requests and the project file as the uploads read it.

#include "orbisk/cloud/cloud_upload_manager.h"

#include "hardware/controller_network/node_controller.h"

#include "cloud_test_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QSharedPointer>
#include <QStringList>

#include <gtest/gtest.h>

namespace CloudUploadTest {

inline QJsonObject serviceRoute(const char *body, int status = 200)
{
    return {{"status", status}, {"body", QJsonDocument::fromJson(body).object()}};
}

// Permissions below 0 are left as not fetched yet.
inline void addController(NodeController &nodes, const NodeKey &key, const QString &deviceId, int permissions)
{
    CloudNodeInfo cloud;
    cloud.siteId = QStringLiteral("site-1");
    cloud.deviceId = deviceId;
    nodes.addCloudNode(key, 0, SoftwareVersion(1, 0, 1), 512, cloud);
    if (permissions >= 0)
        nodes.setCloudNodePermissions(key, permissions);
}

// The manager's signals as lines, in order.
struct ManagerEvents
{
    explicit ManagerEvents(CloudUploadManager &manager)
    {
        QObject::connect(&manager, &CloudUploadManager::nodeUploadSucceeded,
                         [this](const NodeKey &key) { lines << "ok " + key.serial; });
        QObject::connect(&manager, &CloudUploadManager::nodeUploadFailed, [this](const NodeKey &key, int result) {
            lines << QStringLiteral("failed %1 %2").arg(key.serial).arg(result);
        });
        QObject::connect(&manager, &CloudUploadManager::nodeUploadProgress,
                         [this](const NodeKey &, qint64 sent, qint64 total) {
                             lastProgress = sent;
                             lastTotal = total;
                         });
    }
    QStringList lines;
    qint64 lastProgress = -1;
    qint64 lastTotal = -1;
};

// The slot and transfer requests that reached the service, in order.
inline QStringList serviceRequests(const CloudTest::CloudFront &front)
{
    QStringList out;
    for (const QString &line : front.log()) {
        const QString uri = line.section('|', 2, 2);
        if (uri.startsWith(QLatin1String("/logical_devices/")))
            out << line.section('|', 1, 1) + QLatin1Char(' ') + uri;
    }
    return out;
}

inline QSharedPointer<QIODevice> openProjectFile(const QString &path)
{
    auto file = QSharedPointer<QFile>::create(path);
    EXPECT_TRUE(file->open(QIODevice::ReadOnly));
    return file;
}

} // namespace CloudUploadTest
