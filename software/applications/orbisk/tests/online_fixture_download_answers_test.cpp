/*
 * Drives OnlineFixtureLibrary against servers on loopback whose answers are written out byte for
 * byte, and checks what a good, broken, redirected or cancelled answer leaves in the downloads
 * folder. The servers live in the test's own thread, so they answer only while the library or a
 * wait runs the event loop. The fixture first puts an index and an older definition on disk; a
 * test then asks for model 3 of manufacturer 42 or lets the list requests settle, and compares
 * bytes, file names, signals or ETags with that starting state.
 */
#include "orbisk/fixture_library/online_fixture_library.h"

#include "cloud_test_support.h"
#include "fixture_library_test_support.h"

#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/progress_handler.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace LibraryTestSupport;

namespace {

// A fixture library server on loopback whose answer to the definition's
// request, and optionally to the index's, is scripted byte for byte; the
// other list files are answered 404 so the local copies stay as they are.
// Takes each connection over TLS with the given certificate and key.
class TlsListener : public QTcpServer
{
public:
    // A file without a certificate gives a null one through value(0), and a key file that can't be
    // opened leaves m_key null; both show up only later, as a failed handshake. The key is read as
    // an elliptic curve key without a passphrase, so the files handed in must hold one of that
    // kind.
    TlsListener(const QString &certificate, const QString &key)
        : m_certificate(QSslCertificate::fromPath(certificate).value(0))
    {
        QFile file(key);
        if (file.open(QIODevice::ReadOnly))
            m_key = QSslKey(file.readAll(), QSsl::Ec);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The base class would make a plain QTcpSocket here. A QSslSocket signals readyRead for
        // decrypted bytes, so ScriptedLibraryServer reads requests the same way over http and
        // https, and sees none when the handshake fails.
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Certificate and key have to be in place before startServerEncryption(), because the
        // handshake presents them. An override of incomingConnection must also queue the socket
        // itself, or nextPendingConnection() would not hand it out.
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        addPendingConnection(socket);
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// Collects the bytes of each connection until a request's headers are complete, then picks the
// answer by the request line. The scripted answer gets the bare socket, so it decides on the
// framing, on pauses and on closing the connection.
class ScriptedLibraryServer
{
public:
    using Answer = std::function<void(QTcpSocket *)>;

    // m_secure is set from the pointer before the pointer is moved into m_server. That works
    // because members are initialised in the order of their declaration, so m_secure must stay
    // declared ahead of m_server.
    explicit ScriptedLibraryServer(Answer definitionAnswer, Answer indexAnswer = nullptr,
                                   std::unique_ptr<TlsListener> secure = nullptr)
        : m_secure(secure != nullptr), m_server(secure ? std::move(secure) : std::make_unique<QTcpServer>()),
          m_answer(std::move(definitionAnswer)), m_indexAnswer(std::move(indexAnswer))
    {
        // Port 0 lets the system pick a free port, which address() reads back with serverPort().
        // Servers of different tests thus don't compete for a fixed one.
        m_server->listen(QHostAddress::LocalHost, 0);
        QObject::connect(m_server.get(), &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, hence the loop until the queue
            // is empty.
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                m_sockets.emplace_back(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { answer(socket); });
            }
        });
    }
    // The host changes only the name in the URL, not where the server listens. A test can pass
    // "localhost" to reach the same listener under a name its certificate does not carry.
    QString address(const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("%1://%2:%3")
            .arg(m_secure ? QStringLiteral("https") : QStringLiteral("http"), host)
            .arg(m_server->serverPort());
    }
    int definitionRequests() const { return m_definitionRequests; }
    // False as long as no definition was asked for, since there is no socket to look at yet. The
    // state changes only when the event loop has handled the client's close, so callers have to
    // process events while they wait for it.
    bool definitionClientGone() const
    {
        return m_definitionSocket && m_definitionSocket->state() != QTcpSocket::ConnectedState;
    }

private:
    void answer(QTcpSocket *socket)
    {
        // A request may arrive in several reads, so its bytes gather per socket until the blank
        // line that ends the headers. Clearing the buffer afterwards lets a kept-open connection
        // carry a further request; the requests expected here have no body.
        QByteArray &pending = m_requests[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        const QByteArray line = pending.left(pending.indexOf("\r\n"));
        pending.clear();
        // Only definition requests are counted and remembered, so the list requests the library
        // makes on its own don't disturb definitionRequests(). A null answer for either kind falls
        // through to the 404.
        if (m_answer && line.contains("/fixtures/acme_lighting/")) {
            ++m_definitionRequests;
            m_definitionSocket = socket;
            m_answer(socket);
        } else if (m_indexAnswer && line.contains(OnlineFixtureLibrary::IndexPath)) {
            m_indexAnswer(socket);
        } else {
            // The zero length tells the client that the answer is complete although the connection
            // stays open.
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        }
    }

    bool m_secure;
    std::unique_ptr<QTcpServer> m_server;
    Answer m_answer;
    Answer m_indexAnswer;
    // Owns the accepted sockets until the server object goes, which keeps m_definitionSocket and
    // the keys of m_requests valid after a client has left. Declared after m_server, the sockets
    // are destroyed before the listener that is their parent, so none is deleted twice.
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    std::map<QTcpSocket *, QByteArray> m_requests;
    QTcpSocket *m_definitionSocket = nullptr;
    int m_definitionRequests = 0;
};

class DownloadAnswersTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        // ETags are kept in settings shared by the whole process; one left by an earlier test
        // would make the library send a conditional request.
        for (const QString &relative : OnlineFixtureLibrary::listFiles())
            VersionedSettings::instance().remove(relative, true);
        write(system() + "/fixtures/manufacturers.txt", "Acme Lighting = 42\n");
        write(system() + "/fixtures/functions.txt", FUNCTIONS);
        QDir().mkpath(downloads() + "/fixtures/acme_lighting");
        // The index is built without the orbisk column, so all its rows are listed, "Hidden" among
        // them. It has to be on disk before a test makes its OnlineFixtureLibrary, because the
        // servers here mostly answer 404 for the index.
        ASSERT_TRUE(onlineTestBuildIndex(downloads() + "/fixtures/fixture_index.sqlite", false));
        write(stored(), previous());
        library = std::make_unique<FixtureLibrary>(system(), user(), downloads());
        library->load(nullptr);
    }
    QString stored() const { return downloads() + "/fixtures/acme_lighting/spot.txt"; }
    // The two versions carry the same manufacturer and model and differ in one digit, the
    // personality. Comparing bytes is therefore enough to tell which one is stored.
    static QByteArray previous() { return definition("Spot", 42, 3, "personality = 1\n"); }
    static QByteArray newer() { return definition("Spot", 42, 3, "personality = 2\n"); }
    // Nothing may be left beside the definition: no temporary or partial file.
    QStringList manufacturerFolder() const
    {
        return QDir(downloads() + "/fixtures/acme_lighting").entryList(QDir::Files | QDir::Hidden);
    }

