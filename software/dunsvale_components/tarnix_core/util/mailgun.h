#pragma once

#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;

// Sends one e-mail per call through the mail service's HTTP API; the outcome arrives once per
// call through mailStatus, on the thread that owns the object.
class Mailgun : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 ATTACHMENT_LIMIT = 25165824; // 24 MiB for all attachments together

    Mailgun(const QString& domain, const QString& apiKey, QObject* parent = nullptr);
    ~Mailgun() override;

    void send(const QString& from, const QString& to, const QString& subject, const QString& text,
              const QStringList& attachments, const QStringList& cc, const QStringList& tags,
              const QList<QPair<QString, QString>>& headers);

    // The service's base URL (scheme, host and port); a setting so that it can be pointed elsewhere.
    static QUrl serviceUrl();
    static void setServiceUrl(const QUrl& url);

    QUrl messagesUrl() const { return m_messagesUrl; }

signals:
    void mailStatus(bool success);

private:
    void onFinished(QNetworkReply* reply);
    void onAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);

    QNetworkAccessManager* m_network;
    QUrl m_messagesUrl;
    QString m_apiKey;
};
