/*
 * Looks up cloud portals by origin in a list of cached entries followed by two built-in ones. The
 * constructor loads the cache at once, so lookups work before any reply, then starts an
 * asynchronous download; downloadFinished checks the body, writes the cache file, stores its ETag
 * and calls reload again. Lookups go through find and the m_firstByOrigin index, which reload
 * rebuilds together with m_providers. A failed or rejected download leaves the loaded list as it
 * was.
 */
#include "orbisk/cloud/online_cloud_provider_library.h"

#include "os/durable_file.h"
#include "tarnix_core/settings/versioned_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

const QString OnlineCloudProviderLibrary::FileName = QStringLiteral("cloud_providers.json");
const QString OnlineCloudProviderLibrary::EtagKey = QStringLiteral("/cloud_providers.json");
const QString OnlineCloudProviderLibrary::DownloadAddressKey = QStringLiteral("Cloud/ProviderListAddress");
const QString OnlineCloudProviderLibrary::ProductionPortalKey = QStringLiteral("Cloud/ProductionPortal");
const QString OnlineCloudProviderLibrary::DemoPortalKey = QStringLiteral("Cloud/DemoPortal");
const QString OnlineCloudProviderLibrary::DefaultApiHostKey = QStringLiteral("Cloud/ApiHost");
const QString OnlineCloudProviderLibrary::DemoApiHostKey = QStringLiteral("Cloud/DemoApiHost");

namespace {

QString providerSetting(const QString &key, const char *builtIn)
{
    return VersionedSettings::instance().value(key, QString::fromLatin1(builtIn)).toString();
}

// A JSON text member, null when absent or of another type; an empty text
// stays empty, not null, since it means something else.
QString providerText(const QJsonObject &object, const char *name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isString())
        return QString();
    const QString text = value.toString();
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace

QString OnlineCloudProviderLibrary::downloadAddress()
{
    return providerSetting(DownloadAddressKey, "https://downloads.tirnelcontrols.com");
}

QString OnlineCloudProviderLibrary::defaultApiHost()
{
    return providerSetting(DefaultApiHostKey, "api.cloud.tirnelcontrols.com");
}

OnlineCloudProviderLibrary::OnlineCloudProviderLibrary(const QString &cacheFolder, const QNetworkProxy *proxy)
    : m_cacheFolder(cacheFolder), m_cacheFilePath(cacheFolder + QLatin1Char('/') + FileName)
{
    reload();
    m_networkAccessManager = new QNetworkAccessManager(this);
    if (proxy)
        m_networkAccessManager->setProxy(*proxy);

    QString etag;
    // The saved ETag is used only while the cached file exists; otherwise a not-modified answer
    // would leave no downloaded list to load.
    if (QFileInfo::exists(m_cacheFilePath)) {
        const QVariant stored = VersionedSettings::instance().value(EtagKey, QVariant(), true);
        if (stored.isValid())
            etag = stored.toString();
    } else {
        etag = QLatin1String("");
    }
    QNetworkRequest request(QUrl(downloadAddress() + QLatin1Char('/') + FileName));
    if (!etag.isNull())
        request.setRawHeader("If-None-Match", etag.isEmpty() ? QByteArray("") : etag.toLatin1());
    // Redirects are followed unless they lead from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_networkAccessManager->get(request);
    // Stops an oversized download while it is still arriving. The abort makes the reply finish
    // with an error, so downloadFinished returns early.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > MAX_FILE_BYTES)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { downloadFinished(reply); });
}

OnlineCloudProviderLibrary::~OnlineCloudProviderLibrary() = default;

void OnlineCloudProviderLibrary::downloadFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // A 304 reply also ends here: the cached list is still current and was loaded by the
    // constructor.
    if (reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    // The body is checked before anything is replaced: a page that is not a
    // provider list (a captive portal's, say) must not displace a good list
    // for as long as its ETag matches.
    const QByteArray body = reply->read(MAX_FILE_BYTES + 1);
    std::vector<CloudProvider> entries;
    // At most one byte beyond the limit was read, so a body of 1048576 bytes passes, while a
    // longer one shows up as 1048577 and is refused.
    if (body.size() > MAX_FILE_BYTES || !readProviders(body, entries))
        return;
    QDir().mkpath(m_cacheFolder);
    Os::DurableFile file(m_cacheFilePath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(body) != body.size() || !file.commit()) {
        file.discard();
        return;
    }
    // Reached only after the commit, so a failed write cannot pair the new ETag with the old file
    // and have later requests answered as unchanged.
    QString etag = QString::fromLatin1(reply->rawHeader("ETag"));
    // Web servers may add this suffix to the tag of a compressed reply; "abc-gzip" is stored as
    // "abc", the tag of the plain file.
    etag.remove(QStringLiteral("-gzip"));
    VersionedSettings::instance().setValue(EtagKey, etag);
    reload();
}

bool OnlineCloudProviderLibrary::readProviders(const QByteArray &bytes, std::vector<CloudProvider> &providers)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        return false;
    // An element that is not an object converts to an empty one, has no origin and is skipped, so
    // [{"origin": "a"}, 5] gives one provider and true. An empty array counts as a valid list too.
    for (const QJsonValue &value : document.array()) {
        const QJsonObject entry = value.toObject();
        CloudProvider provider{providerText(entry, "origin"), providerText(entry, "apiDomain"),
                               providerText(entry, "name")};
        if (!provider.origin.isEmpty())
            providers.push_back(std::move(provider));
    }
    return true;
}