    // The index set up here, still listed, stored and under the ETag "good".
    void expectPreviousIndex(OnlineFixtureLibrary &online, const QByteArray &before)
    {
        // The caller must have stored the ETag "good" before it made the library, since SetUp()
        // leaves none. It must also have let the replies settle, or these checks would pass before
        // the answer was even handled.
        EXPECT_EQ(onlineTestIndexNames(online), (QStringList{"Spot", "Evil", "Hidden", "Encoded"}));
        EXPECT_EQ(contents(downloads() + "/fixtures/fixture_index.sqlite"), before);
        EXPECT_EQ(VersionedSettings::instance().value(OnlineFixtureLibrary::IndexPath).toString(),
                  QStringLiteral("good"));
    }

    std::unique_ptr<FixtureLibrary> library;
};

// Adds the blank line that ends the headers, so extra must close each of its own lines with \r\n.
// With "404 Not Found" and "Content-Length: 0\r\n" the result is "HTTP/1.1 404 Not
// Found\r\nContent-Length: 0\r\n\r\n".
QByteArray headers(const char *status, const QByteArray &extra)
{
    return QByteArray("HTTP/1.1 ") + status + "\r\n" + extra + "\r\n";
}

// Runs one server and one library for each broken answer. The stored definition is not written
// again between the cases, so damage done by one would also show in those after it.
TEST_F(DownloadAnswersTest, ABadAnswerKeepsThePreviousDefinition)
{
    const QByteArray body = newer();
    struct Case
    {
        const char *why;
        QByteArray bytes;
    };
    // Most of the cases carry the complete newer definition, so a client that judged by the
    // content alone would store it. Chunk sizes are hexadecimal, hence the base 16: a chunk
    // announced 500 bytes too long is cut off inside, one with the exact size only lacks the
    // closing zero chunk.
    const Case cases[] = {
        {"a server error", headers("500 Internal Server Error", "Content-Length: 5\r\n") + "oops!"},
        {"not found", headers("404 Not Found", "Content-Length: 0\r\n")},
        {"cut off before its announced length",
         headers("200 OK", "Content-Length: " + QByteArray::number(body.size() + 500) + "\r\n") + body},
        {"cut off inside a chunked body", headers("200 OK", "Transfer-Encoding: chunked\r\n") +
                                              QByteArray::number(body.size() + 500, 16) + "\r\n" + body},
        // Every line of the definition has come, so only the framing tells.
        {"cut off after a whole chunk, before the last one",
         headers("200 OK", "Transfer-Encoding: chunked\r\n") + QByteArray::number(body.size(), 16) + "\r\n" +
             body + "\r\n"},
        {"encoded though no encoding was asked for",
         headers("200 OK",
                 "Content-Encoding: gzip\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n") +
             body},
        {"an empty body", headers("200 OK", "Content-Length: 0\r\n")},
    };
    for (const Case &c : cases) {
        ScriptedLibraryServer server([&c](QTcpSocket *socket) {
            socket->write(c.bytes);
            socket->flush();
            // Closes once the written bytes are out. The close is what turns a missing rest into a
            // cut-off answer instead of a wait for the timeout.
            socket->disconnectFromHost();
        });
        OnlineFixtureLibrary online(server.address(), system(), user(), downloads());
        online.setDownloadTimeout(5000);
        QSignalSpy downloaded(&online, &OnlineFixtureLibrary::newFixtureDownloaded);
        const QString path = online.downloadFixture(*library, FixtureModelKey(42, 3, 0));
        // One request shows that the answer itself was refused: zero would mean the library gave
        // up before asking, two that it tried again.
        EXPECT_EQ(server.definitionRequests(), 1) << c.why;
        EXPECT_EQ(path, QString()) << c.why;
        EXPECT_EQ(downloaded.count(), 0) << c.why;
        EXPECT_EQ(contents(stored()), previous()) << c.why;
        EXPECT_EQ(manufacturerFolder(), QStringList{"spot.txt"}) << c.why;
    }
}

