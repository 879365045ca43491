#pragma once

// The REST client of the cloud service: one user's login with one service
// instance and one selected remote site. Every request returns a promise at
// once and completes it when its reply has finished. GUI thread only.

#include "orbisk/cloud/cloud_promise.h"

#include <QByteArray>
#include <QFlags>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QJsonObject;
class QNetworkReply;
class QNetworkRequest;
class QUrlQuery;

namespace Cloud {
enum LoginState : int32_t;
enum DevicePermission : int;
struct Site;
struct Device;
struct DeviceDetails;
} // namespace Cloud

class CloudConnection : public QObject
{
    Q_OBJECT

public:
    struct FileUpload
    {
        QString fileName;
        // 1 a firmware file, anything else a project file.
        int32_t fileType = 0;
    };
    struct FileUploadTarget
    {
        QString bucket;
        QString path;
    };
    struct SignerResponse
    {
        QByteArray signature;
        QByteArray accessKeyId;
    };

    template <class T> using PromisePtr = std::shared_ptr<Cloud::Promise<T>>;
    template <class T> using Parser = std::function<void(const QJsonObject &body, const PromisePtr<T> &promise)>;

    CloudConnection();
    ~CloudConnection() override;

    // The same login, service and site with a network access manager of its
    // own; running requests stay with this connection.
    std::unique_ptr<CloudConnection> clone() const;
    bool operator==(const CloudConnection &other) const;
    bool operator!=(const CloudConnection &other) const { return !(*this == other); }

    const QByteArray &originDomain() const { return m_originDomain; }
    const QString &apiHost() const { return m_apiHost; }
    const QString &userId() const { return m_userId; }
    const QString &siteId() const { return m_siteId; }
    const QString &siteName() const { return m_siteName; }
    bool hasToken() const { return !m_authorization.isEmpty(); }
    bool isConnected() const { return !m_userId.isEmpty(); }
    bool isConnectedToSite() const { return isConnected() && !m_siteId.isEmpty(); }
    // Both hold the same user's same token.
    bool holdsLoginOf(const CloudConnection &other) const;

    bool setOriginDomain(const QByteArray &domain);
    bool setApiHost(const QString &host);
    void setSite(const QString &id, const QString &name);
    void setSiteId(const QString &id);
    void logout();
    void clear();

    QNetworkRequest createRequest(const QString &path, const QUrlQuery &query) const;
    template <class T> PromisePtr<T> createPromise(QNetworkReply *reply, Parser<T> parser);
    static QString errorMessage(const QJsonObject &body);
    void readToken(const QJsonObject &body);

    // The values of successful replies' bodies; whatever is missing or of
    // another type reads as empty, zero or none.
    static QString readTwoFactorStatus(const QJsonObject &body);
    static QString readUserId(const QJsonObject &body);
    static std::vector<Cloud::Site> readSites(const QJsonObject &body);
    static std::vector<Cloud::Device> readDevices(const QJsonObject &body);
    static Cloud::DeviceDetails readDeviceDetails(const QJsonObject &body);
    static QFlags<Cloud::DevicePermission> readPermissions(const QJsonObject &body);
    static QString readConnectionData(const QJsonObject &body);
    static std::vector<FileUploadTarget> readFileUploadTargets(const QJsonObject &body);
    static SignerResponse readSignerResponse(const QJsonObject &body);

    // Login.
    PromisePtr<Cloud::LoginState> login(const QString &email, const QString &password);
    PromisePtr<bool> authenticateTwoFactor(const QString &oneTimePassword);
    PromisePtr<bool> fetchCurrentUser();

    // Sites, devices, uploads and signatures.
    PromisePtr<std::vector<Cloud::Site>> fetchSites();
    PromisePtr<std::vector<Cloud::Device>> fetchDevices();
    PromisePtr<Cloud::DeviceDetails> fetchDeviceDetails(const QString &deviceId);
    PromisePtr<QFlags<Cloud::DevicePermission>> fetchPermissions(const QString &deviceId);
    // The provisioning text with which a controller joins the site; it holds
    // credentials and goes to the caller only.
    PromisePtr<QString> fetchConnectionData(const QString &logicalDeviceName);
    PromisePtr<std::vector<FileUploadTarget>> createFileUploads(const QString &deviceId,
                                                                const std::vector<FileUpload> &files);
    PromisePtr<bool> transferFileUploads(const QString &deviceId, const std::vector<FileUpload> &files);
    PromisePtr<SignerResponse> signString(const QByteArray &dateTime, const QByteArray &stringToSign);

signals:
    void originDomainChanged(const QByteArray &originDomain);
    void siteChanged(const QString &siteId);
    void connectedChanged(bool connected);
    void connectedToSiteChanged(bool connected);
    // The service no longer takes this login's token; the logout follows.
    void loginRefused();

private:
    // Paths here are percent-encoded, with each id as one segment; a null
    // path sends nothing and gets a reply that has already failed.
    QNetworkRequest requestFor(const QString &path, QUrl::ParsingMode mode, const QUrlQuery &query) const;
    static QString pathWithId(const QString &pattern, const QString &id);
    QNetworkReply *get(const QString &encodedPath, const QUrlQuery &query);
    QNetworkReply *post(const QString &encodedPath, const QJsonObject &body);
    QNetworkReply *refused();
    void emitConnectionState();

    QByteArray m_originDomain;
    QString m_apiHost;
    QString m_userId;
    QString m_siteId;
    QString m_siteName;
    // The whole header value, "Bearer " and the token.
    QByteArray m_authorization;
    // Counts the logins ended, so that a late answer can tell it is late.
    uint64_t m_session = 0;
    QNetworkAccessManager m_networkManager;
};
