#include "tarnix_core/network/version_checker.h"

#include "qt_test_app.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The feed server of tests/data, serving the feeds written into a temporary folder.
class FeedCheckerServer
{
public:
    FeedCheckerServer()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral(TIRNEL_TEST_DATA_DIR "/release_feed_server.py"), m_dir.path()});
        // A loaded machine can take well over ten seconds to start the interpreter.
        if (m_process.waitForStarted(30000) && m_process.waitForReadyRead(30000))
            m_port = m_process.readLine().trimmed().toInt();
    }
    ~FeedCheckerServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    void addFeed(const QString& name, const QByteArray& text)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QUrl url(const QString& path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }
    int port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

QByteArray feedCheckerRelease(const char* version, const char* os = "win32", const char* page = "https://example.invalid/dl")
{
    return QByteArray("<release version=\"") + version + "\"><notes> Notes of " + version + " </notes><platform os=\"" + os +
           "\"><downloadpage>" + page + "</downloadpage><downloadfile>https://example.invalid/f.exe</downloadfile></platform></release>";
}

struct FeedCheckerResult
{
    SoftwareVersion update, upgrade, preRelease;
    int answers = 0;
};

// Runs one checker against the URL until its answer has come, then a little longer to see a second one.
FeedCheckerResult feedCheckerRun(const QUrl& url, const SoftwareVersion& running, std::unique_ptr<VersionChecker>* keep = nullptr)
{
    TestSupport::application();
    auto checker = std::make_unique<VersionChecker>(running, url);
    QSignalSpy spy(checker.get(), &VersionChecker::releaseDataAvailable);
    TestSupport::spinUntil([&] { return spy.count() > 0; }, 20000);
    TestSupport::spinUntil([] { return false; }, 100);
    FeedCheckerResult result{checker->availableVersion(0), checker->availableVersion(1), checker->availableVersion(2),
                             int(spy.count())};
    EXPECT_EQ(checker->availableVersion(3), SoftwareVersion());
    if (keep)
        *keep = std::move(checker);
    return result;
}

SoftwareVersion feedCheckerVersion(const char* text)
{
    return SoftwareVersion::fromString(QString::fromLatin1(text));
}

class VersionCheckerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(server.port(), 0) << "python3 comes from scripts/install-deps.sh";
        server.addFeed("basic.xml", "<?xml version=\"1.0\"?><releases>" + feedCheckerRelease("2.1.3") +
                                        feedCheckerRelease("2.2.0") + feedCheckerRelease("3.0.0") +
                                        "<message version=\"2.0.0\" from=\"a\">hello</message>" +
                                        feedCheckerRelease("3.1.0 RC2") + feedCheckerRelease("3.5.0", "macosx") +
                                        feedCheckerRelease("1.9.0") + "</releases>");
    }
    FeedCheckerServer server;
};

TEST_F(VersionCheckerTest, FindsUpdateUpgradeAndPreReleaseForThisPlatform)
{
    std::unique_ptr<VersionChecker> checker;
    const FeedCheckerResult r = feedCheckerRun(server.url("/feeds/basic.xml"), feedCheckerVersion("2.1.0"), &checker);
    EXPECT_EQ(r.answers, 1);
    EXPECT_EQ(r.update, feedCheckerVersion("2.1.3"));
    EXPECT_EQ(r.upgrade, feedCheckerVersion("3.0.0"));
    EXPECT_EQ(r.preRelease, feedCheckerVersion("3.1.0 RC2"));
    EXPECT_EQ(checker->downloadPage(feedCheckerVersion("3.0.0")), QUrl("https://example.invalid/dl"));
    EXPECT_EQ(checker->releaseNotes(feedCheckerVersion("3.0.0")), QStringLiteral("Notes of 3.0.0"));
    // Listed only for the other platform: never offered, and no link for this one.
    EXPECT_TRUE(checker->downloadPage(feedCheckerVersion("3.5.0")).isEmpty());
    EXPECT_TRUE(checker->downloadPage(feedCheckerVersion("7.0.0")).isEmpty());
    EXPECT_TRUE(checker->releaseNotes(feedCheckerVersion("7.0.0")).isEmpty());
}

