/*
 * Runs a small S3 service for the tests as a child node process behind the TLS front, and signs
 * requests with the test key pair. The test and the child share no memory. They work through files
 * in one temporary folder: the test writes script.json, reads and empties peer.log, and looks at
 * finished objects under store/. The constructor brings up the child, then the front, and leaves
 * the result in ok(), to be checked before anything else is called. On the client side, the
 * factory hands each signer its refuse flag, and the signer answers at once.
 */
#include "s3_test_support.h"

#include "orbisk/cloud/aws/s3_request_executor.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace S3Test {

// Gives "uploads.s3-eu-west-2.aws.test". The region is fixed here, so an upload under another
// region would ask for a host that the front does not route to the peer.
QString bucketHost()
{
    return QString::fromLatin1(BUCKET) + QStringLiteral(".s3-eu-west-2.") + QString::fromLatin1(DOMAIN);
}

S3Peers::S3Peers(const QJsonObject &serviceRoutes)
{
    // The client builds its object URLs from this setting, so it must hold the test domain before
    // the first upload.
    VersionedSettings::instance().setValue(TarnixS3::PublicDomainKey, QString::fromLatin1(DOMAIN));
    m_port = CloudTest::freePort();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NODE_PATH"), QStringLiteral(TIRNEL_NODE_MODULES));
    m_peer.setProcessEnvironment(environment);
    m_peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString dir = m_dir.path();
    m_peer.start(QStringLiteral("node"),
                 {QStringLiteral(TIRNEL_S3_PEER), QString::number(m_port), dir + QStringLiteral("/store"),
                  QString::fromLatin1(BUCKET), QString::fromLatin1(DOMAIN), dir + QStringLiteral("/script.json"),
                  dir + QStringLiteral("/peer.log"), QString::fromLatin1(ACCESS_KEY_ID),
                  QString::fromLatin1(SECRET_ACCESS_KEY)});
    m_peer.waitForStarted(10000);
    bool listening = false;
    // A started process does not yet accept connections; its "listening" line in the log says that
    // it does. The wait also ends when the process dies, so a failed start need not take the full
    // 20 seconds.
    CloudTest::waitFor(
        [&] {
            QFile file(dir + QStringLiteral("/peer.log"));
            listening = file.open(QIODevice::ReadOnly) && file.readAll().contains("listening");
            return listening || m_peer.state() == QProcess::NotRunning;
        },
        20000);
    // No bodies in the front's log: uploads are binary.
    m_front = std::make_unique<CloudTest::CloudFront>(serviceRoutes, QString(),
                                                      QStringLiteral("$status|$request_method|$request_uri|$host"), QStringList(),
                                                      QList<QPair<QString, int>>{{bucketHost(), m_port}});
    m_ok = listening && m_peer.state() == QProcess::Running && m_front->ok();
    // A constructor cannot use the ASSERT macros, which return. It records a failure, and the test
    // stops at its own check of ok().
    if (!m_ok)
        ADD_FAILURE() << "S3 peer " << (listening ? "listening" : "silent") << ", state " << int(m_peer.state())
                      << ", front " << (m_front->ok() ? "up" : "down");
    clearLog();
}

S3Peers::~S3Peers()
{
    // The front goes first, since it forwards to the peer. The folder is declared before the
    // process and so is removed after it.
    m_front.reset();
    m_peer.terminate();
    if (!m_peer.waitForFinished(3000)) {
        m_peer.kill();
        m_peer.waitForFinished(3000);
    }
}

QString S3Peers::errors() const
{
    return m_front ? m_front->errors() : QString();
}

