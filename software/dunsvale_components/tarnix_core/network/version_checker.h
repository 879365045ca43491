#pragma once

#include "tarnix_core/network/xml_parser.h"
#include "tarnix_core/util/software_version.h"

#include <QMap>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <map>

class QNetworkAccessManager;
class QNetworkProxy;
class QNetworkReply;

// Reads the release feed once and works out which newer releases exist for the running
// version on this platform.
class VersionChecker : public QObject, public XMLParser<VersionChecker>
{
    Q_OBJECT
    friend class XMLParser<VersionChecker>;

public:
    enum Kind { Update = 0, Upgrade = 1, PreRelease = 2 };

    // The platform this build offers releases for ("win32" in the feed).
    static constexpr int BUILD_PLATFORM = 1;
    static constexpr const char* FEED_PATH = "/orbisk_notifications.xml";
    // Replies beyond this are cut off; the feed is a few kilobytes.
    static constexpr qint64 MAX_FEED_BYTES = 1024 * 1024;

    // The feed's address on the given server (scheme and host, such as a setting holds).
    static QUrl feedUrl(const QUrl& server);

    VersionChecker(const SoftwareVersion& runningVersion, const QUrl& feedUrl, const QNetworkProxy* proxy = nullptr,
                   QObject* parent = nullptr);

    SoftwareVersion availableVersion(int kind) const;
    QUrl downloadPage(const SoftwareVersion& version) const;
    QString releaseNotes(const SoftwareVersion& version) const;

signals:
    void releaseDataAvailable();

private:
    struct ReleaseEntry
    {
        QString notes;
        std::map<int, QPair<QUrl, QUrl>> platforms; // download page, download file
    };
    struct VersionOrder
    {
        bool operator()(const SoftwareVersion& a, const SoftwareVersion& b) const { return a < b; }
    };

    static const HandlerTable& handlers(const char* which);
    void onReplyData(QNetworkReply* reply);
    void onReplyFinished(QNetworkReply* reply);
    void parseReleases();
    void parseRelease();
    void parseNotes();
    void parsePlatform();
    void parseDownloadPage();
    void parseDownloadFile();
    void parseMessage();
    void judgeRelease(const SoftwareVersion& release);
    QPair<QUrl, QUrl>& currentPair();

    SoftwareVersion m_runningVersion;
    SoftwareVersion m_availableUpdate;
    SoftwareVersion m_availableUpgrade;
    SoftwareVersion m_availablePreRelease;
    std::map<SoftwareVersion, ReleaseEntry, VersionOrder> m_releases;
    SoftwareVersion m_currentRelease;
    int m_currentPlatform = 0;
    QNetworkAccessManager* m_network = nullptr;
    // What has come of the reply so far, never more than the limit.
    QByteArray m_feed;
    bool m_feedCutOff = false;
};
