// The online fixture library's HTTP answers: the list files and the index
// it fetches when made, then one fixture definition, each answered by a
// loopback server from the input (status, ETag, redirect, body). Every
// request goes through that server as an HTTP proxy, so no redirect reaches
// another host. Whatever the answers, files land only in the downloads'
// fixture and gobo folders.
//
// Input: answers separated by lines "@@@". An answer's first line is the
// status and the ETag, its second the Location (may be empty), the rest the
// body. Answer n goes to the n-th list file (the index first), answer 5 to
// the fixture download, later ones to other paths in the order they are
// asked for; a request without an answer gets 404.

#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/online_fixture_library.h"

#include "os/file_system.h"
#include "tarnix_core/settings/versioned_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct HttpFuzzAnswer
{
    int status = 404;
    QByteArray etag;
    QByteArray location;
    QByteArray body;
};

// Answers each request on its own connection, then closes it.
class HttpFuzzServer : public QObject
{
public:
    HttpFuzzServer()
    {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            abort();
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onRequestBytes(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }

    void reset(std::vector<HttpFuzzAnswer> answers, QStringList knownPaths)
    {
        m_answers = std::move(answers);
        m_known = std::move(knownPaths);
        m_nextOther = int(m_known.size());
    }

private:
    void onRequestBytes(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        if (pending.size() > 65536) {
            socket->abort();
            return;
        }
        if (!pending.contains("\r\n\r\n"))
            return;
        // "GET http://host/path HTTP/1.1", or CONNECT for https.
        const QList<QByteArray> words = pending.left(pending.indexOf("\r\n")).split(' ');
        m_pending.remove(socket);
        const QString target = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
        const int known = m_known.indexOf(QUrl(target).path());
        const int index = known >= 0 ? known : m_nextOther++;
        const HttpFuzzAnswer answer = index < int(m_answers.size()) ? m_answers[size_t(index)] : HttpFuzzAnswer();
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + " Fuzz\r\n";
        if (!answer.etag.isEmpty())
            response += "ETag: " + answer.etag + "\r\n";
        if (!answer.location.isEmpty())
            response += "Location: " + answer.location + "\r\n";
        response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
        response += answer.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::vector<HttpFuzzAnswer> m_answers;
    QStringList m_known;
    int m_nextOther = 0;
    QHash<QTcpSocket *, QByteArray> m_pending;
};

std::vector<HttpFuzzAnswer> httpFuzzAnswers(const QByteArray &input)
{
    std::vector<HttpFuzzAnswer> answers;
    int start = 0;
    while (start <= input.size() && answers.size() < 16) {
        int end = input.indexOf("\n@@@\n", start);
        const QByteArray part = input.mid(start, end < 0 ? -1 : end - start);
        const int first = part.indexOf('\n');
        const QByteArray statusLine = first < 0 ? part : part.left(first);
        const int second = first < 0 ? -1 : part.indexOf('\n', first + 1);
        HttpFuzzAnswer answer;
        const int blank = statusLine.indexOf(' ');
        bool ok = false;
        const int status = (blank < 0 ? statusLine : statusLine.left(blank)).toInt(&ok);
        answer.status = ok && status >= 100 && status <= 999 ? status : 200;
        // Header values keep to one line.
        answer.etag = blank < 0 ? QByteArray() : statusLine.mid(blank + 1).replace('\r', ' ');
        if (first >= 0)
            answer.location = part.mid(first + 1, second < 0 ? -1 : second - first - 1).replace('\r', ' ');
        if (second >= 0)
            answer.body = part.mid(second + 1);
        answers.push_back(answer);
        if (end < 0)
            break;
        start = end + 5;
    }
    return answers;
}

struct HttpFuzzSetup
{
    std::unique_ptr<QTemporaryDir> root = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz-XXXXXX"));
    }();
    // The ETags the library keeps go to settings inside the scratch folder.
    bool configured = qputenv("XDG_CONFIG_HOME", (root->path() + QStringLiteral("/config")).toLocal8Bit());
    int argc = 1;
    char name[28] = "online_library_http_fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    std::unique_ptr<HttpFuzzServer> server;
    std::unique_ptr<FixtureLibrary> library;
    QByteArray index;

    QString path(const char *name) const { return root->path() + QLatin1Char('/') + QLatin1String(name); }

    HttpFuzzSetup()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Tirnel Controls"));
        QCoreApplication::setApplicationName(QStringLiteral("Orbisk"));
        server = std::make_unique<HttpFuzzServer>();
        QDir().mkpath(path("system/fixtures"));
        QFile lists(path("system/fixtures/manufacturers.txt"));
        if (!lists.open(QIODevice::WriteOnly) || lists.write("Spot Maker = 1\n") <= 0)
            abort();
        lists.close();
        library = std::make_unique<FixtureLibrary>(path("system"), path("user"), path("downloads"));
        library->load(nullptr);
        index = makeIndex();
        QFile outside(path("outside.txt"));
        if (!outside.open(QIODevice::WriteOnly) || outside.write("keep") != 4)
            abort();
    }

