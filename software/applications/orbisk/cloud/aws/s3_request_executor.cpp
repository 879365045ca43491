/*
 * Turns S3 operations into signed HTTP requests and their answers into a finished or error signal.
 * A RequestExecutor method builds the URL and query and creates a reply, whose constructor already
 * starts the request; when the HTTP layer reports, httpFinished() checks the status and lets the
 * subclass's readReply() decide. The retry strategy reads S3's error document and, on a clock
 * error, sets the offset on the signer factory before the next attempt asks it for a signer. The
 * executor is the parent of the replies and owns the HTTP layer, factory and strategy they use.
 */
#include "orbisk/cloud/aws/s3_request_executor.h"

#include "orbisk/cloud/aws/sigv4_signer.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace TarnixS3 {

const QString PublicDomainKey = QStringLiteral("Cloud/S3PublicDomain");

QString publicDomain()
{
    return VersionedSettings::instance().value(PublicDomainKey, QStringLiteral("amazonaws.com")).toString();
}

QUrl objectUrl(const QString &region, const QString &bucket, const QString &key)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(bucket + QStringLiteral(".s3-") + region + QLatin1Char('.') + publicDomain());
    // The key is encoded first because TolerantMode reads a percent sign with two hex digits as an
    // escape; a raw key containing one would name another object.
    url.setPath(QLatin1Char('/') + QString::fromLatin1(TarnixAws::uriEncode(key, false)), QUrl::TolerantMode);
    return url;
}

QByteArray completeMultipartUploadBody(const std::map<int64_t, QString> &parts)
{
    QByteArray body;
    QXmlStreamWriter writer(&body);
    writer.writeStartElement(QStringLiteral("CompleteMultipartUpload"));
    // The map yields its parts in ascending number, the order S3 demands of this list.
    for (const auto &part : parts) {
        writer.writeStartElement(QStringLiteral("Part"));
        writer.writeTextElement(QStringLiteral("PartNumber"), QString::number(part.first));
        writer.writeTextElement(QStringLiteral("ETag"), part.second);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return body;
}

// Fields are matched by local name, and unknown elements are skipped whole. If the document breaks
// off, the fields completed before that point are kept, so a code read early still decides about a
// retry.
S3Error parseS3Error(const QByteArray &body)
{
    S3Error error;
    QXmlStreamReader reader(body);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("Error"))
        return error;
    while (reader.readNextStartElement()) {
        QByteArray *field = nullptr;
        if (reader.name() == QLatin1String("Code"))
            field = &error.code;
        else if (reader.name() == QLatin1String("Message"))
            field = &error.message;
        else if (reader.name() == QLatin1String("Resource"))
            field = &error.resource;
        else if (reader.name() == QLatin1String("RequestId"))
            field = &error.requestId;
        if (!field) {
            reader.skipCurrentElement();
            continue;
        }
        const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
        if (reader.hasError())
            break;
        *field = text.toUtf8();
    }
    return error;
}

// Each child is read to its end, which moves the reader on to the next sibling; one that breaks
// off gives an empty id.
QString readUploadId(const QByteArray &body)
{
    QXmlStreamReader reader(body);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("InitiateMultipartUploadResult"))
        return QString();
    QString uploadId;
    while (reader.readNextStartElement()) {
        const bool isUploadId = reader.name() == QLatin1String("UploadId");
        const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
        if (reader.hasError())
            return QString();
        if (isUploadId)
            uploadId = text;
    }
    return uploadId;
}

// HTTP dates name their zone "GMT", which the RFC 2822 reader may not take.
QDateTime parseHttpDate(QByteArray text)
{
    text = text.trimmed();
    QDateTime date = QDateTime::fromString(QString::fromLatin1(text), Qt::RFC2822Date);
    // Both suffixes are four characters with the space, so "10:00:00 GMT" becomes "10:00:00
    // +0000", a numeric zone the reader takes.
    if (!date.isValid() && (text.endsWith(" GMT") || text.endsWith(" UTC")))
        date = QDateTime::fromString(QString::fromLatin1(text.left(text.size() - 4) + " +0000"), Qt::RFC2822Date);
    return date;
}

