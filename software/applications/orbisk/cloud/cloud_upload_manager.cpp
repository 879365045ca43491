/*
 * Runs queued project uploads as a chain of asynchronous steps, with the running job in
 * m_currentJob and the others waiting in m_pendingJobs. uploadProject checks the target and
 * queues; startNextUpload asks for an upload slot; slotReceived starts the S3 transfer;
 * storedInCloud either finishes the job or asks the service to pass the file on. The later steps
 * rely on m_currentJob being set, so a job that ends emits its signal first and only then lets
 * startNextUpload replace it.
 */
#include "orbisk/cloud/cloud_upload_manager.h"

#include "orbisk/cloud/aws/s3_transfer_executor.h"
#include "orbisk/cloud/cloud_records.h"
#include "orbisk/cloud/cloud_sigv4_signer.h"

#include "hardware/controller_network/node_controller.h"

#include <QIODevice>

CloudUploadManager::CloudUploadManager(CloudConnection *connection, NodeController *nodeController, QObject *parent,
                                       std::unique_ptr<BackoffStrategy> backoff)
    : QObject(parent), m_connection(connection), m_nodeController(nodeController)
{
    m_transferExecutor = new TarnixS3::TransferExecutor(std::make_unique<CloudSigV4SignerFactory>(connection),
                                                        &m_networkAccessManager, this, std::move(backoff));
}

// The executor is also a QObject child, but children are deleted in the base destructor, after the
// member m_networkAccessManager is already gone, so it is deleted here by hand.
CloudUploadManager::~CloudUploadManager()
{
    // The S3 requests go before the network access manager that runs them.
    delete m_transferExecutor;
}

// True means queued, not uploaded: the outcome comes later through the signals. On false nothing
// is queued, no signal is emitted, and the reason goes to error, which may be null.
bool CloudUploadManager::uploadProject(const QString &fileName, const NodeKey &key,
                                       const QSharedPointer<QIODevice> &device, int storeOnly, QString *error)
{
    const NodeInfo info = m_nodeController->nodeInfo(key);
    if (info.cloud.deviceId.isNull()) {
        if (error)
            *error = tr("Controller is not present on Remote Site");
        return false;
    }
    // Permissions not fetched yet are held as all bits set and pass.
    if (!(info.cloud.cloudPermissions & Cloud::FileAdd)) {
        if (error)
            *error = tr("Insufficient permissions to upload project");
        return false;
    }
    auto job = std::make_unique<CloudUploadJob>();
    job->fileName = fileName;
    job->key = key;
    job->deviceId = info.cloud.deviceId;
    job->fileType = 0;
    job->device = device;
    job->storeOnly = storeOnly;
    m_pendingJobs.push_back(std::move(job));
    if (!m_currentJob)
        startNextUpload();
    return true;
}

void CloudUploadManager::startNextUpload()
{
    if (m_currentJob) {
        // The handle may be the one whose finished or failed signal led here, so it is deleted
        // from the event loop and not during its own signal.
        if (m_currentJob->uploadHandle)
            m_currentJob->uploadHandle->deleteLater();
        // Releasing its promises aborts what still runs for it.
        m_currentJob.reset();
    }
    if (m_pendingJobs.empty())
        return;
    m_currentJob = std::move(m_pendingJobs.front());
    m_pendingJobs.pop_front();
    CloudUploadJob &job = *m_currentJob;
    job.fileUploadsPromise = m_connection->createFileUploads(job.deviceId, {{job.fileName, job.fileType}});
    job.fileUploadsPromise->callback = [this](const std::vector<CloudConnection::FileUploadTarget> &targets,
                                              const QString &error) { slotReceived(targets, error); };
}

void CloudUploadManager::failCurrent()
{
    const NodeKey key = m_currentJob->key;
    // The job is still current during the signal, so an upload requested by a receiver joins the
    // queue and does not start alongside it.
    emit nodeUploadFailed(key, UPLOAD_FAILED);
    startNextUpload();
}

void CloudUploadManager::slotReceived(const std::vector<CloudConnection::FileUploadTarget> &targets,
                                      const QString &error)
{
    CloudUploadJob &job = *m_currentJob;
    // One file was asked for, so exactly one target must come back.
    if (!error.isEmpty() || targets.size() != 1 || !job.device) {
        failCurrent();
        return;
    }
    job.uploadHandle = m_transferExecutor->upload(
        {QString::fromLatin1(REGION), targets.front().bucket, targets.front().path}, job.device.data());
    // Copied for the progress lambda, which belongs to the handle's connection and must not reach
    // into a job that may be gone.
    const NodeKey key = job.key;
    connect(job.uploadHandle, &TarnixS3::UploadHandle::progress, this,
            [this, key](qint64 sent, qint64 total) { emit nodeUploadProgress(key, sent, total); });
    connect(job.uploadHandle, &TarnixS3::UploadHandle::finished, this, &CloudUploadManager::storedInCloud);
    connect(job.uploadHandle, &TarnixS3::UploadHandle::failed, this, &CloudUploadManager::failCurrent);
}

void CloudUploadManager::storedInCloud()
{
    CloudUploadJob &job = *m_currentJob;
    if (job.storeOnly) {
        const NodeKey key = job.key;
        emit nodeUploadSucceeded(key);
        startNextUpload();
        return;
    }
    job.transferPromise = m_connection->transferFileUploads(job.deviceId, {{job.fileName, job.fileType}});
    job.transferPromise->callback = [this](bool transferred, const QString &error) {
        const NodeKey key = m_currentJob->key;
        if (!error.isEmpty() || !transferred)
            emit nodeUploadFailed(key, UPLOAD_FAILED);
        else
            emit nodeUploadSucceeded(key);
        startNextUpload();
    };
}