void S3Peers::script(const QJsonArray &entries)
{
    QFile file(m_dir.path() + QStringLiteral("/script.json"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

// Leaves out the lines that are not requests, so that tests can count requests by counting lines.
// A log that cannot be opened gives an empty list.
QStringList S3Peers::log() const
{
    QFile file(m_dir.path() + QStringLiteral("/peer.log"));
    QStringList lines;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
            if (!line.startsWith(QLatin1String("parts-in-flight")) && line != QLatin1String("listening"))
                lines << line;
        }
    }
    return lines;
}

void S3Peers::clearLog()
{
    QFile file(m_dir.path() + QStringLiteral("/peer.log"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.close();
}

int S3Peers::maxPartsInFlight() const
{
    QFile file(m_dir.path() + QStringLiteral("/peer.log"));
    int most = 0;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The prefix with its space is 16 characters long, so "parts-in-flight 6" gives 6. The
            // highest value since the last clearLog() wins.
            if (line.startsWith("parts-in-flight "))
                most = std::max(most, line.mid(16).toInt());
        }
    }
    return most;
}

QString S3Peers::writeContent(const QString &name, qint64 size)
{
    const QString path = m_dir.path() + QStringLiteral("/") + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return path;
    // The seed depends on the size alone: equal sizes give equal bytes, in every run.
    QRandomGenerator random(uint32_t(size) ^ 0x5eed);
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (qint64 written = 0; written < size;) {
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        // The last block is cut to what is left: 5242881 bytes are 80 whole blocks of 65536 and
        // one single byte.
        const qint64 chunk = std::min<qint64>(block.size(), size - written);
        file.write(block.constData(), chunk);
        written += chunk;
    }
    return path;
}

QByteArray S3Peers::stored(const QString &key) const
{
    // The store answers before its file is complete; wait (bounded) until
    // its size stops changing.
    const QString path = m_dir.path() + QStringLiteral("/store/") + QString::fromLatin1(BUCKET) + QLatin1Char('/') +
                         key + QStringLiteral("._S3rver_object");
    // Neither -1 nor the -2 of a missing file is a real size, so the first look never counts as
    // steady. A file missing at two looks in a row ends the wait.
    qint64 size = -1;
    CloudTest::waitFor(
        [&] {
            const qint64 now = QFileInfo(path).exists() ? QFileInfo(path).size() : -2;
            const bool steady = now == size;
            size = now;
            CloudTest::settle(50);
            return steady;
        },
        5000);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    // An empty file may read as a null array, which would look like a missing object; callers tell
    // the two apart by isNull().
    return bytes.isNull() ? QByteArray("") : bytes;
}

bool S3Peers::storedEquals(const QString &key, const QString &file) const
{
    const QByteArray bytes = stored(key);
    if (bytes.isNull())
        return false;
    const QString copy = m_dir.path() + QStringLiteral("/stored-copy");
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.write(bytes);
    // Closing writes out the buffered bytes before cmp, another process, opens the copy.
    out.close();
    QProcess cmp;
    cmp.start(QStringLiteral("cmp"), {copy, file});
    return cmp.waitForFinished(30000) && cmp.exitStatus() == QProcess::NormalExit && cmp.exitCode() == 0;
}

// The third line of the text to sign is the scope, date/region/service/aws4_request. Starting from
// "AWS4" and the secret, each of its pieces is hashed with the result before it as the key; the
// last result signs the whole text.
QByteArray hmacChainSignature(const QByteArray &secret, const QByteArray &stringToSign)
{
    const QList<QByteArray> lines = stringToSign.split('\n');
    QByteArray key = "AWS4" + secret;
    for (const QByteArray &part : lines.value(2).split('/'))
        key = QMessageAuthenticationCode::hash(part, key, QCryptographicHash::Sha256);
    return QMessageAuthenticationCode::hash(stringToSign, key, QCryptographicHash::Sha256).toHex();
}

void SecretSigner::requestSignature(const QByteArray &, const QByteArray &stringToSign)
{
    if (refuse)
        emit signingFailed();
    else
        completeSigning(ACCESS_KEY_ID, hmacChainSignature(SECRET_ACCESS_KEY, stringToSign));
}

std::unique_ptr<TarnixAws::SigV4Signer> SecretSignerFactory::create(int method, QNetworkRequest *request,
                                                                    const QByteArray &region,
                                                                    const QByteArray &service)
{
    ++created;
    auto signer = std::make_unique<SecretSigner>(method, request, QString::fromUtf8(region),
                                                 QString::fromUtf8(service), clockOffset());
    // Copied when the signer is made: changing the factory's flag later affects only signers
    // created after that.
    signer->refuse = refuse;
    return signer;
}

} // namespace S3Test
