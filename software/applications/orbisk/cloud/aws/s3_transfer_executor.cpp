/*
 * Uploads a device's content to S3, in one request up to PART_SIZE and in parts beyond that. A
 * multipart upload runs as a chain of signals: the initiate answer gives the upload id, cutParts()
 * starts the first parts, each part that ends makes room for the next, and the last one leads to
 * complete(). A failed part, an unreadable device or a cancel before completion sets m_aborting,
 * after which no new part starts and abort() goes out once none is running. Both handles read the
 * caller's device, which must stay open, seekable and alive meanwhile.
 */
#include "orbisk/cloud/aws/s3_transfer_executor.h"

#include "orbisk/cloud/aws/sigv4_signer.h"

#include <QIODevice>

#include <algorithm>

namespace TarnixS3 {

UploadHandle::UploadHandle(const PutObjectRequest &location, QIODevice *device, RequestExecutor *requestExecutor,
                           QObject *parent)
    : QObject(parent), m_region(location.region), m_bucket(location.bucket), m_key(location.key), m_device(device),
      m_requestExecutor(requestExecutor)
{
}

UploadHandle::~UploadHandle() = default;

SinglePartUploadHandle::SinglePartUploadHandle(const PutObjectRequest &location, QIODevice *device,
                                               RequestExecutor *requestExecutor, QObject *parent)
    : UploadHandle(location, device, requestExecutor, parent)
{
    restart();
}

SinglePartUploadHandle::~SinglePartUploadHandle()
{
    delete m_putReply.data();
}

void SinglePartUploadHandle::restart()
{
    // A put still running reads from m_body, so it goes before the buffer is refilled. The buffer
    // has to be closed too, as an open QBuffer refuses setData().
    delete m_putReply.data();
    // Read whole before anything is sent: a read failing part way would
    // otherwise leave the store a shorter object under the key.
    m_body.close();
    const qint64 size = m_device->size();
    m_body.setData(m_device->seek(0) ? m_device->read(size) : QByteArray());
    if (m_body.size() != size) {
        m_body.setData(QByteArray());
        // Queued, because the constructor runs this before anyone can connect to the handle.
        QMetaObject::invokeMethod(this, &UploadHandle::failed, Qt::QueuedConnection);
        return;
    }
    m_body.open(QIODevice::ReadOnly);
    m_putReply = m_requestExecutor->putObject({m_region, m_bucket, m_key}, &m_body);
    connect(m_putReply.data(), &PutObjectReply::progress, this, &UploadHandle::progress);
    const auto ended = [this](bool succeeded) {
        // The reply is still emitting, so it is deleted later, and the pointer is cleared before
        // the handle's own signal so that a slot can call restart() at once.
        m_putReply->deleteLater();
        m_putReply = nullptr;
        if (succeeded)
            emit finished();
        else
            emit failed();
    };
    connect(m_putReply.data(), &S3Reply::finished, this, [ended] { ended(true); });
    connect(m_putReply.data(), &S3Reply::error, this, [ended] { ended(false); });
}

void SinglePartUploadHandle::cancel()
{
    if (m_putReply)
        m_putReply->cancel();
}

MultipartUploadHandle::MultipartUploadHandle(const PutObjectRequest &location, QIODevice *device,
                                             RequestExecutor *requestExecutor, QObject *parent)
    : UploadHandle(location, device, requestExecutor, parent)
{
    restart();
}

MultipartUploadHandle::~MultipartUploadHandle()
{
    // A running part reads from its buffer, which goes with this handle.
    for (const auto &part : m_parts)
        delete part->reply.data();
    delete m_initiateReply.data();
    delete m_completeReply.data();
    delete m_abortReply.data();
}

void MultipartUploadHandle::restart()
{
    delete m_initiateReply.data();
    m_initiateReply = m_requestExecutor->initiateMultipartUpload({m_region, m_bucket, m_key});
    connect(m_initiateReply.data(), &S3Reply::finished, this, &MultipartUploadHandle::initiated);
    // No upload id exists yet, so there is nothing to abort in the store.
    connect(m_initiateReply.data(), &S3Reply::error, this, [this] {
        m_initiateReply->deleteLater();
        m_initiateReply = nullptr;
        report(false);
    });
}

void MultipartUploadHandle::initiated()
{
    m_uploadId = m_initiateReply->uploadId().value_or(QString());
    m_initiateReply->deleteLater();
    m_initiateReply = nullptr;
    // A cancel during the initiate request ends here: only now is there an id to abort the upload
    // by.
    if (m_aborting) {
        abort();
        return;
    }
    cutParts();
}

void MultipartUploadHandle::cutParts()
{
    m_device->seek(0);
    m_totalBytes = m_device->size();
    // Rounds up: with a part size of 8, 20 bytes give (20 + 7) / 8 = 3 parts and the last holds 20
    // % 8 = 4, while 16 bytes give 2 full ones.
    const int64_t count = std::max<int64_t>(1, (m_totalBytes + PART_SIZE - 1) / PART_SIZE);
    m_parts.clear();
    for (int64_t i = 0; i < count; ++i) {
        auto part = std::make_unique<Part>();
        part->size = PART_SIZE;
        m_parts.push_back(std::move(part));
    }
    const int64_t rest = m_totalBytes % PART_SIZE;
    m_parts.back()->size = rest == 0 ? PART_SIZE : rest;
    // startPart() raises m_nextPart on each path, also when the read fails, so the loop ends; it
    // can also set m_aborting, hence the check before every part.
    while (!m_aborting && m_nextPart <= std::min(count, MAX_PARTS_IN_FLIGHT))
        startPart();
}

void MultipartUploadHandle::startPart()
{
    const int64_t number = m_nextPart;
    Part &part = *m_parts[size_t(number - 1)];
    part.buffer.close();
    // Part numbers start at 1 while m_parts starts at 0. The parts share one device, so each seeks
    // to its own place: part 3 begins at 2 * PART_SIZE.
    if (!m_device->seek((number - 1) * PART_SIZE)) {
        partUnreadable();
        return;
    }
    part.buffer.setData(m_device->read(part.size));
    // S3 would store a short part as if it were whole: the object would be
    // cut or have a hole, and still be reported complete.
    if (part.buffer.size() != part.size) {
        part.buffer.setData(QByteArray());
        partUnreadable();
        return;
    }
    part.buffer.open(QIODevice::ReadOnly);
    part.reply = m_requestExecutor->uploadPart({m_region, m_bucket, m_key, m_uploadId, number}, &part.buffer);
    m_inFlight.push_back(number);
    ++m_nextPart;
    connect(part.reply.data(), &UploadPartReply::progress, this,
            [this, number](qint64 sent, qint64) { partProgress(number, sent); });
    connect(part.reply.data(), &S3Reply::finished, this, [this, number] { partFinished(number); });
    connect(part.reply.data(), &S3Reply::error, this, [this, number] { partFailed(number); });
}

void MultipartUploadHandle::partUnreadable()
{
    ++m_nextPart;
    m_aborting = true;
    // With parts still running, the last of them sends the abort, since S3 may store a part that
    // arrives after one.
    if (m_inFlight.empty())
        abort();
}

void MultipartUploadHandle::partProgress(int64_t partNumber, int64_t bytesSent)
{
    Part &part = *m_parts[size_t(partNumber - 1)];
    // The last report of an attempt may count the whole body; a part never
    // counts more than its size.
    bytesSent = std::min(bytesSent, part.size);
    // Adds the difference only, which is negative when a retry counts from the start: after 600
    // bytes, a report of 100 lowers the total by 500.
    m_bytesTransferred += bytesSent - part.bytesSent;
    part.bytesSent = bytesSent;
    emit progress(m_bytesTransferred, m_totalBytes);
}

void MultipartUploadHandle::endPart(int64_t partNumber)
{
    Part &part = *m_parts[size_t(partNumber - 1)];
    part.buffer.close();
    part.buffer.setData(QByteArray());
    part.reply->deleteLater();
    part.reply = nullptr;
    m_inFlight.erase(std::remove(m_inFlight.begin(), m_inFlight.end(), partNumber), m_inFlight.end());
}

void MultipartUploadHandle::partFinished(int64_t partNumber)
{
    Part &part = *m_parts[size_t(partNumber - 1)];
    m_bytesTransferred += part.size - part.bytesSent;
    part.bytesSent = part.size;
    emit progress(m_bytesTransferred, m_totalBytes);
    // Read before endPart(), which clears the reply pointer.
    part.etag = part.reply->etag().value_or(QString());
    endPart(partNumber);
    ++m_completedParts;
    if (m_aborting) {
        if (m_inFlight.empty())
            abort();
        return;
    }
    const int64_t count = partCount();
    if (m_completedParts < count) {
        // One part starts for each that finishes, which keeps the number in flight within its
        // limit; past the last part there is only the wait for the others.
        if (m_nextPart <= count)
            startPart();
    } else {
        complete();
    }
}

void MultipartUploadHandle::partFailed(int64_t partNumber)
{
    endPart(partNumber);
    m_aborting = true;
    if (m_inFlight.empty())
        abort();
}

void MultipartUploadHandle::complete()
{
    CompleteMultipartUploadRequest request{m_region, m_bucket, m_key, m_uploadId, {}};
    for (size_t i = 0; i < m_parts.size(); ++i)
        request.parts[int64_t(i) + 1] = m_parts[i]->etag;
    m_completeReply = m_requestExecutor->completeMultipartUpload(request);
    const auto ended = [this](bool succeeded) {
        m_completeReply->deleteLater();
        m_completeReply = nullptr;
        report(succeeded);
    };
    connect(m_completeReply.data(), &S3Reply::finished, this, [ended] { ended(true); });
    connect(m_completeReply.data(), &S3Reply::error, this, [ended] { ended(false); });
}

void MultipartUploadHandle::abort()
{
    m_abortReply = m_requestExecutor->abortMultipartUpload({m_region, m_bucket, m_key, m_uploadId});
    // Whatever the abort's outcome, the upload has failed.
    const auto ended = [this] {
        m_abortReply->deleteLater();
        m_abortReply = nullptr;
        report(false);
    };
    connect(m_abortReply.data(), &S3Reply::finished, this, ended);
    connect(m_abortReply.data(), &S3Reply::error, this, ended);
}

void MultipartUploadHandle::report(bool succeeded)
{
    if (m_done)
        return;
    m_done = true;
    if (succeeded)
        emit finished();
    else
        emit failed();
}

void MultipartUploadHandle::cancel()
{
    m_aborting = true;
    if (m_done)
        return;
    if (m_initiateReply) {
        m_initiateReply->cancel();
        return;
    }
    // Once completing has begun its outcome stands, and a running abort needs no second.
    if (m_parts.empty() || m_completeReply || m_abortReply)
        return;
    // cancel() on a reply only stops its retries and emits nothing, so m_inFlight does not change
    // during this loop; the abort follows when the last part has ended.
    for (const int64_t number : m_inFlight)
        m_parts[size_t(number - 1)]->reply->cancel();
    if (m_inFlight.empty())
        abort();
}

TransferExecutor::TransferExecutor(std::unique_ptr<TarnixAws::SigV4SignerFactory> factory,
                                   QNetworkAccessManager *networkAccessManager, QObject *parent,
                                   std::unique_ptr<BackoffStrategy> backoff)
    : QObject(parent),
      m_requestExecutor(new RequestExecutor(std::move(factory), networkAccessManager, this, std::move(backoff)))
{
}

TransferExecutor::~TransferExecutor()
{
    // The handles go before the requests they hold.
    for (UploadHandle *handle : findChildren<UploadHandle *>(QString(), Qt::FindDirectChildrenOnly))
        delete handle;
}

// The handle starts sending in its constructor, but its signals come through the event loop, so
// the caller can connect after this returns. It stays a child of this object until someone deletes
// it.
UploadHandle *TransferExecutor::upload(const PutObjectRequest &location, QIODevice *device)
{
    device->seek(0);
    if (device->size() <= PART_SIZE)
        return new SinglePartUploadHandle(location, device, m_requestExecutor, this);
    return new MultipartUploadHandle(location, device, m_requestExecutor, this);
}

} // namespace TarnixS3
