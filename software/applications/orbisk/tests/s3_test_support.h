#pragma once

// The S3 peer of the upload tests (a store behind a signature-checking front,
// behind the cloud tests' TLS front) and test-only signature steps: the HMAC
// chain over the peer's test key pair, which exists in the tests only, and a
// step that refuses.

#include "orbisk/cloud/aws/http_request_executor.h"
#include "orbisk/cloud/aws/sigv4_signer.h"

#include "cloud_test_support.h"

#include <QJsonArray>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace S3Test {

constexpr const char *ACCESS_KEY_ID = "S3RVER";
constexpr const char *SECRET_ACCESS_KEY = "S3RVER";
constexpr const char *BUCKET = "uploads";
constexpr const char *DOMAIN = "aws.test";
QString bucketHost();

// Retries at once, so that tests do not wait out the real delays.
class QuickBackoff : public BackoffStrategy
{
public:
    QuickBackoff() : BackoffStrategy(10) {}
    int64_t delay(int) override { return 1; }
};

class S3Peers
{
public:
    // The routes go to the cloud service stub behind the same front.
    explicit S3Peers(const QJsonObject &serviceRoutes = {});
    ~S3Peers();
    bool ok() const { return m_ok; }
    QString errors() const;
    CloudTest::CloudFront &front() { return *m_front; }

    // The scripted answers the peer plays first (see the peer).
    void script(const QJsonArray &entries);
    QStringList log() const;
    void clearLog();
    int maxPartsInFlight() const;
    // A file of pseudo-random bytes in the temporary folder.
    QString writeContent(const QString &name, qint64 size);
    // The object as stored, null when there is none.
    QByteArray stored(const QString &key) const;
    bool storedEquals(const QString &key, const QString &file) const;

private:
    QTemporaryDir m_dir;
    int m_port = 0;
    QProcess m_peer;
    std::unique_ptr<CloudTest::CloudFront> m_front;
    bool m_ok = false;
};

QByteArray hmacChainSignature(const QByteArray &secret, const QByteArray &stringToSign);

class SecretSigner : public TarnixAws::SigV4Signer
{
public:
    using SigV4Signer::SigV4Signer;
    bool refuse = false;

protected:
    void requestSignature(const QByteArray &timestamp, const QByteArray &stringToSign) override;
};

class SecretSignerFactory : public TarnixAws::SigV4SignerFactory
{
public:
    bool refuse = false;
    int created = 0;

protected:
    std::unique_ptr<TarnixAws::SigV4Signer> create(int method, QNetworkRequest *request, const QByteArray &region,
                                                   const QByteArray &service) override;
};

} // namespace S3Test
