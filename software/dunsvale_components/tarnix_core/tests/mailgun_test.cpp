/*
 * Sends mail through the Mailgun client to an HTTP peer in the same process and checks what
 * arrived and which status came back. The peer parses and records each complete request, then a
 * handler chosen by the test picks the status line. The recorded multipart body is split into
 * parts and compared one by one with literal expectations. The peer has no thread of its own, so a
 * test has to wait with spinUntil for its slots to run. The service address is set through a
 * static function, so it is set before the client it is meant for is made.
 */
#include "tarnix_core/util/mailgun.h"

#include "qt_test_app.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// One request as the server parsed it. A header that comes twice keeps its last value, because the
// map is assigned by name.
struct HttpRequest
{
    QByteArray method;
    QByteArray path;
    std::map<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

// One part of a multipart body. A header that the part lacks leaves its field empty, so a missing
// content type shows up as a failed comparison.
struct FormPart
{
    QByteArray disposition;
    QByteArray contentType;
    QByteArray body;
};

// A small HTTP/1.1 peer on 127.0.0.1 that records every request and answers through a handler.
class TestHttpServer : public QObject
{
public:
    using Handler = std::function<QByteArray(const HttpRequest&)>; // the status line's code and text

    explicit TestHttpServer(Handler handler) : m_handler(std::move(handler))
    {
        // Port 0 lets the system pick a free port, so tests that run in parallel don't collide;
        // url() reads the chosen port back.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The lambda shares ownership of the buffer, so bytes of an unfinished request
                // survive until the next readyRead brings the rest.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    serve(socket, *buffer);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    const std::vector<HttpRequest>& requests() const { return m_requests; }

private:
    // Answers each complete request in the buffer and leaves an incomplete tail for the next call.
    // The loop is needed because one read may bring the end of one request together with the start
    // of the next on the same connection.
    void serve(QTcpSocket* socket, QByteArray& buffer)
    {
        for (;;) {
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            HttpRequest request;
            // Splitting at the line feed leaves a carriage return on each line, which the
            // trimmed() calls below take off.
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
            }
            // A request without the header has no body: operator[] adds an empty entry and toInt()
            // makes it 0.
            const int length = request.headers["content-length"].toInt();
            // The blank line takes 4 bytes. With the headers ending at 100 and a body of 20, the
            // request is whole at 124 bytes; until then nothing is taken from the buffer.
            if (buffer.size() < end + 4 + length)
                return;
            request.body = buffer.mid(end + 4, length);
            buffer.remove(0, end + 4 + length);
            // Recorded before the handler answers, so refused requests count too; the first test
            // finds the challenged one at index 0.
            m_requests.push_back(request);
            const QByteArray status = m_handler(request);
            QByteArray response = "HTTP/1.1 " + status + "\r\nContent-Length: 2\r\n";
            // A 401 has to name the scheme it asks for, or an HTTP client can't tell how to send
            // its credentials.
            if (status.startsWith("401"))
                response += "WWW-Authenticate: Basic realm=\"mail\"\r\n";
            response += "\r\n{}";
            socket->write(response);
        }
    }

    QTcpServer m_server;
    Handler m_handler;
    // A new request may move the elements, so hold a reference into this list only once the
    // traffic is over.
    std::vector<HttpRequest> m_requests;
};

// Walks the body from delimiter to delimiter and keeps the parts in the order they were sent.
// Needs a content-type header, since at() throws without one.
std::vector<FormPart> parseForm(const HttpRequest& request)
{
    QByteArray type = request.headers.at("content-type");
    const int at = type.indexOf("boundary=");
    QByteArray boundary = type.mid(at + 9);
    // The header may quote the boundary, but the delimiters in the body carry it without quotes.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    std::vector<FormPart> parts;
    const QByteArray delimiter = "--" + boundary;
    int pos = request.body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes after the delimiter mark the end of the form.
        if (request.body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF
        // The CRLF before a delimiter belongs to the delimiter, so searching with it keeps it out
        // of the part's body.
        const int next = request.body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;
        const QByteArray raw = request.body.mid(pos, next - pos);
        const int split = raw.indexOf("\r\n\r\n");
        FormPart part;
        for (const QByteArray& line : raw.left(split).split('\n')) {
            const QByteArray l = line.trimmed();
            // 20 and, below, 13 are the lengths of the header names with their colons.
            if (l.toLower().startsWith("content-disposition:"))
                part.disposition = l.mid(20).trimmed();
            else if (l.toLower().startsWith("content-type:"))
                part.contentType = l.mid(13).trimmed();
        }
        part.body = raw.mid(split + 4);
        parts.push_back(part);
        // Skips the CRLF, so pos stands on the delimiter again as the loop's head expects.
        pos = next + 2;
    }
    return parts;
}

// The fill byte follows from the length of the name: "ten.bin" has 7 characters and is filled with
// 'h', "five.bin" has 8 and gets 'i'. Swapped attachments therefore differ in content as well as
// in name.
QString writeFile(const QTemporaryDir& dir, const QString& name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(int(size), char('a' + name.size() % 20)));
    return path;
}

// Keeps each status in order of arrival, so a second one for the same mail is seen.
struct StatusLog
{
    explicit StatusLog(Mailgun& mail)
    {
        QObject::connect(&mail, &Mailgun::mailStatus, [this](bool ok) { results.push_back(ok); });
    }
    std::vector<bool> results;
};