    // The index the library holds before any answer: one fixture of the
    // maker above.
    QByteArray makeIndex() const
    {
        const QString file = path("seed_index.sqlite");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fuzz_seed"));
            db.setDatabaseName(file);
            if (!db.open())
                abort();
            QSqlQuery query(db);
            query.exec(QStringLiteral("CREATE TABLE fixtures (manuId INTEGER, modelId INTEGER, modeId INTEGER, "
                                      "name TEXT, filename TEXT, revision INTEGER, generatorRev INTEGER, "
                                      "class TEXT, modeName TEXT, orbisk INTEGER)"));
            query.exec(QStringLiteral("INSERT INTO fixtures VALUES (1, 2, 3, 'Spot', 'spot.txt', 1, 1, 'led', "
                                      "'Standard', 1)"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fuzz_seed"));
        QFile read(file);
        if (!read.open(QIODevice::ReadOnly))
            abort();
        return read.readAll();
    }
};

// Made once and never destroyed: when the process ends, Qt may still be
// closing the network thread of the last input's manager, and tearing the
// application down under it leaves Qt's own objects unreachable. Only the
// scratch folder goes at exit.
HttpFuzzSetup &httpFuzzSetup()
{
    static HttpFuzzSetup *const setup = [] {
        auto *made = new HttpFuzzSetup;
        std::atexit([] { httpFuzzSetup().root->remove(); });
        return made;
    }();
    return *setup;
}

// Every file is where the library may write, or was there before.
void httpFuzzCheckFiles(const HttpFuzzSetup &setup)
{
    const QString downloads = setup.path("downloads/");
    QDirIterator files(setup.root->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (file.startsWith(downloads) && !file.startsWith(downloads + QStringLiteral("fixtures/")) &&
            !file.startsWith(downloads + QStringLiteral("gobos/")))
            abort();
    }
    if (!QFile::exists(setup.path("outside.txt")))
        abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    httpFuzzSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HttpFuzzSetup &setup = httpFuzzSetup();
    FileUtils::removeRecursively(setup.path("downloads"));
    QDir().mkpath(setup.path("downloads/fixtures"));
    {
        QFile index(setup.path("downloads") + QLatin1String(OnlineFixtureLibrary::IndexPath));
        if (!index.open(QIODevice::WriteOnly) || index.write(setup.index) != setup.index.size())
            abort();
    }
    VersionedSettings::instance().settings().clear();

    const QString versionPath = QStringLiteral("/fixture_library/v4");
    QStringList known;
    for (const QString &relative : OnlineFixtureLibrary::listFiles())
        known << versionPath + relative;
    known << versionPath + QStringLiteral("/fixtures/spot_maker/spot.txt");
    setup.server->reset(httpFuzzAnswers(QByteArray(reinterpret_cast<const char *>(data), int(size))), known);

    const QNetworkProxy proxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), setup.server->port());
    {
        OnlineFixtureLibrary online(QStringLiteral("http://fixtures.example.invalid"), setup.path("system"),
                                    setup.path("user"), setup.path("downloads"), &proxy);
        // Its first use sets the network up at once.
        (void)online.indexQuery();
        auto *network = online.findChild<QNetworkAccessManager *>();
        if (!network)
            abort();
        int finished = 0;
        QEventLoop loop;
        QObject::connect(network, &QNetworkAccessManager::finished, &loop, [&] {
            if (++finished == OnlineFixtureLibrary::listFiles().size())
                loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        if (finished != OnlineFixtureLibrary::listFiles().size())
            abort();
        (void)online.downloadFixture(*setup.library, FixtureModelKey(1, 2, 3));
        if (online.indexQuery().isActive())
            while (online.indexQuery().next())
                (void)online.indexQuery().value(4).toString();
    }
    httpFuzzCheckFiles(setup);
    return 0;
}
