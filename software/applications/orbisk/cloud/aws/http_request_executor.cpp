/*
 * Runs one HTTP request as a chain of attempts held by an HttpReply, which the executor makes,
 * fills in and starts in one step. Each attempt copies the base request, has a signer work on that
 * copy, sends it through the subclass's send() and then either schedules the next attempt or hands
 * the network reply to the receiver. The executor's backoff, signer factory and retry strategy
 * serve all its replies. A signer has to report after start() has returned, as the caller can
 * connect only then.
 */
#include "orbisk/cloud/aws/http_request_executor.h"

#include "orbisk/cloud/aws/sigv4_signer.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

HttpRequestSigner::~HttpRequestSigner() = default;
HttpRequestSignerFactory::~HttpRequestSignerFactory() = default;
HttpRetryStrategy::~HttpRetryStrategy() = default;
BackoffStrategy::~BackoffStrategy() = default;

ExponentialBackoffWithHalfJitter::ExponentialBackoffWithHalfJitter(int64_t baseDelayMs, int maxRetries)
    : BackoffStrategy(maxRetries), m_baseDelay(baseDelayMs), m_engine(std::random_device{}())
{
}

// Half of the exponential step is fixed and the other half random, so that clients failing
// together do not come back together. With a base of 100 ms, retry 0 waits 50 to 100 ms and retry
// 3, with factor 8, waits 400 to 800 ms.
int64_t ExponentialBackoffWithHalfJitter::delay(int retry)
{
    // 2^n as a 32-bit number; beyond 30 it would overflow, and no strategy
    // here retries that often.
    const int64_t factor = retry >= 0 && retry < 31 ? (int64_t(1) << retry) : (int64_t(1) << 30);
    const int64_t half = factor * m_baseDelay / 2;
    const double u = m_distribution(m_engine);
    return int64_t(double(half) + u * double(half));
}

HttpReply::HttpReply(QObject *parent) : QObject(parent) {}

HttpReply::~HttpReply()
{
    // A running attempt must not report to a reply that is gone.
    if (m_networkReply) {
        // abort() emits finished at once, which would run attemptFinished() on a half-destroyed
        // object were the signals still connected.
        m_networkReply->disconnect(this);
        m_networkReply->abort();
        m_networkReply->deleteLater();
    }
}

void HttpReply::attempt()
{
    // Each attempt starts from the untouched request, so no header of an earlier signature is left
    // in the one signed now.
    m_request = m_baseRequest;
    m_signer = m_signerFactory->create(method(), &m_request);
    connect(m_signer.get(), &HttpRequestSigner::signingComplete, this, &HttpReply::signed_);
    connect(m_signer.get(), &HttpRequestSigner::signingFailed, this, [this] { emit finished(nullptr); });
    m_signer->sign();
}

void HttpReply::signed_()
{
    QNetworkReply *reply = send();
    m_networkReply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpReply::downloadProgress);
    connect(reply, &QNetworkReply::uploadProgress, this, &HttpReply::uploadProgress);
    connect(reply, &QNetworkReply::finished, this, &HttpReply::attemptFinished);
}

void HttpReply::attemptFinished()
{
    QNetworkReply *reply = m_networkReply;
    if (!reply)
        return;
    // The strategy is asked last because it may read the body and act on what it finds, which must
    // happen only if a retry can follow. With a limit of 10, counts 0 to 9 pass, so a request
    // makes at most 11 attempts.
    if (reply->error() != QNetworkReply::NoError && !m_cancelled && m_retryCount < m_backoff->maxRetries() &&
        m_retryStrategy->shouldRetry(reply)) {
        reply->deleteLater();
        m_networkReply = nullptr;
        QTimer::singleShot(std::chrono::milliseconds(m_backoff->delay(m_retryCount)), this, &HttpReply::attempt);
        ++m_retryCount;
        return;
    }
    // The receiver may delete this reply in its slot.
    m_networkReply = nullptr;
    emit finished(reply);
    reply->deleteLater();
}

int HttpDeleteReply::method() const
{
    return HTTP_DELETE;
}

QNetworkReply *HttpDeleteReply::send()
{
    return m_networkAccessManager->deleteResource(m_request);
}

int HttpPostReply::method() const
{
    return HTTP_POST;
}

QNetworkReply *HttpPostReply::send()
{
    if (!m_body)
        return m_networkAccessManager->post(m_request, QByteArray());
    // An earlier attempt may have read the body to its end; without the rewind a retry would send
    // only what is left.
    m_body->seek(0);
    return m_networkAccessManager->post(m_request, m_body);
}

int HttpPutReply::method() const
{
    return HTTP_PUT;
}

QNetworkReply *HttpPutReply::send()
{
    m_body->seek(0);
    return m_networkAccessManager->put(m_request, m_body);
}

HttpRequestExecutor::HttpRequestExecutor(QNetworkAccessManager *networkAccessManager,
                                         std::unique_ptr<HttpRequestSignerFactory> signerFactory,
                                         HttpRetryStrategy *retryStrategy, std::unique_ptr<BackoffStrategy> backoff,
                                         QObject *parent)
    : QObject(parent), m_networkAccessManager(networkAccessManager), m_signerFactory(std::move(signerFactory)),
      m_retryStrategy(retryStrategy), m_backoff(std::move(backoff))
{
    if (!m_backoff)
        m_backoff = std::make_shared<ExponentialBackoffWithHalfJitter>(DEFAULT_BASE_DELAY_MS, DEFAULT_MAX_RETRIES);
}

HttpRequestExecutor::~HttpRequestExecutor() = default;

HttpReply *HttpRequestExecutor::start(HttpReply *reply, const QNetworkRequest &request)
{
    reply->m_backoff = m_backoff;
    reply->m_networkAccessManager = m_networkAccessManager;
    reply->m_baseRequest = request;
    reply->m_signerFactory = m_signerFactory.get();
    reply->m_retryStrategy = m_retryStrategy;
    reply->attempt();
    return reply;
}

HttpReply *HttpRequestExecutor::deleteResource(const QNetworkRequest &request)
{
    return start(new HttpDeleteReply(this), request);
}

HttpReply *HttpRequestExecutor::post(const QNetworkRequest &request, QIODevice *body)
{
    return start(new HttpPostReply(body, this), request);
}

HttpReply *HttpRequestExecutor::put(const QNetworkRequest &request, QIODevice *body)
{
    return start(new HttpPutReply(body, this), request);
}
