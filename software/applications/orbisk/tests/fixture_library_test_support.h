#pragma once

// A fixture library over real folders in a temporary directory.

#include "orbisk/fixture_library/fixture_library.h"

#include "qt_test_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace LibraryTestSupport {


const char FUNCTIONS[] = "Intensity = i\nCyan = c\nMagenta = c\nYellow = c\nColour Temperature = c\nWhite = c\n"
                         "Strobe = b\nPan = p\nTilt = p\n";

inline QByteArray definition(const char *name, int manufacturer, int model, const char *extra = "")
{
    return QByteArray("fixture = ") + name + "\nmanuid = " + QByteArray::number(manufacturer) +
           "\nmodelid = " + QByteArray::number(model) + "\nclass = led\n" + extra +
           "patchgroup = fixture\nparameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\n";
}

const char WHITE_MIXER[] = "patchgroup = fixture\nparameter = Cyan\ntype = ltp8bit\nrange = 0, 255, %\n"
                           "parameter = Magenta\ntype = ltp8bit\nrange = 0, 255, %\n"
                           "parameter = Yellow\ntype = ltp8bit\nrange = 0, 255, %\n"
                           "parameter = White\ntype = ltp8bit\nrange = 0, 255, %\n";

class LibraryTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString system() const { return root.path() + QStringLiteral("/system"); }
    QString user() const { return root.path() + QStringLiteral("/user"); }
    QString downloads() const { return root.path() + QStringLiteral("/downloads"); }

    void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeLists()
    {
        write(system() + "/fixtures/manufacturers.txt", "Maker = 42 ; ESTAId = 4A50\nOther = 7\nCustom = 100\n");
        write(system() + "/fixtures/functions.txt", FUNCTIONS);
        write(user() + "/Fixtures/manufacturers.txt", "Maker Renamed = 42 ; ESTAId = 4A50\n");
    }
    static QStringList texts(const MultipleAnnotatedMessageHandler &messages)
    {
        QStringList out;
        for (const auto &m : messages.messages())
            out << m.text;
        return out;
    }
};

inline int onlineTestFreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline const char onlineTestDefaultRows[] =
    "[(42, 3, 0, 'Spot', 'spot.txt', 1, 1, 5, '', 1), (42, 4, 0, 'Evil', '../evil.txt', 1, 1, 5, '', 1),"
    " (42, 5, 0, 'Hidden', 'hidden.txt', 1, 1, 5, '', 0), (42, 6, 0, 'Encoded', 'a%2Fb.txt', 1, 1, 5, '', 1)]";

// Builds an index with Python's own SQLite module, so the reader is checked
// against files it did not write itself. Rows carry the orbisk column last.
inline bool onlineTestBuildIndex(const QString &path, bool withOrbiskColumn, const char *rows = onlineTestDefaultRows)
{
    const QString script = QStringLiteral(R"py(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
extra = ", orbisk INTEGER" if sys.argv[2] == "1" else ""
db.execute("CREATE TABLE fixtures (manuId INTEGER, modelId INTEGER, modeId INTEGER, name TEXT, filename TEXT, "
           "revision INTEGER, generatorRev INTEGER, class INTEGER, modeName TEXT" + extra + ")")
for row in eval(sys.argv[3]):
    db.execute("INSERT INTO fixtures VALUES (?,?,?,?,?,?,?,?,?" + (",?" if extra else "") + ")",
               row if extra else row[:9])
db.commit()
)py");
    return QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), script, path,
                                                         withOrbiskColumn ? "1" : "0", QString::fromLatin1(rows)}) == 0;
}

// Runs events until the network manager owned by the given object has seen
// the given number of replies, or a bounded time has passed.
inline int onlineTestSettle(QObject &library, int replies)
{
    // A library sets up its network from the event loop once made: one pass
    // at a time, so that no answer can finish before it is counted.
    QDeadlineTimer deadline(10000);
    auto *manager = library.findChild<QNetworkAccessManager *>();
    while (!manager && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        manager = library.findChild<QNetworkAccessManager *>();
    }
    if (!manager)
        return 0;
    int seen = 0;
    QObject scope;
    QObject::connect(manager, &QNetworkAccessManager::finished, &scope, [&seen] { ++seen; });
    while (seen < replies && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seen;
}

// The display names of the rows the online library's index query lists.
template <typename Online>
QStringList onlineTestIndexNames(Online &online)
{
    QStringList names;
    auto &query = online.indexQuery();
    for (bool row = query.first(); row; row = query.next())
        names << query.value(3).toString();
    return names;
}

// nginx on loopback serving a prepared library tree; a second server on
// another port stands for a host the library must not trust.
class OnlineLibraryPeer
{
public:
    explicit OnlineLibraryPeer(const QString &root) : m_root(root), m_port(onlineTestFreePort()), m_other(onlineTestFreePort())
    {
        const QString v4 = root + "/fixture_library/v4/fixtures";
        QDir().mkpath(v4 + "/acme_lighting");
        put(v4 + "/functions.txt", "Intensity = i\n");
        put(v4 + "/manufacturers.txt", "Acme Lighting = 42\n");
        put(v4 + "/colours.txt", "");
        put(v4 + "/huecomponents.txt", "hue\n");
        put(v4 + "/acme_lighting/spot.txt", definition("Spot", 42, 3));
        put(root + "/evil.txt", "outside");
        onlineTestBuildIndex(v4 + "/fixture_index.sqlite", true);

        // Its temporary folders go to the running user: in a user namespace
        // (the shell tests run in one) nobody's id is not mapped.
        QString config = "user root root;\ndaemon off;\nmaster_process off;\nworker_processes 1;\n";
        config += "pid " + root + "/nginx.pid;\nerror_log " + root + "/error.log;\n";
        config += "events { worker_connections 64; }\nhttp {\n";
        config += "  log_format probe escape=none '$request_uri [$http_if_none_match]';\n";
        config += "  access_log " + root + "/access.log probe;\n";
        for (const char *temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            config += QString("  %1_temp_path %2/%1;\n").arg(temp, root);
        config += QString("  server {\n    listen 127.0.0.1:%1;\n    root %2;\n").arg(m_port).arg(root);
        config += "    location = /fixture_library/v4/fixtures/functions.txt { etag off; add_header ETag '\"fn1-gzip\"'; }\n";
        config += QString("    location = /fixture_library/v4/fixtures/huecomponents.txt "
                          "{ return 302 http://127.0.0.1:%1/fixture_library/v4/fixtures/huecomponents.txt; }\n")
                      .arg(m_other);
        config += "  }\n";
        config += QString("  server {\n    listen 127.0.0.1:%1;\n    root %2;\n  }\n}\n").arg(m_other).arg(root);
        put(root + "/nginx.conf", config.toUtf8());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("nginx"), {"-p", root, "-c", root + "/nginx.conf"});
        for (int attempt = 0; attempt < 100 && !accepting(); ++attempt)
            QThread::msleep(50);
    }
    ~OnlineLibraryPeer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString file(const QString &relative) const { return m_root + "/fixture_library/v4" + relative; }
    QStringList log() const
    {
        QFile f(m_root + "/access.log");
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }
    bool accepting() const
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        return socket.waitForConnected(200);
    }
    static void put(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

private:
    QString m_root;
    int m_port;
    int m_other;
    QProcess m_process;
};

} // namespace LibraryTestSupport
