#include "crash_monitor/crash_hand_over.h"
#include "crash_reporter/crash_report_dialog.h"
#include "crash_reporter/crash_reporter.h"
#include "reporter_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <cstring>

namespace {

// The private crash folder below a runtime folder of the test's own; the crashed program's
// block filled as the desktop does.
struct ReporterSessionHome
{
    QTemporaryDir root;
    QString folder;

    ReporterSessionHome()
    {
        ReporterTest::application();
        QDir(root.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(root.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", (root.path() + QStringLiteral("/run")).toUtf8());
        folder = crashToolsFolder();
        EXPECT_FALSE(folder.isEmpty());
    }

    static QString fakeProcessId() { return QString::number(QCoreApplication::applicationPid() + 4000000); }

    void fillBlock(const QString& projectPath = QString())
    {
        setCrashInfoKey(fakeProcessId().toLongLong(), CrashClient::KEEP_CONTENTS);
        SharedClientInfo* info = crashInfoSharedMemory();
        ASSERT_NE(info, nullptr);
        const SharedClientInfo filled = ReporterTest::filledInfo(projectPath);
        std::memcpy(info, &filled, sizeof filled);
    }

    QString writeDump(const QString& name = QStringLiteral("4242-1-7.dmp")) const
    {
        const QString path = folder + QLatin1Char('/') + name;
        ReporterTest::writeFileBytes(path, QByteArray("MDMP") + QByteArray(2000, 'm'));
        return path;
    }

    QString writeHandOver(const CrashHandOver& handOver, const QString& in = QString()) const
    {
        QTemporaryFile file((in.isEmpty() ? folder : in) + QStringLiteral("/PlantrixSystem.XXXXXX"));
        file.setAutoRemove(false);
        EXPECT_TRUE(file.open());
        EXPECT_TRUE(writeCrashHandOver(file, handOver));
        return file.fileName();
    }
};

// Answers every message box that opens, keeping what each said.
class ReporterBoxWatcher : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    ReporterBoxWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back({box->windowTitle(), box->text(), box->icon()});
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start(20);
    }

