#pragma once

// Maps the origin of each known cloud portal to its API host and display
// name: a list downloaded once per start (with its ETag, so an unchanged list
// is not fetched again), cached, and followed by the built-in portals.
// GUI thread only.

#include <QHash>
#include <QObject>
#include <QString>

#include <vector>

class QNetworkAccessManager;
class QNetworkProxy;
class QNetworkReply;

struct CloudProvider
{
    QString origin;
    QString apiDomain;
    QString name;
};

class OnlineCloudProviderLibrary : public QObject
{
    Q_OBJECT

public:
    static const QString FileName;
    static const QString EtagKey;
    // Settings keys of the addresses, each with its built-in default.
    static const QString DownloadAddressKey;
    static const QString ProductionPortalKey;
    static const QString DemoPortalKey;
    static const QString DefaultApiHostKey;
    static const QString DemoApiHostKey;
    // A provider list is a few entries; anything far larger is not one.
    static constexpr qint64 MAX_FILE_BYTES = 1 << 20;

    explicit OnlineCloudProviderLibrary(const QString &cacheFolder, const QNetworkProxy *proxy = nullptr);
    ~OnlineCloudProviderLibrary() override;

    QString apiDomainForOrigin(const QString &origin) const;
    QString displayNameForOrigin(const QString &origin) const;
    bool hasOrigin(const QString &origin) const;

    const QString &cacheFolder() const { return m_cacheFolder; }
    const QString &cacheFilePath() const { return m_cacheFilePath; }
    const std::vector<CloudProvider> &providers() const { return m_providers; }

    // The entries of a provider file, appended in file order; false when the
    // file is not a JSON array (and so not a provider list at all).
    static bool readProviders(const QByteArray &bytes, std::vector<CloudProvider> &providers);

    // The address the list is downloaded from (a setting).
    static QString downloadAddress();
    static QString defaultApiHost();

private:
    void downloadFinished(QNetworkReply *reply);
    void reload();
    const CloudProvider *find(const QString &origin) const;

    QString m_cacheFolder;
    QString m_cacheFilePath;
    std::vector<CloudProvider> m_providers;
    // Origin to the index of its first provider, which wins every lookup.
    QHash<QString, size_t> m_firstByOrigin;
    QNetworkAccessManager *m_networkAccessManager = nullptr;
};
