#include "tarnix_core/network/version_checker.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// The page and file links are opened by the application: only web addresses are kept.
QUrl versionCheckerWebUrl(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

bool versionCheckerNewer(const SoftwareVersion& a, const SoftwareVersion& b)
{
    return b < a;
}

} // namespace

QUrl VersionChecker::feedUrl(const QUrl& server)
{
    QUrl url = server;
    url.setPath(QLatin1String(FEED_PATH));
    return url;
}

VersionChecker::VersionChecker(const SoftwareVersion& runningVersion, const QUrl& feedUrl,
                               const QNetworkProxy* proxy, QObject* parent)
    : QObject(parent), m_runningVersion(runningVersion), m_network(new QNetworkAccessManager(this))
{
    if (proxy)
        m_network->setProxy(*proxy);
    connect(m_network, &QNetworkAccessManager::finished, this, &VersionChecker::onReplyFinished);
    QNetworkRequest request(feedUrl);
    // Redirects are followed, except from https to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { onReplyData(reply); });
}

SoftwareVersion VersionChecker::availableVersion(int kind) const
{
    switch (kind) {
    case Update: return m_availableUpdate;
    case Upgrade: return m_availableUpgrade;
    case PreRelease: return m_availablePreRelease;
    default: return SoftwareVersion();
    }
}

QUrl VersionChecker::downloadPage(const SoftwareVersion& version) const
{
    const auto entry = m_releases.find(version);
    if (entry == m_releases.end())
        return QUrl();
    const auto pair = entry->second.platforms.find(BUILD_PLATFORM);
    return pair == entry->second.platforms.end() ? QUrl() : pair->second.first;
}

QString VersionChecker::releaseNotes(const SoftwareVersion& version) const
{
    const auto entry = m_releases.find(version);
    return entry == m_releases.end() ? QString() : entry->second.notes;
}

// Read as it arrives: the reply would otherwise keep every byte until its
// end, and a feed without one would never be answered.
void VersionChecker::onReplyData(QNetworkReply* reply)
{
    if (m_feedCutOff)
        return;
    m_feed += reply->read(MAX_FEED_BYTES - m_feed.size());
    if (m_feed.size() >= MAX_FEED_BYTES && reply->bytesAvailable() > 0) {
        m_feedCutOff = true;
        reply->abort();
    }
}

void VersionChecker::onReplyFinished(QNetworkReply* reply)
{
    if (reply->error() == QNetworkReply::NoError || m_feedCutOff) {
        onReplyData(reply);
        m_releases.clear();
        m_currentRelease = SoftwareVersion();
        m_currentPlatform = 0;
        // An oversized reply is cut off, which ends the parse as a malformed document does.
        reader.clear();
        reader.addData(m_feed);
        parseElements(handlers("top"));
        reader.clear();
    }
    m_feed.clear();
    reply->deleteLater();
    emit releaseDataAvailable();
}

void VersionChecker::parseReleases()
{
    parseElements(handlers("releases"));
}

void VersionChecker::parseRelease()
{
    const QString text = reader.attributes().value(QLatin1String("version")).toString();
    // A number too large for its field would be offered as another version.
    m_currentRelease = SoftwareVersion::fitsFields(text) ? SoftwareVersion::fromString(text) : SoftwareVersion();
    if (m_currentRelease.isNull()) {
        reader.readElementText(QXmlStreamReader::SkipChildElements);
        m_currentRelease = SoftwareVersion();
        return;
    }
    parseElements(handlers("release"));
    judgeRelease(m_currentRelease);
    m_currentRelease = SoftwareVersion();
}

void VersionChecker::parseNotes()
{
    const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
    if (!reader.hasError())
        m_releases[m_currentRelease].notes = text;
}

void VersionChecker::parsePlatform()
{
    const QStringRef os = reader.attributes().value(QLatin1String("os"));
    if (os == QLatin1String("win32"))
        m_currentPlatform = 1;
    else if (os == QLatin1String("macosx"))
        m_currentPlatform = 2;
    else {
        reader.skipCurrentElement();
        return;
    }
    parseElements(handlers("platform"));
    m_currentPlatform = 0;
}

QPair<QUrl, QUrl>& VersionChecker::currentPair()
{
    return m_releases[m_currentRelease].platforms[m_currentPlatform];
}

void VersionChecker::parseDownloadPage()
{
    const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (!reader.hasError())
        currentPair().first = versionCheckerWebUrl(text);
}

void VersionChecker::parseDownloadFile()
{
    const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (!reader.hasError())
        currentPair().second = versionCheckerWebUrl(text);
}

void VersionChecker::parseMessage()
{
    reader.skipCurrentElement();
}

void VersionChecker::judgeRelease(const SoftwareVersion& r)
{
    if (!versionCheckerNewer(r, m_runningVersion))
        return;
    const auto entry = m_releases.find(r);
    if (entry == m_releases.end() || entry->second.platforms.count(BUILD_PLATFORM) == 0)
        return;
    if (r.release != 0) {
        if (versionCheckerNewer(r, m_availablePreRelease))
            m_availablePreRelease = r;
    } else if (r.major == m_runningVersion.major && r.minor == m_runningVersion.minor) {
        if (versionCheckerNewer(r, m_availableUpdate))
            m_availableUpdate = r;
    } else if (versionCheckerNewer(r, m_availableUpgrade)) {
        m_availableUpgrade = r;
    }
}

// Built once and shared by every checker.
const VersionChecker::HandlerTable& VersionChecker::handlers(const char* which)
{
    using Table = XMLParser<VersionChecker>::HandlerTable;
    static const Table top{{QStringLiteral("releases"), &VersionChecker::parseReleases}};
    static const Table releases{{QStringLiteral("release"), &VersionChecker::parseRelease},
                                {QStringLiteral("message"), &VersionChecker::parseMessage}};
    static const Table release{{QStringLiteral("platform"), &VersionChecker::parsePlatform},
                               {QStringLiteral("notes"), &VersionChecker::parseNotes},
                               {QStringLiteral("message"), &VersionChecker::parseMessage}};
    static const Table platform{{QStringLiteral("downloadpage"), &VersionChecker::parseDownloadPage},
                                {QStringLiteral("downloadfile"), &VersionChecker::parseDownloadFile}};
    const QByteArray name(which);
    if (name == "top")
        return top;
    if (name == "releases")
        return releases;
    if (name == "release")
        return release;
    return platform;
}
