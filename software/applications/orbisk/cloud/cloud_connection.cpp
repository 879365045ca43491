#include "orbisk/cloud/cloud_connection.h"

#include "orbisk/cloud/cloud_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <cstring>

namespace {

// Marks the replies of the login steps, which report a refusal as their
// own result.
constexpr const char *LOGIN_STEP = "cloudLoginStep";

QNetworkReply *loginStep(QNetworkReply *reply)
{
    reply->setProperty(LOGIN_STEP, true);
    return reply;
}

} // namespace

CloudConnection::CloudConnection() = default;

CloudConnection::~CloudConnection()
{
    // The running replies go with the network access manager; none of them
    // may reach this half-destroyed connection on the way.
    for (QNetworkReply *reply : m_networkManager.findChildren<QNetworkReply *>())
        reply->disconnect(this);
}

std::unique_ptr<CloudConnection> CloudConnection::clone() const
{
    auto copy = std::make_unique<CloudConnection>();
    copy->m_originDomain = m_originDomain;
    copy->m_apiHost = m_apiHost;
    copy->m_userId = m_userId;
    copy->m_siteId = m_siteId;
    copy->m_siteName = m_siteName;
    copy->m_authorization = m_authorization;
    return copy;
}

bool CloudConnection::operator==(const CloudConnection &other) const
{
    return m_originDomain == other.m_originDomain && m_apiHost == other.m_apiHost && m_userId == other.m_userId &&
           m_siteId == other.m_siteId && m_siteName == other.m_siteName &&
           m_authorization == other.m_authorization;
}

bool CloudConnection::holdsLoginOf(const CloudConnection &other) const
{
    return !m_authorization.isEmpty() && m_authorization == other.m_authorization &&
           m_userId == other.m_userId;
}

void CloudConnection::emitConnectionState()
{
    emit connectedChanged(isConnected());
    emit connectedToSiteChanged(isConnectedToSite());
}

bool CloudConnection::setOriginDomain(const QByteArray &domain)
{
    if (domain == m_originDomain)
        return false;
    if (!m_siteId.isEmpty()) {
        m_siteId.clear();
        m_siteName.clear();
        emitConnectionState();
        emit siteChanged(m_siteId);
    }
    logout();
    m_originDomain = domain;
    emit originDomainChanged(m_originDomain);
    return true;
}

bool CloudConnection::setApiHost(const QString &host)
{
    if (host == m_apiHost)
        return false;
    m_apiHost = host;
    logout();
    return true;
}

void CloudConnection::setSite(const QString &id, const QString &name)
{
    if (id == m_siteId && name == m_siteName)
        return;
    m_siteId = id;
    m_siteName = name;
    emitConnectionState();
    emit siteChanged(m_siteId);
}

void CloudConnection::setSiteId(const QString &id)
{
    if (id == m_siteId)
        return;
    m_siteId = id;
    m_siteName.clear();
    emitConnectionState();
    emit siteChanged(m_siteId);
}

void CloudConnection::logout()
{
    // Also when nothing is held yet: a login still on its way has ended.
    ++m_session;
    if (m_userId.isEmpty() && m_authorization.isEmpty())
        return;
    m_authorization.clear();
    m_userId.clear();
    emit connectedChanged(false);
    emit connectedToSiteChanged(false);
}

void CloudConnection::clear()
{
    const bool hadOrigin = !m_originDomain.isEmpty();
    m_originDomain.clear();
    m_apiHost.clear();
    m_siteId.clear();
    m_siteName.clear();
    logout();
    if (hadOrigin)
        emit originDomainChanged(m_originDomain);
}

QNetworkRequest CloudConnection::createRequest(const QString &path, const QUrlQuery &query) const
{
    return requestFor(path, QUrl::DecodedMode, query);
}

QNetworkRequest CloudConnection::requestFor(const QString &path, QUrl::ParsingMode mode, const QUrlQuery &query) const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(m_apiHost, QUrl::DecodedMode);
    url.setPath(path, mode);
    if (!query.isEmpty())
        url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Origin", "https://" + m_originDomain);
    request.setRawHeader("Accept", "application/vnd.api+json");
    request.setRawHeader("Accept-Version", "v1");
    request.setRawHeader("Content-Type", "application/json");
    if (!m_authorization.isEmpty())
        request.setRawHeader("Authorization", m_authorization);
    return request;
}