    std::vector<Box> boxes;

private:
    QTimer m_timer;
};

template <class Condition>
bool reporterWaitFor(Condition condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace

TEST(CrashReporterSession, ReadsAndRemovesOnlyAHandOverInThePrivateFolder)
{
    ReporterSessionHome home;
    const QString dump = home.writeDump();
    const QDateTime time(QDate(2026, 5, 6), QTime(7, 8, 9));
    QTemporaryDir elsewhere;
    const QString outsideDump = elsewhere.path() + QStringLiteral("/outside.dmp");
    ReporterTest::writeFileBytes(outsideDump, "MDMP");

    const QString valid = home.writeHandOver({dump, time, {QStringLiteral("log")}});
    const QString outside = home.writeHandOver({dump, time, {}}, elsewhere.path());
    const QString pointsOut = home.writeHandOver({outsideDump, time, {}});
    const QString link = home.folder + QStringLiteral("/PlantrixSystem.link");
    ASSERT_TRUE(QFile::link(outside, link));
    const QString truncated = home.writeHandOver({dump, time, {}});
    QFile(truncated).resize(5);

    struct Case
    {
        const char* name;
        QString file;
        QString expectedDump;
        bool removed;
    };
    const Case cases[] = {
        {"valid", valid, dump, true},
        {"outside the folder", outside, QString(), false},
        {"dump outside the folder", pointsOut, QString(), true},
        {"a link", link, QString(), false},
        {"truncated", truncated, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reporter = std::make_unique<CrashReporter>(
            QStringList{QStringLiteral("tirnel_reporter"), ReporterSessionHome::fakeProcessId(), c.file});
        EXPECT_TRUE(reporter->readHandOverFile());
        EXPECT_EQ(reporter->handOverDumpPath(), c.expectedDump);
        EXPECT_EQ(!QFileInfo(c.file).exists() && !QFileInfo(c.file).isSymLink(), c.removed);
        if (!c.expectedDump.isEmpty()) {
            EXPECT_EQ(reporter->handOverCrashTime(), time);
            EXPECT_EQ(reporter->handOverOutputLog(), QStringList{QStringLiteral("log")});
        }
        reporter.reset();
        // The dump of the session goes with it; anything the hand-over named elsewhere stays.
        EXPECT_EQ(QFileInfo::exists(dump), c.expectedDump.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(outsideDump));
        EXPECT_TRUE(QFileInfo::exists(outside));
        if (!QFileInfo::exists(dump))
            home.writeDump();
    }
    EXPECT_FALSE(CrashReporter({QStringLiteral("tirnel_reporter"), ReporterSessionHome::fakeProcessId()}).readHandOverFile());
}

TEST(CrashReporterSession, SavesTheReportOrSaysItWasNotSaved)
{
    ReporterSessionHome home;
    home.fillBlock();
    const QString dump = home.writeDump();
    CrashReporter reporter({QStringLiteral("tirnel_reporter"), ReporterSessionHome::fakeProcessId(),
                            home.writeHandOver({dump, QDateTime::currentDateTime(), {}})});
    ASSERT_TRUE(reporter.readHandOverFile());
    CrashReportDialog& dialog = reporter.createReportDialog();
    dialog.form().enableReportGroupBox->setChecked(true);

    QTemporaryDir out;
    QString asked;
    QString answer = out.path() + QStringLiteral("/saved.cdp");
    reporter.chooseReportDestination = [&](QWidget*, const QString& defaultName) {
        asked = defaultName;
        return answer;
    };
    ReporterBoxWatcher watcher;
    dialog.form().saveButton->click();
    EXPECT_EQ(asked, QStringLiteral("tirnel_orbisk_4.2.7_crash_report_4242-1-7.cdp"));
    EXPECT_EQ(ReporterTest::runTool(QStringLiteral("gzip"), {QStringLiteral("-t"), answer}).exitCode, 0);
    EXPECT_TRUE(watcher.boxes.empty());

    answer = out.path() + QStringLiteral("/no/such/folder/saved.cdp");
    dialog.form().saveButton->click();
    ASSERT_TRUE(reporterWaitFor([&] { return !watcher.boxes.empty(); }, 5000));
    EXPECT_EQ(watcher.boxes[0].title, QStringLiteral("Crash Reporter"));
    EXPECT_EQ(watcher.boxes[0].icon, QMessageBox::Warning);
    EXPECT_FALSE(QFileInfo::exists(answer));

    // Nothing chosen: nothing written, nothing said.
    answer.clear();
    dialog.form().saveButton->click();
    EXPECT_EQ(watcher.boxes.size(), 1u);
}

namespace {

// nginx with a test certificate on 127.0.0.1 in front of the stand-in mail endpoint.
class ReporterMailPeer
{
public:
    explicit ReporterMailPeer(const QString& mode)
    {
        const QString dir = m_dir.path();
        const auto cert = ReporterTest::runTool(
            QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"), QStringLiteral("-keyout"),
             dir + QStringLiteral("/key.pem"), QStringLiteral("-out"), dir + QStringLiteral("/cert.pem")});
        EXPECT_EQ(cert.exitCode, 0) << cert.err.toStdString();

        m_endpoint.start(QStringLiteral("python3"), {QStringLiteral(TIRNEL_TEST_DATA_DIR "/mail_endpoint.py"), dir, mode, apiKey()});
        EXPECT_TRUE(m_endpoint.waitForReadyRead(10000));
        const int endpointPort = m_endpoint.readLine().trimmed().toInt();

        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();
        QFile config(dir + QStringLiteral("/nginx.conf"));
        config.open(QIODevice::WriteOnly);
        config.write(QStringLiteral(
                         "daemon off; master_process off; worker_processes 1; pid %1/nginx.pid; error_log %1/error.log;\n"
                         "events { worker_connections 32; }\n"
                         "http { access_log off; client_max_body_size 64m; client_body_temp_path %1/body;\n"
                         "  proxy_temp_path %1/proxy; fastcgi_temp_path %1/fcgi; uwsgi_temp_path %1/uwsgi; scgi_temp_path %1/scgi;\n"
                         "  server { listen 127.0.0.1:%2 ssl; ssl_certificate %1/cert.pem; ssl_certificate_key %1/key.pem;\n"
                         "    location / { proxy_pass http://127.0.0.1:%3; proxy_http_version 1.1; } } }\n")
                         .arg(dir)
                         .arg(m_port)
                         .arg(endpointPort)
                         .toUtf8());
        config.close();
        m_nginx.setProcessChannelMode(QProcess::ForwardedChannels);
        m_nginx.start(QStringLiteral("nginx"), {QStringLiteral("-e"), dir + QStringLiteral("/error.log"), QStringLiteral("-p"),
                                                dir, QStringLiteral("-c"), dir + QStringLiteral("/nginx.conf")});
        EXPECT_TRUE(m_nginx.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(200))
                break;
            QThread::msleep(50);
        }
        // The reporter's process trusts the test certificate for these tests only.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromPath(dir + QStringLiteral("/cert.pem")));
        QSslConfiguration::setDefaultConfiguration(tls);
    }

    ~ReporterMailPeer()
    {
        m_nginx.kill();
        m_nginx.waitForFinished(5000);
        m_endpoint.kill();
        m_endpoint.waitForFinished(5000);
    }

    static QString apiKey() { return QStringLiteral("key-0123456789abcdef0123456789abcdef"); }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }
    QString folder() const { return m_dir.path(); }
    int requests() const { return QDir(m_dir.path()).entryList({QStringLiteral("request_*.body")}).size(); }

    QJsonObject parts(int request) const
    {
        const QString base = m_dir.path() + QStringLiteral("/request_%1").arg(request);
        const auto parsed = ReporterTest::runTool(QStringLiteral("python3"),
                                                  {QStringLiteral(TIRNEL_TEST_DATA_DIR "/mail_parts.py"),
                                                   base + QStringLiteral(".body"), base + QStringLiteral(".type")});
        EXPECT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
        return QJsonDocument::fromJson(parsed.out).object();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_endpoint;
    QProcess m_nginx;
    quint16 m_port = 0;
};

void reporterMailSettings(CrashReporter& reporter, const ReporterMailPeer& peer)
{
    reporter.settings().setValue(QStringLiteral("Mail/ServiceUrl"), peer.url());
    reporter.settings().setValue(QStringLiteral("Mail/SendingDomain"), QStringLiteral("mail.example.test"));
    reporter.settings().setValue(QStringLiteral("Mail/ApiKey"), ReporterMailPeer::apiKey());
    reporter.settings().setValue(QStringLiteral("Mail/CrashReportAddress"), QStringLiteral("reports@example.test"));
}

} // namespace

TEST(CrashReporterSession, MailsTheReportInTheServicesFormAndRemovesTheStagedArchive)
{
    ReporterSessionHome home;
    home.fillBlock();
    const QString dump = home.writeDump();
    ReporterMailPeer peer(QStringLiteral("accept"));
    CrashReporter reporter({QStringLiteral("tirnel_reporter"), ReporterSessionHome::fakeProcessId(),
                            home.writeHandOver({dump, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), {}})});
    ASSERT_TRUE(reporter.readHandOverFile());
    reporterMailSettings(reporter, peer);
    CrashReportDialog& dialog = reporter.createReportDialog();
    dialog.form().enableReportGroupBox->setChecked(true);
    dialog.form().allowContactCheckBox->setChecked(true);
    dialog.form().emailAddressEdit->setText(QStringLiteral("user@example.org"));
    dialog.form().commentEdit->setPlainText(QString::fromUtf8("Grüße ✓ 日本"));