TEST_F(VersionCheckerTest, FinalReleaseIsNewerThanItsCandidates)
{
    server.addFeed("rc.xml", "<releases>" + feedCheckerRelease("2.1.0") + feedCheckerRelease("2.1.0 RC2") + "</releases>");
    const FeedCheckerResult r = feedCheckerRun(server.url("/feeds/rc.xml"), feedCheckerVersion("2.1.0 RC3"));
    EXPECT_EQ(r.update, feedCheckerVersion("2.1.0"));
    EXPECT_EQ(r.preRelease, SoftwareVersion());
}

TEST_F(VersionCheckerTest, RedirectIsFollowed)
{
    const FeedCheckerResult r = feedCheckerRun(server.url("/redirect/basic.xml"), feedCheckerVersion("2.1.0"));
    EXPECT_EQ(r.answers, 1);
    EXPECT_EQ(r.upgrade, feedCheckerVersion("3.0.0"));
}

TEST_F(VersionCheckerTest, FeedContentCases)
{
    struct Case
    {
        const char* name;
        QByteArray feed;
        const char* update;
        const char* upgrade;
    };
    const Case cases[] = {
        {"capitalised tags", "<Releases>" + feedCheckerRelease("2.1.4").replace("<release", "<Release").replace("</release", "</Release") + "</Releases>", "2.1.4", "0.0.0"},
        {"unexpected tag keeps what came before", "<releases>" + feedCheckerRelease("2.1.4") + "<item/>" + feedCheckerRelease("4.0.0") + "</releases>", "2.1.4", "0.0.0"},
        {"malformed document keeps what came before", "<releases>" + feedCheckerRelease("2.1.4") + "<release version=\"4.0.0\"><notes>x</nope>", "2.1.4", "0.0.0"},
        {"bad version texts are ignored", "<releases>" + feedCheckerRelease("2") + feedCheckerRelease("2.x") + feedCheckerRelease("") + "<release><notes>a</notes></release></releases>", "0.0.0", "0.0.0"},
        {"numbers beyond their fields are skipped", "<releases>" + feedCheckerRelease("999.999.999") + feedCheckerRelease("2.1.300") + feedCheckerRelease("2.1.255") + feedCheckerRelease("99999999999.0.0") + "</releases>", "2.1.255", "0.0.0"},
        {"release without platform or notes", "<releases><release version=\"2.1.7\"/><release version=\"2.1.8\"><notes>n</notes></release></releases>", "0.0.0", "0.0.0"},
        {"unknown platform skipped whole", "<releases><release version=\"2.1.7\"><platform os=\"linux\"><item/></platform></release></releases>", "0.0.0", "0.0.0"},
        {"older and equal releases", "<releases>" + feedCheckerRelease("2.1.0") + feedCheckerRelease("2.0.9") + "</releases>", "0.0.0", "0.0.0"},
        {"deep nesting", "<releases><message>" + QByteArray("<m>").repeated(10000) + QByteArray("</m>").repeated(10000) + "</message>" + feedCheckerRelease("2.1.2") + "</releases>", "2.1.2", "0.0.0"},
        {"deep unknown nesting", "<releases>" + feedCheckerRelease("2.1.2") + QByteArray("<x>").repeated(10000) + QByteArray("</x>").repeated(10000) + "</releases>", "2.1.2", "0.0.0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("case%1.xml").arg(n++);
        server.addFeed(name, c.feed);
        const FeedCheckerResult r = feedCheckerRun(server.url("/feeds/" + name), feedCheckerVersion("2.1.0"));
        EXPECT_EQ(r.answers, 1);
        EXPECT_EQ(r.update, feedCheckerVersion(c.update));
        EXPECT_EQ(r.upgrade, feedCheckerVersion(c.upgrade));
    }
}

// Each number must fit its field: the low bits of 2.1.300 name 2.1.44, which
// the feed never listed.
TEST_F(VersionCheckerTest, VersionsBeyondTheirFieldsAreNotOffered)
{
    server.addFeed("wide.xml", "<releases>" + feedCheckerRelease("2.1.300") + feedCheckerRelease("3.0.0 RC64") +
                                   feedCheckerRelease("3.0.0 RC63") + "</releases>");
    std::unique_ptr<VersionChecker> checker;
    const FeedCheckerResult r = feedCheckerRun(server.url("/feeds/wide.xml"), feedCheckerVersion("2.1.0"), &checker);
    EXPECT_EQ(r.update, SoftwareVersion());
    EXPECT_EQ(r.preRelease, feedCheckerVersion("3.0.0 RC63"));
    EXPECT_TRUE(checker->downloadPage(SoftwareVersion(2, 1, 44)).isEmpty());
    EXPECT_TRUE(checker->releaseNotes(SoftwareVersion(2, 1, 44)).isEmpty());
    EXPECT_TRUE(checker->downloadPage(SoftwareVersion(3, 0, 0, SoftwareVersion::RC)).isEmpty()) << "RC64 is RC0";
}

TEST_F(VersionCheckerTest, OnlyWebLinksAreOffered)
{
    server.addFeed("links.xml", "<releases>" + feedCheckerRelease("2.1.1", "win32", "file:///etc/passwd") +
                                    feedCheckerRelease("2.1.2", "win32", "javascript:x") +
                                    feedCheckerRelease("2.1.3", "win32", " http://127.0.0.1/page ") + "</releases>");
    std::unique_ptr<VersionChecker> checker;
    const FeedCheckerResult r = feedCheckerRun(server.url("/feeds/links.xml"), feedCheckerVersion("2.1.0"), &checker);
    EXPECT_EQ(r.update, feedCheckerVersion("2.1.3"));
    EXPECT_TRUE(checker->downloadPage(feedCheckerVersion("2.1.1")).isEmpty());
    EXPECT_TRUE(checker->downloadPage(feedCheckerVersion("2.1.2")).isEmpty());
    EXPECT_EQ(checker->downloadPage(feedCheckerVersion("2.1.3")), QUrl("http://127.0.0.1/page"));
}

TEST_F(VersionCheckerTest, FailuresStillAnswerOnce)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    const QUrl urls[] = {server.url("/feeds/missing.xml"), server.url("/short"),
                         QUrl(QStringLiteral("http://127.0.0.1:%1/x.xml").arg(closedPort))};
    for (const QUrl& url : urls) {
        SCOPED_TRACE(url.toString().toStdString());
        const FeedCheckerResult r = feedCheckerRun(url, feedCheckerVersion("2.1.0"));
        EXPECT_EQ(r.answers, 1);
        EXPECT_EQ(r.update, SoftwareVersion());
        EXPECT_EQ(r.upgrade, SoftwareVersion());
        EXPECT_EQ(r.preRelease, SoftwareVersion());
    }
}