namespace {

QNetworkRequest s3Request(const QString &region, const QString &bucket, const QString &key, const QByteArray &query)
{
    QUrl url = objectUrl(region, bucket, key);
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(query), QUrl::TolerantMode);
    return QNetworkRequest(url);
}

QByteArray uploadIdQuery(const QString &uploadId)
{
    return "uploadId=" + TarnixAws::uriEncode(uploadId, true);
}

// Qt reports (0, 0) once an upload has ended: it says nothing and would set
// the counts back.
template <class Reply> void relayUploadProgress(HttpReply *http, Reply *reply)
{
    QObject::connect(http, &HttpReply::uploadProgress, reply, [reply](qint64 sent, qint64 total) {
        if (total > 0)
            emit reply->progress(sent, total);
    });
}

} // namespace

bool S3HttpRetryStrategy::shouldRetry(QNetworkReply *reply)
{
    if (reply->error() == QNetworkReply::NoError)
        return false;
    // readAll() uses the body up, so it cannot be parsed again after this. A failure without an S3
    // error document, such as a lost connection, has an empty code and is not retried.
    return shouldRetryError(parseS3Error(reply->readAll()), reply);
}

bool S3HttpRetryStrategy::shouldRetryError(const S3Error &error, QNetworkReply *reply)
{
    if (error.code == "ServiceUnavailable" || error.code == "SlowDown")
        return true;
    if (error.code != "RequestTimeTooSkewed")
        return false;
    const QDateTime serverTime = parseHttpDate(reply->rawHeader("Date"));
    // The offset is server time minus local time: with the server at 10:20:00 and currentUtc() at
    // 10:00:00 it becomes 1200 seconds. Without a readable date it goes back to 0, and the request
    // is still tried again.
    m_executor->setClockOffset(serverTime.isValid() ? TarnixAws::currentUtc().secsTo(serverTime) : 0);
    return true;
}

S3HttpRequestSigner::S3HttpRequestSigner(std::unique_ptr<TarnixAws::SigV4Signer> signer) : m_signer(std::move(signer))
{
    // Queued, so that no outcome reaches the HTTP layer from within the call
    // that starts a request, before its caller could connect.
    if (m_signer) {
        connect(m_signer.get(), &TarnixAws::SigV4Signer::signingComplete, this,
                &HttpRequestSigner::signingComplete, Qt::QueuedConnection);
        connect(m_signer.get(), &TarnixAws::SigV4Signer::signingFailed, this, &HttpRequestSigner::signingFailed,
                Qt::QueuedConnection);
    }
}

S3HttpRequestSigner::~S3HttpRequestSigner() = default;

void S3HttpRequestSigner::sign()
{
    // Without a signer the failure is queued as well, so that both outcomes arrive the same way,
    // after the caller has connected.
    if (m_signer)
        m_signer->sign();
    else
        QMetaObject::invokeMethod(this, &HttpRequestSigner::signingFailed, Qt::QueuedConnection);
}

S3HttpRequestSignerFactory::S3HttpRequestSignerFactory(TarnixAws::SigV4SignerFactory *factory, const QByteArray &region,
                                                       const QByteArray &service)
    : m_sigV4SignerFactory(factory), m_region(region), m_service(service)
{
}

std::unique_ptr<HttpRequestSigner> S3HttpRequestSignerFactory::create(int method, QNetworkRequest *request)
{
    return std::make_unique<S3HttpRequestSigner>(
        m_sigV4SignerFactory->createSigner(method, request, m_region, m_service));
}

S3Reply::S3Reply(RequestExecutor *executor, const QNetworkRequest &request)
    : QObject(executor), m_request(request), m_httpExecutor(executor->httpExecutor())
{
}

// Deleting the HTTP reply aborts a transfer still running. It is a child of the HTTP executor, not
// of this object, so it would otherwise go on after its S3 reply is gone.
S3Reply::~S3Reply()
{
    delete m_httpReply.data();
}

void S3Reply::cancel()
{
    // The flag is kept here as well, since a reply that sends again gets a new HttpReply, which
    // track() then marks too.
    m_cancelled = true;
    if (m_httpReply)
        m_httpReply->setCancelled(true);
}