    ReporterBoxWatcher watcher;
    dialog.form().emailButton->click();
    EXPECT_FALSE(dialog.form().emailButton->isEnabled());
    // The staged archive is gone at once; the post reads it from its open handle.
    EXPECT_TRUE(QDir(home.folder).entryList({QStringLiteral("*.cdp")}).isEmpty());
    dialog.form().emailButton->click(); // ignored while sending
    ASSERT_TRUE(reporterWaitFor([&] { return !reporter.isSending(); }, 30000));
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0].text, QStringLiteral("Message sent ok"));
    EXPECT_EQ(watcher.boxes[0].title, QStringLiteral("Crash Reporter"));
    EXPECT_TRUE(dialog.form().emailButton->isEnabled());
    ASSERT_EQ(peer.requests(), 1);
    QFile path(peer.folder() + QStringLiteral("/request_1.path"));
    path.open(QIODevice::ReadOnly);
    EXPECT_EQ(path.readAll(), QByteArray("/v3/mail.example.test/messages"));

    const QJsonArray parts = peer.parts(1).value(QStringLiteral("parts")).toArray();
    const QStringList names = {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("subject"), QStringLiteral("text"),
                               QStringLiteral("attachment"), QStringLiteral("h:X-User-Agent"),
                               QStringLiteral("h:X-Tirnel-Support-Notification")};
    ASSERT_EQ(parts.size(), names.size());
    for (int i = 0; i < parts.size(); ++i) {
        const QJsonObject part = parts[i].toObject();
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(part.value(QStringLiteral("name")).toString(), names[i]);
        EXPECT_EQ(part.value(QStringLiteral("disposition")).toString(), QStringLiteral("form-data"));
        if (names[i] == QLatin1String("attachment")) {
            EXPECT_EQ(part.value(QStringLiteral("type")).toString(), QStringLiteral("application/octet-stream"));
            EXPECT_EQ(part.value(QStringLiteral("filename")).toString(),
                      QStringLiteral("tirnel_orbisk_4.2.7_crash_report_4242-1-7.cdp"));
            EXPECT_GT(part.value(QStringLiteral("size")).toInt(), 100);
        } else {
            EXPECT_EQ(part.value(QStringLiteral("charset")).toString(), QStringLiteral("utf-8"));
        }
    }
    EXPECT_EQ(parts[0].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("user@example.org"));
    EXPECT_EQ(parts[1].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("reports@example.test"));
    EXPECT_EQ(parts[2].toObject().value(QStringLiteral("text")).toString(),
              QStringLiteral("Tirnel Orbisk 4.2.7 crash report 4242-1-7"));
    EXPECT_TRUE(parts[3].toObject().value(QStringLiteral("text")).toString().endsWith(QString::fromUtf8("\n\nGrüße ✓ 日本")));
    EXPECT_TRUE(parts[3].toObject().value(QStringLiteral("text")).toString().contains(QStringLiteral("Date/Time: 2026-01-02_03-04-05\n")));
    EXPECT_EQ(parts[5].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("TirnelPlantrix 1.0.1"));
    EXPECT_EQ(parts[6].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("contact"));
}