TEST_F(DownloadAnswersTest, AGoodAnswerReplacesTheDefinitionWhole)
{
    const QByteArray body = newer();
    // Each sent in two parts, as a slow line would deliver it; the server
    // keeps the connection open after the answer.
    struct Case
    {
        const char *why;
        QByteArray first;
        QByteArray second;
    };
    // The rest after the first ten bytes, as a hexadecimal chunk size; the first chunk's "a" is
    // the same ten. A body of 60 bytes would give "a" and then "32", which is 50.
    const QByteArray chunk = QByteArray::number(body.size() - 10, 16);
    const Case cases[] = {
        {"with its length",
         headers("200 OK", "Content-Length: " + QByteArray::number(body.size()) + "\r\n") + body.left(10),
         body.mid(10)},
        {"in chunks", headers("200 OK", "Transfer-Encoding: chunked\r\n") + "a\r\n" + body.left(10) + "\r\n",
         chunk + "\r\n" + body.mid(10) + "\r\n0\r\n\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // The case before leaves the newer definition here. Without putting the old one back, a
        // download that stored nothing would still pass the comparison.
        write(stored(), previous());
        ScriptedLibraryServer server([&c](QTcpSocket *socket) {
            socket->write(c.first);
            socket->flush();
            // The timer fires inside downloadFixture(), which has to keep its event loop running
            // after the first part. The socket as context drops the timer if the socket goes
            // first.
            QTimer::singleShot(100, socket, [socket, &c] { socket->write(c.second); });
        });
        OnlineFixtureLibrary online(server.address(), system(), user(), downloads());
        QSignalSpy downloaded(&online, &OnlineFixtureLibrary::newFixtureDownloaded);
        EXPECT_EQ(online.downloadFixture(*library, FixtureModelKey(42, 3, 0)), stored());
        EXPECT_EQ(contents(stored()), body);
        EXPECT_EQ(downloaded.count(), 1);
        EXPECT_EQ(manufacturerFolder(), QStringList{"spot.txt"});
        // Equal bytes show that the file was stored; importing it shows that the library can use
        // it. The personality goes from 1 to 2 under the same key, so the old entry was replaced.
        ASSERT_TRUE(library->importFile(stored()));
        EXPECT_EQ(library->getModelSpec(FixtureModelKey(42, 3, 0)).personality, 2);
    }
}

// Redirects on the server are followed, through the proxy the library was
// given when it was given one; a redirect away from the server stores
// nothing.
TEST_F(DownloadAnswersTest, RedirectsAndTheProxyCarryTheDownload)
{
    const QByteArray body = newer();
    const QByteArray answer =
        headers("200 OK", "Content-Length: " + QByteArray::number(body.size()) + "\r\n") + body;
    // Filled by the peer in order of arrival. The handlers hold references to these locals, and
    // redirectTo is read when a request comes in, so setting it between two downloads changes the
    // next redirect.
    QList<QByteArray> requestLines;
    QList<QByteArray> proxyAuthorizations;
    // Made before the peer, whose sockets still report their end while it goes.
    QByteArray redirectTo;
    std::map<QTcpSocket *, QByteArray> pendingOf;
    // A proxy, or the server itself: it answers by the request line alone.
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost));
    QObject::connect(&peer, &QTcpServer::newConnection, &peer, [&] {
        while (QTcpSocket *socket = peer.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [&pendingOf, socket] {
                pendingOf.erase(socket);
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                QByteArray &pending = pendingOf[socket];
                pending += socket->readAll();
                if (!pending.contains("\r\n\r\n"))
                    return;
                const QByteArray line = pending.left(pending.indexOf("\r\n"));
                requestLines << line;
                // Lines are split at \n, and trimmed() takes off the \r left at their end. The
                // header name is matched in any case but kept as the client wrote it.
                for (const QByteArray &header : pending.split('\n'))
                    if (header.toLower().startsWith("proxy-authorization:"))
                        proxyAuthorizations << header.trimmed();
                pending.clear();
                // The first path gets the redirect, and a moved one gets the definition:
                // "/acme_lighting/moved/spot.txt" does not contain "/acme_lighting/spot.txt". The
                // test works for a proxy's absolute URLs too, as they hold the same path.
                if (!line.contains("/fixtures/acme_lighting/"))
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
                else if (line.contains("/acme_lighting/spot.txt")) {
                    // Closed after the redirect, as a server that closes every connection does.
                    socket->write(headers("302 Found", "Location: " + redirectTo +
                                                           "\r\nConnection: close\r\nContent-Length: 0\r\n"));
                    socket->disconnectFromHost();
                } else
                    socket->write(answer);
            });
        }
    });
    const QString direct = QStringLiteral("http://127.0.0.1:%1").arg(peer.serverPort());

    // On the server, by a path of its own.
    redirectTo = "moved/spot.txt";
    {
        // The relative target resolves against the folder of the request, so it becomes
        // .../acme_lighting/moved/spot.txt. The definition is still stored under the name from the
        // index, not under the redirected path.
        OnlineFixtureLibrary online(direct, system(), user(), downloads());
        EXPECT_EQ(online.downloadFixture(*library, FixtureModelKey(42, 3, 0)), stored());
        EXPECT_EQ(contents(stored()), body);
    }
    EXPECT_TRUE(
        requestLines.contains("GET /fixture_library/v4/fixtures/acme_lighting/moved/spot.txt HTTP/1.1"))
        << requestLines.join('\n').toStdString();

    // Away from the server: followed, then nothing is stored.
    write(stored(), previous());
    redirectTo = "http://localhost:" + QByteArray::number(peer.serverPort()) +
                 "/fixture_library/v4/fixtures/acme_lighting/moved/x.txt";
    {
        OnlineFixtureLibrary online(direct, system(), user(), downloads());
        QSignalSpy errors(&online, &OnlineFixtureLibrary::onlineFixtureLibraryError);
        EXPECT_EQ(online.downloadFixture(*library, FixtureModelKey(42, 3, 0)), QString());
        EXPECT_EQ(contents(stored()), previous());
        EXPECT_EQ(errors.count(), 1);
    }

    // Through the proxy the library was given, for every hop, with the
    // proxy's credentials; the server's name is never looked up.
    requestLines.clear();
    redirectTo = "/fixture_library/v4/fixtures/acme_lighting/moved/spot.txt";
    {
        // The same peer now plays the proxy. The names under .invalid are reserved and don't
        // resolve, so the download can only succeed if the host name is passed on to the proxy
        // unresolved.
        QNetworkProxy proxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), peer.serverPort(),
                            QStringLiteral("user"), QStringLiteral("secret"));
        OnlineFixtureLibrary online(QStringLiteral("http://fixtures.example.invalid"), system(), user(),
                                    downloads(), &proxy);
        EXPECT_EQ(online.downloadFixture(*library, FixtureModelKey(42, 3, 0)),
                  downloads() + "/fixtures/acme_lighting/spot.txt");
    }
    EXPECT_TRUE(requestLines.contains(
        "GET http://fixtures.example.invalid/fixture_library/v4/fixtures/acme_lighting/spot.txt HTTP/1.1"))
        << requestLines.join('\n').toStdString();
    EXPECT_TRUE(requestLines.contains(
        "GET http://fixtures.example.invalid/fixture_library/v4/fixtures/acme_lighting/moved/spot.txt "
        "HTTP/1.1"));
    EXPECT_TRUE(
        proxyAuthorizations.contains("Proxy-Authorization: Basic " + QByteArray("user:secret").toBase64()));
}

