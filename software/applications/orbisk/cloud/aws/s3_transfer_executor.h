#pragma once

// Stores a device's content as one S3 object: in one PutObject up to 5 MiB,
// above that as a multipart upload of 5 MiB parts with at most six in flight,
// read from the device only as each part starts. Each upload handle reports
// progress and ends with exactly one finished or failed. GUI thread only.

#include "orbisk/cloud/aws/s3_request_executor.h"

#include <QBuffer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;
class QNetworkAccessManager;

namespace TarnixS3 {

constexpr int64_t PART_SIZE = 5242880;
constexpr int64_t MAX_PARTS_IN_FLIGHT = 6;

class UploadHandle : public QObject
{
    Q_OBJECT

public:
    ~UploadHandle() override;
    virtual void restart() = 0;
    virtual void cancel() = 0;

signals:
    void progress(qint64 bytesTransferred, qint64 totalBytes);
    void finished();
    void failed();

protected:
    UploadHandle(const PutObjectRequest &location, QIODevice *device, RequestExecutor *requestExecutor,
                 QObject *parent);

    QString m_region;
    QString m_bucket;
    QString m_key;
    QIODevice *m_device;
    RequestExecutor *m_requestExecutor;
};

class SinglePartUploadHandle : public UploadHandle
{
    Q_OBJECT

public:
    SinglePartUploadHandle(const PutObjectRequest &location, QIODevice *device, RequestExecutor *requestExecutor,
                           QObject *parent);
    ~SinglePartUploadHandle() override;
    void restart() override;
    void cancel() override;

private:
    QPointer<PutObjectReply> m_putReply;
    QBuffer m_body;
};

class MultipartUploadHandle : public UploadHandle
{
    Q_OBJECT

public:
    struct Part
    {
        int64_t bytesSent = 0;
        int64_t size = 0;
        QString etag;
        QBuffer buffer;
        QPointer<UploadPartReply> reply;
    };

    MultipartUploadHandle(const PutObjectRequest &location, QIODevice *device, RequestExecutor *requestExecutor,
                          QObject *parent);
    ~MultipartUploadHandle() override;
    void restart() override;
    void cancel() override;

    // Part numbers whose upload runs, in start order.
    const std::vector<int64_t> &inFlight() const { return m_inFlight; }
    int64_t partCount() const { return int64_t(m_parts.size()); }

private:
    void initiated();
    void cutParts();
    void startPart();
    void partUnreadable();
    void partProgress(int64_t partNumber, int64_t bytesSent);
    void partFinished(int64_t partNumber);
    void partFailed(int64_t partNumber);
    void complete();
    void abort();
    void report(bool succeeded);
    void endPart(int64_t partNumber);

    QPointer<InitiateMultipartUploadReply> m_initiateReply;
    int64_t m_completedParts = 0;
    std::vector<std::unique_ptr<Part>> m_parts;
    std::vector<int64_t> m_inFlight;
    int64_t m_nextPart = 1;
    int64_t m_bytesTransferred = 0;
    int64_t m_totalBytes = 0;
    QPointer<CompleteMultipartUploadReply> m_completeReply;
    QPointer<AbortMultipartUploadReply> m_abortReply;
    bool m_aborting = false;
    bool m_done = false;
    QString m_uploadId;
};

class TransferExecutor : public QObject
{
    Q_OBJECT

public:
    // The backoff may be given for tests; by default the S3 one.
    TransferExecutor(std::unique_ptr<TarnixAws::SigV4SignerFactory> factory,
                     QNetworkAccessManager *networkAccessManager, QObject *parent = nullptr,
                     std::unique_ptr<BackoffStrategy> backoff = nullptr);
    ~TransferExecutor() override;

    // The device is open for reading and lives until the handle has reported.
    UploadHandle *upload(const PutObjectRequest &location, QIODevice *device);
    RequestExecutor *requestExecutor() const { return m_requestExecutor; }

private:
    RequestExecutor *m_requestExecutor;
};

} // namespace TarnixS3
