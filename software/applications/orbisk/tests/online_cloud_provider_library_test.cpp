#include "orbisk/cloud/online_cloud_provider_library.h"

#include "cloud_test_support.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace CloudTest;

namespace {

const char GOOD_LIST[] = R"([
 {"origin":"portal.one","apiDomain":"api.one","name":"One"},
 {"origin":"prod.portal.test","apiDomain":"api.override.test","name":"Override"},
 {"origin":"empty.api","apiDomain":""},
 {"origin":"noname","name":5,"apiDomain":7},
 {"origin":""},
 {"apiDomain":"no.origin"},
 "not an object",
 {"origin":"portal.one","apiDomain":"api.second","name":"Second"}
])";

// The front serves one provider file per folder; the log shows the
// condition each request carried.
class ProviderFront : public CloudFront
{
public:
    explicit ProviderFront(const QString &locations = QString())
        : CloudFront({}, locations + QStringLiteral("    location ~ /cloud_providers\\.json$ { }\n"),
                     QStringLiteral("$status|$request_uri|[$http_if_none_match]"))
    {
    }
};

class OnlineCloudProviderLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VersionedSettings &settings = VersionedSettings::instance();
        settings.remove(OnlineCloudProviderLibrary::EtagKey, true);
        settings.setValue(OnlineCloudProviderLibrary::ProductionPortalKey, "prod.portal.test");
        settings.setValue(OnlineCloudProviderLibrary::DemoPortalKey, "demo.portal.test");
        settings.setValue(OnlineCloudProviderLibrary::DemoApiHostKey, "api.demo.test");
        settings.setValue(OnlineCloudProviderLibrary::DefaultApiHostKey, "api.default.test");
        base(QString());
    }
    static void base(const QString &folder)
    {
        VersionedSettings::instance().setValue(OnlineCloudProviderLibrary::DownloadAddressKey,
                                               QStringLiteral("https://127.0.0.1") + folder);
    }
    static QString etag()
    {
        return VersionedSettings::instance().value(OnlineCloudProviderLibrary::EtagKey).toString();
    }
    // Waits until the library's one download has been handled.
    static bool downloaded(OnlineCloudProviderLibrary &library)
    {
        auto *manager = library.findChild<QNetworkAccessManager *>();
        bool seen = false;
        QObject scope;
        QObject::connect(manager, &QNetworkAccessManager::finished, &scope, [&seen] { seen = true; });
        const bool ok = waitFor([&] { return seen; });
        settle(50);
        return ok;
    }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString cache() const { return m_cache.path() + QStringLiteral("/downloads"); }
    QString cacheFile() const { return cache() + QStringLiteral("/cloud_providers.json"); }

private:
    QTemporaryDir m_cache;
};

} // namespace

TEST_F(OnlineCloudProviderLibraryTest, FirstStartDownloadsTheListAndLooksUpByExactOrigin)
{
    if (!enterNamespace())
        return;
    ProviderFront front;
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    front.put("cloud_providers.json", GOOD_LIST);
    {
        OnlineCloudProviderLibrary library(cache());
        ASSERT_EQ(library.providers().size(), 2u) << "until the reply, the built-ins alone";
        EXPECT_EQ(library.providers()[0].origin, QStringLiteral("prod.portal.test"));
        EXPECT_EQ(library.apiDomainForOrigin("prod.portal.test"), QStringLiteral("api.default.test"));
        EXPECT_EQ(library.displayNameForOrigin("demo.portal.test"), QStringLiteral("Tirnel Cloud (Demo)"));
        ASSERT_TRUE(downloaded(library));

        EXPECT_EQ(contents(cacheFile()), QByteArray(GOOD_LIST)) << front.log().join('\n').toStdString();
        ASSERT_EQ(library.providers().size(), 7u);
        const struct
        {
            const char *origin;
            const char *api;
            const char *name;
        } cases[] = {
            {"portal.one", "api.one", "One"},
            {"prod.portal.test", "api.override.test", "Override"},
            {"empty.api", "", "empty.api"},
            {"noname", "api.default.test", "noname"},
            {"demo.portal.test", "api.demo.test", "Tirnel Cloud (Demo)"},
        };
        for (const auto &c : cases) {
            EXPECT_TRUE(library.hasOrigin(c.origin)) << c.origin;
            EXPECT_EQ(library.apiDomainForOrigin(c.origin), QString(c.api)) << c.origin;
            EXPECT_FALSE(library.apiDomainForOrigin(c.origin).isNull()) << c.origin;
            EXPECT_EQ(library.displayNameForOrigin(c.origin), QString(c.name)) << c.origin;
        }
        EXPECT_EQ(library.providers()[5].name, QStringLiteral("Tirnel Cloud"));
        for (const char *unknown : {"unknown.test", "PORTAL.ONE", "", "no.origin"}) {
            EXPECT_FALSE(library.hasOrigin(unknown)) << unknown;
            EXPECT_TRUE(library.apiDomainForOrigin(unknown).isNull()) << unknown;
            EXPECT_TRUE(library.displayNameForOrigin(unknown).isNull()) << unknown;
        }
    }
    const QString stored = etag();
    EXPECT_TRUE(stored.startsWith('"') && stored.endsWith('"')) << stored.toStdString();

    // The next start sends the stored tag and keeps its list on a 304.
    {
        OnlineCloudProviderLibrary library(cache());
        EXPECT_EQ(library.providers().size(), 7u) << "the cached list at once";
        ASSERT_TRUE(downloaded(library));
        EXPECT_EQ(library.providers().size(), 7u);
    }
    EXPECT_EQ(front.log(), (QStringList{"200|/cloud_providers.json|[]", "304|/cloud_providers.json|[" + stored + "]"}));
    EXPECT_EQ(etag(), stored);
}