// Over TLS the answer's framing counts as over plain http; the server must
// prove its name with a certificate the system trusts, and a redirect to
// plain http is not followed.
TEST_F(DownloadAnswersTest, ASecureDownloadIsVerifiedAndTakenOnlyWhole)
{
    CloudTest::TestPki pki({});
    ASSERT_TRUE(pki.ok()) << "openssl made no certificates";
    QTemporaryDir untrusted;
    ASSERT_EQ(QProcess::execute("openssl",
                                {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                 "-nodes", "-keyout", untrusted.path() + "/leaf.key", "-out",
                                 untrusted.path() + "/leaf.pem", "-days", "2", "-subj", "/CN=127.0.0.1",
                                 "-addext", "subjectAltName=IP:127.0.0.1"}),
              0);
    // Nothing takes connections from this listener, so one made by a followed redirect would stay
    // queued and show in the check at the end.
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));

    const QByteArray body = newer();
    const QByteArray chunkedHeaders = headers("200 OK", "Transfer-Encoding: chunked\r\n");
    const QByteArray whole =
        chunkedHeaders + QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n";
    // Differs from the whole answer only by the missing "0\r\n\r\n"; all bytes of the definition
    // are there.
    const QByteArray cut = chunkedHeaders + QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n";
    const QByteArray toPlain = headers(
        "302 Found", "Location: http://127.0.0.1:" + QByteArray::number(plain.serverPort()) +
                         "/fixture_library/v4/fixtures/acme_lighting/spot.txt\r\nContent-Length: 0\r\n");
    struct Case
    {
        const char *why;
        QString certificateFolder;
        const char *host;
        QByteArray answer;
        bool taken;
    };
    const QString trusted = QFileInfo(pki.certificate()).path();
    const Case cases[] = {
        {"a whole answer from a trusted server", trusted, "127.0.0.1", whole, true},
        {"an answer cut after a whole chunk", trusted, "127.0.0.1", cut, false},
        {"a redirect to plain http", trusted, "127.0.0.1", toPlain, false},
        {"a certificate the system does not trust", untrusted.path(), "127.0.0.1", whole, false},
        {"a certificate for another name", trusted, "localhost", whole, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        write(stored(), previous());
        ScriptedLibraryServer server(
            [&c](QTcpSocket *socket) {
                socket->write(c.answer);
                socket->flush();
                socket->disconnectFromHost();
            },
            nullptr,
            std::make_unique<TlsListener>(c.certificateFolder + "/leaf.pem",
                                          c.certificateFolder + "/leaf.key"));
        OnlineFixtureLibrary online(server.address(QString::fromLatin1(c.host)), system(), user(),
                                    downloads());
        online.setDownloadTimeout(10000);
        const QString path = online.downloadFixture(*library, FixtureModelKey(42, 3, 0));
        EXPECT_EQ(path, c.taken ? stored() : QString());
        EXPECT_EQ(contents(stored()), c.taken ? body : previous());
        // The bool counts as 1 or 0. The cut answer and the redirect were asked for once; with the
        // wrong certificate or name the handshake fails before a request is sent. Comparing with a
        // QByteArray compares the text of host, not the pointer.
        EXPECT_EQ(server.definitionRequests(),
                  c.certificateFolder == trusted && c.host == QByteArray("127.0.0.1"))
            << "asked only of a server that proved its name";
    }
    EXPECT_FALSE(plain.hasPendingConnections()) << "nothing asked over plain http";
}