TEST(CrashReporterSession, ARefusedOrBrokenSendOrAMissingArchiveSaysTheSendFailed)
{
    struct Case
    {
        const char* mode;
        bool withDump;
    };
    const Case cases[] = {{"refuse", true}, {"close", true}, {"accept", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ReporterSessionHome home;
        home.fillBlock();
        const QString dump = c.withDump ? home.writeDump() : home.folder + QStringLiteral("/9-9-9.dmp");
        ReporterMailPeer peer(QString::fromLatin1(c.mode));
        CrashReporter reporter({QStringLiteral("tirnel_reporter"), ReporterSessionHome::fakeProcessId(),
                                home.writeHandOver({dump, QDateTime::currentDateTime(), {}})});
        ASSERT_TRUE(reporter.readHandOverFile());
        reporterMailSettings(reporter, peer);
        CrashReportDialog& dialog = reporter.createReportDialog();
        dialog.form().enableReportGroupBox->setChecked(true);
        ReporterBoxWatcher watcher;
        dialog.form().emailButton->click();
        ASSERT_TRUE(reporterWaitFor([&] { return !reporter.isSending() && !watcher.boxes.empty(); }, 30000));
        ASSERT_EQ(watcher.boxes.size(), 1u);
        EXPECT_EQ(watcher.boxes[0].text, QStringLiteral("Message send failed"));
        EXPECT_EQ(watcher.boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(peer.requests(), 0);
        EXPECT_TRUE(dialog.form().emailButton->isEnabled());
    }
}