constexpr qint64 MiB = 1024 * 1024;

TEST(Mailgun, PostsTheFormWithCredentialsOnlyWhenChallenged)
{
    TestSupport::application();
    TestHttpServer server([](const HttpRequest& r) -> QByteArray {
        return r.headers.count("authorization") ? "200 OK" : "401 Unauthorized";
    });
    Mailgun::setServiceUrl(server.url());
    QTemporaryDir dir;
    const QString ten = writeFile(dir, "ten.bin", 10 * MiB);
    const QString twenty = writeFile(dir, "twenty.bin", 20 * MiB);
    const QString five = writeFile(dir, "five.bin", 5 * MiB);

    Mailgun mail("mg.example.test", "key-123");
    EXPECT_EQ(mail.messagesUrl().path(), QStringLiteral("/v3/mg.example.test/messages"));
    StatusLog log(mail);
    // The empty entries and the missing file must leave no part behind. twenty.bin is left out as
    // well while five.bin after it goes along, so passing over one attachment must not end the
    // list.
    mail.send("Orbisk <crash@example.test>", "support@example.test", QString::fromUtf8("Grüße ✓"),
              QString::fromUtf8("Zeilen\nmit Ümlauten"), {ten, dir.filePath("missing.bin"), twenty, five},
              {"a@example.test", "", "b@example.test"}, {"", "crash"},
              {{"Reply-To", "r@example.test"}, {"", "dropped"}});
    ASSERT_TRUE(TestSupport::spinUntil([&] { return !log.results.empty(); }, 30000));
    EXPECT_EQ(log.results, std::vector<bool>({true}));

    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0].headers.count("authorization"), 0u);
    const HttpRequest& r = server.requests()[1];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/v3/mg.example.test/messages");
    EXPECT_EQ(r.headers.at("authorization"), "Basic " + QByteArray("api:key-123").toBase64());

    const auto parts = parseForm(r);
    struct Expected
    {
        QByteArray disposition;
        QByteArray body;
    };
    // Parts are compared by index, so this list fixes their order on the wire too.
    const std::vector<Expected> expected = {
        {"form-data; name=\"from\"", "Orbisk <crash@example.test>"},
        {"form-data; name=\"to\"", "support@example.test"},
        {"form-data; name=\"subject\"", QString::fromUtf8("Grüße ✓").toUtf8()},
        {"form-data; name=\"text\"", QString::fromUtf8("Zeilen\nmit Ümlauten").toUtf8()},
        {"form-data; name=\"cc\"", "a@example.test"},
        {"form-data; name=\"cc\"", "b@example.test"},
        {"form-data; name=\"attachment\"; filename=\"ten.bin\"", QByteArray(int(10 * MiB), 'h')},
        {"form-data; name=\"attachment\"; filename=\"five.bin\"", QByteArray(int(5 * MiB), 'i')},
        {"form-data; name=\"o:tag\"", "crash"},
        {"form-data; name=\"h:Reply-To\"", "r@example.test"},
    };
    ASSERT_EQ(parts.size(), expected.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(expected[i].disposition.toStdString());
        EXPECT_EQ(parts[i].disposition, expected[i].disposition);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print megabytes of attachment on a
        // mismatch.
        EXPECT_TRUE(parts[i].body == expected[i].body);
        const bool attachment = expected[i].disposition.contains("attachment");
        EXPECT_EQ(parts[i].contentType, attachment ? QByteArray("application/octet-stream") : QByteArray("text/plain; charset=utf-8"));
    }
    EXPECT_FALSE(r.body.contains(dir.path().toUtf8())); // no local folder leaks
}

TEST(Mailgun, EveryFailureIsOneFalseStatus)
{
    TestSupport::application();
    struct Case
    {
        const char* name;
        QByteArray status;
    };
    // The last case answers 401 even to a request with credentials, so the client has to give up
    // instead of trying the same key for ever.
    const Case cases[] = {
        {"service error", "400 Bad Request"},
        {"server error", "500 Internal Server Error"},
        {"refused key", "401 Unauthorized"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server([&](const HttpRequest&) { return c.status; });
        Mailgun::setServiceUrl(server.url());
        Mailgun mail("d", "wrong");
        StatusLog log(mail);
        mail.send("a@example.test", "b@example.test", "s", "t", {}, {}, {}, {});
        ASSERT_TRUE(TestSupport::spinUntil([&] { return !log.results.empty(); }));
        // The condition never holds, so this spins for the full 100 ms.
        TestSupport::spinUntil([] { return false; }, 100); // no second status follows
        EXPECT_EQ(log.results, std::vector<bool>({false}));
    }

    // Nobody listening.
    quint16 port;
    {
        // Borrows a free port and closes it at the end of the block, so that connecting to it is
        // refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    Mailgun::setServiceUrl(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    Mailgun mail("d", "k");
    StatusLog log(mail);
    // Two mails sent without waiting in between must each report their own failure.
    mail.send("a@example.test", "b@example.test", "s", "t", {}, {}, {}, {});
    mail.send("a@example.test", "b@example.test", "s", "t", {}, {}, {}, {});
    ASSERT_TRUE(TestSupport::spinUntil([&] { return log.results.size() == 2; }));
    EXPECT_EQ(log.results, std::vector<bool>({false, false}));
}

} // namespace
