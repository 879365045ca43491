#pragma once

// The S3 client: the five requests an upload needs, each returning at once a
// reply object that reports by signals, signed with AWS Signature V4 for
// "s3" in "eu-west-2" and retried on S3's throttling and clock-skew errors.
// GUI thread only.

#include "orbisk/cloud/aws/http_request_executor.h"

#include <QBuffer>
#include <QByteArray>
#include <QDateTime>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

namespace TarnixAws {
class SigV4Signer;
class SigV4SignerFactory;
} // namespace TarnixAws

namespace TarnixS3 {

constexpr const char *REGION = "eu-west-2";
constexpr const char *SERVICE = "s3";
constexpr int64_t BASE_DELAY_MS = 50;
constexpr int MAX_RETRIES = 10;

struct PutObjectRequest
{
    QString region;
    QString bucket;
    QString key;
};
struct InitiateMultipartUploadRequest
{
    QString region;
    QString bucket;
    QString key;
};
struct AbortMultipartUploadRequest
{
    QString region;
    QString bucket;
    QString key;
    QString uploadId;
};
struct UploadPartRequest
{
    QString region;
    QString bucket;
    QString key;
    QString uploadId;
    int64_t partNumber = 1;
};
struct CompleteMultipartUploadRequest
{
    QString region;
    QString bucket;
    QString key;
    QString uploadId;
    std::map<int64_t, QString> parts;
};

struct S3Error
{
    QByteArray code;
    QByteArray message;
    QByteArray resource;
    QByteArray requestId;
};

// The settings key of the public domain that ends every endpoint host.
extern const QString PublicDomainKey;
QString publicDomain();
QUrl objectUrl(const QString &region, const QString &bucket, const QString &key);
QByteArray completeMultipartUploadBody(const std::map<int64_t, QString> &parts);
// An "Error" document's fields; any other body leaves them empty.
S3Error parseS3Error(const QByteArray &body);
// The "UploadId" of an "InitiateMultipartUploadResult" document; empty when
// it has none.
QString readUploadId(const QByteArray &body);
// A reply's "Date" header; invalid when it does not parse.
QDateTime parseHttpDate(QByteArray text);

class RequestExecutor;

class S3HttpRetryStrategy : public HttpRetryStrategy
{
public:
    explicit S3HttpRetryStrategy(RequestExecutor *executor) : m_executor(executor) {}
    bool shouldRetry(QNetworkReply *reply) override;
    // The decision for an error document, wherever it came in; corrects the
    // clock on a skew error.
    bool shouldRetryError(const S3Error &error, QNetworkReply *reply);

private:
    RequestExecutor *m_executor;
};

class S3HttpRequestSigner : public HttpRequestSigner
{
    Q_OBJECT

public:
    explicit S3HttpRequestSigner(std::unique_ptr<TarnixAws::SigV4Signer> signer);
    ~S3HttpRequestSigner() override;
    void sign() override;

private:
    std::unique_ptr<TarnixAws::SigV4Signer> m_signer;
};

class S3HttpRequestSignerFactory : public HttpRequestSignerFactory
{
public:
    S3HttpRequestSignerFactory(TarnixAws::SigV4SignerFactory *factory, const QByteArray &region,
                               const QByteArray &service);
    std::unique_ptr<HttpRequestSigner> create(int method, QNetworkRequest *request) override;

private:
    TarnixAws::SigV4SignerFactory *m_sigV4SignerFactory;
    QByteArray m_region;
    QByteArray m_service;
};

// What the five replies share: the running HTTP request, released once it has
// reported.
class S3Reply : public QObject
{
    Q_OBJECT

public:
    ~S3Reply() override;
    // No further retry; the running attempt goes on.
    void cancel();

signals:
    void finished();
    void error();

protected:
    enum class ReadResult
    {
        Finished,
        Failed,
        // Sent again; the reply reports later.
        Retrying
    };

