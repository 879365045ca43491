#pragma once

#include "lx_objects/fixture_model_key.h"

#include <QNetworkProxy>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>

class FixtureLibrary;
class ProgressHandler;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QUrl;
class QThread;

// Keeps the downloaded copy of the online library's list files and fixture
// index current, and fetches single definitions on demand. GUI thread only.
class OnlineFixtureLibrary : public QObject
{
    Q_OBJECT

public:
    enum OnlineFixtureLibraryErrors
    {
        IndexUnavailable = 0
    };
    Q_ENUM(OnlineFixtureLibraryErrors)

    static const char *const IndexPath;
    // The settings key of the server's address, read by whoever creates the library.
    static const char *const AddressSetting;

    OnlineFixtureLibrary(const QString &baseAddress, const QString &systemFolder, const QString &userFolder,
                         const QString &downloadsFolder, const QNetworkProxy *proxy = nullptr);
    ~OnlineFixtureLibrary() override;

    // The local path of the downloaded definition, or empty text on any failure.
    QString downloadFixture(const FixtureLibrary &library, const FixtureModelKey &key,
                            ProgressHandler *progress = nullptr);
    // How long downloadFixture waits for its reply, in milliseconds.
    static constexpr int DOWNLOAD_TIMEOUT = 20000;
    void setDownloadTimeout(int milliseconds) { m_downloadTimeout = milliseconds; }
    QSqlQuery &indexQuery();
    const QString &downloadsFolder() const { return m_downloadsFolder; }

    static QStringList listFiles();

signals:
    void newFixtureDownloaded(const QString &path);
    void onlineFixtureLibraryError(OnlineFixtureLibrary::OnlineFixtureLibraryErrors error);

public slots:
    void networkReplyFinished(QNetworkReply *reply);

private:
    // Opens the index and sends the list requests; once, on first use or
    // from the event loop after the constructor.
    void start();
    void openIndex();
    void closeIndex();
    void requestListFiles();
    void requestListFile(const QString &relativePath);
    QUrl address(const QString &path) const;
    QNetworkRequest request(const QString &path) const;
    QString relativePathOf(const QUrl &requestUrl) const;
    // Stores a finished answer as the manager's replies and the definition
    // downloads have it; true when its body was stored.
    bool takeAnswer(const QUrl &requestUrl, const QUrl &finalUrl, int status, const QByteArray &body,
                    const QByteArray &etagHeader);
    bool storeBody(const QString &localPath, const QString &folder, const QByteArray &body);

    QNetworkAccessManager *m_network = nullptr;
    // DefaultProxy when none was given: the application's then.
    QNetworkProxy m_proxy;
    bool m_hasProxy = false;
    bool m_started = false;
    QString m_baseAddress;
    QString m_systemFolder;
    QString m_userFolder;
    QString m_downloadsFolder;
    QString m_versionPath;
    QSqlDatabase m_database;
    QSqlQuery m_indexQuery;
    int m_downloadTimeout = DOWNLOAD_TIMEOUT;
    std::unique_ptr<QThread> m_tlsSetUp;
};
