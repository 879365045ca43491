#pragma once

// Uploads a project to controllers of the remote site through the cloud
// service, one at a time in queue order: an upload slot from the service, the
// file into S3 there, then the service's transfer to the controller. Every
// queued upload ends with exactly one success or failure signal; deleting the
// manager stops everything silently. GUI thread only.

#include "orbisk/cloud/cloud_connection.h"

#include "lx_objects/value_records.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

class NodeController;
class QIODevice;

namespace TarnixS3 {
class TransferExecutor;
class UploadHandle;
} // namespace TarnixS3
class BackoffStrategy;

struct CloudUploadJob
{
    CloudConnection::PromisePtr<std::vector<CloudConnection::FileUploadTarget>> fileUploadsPromise;
    int storeOnly = 0;
    NodeKey key;
    QString deviceId;
    QString fileName;
    int fileType = 0;
    TarnixS3::UploadHandle *uploadHandle = nullptr;
    QSharedPointer<QIODevice> device;
    CloudConnection::PromisePtr<bool> transferPromise;
};

class CloudUploadManager : public QObject
{
    Q_OBJECT

public:
    // The node error result of a controller upload; every failure here.
    static constexpr int UPLOAD_FAILED = 3;
    static constexpr const char *REGION = "eu-west-2";

    // Both must outlive the manager. The backoff may be given for tests.
    CloudUploadManager(CloudConnection *connection, NodeController *nodeController, QObject *parent = nullptr,
                       std::unique_ptr<BackoffStrategy> backoff = nullptr);
    ~CloudUploadManager() override;

    bool uploadProject(const QString &fileName, const NodeKey &key, const QSharedPointer<QIODevice> &device,
                       int storeOnly, QString *error);

signals:
    void nodeUploadProgress(const NodeKey &key, qint64 progress, qint64 total);
    void nodeUploadSucceeded(const NodeKey &key);
    void nodeUploadFailed(const NodeKey &key, int result);

private:
    void startNextUpload();
    void slotReceived(const std::vector<CloudConnection::FileUploadTarget> &targets, const QString &error);
    void storedInCloud();
    void failCurrent();

    std::unique_ptr<CloudUploadJob> m_currentJob;
    std::deque<std::unique_ptr<CloudUploadJob>> m_pendingJobs;
    QNetworkAccessManager m_networkAccessManager;
    TarnixS3::TransferExecutor *m_transferExecutor = nullptr;
    CloudConnection *m_connection;
    NodeController *m_nodeController;
};