TEST_F(DownloadAnswersTest, CancelDuringTheDownloadStopsItAndKeepsThePreviousDefinition)
{
    const QByteArray body = newer();
    // The callbacks do nothing, as only the cancel flag matters here. The object is declared
    // before the server because the server's timer refers to it.
    ProgressHandler progress([](uint64_t, uint64_t, void *) {},
                             [](const QString &, const QString &, void *) {}, nullptr);
    ScriptedLibraryServer server([&body, &progress](QTcpSocket *socket) {
        // Half the body, then silence; the user cancels while it waits.
        socket->write(headers("200 OK", "Content-Length: " + QByteArray::number(body.size()) + "\r\n") +
                      body.left(body.size() / 2));
        socket->flush();
        QTimer::singleShot(100, socket, [&progress] { progress.cancel(); });
    });
    OnlineFixtureLibrary online(server.address(), system(), user(), downloads());
    // Far longer than the 100 ms until the cancel, so it is the cancel that should end the
    // download and not the timeout.
    online.setDownloadTimeout(10000);
    QSignalSpy downloaded(&online, &OnlineFixtureLibrary::newFixtureDownloaded);
    EXPECT_EQ(online.downloadFixture(*library, FixtureModelKey(42, 3, 0), &progress), QString());
    EXPECT_EQ(server.definitionRequests(), 1);
    // The server learns of the close through the event loop, which no longer runs once
    // downloadFixture() has returned. The wait takes up to three seconds, while the library is
    // still alive, so its destruction can't be what closed the connection.
    for (QDeadlineTimer deadline(3000); !server.definitionClientGone() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(server.definitionClientGone()) << "the connection is dropped, not left to run";
    EXPECT_EQ(downloaded.count(), 0);
    EXPECT_EQ(contents(stored()), previous());
    EXPECT_EQ(manufacturerFolder(), QStringList{"spot.txt"});
}

// A portal or a broken front can answer 200 with a page of its own: the
// index that was in use must survive it, with its ETag.
TEST_F(DownloadAnswersTest, AnIndexThatIsNoDatabaseKeepsThePreviousIndex)
{
    const QByteArray before = contents(downloads() + "/fixtures/fixture_index.sqlite");
    VersionedSettings::instance().setValue(OnlineFixtureLibrary::IndexPath, "good");
    const QByteArray page = "<html><body>Please sign in to use this network</body></html>";
    // The length matches the page and the status is 200, so nothing in the transfer is wrong; only
    // a look at the content can refuse it.
    ScriptedLibraryServer server(nullptr, [&page](QTcpSocket *socket) {
        socket->write(headers("200 OK", "ETag: \"portal\"\r\nContent-Length: " +
                                            QByteArray::number(page.size()) + "\r\n") +
                      page);
    });
    OnlineFixtureLibrary online(server.address(), system(), user(), downloads());
    // Waits for the replies to all five list files, the 404 ones included, so the index answer has
    // been dealt with when the checks run.
    EXPECT_EQ(onlineTestSettle(online, 5), 5);
    expectPreviousIndex(online, before);
}

// An answer without a length that the server cuts short looks whole to the
// client; a database cut short must not replace the index in use, nor may
// its ETag be kept, or the server would never be asked for it again.
TEST_F(DownloadAnswersTest, AnIndexCutShortKeepsThePreviousIndex)
{
    const QByteArray before = contents(downloads() + "/fixtures/fixture_index.sqlite");
    VersionedSettings::instance().setValue(OnlineFixtureLibrary::IndexPath, "good");
    // Built outside the downloads folder, so that it can't appear in the listing of that folder
    // below.
    const QString larger = root.path() + "/larger.sqlite";
    QByteArray rows = "[";
    for (int i = 0; i < 400; ++i)
        rows += "(42, " + QByteArray::number(100 + i) + ", 0, 'Model " + QByteArray::number(i) + "', 'm" +
                QByteArray::number(i) + ".txt', 1, 1, 5, ''),";
    rows += "]";
    ASSERT_TRUE(onlineTestBuildIndex(larger, false, rows.constData()));
    const QByteArray whole = contents(larger);
    // Each cut keeps the true beginning of the file, so a look at the first bytes would not find
    // the fault. The last one lacks a single byte.
    for (const int cut : {100, 4096, int(whole.size()) / 2, int(whole.size()) - 1}) {
        SCOPED_TRACE(cut);
        ScriptedLibraryServer server(nullptr, [&whole, cut](QTcpSocket *socket) {
            socket->write(headers("200 OK", "ETag: \"cut\"\r\nConnection: close\r\n") + whole.left(cut));
            socket->disconnectFromHost();
        });
        OnlineFixtureLibrary online(server.address(), system(), user(), downloads());
        EXPECT_EQ(onlineTestSettle(online, 5), 5);
        expectPreviousIndex(online, before);
    }
    // Hidden files are listed too, so a temporary file left by one of the four refused answers
    // would show. The other lists were answered 404 and add nothing.
    EXPECT_EQ(QDir(downloads() + "/fixtures").entryList(QDir::Files | QDir::Hidden),
              QStringList{"fixture_index.sqlite"})
        << "nothing is left beside the index";

    // The counterpart to the loop: the same headers without a length, now with all bytes. It shows
    // that the cuts were refused for what was missing and not for the framing.
    ScriptedLibraryServer server(nullptr, [&whole](QTcpSocket *socket) {
        socket->write(headers("200 OK", "ETag: \"whole\"\r\nConnection: close\r\n") + whole);
        socket->disconnectFromHost();
    });
    OnlineFixtureLibrary online(server.address(), system(), user(), downloads());
    EXPECT_EQ(onlineTestSettle(online, 5), 5);
    EXPECT_EQ(onlineTestIndexNames(online).size(), 400) << "the same answer sent whole is taken";
    // The ETag is kept with its quotes, just as the server sent it.
    EXPECT_EQ(VersionedSettings::instance().value(OnlineFixtureLibrary::IndexPath).toString(),
              QStringLiteral("\"whole\""));
}

} // namespace
