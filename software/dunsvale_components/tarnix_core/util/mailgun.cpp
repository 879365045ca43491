#include "tarnix_core/util/mailgun.h"

#include <QAuthenticator>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

QMutex g_serviceUrlMutex;
QUrl g_serviceUrl(QStringLiteral("https://api.mailgun.net"));

QByteArray dispositionValue(const QByteArray& text)
{
    // Quotes and line breaks would end the header value early.
    QByteArray safe = text;
    for (char& c : safe)
        if (c == '"' || c == '\r' || c == '\n' || c == '\\')
            c = '_';
    return safe;
}

QHttpPart textField(const QString& name, const QString& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QByteArray("form-data; name=\"") + dispositionValue(name.toUtf8()) + '"');
    // Marked, so that the service does not take the bytes for Latin-1.
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain; charset=utf-8"));
    part.setBody(value.toUtf8());
    return part;
}

} // namespace

QUrl Mailgun::serviceUrl()
{
    QMutexLocker lock(&g_serviceUrlMutex);
    return g_serviceUrl;
}

void Mailgun::setServiceUrl(const QUrl& url)
{
    QMutexLocker lock(&g_serviceUrlMutex);
    g_serviceUrl = url;
}

Mailgun::Mailgun(const QString& domain, const QString& apiKey, QObject* parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this)), m_apiKey(apiKey)
{
    m_messagesUrl = serviceUrl();
    m_messagesUrl.setPath(QStringLiteral("/v3/%1/messages").arg(domain));
    connect(m_network, &QNetworkAccessManager::finished, this, &Mailgun::onFinished);
    connect(m_network, &QNetworkAccessManager::authenticationRequired, this, &Mailgun::onAuthenticationRequired);
}

Mailgun::~Mailgun() = default;

void Mailgun::onFinished(QNetworkReply* reply)
{
    reply->deleteLater();
    emit mailStatus(reply->error() == QNetworkReply::NoError);
}

void Mailgun::onAuthenticationRequired(QNetworkReply*, QAuthenticator* authenticator)
{
    authenticator->setUser(QStringLiteral("api"));
    authenticator->setPassword(m_apiKey);
}

void Mailgun::send(const QString& from, const QString& to, const QString& subject, const QString& text,
                   const QStringList& attachments, const QStringList& cc, const QStringList& tags,
                   const QList<QPair<QString, QString>>& headers)
{
    QNetworkRequest request(m_messagesUrl);
    auto* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);

    body->append(textField(QStringLiteral("from"), from));
    body->append(textField(QStringLiteral("to"), to));
    body->append(textField(QStringLiteral("subject"), subject));
    body->append(textField(QStringLiteral("text"), text));
    for (const QString& address : cc)
        if (!address.isEmpty())
            body->append(textField(QStringLiteral("cc"), address));

    qint64 total = 0;
    for (const QString& path : attachments) {
        auto* file = new QFile(path, body);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            continue;
        }
        if (total + file->size() >= ATTACHMENT_LIMIT) {
            delete file;
            continue;
        }
        total += file->size();
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
        // The base name only: the local path would tell the recipient the user's folders.
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"attachment\"; filename=\"") +
                           dispositionValue(QFileInfo(path).fileName().toUtf8()) + '"');
        part.setBodyDevice(file);
        body->append(part);
    }

    for (const QString& tag : tags)
        if (!tag.isEmpty())
            body->append(textField(QStringLiteral("o:tag"), tag));
    for (const auto& header : headers)
        if (!header.first.isEmpty())
            body->append(textField(QStringLiteral("h:") + header.first, header.second));

    QNetworkReply* reply = m_network->post(request, body);
    body->setParent(reply);
}