TEST_F(VersionCheckerTest, OversizedFeedIsCutOff)
{
    const FeedCheckerResult r = feedCheckerRun(server.url("/big"), feedCheckerVersion("2.1.0"));
    EXPECT_EQ(r.answers, 1);
    EXPECT_EQ(r.update, feedCheckerVersion("2.1.5")); // the release after the first megabyte is never read
}

// A feed that never ends must not be kept whole: the checker stops reading
// at the limit and answers with what came before it.
TEST_F(VersionCheckerTest, EndlessFeedIsCutOffWhileItArrives)
{
    const FeedCheckerResult r = feedCheckerRun(server.url("/endless"), feedCheckerVersion("2.1.0"));
    EXPECT_EQ(r.answers, 1);
    EXPECT_EQ(r.update, feedCheckerVersion("2.1.6"));
}

TEST_F(VersionCheckerTest, RedirectsLeaveOnlyForTheWeb)
{
    for (const char* scheme : {"file", "ftp", "javascript"}) {
        SCOPED_TRACE(scheme);
        const FeedCheckerResult r =
            feedCheckerRun(server.url(QStringLiteral("/elsewhere/") + QLatin1String(scheme)), feedCheckerVersion("2.1.0"));
        EXPECT_EQ(r.answers, 1);
        EXPECT_EQ(r.update, SoftwareVersion());
        EXPECT_EQ(r.upgrade, SoftwareVersion());
    }
}

TEST(VersionCheckerUrl, FeedPathOnTheServer)
{
    EXPECT_EQ(VersionChecker::feedUrl(QUrl("https://127.0.0.1:8443")), QUrl("https://127.0.0.1:8443/orbisk_notifications.xml"));
}

} // namespace