// Pointers returned by find refer into m_providers and do not survive this call.
void OnlineCloudProviderLibrary::reload()
{
    m_providers.clear();
    QFile file(m_cacheFilePath);
    // A missing, oversized or unparsable cache file leaves just the built-in portals.
    if (file.size() <= MAX_FILE_BYTES && file.open(QIODevice::ReadOnly))
        readProviders(file.readAll(), m_providers);
    // The null apiDomain makes apiDomainForOrigin fall back to defaultApiHost; the demo portal
    // below brings its own host.
    m_providers.push_back({providerSetting(ProductionPortalKey, "cloud.tirnelcontrols.com"), QString(),
                           QStringLiteral("Tirnel Cloud")});
    m_providers.push_back({providerSetting(DemoPortalKey, "demo.cloud.tirnelcontrols.com"),
                           providerSetting(DemoApiHostKey, "api.demo.cloud.tirnelcontrols.com"),
                           QStringLiteral("Tirnel Cloud (Demo)")});
    m_firstByOrigin.clear();
    for (size_t i = 0; i < m_providers.size(); ++i) {
        // The first entry keeps the origin, and the built-in portals come last, so a downloaded
        // entry with the same origin overrides them in lookups, though providers() still lists
        // both.
        if (!m_firstByOrigin.contains(m_providers[i].origin))
            m_firstByOrigin.insert(m_providers[i].origin, i);
    }
}

const CloudProvider *OnlineCloudProviderLibrary::find(const QString &origin) const
{
    const auto found = m_firstByOrigin.constFind(origin);
    return found == m_firstByOrigin.constEnd() ? nullptr : &m_providers[*found];
}

QString OnlineCloudProviderLibrary::apiDomainForOrigin(const QString &origin) const
{
    const CloudProvider *provider = find(origin);
    if (!provider)
        return QString();
    return provider->apiDomain.isNull() ? defaultApiHost() : provider->apiDomain;
}

// A known origin without a name is shown as the origin itself; an unknown one gives a null string.
QString OnlineCloudProviderLibrary::displayNameForOrigin(const QString &origin) const
{
    const CloudProvider *provider = find(origin);
    if (!provider)
        return QString();
    return provider->name.isNull() ? provider->origin : provider->name;
}

bool OnlineCloudProviderLibrary::hasOrigin(const QString &origin) const
{
    return find(origin) != nullptr;
}