    S3Reply(RequestExecutor *executor, const QNetworkRequest &request);
    void track(HttpReply *reply);
    // Reads a reply that came back without error.
    virtual ReadResult readReply(QNetworkReply *reply) = 0;
    void release();

    QNetworkRequest m_request;
    HttpRequestExecutor *m_httpExecutor;
    QPointer<HttpReply> m_httpReply;
    bool m_cancelled = false;

private:
    void httpFinished(QNetworkReply *reply);
};

class PutObjectReply : public S3Reply
{
    Q_OBJECT

public:
    PutObjectReply(RequestExecutor *executor, const QNetworkRequest &request, QIODevice *body);

signals:
    void progress(qint64 bytesTransferred, qint64 totalBytes);

protected:
    ReadResult readReply(QNetworkReply *reply) override;

private:
    QIODevice *m_body;
};

class InitiateMultipartUploadReply : public S3Reply
{
    Q_OBJECT

public:
    InitiateMultipartUploadReply(RequestExecutor *executor, const QNetworkRequest &request);
    const std::optional<QString> &uploadId() const { return m_uploadId; }

protected:
    ReadResult readReply(QNetworkReply *reply) override;

private:
    std::optional<QString> m_uploadId;
};

class UploadPartReply : public S3Reply
{
    Q_OBJECT

public:
    UploadPartReply(RequestExecutor *executor, const QNetworkRequest &request, QIODevice *body, int64_t partNumber);
    const std::optional<QString> &etag() const { return m_etag; }
    int64_t partNumber() const { return m_partNumber; }

signals:
    void progress(qint64 bytesTransferred, qint64 totalBytes);

protected:
    ReadResult readReply(QNetworkReply *reply) override;

private:
    std::optional<QString> m_etag;
    int64_t m_partNumber;
    QIODevice *m_body;
};

class CompleteMultipartUploadReply : public S3Reply
{
    Q_OBJECT

public:
    CompleteMultipartUploadReply(RequestExecutor *executor, const QNetworkRequest &request, const QByteArray &body);

protected:
    ReadResult readReply(QNetworkReply *reply) override;

private:
    void send();

    QBuffer m_body;
    RequestExecutor *m_executor;
    int m_bodyErrorRetries = 0;
};

class AbortMultipartUploadReply : public S3Reply
{
    Q_OBJECT

public:
    AbortMultipartUploadReply(RequestExecutor *executor, const QNetworkRequest &request);

protected:
    ReadResult readReply(QNetworkReply *reply) override;
};

class RequestExecutor : public QObject
{
    Q_OBJECT

public:
    // The backoff may be given for tests; by default the S3 one.
    RequestExecutor(std::unique_ptr<TarnixAws::SigV4SignerFactory> factory, QNetworkAccessManager *networkAccessManager,
                    QObject *parent = nullptr, std::unique_ptr<BackoffStrategy> backoff = nullptr);
    ~RequestExecutor() override;

    PutObjectReply *putObject(const PutObjectRequest &request, QIODevice *body);
    InitiateMultipartUploadReply *initiateMultipartUpload(const InitiateMultipartUploadRequest &request);
    UploadPartReply *uploadPart(const UploadPartRequest &request, QIODevice *body);
    CompleteMultipartUploadReply *completeMultipartUpload(const CompleteMultipartUploadRequest &request);
    AbortMultipartUploadReply *abortMultipartUpload(const AbortMultipartUploadRequest &request);

    void setClockOffset(int64_t seconds);
    int64_t clockOffset() const { return m_clockOffset; }
    HttpRequestExecutor *httpExecutor() const { return m_httpExecutor; }
    S3HttpRetryStrategy &retryStrategy() { return m_retryStrategy; }

private:
    std::unique_ptr<TarnixAws::SigV4SignerFactory> m_sigV4SignerFactory;
    S3HttpRetryStrategy m_retryStrategy;
    HttpRequestExecutor *m_httpExecutor = nullptr;
    int64_t m_clockOffset = 0;
};

} // namespace TarnixS3