TEST_F(OnlineCloudProviderLibraryTest, TheCompressingServersSuffixIsNotStored)
{
    if (!enterNamespace())
        return;
    ProviderFront front("    location = /gz/cloud_providers.json { etag off; add_header ETag '\"abc-gzip\"'; }\n");
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    front.put("gz/cloud_providers.json", R"([{"origin":"gz.portal"}])");
    base("/gz");
    for (int run = 0; run < 2; ++run) {
        OnlineCloudProviderLibrary library(cache());
        ASSERT_TRUE(downloaded(library));
        EXPECT_TRUE(library.hasOrigin("gz.portal"));
    }
    EXPECT_EQ(etag(), QStringLiteral("\"abc\""));
    EXPECT_EQ(front.log(), (QStringList{"200|/gz/cloud_providers.json|[]", "200|/gz/cloud_providers.json|[\"abc\"]"}));
}

TEST_F(OnlineCloudProviderLibraryTest, ABadDownloadLeavesTheCachedListAndItsTag)
{
    if (!enterNamespace())
        return;
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    const QString locations =
        QStringLiteral("    location = /error/cloud_providers.json { return 500 '{\"errors\":[]}'; }\n"
                       "    location = /redirect/cloud_providers.json { return 302 http://127.0.0.1:%1/cloud_providers.json; }\n")
            .arg(plain.serverPort());
    ProviderFront front(locations);
    ASSERT_TRUE(front.ok()) << front.errors().toStdString();
    front.put("object/cloud_providers.json", R"({"origin":"object.portal"})");
    front.put("html/cloud_providers.json", "<html><body>Please sign in to the guest network</body></html>");
    front.put("text/cloud_providers.json", "[{\"origin\":\"cut.portal\"");
    front.put("number/cloud_providers.json", "42");
    QByteArray huge = "[";
    while (huge.size() < OnlineCloudProviderLibrary::MAX_FILE_BYTES + 1000)
        huge += R"({"origin":"huge.portal","name":"Padding padding padding padding"},)";
    huge += R"({"origin":"last"}])";
    front.put("huge/cloud_providers.json", huge);

    QDir().mkpath(cache());
    const QByteArray good = R"([{"origin":"cached.portal","apiDomain":"api.cached"}])";
    {
        QFile file(cacheFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(good);
    }
    for (const char *folder : {"/object", "/html", "/text", "/number", "/huge", "/error", "/redirect", "/missing"}) {
        VersionedSettings::instance().setValue(OnlineCloudProviderLibrary::EtagKey, "\"good\"");
        base(QString::fromLatin1(folder));
        OnlineCloudProviderLibrary library(cache());
        ASSERT_TRUE(downloaded(library)) << folder;
        EXPECT_EQ(contents(cacheFile()), good) << folder;
        EXPECT_EQ(etag(), QStringLiteral("\"good\"")) << folder;
        EXPECT_EQ(library.apiDomainForOrigin("cached.portal"), QStringLiteral("api.cached")) << folder;
        EXPECT_EQ(library.providers().size(), 3u) << folder;
    }
    EXPECT_FALSE(plain.hasPendingConnections()) << "no redirect from HTTPS to plain HTTP";
    QStringList statuses;
    for (const QString &line : front.log())
        statuses << line.section('|', 0, 0);
    // The huge file is cut off by the client.
    EXPECT_EQ(statuses.mid(0, 8), (QStringList{"200", "200", "200", "200", "200", "500", "302", "404"}))
        << front.log().join('\n').toStdString();
    EXPECT_EQ(front.log().filter("[\"good\"]").size(), 8);

    // A cached file that is no provider array gives the built-ins alone.
    for (const QByteArray &bad : {QByteArray(R"({"origin":"object.portal"})"), QByteArray("[{\"origin\":"),
                                  QByteArray(R"([{"origin":""},{"origin":5}])")}) {
        QFile file(cacheFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bad);
        file.close();
        base("/missing");
        OnlineCloudProviderLibrary library(cache());
        EXPECT_EQ(library.providers().size(), 2u) << bad.toStdString();
        ASSERT_TRUE(downloaded(library));
    }
}
