#pragma once

// A small HTTP layer beneath the S3 client: every attempt of a request is
// signed anew and sent; failed attempts are retried after a randomised,
// exponentially growing delay while the retry strategy accepts them. Each
// request ends with exactly one finished signal. GUI thread only.

#include <QNetworkRequest>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <random>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

class HttpRequestSigner : public QObject
{
    Q_OBJECT

public:
    ~HttpRequestSigner() override;
    virtual void sign() = 0;

signals:
    void signingComplete();
    void signingFailed();
};

class HttpRequestSignerFactory
{
public:
    virtual ~HttpRequestSignerFactory();
    virtual std::unique_ptr<HttpRequestSigner> create(int method, QNetworkRequest *request) = 0;
};

class HttpRetryStrategy
{
public:
    virtual ~HttpRetryStrategy();
    // May read the failed reply's body and headers.
    virtual bool shouldRetry(QNetworkReply *reply) = 0;
};

class BackoffStrategy
{
public:
    explicit BackoffStrategy(int maxRetries) : m_maxRetries(maxRetries) {}
    virtual ~BackoffStrategy();
    int maxRetries() const { return m_maxRetries; }
    // The wait before retry n (0 the first), in milliseconds.
    virtual int64_t delay(int retry) = 0;

private:
    int m_maxRetries;
};

class ExponentialBackoffWithHalfJitter : public BackoffStrategy
{
public:
    ExponentialBackoffWithHalfJitter(int64_t baseDelayMs, int maxRetries);
    int64_t delay(int retry) override;

private:
    int64_t m_baseDelay;
    std::mt19937 m_engine;
    std::uniform_real_distribution<double> m_distribution{0.0, 1.0};
};

class HttpReply : public QObject
{
    Q_OBJECT

public:
    ~HttpReply() override;

    virtual int method() const = 0;
    // No retry is scheduled once set; a running attempt goes on.
    void setCancelled(bool cancelled) { m_cancelled = cancelled; }
    bool isCancelled() const { return m_cancelled; }
    int retryCount() const { return m_retryCount; }

signals:
    void downloadProgress(qint64 bytesTransferred, qint64 totalBytes);
    void uploadProgress(qint64 bytesTransferred, qint64 totalBytes);
    // The last attempt's reply, or null when signing it failed.
    void finished(QNetworkReply *reply);

protected:
    friend class HttpRequestExecutor;
    HttpReply(QObject *parent);
    virtual QNetworkReply *send() = 0;
    void attempt();

    std::shared_ptr<BackoffStrategy> m_backoff;
    QNetworkRequest m_request;
    QNetworkAccessManager *m_networkAccessManager = nullptr;

private:
    void signed_();
    void attemptFinished();

    int m_retryCount = 0;
    QNetworkRequest m_baseRequest;
    HttpRequestSignerFactory *m_signerFactory = nullptr;
    std::unique_ptr<HttpRequestSigner> m_signer;
    QPointer<QNetworkReply> m_networkReply;
    HttpRetryStrategy *m_retryStrategy = nullptr;
    bool m_cancelled = false;
};

class HttpDeleteReply : public HttpReply
{
    Q_OBJECT

public:
    using HttpReply::HttpReply;
    int method() const override;

protected:
    QNetworkReply *send() override;
};

class HttpPostReply : public HttpReply
{
    Q_OBJECT

public:
    HttpPostReply(QIODevice *body, QObject *parent) : HttpReply(parent), m_body(body) {}
    int method() const override;

protected:
    QNetworkReply *send() override;

private:
    QIODevice *m_body;
};

class HttpPutReply : public HttpReply
{
    Q_OBJECT

public:
    HttpPutReply(QIODevice *body, QObject *parent) : HttpReply(parent), m_body(body) {}
    int method() const override;

protected:
    QNetworkReply *send() override;

private:
    QIODevice *m_body;
};

class HttpRequestExecutor : public QObject
{
    Q_OBJECT

public:
    static constexpr int64_t DEFAULT_BASE_DELAY_MS = 100;
    static constexpr int DEFAULT_MAX_RETRIES = 10;

    // An empty backoff gets the default one.
    HttpRequestExecutor(QNetworkAccessManager *networkAccessManager, std::unique_ptr<HttpRequestSignerFactory> signerFactory,
                        HttpRetryStrategy *retryStrategy, std::unique_ptr<BackoffStrategy> backoff,
                        QObject *parent = nullptr);
    ~HttpRequestExecutor() override;

    HttpReply *deleteResource(const QNetworkRequest &request);
    HttpReply *post(const QNetworkRequest &request, QIODevice *body);
    HttpReply *put(const QNetworkRequest &request, QIODevice *body);

    const std::shared_ptr<BackoffStrategy> &backoff() const { return m_backoff; }

private:
    HttpReply *start(HttpReply *reply, const QNetworkRequest &request);

    QNetworkAccessManager *m_networkAccessManager;
    std::unique_ptr<HttpRequestSignerFactory> m_signerFactory;
    HttpRetryStrategy *m_retryStrategy;
    std::shared_ptr<BackoffStrategy> m_backoff;
};