void S3Reply::track(HttpReply *reply)
{
    m_httpReply = reply;
    reply->setCancelled(m_cancelled);
    connect(reply, &HttpReply::finished, this, &S3Reply::httpFinished);
}

// Called while the HTTP reply is still emitting its signal, so that reply may only be deleted
// later. Clearing the pointer keeps cancel() and the destructor off it.
void S3Reply::release()
{
    if (m_httpReply)
        m_httpReply->deleteLater();
    m_httpReply = nullptr;
}

namespace {

// Qt does not follow redirects here and reports them without an error; a
// redirected request has stored nothing.
bool succeeded(QNetworkReply *reply)
{
    // Null means that signing failed. A reply without a status code counts as success if it has no
    // error; a 301 does not, though Qt reports it as error-free.
    if (!reply || reply->error() != QNetworkReply::NoError)
        return false;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return !status.isValid() || (status.toInt() >= 200 && status.toInt() < 300);
}

} // namespace

// The HTTP reply is let go before the answer is read, so that a subclass can send again and track
// a new one. The network reply outlives this call, as attemptFinished() deletes it only
// afterwards. Retrying emits nothing, and each signal comes last because its receiver may delete
// this object.
void S3Reply::httpFinished(QNetworkReply *reply)
{
    release();
    const ReadResult result = succeeded(reply) ? readReply(reply) : ReadResult::Failed;
    if (result == ReadResult::Finished)
        emit finished();
    else if (result == ReadResult::Failed)
        emit error();
}

PutObjectReply::PutObjectReply(RequestExecutor *executor, const QNetworkRequest &request, QIODevice *body)
    : S3Reply(executor, request), m_body(body)
{
    // The body is read while the request runs and rewound for each attempt, so the caller has to
    // keep it alive and seekable until the reply ends.
    HttpReply *reply = m_httpExecutor->put(m_request, m_body);
    relayUploadProgress(reply, this);
    track(reply);
}

S3Reply::ReadResult PutObjectReply::readReply(QNetworkReply *)
{
    return ReadResult::Finished;
}

InitiateMultipartUploadReply::InitiateMultipartUploadReply(RequestExecutor *executor, const QNetworkRequest &request)
    : S3Reply(executor, request)
{
    track(m_httpExecutor->post(m_request, nullptr));
}

S3Reply::ReadResult InitiateMultipartUploadReply::readReply(QNetworkReply *reply)
{
    m_uploadId = readUploadId(reply->readAll());
    // Without an id every part would go out addressed to no upload.
    return m_uploadId->isEmpty() ? ReadResult::Failed : ReadResult::Finished;
}

UploadPartReply::UploadPartReply(RequestExecutor *executor, const QNetworkRequest &request, QIODevice *body,
                                 int64_t partNumber)
    : S3Reply(executor, request), m_partNumber(partNumber), m_body(body)
{
    HttpReply *reply = m_httpExecutor->put(m_request, m_body);
    relayUploadProgress(reply, this);
    track(reply);
}

S3Reply::ReadResult UploadPartReply::readReply(QNetworkReply *reply)
{
    m_etag = QString::fromUtf8(reply->rawHeader("ETag"));
    return ReadResult::Finished;
}

CompleteMultipartUploadReply::CompleteMultipartUploadReply(RequestExecutor *executor, const QNetworkRequest &request,
                                                           const QByteArray &body)
    : S3Reply(executor, request), m_executor(executor)
{
    m_body.setData(body);
    m_body.open(QIODevice::ReadOnly);
    send();
}

// Also the slot for a retry after an error in a 200 answer; each call gets a fresh HttpReply,
// whose own retry count starts at 0.
void CompleteMultipartUploadReply::send()
{
    track(m_httpExecutor->post(m_request, &m_body));
}