QString CloudConnection::pathWithId(const QString &pattern, const QString &id)
{
    // Ids come from the service and from project files: a slash or a
    // question mark in one must not reach another resource. QUrl decodes
    // "%2E" back to a dot, so "." and ".." cannot be sent as one segment at
    // all, and an empty one vanishes where the server merges slashes.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return QString();
    return pattern.arg(QString::fromLatin1(QUrl::toPercentEncoding(id)));
}

QNetworkReply *CloudConnection::get(const QString &encodedPath, const QUrlQuery &query)
{
    if (encodedPath.isNull())
        return refused();
    return m_networkManager.get(requestFor(encodedPath, QUrl::StrictMode, query));
}

QNetworkReply *CloudConnection::post(const QString &encodedPath, const QJsonObject &body)
{
    if (encodedPath.isNull())
        return refused();
    return m_networkManager.post(requestFor(encodedPath, QUrl::StrictMode, QUrlQuery()),
                                 QJsonDocument(body).toJson(QJsonDocument::Compact));
}

namespace {

// Stands for a request that was never sent. It answers as the service
// refuses one, once the caller has its promise, so that callers meet one
// kind of failure.
class RefusedReply : public QNetworkReply
{
public:
    explicit RefusedReply(QObject *parent) : QNetworkReply(parent), m_body(R"({"errors":[{"detail":"Invalid id"}]})")
    {
        setOperation(QNetworkAccessManager::CustomOperation);
        setError(QNetworkReply::ProtocolInvalidOperationError, QStringLiteral("Invalid id"));
        open(QIODevice::ReadOnly);
        setFinished(true);
        QMetaObject::invokeMethod(this, &QNetworkReply::finished, Qt::QueuedConnection);
    }
    void abort() override {}
    qint64 bytesAvailable() const override { return m_body.size() + QNetworkReply::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(m_body.size()));
        memcpy(data, m_body.constData(), size_t(count));
        m_body.remove(0, int(count));
        return count;
    }

private:
    QByteArray m_body;
};

} // namespace

QNetworkReply *CloudConnection::refused()
{
    // A child of the manager, as every reply is, so that it goes with it.
    return new RefusedReply(&m_networkManager);
}

template <class T> CloudConnection::PromisePtr<T> CloudConnection::createPromise(QNetworkReply *reply, Parser<T> parser)
{
    auto promise = std::make_shared<Cloud::Promise<T>>();
    promise->reply = reply;
    std::weak_ptr<Cloud::Promise<T>> weak = promise;
    connect(reply, &QNetworkReply::finished, this, [this, weak, reply, session = m_session, parser = std::move(parser)] {
        reply->deleteLater();
        const PromisePtr<T> held = weak.lock();
        if (!held)
            return;
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        // Redirects are not followed (the token must not travel), and what
        // was asked has not happened: Qt reports them without an error.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (reply->error() != QNetworkReply::NoError || (status.isValid() && status.toInt() / 100 != 2)) {
            // The service no longer takes the token this login still holds
            // (a session revoked or expired there): the login has ended. The
            // login steps keep theirs, so that a wrong code can be retried.
            const bool ended = status.toInt() == 401 && session == m_session &&
                               !reply->property(LOGIN_STEP).toBool() && !m_authorization.isEmpty() &&
                               reply->request().rawHeader("Authorization") == m_authorization;
            const QPointer<CloudConnection> self(this);
            held->fail(errorMessage(body));
            if (ended && self && session == m_session)
                emit loginRefused();
            if (ended && self && session == m_session)
                logout();
            return;
        }
        // An answer to a login that has ended since may neither bring its
        // token or user back nor count as this login's.
        if (session != m_session) {
            held->fail(QStringLiteral("Connection error"));
            return;
        }
        readToken(body);
        parser(body, held);
    });
    return promise;
}

template CloudConnection::PromisePtr<bool> CloudConnection::createPromise(QNetworkReply *, Parser<bool>);
template CloudConnection::PromisePtr<QString> CloudConnection::createPromise(QNetworkReply *, Parser<QString>);
template CloudConnection::PromisePtr<Cloud::LoginState> CloudConnection::createPromise(QNetworkReply *,
                                                                                       Parser<Cloud::LoginState>);
