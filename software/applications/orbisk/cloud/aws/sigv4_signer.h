#pragma once

// Prepares one request for an AWS Signature Version 4 authorization: stamps
// the headers that the signature covers, builds the canonical request and the
// string to sign, and writes the "Authorization" header once a signature step
// has supplied the signature. The secret key never lives here: the signature
// step is left to subclasses. GUI thread only.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QNetworkRequest;

// Method codes shared by the signer and the HTTP layer.
enum HttpMethod : int
{
    HTTP_OPTIONS = 0,
    HTTP_GET = 1,
    HTTP_HEAD = 2,
    HTTP_POST = 3,
    HTTP_PUT = 4,
    HTTP_DELETE = 5,
    HTTP_TRACE = 6,
    HTTP_CONNECT = 7
};

namespace TarnixAws {

QByteArray httpMethodText(int method);
// Percent-encoding of paths, query parts and object keys.
QByteArray uriEncode(const QString &text, bool encodeSlash);
// The UTC clock the timestamps come from; tests put a fixed one in its place
// (an empty function restores the system clock).
void setUtcClock(std::function<QDateTime()> clock);
QDateTime currentUtc();

class SigV4Signer : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *ALGORITHM = "AWS4-HMAC-SHA256";
    static constexpr const char *UNSIGNED_PAYLOAD = "UNSIGNED-PAYLOAD";

    SigV4Signer(int method, QNetworkRequest *request, const QString &region, const QString &service,
                int64_t clockOffset);
    ~SigV4Signer() override;

    void sign();
    void completeSigning(const QByteArray &accessKeyId, const QByteArray &signature);

    const QByteArray &timestamp() const { return m_timestamp; }
    const QByteArray &date() const { return m_date; }
    int64_t clockOffset() const { return m_clockOffset; }

    QList<QByteArray> signedHeaderNames() const;
    QByteArray signedHeaders() const;
    QByteArray canonicalQuery() const;
    QByteArray canonicalRequest() const;
    QByteArray credentialScope() const;
    QByteArray stringToSign() const;

signals:
    void signingComplete();
    void signingFailed();

protected:
    // The signature step: answers with completeSigning or signingFailed,
    // now or later.
    virtual void requestSignature(const QByteArray &timestamp, const QByteArray &stringToSign) = 0;

private:
    void updateTimestamps();

    int m_method;
    QNetworkRequest *m_request;
    int64_t m_clockOffset;
    QByteArray m_timestamp;
    QByteArray m_date;
    QString m_region;
    QString m_service;
};

class SigV4SignerFactory
{
public:
    virtual ~SigV4SignerFactory();

    std::unique_ptr<SigV4Signer> createSigner(int method, QNetworkRequest *request, const QByteArray &region,
                                              const QByteArray &service);
    void setClockOffset(int64_t seconds) { m_clockOffset = seconds; }
    int64_t clockOffset() const { return m_clockOffset; }

protected:
    virtual std::unique_ptr<SigV4Signer> create(int method, QNetworkRequest *request, const QByteArray &region,
                                                const QByteArray &service) = 0;

private:
    int64_t m_clockOffset = 0;
};

} // namespace TarnixAws