S3Reply::ReadResult CompleteMultipartUploadReply::readReply(QNetworkReply *reply)
{
    // S3 may answer a complete with 200 and an error document: the object is
    // then not stored.
    const S3Error failure = parseS3Error(reply->readAll());
    if (failure.code.isEmpty())
        return ReadResult::Finished;
    const std::shared_ptr<BackoffStrategy> &backoff = m_httpExecutor->backoff();
    // The limit counts these resends over the whole reply, apart from the HTTP layer's retries.
    // The strategy comes last as it may move the clock offset.
    if (m_cancelled || m_bodyErrorRetries >= backoff->maxRetries() ||
        !m_executor->retryStrategy().shouldRetryError(failure, reply))
        return ReadResult::Failed;
    // With the default base of 50 ms the first wait is 25 to 50 ms. The timer is bound to this
    // object, so deleting the reply drops the pending send.
    QTimer::singleShot(std::chrono::milliseconds(backoff->delay(m_bodyErrorRetries)), this,
                       &CompleteMultipartUploadReply::send);
    ++m_bodyErrorRetries;
    return ReadResult::Retrying;
}

AbortMultipartUploadReply::AbortMultipartUploadReply(RequestExecutor *executor, const QNetworkRequest &request)
    : S3Reply(executor, request)
{
    track(m_httpExecutor->deleteResource(m_request));
}

S3Reply::ReadResult AbortMultipartUploadReply::readReply(QNetworkReply *)
{
    return ReadResult::Finished;
}

RequestExecutor::RequestExecutor(std::unique_ptr<TarnixAws::SigV4SignerFactory> factory,
                                 QNetworkAccessManager *networkAccessManager, QObject *parent,
                                 std::unique_ptr<BackoffStrategy> backoff)
    : QObject(parent), m_sigV4SignerFactory(std::move(factory)), m_retryStrategy(this)
{
    // With this default in place the HTTP layer never falls back on its own, slower one.
    if (!backoff)
        backoff = std::make_unique<ExponentialBackoffWithHalfJitter>(BASE_DELAY_MS, MAX_RETRIES);
    auto signerFactory = std::make_unique<S3HttpRequestSignerFactory>(m_sigV4SignerFactory.get(), REGION, SERVICE);
    m_httpExecutor =
        new HttpRequestExecutor(networkAccessManager, std::move(signerFactory), &m_retryStrategy, std::move(backoff), this);
}

RequestExecutor::~RequestExecutor()
{
    // The replies and the HTTP layer go before the factory that their signers
    // came from and the strategy they ask.
    qDeleteAll(children());
}

void RequestExecutor::setClockOffset(int64_t seconds)
{
    m_clockOffset = seconds;
    m_sigV4SignerFactory->setClockOffset(seconds);
}

PutObjectReply *RequestExecutor::putObject(const PutObjectRequest &request, QIODevice *body)
{
    return new PutObjectReply(this, s3Request(request.region, request.bucket, request.key, QByteArray()), body);
}

InitiateMultipartUploadReply *RequestExecutor::initiateMultipartUpload(const InitiateMultipartUploadRequest &request)
{
    return new InitiateMultipartUploadReply(this, s3Request(request.region, request.bucket, request.key, "uploads"));
}

UploadPartReply *RequestExecutor::uploadPart(const UploadPartRequest &request, QIODevice *body)
{
    // Part 3 of upload "abc" gives "partNumber=3&uploadId=abc".
    const QByteArray query = "partNumber=" + QByteArray::number(qlonglong(request.partNumber)) + '&' +
                             uploadIdQuery(request.uploadId);
    return new UploadPartReply(this, s3Request(request.region, request.bucket, request.key, query), body,
                               request.partNumber);
}

CompleteMultipartUploadReply *RequestExecutor::completeMultipartUpload(const CompleteMultipartUploadRequest &request)
{
    QNetworkRequest http = s3Request(request.region, request.bucket, request.key, uploadIdQuery(request.uploadId));
    http.setRawHeader("Content-Type", "text/xml");
    return new CompleteMultipartUploadReply(this, http, completeMultipartUploadBody(request.parts));
}

AbortMultipartUploadReply *RequestExecutor::abortMultipartUpload(const AbortMultipartUploadRequest &request)
{
    // The upload id in the query makes this DELETE drop the unfinished upload; without it S3 would
    // delete the object under the key.
    return new AbortMultipartUploadReply(
        this, s3Request(request.region, request.bucket, request.key, uploadIdQuery(request.uploadId)));
}

} // namespace TarnixS3