template CloudConnection::PromisePtr<Cloud::DeviceDetails>
CloudConnection::createPromise(QNetworkReply *, Parser<Cloud::DeviceDetails>);
template CloudConnection::PromisePtr<QFlags<Cloud::DevicePermission>>
CloudConnection::createPromise(QNetworkReply *, Parser<QFlags<Cloud::DevicePermission>>);
template CloudConnection::PromisePtr<std::vector<Cloud::Site>>
CloudConnection::createPromise(QNetworkReply *, Parser<std::vector<Cloud::Site>>);
template CloudConnection::PromisePtr<std::vector<Cloud::Device>>
CloudConnection::createPromise(QNetworkReply *, Parser<std::vector<Cloud::Device>>);
template CloudConnection::PromisePtr<std::vector<CloudConnection::FileUploadTarget>>
CloudConnection::createPromise(QNetworkReply *, Parser<std::vector<FileUploadTarget>>);
template CloudConnection::PromisePtr<CloudConnection::SignerResponse>
CloudConnection::createPromise(QNetworkReply *, Parser<SignerResponse>);

QString CloudConnection::errorMessage(const QJsonObject &body)
{
    QStringList details;
    for (const QJsonValue &error : body.value(QLatin1String("errors")).toArray()) {
        const QJsonValue detail = error.toObject().value(QLatin1String("detail"));
        if (detail.isString())
            details << detail.toString();
    }
    const QString text = details.join(QLatin1String(", "));
    return text.isEmpty() ? QStringLiteral("Connection error") : text;
}

QString CloudConnection::readTwoFactorStatus(const QJsonObject &body)
{
    return body.value(QLatin1String("meta")).toObject().value(QLatin1String("two_factor_status")).toString();
}

QString CloudConnection::readUserId(const QJsonObject &body)
{
    return body.value(QLatin1String("data")).toObject().value(QLatin1String("id")).toString();
}

void CloudConnection::readToken(const QJsonObject &body)
{
    const QJsonValue token = body.value(QLatin1String("meta")).toObject().value(QLatin1String("token"));
    if (token.isString())
        m_authorization = "Bearer " + token.toString().toUtf8();
}

CloudConnection::PromisePtr<Cloud::LoginState> CloudConnection::login(const QString &email, const QString &password)
{
    QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    return createPromise<Cloud::LoginState>(
        loginStep(post(QStringLiteral("/authenticate"), body)),
        [this](const QJsonObject &reply, const PromisePtr<Cloud::LoginState> &promise) {
            const QString status = readTwoFactorStatus(reply);
            if (status == QLatin1String("active")) {
                promise->complete(Cloud::TwoFactorRequired, QString());
                return;
            }
            if (status == QLatin1String("needs_setup")) {
                promise->complete(Cloud::TwoFactorSetupRequired, QString());
                return;
            }
            std::weak_ptr<Cloud::Promise<Cloud::LoginState>> weak = promise;
            fetchCurrentUser()->then(this, [this, weak](bool, const QString &error) {
                // A login whose user could not be read has not logged in:
                // the token stays, the user stays unknown.
                if (const auto held = weak.lock())
                    held->complete(error.isEmpty() ? Cloud::LoggedIn : Cloud::Failed, error);
                emitConnectionState();
            });
        });
}

CloudConnection::PromisePtr<bool> CloudConnection::authenticateTwoFactor(const QString &oneTimePassword)
{
    QJsonObject body{{QStringLiteral("one_time_password"), oneTimePassword}};
    return createPromise<bool>(loginStep(post(QStringLiteral("/two_factor_authenticate"), body)),
                               [this](const QJsonObject &, const PromisePtr<bool> &promise) {
                                   std::weak_ptr<Cloud::Promise<bool>> weak = promise;
                                   fetchCurrentUser()->then(this, [this, weak](bool ok, const QString &error) {
                                       if (const auto held = weak.lock())
                                           held->complete(ok, error);
                                       emitConnectionState();
                                   });
                               });
}

CloudConnection::PromisePtr<bool> CloudConnection::fetchCurrentUser()
{
    return createPromise<bool>(loginStep(get(QStringLiteral("/users/current"), QUrlQuery())),
                               [this](const QJsonObject &body, const PromisePtr<bool> &promise) {
                                   m_userId = readUserId(body);
                                   promise->complete(true, QString());
                               });
}
